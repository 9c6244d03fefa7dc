/*
 * Checks how a message box gets its answer: from a responder, from the screen, or automatically
 * when nobody can be asked. The responder, the screen and the configured answer are process-wide
 * settings, while the mode and display come from environment variables. Tests therefore put
 * settings back when done and hold the variables in scoped objects. Automatic answers are checked
 * first by themselves, then through show_message_box.
 */
#include "platform/os/message_box.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "support/env_var.h"

namespace {

using platform::MessageBoxAnswer;
using platform::MessageBoxButtons;
using platform::MessageBoxRequest;

using korvo::test::EnvVar;

// Builds a request that differs only in its buttons. The default button is left as the type sets
// it, and a test that needs another one assigns it afterwards.
MessageBoxRequest box(MessageBoxButtons buttons)
{
    MessageBoxRequest r;
    r.title = "Assertion failed!";
    r.text = "text";
    r.buttons = buttons;
    return r;
}

TEST(MessageBox, AutomaticAnswerIsTheConfiguredButtonWhenOffered)
{
    EnvVar mode("KORVO_MESSAGEBOX", nullptr);
    const struct {
        MessageBoxAnswer configured;
        MessageBoxButtons buttons;
        MessageBoxAnswer expected;
    } cases[] = {
        // Nothing configured: the answer that lets the program go on.
        {MessageBoxAnswer::none, MessageBoxButtons::abort_retry_ignore, MessageBoxAnswer::ignore},
        {MessageBoxAnswer::none, MessageBoxButtons::retry_cancel, MessageBoxAnswer::cancel},
        {MessageBoxAnswer::none, MessageBoxButtons::ok, MessageBoxAnswer::ok},
        // Cancel, so that a headless run never agrees to what the box asks.
        {MessageBoxAnswer::none, MessageBoxButtons::ok_cancel, MessageBoxAnswer::cancel},
        {MessageBoxAnswer::ok, MessageBoxButtons::ok_cancel, MessageBoxAnswer::ok},
        {MessageBoxAnswer::retry, MessageBoxButtons::ok_cancel, MessageBoxAnswer::cancel},
        {MessageBoxAnswer::abort, MessageBoxButtons::abort_retry_ignore, MessageBoxAnswer::abort},
        {MessageBoxAnswer::retry, MessageBoxButtons::retry_cancel, MessageBoxAnswer::retry},
        // A button the box does not have falls back.
        {MessageBoxAnswer::abort, MessageBoxButtons::retry_cancel, MessageBoxAnswer::cancel},
        {MessageBoxAnswer::ignore, MessageBoxButtons::ok, MessageBoxAnswer::ok},
    };
    for (const auto& c : cases) {
        // The setting outlives the call, so each row overwrites the one before it.
        platform::set_message_box_auto_answer(c.configured);
        EXPECT_EQ(c.expected, platform::auto_answer_message_box(box(c.buttons)))
            << "configured " << platform::answer_name(c.configured);
    }
    // Back to none, so that the answer below can come only from the environment variable.
    platform::set_message_box_auto_answer(MessageBoxAnswer::none);

    EnvVar retry("KORVO_MESSAGEBOX", "retry");
    EXPECT_EQ(MessageBoxAnswer::retry, platform::auto_answer_message_box(box(MessageBoxButtons::abort_retry_ignore)))
        << "the environment names the answer too";
}

TEST(MessageBox, WhenBoxesAreAutomatic)
{
    const struct {
        const char* mode;
        const char* driver;
        const char* display;
        bool automatic;
    } cases[] = {
        {nullptr, "offscreen", ":0", true}, {nullptr, "dummy", ":0", true}, {nullptr, nullptr, nullptr, true},
        {"auto", nullptr, ":0", true},      {"ignore", "x11", ":0", true},  {nullptr, "x11", ":0", false},
        {"screen", nullptr, ":0", false},
    };
    for (const auto& c : cases) {
        // These objects live for one pass of the loop, so a row's values do not carry over into
        // the next.
        EnvVar mode("KORVO_MESSAGEBOX", c.mode);
        EnvVar driver("SDL_VIDEODRIVER", c.driver);
        EnvVar display("DISPLAY", c.display);
        // Kept the same in each row so that the result does not depend on the desktop session
        // running the tests.
        EnvVar wayland("WAYLAND_DISPLAY", nullptr);
        EXPECT_EQ(c.automatic, platform::message_boxes_automatic())
            << (c.mode ? c.mode : "-") << " " << (c.driver ? c.driver : "-") << " " << (c.display ? c.display : "-");
    }
}

TEST(MessageBox, ResponderSeesTheBoxAndFailuresNeverEscape)
{
    MessageBoxRequest seen;
    // The responder writes to a local through a reference, so it must be replaced before this test
    // returns. The later calls in this test do that.
    platform::set_message_box_responder([&](const MessageBoxRequest& r) {
        seen = r;
        return MessageBoxAnswer::retry;
    });
    MessageBoxRequest request = box(MessageBoxButtons::retry_cancel);
    request.default_button = MessageBoxAnswer::retry;
    EXPECT_EQ(MessageBoxAnswer::retry, platform::show_message_box(request));
    EXPECT_EQ("Assertion failed!", seen.title);
    EXPECT_EQ(MessageBoxButtons::retry_cancel, seen.buttons);

    // An exception from the responder must stop inside show_message_box, which reports none
    // instead of passing it on to the caller.
    platform::set_message_box_responder([](const MessageBoxRequest&) -> MessageBoxAnswer {
        throw std::runtime_error("responder broke");
    });
    EXPECT_EQ(MessageBoxAnswer::none, platform::show_message_box(request));

    // Back to the default, which in this headless run answers at once.
    platform::set_message_box_responder({});
    // The offscreen driver makes boxes automatic. The request still has retry as its default
    // button, yet the expected answer is cancel: the automatic choice does not follow the default
    // button.
    EnvVar driver("SDL_VIDEODRIVER", "offscreen");
    EXPECT_EQ(MessageBoxAnswer::cancel, platform::show_message_box(request));
}

// Whether a person gave the answer: a box asking for consent (sending a crash report)
// takes an automatic answer as no, whatever that answer is set to be.
TEST(MessageBox, OnlyTheAutomaticResponderSaysItsAnswerIsNobodysChoice)
{
    struct ScreenGuard {
        // Setting a screen returns the one it replaces, so this initializer both removes the
        // current screen and remembers it for the destructor.
        platform::MessageBoxScreen previous = platform::set_message_box_screen(nullptr);
        // Runs however the test ends, so later tests get the earlier screen back and no leftover
        // responder.
        ~ScreenGuard()
        {
            platform::set_message_box_screen(previous);
            platform::set_message_box_responder({});
        }
    } guard;
    // With a display and the x11 driver the environment alone does not make boxes automatic, which
    // leaves the decision to each row.
    EnvVar display("DISPLAY", ":0");
    EnvVar driver("SDL_VIDEODRIVER", "x11");
    // The flag tells the caller whether the box really appeared; the returned answer counts as a
    // person's only if it did.
    const platform::MessageBoxScreen shown = [](const MessageBoxRequest&, bool& was_shown) {
        was_shown = true;
        return MessageBoxAnswer::ok;
    };
    const platform::MessageBoxScreen not_shown = [](const MessageBoxRequest&, bool& was_shown) {
        was_shown = false;
        return MessageBoxAnswer::none;
    };
    // The rows also fix the precedence. A responder's cancel wins over the mode "ok", and the mode
    // "ok" wins over a screen that could have shown the box. When the screen is missing or fails,
    // the answer falls back to the automatic cancel.
    const struct {
        const char* name;
        bool responder;
        platform::MessageBoxScreen screen;
        const char* mode;
        MessageBoxAnswer answer;
        bool automatic;
    } cases[] = {
        {"a responder", true, nullptr, "ok", MessageBoxAnswer::cancel, false},
        {"the screen", false, shown, "screen", MessageBoxAnswer::ok, false},
        {"a screen that could not show it", false, not_shown, "screen", MessageBoxAnswer::cancel, true},
        {"no screen", false, nullptr, "screen", MessageBoxAnswer::cancel, true},
        {"the automatic mode, told to agree", false, shown, "ok", MessageBoxAnswer::ok, true},
    };
    for (const auto& c : cases) {
        EnvVar mode("KORVO_MESSAGEBOX", c.mode);
        platform::set_message_box_screen(c.screen);
        if (c.responder)
            platform::set_message_box_responder([](const MessageBoxRequest&) { return MessageBoxAnswer::cancel; });
        else
            platform::set_message_box_responder({});
        // Starts as the opposite of the expected value, so a call that never writes the flag fails
        // the check. For the responder row it starts true and must come back false.
        bool automatic = !c.automatic;
        EXPECT_EQ(c.answer, platform::show_message_box(box(MessageBoxButtons::ok_cancel), automatic)) << c.name;
        EXPECT_EQ(c.automatic, automatic) << c.name;
    }
}

} // namespace

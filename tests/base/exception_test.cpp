/*
 * Checks how errors are described, logged and shown to the user. Error infos are chained and
 * formatted into text that exceptions then return from what(), with the class name used when no
 * text results. The throw handler and the throwing helpers are checked through a captured log.
 * Message boxes never reach a screen: BoxRecorder takes the place of the responder, keeps each
 * request and answers with a fixed button. Responder and interactive switch are global, so they
 * are set through objects that put them back at the end of a scope.
 */
#include "k/exception.h"

#include "log_capture.h"
#include "platform/os/message_box.h"
#include "platform/os/system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>
#include <zlib.h>

namespace {

using korvo::test::LogCapture;
using platform::MessageBoxAnswer;
using platform::MessageBoxButtons;
using platform::MessageBoxRequest;

// Goes on one character after each hit, so overlapping matches count too: "aa" occurs twice in
// "aaa".
int count_of(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Records every box and answers with a fixed button.
class BoxRecorder {
public:
    explicit BoxRecorder(MessageBoxAnswer answer = MessageBoxAnswer::ignore) : m_answer(answer)
    {
        // The responder keeps `this`, so a recorder must stay where it was built for as long as it
        // is installed.
        platform::set_message_box_responder([this](const MessageBoxRequest& r) {
            // Recorded before on_box runs, so a callback already sees its own box in the list. The
            // nested failure test depends on that order.
            boxes.push_back(r);
            if (on_box)
                on_box();
            return m_answer;
        });
    }
    // Clears the responder instead of bringing back an earlier one, so the lifetimes of two
    // recorders must not overlap.
    ~BoxRecorder() { platform::set_message_box_responder({}); }
    std::vector<MessageBoxRequest> boxes;
    // Runs inside the responder, which is while the code under test still waits for its answer.
    std::function<void()> on_box;

private:
    MessageBoxAnswer m_answer;
};

// Turns the switch off again even when a failed ASSERT leaves the test early. It sets false rather
// than the former value, so instances must not be nested.
struct InteractiveAssertions {
    InteractiveAssertions() { korvo::interactive_assertions = true; }
    ~InteractiveAssertions() { korvo::interactive_assertions = false; }
};

TEST(ClassName, SpellsClassAndQualifiedName)
{
    EXPECT_EQ("class korvo::io::Failure", korvo::class_name(typeid(korvo::io::Failure)));
    EXPECT_EQ("class korvo::FactoryExc", korvo::class_name(typeid(korvo::FactoryExc)));
    // The reference keeps the temporary alive and hides its type behind the base class, so the
    // name can come only from the dynamic type.
    const korvo::Exception& as_base = korvo::io::IOVersionException("x");
    EXPECT_EQ("class korvo::io::IOVersionException", korvo::class_name_of(as_base)) << "dynamic type expected";
}

TEST(Exception, TextWithoutMessageIsDynamicClassName)
{
    EXPECT_STREQ("class korvo::Exception", korvo::Exception().what());
    // A null message counts as no message, and so does the empty one on the next line.
    EXPECT_STREQ("class korvo::Exception", korvo::Exception(static_cast<const char*>(nullptr)).what());
    EXPECT_STREQ("class korvo::io::Failure", korvo::io::Failure("").what());
    EXPECT_STREQ("Factory<class game::Gears> not found", korvo::FactoryExc("class game::Gears").what());

    // A copy taken before the first what() describes itself again.
    const korvo::io::Failure original;
    const korvo::io::Failure copy(original);
    EXPECT_STREQ("class korvo::io::Failure", copy.what());
}

TEST(Exception, KeepsAtMost2047Characters)
{
    const std::string long_text(3000, 'x');
    for (const korvo::Exception& e : {korvo::Exception(long_text), korvo::Exception(long_text.c_str())}) {
        EXPECT_EQ(std::string(2047, 'x'), e.what());
    }
    // The limit must hold as well when the text comes from an error info instead of a string.
    const korvo::TextualErrorInfo info(long_text.c_str(), "file.dat");
    EXPECT_EQ(2047u, std::strlen(korvo::io::Failure(info).what()));
}

TEST(ErrorInfo, FormatsChains)
{
    // The wording of a system error differs between platforms, so the expected texts are built
    // from the platform's own.
    const std::string no_entry = platform::error_text(ENOENT);
    const korvo::TextualErrorInfo io_error("i/o error");
    const korvo::ErrorInfo stream_link("level.dat", &io_error);
    const korvo::SystemErrorInfo system(ENOENT);
    const korvo::ErrorInfo file_link("save.dat", &system);
    const korvo::ErrorInfo empty_context("", &system);
    // Message and inner text are joined without a separator and the context follows in brackets,
    // giving "bad block", the system text, then " ('a.dat')". An empty context adds no brackets at
    // all.
    const korvo::TextualErrorInfo text_with_context("bad block", "a.dat", &system);
    const korvo::io::ZipError zip(Z_DATA_ERROR, "pack.zip");
    const korvo::ErrorInfo bare;

    const struct {
        const char* what;
        // A reference, because a copy would slice the derived infos down to plain ErrorInfo and
        // lose their texts.
        const korvo::ErrorInfo& info;
        std::string expected;
    } cases[] = {
        {"stream link", stream_link, "i/o error ('level.dat')"},
        {"system error with file", file_link, no_entry + " ('save.dat')"},
        {"empty context", empty_context, no_entry},
        {"text, inner, context", text_with_context, "bad block" + no_entry + " ('a.dat')"},
        {"zip", zip, ": data error ('pack.zip')"},
        {"bare link", bare, ""},
    };
    for (const auto& c : cases) {
        char buffer[512];
        const std::size_t n = c.info.format(buffer, sizeof buffer);
        EXPECT_EQ(c.expected, buffer) << c.what;
        // The returned length leaves out the terminating null.
        EXPECT_EQ(c.expected.size(), n) << c.what;
        // An empty description leaves the text to be made from the class name.
        EXPECT_EQ(c.expected.empty() ? "class korvo::io::Failure" : c.expected, korvo::io::Failure(c.info).what())
            << c.what;
    }
}

TEST(ErrorInfo, NeverWritesPastTheBuffer)
{
    const korvo::TextualErrorInfo inner("0123456789");
    const korvo::ErrorInfo link("context", &inner);
    // The full text has 22 characters, so each of these lengths cuts it and must return length -
    // 1. Length 11 ends exactly after the inner text, 14 ends inside the opening of the context
    // with "0123456789 ('", and 1 leaves room for the terminator alone.
    for (std::size_t length : {1u, 2u, 5u, 11u, 14u, 21u}) {
        char buffer[32];
        // The fill makes a write past the given length visible: buffer[length] must still be '#'.
        std::memset(buffer, '#', sizeof buffer);
        const std::size_t n = link.format(buffer, length);
        EXPECT_EQ(length - 1, n) << "length " << length;
        EXPECT_EQ('\0', buffer[n]) << "length " << length;
        EXPECT_EQ('#', buffer[length]) << "length " << length;
        EXPECT_EQ(std::string("0123456789 ('context')").substr(0, length - 1), buffer) << "length " << length;
    }
    // No buffer or no room gives 0, and with a length of zero not even a terminator is written.
    EXPECT_EQ(0u, link.format(nullptr, 10));
    char one = 'x';
    EXPECT_EQ(0u, link.format(&one, 0));
    EXPECT_EQ('x', one);
}

TEST(ErrorInfo, SystemCodeZeroTakesTheLastError)
{
    // errno is set right before the object is built, because another library call in between could
    // change it.
    errno = EACCES;
    korvo::SystemErrorInfo info;
    EXPECT_EQ(EACCES, info.code());
    errno = ENOSPC;
    // Zero is not stored as a code; it makes the object read errno again.
    info.set_code(0);
    EXPECT_EQ(ENOSPC, info.code());
    info.set_code(EEXIST);
    EXPECT_EQ(EEXIST, info.code());
}

TEST(ThrowHandler, WithoutBoxWritesOneEntryAndLetsTheThrowGoOn)
{
    LogCapture log;
    BoxRecorder boxes;
    const korvo::SourceLocation where{"stream.cpp", 42, "korvo::io::Stream::throw_failure_"};
    const korvo::TextualErrorInfo info("i/o error");
    const korvo::ErrorInfo link("level.dat", &info);
    // False tells the caller to throw without stopping in a debugger first. The interactive switch
    // is off here, so no box may open.
    EXPECT_FALSE(korvo::handle_throw(where, korvo::io::Failure(link)));
    const std::string indent(19, ' '); // "[exception] error: "
    EXPECT_EQ("[exception] error: class korvo::io::Failure\n" + indent +
                  "    stream.cpp(42) : korvo::io::Stream::throw_failure_ : \n" + indent +
                  "    i/o error ('level.dat')\n",
              log.text());
    EXPECT_TRUE(boxes.boxes.empty());

    // Without a file name the "file(line) : " part is left out and the function name comes first.
    korvo::handle_unknown_throw(korvo::SourceLocation{nullptr, 0, "load"});
    EXPECT_EQ(1, count_of(log.text(), "[exception] error: Unknown Exception:     load : ...\n")) << log.text();
}

TEST(ThrowHandler, ThrowingHelpersThrowTheirKindAfterLogging)
{
    LogCapture log;
    const korvo::SourceLocation here{"a.cpp", 7, "f"};
    // Calls one helper and reports which kind arrived. domain_error derives from logic_error, so
    // its handler must come first; otherwise both would be reported as "logic".
    auto kind_of = [&](void (*thrower)(const korvo::SourceLocation&, const char*)) -> std::string {
        try {
            thrower(here, "bad value");
        } catch (const std::domain_error& e) {
            return std::string("domain:") + e.what();
        } catch (const std::logic_error& e) {
            return std::string("logic:") + e.what();
        } catch (const std::runtime_error& e) {
            return std::string("runtime:") + e.what();
        }
        return "nothing";
    };
    EXPECT_EQ("logic:bad value", kind_of(&korvo::throw_logic_error));
    EXPECT_EQ("domain:bad value", kind_of(&korvo::throw_domain_error));
    EXPECT_EQ("runtime:bad value", kind_of(&korvo::throw_runtime_error));
    const std::string text = log.text();
    // One hit for each class shows that a helper logs once and under the name of the class it
    // throws.
    EXPECT_EQ(1, count_of(text, "class std::logic_error\n")) << text;
    EXPECT_EQ(1, count_of(text, "class std::domain_error\n")) << text;
    EXPECT_EQ(1, count_of(text, "class std::runtime_error\n")) << text;

    try {
        KORVO_THROW(korvo::io::Failure("broken"));
    } catch (const korvo::io::Failure& e) {
        EXPECT_STREQ("broken", e.what());
    }
    EXPECT_EQ(1, count_of(log.text(), "class korvo::io::Failure\n"));

    // Keeps the log text so far, so that any entry added by the next call would show as a
    // difference.
    const std::string before = log.text();
    EXPECT_THROW(korvo::throw_exception("NOT IMPLEMENTED"), korvo::Exception);
    EXPECT_EQ(before, log.text()) << "throw_exception must not log";
}

TEST(AssertionBox, AnswersByButtonAndShowsTheLocation)
{
    LogCapture log;
    const struct {
        MessageBoxAnswer button;
        int answer;
        bool breaks;
    } cases[] = {
        {MessageBoxAnswer::ignore, 1, false},
        {MessageBoxAnswer::retry, 0, true},
        {MessageBoxAnswer::none, 2, false}, // a failed box counts as Abort
    };
    for (const auto& c : cases) {
        BoxRecorder boxes(c.button);
        const korvo::SourceLocation where{"game.cpp", 12, "Game::create"};
        EXPECT_EQ(c.answer, korvo::show_assertion_message(where, "m_screen_system")) << platform::answer_name(c.button);
        // An ASSERT, because the next line reads the first element.
        ASSERT_EQ(1u, boxes.boxes.size());
        const MessageBoxRequest& box = boxes.boxes[0];
        EXPECT_EQ("Assertion failed!", box.title);
        EXPECT_EQ(MessageBoxButtons::abort_retry_ignore, box.buttons);
        EXPECT_EQ(MessageBoxAnswer::retry, box.default_button);
        // rfind with position 0 can match only at the very start, so this is a prefix test.
        EXPECT_EQ(0u, box.text.rfind("m_screen_system\n\n", 0)) << box.text;
        const std::string tail = "File:     game.cpp\nLine:     12\nFunction: Game::create\n"
                                 "\nPress 'Abort'  to stop program execution\nPress 'Retry'  to debug program\n"
                                 "Press 'Ignore' to continue program execution\n";
        // Without this check a text shorter than the tail would make the subtraction below wrap
        // around.
        ASSERT_GE(box.text.size(), tail.size());
        EXPECT_EQ(tail, box.text.substr(box.text.size() - tail.size()));
    }
    // With the switch on, the handler passes the answer on: Ignore throws, Retry breaks first.
    InteractiveAssertions on;
    {
        BoxRecorder boxes(MessageBoxAnswer::ignore);
        EXPECT_FALSE(korvo::handle_throw(korvo::SourceLocation{}, std::runtime_error("x")));
        EXPECT_EQ(1u, boxes.boxes.size());
    }
    {
        BoxRecorder boxes(MessageBoxAnswer::retry);
        EXPECT_TRUE(korvo::handle_throw(korvo::SourceLocation{}, std::runtime_error("x")));
    }
}

TEST(AssertionBox, FailureWhileTheBoxIsOpenIsLoggedAsNested)
{
    LogCapture log;
    BoxRecorder boxes(MessageBoxAnswer::ignore);
    int inner_answer = -1;
    boxes.on_box = [&] {
        // The callback runs for every box, but only the first may raise the nested failure. When
        // "again" opens the second box, the size is 2 and the callback does nothing.
        if (boxes.boxes.size() == 1)
            inner_answer = korvo::show_assertion_message(korvo::SourceLocation{"inner.cpp", 3, nullptr}, "inner");
    };
    EXPECT_EQ(1, korvo::show_assertion_message(korvo::SourceLocation{"outer.cpp", 1, nullptr}, "outer"));
    // The nested call gets 1, the same answer as Ignore, although nobody was asked.
    EXPECT_EQ(1, inner_answer) << "the nested failure goes on throwing";
    EXPECT_EQ(1u, boxes.boxes.size()) << "no second box";
    EXPECT_NE(std::string::npos, log.text().find("[assertion] error: Nested failed assertion: \n"));
    // A null function name is left out, so the expression follows the file and line directly.
    EXPECT_NE(std::string::npos, log.text().find("    inner.cpp(3) : inner\n"));

    // The count is back: the next failure opens a box again.
    EXPECT_EQ(1, korvo::show_assertion_message(korvo::SourceLocation{}, "again"));
    EXPECT_EQ(2u, boxes.boxes.size());
}

TEST(ErrorBox, ButtonsAndAnswers)
{
    // Only 3 and 7 select a layout of their own; any other value from 0 to 7 falls back to a
    // single OK button.
    const struct {
        int buttons;
        MessageBoxButtons shown;
    } layouts[] = {
        {0, MessageBoxButtons::ok},           {1, MessageBoxButtons::ok}, {2, MessageBoxButtons::ok},
        {3, MessageBoxButtons::retry_cancel}, {4, MessageBoxButtons::ok}, {5, MessageBoxButtons::ok},
        {6, MessageBoxButtons::ok},           {7, MessageBoxButtons::abort_retry_ignore},
    };
    for (const auto& l : layouts) {
        BoxRecorder boxes(MessageBoxAnswer::ok);
        korvo::report_error("message", "title", l.buttons, nullptr, nullptr);
        ASSERT_EQ(1u, boxes.boxes.size());
        EXPECT_EQ(l.shown, boxes.boxes[0].buttons) << "buttons " << l.buttons;
        EXPECT_EQ("title", boxes.boxes[0].title);
    }
    // Abort and Cancel share one answer, and a box that gave no answer counts like OK.
    const struct {
        MessageBoxAnswer button;
        int answer;
    } answers[] = {{MessageBoxAnswer::abort, 1}, {MessageBoxAnswer::cancel, 1}, {MessageBoxAnswer::retry, 2},
                   {MessageBoxAnswer::ignore, 4}, {MessageBoxAnswer::ok, 0},     {MessageBoxAnswer::none, 0}};
    // The layout stays at 7 while the recorder also returns buttons which that layout does not
    // offer. The answer must depend on the button alone.
    for (const auto& a : answers) {
        BoxRecorder boxes(a.button);
        EXPECT_EQ(a.answer, korvo::report_error("m", "t", 7, nullptr, nullptr)) << platform::answer_name(a.button);
    }
}

TEST(ErrorBox, TextIsMessageRecentLogAndExtra)
{
    LogCapture log;
    korvo::default_info_channel.entry() << "first line" << std::endl;
    korvo::default_info_channel.entry() << "second line" << std::endl;
    BoxRecorder boxes(MessageBoxAnswer::ok);
    korvo::report_error("It broke", "t", 0, nullptr, "extra");
    ASSERT_EQ(1u, boxes.boxes.size());
    // Message, recent log and extra text follow each other in this order, set apart by empty
    // lines.
    EXPECT_EQ("It broke\n\nRecent log entries (\"" + log.path() + "\"):\n[] first line\n[] second line\n\nextra",
              boxes.boxes[0].text);

    // Emptied so that index 0 below is the box of the next call.
    boxes.boxes.clear();
    korvo::report_exception(korvo::io::Failure("disk full"), 0, nullptr, nullptr);
    ASSERT_EQ(1u, boxes.boxes.size());
    // Called with null for the last two arguments, the report takes the exception's class name as
    // the title and its what() as the start of the text.
    EXPECT_EQ("class korvo::io::Failure", boxes.boxes[0].title);
    EXPECT_EQ(0u, boxes.boxes[0].text.rfind("disk full\n\n", 0));
}

TEST(ErrorBox, RecentLogShowsTheLastNineLinesCutAt258)
{
    korvo::test::TempDir dir;
    std::string lines25, long_third;
    for (int i = 1; i <= 25; ++i)
        lines25 += "line " + std::to_string(i) + "\n";
    // The 300 characters are cut to 258 and nothing after them is listed: "four" is missing from
    // the expected text.
    long_third = "one\ntwo\n" + std::string(300, 'x') + "\nfour\n";
    dir.write_file("25.log", lines25);
    dir.write_file("long.log", long_third);
    // The empty line is dropped, and the last line, which has no newline, is given one.
    dir.write_file("no_end.log", "a\n\nb");

    std::string last9;
    for (int i = 17; i <= 25; ++i)
        last9 += "line " + std::to_string(i) + "\n";
    const struct {
        std::string file;
        std::string shown;
    } cases[] = {
        {"25.log", last9},
        {"long.log", "one\ntwo\n" + std::string(258, 'x') + "\n"},
        {"no_end.log", "a\nb\n"},
        {"missing.log", ""},
    };
    for (const auto& c : cases) {
        const std::string path = (dir / c.file).string();
        // The heading and the closing empty line are there even if the file cannot be read, so a
        // missing log gives a heading with no entries.
        EXPECT_EQ("Recent log entries (\"" + path + "\"):\n" + c.shown + "\n", korvo::recent_log_entries(path))
            << c.file;
    }
}

} // namespace

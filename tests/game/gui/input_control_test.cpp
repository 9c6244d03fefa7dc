// The invisible input controls: what they claim, what reaches their handlers, and
// that only the any-key control consumes.
#include "game/gui/input_control.h"

#include "engine/gui/events.h"

#include <gtest/gtest.h>

namespace gui = korvo::game::gui;
namespace engine = korvo::engine;

namespace {

// Feeds engine events straight to two controls, first through on_pre_event and then through
// on_event. The handled() of the first call is read as the claim on an event and that of the
// second as its consumption, so a control can claim a press and still leave it to others. The
// handlers write into locals captured by reference, which are reset before each case of the
// tables.
TEST(InputControl, ForwardsWhatNoOneConsumedAndConsumesNothing)
{
    engine::Input input;
    gui::InputControl control;
    std::vector<std::string> heard;
    control.set_on_key_press([&](int key) { heard.push_back("key " + std::to_string(key)); });
    control.set_on_select_press([&] { heard.push_back("select press"); });
    control.set_on_select_release([&] { heard.push_back("select release"); });

    const engine::KeyPressEvent key(input, 65);
    const engine::SelectPressEvent press(input);
    const engine::SelectReleaseEvent release(input);
    const engine::ContextPressEvent context(input);
    // An event is marked as taken by the address of whoever took it, so a local int is enough to
    // stand for another control.
    const engine::SelectPressEvent taken(input);
    int someone_else = 0;
    taken.set_consumed_by(&someone_else);
    struct Case {
        const char* what;
        const engine::events::Event* event;
        std::vector<std::string> heard;
    };
    const std::vector<Case> cases = {
        {"a key", &key, {"key 65"}},
        {"a click", &press, {"select press"}},
        {"a release", &release, {"select release"}},
        {"the context button, no handler", &context, {}},
        {"a click another control consumed", &taken, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        // The claim holds even where no handler will run, as for the context button and the click
        // already taken.
        EXPECT_TRUE(control.on_pre_event(*c.event).handled());
        EXPECT_FALSE(control.on_event(*c.event).handled());
        EXPECT_EQ(heard, c.heard);
    }
    // Without a key handler a key is ignored, and still not consumed.
    gui::InputControl bare;
    EXPECT_FALSE(bare.on_event(key).handled());
}

TEST(DummyAnyKeyScreenControl, AClickOrSpaceClosesOtherKeysAreOnlyClaimed)
{
    engine::Input input;
    engine::Control parent;
    gui::DummyAnyKeyScreenControl control(parent);
    int closes = 0;
    control.set_notify([&] { ++closes; });
    struct Case {
        const char* what;
        std::unique_ptr<engine::events::Event> event;
        bool claimed, closes;
    };
    // The events are held by move-only pointers, so the table is filled with push_back; a braced
    // list would have to copy them.
    std::vector<Case> cases;
    cases.push_back({"a click", std::make_unique<engine::SelectPressEvent>(input), true, true});
    cases.push_back({"space", std::make_unique<engine::KeyPressEvent>(input, 32), true, true});
    cases.push_back({"enter", std::make_unique<engine::KeyPressEvent>(input, 13), true, false});
    cases.push_back({"escape", std::make_unique<engine::KeyPressEvent>(input, 27), true, false});
    // Space closes on its press. The release carries the same code 32 and is claimed without
    // closing, so one keystroke notifies once.
    cases.push_back({"space released", std::make_unique<engine::KeyReleaseEvent>(input, 32), true, false});
    cases.push_back({"the context button", std::make_unique<engine::ContextPressEvent>(input), false, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        closes = 0;
        EXPECT_EQ(control.on_pre_event(*c.event).handled(), c.claimed);
        // An event that closes is also consumed, so one flag serves both checks: enter is claimed,
        // comes back unhandled and leaves the count at 0.
        EXPECT_EQ(control.on_event(*c.event).handled(), c.closes);
        EXPECT_EQ(closes, c.closes ? 1 : 0);
    }
}

} // namespace

// Input as typed events through the screen system: event sequences of clicks, double
// clicks and repeated keys injected through the window's message queue, and the
// capture and event passes over the controls of stacked screens.
#include "framework/widget_manager.h"
#include "gui_app_fixture.h"
#include "engine/app.h"
#include "data_access/config.h"
#include "engine/gui/basic_screen.h"
#include "engine/gui/engine_screen_system.h"
#include "engine/gui/input_processor.h"
#include "engine/gui/screen_control.h"
#include "engine/properties/property_registry.h"
#include "data_access/user_paths.h"
#include "platform/window/keys.h"
#include "platform/window/window.h"
#include "support/current_folder.h"
#include "support/env_var.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace korvo::engine;
using platform::os::Message;
using platform::os::MessageType;

// The event as the handlers see it: its concrete kind and what it carries.
std::string describe(const korvo::engine::events::Event& e)
{
    std::ostringstream out;
    // The lambda appends to the same stream, so kinds that carry a cursor position end in " at
    // x,y" and the others leave it out.
    auto pos = [&](const CursorEvent& c) { out << " at " << c.position().x << "," << c.position().y; };
    // The casts are tried from top to bottom and the first match names the event, so one event
    // gives one description.
    if (auto* p = dynamic_cast<const PositionEvent*>(&e)) {
        out << "Position " << p->delta().x << "," << p->delta().y;
        pos(*p);
    } else if (auto* c = dynamic_cast<const SelectPressEvent*>(&e)) {
        // << binds tighter than the comma, so the kind is written first and the position after it.
        out << "SelectPress", pos(*c);
    } else if (auto* c = dynamic_cast<const SelectReleaseEvent*>(&e)) {
        out << "SelectRelease", pos(*c);
    } else if (auto* c = dynamic_cast<const OpenEventA*>(&e)) {
        out << "Open", pos(*c);
    } else if (dynamic_cast<const ContextPressEvent*>(&e)) {
        out << "ContextPress";
    } else if (dynamic_cast<const ContextReleaseEvent*>(&e)) {
        out << "ContextRelease";
    } else if (dynamic_cast<const ContextOpenEvent*>(&e)) {
        out << "ContextOpen";
    } else if (dynamic_cast<const MiddlePressEvent*>(&e)) {
        out << "MiddlePress";
    } else if (auto* w = dynamic_cast<const WheelEvent*>(&e)) {
        out << "Wheel " << w->delta();
    } else if (auto* k = dynamic_cast<const KeyPressEvent*>(&e)) {
        // " held" means the key table already had this key down when the event arrived. A first
        // press prints "KeyPress 65", while its repeat prints "KeyPress 65 held".
        out << "KeyPress " << k->key() << (k->is_key_down(k->key()) ? " held" : "");
    } else if (auto* k = dynamic_cast<const KeyReleaseEvent*>(&e)) {
        out << "KeyRelease " << k->key() << (k->is_key_down(k->key()) ? " held" : "");
    } else if (auto* ch = dynamic_cast<const CharEvent*>(&e)) {
        // Hex output puts the whole character unit into the text: 0x0401 prints as "401". The
        // stream is local, so the hex mode does not leak into the next description.
        out << "Char " << std::hex << ch->character();
    } else {
        out << "?";
    }
    return out.str();
}

// A control that writes down both passes and answers as told.
struct Recorder : Control {
    Recorder(std::string name_, std::vector<std::string>& journal_, bool take = true, bool consume = false)
        : name(std::move(name_)), journal(journal_), takes(take), consumes(consume)
    {
        set_dimensions({100, 100});
    }
    // This pass answers with `takes` and writes nothing, so each journal line stands for an
    // on_event call.
    EventResult on_pre_event(const events::Event&) override { return EventResult(takes); }
    EventResult on_event(const events::Event& e) override
    {
        // The consumed mark is read on arrival, before this control answers, so it tells of a
        // receiver earlier in the pass. The line goes in before on_heard runs, which lets a
        // callback edit or drop it through journal.back().
        journal.push_back(name + (e.is_consumed() ? " (consumed) " : " ") + describe(e));
        if (on_heard)
            on_heard();
        return EventResult(consumes);
    }
    std::string name;
    // Held by reference: the journal must outlive the recorder, so both fixtures declare it before
    // their recorders. Sharing one journal between recorders is what makes their order visible.
    std::vector<std::string>& journal;
    bool takes, consumes;
    // Empty unless a test sets it. It runs in the middle of the event pass, so a test can read the
    // application's state or destroy another control at that moment.
    std::function<void()> on_heard;
};

// Counts the hooks a screen calls for itself. The tests reach on_escape with key 27, on_forward
// with key 13 and on_select with a select press.
struct CountingScreen : BasicScreen {
    void on_escape() override { ++escapes; }
    void on_forward() override { ++forwards; }
    void on_select() override { ++selects; }
    int escapes = 0, forwards = 0, selects = 0;
};

// ---- events made from the window's queue ----

struct QueueInput : ::testing::Test {
    // Members are built in this order and destroyed in reverse. The directory comes first because
    // the members below form their paths from it, and so it also goes last.
    korvo::test::TempDir dir;
    korvo::test::EnvVar data_home{"XDG_DATA_HOME", (dir / "home").string().c_str()};
    // The comma expression creates the program folder first and then yields its path, so the
    // folder exists by the time CurrentFolder gets it.
    korvo::test::CurrentFolder folder{(std::filesystem::create_directories(dir / "program"), dir / "program")};
    korvo::engine::PropertyManagerSelecterGuard selecter{korvo::engine::PropertyManagerSelecter::instance()};
    std::vector<std::string> journal;
    std::unique_ptr<korvo::test::HeadlessApp> app;
    std::shared_ptr<CountingScreen> screen = std::make_shared<CountingScreen>();
    std::unique_ptr<Recorder> recorder;

    QueueInput()
    {
        // Globals are reset before the application is built and again after it is gone, so no test
        // starts from the state of the one before.
        korvo::test::reset_app_globals();
        app = std::make_unique<korvo::test::HeadlessApp>((dir / "program").string());
        EXPECT_TRUE(app->Init());
        recorder = std::make_unique<Recorder>("button", journal);
        // The control gets a raw pointer; the fixture keeps ownership of the recorder.
        screen->control().add_child(recorder.get());
        app->screen_system()->push(screen);
        // A push is only queued. This step puts the screen on the stack, so messages a test posts
        // afterwards find the button there.
        step();
    }
    ~QueueInput() override
    {
        // The order matters: the recorder goes while its parent control is still alive, and the
        // fixture's own reference keeps the screen alive until the application is down.
        recorder.reset();
        app.reset();
        screen.reset();
        korvo::test::reset_app_globals();
    }
    void step() { app->step(); }
    // Posting only queues the message. Handlers hear it during the next step(), so everything
    // posted between two steps forms one batch.
    void post(Message m) { app->window()->post_message(m); }
    void move(int x, int y) { post(korvo::test::mouse_message(MessageType::mouse_move, x, y)); }
    // `clicks` is 1 for a single press and 2 for the second press of a double click; the tests
    // pass 0 with a release.
    void button(MessageType type, platform::os::MouseButton which, int clicks, int x, int y)
    {
        post(korvo::test::button_message(type, which, clicks, x, y));
    }
    void key(MessageType type, int code, bool repeat = false)
    {
        post(korvo::test::key_message(type, code, repeat));
    }
};

TEST_F(QueueInput, clicks_and_double_clicks_become_their_events_in_order)
{
    using platform::os::MouseButton;
    // The cursor starts at 0,0, so the first move reports a delta of 10,10. The second goes from
    // 10,10 to 13,8 and reports 3,-2.
    move(10, 10);
    move(13, 8);
    // Each button message yields a Position event before its own event, even when the cursor has
    // not moved and the delta is 0,0.
    button(MessageType::button_down, MouseButton::left, 1, 13, 8);
    button(MessageType::button_up, MouseButton::left, 0, 13, 8);
    // With a click count of 2 the left button gives Open in place of a second SelectPress, which
    // is why the screen counts one select at the end.
    button(MessageType::button_down, MouseButton::left, 2, 13, 8);
    button(MessageType::button_up, MouseButton::left, 0, 13, 8);
    // The right button differs: a press with count 2 gives both ContextPress and ContextOpen. Its
    // position is new as well, so the delta is 20-13, 21-8, which is 7,13.
    button(MessageType::button_down, MouseButton::right, 2, 20, 21);
    button(MessageType::button_up, MouseButton::right, 0, 20, 21);
    step();
    const std::vector<std::string> expected = {
        "button Position 10,10 at 10,10",
        "button Position 3,-2 at 13,8",
        "button Position 0,0 at 13,8",
        "button SelectPress at 13,8",
        "button Position 0,0 at 13,8",
        "button SelectRelease at 13,8",
        "button Position 0,0 at 13,8",
        "button Open at 13,8",
        "button Position 0,0 at 13,8",
        "button SelectRelease at 13,8",
        "button Position 7,13 at 20,21",
        "button ContextPress",
        "button ContextOpen",
        "button Position 0,0 at 20,21",
        "button ContextRelease",
    };
    EXPECT_EQ(expected, journal);
    // The root control of the top screen heard the select press after its child.
    EXPECT_EQ(1, screen->selects);
}

TEST_F(QueueInput, keys_with_repeat_see_the_state_before_each_change_and_characters_keep_their_unit)
{
    key(MessageType::key_down, 65);
    // The first press entered 65 in the key table after its event went out, so this repeat is the
    // first event to see the key held.
    key(MessageType::key_down, 65, true);
    // The release is also heard before the table changes, hence "KeyRelease 65 held".
    key(MessageType::key_up, 65);
    Message ch;
    ch.type = MessageType::character;
    ch.character = 0x0401; // a Cyrillic letter: not cut to its low byte
    post(ch);
    key(MessageType::key_down, 27);
    key(MessageType::key_down, 13);
    step();
    const std::vector<std::string> expected = {
        "button KeyPress 65",      "button KeyPress 65 held", "button KeyRelease 65 held",
        "button Char 401",         "button KeyPress 27",      "button KeyPress 13",
    };
    EXPECT_EQ(expected, journal);
    EXPECT_EQ(1, screen->escapes);
    EXPECT_EQ(1, screen->forwards);
    auto* system = dynamic_cast<ScreenSystem*>(app->screen_system());
    // Stops the test here if the cast fails, since the checks below dereference the pointer.
    ASSERT_NE(nullptr, system);
    // After the batch the table holds the final state: 65 was released, while 27 got a press and
    // no release.
    EXPECT_FALSE(system->input().is_key_down(65));
    EXPECT_TRUE(system->input().is_key_down(27));
}

TEST_F(QueueInput, the_editing_overlay_drops_input_without_touching_the_key_table)
{
    // Puts the old flag back however the test ends, because the flag is reached through free
    // functions and would carry over into later tests.
    struct Guard {
        bool old = layout_editing_active();
        ~Guard() { set_layout_editing_active(old); }
    } guard;
    set_layout_editing_active(true);
    key(MessageType::key_down, 66);
    move(5, 5);
    step();
    // The press and the move were handled while editing was on. The release comes after it is off,
    // so it is heard and shows what the table kept.
    set_layout_editing_active(false);
    key(MessageType::key_up, 66);
    step();
    auto* system = dynamic_cast<ScreenSystem*>(app->screen_system());
    EXPECT_FALSE(system->input().is_key_down(66));
    // There is no " held" after the release: the dropped press did not enter the table. The
    // dropped move likewise left the cursor at 0,0.
    EXPECT_EQ(std::vector<std::string>{"button KeyRelease 66"}, journal);
    EXPECT_EQ((korvo::math::Point2<int>{0, 0}), system->input().cursor_position());
}

TEST_F(QueueInput, each_message_of_a_batch_sees_the_modifier_keys_as_they_stood_when_it_came)
{
    namespace vk = platform::os::vk;
    using platform::os::MouseButton;
    // s/S Shift down/up, c/C Ctrl down/up, a/A the letter A down/up, p a click at
    // the button, '|' one step of the loop (messages before it make one batch).
    struct Case {
        const char* name;
        // Take "s|p|Sp": Shift goes down in the first batch, the click in the second sees it, and
        // in the third Shift is up before the click, which sees none. In "psS" the click comes
        // first, so a Shift later in the same batch must not show.
        const char* ops;
        std::vector<std::string> heard;
    } cases[] = {
        {"Shift down, click, Shift up in one batch", "spS",
         {"SelectPress at 20,20 shift", "SelectRelease at 20,20 shift"}},
        {"a click before the Shift in its batch", "psS", {"SelectPress at 20,20", "SelectRelease at 20,20"}},
        {"Ctrl held for the first of two clicks", "cpCp",
         {"SelectPress at 20,20 ctrl", "SelectRelease at 20,20 ctrl", "SelectPress at 20,20", "SelectRelease at 20,20"}},
        {"a key pressed with both, released with Ctrl only", "scaSAC",
         {"KeyPress 65 shift ctrl", "KeyRelease 65 held ctrl"}},
        {"Shift held from an earlier batch, released in this one", "s|p|Sp",
         {"SelectPress at 20,20 shift", "SelectRelease at 20,20 shift", "SelectPress at 20,20", "SelectRelease at 20,20"}},
    };
    // Only clicks and the letter are written down, each with the modifiers it saw.
    recorder->on_heard = [&] {
        std::string& line = journal.back();
        // Cuts the control's name, turning "button SelectPress at 20,20" into "SelectPress at
        // 20,20".
        line.erase(0, line.find(' ') + 1);
        // Position lines and the modifier keys' own lines are dropped. `line` refers to the
        // removed element after pop_back, so the callback has to return at once.
        if (line.rfind("Select", 0) != 0 && line.find(" 65") == std::string::npos) {
            journal.pop_back();
            return;
        }
        // Asked while the event is being handled, so the answer belongs to this message and not to
        // the end of the batch.
        if (app->shift_down())
            line += " shift";
        if (app->ctrl_down())
            line += " ctrl";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases run on one application and one recorder, so the lines of the case before must
        // go first.
        journal.clear();
        for (const char* op = c.ops; *op; ++op) {
            switch (*op) {
            case 's': key(MessageType::key_down, vk::shift); break;
            case 'S': key(MessageType::key_up, vk::shift); break;
            case 'c': key(MessageType::key_down, vk::control); break;
            case 'C': key(MessageType::key_up, vk::control); break;
            case 'a': key(MessageType::key_down, vk::letter_a); break;
            case 'A': key(MessageType::key_up, vk::letter_a); break;
            case 'p':
                button(MessageType::button_down, MouseButton::left, 1, 20, 20);
                button(MessageType::button_up, MouseButton::left, 0, 20, 20);
                break;
            case '|': step(); break;
            }
        }
        // Delivers whatever was posted after the last '|', or the whole case when it has none.
        step();
        EXPECT_EQ(c.heard, journal);
        // A modifier left down here would also colour the clicks of the next case.
        EXPECT_FALSE(app->shift_down() || app->ctrl_down()) << "every key was let go";
    }
}

// ---- the two passes over stacked screens ----

struct Passes : ::testing::Test {
    // The screen system is built on this manager, so the manager is declared first and destroyed
    // after it.
    fw::WidgetManager widgets;
    ScreenSystem system{widgets};
    std::vector<std::string> journal;
    std::shared_ptr<CountingScreen> lower = std::make_shared<CountingScreen>();
    std::shared_ptr<CountingScreen> upper = std::make_shared<CountingScreen>();
    Recorder lower_child{"lower", journal};
    Recorder upper_child{"upper", journal};
    Recorder upper_deep{"upper-deep", journal};

    Passes()
    {
        lower->control().add_child(&lower_child);
        upper->control().add_child(&upper_child);
        // Two levels under the upper screen let the tests tell a child from its parent in the
        // order of the pass.
        upper_child.add_child(&upper_deep);
        system.push(lower);
        system.calculate();
        // Pushed as modal, so the lower screen stays shown and still takes part in the event pass.
        system.push_modal(upper);
        system.calculate();
    }
    // Calls through here go straight to the processor, with no window queue between, so the
    // journal is filled when the call returns.
    FwInputProcessor& input() { return *system.input_processor(); }
};

TEST_F(Passes, reach_the_deepest_control_of_the_top_screen_first_and_leave_lower_screens_consumed)
{
    // No recorder consumes, yet the lower screen gets the key marked as consumed. Its control
    // still hears it, but its on_forward stays quiet.
    input().on_key_down(13);
    const std::vector<std::string> expected = {
        "upper-deep KeyPress 13",
        "upper KeyPress 13",
        "lower (consumed) KeyPress 13",
    };
    EXPECT_EQ(expected, journal);
    EXPECT_EQ(1, upper->forwards);
    EXPECT_EQ(0, lower->forwards);
}

TEST_F(Passes, a_consuming_child_keeps_the_screen_hooks_quiet_and_stays_the_consumer)
{
    // Both would consume. The deeper one is asked first and remains the consumer, although its
    // parent still hears the event and answers too.
    upper_deep.consumes = true;
    upper_child.consumes = true;
    // A named event, so that its consumer can be read after the dispatch. The cursor has not
    // moved, hence the position 0,0.
    SelectPressEvent press(system.input());
    system.dispatch_event(press);
    EXPECT_EQ(&upper_deep, press.consumed_by());
    EXPECT_EQ(0, upper->selects);
    ASSERT_EQ(3u, journal.size());
    EXPECT_EQ("upper (consumed) SelectPress at 0,0", journal[1]);
}

TEST_F(Passes, skip_hidden_disabled_and_destroyed_controls_and_drop_input_while_a_change_waits)
{
    upper_child.hide(); // its subtree with it
    lower_child.disable();
    input().on_key_down(27);
    EXPECT_TRUE(journal.empty());
    // The screen's own hook still runs although none of the recorders could hear the key.
    EXPECT_EQ(1, upper->escapes);

    upper_child.set_visible(true);
    lower_child.set_enabled(true);
    journal.clear();
    // A receiver that destroys a later one: the later one is skipped.
    auto doomed = std::make_unique<Recorder>("doomed", journal);
    lower->control().add_child(doomed.get());
    // upper_deep hears the key first, so `doomed` is gone before the pass gets to the lower
    // screen. A pass that called it regardless would use a destroyed object.
    upper_deep.on_heard = [&] { doomed.reset(); };
    input().on_key_down(65);
    const std::vector<std::string> expected = {"upper-deep KeyPress 65", "upper KeyPress 65",
                                               "lower (consumed) KeyPress 65"};
    EXPECT_EQ(expected, journal);

    journal.clear();
    // The pop is only queued. Until calculate() applies it, key 66 reaches neither screen.
    system.pop_top();
    input().on_key_down(66);
    EXPECT_TRUE(journal.empty());
    system.calculate();
    input().on_key_down(67);
    // With the upper screen gone the lower one is on top, and its control gets the key without the
    // consumed mark.
    EXPECT_EQ(std::vector<std::string>{"lower KeyPress 67"}, journal);
    EXPECT_EQ(0, lower->forwards);
}

} // namespace

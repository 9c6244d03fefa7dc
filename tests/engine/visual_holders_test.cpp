// The layout-editing overlay over a headless application, driven through the window's
// message queue: Ctrl+H, dragging with undo and redo, the wheel over overlapping
// holders, keyboard moves of the selected holders, right-click selection, the label
// placement at the window's edges, and holders that go away while the overlay knows
// them.
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "framework/widget.h"
#include "gui_app_fixture.h"
#include "engine/gui/basic_screen.h"
#include "engine/gui/control.h"
#include "engine/gui/input_processor.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/screen_system.h"
#include "engine/gui/text_spot.h"
#include "engine/properties/property_holders.h"
#include "engine/properties/property_registry.h"
#include "engine/properties/property_tree.h"
#include "engine/properties/property_wnd.h"
#include "engine/properties/visual_holders.h"
#include "recording_property_wnd.h"
#include "platform/window/keys.h"
#include "platform/window/window.h"
#include "support/current_folder.h"
#include "support/env_var.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace korvo::engine;
using korvo::properties::Properties;
using platform::os::Message;
using platform::os::MessageType;
using platform::os::MouseButton;
using Point = korvo::math::Point2<int>;
using Offsets = std::vector<Point>;
namespace vk = platform::os::vk;
// The letter codes are taken to run on from letter_a without gaps, so H is letter_a + 7.
constexpr int letter_h = vk::letter_a + ('H' - 'A');

using FakeWindow = korvo::test::RecordingPropertyWnd;

// Borrowed from the ModuleGuard that is alive and null without one; start() tests it to decide
// whether a test has a window of its own to put back.
FakeWindow* g_window = nullptr;
// A plain function has no object to ask for the window, so it hands out whatever g_window points
// at when it is called, which is null when no guard is alive.
korvo::prop_wnd::PropertyWndInterface* fake_entry() { return g_window; }

// The test's window stands in for the module; the host is made afresh after.
struct ModuleGuard {
    // Only the address is kept, so the window has to outlive the guard. SelectedOverlay declares
    // its window before its guard for that reason: members go in reverse order.
    explicit ModuleGuard(FakeWindow& window)
    {
        g_window = &window;
        PropertyWnd::instance().set_module_entry(fake_entry);
    }
    ~ModuleGuard()
    {
        // The host goes first and the pointer is cleared after it, so a call of fake_entry while
        // the host is being destroyed would still get the window.
        PropertyWnd::destroy_instance();
        g_window = nullptr;
    }
};

// Writes down what the overlay tells one holder.
struct Journal : EngineVisualHoldersEventListener {
    // The journal writes into a vector it does not own. Journals given the same vector build one
    // list, in which the order of events across several holders can be checked.
    explicit Journal(std::vector<std::string>& lines_) : lines(lines_) {}
    void on_key_down(RectanglePropertyHolder* h, int key) override { note("key", h, key); }
    void on_key_char(RectanglePropertyHolder* h, int c) override { note("char", h, c); }
    void on_selected(RectanglePropertyHolder* h) override { note("selected", h); }
    void on_deselected(RectanglePropertyHolder* h) override { note("deselected", h); }
    void note(const std::string& what, RectanglePropertyHolder* h, int n = -1)
    {
        // The number is left out when it is negative, which the default -1 relies on: key 32 on
        // menu/a gives "key menu/a 32", a selection gives "selected menu/a".
        lines.push_back(what + " " + h->properties_name() + (n >= 0 ? " " + std::to_string(n) : ""));
    }
    std::vector<std::string>& lines;
};

// A rectangle the overlay may not pick.
struct FixedHolder : RectanglePropertyHolder {
    using RectanglePropertyHolder::RectanglePropertyHolder;
    bool is_editable() override { return false; }
};

// Runs an application in a temporary folder, with the holders a test adds by name. The order of
// the members matters: dir comes first because the two after it use its path, and it goes last
// because members are destroyed in reverse. app is null until start() has run, so a test calls
// start() before anything that posts or steps.
struct Overlay : ::testing::Test {
    korvo::test::TempDir dir;
    // Set before an application exists, so one that looks up its data home finds a folder inside
    // the temporary one and not the user's own.
    korvo::test::EnvVar data_home{"XDG_DATA_HOME", (dir / "home").string().c_str()};
    // The comma expression makes the folder tree first and then yields the path of the program
    // folder, since a folder has to exist before it can become the current one.
    korvo::test::CurrentFolder folder{(std::filesystem::create_directories(dir / "program" / "config"), dir / "program")};
    PropertyManagerSelecterGuard selecter{PropertyManagerSelecter::instance()};
    std::unique_ptr<korvo::test::HeadlessApp> app;
    std::map<std::string, std::unique_ptr<RectanglePropertyHolder>> holders;

    // May be called again within one test, as the loops over cases do: it takes down the holders,
    // the application and the globals, then builds them afresh. The ASSERT inside returns from
    // start() only, so after a failed Init the test itself runs on, already marked as failed.
    void start(bool use_overlay = true)
    {
        // Holders go while the application they were made under still exists; the destructor below
        // keeps the same order.
        holders.clear();
        app.reset();
        korvo::test::reset_app_globals();
        // The stream is a temporary that closes its file at the end of this statement, so the
        // configuration is complete on disk before the application is made.
        std::ofstream(dir / "program" / "config" / "config.cfg.xml")
            << "<root><app use_visual_property_holders=\"" << (use_overlay ? "true" : "false") << "\"/></root>";
        app = std::make_unique<korvo::test::HeadlessApp>((dir / "program").string());
        ASSERT_TRUE(app->Init());
        korvo::test::stop_frame_timer(*app);
        // The property window goes with each application; the test's module comes back.
        if (g_window)
            PropertyWnd::instance().set_module_entry(fake_entry);
        step();
    }
    ~Overlay() override
    {
        holders.clear();
        app.reset();
        korvo::test::reset_app_globals();
    }

    // The instance is null when the configuration asks for no overlay and after the application
    // has gone, so this may be called only after start() with the overlay enabled and while app
    // lives.
    EngineVisualHoldersManager& overlay() { return *EngineVisualHoldersManager::instance(); }
    // The returned reference is good until the holder is erased from the map, its name is added
    // again, or start() clears the map.
    RectanglePropertyHolder& add(const std::string& name, Point at, Point size)
    {
        // Indexing makes an empty slot for a new name. For a name already there, the new holder is
        // constructed before the assignment destroys the old one.
        auto& slot = holders[name];
        slot = std::make_unique<RectanglePropertyHolder>(name, true, at, size);
        // The property file outlives each application: an earlier run may have moved it.
        slot->set_position(at);
        slot->set_dimensions(size);
        return *slot;
    }
    void show()
    {
        overlay().show();
        step();
    }

    // The helpers below mostly just post; a message takes effect when the application steps and
    // works through the queue. A test may post several messages and step once, but it has to step
    // before it checks what they did.
    void step() { app->step(); }
    void post(const Message& m) { app->window()->post_message(m); }
    void move(int x, int y) { post(korvo::test::mouse_message(MessageType::mouse_move, x, y)); }
    void press(int x, int y, MouseButton which = MouseButton::left)
    {
        post(korvo::test::button_message(MessageType::button_down, which, 1, x, y));
    }
    void release(int x, int y, MouseButton which = MouseButton::left)
    {
        post(korvo::test::button_message(MessageType::button_up, which, 0, x, y));
    }
    void key_down(int key, bool repeat = false) { post(korvo::test::key_message(MessageType::key_down, key, repeat)); }
    void key_up(int key) { post(korvo::test::key_message(MessageType::key_up, key)); }
    void tap(int key)
    {
        key_down(key);
        key_up(key);
    }
    void character(std::uint16_t c)
    {
        Message m;
        m.type = MessageType::character;
        m.character = c;
        post(m);
    }
    // Turns the wheel at the point of the last hover(). move() and press() do not change that
    // point, so a test has to call hover() first or the wheel turns at 0, 0.
    void wheel(int notches)
    {
        const Point at = overlay_mouse;
        Message m = korvo::test::mouse_message(MessageType::wheel, at.x, at.y);
        // A notch counts 120 units, and the sign gives the direction: wheel(-1) sends -120.
        m.wheel_delta = 120 * notches;
        post(m);
        step();
    }
    void hover(int x, int y)
    {
        // Remembered here so that a later wheel() is sent from the same place as this move.
        overlay_mouse = {x, y};
        move(x, y);
        step();
    }
    // Ctrl goes down before the key and comes up after it, all within one step, so no test is left
    // with Ctrl held.
    void ctrl_key(int key)
    {
        key_down(vk::control);
        tap(key);
        key_up(vk::control);
        step();
    }
    // Ctrl+Z, or Ctrl+Shift+Z.
    void undo() { ctrl_char(false); }
    void redo() { ctrl_char(true); }
    // Undo and redo send the same character and differ only in whether Shift is down when it
    // arrives. That is why the Shift messages enclose the character, and why both keys are
    // released before the step ends.
    void ctrl_char(bool shift)
    {
        key_down(vk::control);
        if (shift)
            key_down(vk::shift);
        // Ctrl with a letter gives the control character numbered by the letter's place in the
        // alphabet; Z is the 26th.
        character(26);
        if (shift)
            key_up(vk::shift);
        key_up(vk::control);
        step();
    }
    // Written by hover() and read by wheel().
    Point overlay_mouse{0, 0};
};

// ---- Ctrl+H ----

TEST_F(Overlay, ctrl_h_toggles_the_overlay_only_when_the_configuration_asks_for_one)
{
    // The configured run comes last on purpose: the code after the loop goes on with its
    // application and shows its overlay once more.
    for (const bool configured : {false, true}) {
        SCOPED_TRACE(configured ? "configured" : "not configured");
        start(configured);
        ASSERT_EQ(configured, EngineVisualHoldersManager::instance() != nullptr);
        // These differ from what the shown overlay sets, cursor 0 and no custom cursors, so both
        // the change and the return to the old state can be seen.
        app->set_cursor(3);
        app->set_custom_cursors(true);

        tap(letter_h);
        step();
        EXPECT_FALSE(EngineVisualHoldersManager::is_active()) << "H alone is no toggle";

        // A hidden system pointer is shown for the overlay and hidden again after it.
        struct CursorGuard {
            // The display count is state outside the application, so it would leak into later
            // tests. Restoring it in a destructor covers each way out of the pass, including the
            // early return of an ASSERT.
            int count = platform::os::cursor_display_count();
            ~CursorGuard()
            {
                while (platform::os::cursor_display_count() < count)
                    platform::os::show_cursor(true);
                while (platform::os::cursor_display_count() > count)
                    platform::os::show_cursor(false);
            }
        } cursor_guard;
        // The pointer counts as shown while the count is 0 or more, so it is lowered until it
        // turns negative: from 0 one call is enough and leaves -1.
        while (platform::os::cursor_display_count() >= 0)
            platform::os::show_cursor(false);
        const int hidden = platform::os::cursor_display_count();

        // In the pass without an overlay the same keys must change nothing, so each check below
        // compares with configured instead of expecting true.
        ctrl_key(letter_h);
        EXPECT_EQ(configured, platform::os::cursor_display_count() >= 0);
        EXPECT_EQ(configured, EngineVisualHoldersManager::is_active());
        EXPECT_EQ(configured, layout_editing_active()) << "the screens take no input while it is shown";
        EXPECT_EQ(configured ? 0 : 3, app->cursor());
        EXPECT_EQ(!configured, app->custom_cursors());
        if (configured) {
            EXPECT_EQ(overlay().widget(), app->widget_manager()->focus());
            EXPECT_EQ(app->logical_width(), overlay().widget()->m_width);
        }

        ctrl_key(letter_h);
        EXPECT_FALSE(EngineVisualHoldersManager::is_active());
        EXPECT_FALSE(layout_editing_active());
        EXPECT_EQ(3, app->cursor()) << "the cursor comes back as it was";
        // The exact count is compared, not just its sign, so the overlay has to lower the count as
        // often as it raised it.
        EXPECT_EQ(hidden, platform::os::cursor_display_count());
        EXPECT_TRUE(app->custom_cursors());
        // Without an overlay there is no widget to ask about, so the question is put with null and
        // must still be answered with false.
        EXPECT_FALSE(app->widget_manager()->has_widget(configured ? overlay().widget() : nullptr));
    }

    // An application that goes while its overlay is shown takes the overlay with it.
    ctrl_key(letter_h);
    ASSERT_TRUE(EngineVisualHoldersManager::is_active());
    // From here on overlay() may not be called, because the instance it dereferences has gone with
    // the application.
    app.reset();
    EXPECT_EQ(nullptr, EngineVisualHoldersManager::instance());
    EXPECT_FALSE(layout_editing_active());
}

// ---- dragging, undo and redo ----

TEST_F(Overlay, a_drag_moves_the_position_by_what_the_holder_moved_and_undo_and_redo_replay_it)
{
    // p press, m move, r release at the point; s and S Shift down and up.
    struct Op {
        // The point defaults to 0, 0 so that the Shift steps can be written as a letter alone.
        char kind;
        int x = 0, y = 0;
    };
    struct Case {
        const char* name;
        std::vector<Op> ops;
        // Net move from 100, 100. With Shift held the mouse moves on without the holder, yet the
        // drag goes on from the new point: 110 to 120 gives 10, 120 to 150 under Shift gives
        // nothing, 150 to 160 gives 10 again, 20 in sum.
        Point moved;
        // The records expected after the release: one per drag however many moves it had, and none
        // when the holder ends where it began.
        Offsets undo;
    } cases[] = {
        {"several steps", {{'p', 110, 110}, {'m', 115, 108}, {'m', 125, 100}, {'m', 140, 100}, {'r', 140, 100}},
         {30, -10}, {{30, -10}}},
        {"the release point is the last step", {{'p', 110, 110}, {'m', 120, 110}, {'r', 135, 104}}, {25, -6},
         {{25, -6}}},
        {"a press and release at one point", {{'p', 110, 110}, {'r', 110, 110}}, {0, 0}, {}},
        {"there and back again", {{'p', 110, 110}, {'m', 150, 150}, {'r', 110, 110}}, {0, 0}, {}},
        {"steps with Shift held leave the holder",
         {{'p', 110, 110}, {'m', 120, 110}, {'s'}, {'m', 150, 110}, {'S'}, {'m', 160, 110}, {'r', 160, 110}},
         {20, 0}, {{20, 0}}},
        {"a press with Shift held drags nothing", {{'s'}, {'p', 110, 110}, {'m', 150, 110}, {'r', 150, 110}, {'S'}},
         {0, 0}, {}},
        {"a press outside every holder", {{'p', 400, 400}, {'m', 450, 410}, {'r', 450, 410}}, {0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new application for each case, so the undo list starts empty and nothing is left of
        // the drag before.
        start();
        RectanglePropertyHolder& box = add("menu/box", {100, 100}, {60, 40});
        show();
        for (const Op& op : c.ops) {
            switch (op.kind) {
            case 'p': press(op.x, op.y); break;
            case 'm': move(op.x, op.y); break;
            case 'r': release(op.x, op.y); break;
            case 's': key_down(vk::shift); break;
            case 'S': key_up(vk::shift); break;
            }
            // Stepping after each operation has it handled by itself, so the moves of a drag
            // arrive as separate steps.
            step();
        }
        const Point start_at{100, 100};
        EXPECT_EQ(start_at + c.moved, box.position());
        // The property has to follow the holder as text, since the position is kept in both forms.
        EXPECT_EQ(korvo::properties::pair_to_string(100 + c.moved.x, 100 + c.moved.y),
                  box.properties()->property("position")->value());
        EXPECT_EQ(c.undo, overlay().undo_offsets());
        EXPECT_EQ(nullptr, overlay().dragged());
        if (c.undo.empty())
            continue;
        undo();
        EXPECT_EQ(start_at, box.position());
        EXPECT_EQ(Offsets{}, overlay().undo_offsets());
        EXPECT_EQ(c.undo, overlay().redo_offsets());
        // An undo with an empty list must also leave the redo list alone, or the redo that follows
        // would have nothing to replay.
        undo();
        EXPECT_EQ(start_at, box.position()) << "nothing more to undo";
        redo();
        EXPECT_EQ(start_at + c.moved, box.position());
        EXPECT_EQ(c.undo, overlay().undo_offsets());
        EXPECT_EQ(Offsets{}, overlay().redo_offsets());
        ctrl_key(letter_h);
        EXPECT_EQ(Offsets{}, overlay().undo_offsets()) << "hiding forgets the moves";
    }
}

// ---- controls and spots ----

TEST_F(Overlay, controls_and_spots_of_the_top_screen_are_picked_and_dragging_moves_them)
{
    start();
    auto screen = std::make_shared<BasicScreen>();
    screen->control().set_dimensions({1024, 768});
    // The screen is given only the address of this local, so the control must not be reached
    // through the screen system once the test returns; the pop at the end sees to that.
    Control panel("menu/panel", common_property_manager_id);
    screen->control().add_child(&panel);
    // The cast to a reference throws if the control has another kind of holder, which fails the
    // test here and not at some later check.
    auto& panel_holder = dynamic_cast<RectanglePropertyHolder&>(*panel.property_holder());
    panel_holder.set_position({300, 200}); // the file outlives each application
    panel_holder.set_dimensions({200, 100});
    ASSERT_EQ((Point{300, 200}), panel.position()) << "the holder binds the control";
    TextSpot spot;
    // The spot's position counts from its control: 10, 20 inside a panel at 300, 200 puts it at
    // 310, 220 in the window, where the cases below pick it before the panel.
    PropertySpotHolder spot_holder(&spot, &panel, "menu/panel/label", false, common_property_manager_id);
    spot_holder.set_position({10, 20});
    spot_holder.set_dimensions({40, 30});
    const auto& registered = overlay().holders();
    ASSERT_NE(registered.end(), std::find(registered.begin(), registered.end(), &panel_holder));

    // Nothing is picked before the screen is on top.
    EXPECT_EQ(nullptr, overlay().holder_at(305, 205));
    app->screen_system()->push(screen);
    step();
    show();
    struct Case {
        Point at;
        RectanglePropertyHolder* picked;
    };
    // The right and bottom edges are exclusive. The panel begins at 300, 200 and measures 200 by
    // 100, so 499, 299 is its last point and 500, 300 lies outside.
    for (const Case& c : {Case{{305, 205}, &panel_holder}, Case{{315, 225}, &spot_holder}, Case{{499, 299}, &panel_holder},
                          Case{{500, 300}, nullptr}}) {
        SCOPED_TRACE(::testing::Message() << c.at.x << "," << c.at.y);
        EXPECT_EQ(c.picked, overlay().holder_at(c.at.x, c.at.y));
    }

    // Dragging the spot moves it inside its control; dragging the control moves both.
    auto drag = [this](Point from, Point to) {
        press(from.x, from.y);
        step();
        move(to.x, to.y);
        step();
        release(to.x, to.y);
        step();
    };
    // A move of 10, 5 is added to the spot's own position within the panel: 10, 20 becomes 20, 25.
    drag({315, 225}, {325, 230});
    EXPECT_EQ((Point{20, 25}), spot.position());
    // The press lands on the panel beside the spot. The panel goes by 50, 10 to 350, 210, the spot
    // keeps 20, 25 within it, and so its origin in the window becomes 370, 235.
    drag({305, 205}, {355, 215});
    EXPECT_EQ((Point{350, 210}), panel.position());
    EXPECT_EQ((Point{370, 235}), spot_holder.origin());

    // The point asked for lies inside the panel at its new place, so only its being hidden can
    // explain the null.
    panel.set_visible(false);
    EXPECT_EQ(nullptr, overlay().holder_at(355, 215)) << "a hidden control cannot be picked";
    overlay().hide();
    // Popped while the panel, the spot and its holder are still in scope, so no later frame finds
    // them through the screen system.
    app->screen_system()->pop();
    step();
}

// ---- the wheel over overlapping holders ----

TEST_F(Overlay, the_wheel_cycles_overlapping_holders_and_skips_those_that_cannot_be_picked)
{
    start();
    // The two overlap from 140 to 180 on both axes, and the point 150, 150 used below lies in both
    // of them and in the fixed one.
    RectanglePropertyHolder& lower = add("menu/lower", {100, 100}, {80, 80});
    RectanglePropertyHolder& upper = add("menu/upper", {140, 140}, {80, 80});
    // Made by hand because add() makes plain holders. It comes last and covers the hovered point,
    // so the overlay has to pass over it to reach the holder below.
    holders["menu/fixed"] = std::make_unique<FixedHolder>("menu/fixed", true, Point{120, 120}, Point{200, 200});
    RectanglePropertyHolder& fixed = *holders["menu/fixed"];
    show();

    hover(150, 150);
    EXPECT_EQ(&upper, overlay().hovered()) << "the holder added later lies on top";
    // The list of holders runs from the bottom to the top. A turn by 1 puts the hovered holder at
    // its front, which uncovers the next one; a turn by -1 takes the holder at the bottom back to
    // the end of the list.
    wheel(1);
    EXPECT_EQ(&lower, overlay().hovered());
    EXPECT_EQ(&upper, overlay().holders().front()) << "turned away, the top holder goes to the bottom";
    wheel(-1);
    EXPECT_EQ(&upper, overlay().hovered());
    EXPECT_EQ(&upper, overlay().holders().back());
    wheel(1);
    wheel(1);
    EXPECT_EQ(&upper, overlay().hovered()) << "two holders: two turns come round";

    // Where only the fixed one lies, nothing is hovered, dragged or cycled.
    hover(300, 300);
    EXPECT_EQ(nullptr, overlay().hovered());
    wheel(1);
    EXPECT_EQ(nullptr, overlay().hovered());
    // The whole gesture is queued and handled in a single step. It starts on the fixed holder, so
    // it may neither move that holder nor leave an undo record.
    press(300, 300);
    move(330, 330);
    release(330, 330);
    step();
    EXPECT_EQ((Point{120, 120}), fixed.position());
    EXPECT_EQ(Offsets{}, overlay().undo_offsets());
}

// ---- the selected holders: keyboard moves, alignment, right-clicks ----

struct SelectedOverlay : Overlay {
    // The window stands before the guard that stores its address, so it is made first and
    // destroyed after it.
    FakeWindow window;
    ModuleGuard module{window};
    std::vector<std::string> lines;

    // Sets the selection straight in the window that the overlay reads it from, without a click or
    // a recorded call. The order of the names counts, because alignment takes the first as its
    // model; a name that was not added makes at() throw.
    void select_all(std::initializer_list<const char*> names)
    {
        window.selected.clear();
        for (const char* name : names)
            window.selected.push_back(holders.at(name)->properties());
    }
    Point at(const char* name) { return holders.at(name)->position(); }
};

TEST_F(SelectedOverlay, shift_and_arrows_move_the_selected_holders_one_undo_step_per_key_release)
{
    start();
    add("menu/a", {10, 10}, {50, 50});
    add("menu/b", {100, 200}, {30, 20});
    add("menu/other", {300, 300}, {50, 50});
    show();
    select_all({"menu/a", "menu/b"});

    // Shift stays down over three full taps. Each release of the arrow closes a record, so three
    // moves by 1 stay three entries although one step handles them together.
    key_down(vk::shift);
    for (int i = 0; i < 3; ++i)
        tap(vk::right);
    step();
    EXPECT_EQ((Point{13, 10}), at("menu/a"));
    EXPECT_EQ((Point{103, 200}), at("menu/b"));
    EXPECT_EQ((Point{300, 300}), at("menu/other")) << "only the selected holders move";
    EXPECT_EQ((Offsets{{1, 0}, {1, 0}, {1, 0}}), overlay().undo_offsets());

    // One press and three auto-repeats with no release between them: each moves the holders up by
    // 1, and the single release after the loop closes them as one record of 0, -4.
    for (int i = 0; i < 4; ++i)
        key_down(vk::up, i > 0);
    key_up(vk::up);
    key_up(vk::shift);
    step();
    EXPECT_EQ((Point{13, 6}), at("menu/a"));
    EXPECT_EQ((Offsets{{1, 0}, {1, 0}, {1, 0}, {0, -4}}), overlay().undo_offsets()) << "auto-repeat is one step";

    // The newest record goes first: 0, -4 is taken back and then one of the 1, 0 records, so a
    // returns from 13, 6 by way of 13, 10 to 12, 10.
    undo();
    undo();
    EXPECT_EQ((Point{12, 10}), at("menu/a"));
    EXPECT_EQ((Point{102, 200}), at("menu/b"));

    // Arrows without Shift or Ctrl move nothing.
    tap(vk::left);
    step();
    EXPECT_EQ((Point{12, 10}), at("menu/a"));
}

TEST_F(SelectedOverlay, ctrl_and_arrows_align_to_the_first_selected_holder_without_an_undo_step)
{
    struct Case {
        int key;
        // Expected places of b and c, which keep their sizes. To meet the right edge at 60, b with
        // width 30 starts at 30 and c with width 50 at 10; for the bottom edge, heights 20 and 40
        // give 40 and 20.
        Point b, c;
    } cases[] = {
        {vk::left, {10, 200}, {10, 300}},
        {vk::up, {100, 10}, {200, 10}},
        {vk::right, {30, 200}, {10, 300}},   // right edges at 10 + 50
        {vk::down, {100, 40}, {200, 20}},    // bottom edges at 10 + 50
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        start();
        add("menu/a", {10, 10}, {50, 50});
        add("menu/b", {100, 200}, {30, 20});
        add("menu/c", {200, 300}, {50, 40});
        show();
        select_all({"menu/a", "menu/b", "menu/c"});
        // One recorded move is made first, so that the test can tell an alignment that adds no
        // record from an undo list that merely happens to be empty.
        key_down(vk::shift);
        tap(vk::down);
        key_up(vk::shift);
        step();
        ASSERT_EQ((Offsets{{0, 1}}), overlay().undo_offsets());
        // Direct calls put the holders back without touching the undo list, so the alignment
        // starts from round numbers while the record of 0, 1 remains.
        holders.at("menu/a")->set_position({10, 10});
        holders.at("menu/b")->set_position({100, 200});
        holders.at("menu/c")->set_position({200, 300});

        ctrl_key(c.key);
        EXPECT_EQ((Point{10, 10}), at("menu/a")) << "the first one stays";
        EXPECT_EQ(c.b, at("menu/b"));
        EXPECT_EQ(c.c, at("menu/c"));
        EXPECT_EQ((Offsets{{0, 1}}), overlay().undo_offsets());
        // A record holds an offset and no former position, so undoing 0, 1 takes 1 from wherever a
        // now stands: from 10, 10 to 10, 9.
        undo();
        EXPECT_EQ((Point{10, 9}), at("menu/a")) << "Ctrl+Z undoes the move before the alignment";
    }
}

TEST_F(SelectedOverlay, right_clicks_change_the_selection_and_tell_the_listeners)
{
    start();
    RectanglePropertyHolder& a = add("menu/a", {10, 10}, {50, 50});
    RectanglePropertyHolder& b = add("menu/b", {100, 100}, {50, 50});
    // Kept in a variable because the test asks this journal for its Ctrl state later; the journal
    // of b is just handed over.
    auto journal_a = std::make_shared<Journal>(lines);
    overlay().add_listener(&a, journal_a);
    overlay().add_listener(&b, std::make_shared<Journal>(lines));
    show();
    auto right_click = [this](int x, int y) {
        press(x, y, MouseButton::right);
        release(x, y, MouseButton::right);
        step();
    };

    // The language half of a's group is selected with it.
    ASSERT_NE(nullptr, lang_property_manager());
    // Made under the same name as a's group but in the language manager; the click on a has to put
    // both into the window's selection, a's own half first.
    Properties* twin = lang_property_manager()->create_properties("menu/a");
    window.calls.clear();
    right_click(20, 20);
    EXPECT_EQ((std::vector<std::string>{"select menu/a", "popup menu/a"}), window.calls);
    EXPECT_EQ((std::vector<Properties*>{a.properties(), twin}), window.selected);
    EXPECT_EQ(std::vector<RectanglePropertyHolder*>{&a}, overlay().selected_holders());
    tap(vk::space);
    step();

    // The keyboard's state is read as the click is handled: Ctrl goes down a frame before.
    key_down(vk::control);
    step();
    EXPECT_TRUE(journal_a->ctrl());
    right_click(110, 110);
    key_up(vk::control);
    step();
    EXPECT_FALSE(journal_a->ctrl());
    EXPECT_EQ((std::vector<RectanglePropertyHolder*>{&a, &b}), overlay().selected_holders());
    EXPECT_EQ("add menu/b", window.calls.back());

    right_click(500, 500);
    // With nothing selected the key must reach no journal, so the expected list below has no line
    // for it.
    tap(vk::space);
    step();
    EXPECT_EQ(std::vector<RectanglePropertyHolder*>{}, overlay().selected_holders());
    EXPECT_EQ("clear", window.calls.back());
    // The expected list also fixes that Ctrl+click announces the selection anew: a is deselected
    // and selected again before b is selected, instead of b alone being reported.
    const std::vector<std::string> expected = {
        "selected menu/a",                                          // the first click selects a
        "key menu/a 32",                                            // keys reach the selected only
        "key menu/a 17",                                            // Ctrl itself
        "deselected menu/a", "selected menu/a", "selected menu/b", // Ctrl+click adds b
        "deselected menu/a", "deselected menu/b",                   // a click on nothing clears
    };
    EXPECT_EQ(expected, lines);
}

// ---- holders going away ----

TEST_F(SelectedOverlay, a_destroyed_holder_leaves_no_trace_in_hover_drag_or_undo)
{
    start();
    add("menu/a", {10, 10}, {50, 50});
    add("menu/b", {100, 100}, {50, 50});
    show();
    select_all({"menu/a", "menu/b"});
    key_down(vk::shift);
    tap(vk::right);
    key_up(vk::shift);
    step();
    // This drag moves a alone, by 5, although both holders are selected. The undo list now has a
    // record shared by both and one that concerns only a.
    press(20, 20);
    move(25, 20);
    release(25, 20);
    hover(30, 30);
    ASSERT_EQ((Offsets{{1, 0}, {5, 0}}), overlay().undo_offsets());
    ASSERT_NE(nullptr, overlay().hovered());

    // The window keeps bare pointers to properties, so its selection is emptied before the holder
    // they came from goes.
    window.selected.clear();
    holders.erase("menu/a");
    // Checked without a step in between: the destruction itself has to take the holder out of the
    // overlay, not the next frame.
    EXPECT_EQ(nullptr, overlay().hovered());
    EXPECT_EQ(1u, overlay().holders().size());
    EXPECT_EQ((Offsets{{1, 0}}), overlay().undo_offsets()) << "the record of a alone is gone, the shared one stays";
    // Undoing the shared record has to move b back from 101 to 100 and pass over the holder that
    // is gone.
    undo();
    EXPECT_EQ((Point{100, 100}), at("menu/b"));
    // The wheel turns while nothing is hovered, and the mouse then goes to where a used to lie;
    // neither may bring the destroyed holder back.
    wheel(1);
    hover(20, 20);
    EXPECT_EQ(nullptr, overlay().hovered());

    // Gone in the middle of its drag: the release and the next key make no record.
    press(110, 110);
    move(120, 110);
    step();
    ASSERT_NE(nullptr, overlay().dragged());
    // Destroyed while it is the dragged holder, between a move and the release that would normally
    // close the record.
    holders.erase("menu/b");
    EXPECT_EQ(nullptr, overlay().dragged());
    move(130, 110);
    release(130, 110);
    tap(vk::space);
    step();
    EXPECT_EQ(Offsets{}, overlay().undo_offsets());
    EXPECT_TRUE(overlay().holders().empty());
}

// ---- drawing ----

TEST_F(Overlay, the_hovered_holder_is_framed_with_its_labels)
{
    start();
    add("menu/title/box", {100, 100}, {120, 40});
    show();
    hover(150, 120);
    fw::MemoryImage image(app->logical_width(), app->logical_height());
    // A flat grey as the ground, so each later check reads as a change from 80 in a channel, or as
    // no change at all.
    image.Fill(0xFF808080);
    {
        // The scope ends the drawing object before the image's pixels are read.
        fw::Graphics g(&image);
        overlay().widget()->Draw(&g);
    }
    const std::uint32_t* bits = image.GetBits();
    // Pixels lie row by row, so a row is as many entries long as the application's logical width,
    // which is the width the image was made with.
    auto pixel = [&](int x, int y) { return bits[y * app->logical_width() + x]; };
    EXPECT_EQ(0xFFFF0000u, pixel(100, 120)) << "the red outline";
    const std::uint32_t inside = pixel(150, 120);
    EXPECT_GT((inside & 0xFF), 0x80u) << "the faint white fill";
    // The point lies 10 rows above the top edge at 100, so it can belong to the label but not to
    // the frame.
    const std::uint32_t label = pixel(101, 90);
    EXPECT_LT((label >> 16) & 0xFF, 0x40u) << "the dark box of the position label above";
    EXPECT_EQ(0xFF808080u, pixel(300, 300));
}

TEST(HolderLabels, labels_sit_outside_the_rectangle_unless_the_window_edge_takes_them_inside)
{
    // Six pixels a character, a font 13 high with an ascent of 10, a window 600 high.
    auto width_of = [](const std::wstring& text) { return int(text.size()) * 6; };
    // One label as it should be laid out: the left and top of its box, the box's width, and the
    // place where the text starts. The height is checked apart, being the same everywhere.
    struct Box {
        int x, y, width, text_x, baseline;
    };
    struct Case {
        const char* name;
        Point origin, size;
        std::wstring group;
        // In the first case "100; 100" has 8 characters, 48 pixels, and its box is 4 wider: 52. It
        // sits 15 above the rectangle, at 85. The size label ends at the right edge, 220 - 52 =
        // 168. The name would be centred at 160 - 9 = 151, but the position label reaches 152, so
        // it moves to 153.
        Box position, title, size_label;
        // False when the group has no name; the expected title is then left empty and not
        // compared.
        bool titled;
    } cases[] = {
        {"in the middle", {100, 100}, {120, 40}, L"box",
         {100, 85, 52, 102, 96}, {153, 85, 22, 155, 96}, {168, 140, 52, 169, 151}, true},
        {"at the top edge", {100, 5}, {120, 40}, L"box",
         {101, 6, 40, 103, 17}, {152, 6, 22, 154, 17}, {168, 45, 52, 169, 56}, true},
        {"at the bottom edge", {100, 560}, {120, 40}, L"box",
         {100, 545, 52, 102, 556}, {153, 545, 22, 155, 556}, {167, 584, 52, 169, 597}, true},
        {"a wide one centres its name", {0, 100}, {400, 40}, L"title",
         {0, 85, 40, 2, 96}, {185, 85, 34, 187, 96}, {348, 140, 52, 349, 151}, true},
        {"no name", {100, 100}, {120, 40}, L"",
         {100, 85, 52, 102, 96}, {}, {168, 140, 52, 169, 151}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HolderLabels labels = layout_holder_labels(c.origin, c.size, c.group, 13, 10, width_of, 600);
        auto check = [](const HolderLabel& got, const Box& want) {
            EXPECT_EQ(want.x, got.x);
            EXPECT_EQ(want.y, got.y);
            EXPECT_EQ(want.width, got.width);
            // The font's height of 13 and 2 pixels more, in each case.
            EXPECT_EQ(15, got.height);
            EXPECT_EQ(want.text_x, got.text_x);
            EXPECT_EQ(want.baseline, got.baseline);
        };
        check(labels.position, c.position);
        check(labels.size, c.size_label);
        EXPECT_EQ(c.titled, labels.name.shown);
        if (c.titled) {
            check(labels.name, c.title);
            EXPECT_EQ(c.group, labels.name.text);
        }
    }
    // The format of the texts is checked by itself, since the table above sees it only through the
    // widths.
    EXPECT_EQ(L"120 x 40", layout_holder_labels({1, 2}, {120, 40}, L"", 13, 10, width_of, 600).size.text);
    EXPECT_EQ(L"1; 2", layout_holder_labels({1, 2}, {120, 40}, L"", 13, 10, width_of, 600).position.text);
}

} // namespace

// The application's main loop under an injected clock: the variable and the fixed
// step, window messages injected through the platform queue and mapped to logical
// pixels, screen-mode switching, and a recorded run played back.
#include "framework/app_base.h"
#include "framework/dialog.h"
#include "framework/edit_widget.h"
#include "framework/list_widget.h"
#include "framework/widget.h"
#include "framework/widget_manager.h"
#include "k/random.h"
#include "platform/window/keys.h"
#include "platform/window/system_info.h"
#include "platform/os/message_box.h"
#include "support/env_var.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cwchar>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::os::Message;
using platform::os::MessageType;
using fw::DemoCommand;

// Writes what reaches the widget layer, stamped with the update number.
struct Journal : fw::InputProcessorBase {
    explicit Journal(fw::AppBase& a) : app(a) {}
    // The stamp is the update count at the moment the input arrives. Comparing the lines of two
    // journals therefore compares the timing as well as the input itself.
    void add(const std::string& line) { lines.push_back(std::to_string(app.update_count()) + " " + line); }
    void on_mouse_move(int x, int y) override { add("move " + std::to_string(x) + "," + std::to_string(y)); }
    void on_mouse_down(int x, int y, int c) override { add("down " + std::to_string(c)); }
    void on_mouse_up(int x, int y, int c) override { add("up " + std::to_string(c)); }
    void on_mouse_wheel(int n) override { add("wheel " + std::to_string(n)); }
    void on_mouse_hover(int x, int y) override { add("hover"); }
    // Leaving is not noted, so it neither adds a line nor makes two journals differ.
    void on_mouse_leave() override {}
    void on_key_up(int key) override { add("key up " + std::to_string(key)); }
    void on_key_down(int key) override { add("key down " + std::to_string(key)); }
    void on_key_char(uint16_t c) override { add("char " + std::to_string(c)); }
    fw::AppBase& app;
    std::vector<std::string> lines;
};

// Notes the step length of every update and where the mouse went down.
struct StepWidget : fw::Widget {
    // Covers the whole logical screen from 0, 0, so a click mapped to any logical pixel lands in
    // it and its own coordinates equal the logical ones.
    explicit StepWidget(fw::AppBase& a) : app(a) { Resize(0, 0, 1024, 768); }
    void Update() override { steps.push_back(app.current_step_ms()); }
    void MouseDown(int x, int y, int code) override { downs.push_back({x, y}); }
    fw::AppBase& app;
    std::vector<int> steps;
    std::vector<platform::os::Point> downs;
};

// An application without device or sound whose time is a plain number. The clock moves when a test
// adds to it or when the loop sleeps, so step lengths and waiting times can be checked exactly and
// no test really waits.
struct LoopApp : fw::AppBase {
    LoopApp()
    {
        set_want_device(false);
        set_no_sound(true);
        // Goes into the recordings made here and is compared when one is played, so a test that
        // loads a recording itself must name the same version.
        set_product_version("1.0");
        set_logical_size(1024, 768);
        // The second function stands in for sleeping: it moves the clock on by the time asked for.
        set_clock([this] { return clock; }, [this](int ms) { clock += ms; });
    }
    // Keeps the dialog's number together with the button's, in the order of the answers, so that a
    // double report would show as an extra entry.
    void DialogButtonDepress(int dialog_id, int button_id) override { answers.push_back({dialog_id, button_id}); }
    uint64_t clock = 100000;
    std::vector<std::pair<int, int>> answers;
};

// Guards what a running application changes for the whole process.
struct AppFixture : ::testing::Test {
    // Declared before the variable that holds its path, so the folder exists first and goes last.
    korvo::test::TempDir dir;
    korvo::test::EnvVar data_home{"XDG_DATA_HOME", dir.str().c_str()};
    // Taken before a test makes its first application and put back by the destructor, so the next
    // test finds the random generator as it was.
    uint32_t random_state = korvo::Random::global().state();
    ~AppFixture() override { korvo::Random::global().set_state(random_state); }

    // Makes an application ready for its first update. The default command line switches recording
    // off, an empty one records, and "-play" plays run.dmo back. The caller owns the application
    // while the fixture owns the widget, which each call replaces: an earlier application must be
    // gone, or have given the widget back, before start() is called again.
    std::unique_ptr<LoopApp> start(std::vector<std::string> command_line = {"-norecord"})
    {
        auto app = std::make_unique<LoopApp>();
        app->set_command_line(std::move(command_line));
        // Must come before Init, which already opens the recording when "-play" is given.
        app->set_demo_file_name((dir / "run.dmo").string());
        EXPECT_TRUE(app->Init());
        widget = std::make_unique<StepWidget>(*app);
        app->widget_manager()->AddWidget(widget.get());
        // Whatever the window said while it was made is handled first.
        app->set_paused(true);
        // Paused, so these steps take in the window's messages without running an update: the
        // update count stays where it was and a playback loses nothing of its recording.
        for (int i = 0; i < 4; ++i) {
            bool updated = false;
            app->UpdateAppStep(updated);
        }
        app->set_paused(false);
        // Each test starts with nothing accumulated.
        app->reset_accumulated_time();
        app->set_clock([a = app.get()] { return a->clock; }, [a = app.get()](int ms) { a->clock += ms; });
        // Drops whatever was noted during the preparation, so the first entry belongs to the
        // test's own first update.
        widget->steps.clear();
        return app;
    }
    // Lives in the fixture and so outlasts the application that a test body holds. It keeps a
    // reference to that application and must not be updated once the application has gone.
    std::unique_ptr<StepWidget> widget;
};

using AppLoop = AppFixture;

// 25 ms give a step of 25. 3000 ms are cut to 1000, and the other 2000 are dropped, since
// otherwise the third step could not be 10. For that one 3 ms have passed, and seven slices of
// sleep bring it to 10.
TEST_F(AppLoop, the_variable_step_follows_the_measured_time_up_to_a_second)
{
    auto app = start();
    ASSERT_TRUE(app->variable_step());
    app->clock += 25;
    app->UpdateApp();
    app->clock += 3000;
    app->UpdateApp();
    app->clock += 3; // below one refresh period: the loop sleeps in 1 ms slices to 10 ms
    app->UpdateApp();
    EXPECT_EQ((std::vector<int>{25, 1000, 10}), widget->steps);

    // With sleeping off, 1 ms is enough for an update, and the clock shows only the millisecond
    // that the test added.
    app->set_sleep_allowed(false);
    const uint64_t before = app->clock;
    app->clock += 1;
    app->UpdateApp();
    EXPECT_EQ(1, widget->steps.back()) << "without sleeping an update runs at once";
    EXPECT_EQ(before + 1, app->clock);
    app.reset();
}

// 500 ms pass during the pause and 20 after it. The next step must be 20 and not 520, or a long
// pause would be followed by a leap in the game.
TEST_F(AppLoop, a_paused_step_empties_the_accumulator)
{
    auto app = start();
    app->set_paused(true);
    app->clock += 500;
    bool updated = false;
    for (int i = 0; i < 2; ++i)
        app->UpdateAppStep(updated);
    EXPECT_TRUE(widget->steps.empty());
    app->set_paused(false);
    app->clock += 20;
    app->UpdateApp();
    EXPECT_EQ((std::vector<int>{20}), widget->steps) << "no backlog from the pause";
    app.reset();
}

// Of the 100 ms, three frames of 32 use 96 and leave 4. The fourth frame lacks 28, which the loop
// sleeps, so the clock ends 28 past its start.
TEST_F(AppLoop, the_fixed_step_runs_whole_frames_and_sleeps_out_the_rest)
{
    auto app = start();
    app->set_variable_step(false);
    app->set_frame_time(32);
    app->clock += 100;
    const uint64_t before = app->clock;
    for (int i = 0; i < 3; ++i)
        app->UpdateApp();
    EXPECT_EQ((std::vector<int>{32, 32, 32}), widget->steps);
    EXPECT_EQ(before, app->clock) << "three frames were due: no sleep";
    app->UpdateApp();
    EXPECT_EQ(4u, widget->steps.size());
    EXPECT_EQ(before + 28, app->clock) << "the rest of the fourth frame was slept";
    app.reset();
}

// A left press and release at a point of the window's client area.
void post_left_click(LoopApp& app, platform::os::Point client)
{
    // Both messages only wait in the window's queue until the next update takes them. The release
    // is a copy of the press, so button, click count and position agree.
    Message down;
    down.type = MessageType::button_down;
    down.button = platform::os::MouseButton::left;
    down.clicks = 1;
    down.client = client;
    app.window()->post_message(down);
    Message up = down;
    up.type = MessageType::button_up;
    app.window()->post_message(up);
}

// A client point is taken relative to the presentation, scaled to 1024 by 768 and clamped. In the
// letterboxed case x 800 gives (800 - 200) * 1024 / 1200 = 512 and y 450 gives 450 * 768 / 900 =
// 384. Points in the bars or outside the window go to the nearest edge, at most 1023, 767.
TEST_F(AppLoop, clicks_on_a_stretched_or_letterboxed_window_land_on_logical_pixels)
{
    auto app = start();
    const platform::os::Rect stretched{0, 0, 2048, 1536};
    // A 4:3 screen in a 16:9 window: bars left and right.
    const platform::os::Rect letterboxed{200, 0, 1200, 900};
    struct Case {
        platform::os::Rect presentation;
        platform::os::Point client, logical;
    };
    const Case cases[] = {
        {stretched, {2000, 1500}, {1000, 750}},
        {stretched, {-30, 10}, {0, 5}},        // left of the presentation: the first column
        {stretched, {4000, 3000}, {1023, 767}}, // beyond it: the last column and row
        {letterboxed, {800, 450}, {512, 384}},
        {letterboxed, {100, 450}, {0, 384}},     // in the left bar
        {letterboxed, {1500, 899}, {1023, 767}}, // in the right bar
    };
    for (const Case& c : cases) {
        // Sets the mapping directly, without resizing the window, so that the arithmetic is tested
        // apart from the choice of the presentation.
        app->widget_manager()->set_mapping({0, 0, 1024, 768}, c.presentation);
        post_left_click(*app, c.client);
        app->clock += 16;
        app->UpdateApp();
        // Guards back() against an empty list. The list grows over the cases, so the last entry is
        // the click just posted.
        ASSERT_FALSE(widget->downs.empty());
        EXPECT_EQ(c.logical, widget->downs.back()) << c.client.x << "," << c.client.y;
    }
    app.reset();
}

// The window's own size, whatever was asked for it, decides where the logical screen is
// drawn: fitted and centred when the aspects differ by more than 0.2, else stretched.
TEST_F(AppLoop, a_window_of_another_size_than_asked_maps_clicks_into_the_letterboxed_screen)
{
    auto app = start();
    struct Case {
        platform::os::Point client;
        platform::os::Rect presentation;
        platform::os::Point click, logical;
    };
    // 1600 by 900 has aspect 1.78 against 1.33: the difference is over 0.2, so the picture becomes
    // 1200 by 900 with (1600 - 1200) / 2 = 200 on each side. 800 by 1000 gives 800 by 600 with 200
    // above and below. 1280 by 1024 has 1.25, only 0.08 away, and is stretched over the full
    // window.
    const Case cases[] = {
        {{1024, 768}, {0, 0, 1024, 768}, {512, 384}, {512, 384}},
        {{1600, 1200}, {0, 0, 1600, 1200}, {1599, 1199}, {1023, 767}},
        {{1600, 900}, {200, 0, 1200, 900}, {200, 0}, {0, 0}},   // bars left and right
        {{1600, 900}, {200, 0, 1200, 900}, {1399, 899}, {1023, 767}},
        {{1600, 900}, {200, 0, 1200, 900}, {800, 450}, {512, 384}},
        {{800, 1000}, {0, 200, 800, 600}, {400, 500}, {512, 384}}, // bars above and below
        {{1280, 1024}, {0, 0, 1280, 1024}, {640, 512}, {512, 384}}, // 5:4 is stretched
    };
    for (const Case& c : cases) {
        // The new size takes effect in the update that follows; only then is the presentation
        // asked for.
        app->window()->set_client_size(c.client.x, c.client.y);
        app->clock += 16;
        app->UpdateApp();
        // The expected rectangle holds for exactly this client size, so the case stops here if the
        // window did not take it.
        ASSERT_EQ(c.client, app->window()->client_size());
        EXPECT_EQ(c.presentation, app->widget_manager()->presentation_rect()) << c.client.x << "x" << c.client.y;
        post_left_click(*app, c.click);
        app->clock += 16;
        app->UpdateApp();
        ASSERT_FALSE(widget->downs.empty());
        EXPECT_EQ(c.logical, widget->downs.back()) << c.click.x << "," << c.click.y << " in " << c.client.x << "x"
                                                   << c.client.y;
    }
    app.reset();
}

// The first Alt+Enter leaves windowed mode. The second would lead back, but with full screen
// forced it must change nothing.
TEST_F(AppLoop, alt_enter_switches_the_screen_mode_unless_a_mode_is_forced)
{
    auto app = start();
    ASSERT_TRUE(app->windowed());
    Message alt_enter;
    alt_enter.type = MessageType::key_down;
    alt_enter.key = platform::os::vk::enter;
    // This flag tells the key press that Alt is held; no Alt key message of its own is posted.
    alt_enter.system = true;
    app->window()->post_message(alt_enter);
    app->clock += 16;
    app->UpdateApp();
    EXPECT_FALSE(app->windowed());
    ASSERT_NE(nullptr, app->window()) << "the window was made again";

    app->set_force_fullscreen(true);
    // The window is fetched from the application anew, because the switch replaced it and a
    // pointer kept from before would no longer be good.
    app->window()->post_message(alt_enter);
    app->clock += 16;
    app->UpdateApp();
    EXPECT_FALSE(app->windowed()) << "full screen is forced";
    app.reset();
}

// One key press has to arrive twice: at the widget with the focus and at the input processor. 'Q'
// is 81, which is what the journal writes.
TEST_F(AppLoop, keys_reach_the_focus_widget_and_then_the_input_processor)
{
    auto app = start();
    auto journal = std::make_shared<Journal>(*app);
    app->widget_manager()->set_input_processor(journal);
    struct Focus : fw::Widget {
        void KeyDown(int key) override { keys.push_back(key); }
        std::vector<int> keys;
    } focus;
    app->widget_manager()->AddWidget(&focus);
    app->widget_manager()->SetFocus(&focus);
    Message key;
    key.type = MessageType::key_down;
    key.key = 'Q';
    app->window()->post_message(key);
    app->clock += 16;
    app->UpdateApp();
    EXPECT_EQ((std::vector<int>{'Q'}), focus.keys);
    ASSERT_FALSE(journal->lines.empty());
    EXPECT_NE(std::string::npos, journal->lines.back().find("key down 81"));
    // No release was posted, so the key still counts as held.
    EXPECT_TRUE(app->widget_manager()->is_key_down('Q'));
    // The widget lives on this function's stack, so the manager must let go of it before the
    // function returns.
    app->widget_manager()->RemoveWidget(&focus);
    app.reset();
}

// A scripted run: input at chosen updates, uneven frame gaps.
void run_script(LoopApp& app, bool inject)
{
    // One update for each gap, ten in all. Input for a step is posted before its update runs, so
    // that update is the one to take it. With inject false the same gaps run without input.
    const int gaps[] = {16, 40, 12, 33, 16, 70, 16, 25, 16, 16};
    int step = 0;
    for (int gap : gaps) {
        if (inject && step == 2) {
            Message key;
            key.type = MessageType::key_down;
            key.key = 'A';
            app.window()->post_message(key);
            Message c;
            c.type = MessageType::character;
            c.character = 'a';
            app.window()->post_message(c);
        }
        if (inject && step == 4) {
            Message move;
            move.type = MessageType::mouse_move;
            move.client = {300, 200};
            app.window()->post_message(move);
            Message down;
            down.type = MessageType::button_down;
            down.button = platform::os::MouseButton::left;
            down.clicks = 1;
            // Another point than the move before it, so the press carries a position of its own.
            down.client = {310, 205};
            app.window()->post_message(down);
        }
        if (inject && step == 7) {
            Message wheel;
            wheel.type = MessageType::wheel;
            wheel.wheel_delta = -240;
            app.window()->post_message(wheel);
        }
        app.clock += uint64_t(gap);
        app.UpdateApp();
        ++step;
    }
}

// The first block records and its application is destroyed at the end, which writes the file the
// second block plays. The journals must agree line by line with their update numbers, and the step
// lengths must agree too, although the clock now moves by 5 ms each time and nothing is posted.
TEST_F(AppLoop, a_recorded_run_plays_back_with_the_same_input_at_the_same_updates)
{
    std::vector<std::string> recorded_input;
    std::vector<int> recorded_steps;
    {
        auto app = start({});
        ASSERT_TRUE(app->recording());
        auto journal = std::make_shared<Journal>(*app);
        app->widget_manager()->set_input_processor(journal);
        run_script(*app, true);
        recorded_input = journal->lines;
        recorded_steps = widget->steps;
        // The next start() replaces the widget, so it is taken out of this application's manager
        // while both are alive.
        app->widget_manager()->RemoveWidget(widget.get());
    }
    // The script posts a key, a character, a move, a press and a wheel turn, which makes at least
    // five lines; without this check two empty journals would pass as equal.
    ASSERT_GE(recorded_input.size(), 5u);
    {
        auto app = start({"-play"});
        ASSERT_TRUE(app->playing());
        auto journal = std::make_shared<Journal>(*app);
        app->widget_manager()->set_input_processor(journal);
        // Other gaps and no live input: the recording decides.
        for (int i = 0; i < 10; ++i) {
            app->clock += 5;
            app->UpdateApp();
        }
        EXPECT_EQ(recorded_input, journal->lines);
        EXPECT_EQ(recorded_steps, widget->steps);
        app->widget_manager()->RemoveWidget(widget.get());
    }
}

// Three updates are recorded, five run while the recording is suspended, and one more follows. The
// suspended ones must leave no trace in the recording or in the numbering.
TEST_F(AppLoop, a_suspended_stretch_leaves_no_commands_and_the_update_numbers_continue)
{
    auto app = start({});
    for (int i = 0; i < 3; ++i) {
        app->clock += 16;
        app->UpdateApp();
    }
    // The number to which the count must return once the suspension ends.
    const int last = app->demo().last_update();
    app->set_demo_suspended(true);
    Message key;
    key.type = MessageType::key_down;
    key.key = 'Z';
    // Posted during the suspension and taken in by the first of the five updates, so no key_down
    // may appear among the commands read below.
    app->window()->post_message(key);
    for (int i = 0; i < 5; ++i) {
        app->clock += 16;
        app->UpdateApp();
    }
    app->set_demo_suspended(false);
    EXPECT_EQ(last, app->update_count()) << "the loading frames are not counted";
    app->clock += 16;
    app->UpdateApp();
    // Reads from a copy of the bytes, so that the application's own recording, still being
    // written, is not disturbed.
    fw::DemoRecording copy;
    copy.buffer().assign(app->demo().buffer().bytes());
    int previous = -1;
    while (auto c = copy.read()) {
        EXPECT_NE(DemoCommand::key_down, c->kind) << "the key came while suspended";
        // The numbers may repeat but not go back, and the single update after the suspension
        // allows last + 1 at most.
        EXPECT_GE(c->update, previous);
        EXPECT_LE(c->update, last + 1);
        previous = c->update;
    }
    app->widget_manager()->RemoveWidget(widget.get());
}

// Keys typed while a recording plays steer the playback; they never reach the widgets.
TEST_F(AppLoop, playback_keys_change_speed_pause_sound_and_run_ahead_without_waiting)
{
    // 700 updates of 10 ms make a recording of 7 seconds; the cases below count on both numbers.
    const int length = 700;
    {
        auto app = start({});
        for (int i = 0; i < length; ++i) {
            app->clock += 10;
            app->UpdateApp();
        }
        ASSERT_EQ(length, app->update_count());
        // Out of order on purpose: "M" takes the nearest one ahead.
        app->demo().markers = {{"late", 400}, {"early", 150}};
        // The markers were set while the application lived, since the recording is written out
        // with them when it ends.
        app->widget_manager()->RemoveWidget(widget.get());
    }
    struct Case {
        const char* keys;
        double speed;
        bool paused;
        bool muted;
        int run_to; // the update the playback runs to at once; -1: none
    };
    // "+" multiplies the speed by 1.5, "-" divides by it and "=" sets it back to 1. "0" runs to
    // the end; "9" stops five seconds short of it, 500 updates of 10 ms, so at 200. "7" would land
    // before the start and does nothing. "N" goes one update further and stands there, whether the
    // run was paused or not. Letters work in either case, and "q" is no playback key.
    const Case cases[] = {
        {"+", 1.5, false, false, -1},
        {"+-", 1.0, false, false, -1},
        {"++=", 1.0, false, false, -1},
        {"-", 1 / 1.5, false, false, -1},
        {"p", 1.0, true, false, -1},
        {"PP", 1.0, false, false, -1},
        {"s", 1.0, false, true, -1},
        {"SS", 1.0, false, false, -1},
        {"0", 1.0, false, false, length},
        {"9", 1.0, false, false, length - 5000 / 10},
        {"7", 1.0, false, false, -1}, // thirty seconds before the end lies before the start
        {"m", 1.0, false, false, 150},
        {"PN", 1.0, true, false, 1},
        {"n", 1.0, true, false, 1},
        {"q", 1.0, false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // A new application for each case, so speed, pause and muting start from their defaults.
        auto app = start({"-play"});
        ASSERT_TRUE(app->playing());
        ASSERT_EQ(length, app->demo().length);
        auto journal = std::make_shared<Journal>(*app);
        app->widget_manager()->set_input_processor(journal);
        const int first = app->update_count();
        for (const char* k = c.keys; *k; ++k) {
            Message m;
            m.type = MessageType::character;
            m.character = uint16_t(*k);
            app->window()->post_message(m);
        }
        bool updated = false;
        // A single step takes in all the waiting characters and runs no update, so the effect of
        // the keys is seen before the playback moves on.
        app->UpdateAppStep(updated); // the message stage takes the keys
        EXPECT_EQ(first, app->update_count());
        EXPECT_DOUBLE_EQ(c.speed, app->update_multiplier());
        EXPECT_EQ(c.muted, app->muted());
        // Without a target, speed and pause apply at once. With one, the pause is checked only on
        // arrival, because the playback has to run until then: "n" runs one update and then
        // stands.
        if (c.run_to < 0) {
            EXPECT_EQ(c.paused, app->paused());
            EXPECT_EQ(-1, app->demo_run_to());
        } else {
            EXPECT_EQ(c.run_to, app->demo_run_to());
            const uint64_t clock = app->clock;
            const int32_t draws = app->draw_count();
            // The bound of 2 * length ends the loop even if the target is never reached, so a
            // failure is reported and does not hang.
            for (int i = 0; i < 2 * length && app->update_count() < c.run_to; ++i)
                app->UpdateApp();
            EXPECT_EQ(c.run_to, app->update_count());
            EXPECT_EQ(clock, app->clock) << "running ahead does not wait";
            EXPECT_LE(app->draw_count() - draws, 1) << "only the update it arrives at draws";
            EXPECT_EQ(-1, app->demo_run_to());
            EXPECT_EQ(c.paused, app->paused());
        }
        // The recording holds no input, so a character in the journal could only be one of the
        // steering keys typed here.
        for (const std::string& line : journal->lines)
            EXPECT_EQ(std::string::npos, line.find("char")) << line;
        app->widget_manager()->RemoveWidget(widget.get());
    }
}

TEST_F(AppLoop, a_refused_recording_stops_the_start_with_its_message)
{
    {
        auto app = start({});
        // Set after Init, yet the file carries 0.9, as the message in the last case shows: the
        // version is taken up later than at the start.
        app->set_product_version("0.9");
        app->clock += 16;
        app->UpdateApp();
        app->widget_manager()->RemoveWidget(widget.get());
    }
    const std::string made = dir.read_file("run.dmo");
    // The magic word, then the version word.
    const std::size_t magic_at = made.find(std::string("\x78\xEF\xBE\x42", 4));
    ASSERT_NE(std::string::npos, magic_at);
    std::string newer = made;
    // Changes the byte right after the four of the magic word, which belongs to the version, and
    // leaves everything else intact.
    newer[magic_at + 4] = 4;
    // The cut keeps ten bytes from the magic word on: four of it, four of the version and two of
    // what follows. The last case leaves the file as it was made and fails only because LoopApp
    // calls itself 1.0.
    const struct {
        const char* what;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"damaged", "not a recording", "Invalid demo file."},
        {"cut short", made.substr(0, magic_at + 10), "Invalid demo file."}, // within the seed
        {"newer", newer, "Invalid demo file version."},
        {"another product version", made, "This demo file appears to be for '0.9'"},
    };
    // Takes the responder away again however the test is left, because the function set below
    // refers to variables that live only inside the loop.
    struct ResponderGuard {
        ~ResponderGuard() { platform::set_message_box_responder({}); }
    } guard;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write_file("run.dmo", c.bytes);
        std::vector<std::string> boxes;
        platform::set_message_box_responder([&](const platform::MessageBoxRequest& box) {
            boxes.push_back(box.text);
            return platform::MessageBoxAnswer::ok;
        });
        // Not made by start(), which expects Init to succeed and then works with the window.
        auto app = std::make_unique<LoopApp>();
        app->set_command_line({"-play"});
        app->set_demo_file_name((dir / "run.dmo").string());
        EXPECT_FALSE(app->Init());
        EXPECT_TRUE(app->is_shutdown());
        EXPECT_EQ(nullptr, app->window()) << "no window is made";
        // Exactly one message box, with exactly this text.
        EXPECT_EQ(std::vector<std::string>{c.message}, boxes);
        EXPECT_FALSE(app->playing());
    }
}

// The second start finds the first run's file and must keep it under the name prev_run.dmo before
// its own recording takes run.dmo.
TEST_F(AppLoop, every_run_records_and_keeps_the_previous_recording)
{
    for (int run = 0; run < 2; ++run) {
        auto app = start({});
        run_script(*app, run == 0);
        app->widget_manager()->RemoveWidget(widget.get());
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "run.dmo"));
    EXPECT_TRUE(std::filesystem::exists(dir / "prev_run.dmo"));
}

// No file name is given, so the application chooses one: fwapp.dmo in a folder named after the
// company, below the data folder that the fixture's variable points to. PrepareDemo settles the
// name even with "-norecord", and no window is needed for it.
TEST_F(AppLoop, a_bare_recording_name_goes_to_this_users_folder)
{
    auto app = std::make_unique<LoopApp>();
    app->set_company_name("Korvo77");
    app->set_command_line({"-norecord"});
    ASSERT_TRUE(app->PrepareDemo());
    EXPECT_EQ((dir / "Korvo77" / "fwapp.dmo").string(), app->demo_file_name());
}

// Control and Alt are pressed once and never released, so each later Enter is Ctrl+Alt+Enter again
// and switches the view over. The first press comes before a view size is set: the flag changes,
// the size does not.
TEST_F(AppLoop, ctrl_alt_enter_narrows_the_view_to_its_size_centred_and_back)
{
    auto app = start();
    auto press = [&](int key) {
        Message m;
        m.type = MessageType::key_down;
        m.key = key;
        app->window()->post_message(m);
    };
    press(platform::os::vk::control);
    press(platform::os::vk::alt);
    press(platform::os::vk::enter);
    app->clock += 16;
    app->UpdateApp();
    EXPECT_TRUE(app->narrowed());
    EXPECT_EQ(1024, app->logical_width()) << "no view size: the view stays whole";

    app->set_view_size(800, 600);
    // The flag is already on, so the first Enter takes it back. The second narrows to 800 by 600,
    // centred at (1024 - 800) / 2 = 112 and (768 - 600) / 2 = 84, while the full width stays 1024.
    // The third restores everything.
    const struct {
        bool narrowed;
        int width, height, full_width, offset_x, offset_y;
    } steps[] = {{false, 1024, 768, 1024, 0, 0}, {true, 800, 600, 1024, 112, 84}, {false, 1024, 768, 1024, 0, 0}};
    for (const auto& step : steps) {
        press(platform::os::vk::enter);
        app->clock += 16;
        app->UpdateApp();
        EXPECT_EQ(step.narrowed, app->narrowed());
        EXPECT_EQ(step.width, app->logical_width());
        EXPECT_EQ(step.height, app->logical_height());
        EXPECT_EQ(step.full_width, app->full_width());
        EXPECT_EQ(step.offset_x, app->view_offset().x);
        EXPECT_EQ(step.offset_y, app->view_offset().y);
        EXPECT_TRUE(app->windowed()) << "the mode stays";
    }
    app.reset();
}

// A device that works only in the modes a test allows.
struct PickyDeviceApp : LoopApp {
    bool works_windowed = true, works_full_screen = true;
    std::vector<bool> attempts; // the physically-windowed flag of each attempt
    bool InitDeviceInterface() override
    {
        // Noted before the mode is judged, so failed attempts are in the list too.
        attempts.push_back(physically_windowed());
        if (!(physically_windowed() ? works_windowed : works_full_screen))
            return false;
        return fw::AppBase::InitDeviceInterface();
    }
};

// Each case lists the attempts in their order. A failure in one mode leads to one attempt in the
// other, unless the window is forced, which leaves a single attempt. When both fail, the
// application returns to the mode it started in, and Init reports false.
TEST_F(AppLoop, a_device_that_fails_in_one_mode_is_tried_in_the_other_before_the_application_gives_up)
{
    const struct {
        const char* name;
        bool start_windowed, force_windowed, works_windowed, works_full_screen;
        std::vector<bool> attempts;
        bool started;
        bool ends_windowed;
    } cases[] = {
        {"full screen fails", false, false, true, false, {false, true}, true, true},
        {"window fails", true, false, false, true, {true, false}, true, false},
        {"nothing works", true, false, false, false, {true, false}, false, true},
        {"window forced and failing", true, true, false, true, {true}, false, true},
    };
    struct ResponderGuard {
        ~ResponderGuard() { platform::set_message_box_responder({}); }
    } guard;
    for (const auto& c : cases) {
        std::vector<std::string> boxes;
        platform::set_message_box_responder([&](const platform::MessageBoxRequest& box) {
            boxes.push_back(box.title);
            return platform::MessageBoxAnswer::ok;
        });
        auto app = std::make_unique<PickyDeviceApp>();
        app->set_command_line({"-norecord"});
        app->set_demo_file_name((dir / "run.dmo").string());
        // All of this has to be set before Init, which makes the attempts.
        app->set_windowed(c.start_windowed);
        app->set_force_windowed(c.force_windowed);
        app->works_windowed = c.works_windowed;
        app->works_full_screen = c.works_full_screen;
        EXPECT_EQ(c.started, app->Init()) << c.name;
        EXPECT_EQ(c.attempts, app->attempts) << c.name;
        EXPECT_EQ(c.ends_windowed, app->windowed()) << c.name;
        EXPECT_EQ(c.started, app->window() != nullptr) << c.name;
        // A start that succeeds in the second mode stays silent; the box appears only when no mode
        // is left.
        EXPECT_EQ(c.started ? std::vector<std::string>{} : std::vector<std::string>{"You need 3D Acceleration"}, boxes)
            << c.name;
    }
}

void post_key(LoopApp& app, MessageType type, int key)
{
    Message m;
    m.type = type;
    m.key = key;
    app.window()->post_message(m);
}

// Typed as a keyboard does: key down, the character, key up.
void type_text(LoopApp& app, const std::string& text)
{
    for (char c : text) {
        // The key code is that of the capital letter, so "j" and "J" send the same key and differ
        // only in the character. The cast keeps negative char values away from toupper, for which
        // they are undefined.
        const int key = std::toupper(static_cast<unsigned char>(c));
        post_key(app, MessageType::key_down, key);
        Message m;
        m.type = MessageType::character;
        m.character = uint16_t(c);
        app.window()->post_message(m);
        post_key(app, MessageType::key_up, key);
    }
}

void click(LoopApp& app, platform::os::Point logical, int clicks = 1)
{
    // Messages carry client coordinates, so the logical point is converted first. A move to the
    // point comes before the press, as with a real mouse, and a click count of 2 marks the second
    // press of a double click.
    const platform::os::Point at = app.widget_manager()->to_client(logical);
    for (MessageType type : {MessageType::mouse_move, MessageType::button_down, MessageType::button_up}) {
        Message m;
        m.type = type;
        m.button = platform::os::MouseButton::left;
        m.clicks = clicks;
        m.client = at;
        app.window()->post_message(m);
    }
}

platform::os::Point centre_of(const fw::Widget& widget)
{
    int x = 0, y = 0;
    // Absolute, because a button's own position is relative to the dialog it sits in.
    widget.absolute_position(x, y);
    return {x + widget.m_width / 2, y + widget.m_height / 2};
}

// The same dialog is answered in three ways: by a click, by Enter and by Esc. The answer must
// reach the application once, with the dialog's number 7, and be kept in the dialog as its result.
TEST_F(AppLoop, a_dialog_it_makes_is_plain_and_tells_the_application_the_answer)
{
    enum How { click_no, press_enter, press_escape };
    const struct {
        const char* name;
        How how;
        int answer;
    } cases[] = {
        {"a click on NO", click_no, fw::Dialog::ID_NO},
        {"Enter: the default button", press_enter, fw::Dialog::ID_YES},
        {"Esc: the cancel button", press_escape, fw::Dialog::ID_NO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto app = start();
        auto dialog = app->create_dialog(7, true, L"Quit", L"Leave the game?", L"", fw::Dialog::BUTTONS_YES_NO);
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ(7, dialog->id());
        EXPECT_TRUE(dialog->is_modal());
        EXPECT_EQ(L"Quit", dialog->m_header);
        EXPECT_EQ(L"Leave the game?", dialog->m_lines);
        EXPECT_EQ(nullptr, dialog->m_component_image);
        EXPECT_EQ(nullptr, dialog->header_font());
        EXPECT_EQ(nullptr, dialog->lines_font());
        ASSERT_NE(nullptr, dialog->no_button());
        EXPECT_EQ(nullptr, dialog->no_button()->m_component_image);
        EXPECT_EQ(nullptr, dialog->no_button()->font());

        // Centred in 1024 by 768: (1024 - 400) / 2 = 312 and (768 - 200) / 2 = 284. Layout follows
        // the size, since the click needs the place of the NO button.
        dialog->Resize(312, 284, 400, 200);
        dialog->Layout();
        app->widget_manager()->AddWidget(dialog.get());
        // Enter and Esc go to the widget with the focus.
        app->widget_manager()->SetFocus(dialog.get());
        if (c.how == click_no)
            click(*app, centre_of(*dialog->no_button()));
        else
            post_key(*app, MessageType::key_down, c.how == press_enter ? platform::os::vk::enter : platform::os::vk::escape);
        app->clock += 16;
        app->UpdateApp();
        EXPECT_EQ((std::vector<std::pair<int, int>>{{7, c.answer}}), app->answers);
        EXPECT_EQ(c.answer, dialog->result());
        // The dialog pointer is declared after the application and goes first, so the manager must
        // drop the dialog before that.
        app->widget_manager()->RemoveWidget(dialog.get());
        app->widget_manager()->RemoveWidget(widget.get());
    }
}

// After a colon one or two digits below 60 are taken: "1:5" is 65 seconds, "1:60" and "1:234" are
// refused. At most three decimals are read, so "0.004" is 4 ms and "1.2345" is refused. Spaces
// around the time are allowed, but not inside it, and a digit outside ASCII does not count as one.
TEST(DemoTime, is_typed_as_seconds_or_minutes_and_seconds)
{
    const struct {
        const wchar_t* text;
        int64_t ms; // -1: refused
    } cases[] = {
        {L"95", 95000},        {L"1:35", 95000},     {L" 0:05 ", 5000},  {L"6.5", 6500},
        {L"6.25", 6250},       {L"0.004", 4},        {L"12:00", 720000}, {L"1:5", 5000 + 60000},
        {L"", -1},             {L"  ", -1},          {L"1:60", -1},      {L"1:234", -1},
        {L":30", -1},          {L"1:", -1},          {L"-5", -1},        {L"5s", -1},
        {L"1.2345", -1},       {L"1.", -1},          {L"1:2:3", -1},     {L"99999999", -1},
        {L"\x661", -1},       {L"1 2", -1},
    };
    for (const auto& c : cases) {
        // An empty result is turned into -1, which cannot be mistaken for a time because negative
        // times are refused.
        const auto ms = fw::AppBase::parse_demo_time(c.text);
        EXPECT_EQ(c.ms, ms ? *ms : -1) << std::string(c.text, c.text + std::wcslen(c.text));
    }
    // Fractions of a second are cut off, not rounded: 95999 ms is still 1:35. Negative times are
    // shown as zero.
    EXPECT_EQ(L"1:35", fw::AppBase::format_demo_time(95999));
    EXPECT_EQ(L"0:07", fw::AppBase::format_demo_time(7000));
    EXPECT_EQ(L"0:00", fw::AppBase::format_demo_time(-20));
}

// "J" and "L" during a playback open dialogs of the framework; the run stands while
// they are open, and their answer runs it ahead as the number keys do.
TEST_F(AppLoop, the_jump_and_marker_dialogs_run_the_playback_to_the_time_or_marker_chosen)
{
    // 14 seconds of updates of 10 and 30 ms by turns: update 2k starts at 40k ms,
    // update 2k + 1 at 40k + 10.
    const int length = 700;
    {
        auto app = start({});
        for (int i = 0; i < length; ++i) {
            // 350 pairs of 40 ms make the 14 seconds that the dialogs speak of. Uneven steps show
            // that a time is looked up in the recording and not worked out from a fixed step
            // length.
            app->clock += i % 2 ? 30 : 10;
            app->UpdateApp();
        }
        app->demo().markers = {{"late", 400}, {"early", 150}};
        app->widget_manager()->RemoveWidget(widget.get());
    }
    enum Extra { none, down_key, double_click_second_line, click_ok };
    // 3 seconds are 75 pairs of 40 ms, so update 150; 5 seconds are 125 pairs, so 250. For 6.5
    // seconds, update 325 starts at 6490 and 326 at 6520, so 326 is the first not before the time.
    // In the marker list Enter alone takes the first line, at 150, and the down key or a double
    // click on the second line reaches 400.
    const struct {
        const char* before; // playback keys typed (and run) before the dialog opens
        const char* open;
        const char* typed;
        Extra extra;
        int answer_key; // 0: none beyond the extra
        int reached;    // the update run to; -1: none
        const wchar_t* refusal; // in the dialog's text, which stays open
    } cases[] = {
        {"", "J", "3", none, platform::os::vk::enter, 150, nullptr},
        {"", "j", "0:05", none, platform::os::vk::enter, 250, nullptr},
        {"", "J", " 6.5", click_ok, 0, 326, nullptr}, // the first update from 6.5 s on
        {"", "J", "1:2x", none, platform::os::vk::enter, -1, L"is not a time"},
        {"", "J", "9:00", none, platform::os::vk::enter, -1, L"ends at 0:14"},
        {"", "J", "0:00", none, platform::os::vk::enter, -1, L"at 0:00 already"},
        {"", "J", "4", none, platform::os::vk::escape, -1, nullptr},
        {"", "L", "", none, platform::os::vk::enter, 150, nullptr},
        {"", "l", "", down_key, platform::os::vk::enter, 400, nullptr},
        {"", "L", "", double_click_second_line, 0, 400, nullptr},
        {"m", "L", "", none, platform::os::vk::enter, -1, L"past that marker"},
        {"", "L", "", none, platform::os::vk::escape, -1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + c.open + "[" + c.typed + "]");
        auto app = start({"-play"});
        ASSERT_TRUE(app->playing());
        auto journal = std::make_shared<Journal>(*app);
        app->widget_manager()->set_input_processor(journal);
        bool updated = false;
        // Moves by single steps of the loop with 10 ms each, so the dialogs can be watched while
        // no update runs.
        auto pump = [&](int steps) {
            for (int i = 0; i < steps; ++i) {
                app->clock += 10;
                app->UpdateAppStep(updated);
            }
        };
        // Runs the earlier jump to its end, so that the dialog opens at the place it led to. With
        // "m" that is update 150, where the first marker no longer lies ahead.
        if (*c.before) {
            type_text(*app, c.before);
            app->UpdateApp();
            for (int i = 0; i < length && app->demo_run_to() >= 0; ++i)
                app->UpdateApp();
        }
        type_text(*app, c.open);
        // Opening may take a few steps; four are allowed before the test gives up.
        for (int i = 0; i < 4 && !app->demo_dialog(); ++i)
            pump(1);
        // The update at which the run stands; a refused answer must leave it unchanged.
        const int at = app->update_count();
        fw::Dialog* dialog = app->demo_dialog();
        ASSERT_NE(nullptr, dialog);
        EXPECT_TRUE(app->paused());
        EXPECT_EQ(dialog, app->widget_manager()->modal_widget());
        EXPECT_NE(nullptr, dialog->lines_font()) << "a font of its own without a skin";
        // "J" brings the box for a time and "L" the list of markers; each has its own check, and
        // the other one is passed over.
        if (app->demo_time_box()) {
            EXPECT_NE(std::wstring::npos, dialog->m_lines.find(L"runs for 0:14"));
        }
        if (fw::ListWidget* list = app->demo_marker_list()) {
            // The markers were stored with the later one first. Update 150 starts at 75 * 40 =
            // 3000 ms and update 400 at 200 * 40 = 8000 ms, which gives 0:03 and 0:08.
            ASSERT_EQ(2, list->GetLineCount());
            EXPECT_EQ(L"early  0:03", list->GetStringAt(0)) << "in the order of the run, at their times";
            EXPECT_EQ(L"late  0:08", list->GetStringAt(1));
        }

        type_text(*app, c.typed);
        if (c.extra == down_key)
            post_key(*app, MessageType::key_down, platform::os::vk::down);
        if (c.extra == double_click_second_line) {
            fw::ListWidget* list = app->demo_marker_list();
            ASSERT_NE(nullptr, list);
            int x = 0, y = 0;
            list->absolute_position(x, y);
            // The middle of the second line: one full line down and half of the next.
            const platform::os::Point line{x + 10, y + list->line_height() + list->line_height() / 2};
            // A double click arrives as an ordinary click followed by one with a count of 2.
            click(*app, line, 1);
            click(*app, line, 2);
        }
        if (c.extra == click_ok)
            click(*app, centre_of(*dialog->yes_button()));
        if (c.answer_key) {
            post_key(*app, MessageType::key_down, c.answer_key);
            post_key(*app, MessageType::key_up, c.answer_key);
        }
        const int32_t draws = app->draw_count();
        pump(8);
        // Only a refused answer keeps the dialog open. The pointer taken above may be used further
        // on only in that case, since an accepted or cancelled dialog has been closed.
        const bool stays = c.refusal != nullptr;
        EXPECT_EQ(stays, app->demo_dialog() != nullptr);
        EXPECT_FALSE(app->widget_manager()->is_key_down(platform::os::vk::enter)) << "no key stays held";
        if (stays) {
            EXPECT_NE(std::wstring::npos, dialog->m_lines.find(c.refusal))
                << std::string(dialog->m_lines.begin(), dialog->m_lines.end());
            EXPECT_EQ(at, app->update_count()) << "the run stands while the dialog is open";
            EXPECT_TRUE(app->paused());
            EXPECT_GT(app->draw_count(), draws) << "the dialog is drawn while the run stands";
        } else if (c.reached < 0) {
            EXPECT_FALSE(app->paused()) << "cancelled: the run goes on as before";
            EXPECT_EQ(-1, app->demo_run_to());
            EXPECT_EQ(nullptr, app->widget_manager()->modal_widget());
        } else {
            // The eight steps have set the target but not reached it; the loop below runs the
            // rest, again bounded by 2 * length.
            EXPECT_EQ(c.reached, app->demo_run_to());
            const uint64_t clock = app->clock;
            for (int i = 0; i < 2 * length && app->update_count() < c.reached; ++i)
                app->UpdateApp();
            EXPECT_EQ(c.reached, app->update_count());
            EXPECT_EQ(clock, app->clock) << "running ahead does not wait";
            EXPECT_FALSE(app->paused());
        }
        // The recording was made without input, so the journal must stay empty: whatever is typed
        // into the dialogs may not reach the widgets' input processor.
        for (const std::string& line : journal->lines)
            ADD_FAILURE() << "the recorded run heard live input: " << line;
        app->widget_manager()->RemoveWidget(widget.get());
    }
    // Closing the window while a dialog is open ends the application as ever.
    auto app = start({"-play"});
    type_text(*app, "L");
    bool updated = false;
    for (int i = 0; i < 4 && !app->demo_dialog(); ++i)
        app->UpdateAppStep(updated);
    ASSERT_NE(nullptr, app->demo_dialog());
    // The dialog is modal and the run stands, but the close message must still get through.
    Message close;
    close.type = MessageType::close;
    app->window()->post_message(close);
    app->UpdateApp();
    EXPECT_TRUE(app->is_shutdown());
    app->widget_manager()->RemoveWidget(widget.get());
    app.reset();
}

TEST_F(AppLoop, a_widget_deleted_safely_goes_after_the_step_that_removed_it)
{
    struct Counted : fw::Widget {
        // The counter belongs to the test and is held by reference, so it can be read after the
        // widget is gone.
        explicit Counted(int& g) : gone(g) {}
        ~Counted() override { ++gone; }
        int& gone;
    };
    auto app = start();
    int gone = 0;
    // Made with new, because SafeDeleteWidget takes over the deletion; the test must not delete it
    // itself.
    auto* doomed = new Counted(gone);
    app->widget_manager()->AddWidget(doomed);
    // Two stages: the manager forgets the widget at once, while the destructor runs only with the
    // next update.
    app->SafeDeleteWidget(doomed);
    EXPECT_FALSE(app->widget_manager()->has_widget(doomed));
    EXPECT_EQ(0, gone);
    app->clock += 16;
    app->UpdateApp();
    EXPECT_EQ(1, gone) << "not kept until the application ends";
    app->widget_manager()->RemoveWidget(widget.get());
}

TEST_F(AppLoop, ctrl_alt_d_switches_the_debug_keys_and_saves_the_recording_at_once)
{
    auto app = start({});
    for (int i = 0; i < 5; ++i) {
        app->clock += 16;
        app->UpdateApp();
    }
    // The recording is not on the disk while the run goes on, so the file found below can only
    // come from the key.
    ASSERT_FALSE(std::filesystem::exists(dir / "run.dmo"));
    post_key(*app, MessageType::key_down, platform::os::vk::control);
    post_key(*app, MessageType::key_down, platform::os::vk::alt);
    post_key(*app, MessageType::key_down, platform::os::vk::letter_a + ('D' - 'A'));
    app->clock += 16;
    app->UpdateApp();
    EXPECT_TRUE(app->debug_keys());
    fw::DemoRecording saved;
    std::string error;
    // The version must be the one set in LoopApp, or the load is refused.
    ASSERT_TRUE(saved.load((dir / "run.dmo").string(), "1.0", error)) << error;
    // Five updates went before the keys. The sixth takes them in and may or may not be part of
    // what was saved, hence the range.
    EXPECT_GE(saved.length, 5) << "the updates so far";
    EXPECT_LE(saved.length, app->update_count());
    // Control and Alt are still held, so the letter alone is the full combination again.
    post_key(*app, MessageType::key_down, platform::os::vk::letter_a + ('D' - 'A'));
    app->clock += 16;
    app->UpdateApp();
    EXPECT_FALSE(app->debug_keys());
    app->widget_manager()->RemoveWidget(widget.get());
}

TEST_F(AppLoop, holding_shift_during_a_playback_skips_drawing)
{
    {
        auto app = start({});
        // Forty updates, twice what the playback below uses, so the recording does not run out in
        // the middle of a check.
        for (int i = 0; i < 40; ++i) {
            app->clock += 10;
            app->UpdateApp();
        }
        app->widget_manager()->RemoveWidget(widget.get());
    }
    auto app = start({"-play"});
    ASSERT_TRUE(app->playing());
    // Returns how many drawings the given number of updates brought, and checks that the updates
    // themselves all ran: holding the key saves drawing, not playing.
    auto run = [&](int updates) {
        const int32_t draws = app->draw_count(), first = app->update_count();
        for (int i = 0; i < updates; ++i) {
            app->clock += 10;
            app->UpdateApp();
        }
        EXPECT_EQ(first + updates, app->update_count());
        return app->draw_count() - draws;
    };
    post_key(*app, MessageType::key_down, platform::os::vk::shift);
    EXPECT_EQ(0, run(10)) << "held";
    post_key(*app, MessageType::key_up, platform::os::vk::shift);
    EXPECT_EQ(10, run(10)) << "released";
    app->widget_manager()->RemoveWidget(widget.get());
}

TEST_F(AppLoop, a_preferred_window_place_is_kept_inside_the_work_area)
{
    const platform::os::Rect work = platform::os::work_area();
    // The window of 320 by 240 needs room for its margins; on a smaller display the cases would
    // contradict each other.
    if (work.width < 400 || work.height < 300)
        GTEST_SKIP() << "the display is smaller than the window";
    // A place inside the work area is kept as it is. Otherwise the window is pushed back until 4
    // pixels remain to the edge: far to the right, x becomes the right edge less 320 and 4, and
    // above the top, y becomes the top plus 4. Each direction is corrected on its own.
    const struct {
        const char* what;
        int x, y;
        platform::os::Point at;
    } cases[] = {
        {"inside", work.x + 20, work.y + 10, {work.x + 20, work.y + 10}},
        {"beyond the right and above", work.x + 100000, work.y - 50,
         {work.x + work.width - 320 - 4, work.y + 4}},
        {"left and below", work.x - 300, work.y + 100000, {work.x + 4, work.y + work.height - 240 - 4}},
    };
    for (const auto& c : cases) {
        auto app = std::make_unique<LoopApp>();
        app->set_command_line({"-norecord"});
        app->set_demo_file_name((dir / "run.dmo").string());
        app->set_logical_size(320, 240);
        // Asked for before Init, which makes the window, so start() cannot be used here.
        app->set_preferred_position(c.x, c.y);
        ASSERT_TRUE(app->Init());
        const platform::os::Rect outer = app->window()->outer_rect();
        EXPECT_EQ(c.at, (platform::os::Point{outer.x, outer.y})) << c.what;
    }
}

} // namespace

// The screens around a level, driven through the game's screen system: what Enter
// and Esc do on each, that a quick double answer acts once, and how the tables and
// the closing picture are laid out.
#include "game/shell/game_app_fixture.h"

#include "game/flow/flow_dialogs.h"
#include "game/flow/game_message_screen.h"
#include "game/flow/level_complete_screen.h"
#include "game/flow/records_screens.h"
#include "game/flow/scaling_game_screen.h"
#include "game/flow/table_layout.h"
#include "game/flow/tip_button.h"
#include "game/core/campaign/results.h"
#include "game/core/campaign/session.h"
#include "game/logic/game/game.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/session_controller.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/text_button.h"
#include "imaging/images/memory_image.h"
#include "framework/graphics.h"
#include "framework/widget.h"
#include "framework/widget_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace korvo::game::shell;
using namespace korvo::game::flow;
using korvo::test::GameFixture;

// Key codes as the tests post them in window messages: press sends any of the three, and the
// two-answers test posts Enter and Esc itself so that it can leave out the steps between them.
constexpr int key_enter = 13;
constexpr int key_escape = 27;
constexpr int key_space = 32;

// Stands in for the level when a restart is asked for: it counts the calls and restarts nothing,
// so a doubled answer shows up as a count of 2. The screens get it by address, so the tests
// declare it before the screens that use it.
struct Restarts : LevelRestarter {
    int count = 0;
    void restart_level() override { ++count; }
};

// Base of the tests that need a running game. Requests to push or close a screen are queued and
// take effect in a step of the game, so the helpers step after each request, while a test that
// wants two answers in one frame calls the screen directly and steps afterwards.
struct FlowFixture : GameFixture {
    std::unique_ptr<korvo::test::TestGame> app;
    // Borrowed from app and set by start_game. A test that runs several games in a row has to go
    // through start_game each time, since app.reset() leaves this pointing at the old game's
    // stack.
    ScreenSystem* screens = nullptr;

    // Starts the game and runs two steps. Whatever screens the start has put up stay on the stack,
    // so a test that checks the stack's height takes it first and compares with that, not with
    // zero.
    void start_game()
    {
        app = start();
        app->step();
        app->step();
        screens = app->game_screen_system();
    }
    // Pushes a dialog and runs the step that applies the push. The ASSERT ends just this helper
    // when it fails: the test is marked as failed but its body goes on after the call.
    void show(const std::shared_ptr<korvo::screens::Screen>& screen)
    {
        push_modal_screen(screen);
        app->step();
        ASSERT_EQ(screen, screens->top());
    }
    // Presses and releases a key through the window's messages, with a step after each, so the
    // screen gets them in separate frames. A close that the key asked for has been applied by the
    // time this returns, which lets callers look at the stack at once.
    void press(int key)
    {
        app->window()->post_message(korvo::test::key_message(platform::os::MessageType::key_down, key));
        app->step();
        app->window()->post_message(korvo::test::key_message(platform::os::MessageType::key_up, key));
        app->step();
    }
    // Compares addresses, so the caller keeps its own shared pointer to the screen: a freed
    // screen's address could be taken by a new one and be found here by mistake.
    bool on_stack(const korvo::screens::Screen* screen) const
    {
        for (const auto& s : screens->stack())
            if (s.get() == screen)
                return true;
        return false;
    }
    // Counts the screens that are a T or derive from it. The tests use it to tell one opened
    // screen from two, which a look at the top of the stack can't do.
    template <class T>
    int count_on_stack() const
    {
        int n = 0;
        for (const auto& s : screens->stack())
            n += dynamic_cast<T*>(s.get()) != nullptr;
        return n;
    }
};

// What each screen did in answer to a key: its notify's report and whether it left.
struct KeyCase {
    // The name that the test's make function turns into a screen; it is also printed when the row
    // fails.
    const char* screen;
    int key;
    std::string reports; // what the notifies and packets said, in order
    // Whether the screen has left the stack once the key is pressed and released. False also
    // covers screens that report an answer and leave it to whoever raised them to pop them.
    bool closes;
};

// Runs one table over all these screens. Each row makes a new screen, shows it, sends one key
// through the window, and then compares two things: the text gathered from the notifies and
// packets, and whether the screen is still on the stack.
TEST_F(FlowFixture, enter_and_escape_on_every_screen)
{
    start_game();
    korvo::game::logic::GamePacketSender packets;
    std::string reports;
    // The take dialog has no notify: its answer travels as a packet, so the test listens to the
    // sender it hands to the dialog. The value inside tells the two keys apart, as both of them
    // send an answer.
    auto answers = packets.subscribe(korvo::game::logic::game_action_confirm_take_answer,
                                     [&](const korvo::game::logic::GameAction& action) {
                                         auto* data = action.data<korvo::game::logic::GameActionData_Bool>();
                                         reports += data && data->value ? "take;" : "keep;";
                                     });
    Restarts restarts;
    // Builds the screen for a row and hooks its notify to the shared text. A button's id is
    // written as its number, so "break 1;" checks which button answered as well as that one did.
    // The lambdas hold references to this test's locals, so no screen may report after the test
    // has ended.
    auto make = [&](const std::string& name) -> std::shared_ptr<korvo::screens::Screen> {
        if (name == "break") {
            auto s = create_game_break_screen();
            s->set_notify([&](GameBreakScreen::ButtonId id) { reports += "break " + std::to_string(id) + ";"; });
            return s;
        }
        if (name == "failed") {
            auto s = create_mission_failed_screen();
            s->set_notify([&](MissionFailedScreen::ButtonId id) { reports += "failed " + std::to_string(id) + ";"; });
            return s;
        }
        if (name == "pause") {
            auto s = create_game_pause_screen();
            s->set_notify([&] { reports += "pause;"; });
            return s;
        }
        if (name == "restart") {
            auto s = create_confirm_level_restart_screen(&restarts);
            s->set_notify([&] { reports += "notify;"; });
            return s;
        }
        if (name == "take")
            return create_confirm_take_obj_screen(&packets);
        if (name == "shuffle") {
            auto s = create_shifter_need_shuffle_screen();
            s->set_notify([&] { reports += "shuffle;"; });
            return s;
        }
        if (name == "complete")
            return create_level_complete_screen(korvo::StrDup("1/1"), [&] { reports += "continue;"; });
        if (name == "message") {
            korvo::game::logic::GameMessage message;
            message.text_skin_path = "menu/messages/hello";
            return create_game_message_screen(message, nullptr);
        }
        if (name == "remove results") {
            auto s = create_confirm_remove_results_screen();
            s->set_notify([&] { reports += "clear;"; });
            return s;
        }
        if (name == "continue saved") {
            auto s = create_continue_saved_game_screen();
            s->set_notify([&](ContinueSavedGameScreen::ButtonId id) { reports += "saved " + std::to_string(id) + ";"; });
            return s;
        }
        if (name == "game mode") {
            auto s = create_select_game_mode_screen();
            s->set_notify([&](SelectGameModeScreen::ButtonId id) { reports += "mode " + std::to_string(id) + ";"; });
            return s;
        }
        if (name == "records")
            return create_level_records_screen(korvo::StrDup("1/1"));
        if (name == "best results")
            return create_best_results_screen();
        // A name in the table that matches nothing ends here, and the ASSERT in the loop stops the
        // test with that row's text instead of calling into a null screen.
        return nullptr;
    };
    // An empty text with closes false means the key does nothing at all on that screen. An empty
    // text with closes true is a plain cancel: the screen goes away without telling anyone. The
    // records tables have rows for Esc alone.
    const KeyCase cases[] = {
        {"break", key_enter, "", false},
        {"break", key_escape, "break 1;", false},  // continue; the raiser pops it
        {"failed", key_enter, "", false}, // only its restart button answers
        {"failed", key_escape, "", false},
        {"pause", key_enter, "", false},
        {"pause", key_escape, "", false},
        {"restart", key_enter, "notify;restart;", true},
        {"restart", key_escape, "", true},
        {"take", key_enter, "take;", true},
        {"take", key_escape, "keep;", true},
        {"shuffle", key_enter, "shuffle;", true},
        {"shuffle", key_escape, "", false},
        {"complete", key_enter, "", false},
        {"complete", key_escape, "", false},
        {"message", key_enter, "", false},
        {"message", key_escape, "", false},
        {"remove results", key_enter, "clear;", true},
        {"remove results", key_escape, "", true},
        {"continue saved", key_enter, "", false},
        {"continue saved", key_escape, "saved 0;", false}, // cancel; its creator closes it
        {"game mode", key_enter, "", false},
        {"game mode", key_escape, "", false},
        {"records", key_escape, "", true},
        {"best results", key_escape, "", true},
    };
    for (const KeyCase& c : cases) {
        const std::string what = std::string(c.screen) + (c.key == key_enter ? " / Enter" : " / Esc");
        // Both records are cleared before the screen is made, so a row is judged by its own key
        // alone.
        reports.clear();
        restarts.count = 0;
        auto screen = make(c.screen);
        ASSERT_NE(nullptr, screen) << what;
        show(screen);
        press(c.key);
        // Restarts are counted, not written into the text, so they are added after the notifies.
        // The row "notify;restart;" therefore proves that both happened once, but says nothing
        // about which came first.
        std::string said = reports;
        for (int i = 0; i < restarts.count; ++i)
            said += "restart;";
        EXPECT_EQ(c.reports, said) << what;
        EXPECT_EQ(c.closes, !on_stack(screen.get())) << what;
        // A screen that the key left open is closed here, so that the next row starts from the
        // same stack instead of piling its dialog on the earlier ones.
        if (on_stack(screen.get())) {
            screen->close();
            app->step();
        }
    }
    // The subscription is dropped while the text that its lambda writes to still exists.
    packets.unsubscribe(answers);
}

// A second answer that arrives before the queued close is applied must not act again:
// one restart, one packet, one pause notify, one restart of a failed level, one answer of
// the break menu.
TEST_F(FlowFixture, two_answers_in_one_frame_act_once)
{
    // The answers of each part are given with no step between them, so the later ones arrive while
    // the first one's close is still waiting in the queue.
    start_game();
    // The height before any dialog. Finding it again after the pauses shows that each of them took
    // exactly one screen off the stack, not its neighbour below as well.
    const std::size_t depth = screens->stack().size();

    Restarts restarts;
    auto restart = create_confirm_level_restart_screen(&restarts);
    show(restart);
    // Two clicks and one Enter: the guard has to hold across the different ways to confirm, not
    // just for a repeated click.
    restart->click("ok");
    restart->click("ok");
    restart->on_forward();
    app->step();
    EXPECT_EQ(1, restarts.count);

    korvo::game::logic::GamePacketSender packets;
    int answers = 0;
    auto link = packets.subscribe(korvo::game::logic::game_action_confirm_take_answer,
                                  [&](const korvo::game::logic::GameAction&) { ++answers; });
    auto take = create_confirm_take_obj_screen(&packets);
    show(take);
    // The two answers contradict each other here. The count of 1 shows that the later one is
    // dropped even though it comes from another button.
    take->click("ok");
    take->click("cancel");
    app->step();
    EXPECT_EQ(1, answers);
    packets.unsubscribe(link);

    int resumed = 0;
    auto pause = create_game_pause_screen();
    pause->set_notify([&] { ++resumed; });
    show(pause);
    pause->on_any_key();
    pause->on_any_key();
    app->step();
    app->step();
    EXPECT_EQ(1, resumed);
    EXPECT_EQ(depth, screens->stack().size());
    // Its continue button goes on as a click does, once.
    auto paused_again = create_game_pause_screen();
    // The same counter goes on from the first pause, so the two clicks on this one may raise it
    // from 1 to 2 and no further.
    paused_again->set_notify([&] { ++resumed; });
    show(paused_again);
    ASSERT_NE(nullptr, paused_again->button("continue"));
    paused_again->click("continue");
    paused_again->click("continue");
    app->step();
    app->step();
    EXPECT_EQ(2, resumed);
    EXPECT_EQ(depth, screens->stack().size());

    // Two Enters from the window in one frame do nothing; then a click: one restart.
    int restarts_asked = 0;
    auto failed = create_mission_failed_screen();
    failed->set_notify([&](MissionFailedScreen::ButtonId) { ++restarts_asked; });
    show(failed);
    // All four messages are posted before the single step below, so both presses are handled in
    // one frame. The press helper would not do here, as it steps after each message.
    for (int i = 0; i < 2; ++i) {
        app->window()->post_message(korvo::test::key_message(platform::os::MessageType::key_down, key_enter));
        app->window()->post_message(korvo::test::key_message(platform::os::MessageType::key_up, key_enter));
    }
    app->step();
    EXPECT_EQ(0, restarts_asked);
    // No step is needed before the check: the notify runs inside click itself. The earlier Enters
    // must not have used up the one answer, or this click would give 0.
    failed->click("restart");
    failed->click("restart");
    EXPECT_EQ(1, restarts_asked);

    // Two Escs from the window in one frame, then Exit: the break menu answers once. Each
    // answer pops the menu, so a second one popped the level's screen under it as well.
    std::string break_answers;
    auto game_break = create_game_break_screen();
    game_break->set_notify([&](GameBreakScreen::ButtonId id) { break_answers += std::to_string(id) + ";"; });
    show(game_break);
    for (int i = 0; i < 2; ++i) {
        app->window()->post_message(korvo::test::key_message(platform::os::MessageType::key_down, key_escape));
        app->window()->post_message(korvo::test::key_message(platform::os::MessageType::key_up, key_escape));
    }
    app->step();
    // The notify here just records and pops nothing, so the menu is still up when Exit is clicked.
    // The expected text holds Continue alone: a different button after the answer is refused just
    // as a repeated one is.
    game_break->click("exit");
    EXPECT_EQ(std::to_string(GameBreakScreen::id_continue) + ";", break_answers);
}

// The break menu stays under the options it opens: Options is reported once while they
// cover it (a double click opened two), and the menu answers again once it is back on
// top, Options as well as Continue. Taken as the menu's one answer, Options left it deaf
// to every button after the options had closed.
TEST_F(FlowFixture, the_break_menu_answers_again_when_the_options_it_opened_close)
{
    // The expected text grows through the test: Options, then Options again after the first cover
    // has gone, then Continue. Anything reported twice, or not at all, changes the text.
    start_game();
    std::string answers;
    auto game_break = create_game_break_screen();
    game_break->set_notify([&](GameBreakScreen::ButtonId id) { answers += std::to_string(id) + ";"; });
    show(game_break);
    const std::string options = std::to_string(GameBreakScreen::id_options) + ";";
    game_break->click("options");
    game_break->click("options");
    EXPECT_EQ(options, answers) << "once while the options are asked for";

    auto cover = create_mission_failed_screen(); // stands for the options
    show(cover);
    cover->close();
    app->step();
    app->step();
    // The menu has to be on top again before the next click, since coming back to the top is what
    // lets it answer anew. The two steps above apply the cover's close and let the menu take its
    // place.
    ASSERT_EQ(game_break, screens->top());
    game_break->click("options");
    EXPECT_EQ(options + options, answers) << "back on top, the menu opens them again";
    show(cover = create_mission_failed_screen());
    cover->close();
    app->step();
    app->step();
    // Continue, unlike Options, is a final answer: the Exit clicked after it must add nothing to
    // the text.
    game_break->click("continue");
    game_break->click("exit");
    EXPECT_EQ(options + options + std::to_string(GameBreakScreen::id_continue) + ";", answers);
}

TEST_F(FlowFixture, the_pause_ignores_clicks_while_covered_and_leaves_low_cpu_when_covered)
{
    start_game();
    int resumed = 0;
    auto pause = create_game_pause_screen();
    pause->set_notify([&] { ++resumed; });
    show(pause);
    // The dialog comes up without a show effect in this test, so the end of the effect is reported
    // by hand on the next line. That report is what turns the mode on.
    EXPECT_EQ(0, app->low_cpu_mode()) << "without a show effect the mode stays off";
    pause->on_show_effect_finished();
    EXPECT_EQ(1, app->low_cpu_mode());

    auto cover = create_mission_failed_screen();
    show(cover);
    EXPECT_EQ(0, app->low_cpu_mode()) << "covered: the game runs at full speed again";
    // A key that reaches the pause while another dialog covers it must not ask for the close. It
    // must not count as the pause's one answer either: the same call made after uncovering has to
    // work, and resumed ends at 1.
    pause->on_any_key();
    app->step();
    EXPECT_FALSE(pause->close_requested());
    cover->close();
    app->step();
    EXPECT_EQ(0, app->low_cpu_mode()) << "uncovering does not turn the mode on again";
    pause->on_any_key();
    app->step();
    app->step();
    EXPECT_EQ(1, resumed);
    EXPECT_FALSE(on_stack(pause.get()));
}

// A scene under the dialogs: one bright colour over the whole screen.
struct BrightScene : fw::Widget {
    // The widget fills the size it was given by Resize. The colour is strong in red (220), so that
    // its red part can still be told from black after a dialog has dimmed it.
    void Draw(fw::Graphics* g) override
    {
        g->SetColor(fw::Color(220, 40, 40));
        g->FillRect(0, 0, m_width, m_height);
    }
};

// The pause hides the scene (the player would go on searching it) while its panel stays
// whole over the cover; the other dialogs over a level only dim what lies below them.
TEST_F(FlowFixture, the_pause_covers_the_scene_and_other_dialogs_dim_it)
{
    struct Case {
        const char* screen;
        bool scene_hidden;
    } cases[] = {{"pause", true}, {"mission failed", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        reset_globals();
        start_game();
        // The widget manager gets the address of this local, so the widget is taken out again at
        // the end of the round, before the object goes out of scope and while the game still
        // exists.
        BrightScene scene;
        scene.Resize(0, 0, 1024, 768);
        app->widget_manager()->AddWidget(&scene);
        // The base type lets both dialogs go through the same placing and drawing code below; the
        // two makers return different types.
        std::shared_ptr<korvo::game::flow::FlowDialogScreen> dialog;
        if (std::string(c.screen) == "pause")
            dialog = create_game_pause_screen();
        else
            dialog = create_mission_failed_screen();
        show(dialog);
        // The panel is given a known place and one flat colour instead of the skin's. It covers x
        // from 300 to 719 and y from 280 to 479, so the point (510, 380) read below lies at its
        // centre and (10, 10) lies well outside it.
        dialog->control().set_position({300, 280});
        dialog->control().set_dimensions({420, 200});
        dialog->control().set_background_image(korvo::test::solid_image(420, 200, 0xFFF0E0C0u));
        app->step();

        // The dialog takes its place over the rest as it is first drawn: the second frame
        // is the one the player sees from then on.
        auto frame = std::make_shared<fw::MemoryImage>(1024, 768);
        for (int i = 0; i < 2; ++i) {
            // Cleared before each drawing, so the frame that is checked holds nothing left over
            // from the first one.
            frame->Fill(0);
            fw::Graphics g(frame.get());
            app->widget_manager()->DrawWidgets(&g);
        }
        // The pixels lie row after row, 1024 to a row, so the index is y * 1024 + x: this one is
        // the point (10, 10), the next one (510, 380). The checks mask the alpha off and compare
        // the colour alone.
        const std::uint32_t beside = frame->GetBits()[10 * 1024 + 10];
        const std::uint32_t panel = frame->GetBits()[380 * 1024 + 510];
        if (c.scene_hidden)
            EXPECT_EQ(0u, beside & 0x00FFFFFFu) << std::hex << beside;
        else
            EXPECT_NE(0u, (beside >> 16) & 0xFFu) << "the scene shows dimmed";
        EXPECT_EQ(0xF0E0C0u, panel & 0x00FFFFFFu) << "the panel is drawn as it is, over the cover";
        app->widget_manager()->RemoveWidget(&scene);
        // The game goes before the next round, which resets the globals and starts a new one.
        app.reset();
    }
}

// The pause goes on with a click on it or with Space, as it says, through the window's
// own input.
TEST_F(FlowFixture, the_pause_goes_on_with_a_click_or_space_from_the_window)
{
    namespace os = ::platform::os;
    for (const bool click : {true, false}) {
        SCOPED_TRACE(click ? "click" : "space");
        reset_globals();
        start_game();
        int resumed = 0;
        auto pause = create_game_pause_screen();
        pause->set_notify([&] { ++resumed; });
        show(pause);
        if (click) {
            // Taken after show, when the dialog is in its place. The move is sent first and given
            // a step of its own, so the pointer already rests on the pause when the button goes
            // down.
            const auto at = pause->control().absolute_position();
            const int x = at.x + pause->control().dimensions().x / 2, y = at.y + pause->control().dimensions().y / 2;
            app->window()->post_message(korvo::test::mouse_message(os::MessageType::mouse_move, x, y));
            app->step();
            app->window()->post_message(
                korvo::test::button_message(os::MessageType::button_down, os::MouseButton::left, 1, x, y));
            app->step();
            app->window()->post_message(
                korvo::test::button_message(os::MessageType::button_up, os::MouseButton::left, 1, x, y));
        } else {
            press(key_space);
        }
        app->step();
        app->step();
        EXPECT_EQ(1, resumed);
        EXPECT_FALSE(on_stack(pause.get()));
    }
}

// Both requests come before the step that applies the first push, so at the second one the records
// are not on the stack yet. The count by type would find 2 if both had been let through.
TEST_F(FlowFixture, asking_for_the_records_twice_opens_one_screen)
{
    start_game();
    auto complete = create_level_complete_screen(korvo::StrDup("1/2"), [] {});
    show(complete);
    complete->on_records();
    complete->on_records();
    app->step();
    EXPECT_EQ(1, count_on_stack<LevelRecordsScreen>());
}

// The results' Records button is lit while the pointer is over it; the records cover
// the results and the player leaves them by their own OK, which lies elsewhere: back on
// the results, with the pointer still resting on where OK was, Records is not lit.
TEST_F(FlowFixture, the_records_button_is_not_lit_once_the_records_are_left_by_a_button_elsewhere)
{
    namespace os = ::platform::os;
    // Places the two buttons apart on the page. Records starts at (302 + 280, 204 + 308) = (582,
    // 512) and is 120 by 36, so it ends at y 548; OK starts at (452, 560). A pointer resting on OK
    // is therefore outside Records, and any light left on it comes from before.
    write("data/skin_en.xml",
          "<menu><buttons><small dimensions=\"120,36\"/></buttons>"
          "<LevelCompleteScreen position=\"302,204\" dimensions=\"420,360\">"
          "<continue type=\"small\" position=\"20,308\"/><records type=\"small\" position=\"280,308\"/>"
          "</LevelCompleteScreen><LevelRecordsScreen dimensions=\"1024,768\">"
          "<ok type=\"small\" position=\"452,560\"/></LevelRecordsScreen></menu>");
    start_game();
    auto complete = create_level_complete_screen(korvo::StrDup("1/2"), [] {});
    show(complete);
    // Move, press and release, with a step after each, as a slow click of the player's. The extra
    // step at the end lets the screen that the click opened or closed settle before the caller
    // looks at the top of the stack. The pointer stays where the click was.
    const auto click_at = [&](korvo::math::Point2<int> at) {
        app->window()->post_message(korvo::test::mouse_message(os::MessageType::mouse_move, at.x, at.y));
        app->step();
        app->window()->post_message(
            korvo::test::button_message(os::MessageType::button_down, os::MouseButton::left, 1, at.x, at.y));
        app->step();
        app->window()->post_message(
            korvo::test::button_message(os::MessageType::button_up, os::MouseButton::left, 1, at.x, at.y));
        app->step();
        app->step();
    };
    // The middle of a control in window coordinates: for a button of 120 by 36 that is 60 right
    // and 18 down from its corner.
    const auto centre = [](korvo::engine::Control& control) {
        return control.absolute_position() + korvo::math::Point2<int>{control.dimensions().x / 2,
                                                                      control.dimensions().y / 2};
    };
    korvo::engine::ImageTextPushButton* records_button = complete->button("records");
    ASSERT_TRUE(records_button);
    click_at(centre(*records_button));
    auto records = std::dynamic_pointer_cast<LevelRecordsScreen>(screens->top());
    ASSERT_TRUE(records);
    korvo::engine::ImageTextPushButton* ok = records->button("ok");
    ASSERT_TRUE(ok);
    click_at(centre(*ok));
    ASSERT_EQ(complete, screens->top());
    // The pointer left this button while the results were covered, and no move is sent after the
    // click on OK. The button has to be unlit without waiting for the next mouse message.
    EXPECT_FALSE(records_button->is_hovered());
    EXPECT_EQ(korvo::engine::BasicButton::state_normal, records_button->state());
}

TEST_F(FlowFixture, a_confirmed_restart_from_the_results_removes_both_screens_and_restarts)
{
    start_game();
    // Compared at the end: the results and the question over them must both be gone, and nothing
    // below them.
    const std::size_t depth = screens->stack().size();
    Restarts restarts;
    auto complete = create_level_complete_screen(korvo::StrDup("1/2"), [] {});
    EXPECT_FALSE(complete->button("restart")->is_visible()) << "no restart without the level's desktop";
    complete->set_restart_control(&restarts);
    EXPECT_TRUE(complete->button("restart")->is_visible());
    show(complete);
    // Asked twice before a step, yet one question may come up. Nothing is restarted at this point:
    // the count is checked after the question is confirmed.
    complete->on_restart();
    complete->on_restart();
    app->step();
    ASSERT_EQ(1, count_on_stack<ConfirmLevelRestartScreen>());
    auto* confirm = dynamic_cast<ConfirmLevelRestartScreen*>(screens->top().get());
    ASSERT_NE(nullptr, confirm);
    confirm->on_forward();
    app->step();
    EXPECT_EQ(1, restarts.count);
    EXPECT_EQ(depth, screens->stack().size());
}

// The skin's interval steps every row in x as well as in y: a vertical table and a
// horizontal one from the same columns.
struct BonusRowsFixture : FlowFixture {
    // Writes a skin with the two columns at (40, 108) and (320, 108) and the given "x,y" step
    // between rows, then starts the game. Call it once per test, before expect_row.
    void layout(const char* interval)
    {
        write("data/skin_en.xml", std::string("<menu><LevelCompleteScreen><table_bonuses>"
                                              "<column0 position=\"40,108\"/><column1 position=\"320,108\"/>"
                                              "<strings_interval dimensions=\"") +
                                      interval + "\"/></table_bonuses></LevelCompleteScreen></menu>");
        start_game();
    }
    // Checks both points of a row, its text and its value. No results screen is made: the points
    // come from a static function and the skin alone.
    void expect_row(int row, int text_x, int text_y, int value_x, int value_y)
    {
        const auto at = LevelCompleteScreen::bonus_row_points(row);
        EXPECT_EQ(text_x, at.text.x) << row;
        EXPECT_EQ(text_y, at.text.y) << row;
        EXPECT_EQ(value_x, at.value.x) << row;
        EXPECT_EQ(value_y, at.value.y) << row;
    }
};

TEST_F(BonusRowsFixture, an_interval_down_makes_a_vertical_table)
{
    // Row 2 lies two steps down: 108 + 2 * 30 = 168, with x unchanged in both columns.
    layout("0,30");
    expect_row(0, 40, 108, 320, 108);
    expect_row(2, 40, 168, 320, 168);
}

TEST_F(BonusRowsFixture, an_interval_across_makes_a_horizontal_table)
{
    // The step moves both columns alike: row 2 has its text at 40 + 2 * 200 = 440 and its value at
    // 320 + 400 = 720, on the same line as row 0.
    layout("200,0");
    expect_row(1, 240, 108, 520, 108);
    expect_row(2, 440, 108, 720, 108);
}

// Checks both ends of the range, 1 and 10, and the places just outside them, 0 and 11. A null key
// in the table means that the function must give no key at all, not an empty one.
TEST(TopRank, only_places_one_to_ten_have_a_text)
{
    const struct {
        int place;
        const char* key;
    } cases[] = {
        {0, nullptr}, // not in the level's list
        {-1, nullptr},
        {1, "menu/LevelCompleteScreen/result/top_rank/place1"},
        {3, "menu/LevelCompleteScreen/result/top_rank/place3"},
        {10, "menu/LevelCompleteScreen/result/top_rank/place10"},
        {11, nullptr},
    };
    for (const auto& c : cases) {
        // The key is optional. For a place that should have one, value_or turns a missing key into
        // a readable mismatch instead of an exception.
        const auto key = top_rank_text_key(c.place);
        if (c.key)
            EXPECT_EQ(c.key, key.value_or("none")) << c.place;
        else
            EXPECT_FALSE(key.has_value()) << c.place;
    }
}

// The point is first + step * row, taken for x and y apart. A step may be negative and the result
// may leave the page: (10, 10) with three steps of (-5, 7) gives (-5, 31), not a value cut off at
// 0.
TEST(TableRows, each_row_steps_from_the_first_in_x_and_y)
{
    const struct {
        korvo::math::Point2<int> first, step;
        int row;
        korvo::math::Point2<int> at;
    } cases[] = {
        {{100, 50}, {0, 30}, 0, {100, 50}},
        {{100, 50}, {0, 30}, 2, {100, 110}}, // a vertical table
        {{100, 50}, {200, 0}, 2, {500, 50}}, // a horizontal one
        {{10, 10}, {-5, 7}, 3, {-5, 31}},
    };
    for (const auto& c : cases) {
        const auto at = table_row_point(c.first, c.step, c.row);
        EXPECT_EQ(c.at.x, at.x) << c.row;
        EXPECT_EQ(c.at.y, at.y) << c.row;
    }
}

// The corner is the skin's point less half the size, plus the shift. Half of an odd size is
// rounded down: a width of 101 takes 50 off 500 and gives 450, and a picture of one pixel stays on
// the point itself.
TEST(MessagePicture, the_skin_point_is_the_centre_before_the_shift)
{
    const struct {
        int width, height;
        korvo::math::Vector2I shift;
        korvo::math::Point2<int> at;
    } cases[] = {
        {101, 40, {0, 0}, {450, 280}},
        {101, 40, {3, -4}, {453, 276}},
        {1, 1, {0, 0}, {500, 300}},
    };
    for (const auto& c : cases) {
        const auto at = message_image_pos({500, 300}, c.width, c.height, c.shift);
        EXPECT_EQ(c.at.x, at.x) << c.width << " " << c.shift.x;
        EXPECT_EQ(c.at.y, at.y) << c.width << " " << c.shift.y;
    }
}

TEST_F(FlowFixture, a_message_ignores_clicks_for_two_seconds_after_it_becomes_active)
{
    start_game();
    korvo::game::logic::GameMessage message;
    message.text_skin_path = "menu/messages/hello";
    auto screen = create_game_message_screen(message, nullptr);
    show(screen);
    // This comes right after the screen was shown, so it falls inside the guarded time. The
    // request is checked rather than the stack, because a close is applied later, in a step.
    screen->on_any_key();
    EXPECT_FALSE(screen->close_requested());
    *app->m_clock += 2100;
    // The clock was moved by 2100 milliseconds, just past the two seconds; this step lets the game
    // run at the new time before the second try.
    app->step();
    screen->on_any_key();
    EXPECT_TRUE(screen->close_requested());
    app->step();
    app->step();
    EXPECT_FALSE(on_stack(screen.get()));

    // A fresh screen, because the first one has already closed. OK is pressed with no time passed,
    // when any other key would still be ignored.
    auto other = create_game_message_screen(message, nullptr);
    show(other);
    other->on_ok();
    EXPECT_TRUE(other->close_requested()) << "ok is not guarded";
}

// The box is given as left, top, right and bottom, so the first one is 512 by 384, half the
// picture's size. Half way the scale is 2/3 and not 3/4: its inverse goes evenly from 1 to 2 and
// is 1.5 there. The corner divided by the scale is even too: 200 at the end, 100 half way, which
// gives 100 * 2/3 = 66.67.
TEST(ScalingFrame, the_picture_moves_from_full_screen_into_the_box)
{
    const struct {
        const char* what;
        int gw, gh;
        ScalingBox box;
        float m;
        float scale, left, top;
    } cases[] = {
        {"start", 1024, 768, {100, 50, 612, 434}, 0.0f, 1.0f, 0.0f, 0.0f},
        {"half way", 1024, 768, {100, 50, 612, 434}, 0.5f, 2.0f / 3.0f, 66.6667f, 33.3333f},
        {"in the box", 1024, 768, {100, 50, 612, 434}, 1.0f, 0.5f, 100.0f, 50.0f},
        {"a box of its own size keeps the size", 800, 600, {40, 30, 840, 630}, 0.5f, 1.0f, 20.0f, 15.0f},
        {"a box of its own size ends on the box", 800, 600, {40, 30, 840, 630}, 1.0f, 1.0f, 40.0f, 30.0f},
    };
    for (const auto& c : cases) {
        const ScalingFrame frame = scaling_frame(c.gw, c.gh, c.box, c.m);
        EXPECT_NEAR(c.scale, frame.scale, 1e-4f) << c.what;
        EXPECT_NEAR(c.left, frame.top_left.x, 1e-2f) << c.what;
        EXPECT_NEAR(c.top, frame.top_left.y, 1e-2f) << c.what;
    }
}

// For the closing picture of a level. The notify passed to the screen stands for the end of the
// level, and notified counts its runs: it should reach 1 and stay there whichever way the player
// gets through the stages.
struct ScalingFixture : FlowFixture {
    int notified = 0;
    // Writes the skin, starts the game and returns the screen without pushing it, so a test calls
    // it once, before push. The very large speeds and accelerations keep the slide and the
    // shrinking short. The box comes from position plus dimensions: 100 + 512 = 612 for the right
    // edge and 50 + 384 = 434 for the bottom.
    std::shared_ptr<ScalingGameScreen> make(bool with_hud, bool by_click)
    {
        write("data/common_skin.xml",
              std::string("<menu><ScalingGameScreen background_fname=\"data/bg.tga\"") +
                  (by_click ? " poping_type=\"poping_by_click\"" : "") +
                  "><interface><movement accel_abs=\"100000\" speed_max_abs=\"100000\" back_accel_abs=\"100000\"/>"
                  "</interface><game_image_box_dst position=\"100;50\" dimensions=\"512;384\"/>"
                  "</ScalingGameScreen></menu>");
        start_game();
        ScalingPictures pictures;
        pictures.scene = korvo::test::solid_image(1024, 768, 0xFF204060u);
        if (with_hud)
            pictures.hud = korvo::test::solid_image(200, 768, 0xFF808080u);
        pictures.level_name = "1_1";
        return create_scaling_game_screen(pictures, [this] { ++notified; });
    }
    // Goes on as an ordinary screen, not as a modal one the way show pushes the dialogs.
    void push(const std::shared_ptr<ScalingGameScreen>& screen)
    {
        push_screen(screen);
        app->step();
    }
};

TEST_F(ScalingFixture, without_a_hud_the_picture_starts_shrinking_at_once)
{
    auto screen = make(false, false);
    push(screen);
    app->step();
    // There is no panel to slide off, so the first stage must be over after two steps. The test
    // does not name the stage reached, since the quick movement may already have ended.
    EXPECT_NE(ScalingGameScreen::state_interface, screen->state());
}

TEST_F(ScalingFixture, the_hud_slides_off_then_the_picture_shrinks_and_the_level_ends_once)
{
    auto screen = make(true, false);
    EXPECT_EQ(100, screen->box().left);
    EXPECT_EQ(434, screen->box().bottom);
    push(screen);
    // Stops after 400 steps, so a movement that never ends fails the check below instead of
    // hanging the test.
    for (int i = 0; i < 400 && screen->state() != ScalingGameScreen::state_complete; ++i)
        app->step();
    EXPECT_EQ(ScalingGameScreen::state_complete, screen->state());
    // The picture ends in the box at 512 / 1024 = 0.5 of its size. The tolerance is wider than in
    // the test of the formula, as the movement here runs in steps.
    EXPECT_NEAR(0.5f, screen->frame().scale, 0.02f);
    EXPECT_EQ(1, notified);
    screen->on_forward();
    screen->on_escape();
    EXPECT_EQ(1, notified) << "Enter and Esc after the end do not end the level again";
}

TEST_F(ScalingFixture, enter_during_the_slide_goes_straight_to_the_end)
{
    auto screen = make(true, false);
    push(screen);
    // One Enter skips both stages, the slide and the shrinking, and runs the notify at once. In
    // the mode ended by a click, each stage has to be skipped by a click of its own.
    press(key_enter);
    EXPECT_EQ(ScalingGameScreen::state_complete, screen->state());
    EXPECT_EQ(1, notified);
    // What the notify pushed covers it; once it is back on top it removes itself.
    auto cover = create_mission_failed_screen();
    // The cover plays the part of the screen that the notify would bring up. Nothing asks the
    // picture to close: its being covered and then uncovered is enough.
    show(cover);
    cover->close();
    app->step();
    app->step();
    EXPECT_FALSE(on_stack(screen.get()));
}

TEST_F(ScalingFixture, by_click_the_level_ends_only_on_the_click_at_the_end)
{
    auto screen = make(true, true);
    push(screen);
    screen->on_select(); // skips the slide
    EXPECT_EQ(ScalingGameScreen::state_scaling, screen->state());
    screen->on_select(); // skips the shrinking
    EXPECT_EQ(ScalingGameScreen::state_complete, screen->state());
    // Reaching the end does not run the notify in this mode. It waits for one more click, the
    // third in all when both stages were skipped.
    EXPECT_EQ(0, notified);
    auto cover = create_mission_failed_screen();
    show(cover);
    screen->on_select();
    EXPECT_EQ(0, notified) << "a click while covered does nothing";
    cover->close();
    app->step();
    EXPECT_TRUE(on_stack(screen.get())) << "being covered does not remove it in this mode";
    // The click made while covered must not have spent the answer, so this one still ends the
    // level, and the picture then leaves by itself after one step.
    screen->on_select();
    EXPECT_EQ(1, notified);
    app->step();
    EXPECT_FALSE(on_stack(screen.get()));
}

// Ten best of twelve, highest first, equal scores in the order they were stored; each
// row steps by its column's offset.
TEST_F(FlowFixture, the_level_records_show_the_ten_best_in_their_columns)
{
    write("data/skin_en.xml", "<menu><LevelRecordsScreen><name position=\"300,200\" offset=\"0,30\"/>"
                              "<score position=\"640,200\" offset=\"5,30\"/></LevelRecordsScreen></menu>");
    start_game();
    korvo::game::core::Session& session = session_controller()->session();
    const korvo::StrDup level("2/3");
    // Stored as p0 to p11 in this order. Of the twelve, 5 (p11) and -7 (p2) fall out as the
    // lowest, and the two scores of 120 keep their order, p1 before p4.
    const int scores[] = {50, 120, -7, 300, 120, 10, 20, 30, 40, 60, 70, 5};
    int n = 0;
    for (int score : scores)
        session.results_manager().add(std::make_shared<korvo::game::core::ScoreLevelResult>(
            korvo::StrDup(("p" + std::to_string(n++)).c_str()), level, score));
    // An entry of another level with a score above all the rest: if the table mixed the levels, it
    // would come first.
    session.results_manager().add(
        std::make_shared<korvo::game::core::ScoreLevelResult>(korvo::StrDup("other"), korvo::StrDup("2/4"), 999));

    auto records = create_level_records_screen(level);
    const auto rows = records->rows();
    ASSERT_EQ(10u, rows.size());
    const wchar_t* expected[][2] = {{L"p3", L"300"}, {L"p1", L"120"}, {L"p4", L"120"}, {L"p10", L"70"},
                                    {L"p9", L"60"},  {L"p0", L"50"},  {L"p8", L"40"},  {L"p7", L"30"},
                                    {L"p6", L"20"},  {L"p5", L"10"}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(expected[i][0], rows[i].name) << i;
        EXPECT_EQ(expected[i][1], rows[i].score) << i;
    }
    // Row 2 is two offsets down. The names stay at x 300 with y 200 + 2 * 30 = 260, while the
    // scores also move right, to 640 + 2 * 5 = 650.
    EXPECT_EQ(300, records->name_position(2).x);
    EXPECT_EQ(260, records->name_position(2).y);
    EXPECT_EQ(650, records->score_position(2).x);
    EXPECT_EQ(260, records->score_position(2).y);
}

// The player's new entry is the one marked in either table, wherever it landed; an
// equal score of someone else, or an entry of an earlier run, is not.
TEST_F(FlowFixture, the_tables_mark_the_entry_added_last)
{
    write("data/skin_en.xml", "<menu><LevelRecordsScreen><name position=\"300,200\" offset=\"0,30\"/>"
                              "<score position=\"640,200\" offset=\"5,30\"/></LevelRecordsScreen></menu>");
    start_game();
    korvo::game::core::Session& session = session_controller()->session();
    session.clear_results();
    // Gathers the name and score of all the rows marked as new. Comparing the whole list also
    // catches a second mark, which a look at the expected row alone would miss.
    const auto marked = [](const std::vector<ScoreTableScreen::Row>& rows) {
        std::vector<std::wstring> names;
        for (const auto& row : rows)
            if (row.latest)
                names.push_back(row.name + L" " + row.score);
        return names;
    };
    for (const auto& [name, score] : {std::pair{"Ann", 900}, std::pair{"Bob", 120}, std::pair{"Cid", 500}})
        session.add_game_score({name, std::make_shared<korvo::game::core::GameScoreResult>(score)});
    // The score equals Bob's on purpose: a mark found by looking up the score could land on his
    // row, while Dee's is the one expected.
    session.add_game_score({"Dee", std::make_shared<korvo::game::core::GameScoreResult>(120)});
    EXPECT_EQ(marked(create_best_results_screen(&session)->rows()), std::vector<std::wstring>{L"Dee 120"});

    const korvo::StrDup level("2/3");
    // Ann has the same name and the same score twice, so the list of marks reads alike for either
    // entry. That is why the row itself is checked below: the order is Eve, Ann, Ann, and the mark
    // belongs to row 2.
    for (const auto& [name, score] : {std::pair{"Ann", 40}, std::pair{"Eve", 70}, std::pair{"Ann", 40}})
        session.results_manager().add(
            std::make_shared<korvo::game::core::ScoreLevelResult>(korvo::StrDup(name), level, score));
    auto records = create_level_records_screen(level);
    ASSERT_EQ(3u, records->rows().size());
    EXPECT_EQ(marked(records->rows()), std::vector<std::wstring>{L"Ann 40"});
    EXPECT_TRUE(records->rows()[2].latest) << "the later of two equal entries is the new one";
    EXPECT_TRUE(marked(create_best_results_screen(&session)->rows()).empty())
        << "the new entry is the level's, not a game score";

    // A table read back from the file has no new entry.
    ASSERT_TRUE(session.results_manager().save());
    ASSERT_TRUE(session.results_manager().load());
    EXPECT_TRUE(marked(create_level_records_screen(level)->rows()).empty());
}

TEST_F(FlowFixture, an_empty_best_results_table_disables_clearing)
{
    start_game();
    korvo::game::core::Session& session = session_controller()->session();
    // Leaves nothing but the skin's default results, and this game has none, so the table is truly
    // empty and there is nothing to clear.
    session.clear_results();
    auto best = create_best_results_screen(&session);
    EXPECT_TRUE(best->rows().empty());
    EXPECT_FALSE(best->clear_enabled());
}

// Clearing asks first; once confirmed the table holds the campaign skin's defaults only
// (none in this headless game) and is shown afresh when the results screen is back on top.
TEST_F(FlowFixture, clearing_the_best_results_goes_back_to_the_defaults)
{
    start_game();
    korvo::game::core::Session& session = session_controller()->session();
    session.clear_results();
    for (int score : {900, 30})
        session.add_game_score({"Ann", std::make_shared<korvo::game::core::GameScoreResult>(score)});
    auto best = create_best_results_screen(&session);
    push_screen(best);
    app->step();
    ASSERT_EQ(2u, best->rows().size());
    EXPECT_EQ(L"900", best->rows()[0].score);
    EXPECT_TRUE(best->clear_enabled());

    // The click removes nothing yet; it brings up the question. The test answers it first with Esc
    // and then with Enter, so the results screen has to be able to ask a second time.
    best->click("clear");
    app->step();
    ASSERT_NE(nullptr, dynamic_cast<ConfirmRemoveResultsScreen*>(screens->top().get()));
    press(key_escape);
    EXPECT_EQ(best, screens->top());
    EXPECT_EQ(2u, best->rows().size()) << "cancelled: nothing cleared";

    best->click("clear");
    app->step();
    press(key_enter);
    EXPECT_EQ(best, screens->top());
    // Compared with what the session gives now, not with 0, so the check holds whatever defaults
    // there are. The loop below then makes sure that none of the rows left is the player's.
    EXPECT_EQ(session.best_results(table_rows_max).size(), best->rows().size());
    for (const auto& row : best->rows())
        EXPECT_NE(L"Ann", row.name);
}

// A press on the tip button uses the tip, unless the tip is not charged and buying is on:
// then it offers to buy one. Without buying the charge changes nothing. (One skin per
// test: the skin's values are kept for the process's property tree.)
struct TipButtonFixture : FlowFixture {
    // One press at a given charge, where 1 is a full tip, and whether it should offer the sale
    // instead of using the tip.
    struct Press {
        float charge;
        bool offers;
    };
    // Writes the skin's buying switch, or leaves the attribute out when tip_buy is null, and then
    // tries each press with a new game and a new button, so no charge or state carries over from
    // one press to the next.
    void check(const char* tip_buy, bool need, std::initializer_list<Press> presses)
    {
        write("data/common_skin.xml",
              std::string("<menu><game") + (tip_buy ? std::string(" tip_buy=\"") + tip_buy + "\"" : "") + "/></menu>");
        start_game();
        EXPECT_EQ(need, GameTipButton::tip_buy_need());
        for (const Press& p : presses) {
            korvo::game::logic::Game game;
            game.set_tip_progress(p.charge);
            // Parent of the button, declared before it so that it is destroyed after it.
            korvo::engine::Control hud;
            int used = 0;
            GameTipButton button(&hud, "menu/game/interface/tip", [&game] { return &game; });
            button.set_on_press([&] { ++used; });
            button.on_press();
            app->step();
            // Each press must do exactly one of two things: bring up one offer and leave the tip
            // alone, or use the tip and bring up nothing. The step above applies the offer's push,
            // so the count sees it.
            EXPECT_EQ(p.offers, count_on_stack<TipBuyScreen>() == 1) << p.charge;
            EXPECT_EQ(p.offers ? 0 : 1, used) << p.charge;
            if (p.offers) {
                // The offer is closed before the next press, or it would still be on the stack and
                // be counted again.
                screens->top()->close();
                app->step();
            }
        }
    }
};

// Held with the rest of the HUD (a dialog or a ghost is up), the tip button keeps its
// round shape: its own disabled picture, else the look's normal one, never the style's
// disabled pill squeezed into the tip's square.
TEST_F(TipButtonFixture, a_held_tip_shows_a_picture_of_its_own)
{
    write("data/common_skin.xml", R"(<menu><game tip_buy="true"/></menu>)");
    write("data/skin_en.xml", "<menu><buttons><small dimensions=\"120,36\"/></buttons><held_tip type=\"small\" "
                              "position=\"0,0\" dimensions=\"60,60\"/><bare_tip type=\"small\" "
                              "position=\"0,0\" dimensions=\"60,60\"/></menu>");
    std::string images;
    // Writes a small picture of one colour and adds its line to the manifest's text. The manifest
    // itself is written after the last of these calls and before the game starts.
    auto image = [&](const std::string& id, const std::string& file, std::uint32_t argb) {
        write("data/" + file + ".tga", korvo::test::solid_tga(2, 2, argb));
        images += "<Image id=\"" + id + "\" path=\"data/" + file + "\"/>";
    };
    image("menu/buttons/small/disabled", "pill", 0xFF808080u);
    const char* looks[] = {"normal", "active", "selected", "buy-normal", "buy-active", "buy-selected"};
    // Both buttons get the same six pictures; the prefix "menu/" is cut off for the file names, as
    // in held_tip_normal. What sets them apart is the disabled picture below, which held_tip alone
    // has.
    for (const std::string node : {"menu/held_tip", "menu/bare_tip"})
        for (const char* look : looks)
            image(node + "/" + look, node.substr(5) + "_" + look, 0xFF2030A0u);
    image("menu/held_tip/disabled", "held_tip_disabled", 0xFF505458u);
    write("data/resources.xml",
          "<ResourceManifest><Resources id=\"Init\">" + images + "</Resources></ResourceManifest>");
    start_game();
    const korvo::engine::Skin& skin = *korvo::engine::skin();
    // Makes sure that the style's disabled picture is really there to be chosen. Without it the
    // bare button would show its normal look for want of anything else, and the test would prove
    // nothing.
    ASSERT_TRUE(skin.image_no_throw("menu/buttons/small/disabled"));
    struct Case {
        const char* node;
        float charge;
        const char* shows; // the picture the held button draws
    };
    // A disabled picture of its own wins at any charge. Without one the look follows the charge:
    // normal at 1.0, and buy-normal at 0.3, as buying is switched on in this skin.
    const std::vector<Case> cases = {
        {"menu/held_tip", 1.0f, "menu/held_tip/disabled"},
        {"menu/held_tip", 0.3f, "menu/held_tip/disabled"},
        {"menu/bare_tip", 1.0f, "menu/bare_tip/normal"},
        {"menu/bare_tip", 0.3f, "menu/bare_tip/buy-normal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.node) + " at " + std::to_string(c.charge));
        korvo::game::logic::Game game;
        game.set_tip_progress(c.charge);
        korvo::engine::Control hud;
        GameTipButton button(&hud, c.node, [&game] { return &game; });
        button.on_update(0.0f);
        const auto shown = button.state_image(korvo::engine::BasicButton::state_disabled);
        ASSERT_TRUE(shown);
        // Compares the skin's image itself and not its pixels: the six looks share one colour, so
        // their pixels could not tell normal from buy-normal.
        EXPECT_EQ(skin.image_no_throw(c.shows), shown);
    }
}

TEST_F(TipButtonFixture, without_tip_buying_every_press_uses_the_tip)
{
    // The skin says nothing about buying here, and that must count as off: a half charged tip is
    // used just like a full one.
    check(nullptr, false, {{0.5f, false}, {1.0f, false}});
}

TEST_F(TipButtonFixture, with_tip_buying_off_every_press_uses_the_tip) { check("false", false, {{0.2f, false}}); }

TEST_F(TipButtonFixture, with_tip_buying_on_an_uncharged_tip_is_offered_for_sale)
{
    // Charged means full: 0.999 is still offered for sale, with no rounding up, and the tip is
    // used at 1.0.
    check("true", true, {{0.2f, true}, {0.999f, true}, {1.0f, false}});
}

} // namespace

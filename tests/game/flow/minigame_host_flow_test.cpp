// The mini-game screen with the game's own pause and complete screens and real games: a
// pause never loses the game under it, a won board shows before its complete screen,
// only the complete screen's continue goes on, a skip says so, the lessons wait for a
// drag to end, settings that cannot be played close the game unplayed, the walk's loss
// screen restarts the walk, and the developer keys reach the walk and the gears as each
// has them.
#include "game/flow/minigame_host_fixture.h"

#include "base/log_capture.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_button.h"
#include "game/flow/flow_dialogs.h"
#include "game/flow/flow_screens.h"
#include "game/flow/minigame_host/minigame_tutor.h"
#include "game/gui/input_control.h"
#include "game/minigames/gears/gears.h"
#include "game/minigames/walk/walk.h"
#include "game/minigames/walk/walk_editor.h"
#include "game/minigames/walk/walk_enemy_path.h"
#include "game/shell/screen_factory.h"
#include "imaging/images/memory_image.h"
#include "platform/window/keys.h"
#include "platform/window/window.h"
#include "game/minigames/minigame_images.h"

#include <gtest/gtest.h>

using namespace korvo::test::mini_host;
namespace gui = korvo::game::gui;
namespace vk = platform::os::vk;
using platform::os::MessageType;

namespace {

struct MiniGameHostFlow : MiniGameHostFixture {
    // The game's own flow screens (the pause among them), as the program files them.
    std::vector<std::unique_ptr<shell::NamedScreenRegistration>> flow_screens;
    std::map<std::string, int> closes_and_completes;

    MiniGameHostFlow()
    {
        flow::register_flow_screens([this](const std::string& name, flow::FlowScreenMaker maker) {
            flow_screens.push_back(std::make_unique<shell::NamedScreenRegistration>(
                name, [maker](const shell::ScreenRequest& request) {
                    return maker(flow::FlowScreenRequest{request.on_button, request.text});
                }));
        });
    }
    void start_with_cheating(bool cheating)
    {
        write("config/config.cfg.xml", std::string(R"(<root><data path="data/" music_playlist="data/playlist.txt"/>)") +
                                           "<debug cheating=\"" + (cheating ? "1" : "0") + "\"/></root>");
        start_game();
    }
    void press(int key)
    {
        app->window()->post_message(korvo::test::key_message(MessageType::key_down, key));
        app->window()->post_message(korvo::test::key_message(MessageType::key_up, key));
        steps(1);
    }
    void mouse(MessageType type, int x, int y)
    {
        const bool down = type == MessageType::button_down;
        app->window()->post_message(
            korvo::test::button_message(type, platform::os::MouseButton::left, down ? 1 : 0, x, y));
        steps(1);
    }
    // Counts the screen's notifies under its name.
    void count_notifies(flow::MiniGameScreen& screen, const std::string& name)
    {
        screen.set_close_notify([this, name] { ++closes_and_completes[name + " closed"]; });
        screen.set_complete_notify([this, name] { ++closes_and_completes[name + " completed"]; });
    }
    template <class Screen>
    std::shared_ptr<Screen> top() const
    {
        return std::dynamic_pointer_cast<Screen>(app->game_screen_system()->top());
    }
    float step_seconds() { return float(double(screens().step_ms()) / 1000.0); }
};

// Pressed Space pauses the game under the game's pause screen; whichever way the player
// goes on, the same game is there to be solved and its win is presented.
TEST_F(MiniGameHostFlow, APausedGameIsStillThereAndWonAfterThePause)
{
    start_game();
    struct Case {
        const char* way_on;
        bool space;
    };
    for (const Case& c : {Case{"Space again", true}, Case{"the continue button", false}}) {
        SCOPED_TRACE(c.way_on);
        record.won = false;
        auto screen = open(fake_type, "fake_0");
        count_notifies(*screen, c.way_on);
        press(' ');
        steps(1);
        auto pause = top<flow::GamePauseScreen>();
        ASSERT_TRUE(pause);
        EXPECT_TRUE(screen->mini_game()->paused());
        if (c.space)
            press(' ');
        else
            pause->click("continue");
        steps(3);
        EXPECT_EQ(app->game_screen_system()->top(), screen) << "the game under the pause stays";
        EXPECT_FALSE(screen->mini_game()->paused());
        record.won = true;
        steps(2);
        auto complete = top<flow::MiniGameCompleteScreen>();
        ASSERT_TRUE(complete) << "the solved game is presented";
        complete->on_continue();
        steps(2);
        EXPECT_FALSE(screen->is_in_system());
        EXPECT_EQ(closes_and_completes[std::string(c.way_on) + " completed"], 1);
        EXPECT_EQ(closes_and_completes[std::string(c.way_on) + " closed"], 0);
    }
}

// The solved board stays in view for the skin's time before the complete screen covers
// it; the win itself is announced at once. A skip has no board to show and says that it
// was skipped.
TEST_F(MiniGameHostFlow, TheSolvedBoardShowsBeforeTheCompleteScreenAndASkipSaysSo)
{
    write("data/common_skin.xml", "<menu><MiniGameScreen solved_board_time='0.3'/></menu>");
    write("data/en.xml", "<menu><window_name>Hidden en</window_name><GateReached title='Well done'/>"
                         "<MiniGameSkipped title='Skipped'/></menu>");
    start_game();

    auto screen = open(fake_type, "fake_0");
    record.won = true;
    steps(1);
    EXPECT_EQ(packets[korvo::game::logic::game_action_mini_game_complete], 1) << "announced at once";
    float shown = 0;
    for (int i = 0; i < 200 && !top<flow::MiniGameCompleteScreen>(); ++i) {
        steps(1);
        shown += step_seconds();
    }
    auto complete = top<flow::MiniGameCompleteScreen>();
    ASSERT_TRUE(complete);
    EXPECT_GE(shown, 0.3f - step_seconds()) << "the board was in view";
    EXPECT_LE(shown, 0.3f + 2 * step_seconds());
    EXPECT_EQ(complete->title_text(), L"Well done");
    complete->on_continue();
    steps(2);

    record.won = false;
    screen = open(fake_type, "fake_0");
    steps(60); // the fixture's readiness time of the skip
    ASSERT_TRUE(screen->skip_ready());
    screen->on_skip_button();
    steps(1);
    complete = top<flow::MiniGameCompleteScreen>();
    ASSERT_TRUE(complete) << "a skip is presented at once";
    EXPECT_EQ(complete->title_text(), L"Skipped");
}

// Only the continue button leaves the complete screen: a click beside it or Esc, meant
// for the board or for nothing, leaves the words in view.
TEST_F(MiniGameHostFlow, OnlyTheContinueButtonLeavesTheCompleteScreen)
{
    start_game();
    auto screen = open(fake_type, "fake_0");
    count_notifies(*screen, "game");
    record.won = true;
    steps(2);
    auto complete = top<flow::MiniGameCompleteScreen>();
    ASSERT_TRUE(complete);
    press(vk::escape);
    mouse(MessageType::button_down, 3, 3);
    mouse(MessageType::button_up, 3, 3);
    steps(2);
    EXPECT_EQ(top<flow::MiniGameCompleteScreen>(), complete);
    EXPECT_EQ(closes_and_completes["game completed"], 0);
    ASSERT_TRUE(complete->continue_button().is_visible());
    complete->on_continue();
    steps(2);
    EXPECT_EQ(closes_and_completes["game completed"], 1);
    EXPECT_FALSE(screen->is_in_system());
}

// The game's own node may place the close and help buttons; without it they keep the
// host's places.
TEST_F(MiniGameHostFlow, TheGamesNodePlacesTheCloseAndHelpButtons)
{
    write("data/skin_en.xml", "<menu><MiniGameScreen><close position='10,20'/><help_button position='30,40'/>"
                              "</MiniGameScreen><FakeScreen><close position='500,600'/></FakeScreen></menu>");
    start_game();
    auto placed = open(fake_type, "fake_0");
    EXPECT_EQ(placed->close_button().position(), (korvo::math::Point2<int>{500, 600}));
    EXPECT_EQ(placed->help_button().position(), (korvo::math::Point2<int>{30, 40}));
    shell::pop_screen();
    steps(2);
    auto bare = open(fake_type, "bare_0");
    EXPECT_EQ(bare->close_button().position(), (korvo::math::Point2<int>{10, 20}));
}

// The cursor the screens see is the window's, wherever the pointer went last.
TEST_F(MiniGameHostFlow, TheApplicationsCursorIsThePointersPlaceInTheWindow)
{
    EXPECT_EQ(gui::app_cursor_position(), (korvo::math::Point2<int>{0, 0})) << "no application yet";
    start_game();
    open(fake_type, "fake_0");
    for (const korvo::math::Point2<int> at : {korvo::math::Point2<int>{120, 80}, korvo::math::Point2<int>{900, 700}}) {
        app->window()->post_message(korvo::test::mouse_message(MessageType::mouse_move, at.x, at.y));
        steps(1);
        EXPECT_EQ(gui::app_cursor_position(), at);
    }
}

// Lessons that count every update: an idle reminder would show from one of them.
class CountedLessons : public flow::MiniGameLessons {
public:
    explicit CountedLessons(int& updates) : m_updates(updates) {}
    void update() override { ++m_updates; }

private:
    int& m_updates;
};

TEST_F(MiniGameHostFlow, TheLessonsWaitWhileTheGameHoldsADrag)
{
    int updates = 0;
    auto previous = flow::set_mini_game_lessons_maker(
        [&](flow::MiniGameScreen&) { return std::make_unique<CountedLessons>(updates); });
    start_game();
    auto screen = open(fake_type, "fake_0");
    steps(2);
    EXPECT_GT(updates, 0);
    app->window()->post_message(korvo::test::mouse_message(MessageType::mouse_move, 300, 300));
    mouse(MessageType::button_down, 300, 300);
    ASSERT_TRUE(screen->mini_game()->select_down());
    const int before = updates;
    steps(20);
    EXPECT_EQ(updates, before) << "nothing may interrupt the drag";
    mouse(MessageType::button_up, 300, 300);
    steps(2);
    EXPECT_GT(updates, before);
    flow::set_mini_game_lessons_maker(std::move(previous));
}

// Settings that give nothing to win: the game is refused with a logged error and closed
// as not played, never counted as won.
TEST_F(MiniGameHostFlow, AGameThatCannotBePlayedIsClosedUnplayed)
{
    write("data/logic/levels/mini_games.xml",
          "<mini_games>"
          "<shifter_bad num_consume_for_complete='5'><board pos='0;0' rows_cols='5;5'/>"
          "<consume num='3' dist_start='1' dist_finish='1'/><elements element_size='40;40'/>"
          "<element0 id='a'/><element1 id='b'/></shifter_bad>"
          "<gears_bad/>"
          "<pipe_bad><board rows_cols='3;3'><need_connect0 cell0='0;0' cell1='5;5'/></board></pipe_bad>"
          "</mini_games>");
    start_game();
    struct Case {
        int type;
        const char* id;
        const char* reason;
    };
    const Case cases[] = {
        {minigames::mini_game_shifter, "shifter_bad", "fewer than three element kinds"},
        {minigames::mini_game_gears, "gears_bad", "gears: the start or the finish gear cannot be placed"},
        {minigames::mini_game_pipe, "pipe_bad", "pipe: no pair of cells to connect"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        korvo::test::LogCapture log;
        auto screen = std::make_shared<flow::MiniGameScreen>(*flow::make_mini_game_screen_data(c.type, c.id));
        count_notifies(*screen, c.id);
        shell::push_modal_screen(screen);
        steps(4);
        EXPECT_FALSE(screen->is_in_system());
        EXPECT_EQ(closes_and_completes[std::string(c.id) + " closed"], 1);
        EXPECT_EQ(closes_and_completes[std::string(c.id) + " completed"], 0);
        EXPECT_FALSE(screen->completed());
        EXPECT_NE(log.text().find(std::string("mini-game settings cannot be played: ")), std::string::npos);
        EXPECT_NE(log.text().find(c.reason), std::string::npos) << log.text();
    }
    EXPECT_EQ(packets[korvo::game::logic::game_action_mini_game_complete], 0);
}

// ---- the walk and the gears themselves ----

namespace walk = korvo::walk;

struct RealGamesHost : MiniGameHostFlow {
    korvo::test::MiniGameImages images;
    minigames::MiniGameTypeRegistration real_walk{minigames::mini_game_walk,
                                                  [] { return std::make_unique<walk::Walk>(); },
                                                  [] { return std::make_shared<walk::WalkSettings>(); }};
    std::string graphics_dir = (program / "walk").string();

    RealGamesHost()
    {
        std::filesystem::create_directories(graphics_dir);
        // The walk loads its pictures from their files.
        write("walk/hero.tga", korvo::test::solid_tga(10, 10, 0xFF00FF00u));
        write("walk/enemy.tga", korvo::test::solid_tga(10, 10, 0xFFFF0000u));
        write("walk/vision_sector.tga", korvo::test::solid_tga(80, 100, 0x80FFFFFFu));
        write("walk/finish.tga", korvo::test::solid_tga(20, 20, 0xFF0000FFu));
        images.add("g/axis", 10, 10);
        images.add("g/axis_busy", 10, 10);
        images.add("g/big", 40, 40, 0xFF808080u);
        // An enemy at (300, 400) looking up at a hero who starts at (300, 340).
        auto path = std::make_shared<walk::WalkEnemyPath>();
        path->add_point({300, 400});
        path->add_point({300, 300});
        EXPECT_TRUE(walk::save_enemy_paths_file(graphics_dir + "/enemies.dat", {path}));
        write("data/logic/levels/mini_games.xml",
              "<mini_games><walk_0 graphics_dir='" + graphics_dir +
                  "'><hero_speed_params speed_max_abs='100' acceleration_abs='1' back_acceleration_abs='2' "
                  "rotation_speed_abs='20'/><enemy_speed_params speed_max_abs='50' rotation_speed_abs='3'/>"
                  "<enemy turn_to_hero_radius='60' turn_to_hero_speed='2'><vision_detection_animation>"
                  "<key_0 time='0' value='1'/><key_1 time='0.2' value='0'/></vision_detection_animation></enemy>"
                  "<hero_start position='300;340' angle='0'/><hero_finish position='900;400' radius='30'/>"
                  "</walk_0>"
                  "<gears_0 gears_images_dir='g' catch_gears_by_out_box='false'>"
                  "<gear_attach distance='30' initial_speed='1' speed_max='4' acceleration='8' "
                  "back_acceleration='8'/><gears alpha_min='100'><tooth h='4' l0='3.1415927' l1='2' d='3.1415927'/>"
                  "<gear0 image='big' n='16' num='1'/></gears><game_field min='800;100' max='900;500'/>"
                  "<points point0='100;300' point1='138;300' point2='176;300'/>"
                  "<ends><start point='0' gear='0' speed='1'/><finish point='2' gear='0'/></ends></gears_0>"
                  "</mini_games>");
    }
    walk::Walk& walk_of(flow::MiniGameScreen& screen) { return dynamic_cast<walk::Walk&>(*screen.mini_game()); }
    std::shared_ptr<shell::ScreenWithTextAndButtons> loss_screen() const
    {
        auto dialog = top<shell::ScreenWithTextAndButtons>();
        return dialog && dialog->dialog_skin_path() == "menu/WalkLossScreen" ? dialog : nullptr;
    }
    bool wait_for_loss_screen()
    {
        for (int i = 0; i < 300 && !loss_screen(); ++i)
            steps(1);
        return loss_screen() != nullptr;
    }
};

TEST_F(RealGamesHost, TheWalksLossScreenHoldsTheGameAndItsOkStartsTheWalkAgain)
{
    start_game();
    auto screen = open(minigames::mini_game_walk, "walk_0");
    count_notifies(*screen, "walk");
    ASSERT_TRUE(wait_for_loss_screen()) << "a seen hero is told of it";
    EXPECT_EQ(walk_of(*screen).state(), walk::Walk::spotted);
    steps(3);
    EXPECT_TRUE(screen->mini_game()->paused()) << "the walk waits under the screen";
    EXPECT_TRUE(loss_screen());

    loss_screen()->on_button_click(0);
    steps(1);
    EXPECT_FALSE(loss_screen());
    EXPECT_FALSE(walk_of(*screen).loss_notified()) << "started again";
    // The hero starts in the enemy's sight again: the next loss is told again, the walk
    // never counted as won or closed meanwhile.
    ASSERT_TRUE(wait_for_loss_screen());
    EXPECT_EQ(closes_and_completes["walk completed"], 0);
    EXPECT_EQ(closes_and_completes["walk closed"], 0);
}

TEST_F(RealGamesHost, TheDeveloperKeysActOnTheWalkAndTheGearsAsEachHasThem)
{
    start_with_cheating(true);
    struct Step {
        int key;
        int walk_mode;   // after the key
        int editor_mode; // the walk editor's, after the key
    };
    const int walls = walk::WalkEditor::obstacles, paths = walk::WalkEditor::enemies;
    const Step walk_steps[] = {
        {vk::f1 + 3, walk::Walk::edit, walls}, // F4: the editor window, then edit
        {'E', walk::Walk::edit, paths},        // E: the editor between walls and paths
        {'G', walk::Walk::edit, paths},        // G and P are the gears' only
        {'P', walk::Walk::edit, paths},
        {'E', walk::Walk::edit, walls},
        {vk::f1 + 3, walk::Walk::play, walls}, // F4 again: play, the window kept
    };
    auto walk_screen = open(minigames::mini_game_walk, "walk_0");
    for (const Step& s : walk_steps) {
        SCOPED_TRACE(s.key);
        press(s.key);
        EXPECT_EQ(walk_of(*walk_screen).mode(), s.walk_mode);
        EXPECT_EQ(walk_of(*walk_screen).editor().mode(), s.editor_mode);
    }
    shell::pop_screen();
    steps(2);

    namespace gr = korvo::gears;
    struct GearsStep {
        int key;
        int mode;
        bool outlines;
    };
    const GearsStep gears_steps[] = {
        {'E', gr::Gears::edit_mode, false}, {'G', gr::Gears::edit_mode, true},   {'P', gr::Gears::play_mode, true},
        {'G', gr::Gears::play_mode, false}, {vk::f1 + 3, gr::Gears::play_mode, false},
    };
    auto gears_screen = open(minigames::mini_game_gears, "gears_0");
    ASSERT_TRUE(gears_screen->is_in_system()) << "a playable board";
    auto& gears = dynamic_cast<gr::Gears&>(*gears_screen->mini_game());
    for (const GearsStep& s : gears_steps) {
        SCOPED_TRACE(s.key);
        press(s.key);
        EXPECT_EQ(gears.mode(), s.mode);
        EXPECT_EQ(gears.outlines_shown(), s.outlines);
    }
}

} // namespace

// The level's road into a mini-game: the run action opens the host over the level and
// holds the level's game; a closed game reports false, a won one true, and the level
// goes on once the screen has left; a type no game answers to opens nothing.
#include "base/log_capture.h"
#include "engine/gui/basic_screen.h"
#include "engine/gui/screen_control.h"
#include "game/core/campaign/session.h"
#include "game/fixtures/level_desktop.h"
#include "game/flow/game_message_screen.h"
#include "game/flow/minigame_host/minigame_registry.h"
#include "game/flow/minigame_host/minigame_screen.h"
#include "game/level/game_desktop.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/tasks/game_message.h"
#include "game/minigames/frame/mini_game.h"
#include "game/minigames/frame/mini_game_factory.h"
#include "game/shell/game_app_fixture.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/screen_data.h"
#include "game/shell/screen_factory.h"
#include "game/shell/session_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace level = korvo::game::level;
namespace shell = korvo::game::shell;
namespace flow = korvo::game::flow;
namespace minigames = korvo::game::minigames;
namespace logic = korvo::game::logic;

namespace {

// A mini-game whose outcome the test decides: drawing, updates and presses do nothing, so it
// counts as won exactly while the bound flag is true.
class WonOnDemand : public minigames::MiniGameBase {
public:
    explicit WonOnDemand(const bool& won) : m_won(won) {}
    void create(const SettingsPtr&, const PrecomputePtr&) override {}
    void draw(fw::Graphics&) override {}
    bool complete() override { return m_won; }

protected:
    void on_update(float) override {}
    void on_select_press() override {}
    void on_select_release() override {}
    void on_context_press() override {}
    void on_context_release() override {}

private:
    // Held by reference, so a change of the flag after the game was made shows at the next
    // complete(). The flag must therefore outlive every game made from it.
    const bool& m_won;
};

// Member order matters: members are destroyed from the last to the first, so the app goes before
// the two registrations, and the painter registration before the flag its factory binds by
// reference.
struct DesktopMiniGame : korvo::test::GameFixture {
    flow::MiniGamesRegistryReset registry;
    bool won = false;
    // Each run gets a new game, but all of them share the one flag: once a test sets it, a game
    // started later is won from its first moment.
    minigames::MiniGameTypeRegistration painter{minigames::mini_game_painter,
                                                [this] { return std::make_unique<WonOnDemand>(won); },
                                                [] { return std::make_shared<minigames::MiniGameSettingsBase>(); }};
    shell::ScreenMakerRegistration maker{shell::screen_data_mini_game, flow::minigame_screen_maker()};
    std::unique_ptr<korvo::test::TestGame> app;
    std::shared_ptr<korvo::engine::BasicScreen> level_screen;
    std::unique_ptr<level::GameDesktop> desktop;
    std::vector<bool> reports;

    DesktopMiniGame()
    {
        // Both files are written here, before open_level() starts the app. The entry painter_0 is
        // the id that run() passes with every type.
        write("data/logic/levels/mini_games.xml", "<mini_games><painter_0/></mini_games>");
        write("levels/empty.xml", "<root><level prize=\"1\"><results-default result_default=\"0\" "
                                  "result_default_delta=\"0\"/><play_params play_mode=\"by_title\"/>"
                                  "<window0 position=\"0;0\" dimensions=\"1024;768\"/></level></root>");
    }
    // The desktop was given a raw pointer to the screen's control and another to the session, so
    // it goes first, then this hold on the screen; the app follows with the members.
    ~DesktopMiniGame() override
    {
        desktop.reset();
        level_screen.reset();
    }
    // Must come before run() and host(), which use the desktop and the app without a null check. A
    // plain screen is pushed to lend the desktop its control, since the desktop here is built by
    // hand and not by a screen of its own.
    void open_level()
    {
        app = start();
        app->step();
        level_screen = std::make_shared<korvo::engine::BasicScreen>();
        shell::push_modal_screen(level_screen);
        steps(2);
        const shell::GameScreenData data(std::make_shared<const shell::LevelPath>(shell::LevelPath{{}, "levels/empty", "empty"}));
        desktop = std::make_unique<level::GameDesktop>(&level_screen->control(), data,
                                                     &shell::session_controller()->session());
        desktop->set_level(data);
        steps(1);
    }
    // The outcome arrives through the callback, perhaps many frames later. Reports are appended
    // and never cleared, so a test's second run adds to the first one's answer.
    void run(const std::string& type)
    {
        desktop->send_packet(logic::GameAction(
            logic::game_action_run_mini_game,
            std::make_shared<logic::GameActionRunMiniGame>(type, "painter_0", [this](bool w) { reports.push_back(w); })));
        steps(3);
    }
    // Looks at the top of the stack only: null means that it is empty or that another screen is on
    // top, even if a host lies beneath. The pointer owns nothing, so ask again after stepping
    // frames.
    flow::MiniGameScreen* host() const
    {
        auto& stack = app->game_screen_system()->stack();
        return stack.empty() ? nullptr : dynamic_cast<flow::MiniGameScreen*>(stack.back().get());
    }
    void steps(int n) { app->steps(n); }
};

TEST_F(DesktopMiniGame, ClosedReportsFalseWonReportsTrueAndTheLevelGoesOnAfter)
{
    open_level();
    ASSERT_FALSE(desktop->game_paused());

    run("painter");
    ASSERT_NE(host(), nullptr) << "the run action opens the host over the level";
    EXPECT_EQ(host()->mini_game_type(), minigames::mini_game_painter);
    EXPECT_TRUE(desktop->game_paused()) << "the level waits under the mini-game";
    host()->on_close_button();
    steps(3);
    EXPECT_EQ(host(), nullptr);
    // Comparing the whole list also proves that closing reports once: a second false would fail
    // here.
    EXPECT_EQ(reports, std::vector<bool>{false});
    EXPECT_FALSE(desktop->game_paused()) << "the level goes on once the screen has left";

    run("painter");
    ASSERT_NE(host(), nullptr);
    // Set only after the host is open, so the win happens during play. Within two frames the
    // completion screen must be on top, where host() would give null; hence the direct cast below.
    won = true;
    steps(2);
    auto* complete = dynamic_cast<flow::MiniGameCompleteScreen*>(app->game_screen_system()->stack().back().get());
    ASSERT_NE(complete, nullptr);
    complete->on_forward();
    steps(3);
    EXPECT_EQ(host(), nullptr);
    // The false is left from the closed run; the win adds just the one true.
    EXPECT_EQ(reports, (std::vector<bool>{false, true}));
    EXPECT_FALSE(desktop->game_paused());
}

TEST_F(DesktopMiniGame, ATypeNoGameAnswersToOpensNothing)
{
    open_level();
    korvo::test::LogCapture log;
    // The id painter_0 is the same as in the good runs, so the unregistered type alone is what
    // stops the start.
    run("chess");
    EXPECT_EQ(host(), nullptr);
    EXPECT_FALSE(desktop->game_paused());
    // Not even false is reported: the callback stays uncalled when nothing opens.
    EXPECT_TRUE(reports.empty());
    EXPECT_NE(log.text().find("chess"), std::string::npos) << log.text();
}

// A message about one of the level's objects shows the object's look beside its text;
// one about an object the level lacks shows its text alone.
TEST_F(DesktopMiniGame, AMessageAboutAnObjectShowsTheObjectsLook)
{
    open_level();
    korvo::test::ObjectImages images;
    // The box is 12 pixels wide, the width expected of the picture in the message below.
    const auto box = korvo::test::show_box(*desktop, images, {{100.f, 100.f}, 12});
    for (const char* name : {"box_kind", "no_such_kind"}) {
        SCOPED_TRACE(name);
        korvo::test::LogCapture log;
        auto message = std::make_shared<logic::GameMessage>();
        message->obj_for_image_id = korvo::StrDup(name);
        message->text_skin_path = "menu/GameMessageScreen/text";
        desktop->send_packet(logic::GameAction(logic::game_action_show_message,
                                               std::make_shared<logic::GameActionData_ShowMessage>(message)));
        steps(3);
        auto* shown = dynamic_cast<flow::GameMessageScreen*>(app->game_screen_system()->top().get());
        ASSERT_NE(shown, nullptr);
        if (std::string(name) == "box_kind") {
            ASSERT_NE(shown->image(), nullptr);
            EXPECT_EQ(shown->image()->GetWidth(), 12);
        } else {
            EXPECT_EQ(shown->image(), nullptr);
        }
        // Closes this pass's message, so that the top screen in the next pass cannot be the one
        // left from the first, which has a picture.
        shell::pop_screen();
        steps(3);
    }
}

} // namespace

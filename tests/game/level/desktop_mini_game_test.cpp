// The mini-game preparation given a stand-in for the desktop: the level's game is held
// while the mini-game is up and let go when its screen leaves, and a preparation that
// has gone (its desktop with it) is not called back by a screen that outlives it.
#include "base/log_capture.h"
#include "game/flow/minigame_host/minigame_registry.h"
#include "game/flow/minigame_host/minigame_screen.h"
#include "game/level/desktop/mini_game_preparation.h"
#include "game/logic/objects/game_action.h"
#include "game/minigames/frame/mini_game.h"
#include "game/minigames/frame/mini_game_factory.h"
#include "game/shell/game_app_fixture.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/screen_data.h"
#include "game/shell/screen_factory.h"
#include "game/shell/session_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace level = korvo::game::level;
namespace shell = korvo::game::shell;
namespace flow = korvo::game::flow;
namespace minigames = korvo::game::minigames;
namespace logic = korvo::game::logic;

namespace {

class NeverWon : public minigames::MiniGameBase {
public:
    void create(const SettingsPtr&, const PrecomputePtr&) override {}
    void draw(fw::Graphics&) override {}
    bool complete() override { return false; }

protected:
    void on_update(float) override {}
    void on_select_press() override {}
    void on_select_release() override {}
    void on_context_press() override {}
    void on_context_release() override {}
};

// What the desktop would do, counted: the screen goes on the stack.
struct FakeDesktop : level::MiniGameHost {
    void show_mini_game_screen(const std::shared_ptr<korvo::screens::Screen>& screen) override
    {
        ++shown;
        shell::push_modal_screen(screen);
    }
    void hold_level_game() override { ++holds; }
    void release_level_game() override { ++releases; }
    int shown = 0, holds = 0, releases = 0;
};

struct MiniGamePreparationTest : korvo::test::GameFixture {
    flow::MiniGamesRegistryReset registry;
    minigames::MiniGameTypeRegistration painter{minigames::mini_game_painter,
                                                [] { return std::make_unique<NeverWon>(); },
                                                [] { return std::make_shared<minigames::MiniGameSettingsBase>(); }};
    shell::ScreenMakerRegistration maker{shell::screen_data_mini_game, flow::minigame_screen_maker()};
    std::unique_ptr<korvo::test::TestGame> app;
    FakeDesktop desktop;
    std::unique_ptr<level::MiniGamePreparation> mini = std::make_unique<level::MiniGamePreparation>(desktop);
    std::vector<bool> reports;

    MiniGamePreparationTest()
    {
        write("data/logic/levels/mini_games.xml", "<mini_games><painter_0/></mini_games>");
        app = start();
        app->step();
    }
    logic::GameAction run_action(const std::string& type)
    {
        return logic::GameAction(
            logic::game_action_run_mini_game,
            std::make_shared<logic::GameActionRunMiniGame>(type, "painter_0", [this](bool w) { reports.push_back(w); }));
    }
    flow::MiniGameScreen* host() const
    {
        auto& stack = app->game_screen_system()->stack();
        return stack.empty() ? nullptr : dynamic_cast<flow::MiniGameScreen*>(stack.back().get());
    }
    void steps(int n) { app->steps(n); }
};

TEST_F(MiniGamePreparationTest, TheLevelWaitsWhileTheMiniGameIsUpAndGoesOnWhenItLeaves)
{
    mini->run_mini_game(run_action("painter"));
    steps(3);
    ASSERT_NE(host(), nullptr);
    EXPECT_EQ(1, desktop.shown);
    EXPECT_EQ(1, desktop.holds);
    EXPECT_EQ(0, desktop.releases) << "not before the screen has left";
    host()->on_close_button();
    steps(3);
    EXPECT_EQ(host(), nullptr);
    EXPECT_EQ(1, desktop.releases);
    EXPECT_EQ(reports, std::vector<bool>{false});
}

TEST_F(MiniGamePreparationTest, AScreenThatOutlivesThePreparationCallsNothingBack)
{
    mini->run_mini_game(run_action("painter"));
    steps(3);
    ASSERT_NE(host(), nullptr);
    mini.reset(); // the level's desktop has gone under the mini-game
    host()->on_close_button();
    steps(3);
    EXPECT_EQ(host(), nullptr);
    EXPECT_EQ(0, desktop.releases);
    EXPECT_TRUE(reports.empty());
}

TEST_F(MiniGamePreparationTest, OnlyTheRunActionOfAKnownGameOpensAScreen)
{
    korvo::test::LogCapture log;
    mini->run_mini_game(run_action("chess"));
    mini->run_mini_game(logic::GameAction(logic::game_action_run_mini_game));
    mini->run_mini_game(logic::GameAction(logic::game_action_load_mini_game));
    steps(3);
    EXPECT_EQ(host(), nullptr);
    EXPECT_EQ(0, desktop.shown);
    EXPECT_EQ(0, desktop.holds);
}

// Announced games and dialogs: the application's creator hears of each; those kept are
// listed, the same game kept twice twice, until a run takes one out; the level's reset
// withdraws what is still listed.
TEST_F(MiniGamePreparationTest, KeptAnnouncementsAreListedUntilTheirGameRunsOrTheLevelIsReset)
{
    const auto load = [](const char* id, int keep) {
        return logic::GameAction(logic::game_action_load_mini_game,
                                 std::make_shared<logic::GameActionLoadMiniGame>("painter", id, keep));
    };
    const auto dialog = [](const char* id, bool keep) {
        return logic::GameAction(logic::game_action_load_dialog,
                                 std::make_shared<logic::GameActionData_LoadDialog>(id, keep));
    };
    const auto& creator = shell::screens_background_creator();
    const std::size_t entries_before = creator.entries().size();
    korvo::test::LogCapture log; // the dialogs' records are not in this program's story
    mini->preload_mini_game(load("painter_0", 1));
    mini->preload_mini_game(load("painter_0", 1));
    mini->preload_mini_game(load("painter_1", 0));
    mini->preload_dialog(dialog("hello", true));
    mini->preload_dialog(dialog("bye", false));
    mini->preload_mini_game(logic::GameAction(logic::game_action_load_mini_game)); // no payload: nothing
    EXPECT_EQ(mini->preloaded_mini_games().size(), 3u) << "two of painter_0 and the kept dialog";
    EXPECT_EQ(creator.entries().size(), entries_before + 4) << "every announcement is registered";

    mini->run_mini_game(run_action("painter"));
    steps(3);
    ASSERT_NE(host(), nullptr);
    EXPECT_EQ(mini->preloaded_mini_games().size(), 2u) << "the run took one painter_0 out";
    host()->on_close_button();
    steps(3);

    mini->cancel_preloaded();
    EXPECT_TRUE(mini->preloaded_mini_games().empty());
    // What was kept is withdrawn; what was not kept waits for its screen.
    EXPECT_EQ(creator.entries().size(), entries_before + 2);
}

} // namespace

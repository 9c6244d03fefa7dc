// The level's screen: its desktop comes with its resources, a lost focus pauses the
// level, a failed mission offers the restart that restarts, and leaving a failed level
// or the break menu's Exit goes back to the main menu.
#include "desktop_fixture.h"

#include "base/log_capture.h"
#include "game/level/game_screen.h"
#include "game/logic/tasklist/mission.h"
#include "game/shell/screen_factory.h"

#include <functional>

namespace {

using namespace korvo::test;

struct LevelScreen : LevelDesktop {
    std::shared_ptr<gui::GameScreen> push_level(const gui::GameScreenData& data)
    {
        auto screen = std::make_shared<gui::GameScreen>(data);
        app->screen_system()->push(screen);
        step();
        step();
        return screen;
    }
    // The named screens the level asks for, with the last request of each kept.
    gui::ScreenPtr made(const gui::ScreenRequest& r)
    {
        requests.push_back(r);
        screens_made.push_back(std::make_shared<korvo::engine::BasicScreen>());
        return screens_made.back();
    }
    std::vector<gui::ScreenRequest> requests;
    std::vector<gui::ScreenPtr> screens_made;
    gui::NamedScreenRegistration failed{gui::screen_mission_failed, [this](const auto& r) { return made(r); }};
    gui::NamedScreenRegistration pause{gui::screen_game_pause, [this](const auto& r) { return made(r); }};
    gui::NamedScreenRegistration game_break{gui::screen_game_break, [this](const auto& r) { return made(r); }};
};

TEST_F(LevelScreen, TheDesktopComesWithTheScreensResourcesAndTheLevelStarts)
{
    auto screen = push_level(level_data());
    ASSERT_NE(screen->desktop(), nullptr);
    EXPECT_EQ(screen->resource_group(), "game_screen_empty");
    EXPECT_TRUE(screen->desktop()->level_started());
    EXPECT_EQ(gui::screen_of_desktop(screen->desktop().get()), screen.get());
}

TEST_F(LevelScreen, AFailedMissionWithoutAFailedNotifyOffersTheRestartThatRestarts)
{
    auto screen = push_level(level_data());
    ASSERT_NE(screen->desktop(), nullptr);
    LogCapture log;
    screen->desktop()->game().mission()->set_state_3();
    step();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].name, gui::screen_mission_failed);
    EXPECT_TRUE(screen->desktop()->game_paused());

    requests[0].on_button(gui::named_button_continue);
    step();
    step();
    EXPECT_TRUE(screen->is_in_system()) << "the restart keeps the level's screen";
    EXPECT_TRUE(screen->desktop()->level_started());
    EXPECT_EQ(screen->desktop()->game().mission()->state(), logic::Mission::in_progress);
    EXPECT_FALSE(screen->desktop()->game_paused());
}

// Leaving a failed level goes back to the main menu as the break menu's Exit does: the
// level and the map it was opened from both go. Left on the map, the player faced a
// screen that waited for the failed level it still counted as current.
TEST_F(LevelScreen, LeavingAfterAFailedMissionLeavesTheLevelAndItsMapForTheMenu)
{
    auto menu = std::make_shared<korvo::engine::BasicScreen>();
    auto map = std::make_shared<korvo::engine::BasicScreen>();
    app->screen_system()->push(menu);
    app->screen_system()->push(map);
    auto screen = push_level(level_data());
    screen->desktop()->game().mission()->set_state_3();
    step();
    ASSERT_EQ(requests.size(), 1u);
    requests[0].on_button(gui::named_button_exit);
    step();
    step();
    EXPECT_FALSE(screen->is_in_system());
    EXPECT_FALSE(map->is_in_system()) << "the map the level was opened from";
    EXPECT_TRUE(menu->is_in_system());
}

// The break menu's Exit leaves the level for the main menu: the level and the map it was
// opened from both go, and the menu under them stays. Left on the map, the player would
// face a screen that waits for the level it still counts as current.
TEST_F(LevelScreen, TheBreakMenusExitLeavesTheLevelAndItsMapForTheMenu)
{
    auto menu = std::make_shared<korvo::engine::BasicScreen>();
    auto map = std::make_shared<korvo::engine::BasicScreen>();
    app->screen_system()->push(menu);
    app->screen_system()->push(map);
    auto screen = push_level(level_data());
    screen->show_break();
    step();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].name, gui::screen_game_break);
    requests[0].on_button(gui::named_button_exit);
    step();
    step();
    EXPECT_FALSE(screen->is_in_system());
    EXPECT_FALSE(map->is_in_system()) << "the map the level was opened from";
    EXPECT_TRUE(menu->is_in_system());
}

// The pause screen closes itself when the player goes on; the level then plays on under
// it. Popped once more, the level itself went, and the player was left on the map.
TEST_F(LevelScreen, GoingOnFromThePauseKeepsTheLevel)
{
    auto screen = push_level(level_data());
    screen->show_pause();
    step();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(screens_made.size(), 1u);
    screens_made[0]->close(); // as the pause does before it reports
    requests[0].on_button(gui::named_button_continue);
    step();
    step();
    EXPECT_TRUE(screen->is_in_system());
    EXPECT_FALSE(screens_made[0]->is_in_system());
    EXPECT_FALSE(screen->desktop()->game_paused());
}

TEST_F(LevelScreen, APauseAlreadyTakenPushesNoSecondPauseScreen)
{
    auto screen = push_level(level_data());
    screen->show_pause();
    screen->show_pause();
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_TRUE(screen->desktop()->game_paused());
}

} // namespace

// A level on its screen from start to end: the start-dialog hook runs on the screen's
// first step, so a new level's opening dialog goes then (and a restored one's never);
// a completed level shows the complete screen, whose continue leaves the level.
#include "desktop_fixture.h"

#include "base/log_capture.h"
#include "game/flow/level_complete_screen.h"
#include "game/level/game_screen.h"
#include "engine/gui/text_button.h"
#include "game/logic/tasklist/mission.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

using namespace korvo::test;

struct LevelFlowScreen : LevelDesktop {
    LevelFlowScreen()
    {
        std::filesystem::create_directories("levels");
        std::ofstream("levels/intro.xml") << "<root><level prize=\"1\" start_dialog_id=\"hello\"><results-default "
                                             "result_default=\"0\" result_default_delta=\"0\"/><play_params "
                                             "play_mode=\"by_title\"/><window0 position=\"0;0\" "
                                             "dimensions=\"1024;768\"/></level></root>";
    }
    std::shared_ptr<gui::GameScreen> push_level(const gui::GameScreenData& data)
    {
        auto screen = std::make_shared<gui::GameScreen>(data, session.get());
        app->screen_system()->push(screen);
        return screen;
    }
    long dialogs() const { return std::count(seen.begin(), seen.end(), logic::game_action_start_dialog); }
};

TEST_F(LevelFlowScreen, TheOpeningDialogGoesOnTheScreensFirstStepAndNeverForARestoredLevel)
{
    LogCapture log; // the dialog screen itself cannot be made here
    auto screen = push_level(level_data("intro", "levels/intro"));
    step(); // the screen is pushed and its resources are ready
    ASSERT_NE(screen->desktop(), nullptr);
    for (int frame = 0; frame < 3; ++frame)
        step();
    EXPECT_EQ(dialogs(), 1) << "once, after the hook said the screen may show it";

    // Left in progress, the level is saved; coming back restores it without the dialog.
    app->screen_system()->pop_top();
    step();
    screen.reset();
    seen.clear();
    auto again = push_level(level_data("intro", "levels/intro"));
    for (int frame = 0; frame < 4; ++frame)
        step();
    ASSERT_NE(again->desktop(), nullptr);
    EXPECT_FALSE(again->desktop()->new_level());
    EXPECT_EQ(dialogs(), 0);
    // The level's screen goes while the session it plays in still stands.
    app->screen_system()->pop_top();
    step();
}

TEST_F(LevelFlowScreen, ACompletedLevelShowsTheCompleteScreenWhoseContinueLeavesTheLevel)
{
    LogCapture log;
    gui::GameScreenData data = level_data();
    int completed = 0, left = 0;
    data.set_level_complete_notify([&] { ++completed; });
    data.set_leave_notify([&] { ++left; });
    auto screen = push_level(data);
    step();
    step();
    ASSERT_NE(screen->desktop(), nullptr);
    screen->desktop()->game().mission()->do_complete();
    for (int frame = 0; frame < 3; ++frame)
        step();
    EXPECT_EQ(completed, 1);
    auto* complete = dynamic_cast<gui::LevelCompleteScreen*>(app->screen_system()->top().get());
    ASSERT_NE(complete, nullptr) << "the complete screen is on top";
    EXPECT_TRUE(screen->desktop()->game_paused());
    EXPECT_EQ(complete->bonus_rows().size(), 1u) << "the prize only: no bonus was earned";
    ASSERT_NE(complete->button("restart"), nullptr);
    EXPECT_TRUE(complete->button("restart")->is_visible()) << "the level can be played again from here";

    complete->click("continue");
    for (int frame = 0; frame < 3; ++frame)
        step();
    EXPECT_EQ(left, 1);
    EXPECT_FALSE(screen->is_in_system()) << "the complete screen and the level's screen are gone";
    EXPECT_EQ(completed, 1);
}

} // namespace

namespace {

using namespace korvo::test;

// The preload of the level's sounds installed for one test, none again afterwards.
struct SoundPreloadInstalled {
    SoundPreloadInstalled() { gui::install_level_sound_preload(); }
    ~SoundPreloadInstalled() { gui::GameScreenData::set_marking_loaded_hook({}); }
};

TEST_F(LevelFlowScreen, TheLevelsAmbientSoundsAreLoadedWhileItsScreenDataLoads)
{
    std::filesystem::create_directories("data/sound/game/amb");
    std::ofstream("data/sound/game/amb/intro.xml")
        << "<root><sounds><sound fname=\"wind\" looped=\"true\"/></sounds></root>";
    // There is no wind sound: the attempt to load it is what tells that it was asked for.
    const auto asks_for_wind = [&] {
        LogCapture log;
        gui::GameScreenData data = level_data("intro", "levels/intro");
        data.load();
        return log.text().find("data/sound/game/amb/wind") != std::string::npos;
    };
    EXPECT_FALSE(asks_for_wind()) << "nothing preloads without the level's screens";
    SoundPreloadInstalled preload;
    EXPECT_TRUE(asks_for_wind());
}

} // namespace

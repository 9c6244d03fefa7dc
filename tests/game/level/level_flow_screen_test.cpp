// A level on its screen from start to end: the start-dialog hook runs on the screen's
// first step, so a new level's opening dialog goes then (and a restored one's never);
// a completed level shows the complete screen, whose continue leaves the level.
#include "desktop_fixture.h"
#include "game/level/desktop/level_end.h"

#include "base/log_capture.h"
#include "game/flow/level_complete_screen.h"
#include "game/level/game_screen.h"
#include "game/level/level_sounds.h"
#include "game/logic/data/obj_data.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/level/level_marking_data.h"
#include "data_access/placeholder_wav.h"
#include "engine/sound.h"
#include "framework/sound_manager.h"
#include "engine/app.h"
#include "resources/group_resource_manager.h"
#include "engine/gui/text_button.h"
#include "game/logic/tasklist/mission.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace flow = korvo::game::flow;

namespace level = korvo::game::level;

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
    std::shared_ptr<level::GameScreen> push_level(const shell::GameScreenData& data)
    {
        auto screen = std::make_shared<level::GameScreen>(data, session.get());
        app->screen_system()->push(screen);
        return screen;
    }
    // Pops what a test left above the fixture's screen: the level's screen goes before
    // the session it plays in.
    void leave_screens()
    {
        for (int n = 0; n < 8 && app->screen_system()->top() != screen; ++n) {
            app->screen_system()->pop_top();
            step();
        }
    }
    struct LeaveScreens {
        ~LeaveScreens() { test.leave_screens(); }
        LevelFlowScreen& test;
    };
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
    shell::GameScreenData data = level_data();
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
    auto* complete = dynamic_cast<flow::LevelCompleteScreen*>(app->screen_system()->top().get());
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
    SoundPreloadInstalled() { level::install_level_sound_preload(); }
    ~SoundPreloadInstalled() { shell::GameScreenData::set_marking_loaded_hook({}); }
};

TEST_F(LevelFlowScreen, TheLevelsAmbientSoundsAreLoadedWhileItsScreenDataLoads)
{
    std::filesystem::create_directories("data/sound/game/amb");
    std::ofstream("data/sound/game/amb/intro.xml")
        << "<root><sounds><sound fname=\"wind\" looped=\"true\"/></sounds></root>";
    // There is no wind sound: the attempt to load it is what tells that it was asked for.
    const auto asks_for_wind = [&] {
        LogCapture log;
        shell::GameScreenData data = level_data("intro", "levels/intro");
        data.load();
        return log.text().find("data/sound/game/amb/wind") != std::string::npos;
    };
    EXPECT_FALSE(asks_for_wind()) << "nothing preloads without the level's screens";
    SoundPreloadInstalled preload;
    EXPECT_TRUE(asks_for_wind());
}

} // namespace

namespace {

using namespace korvo::test;

// A sound manager without a device in place of the application's, for one test.
struct CountedSounds {
    std::shared_ptr<fw::SoundManager> manager = std::make_shared<fw::SoundManager>(false);
    korvo::engine::SoundManagerGuard guard{manager};
};

void write_sound(const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(korvo::engine::write_placeholder_wav(path + ".wav")) << path;
}

// Everything the level plays is on hand from its start: the loading screen read the
// files, and a frame of play reads none, whatever the player does.
TEST_F(LevelFlowScreen, NoSoundIsFirstLoadedDuringAPlayedLevel)
{
    for (const char* sound : {"data/sound/game/bad_click_0", "data/sound/game/bad_click_1", "data/sound/game/foul",
                              "data/sound/game/compound_obj_changed", "data/sound/game/light_source_changed",
                              "data/sound/game/dyn_obj_unlock", "data/sound/game/tip",
                              "data/sound/game/game_level_complete_0"})
        write_sound(sound);
    SoundPreloadInstalled preload;
    CountedSounds sounds;
    LogCapture log; // the bare level's missing parts
    auto screen = push_level(level_data());
    const LeaveScreens leave{*this};
    step();
    step();
    ASSERT_NE(screen->desktop(), nullptr);
    level::GameDesktop& level = *screen->desktop();
    ASSERT_TRUE(level.level_started());
    const int read_while_loading = sounds.manager->files_read();
    EXPECT_GE(read_while_loading, 8) << "the level's sounds came with the level";

    // What the player's play makes the level play, a frame each.
    const std::vector<std::pair<const char*, std::function<void()>>> plays = {
        {"a click on nothing", [&] { click(500, 400); }},
        {"a bad click",
         [&] {
             level.send_packet(logic::GameAction(logic::game_action_bad_click,
                                                 std::make_shared<logic::GameActionData_BadClick>()));
         }},
        {"a foul", [&] { level.send_packet(logic::GameAction(logic::game_action_foul)); }},
        {"a compound object changed",
         [&] { level.send_packet(logic::GameAction(logic::game_action_compound_obj_changed)); }},
        {"a light source switched",
         [&] { level.send_packet(logic::GameAction(logic::game_action_light_source_changed)); }},
        {"the level completed", [&] { level.game().mission()->do_complete(); }},
    };
    int frames = 0;
    for (const auto& [what, play] : plays) {
        SCOPED_TRACE(what);
        const int before = sounds.manager->files_read();
        play();
        step();
        ++frames;
        EXPECT_EQ(sounds.manager->files_read(), before) << "a sound was read during frame " << frames;
    }
    for (int frame = 0; frame < 3; ++frame) {
        step();
        EXPECT_EQ(sounds.manager->files_read(), read_while_loading) << "the level's end";
    }
    EXPECT_TRUE(level.level_end().complete_screen_shown());
}

// The click, take and reaction sounds of every state of the level's dynamic objects are
// read before play; a record without a name is skipped, and one the catalogue does not
// know is reported and does not stop the others.
TEST_F(LevelFlowScreen, TheSoundsOfTheLevelsDynamicObjectsAreReadBeforePlay)
{
    write_sound("data/sound/game/Objects/Reactions/event_click/chest_closed");
    write_sound("data/sound/game/Objects/Reactions/event_take/chest_open");
    auto data = std::make_shared<logic::ObjsDataManager::Data>();
    auto chest = std::make_shared<logic::ObjData>(logic::obj_kind_dynamic);
    chest->states = {logic::ObjState(korvo::StrDup("chest_closed")), logic::ObjState(korvo::StrDup("chest_open"))};
    data->objs[korvo::StrDup("chest")] = chest;
    const logic::ObjsDataManager catalogue(data);
    logic::LevelMarkingData marking;
    for (const char* name : {"", "ghost", "chest"}) {
        logic::DynObjInfo info;
        info.name = korvo::StrDup(name);
        marking.dyn_objs().push_back(info);
    }
    CountedSounds sounds;
    LogCapture log;
    level::preload_dyn_objs_sounds(marking, catalogue);
    EXPECT_EQ(sounds.manager->files_read(), 2);
    EXPECT_NE(log.text().find("obj_data"), std::string::npos) << "the unknown kind";
    korvo::engine::play_sound_file("data/sound/game/Objects/Reactions/event_take/chest_open", false, false);
    EXPECT_EQ(sounds.manager->files_read(), 2) << "playing it reads nothing more";
}

} // namespace

namespace {

using namespace korvo::test;

// A level left gives back what it loaded: its group is wanted no more, so once the cache
// needed the room and let the level's records go, nothing loads them again when the
// next screen's loading sets the cache's loaders to work, and the cache holds as much as
// before the level.
TEST_F(LevelFlowScreen, ALevelLeftLeavesTheCacheAsItWasBeforeTheLevel)
{
    for (const char* sound : {"data/sound/game/bad_click_0", "data/sound/game/foul", "data/sound/game/tip"})
        write_sound(sound);
    SoundPreloadInstalled preload;
    CountedSounds sounds;
    LogCapture log;
    korvo::resources::GroupResourceManager* cache = korvo::engine::grm();
    ASSERT_NE(cache, nullptr);
    // A cache short of room lets go of everything nothing holds at its next clean.
    const auto clean_all = [cache] {
        cache->set_threshold(korvo::resources::request_unload, 0);
        cache->clean_memory();
        cache->set_threshold(korvo::resources::request_unload, std::int64_t(1) << 40);
    };
    clean_all();
    const std::size_t before = cache->loaded_count();
    {
        auto screen = push_level(level_data());
        const LeaveScreens leave{*this};
        step();
        step();
        ASSERT_NE(screen->desktop(), nullptr);
        ASSERT_TRUE(screen->desktop()->level_started());
        EXPECT_GE(cache->loaded_count(), before + 3) << "the level's sounds are in the cache";
    }
    step();
    clean_all();
    EXPECT_EQ(cache->loaded_count(), before);
    // The next screen's loading: the loaders look at every group still wanted.
    cache->request_group("next_screen", korvo::resources::request_load);
    // The loaders work in their own time: long enough for them to have done so.
    for (int i = 0; i < 30; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        step();
    }
    EXPECT_EQ(cache->loaded_count(), before) << "nothing of the level loaded again";
    EXPECT_EQ(sounds.manager->loaded_count(), 0);
}

} // namespace

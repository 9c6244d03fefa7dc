// The level's screen: its desktop comes with its resources, a lost focus pauses the
// level, a failed mission offers the restart that restarts (quietly, past the restart
// copy its failure used), leaving a failed level or the break menu's Exit goes back to
// the main menu, and a level lost while its ghosts are still out, when left, gives the
// player back the state of its start.
#include "desktop_fixture.h"

#include "base/log_capture.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/campaign_progress.h"
#include "game/core/campaign/profiles.h"
#include "game/flow/flow_dialogs.h"
#include "game/level/game_screen.h"
#include "game/logic/tasklist/mission.h"
#include "game/scene/scene_fixture.h"
#include "game/shell/screen_factory.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace flow = korvo::game::flow;

namespace level = korvo::game::level;

namespace {

using namespace korvo::test;
namespace fs = std::filesystem;

struct LevelScreen : LevelDesktop {
    // The level's screen on top, stepped until its level has started; without a session
    // the level plays in the game's own, which this application has not.
    std::shared_ptr<level::GameScreen> push_level(const shell::GameScreenData& data,
                                                  core::Session* in_session = nullptr)
    {
        auto screen = std::make_shared<level::GameScreen>(data, in_session);
        app->screen_system()->push(screen);
        step();
        step();
        // A level played before in the same test loads its pictures anew: a few more frames.
        for (int i = 0; i < 200 && !screen->desktop(); ++i)
            step();
        return screen;
    }
    // The named screens the level asks for, with the last request of each kept.
    shell::ScreenPtr made(const shell::ScreenRequest& r)
    {
        requests.push_back(r);
        screens_made.push_back(std::make_shared<korvo::engine::BasicScreen>());
        return screens_made.back();
    }
    std::vector<shell::ScreenRequest> requests;
    std::vector<shell::ScreenPtr> screens_made;
    shell::NamedScreenRegistration failed{shell::screen_mission_failed, [this](const auto& r) { return made(r); }};
    shell::NamedScreenRegistration pause{shell::screen_game_pause, [this](const auto& r) { return made(r); }};
    shell::NamedScreenRegistration game_break{shell::screen_game_break, [this](const auto& r) { return made(r); }};
};

TEST_F(LevelScreen, TheDesktopComesWithTheScreensResourcesAndTheLevelStarts)
{
    auto screen = push_level(level_data());
    ASSERT_NE(screen->desktop(), nullptr);
    EXPECT_EQ(screen->resource_group(), "game_screen_empty");
    EXPECT_TRUE(screen->desktop()->level_started());
    EXPECT_EQ(level::screen_of_desktop(screen->desktop().get()), screen.get());
}

TEST_F(LevelScreen, AFailedMissionWithoutAFailedNotifyOffersTheRestartThatRestarts)
{
    auto screen = push_level(level_data());
    ASSERT_NE(screen->desktop(), nullptr);
    LogCapture log;
    screen->desktop()->game().mission()->set_state_3();
    step();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].name, shell::screen_mission_failed);
    EXPECT_TRUE(screen->desktop()->game_paused());

    requests[0].on_button(shell::named_button_continue);
    step();
    step();
    EXPECT_TRUE(screen->is_in_system()) << "the restart keeps the level's screen";
    EXPECT_TRUE(screen->desktop()->level_started());
    EXPECT_EQ(screen->desktop()->game().mission()->state(), logic::Mission::in_progress);
    EXPECT_FALSE(screen->desktop()->game_paused());
}

// The lines of a log that report a failed check or an error.
std::vector<std::string> error_lines(const std::string& log)
{
    std::vector<std::string> found;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.find("EXPECT: ") != std::string::npos || line.find("] error: ") != std::string::npos)
            found.push_back(line);
    return found;
}

// The failed screen's Restart of a player's level begins it from its start and logs no
// more than the HUD's restart of the same level does (the bare test level's own start
// logs its missing parts every time): the failure has already put the player's data back
// from the level's restart copy, and the restart asked for that used copy again and
// logged its absence every time. The level made a new copy as it began anew, which the
// HUD's restart then uses.
TEST_F(LevelScreen, AFailedLevelsRestartBeginsItAnewLoggingNoMoreThanAPlainRestart)
{
    auto screen = push_level(level_data(), session.get());
    const std::string restart_copy = session->level_restart_folder(korvo::StrDup("empty")) + "/player_data.dat";
    ASSERT_TRUE(fs::exists(restart_copy));
    std::vector<std::string> restart_after_failure_errors;
    {
        LogCapture log;
        screen->desktop()->game().mission()->set_state_3();
        step();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_FALSE(fs::exists(restart_copy)) << "the failure has used the copy";
        requests[0].on_button(shell::named_button_continue);
        step();
        step();
        restart_after_failure_errors = error_lines(log.text());
    }
    EXPECT_TRUE(screen->is_in_system());
    EXPECT_TRUE(screen->desktop()->level_started());
    EXPECT_EQ(screen->desktop()->game().mission()->state(), logic::Mission::in_progress);
    ASSERT_TRUE(fs::exists(restart_copy)) << "the level's new start keeps its own copy";

    LogCapture log;
    screen->desktop()->restart_level(); // as the HUD's confirmed restart
    step();
    step();
    EXPECT_TRUE(screen->desktop()->level_started());
    EXPECT_EQ(restart_after_failure_errors, error_lines(log.text()));
    screen->close(); // while the session it saves to is there
    step();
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
    requests[0].on_button(shell::named_button_exit);
    step();
    step();
    EXPECT_FALSE(screen->is_in_system());
    EXPECT_FALSE(map->is_in_system()) << "the map the level was opened from";
    EXPECT_TRUE(menu->is_in_system());
}

// The break menu's Exit leaves the level for the main menu: the level and the map it was
// opened from both go, and the menu under them stays. Left on the map, the player would
// face a screen that waits for the level it still counts as current.
// The break menu asked for while it is up already (its key, the HUD's menu under it)
// comes once, and its Continue lets the level go on.
TEST_F(LevelScreen, TheBreakMenuIsNotShownOverItselfAndItsContinueResumesTheLevel)
{
    LogCapture log; // the break menu's looks are not in this skin
    int breaks = 0;
    const shell::NamedScreenRegistration real_break{shell::screen_game_break, [&](const shell::ScreenRequest& r) {
                                                      ++breaks;
                                                      requests.push_back(r);
                                                      return flow::create_game_break_screen();
                                                  }};
    auto screen = push_level(level_data());
    ASSERT_NE(screen->desktop(), nullptr);
    screen->show_break();
    step();
    step();
    ASSERT_NE(dynamic_cast<flow::GameBreakScreen*>(app->screen_system()->top().get()), nullptr);
    screen->show_break();
    step();
    EXPECT_EQ(breaks, 1);
    ASSERT_EQ(requests.size(), 1u);
    requests[0].on_button(shell::named_button_continue);
    step();
    step();
    EXPECT_EQ(app->screen_system()->top(), screen);
    EXPECT_FALSE(screen->desktop()->game_paused());
    app->screen_system()->pop_top();
    step();
}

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
    EXPECT_EQ(requests[0].name, shell::screen_game_break);
    requests[0].on_button(shell::named_button_exit);
    step();
    step();
    EXPECT_FALSE(screen->is_in_system());
    EXPECT_FALSE(map->is_in_system()) << "the map the level was opened from";
    EXPECT_TRUE(menu->is_in_system());
}

// A level that cannot be read tells the player so over its screen, and its OK (or Enter,
// or Esc) leads back to the menu as the break menu's Exit does, leaving the player's files
// as they were. It opened as a dark scene with a HUD, and only the HUD's menu led out.
TEST_F(LevelScreen, ALevelThatCannotBeReadSaysSoAndItsOkLeadsBackToTheMenu)
{
    using Answer = std::function<void(flow::LevelUnreadableScreen&)>;
    struct Case {
        const char* what;
        Answer answer;
    };
    const Case cases[] = {
        {"its OK button", [](flow::LevelUnreadableScreen& box) { box.on_button_click(0); }},
        {"Enter", [](flow::LevelUnreadableScreen& box) { box.on_forward(); }},
        {"Esc", [](flow::LevelUnreadableScreen& box) { box.on_escape(); }},
    };
    fs::create_directories("levels");
    std::ofstream("levels/broken.xml", std::ios::binary) << "\x89\x13\xfe garbage \x01";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto menu = std::make_shared<korvo::engine::BasicScreen>();
        auto map = std::make_shared<korvo::engine::BasicScreen>();
        app->screen_system()->push(menu);
        app->screen_system()->push(map);
        const std::string player_data = session->player_path() + "/player_data.dat";
        const bool had_player_data = fs::exists(player_data);
        auto screen = push_level(level_data("broken", "levels/broken"), session.get());
        ASSERT_NE(screen->desktop(), nullptr);
        EXPECT_FALSE(screen->desktop()->game().created());
        auto* box = dynamic_cast<flow::LevelUnreadableScreen*>(app->screen_system()->top().get());
        ASSERT_NE(box, nullptr) << "the player is told";
        EXPECT_EQ(box->dialog_skin_path(), flow::LevelUnreadableScreen::node);
        EXPECT_TRUE(screen->is_in_system()) << "under the message";

        c.answer(*box);
        c.answer(*box); // a second answer changes nothing more
        step();
        step();
        EXPECT_FALSE(screen->is_in_system());
        EXPECT_FALSE(map->is_in_system()) << "the map the level was opened from";
        EXPECT_TRUE(menu->is_in_system());
        EXPECT_EQ(app->screen_system()->top(), menu);
        EXPECT_FALSE(fs::exists(saved_game_path("broken"))) << "nothing of the level is saved";
        EXPECT_EQ(had_player_data, fs::exists(player_data));
        menu->close();
        step();
    }

    write_level("levels/broken"); // mended
    auto screen = push_level(level_data("broken", "levels/broken"), session.get());
    EXPECT_TRUE(screen->desktop()->game().created());
    EXPECT_EQ(app->screen_system()->top(), screen) << "a level that opens says nothing";
    screen->close(); // while the session it saves to is there
    step();
}

// The break menu's Options open over the menu, and closing them brings the player back
// to it with the level still paused. The menu was popped as the options opened, so
// closing them dropped the player straight into the running level.
TEST_F(LevelScreen, TheOptionsOpenedFromTheBreakMenuComeBackToIt)
{
    shell::NamedScreenRegistration options{shell::screen_options, [this](const auto& r) { return made(r); }};
    auto screen = push_level(level_data());
    screen->show_break();
    step();
    ASSERT_EQ(screens_made.size(), 1u);
    const shell::ScreenPtr menu = screens_made[0];
    requests[0].on_button(shell::named_button_options);
    step();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].name, shell::screen_options);
    EXPECT_TRUE(menu->is_in_system()) << "under the options";

    screens_made[1]->close();
    step();
    step();
    EXPECT_EQ(app->screen_system()->top(), menu);
    EXPECT_TRUE(screen->desktop()->game_paused());

    requests[0].on_button(shell::named_button_continue);
    step();
    step();
    EXPECT_FALSE(menu->is_in_system());
    EXPECT_EQ(app->screen_system()->top(), screen);
    EXPECT_FALSE(screen->desktop()->game_paused());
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
    requests[0].on_button(shell::named_button_continue);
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

const char* const ghost_skin = R"(<menu><game><interface>
  <fouls position="10,600" dimensions="200,100" p0="10;600" p1="210;600" p2="210;700">
    <ghost speed_average="40" scale_time="0.1" wait_time_min="1" wait_time_max="2" num_rows="1" time_animation="1"/>
    <ghost_big speed_average="30" num_points="4"/>
  </fouls>
</interface></game></menu>)";

// A level of the session's player whose bad clicks let ghosts loose.
struct GhostLevelScreen : LevelScreen {
    GhostLevelScreen()
    {
        make_skin(ghost_skin);
        images.images["ghost_big"] = image_of(64, 64, [](int, int) { return 0xFFFFFFFFu; });
        session->fouls().type = core::FoulsSettings::ghosts;
    }
    static std::int32_t fouls_of(const core::CampaignPlayer& player)
    {
        return player.campaign_progress()->num_fouls(logic::CampaignProgressData::location_level);
    }
    std::int32_t fouls() const { return fouls_of(*session->current_player()); }
    // The player's fouls as the profiles file holds them now.
    std::int32_t fouls_on_disk()
    {
        core::ProfilesList on_disk;
        EXPECT_TRUE(on_disk.load(session->profiles().path()));
        const core::ProfilePtr anna = on_disk.find("Anna");
        const auto player = anna ? anna->property<core::CampaignPlayer>() : nullptr;
        return player && player->campaign_progress() ? fouls_of(*player) : -1;
    }
    // Every foul the player has left taken by a ghost: the level is lost, its ghosts out.
    void lose_to_ghosts(level::GameScreen& screen)
    {
        for (std::int32_t left = fouls(); left > 0; --left)
            screen.desktop()->send_simple_packet(logic::game_action_foul);
        step();
    }

    ObjectImages images;
};

// Left while its ghosts are still out (its failed screen waits for them), a lost level
// gives the player what the failed screen's path gives: the fouls of the level's start
// for the next try, kept in the profiles file, and the campaign told of the failure, which
// drops the level's saved game. With the fouls left at none the next try was lost at once,
// and so every try after it. The level is left through the break menu's Exit, or by the
// game's close, which clears the screens.
TEST_F(GhostLevelScreen, ALevelLostWhileItsGhostsAreOutGivesBackItsFoulsWhenItIsLeft)
{
    const std::int32_t fouls_at_start = fouls();
    ASSERT_GT(fouls_at_start, 0);
    for (const bool from_break_menu : {true, false}) {
        SCOPED_TRACE(from_break_menu ? "the break menu's Exit" : "the game's close");
        int failures_told = 0;
        shell::GameScreenData data = level_data();
        data.set_level_failed_notify([&] { ++failures_told; });
        requests.clear();
        auto screen = push_level(data, session.get());
        lose_to_ghosts(*screen);
        ASSERT_EQ(fouls(), 0);
        ASSERT_EQ(screen->desktop()->game().mission()->state(), logic::Mission::failed);
        ASSERT_TRUE(screen->desktop()->has_ghosts());
        ASSERT_TRUE(requests.empty()) << "the failed screen waits for the ghosts";
        session->profiles().save(); // as any step of the campaign may meanwhile

        if (from_break_menu) {
            screen->show_break();
            step();
            ASSERT_EQ(requests.size(), 1u);
            requests[0].on_button(shell::named_button_exit);
        } else {
            app->screen_system()->clear();
        }
        step();
        step();
        EXPECT_FALSE(screen->is_in_system());
        EXPECT_EQ(fouls(), fouls_at_start);
        EXPECT_EQ(fouls_on_disk(), fouls_at_start);
        EXPECT_EQ(failures_told, 1);

        requests.clear();
        auto next_try = push_level(data, session.get());
        step();
        EXPECT_EQ(next_try->desktop()->game().mission()->state(), logic::Mission::in_progress);
        EXPECT_TRUE(requests.empty()) << "no failed screen";
        EXPECT_EQ(fouls(), fouls_at_start);
        next_try->close();
        step();
        EXPECT_EQ(failures_told, 1) << "a level in play is left without a failure";
    }
}

// The last foul and the Esc that opens the break menu come in one frame: the break pauses
// the level before its mission has stepped, so the mission still reads in progress when
// Exit is pressed. The level is lost all the same: it was saved in progress with no fouls
// left, and the next Play lost it at once, and every Play after it.
TEST_F(GhostLevelScreen, ALevelLostInTheFrameItsBreakMenuOpensIsLeftAsALostOne)
{
    const std::int32_t fouls_at_start = fouls();
    ASSERT_GT(fouls_at_start, 0);
    int failures_told = 0;
    shell::GameScreenData data = level_data();
    data.set_level_failed_notify([&] { ++failures_told; });
    auto screen = push_level(data, session.get());
    for (std::int32_t left = fouls(); left > 0; --left)
        screen->desktop()->send_simple_packet(logic::game_action_foul);
    screen->show_break();
    step();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(fouls(), 0);
    ASSERT_EQ(screen->desktop()->game().mission()->state(), logic::Mission::in_progress) << "not stepped since";

    requests[0].on_button(shell::named_button_exit);
    step();
    step();
    EXPECT_FALSE(screen->is_in_system());
    EXPECT_EQ(fouls(), fouls_at_start);
    EXPECT_EQ(fouls_on_disk(), fouls_at_start);
    EXPECT_EQ(failures_told, 1);
    EXPECT_FALSE(fs::exists(saved_game_path())) << "the lost try is not resumed";

    requests.clear();
    auto next_try = push_level(data, session.get());
    step();
    EXPECT_TRUE(next_try->desktop()->new_level());
    EXPECT_EQ(next_try->desktop()->game().mission()->state(), logic::Mission::in_progress);
    EXPECT_TRUE(requests.empty()) << "no failed screen";
    next_try->close();
    step();
}

} // namespace

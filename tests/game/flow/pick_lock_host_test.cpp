// The pick lock in its host: the screen binds the game's step, warning, click and foul
// hooks to the game packets its lessons listen to.
#include "game/flow/minigame_host_fixture.h"

#include "base/log_capture.h"
#include "game/core/campaign/session.h"
#include "game/logic/objects/game_action.h"
#include "game/minigames/pick_lock/pick_lock.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

using namespace korvo::test::mini_host;
namespace logic = korvo::game::logic;
using Key = korvo::pick_lock::PickLockKey;

namespace {

struct PickLockHost : MiniGameHostFixture {
    PickLockHost()
    {
        write("data/logic/levels/mini_games.xml",
              "<mini_games><pick_lock_0 screen_skin_name='PickLockScreen' keyhole_pos='400;300'>"
              "<PickIterations angle_xoy_0='1' depth_0='5'/></pick_lock_0></mini_games>");
    }
    void listen()
    {
        for (int id = logic::game_action_pick_lock_stage_0; id <= logic::game_action_pick_lock_foul; ++id)
            connections.push_back(session().packet_sender().subscribe(
                id, [this, id](const logic::GameAction&) { ++packets[id]; }));
    }
};

} // namespace

TEST_F(PickLockHost, TheGamesEventsBecomeItsLessonsPackets)
{
    start_game();
    listen();
    auto screen = open(minigames::mini_game_pick_lock, "pick_lock_0");
    auto* game = dynamic_cast<korvo::pick_lock::PickLock*>(screen->mini_game());
    ASSERT_NE(game, nullptr);
    // The key's first step was announced as it was made (the host makes its game once
    // with the screen and again once its resources are ready).
    EXPECT_GT(packets[logic::game_action_pick_lock_stage_0], 0);
    const korvo::pick_lock::PickLockSettings& settings = game->settings();
    struct Case {
        const char* what;
        std::function<void()> event;
        int packet;
    };
    const std::vector<Case> cases = {
        {"turning begins", [&] { settings.action_started(Key::rotation); }, logic::game_action_pick_lock_stage_0},
        {"pushing begins", [&] { settings.action_started(Key::pushing); }, logic::game_action_pick_lock_stage_1},
        {"the depth strays while turning", [&] { settings.warning(Key::rotation); },
         logic::game_action_pick_lock_warning_depth},
        {"the angle strays while pushing", [&] { settings.warning(Key::pushing); },
         logic::game_action_pick_lock_warning_angle},
        {"a step is done", [&] { settings.success(); }, logic::game_action_pick_lock_iteration_success},
        {"a foul", [&] { settings.fouled(); }, logic::game_action_pick_lock_foul},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        packets.clear();
        c.event();
        EXPECT_EQ(packets, (std::map<int, int>{{c.packet, 1}}));
    }
}

// The host alone teaches nothing: the lock's events and Help only reach the tutorial
// (whose lessons log a text they miss), and nothing comes over the game.
TEST_F(PickLockHost, TheLocksEventsAndHelpPutNothingOverTheGameWithoutTheTutorial)
{
    start_game();
    auto screen = open(minigames::mini_game_pick_lock, "pick_lock_0");
    for (int packet : {logic::game_action_pick_lock_iteration_success, logic::game_action_pick_lock_foul,
                       logic::game_action_mini_game_help}) {
        SCOPED_TRACE(packet);
        session().packet_sender().send(logic::GameAction(packet));
        steps(2);
        EXPECT_EQ(screens().stack().back(), screen) << "no lesson screen over the game";
    }
}

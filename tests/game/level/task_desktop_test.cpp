// The level's desktop and the task list: the mission completes only while nothing on the
// scene asks the level to wait (a cell, a flight, an effect answering the idle question).
#include "desktop_fixture.h"

#include "game/logic/objects/game_action.h"

#include <gtest/gtest.h>

namespace {

namespace logic = korvo::game::logic;
using korvo::test::LevelDesktop;

TEST_F(LevelDesktop, the_mission_waits_while_anything_answers_that_the_scene_is_busy)
{
    open();
    bool busy = true;
    logic::GamePacketClient scene(&session->packet_sender());
    scene.subscribe(logic::game_action_scene_idle_query, [&](const logic::GameAction& action) {
        if (busy)
            action.data<logic::GameActionData_Bool>()->value = false;
    });
    auto ask = [&] {
        auto may = std::make_shared<logic::GameActionData_Bool>(true);
        desktop->send_packet(logic::GameAction(logic::game_action_may_complete_mission, may));
        return may->value;
    };
    EXPECT_FALSE(ask()) << "a flight or a cell is still on its way";
    busy = false;
    EXPECT_TRUE(ask());

    logic::GamePacketClient rules(&session->packet_sender());
    rules.subscribe(logic::game_action_may_complete_mission,
                    [](const logic::GameAction& action) { action.data<logic::GameActionData_Bool>()->value = false; });
    EXPECT_FALSE(ask()) << "a no from the level's rules stands";
}

} // namespace

// The level's desktop and the task list: the mission completes only while nothing on the
// scene asks the level to wait (a cell, a flight, an effect answering the idle question),
// and an installed part's flight that cannot start holds nothing back.
#include "desktop_fixture.h"

#include "game/level/tasks/compound_part_flight.h"
#include "game/logic/data/obj_reaction.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/kinds.h"
#include "game/scene/game_interface.h"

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


namespace {

namespace gui = korvo::game::gui;

// A scene that draws the compound object (a renderer that shows nothing) and not the part.
struct CompoundScene : gui::GameInterfaceDummy {
    struct Shown : gui::BasicGameRenderer {
        explicit Shown(gui::GameInterface& d) : BasicGameRenderer(d, 0, 0) {}
        bool expired() const override { return false; }
        void draw(fw::Graphics&) override {}
        void draw_shadow(fw::Graphics&) override {}
        void update(float) override {}
        bool visible_while_paused() const override { return true; }
    };
    std::shared_ptr<gui::BasicGameRenderer> find_renderer(const logic::Obj& obj) const override
    {
        return &obj == compound.get() ? shown : nullptr;
    }
    logic::GamePacketSender* packet_sender() const override { return sender; }

    logic::GamePacketSender* sender = nullptr;
    std::shared_ptr<logic::MaterialObj> compound;
    std::shared_ptr<gui::BasicGameRenderer> shown = std::make_shared<Shown>(*this);
};

TEST(SetCompoundPartFlight, a_part_without_a_picture_holds_nothing_back)
{
    logic::GamePacketSender sender;
    CompoundScene scene;
    scene.sender = &sender;
    scene.compound = std::make_shared<logic::StaticObj>();
    auto part = std::make_shared<logic::StaticObj>();
    auto data = std::make_shared<logic::ObjActionDataCompoundSetPart>();
    data->part_index = 1;
    gui::SetCompoundPartRenderer flight(scene, logic::GameActionData_SetCompoundPart(scene.compound, part, data));
    EXPECT_TRUE(flight.arrived() || flight.spot().arrived());
    EXPECT_TRUE(flight.expired()) << "nothing flies, so the renderer ends";
    auto idle = std::make_shared<logic::GameActionData_Bool>(true);
    sender.send_packet(logic::GameAction(logic::game_action_scene_idle_query, idle));
    EXPECT_TRUE(idle->value);
    auto takeable = std::make_shared<logic::GameActionData_IsObjTakeable>(std::make_pair(scene.compound.get(), true));
    sender.send_packet(logic::GameAction(logic::game_action_is_obj_takeable, takeable));
    EXPECT_TRUE(takeable->value.second);
}

} // namespace

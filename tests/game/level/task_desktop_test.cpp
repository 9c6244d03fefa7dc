// The level's desktop and the task list: the mission completes only while nothing on the
// scene asks the level to wait (a cell, a flight, an effect answering the idle question),
// and an installed part's flight that cannot start holds nothing back.
#include "desktop_fixture.h"
#include "game/level/desktop/desktop_renderers.h"

#include "game/level/tasks/compound_part_flight.h"
#include "game/logic/data/obj_reaction.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/kinds.h"
#include "game/scene/game_interface.h"

#include <gtest/gtest.h>

namespace {

namespace logic = korvo::game::logic;
using korvo::test::LevelDesktop;

// The question is a packet holding a shared bool that starts true; a listener says no by writing
// false into it, and the asker reads the same object after the send.
TEST_F(LevelDesktop, the_mission_waits_while_anything_answers_that_the_scene_is_busy)
{
    open();
    bool busy = true;
    logic::GamePacketClient scene(&session->packet_sender());
    // busy is captured by reference, so changing the variable later alters this listener's answer
    // without a new subscription. The listener does not write true, which would wipe out another
    // listener's no.
    scene.subscribe(logic::game_action_scene_idle_query, [&](const logic::GameAction& action) {
        if (busy)
            action.data<logic::GameActionData_Bool>()->value = false;
    });
    // Each call makes a new payload, as a false left from the last question would otherwise stick.
    // The value is read straight after the send, so the listeners have to run within it.
    auto ask = [&] {
        auto may = std::make_shared<logic::GameActionData_Bool>(true);
        desktop->send_packet(logic::GameAction(logic::game_action_may_complete_mission, may));
        return may->value;
    };
    EXPECT_FALSE(ask()) << "a flight or a cell is still on its way";
    busy = false;
    EXPECT_TRUE(ask());

    // busy is false by now, so the refusal below comes from this listener and not from the idle
    // query.
    logic::GamePacketClient rules(&session->packet_sender());
    rules.subscribe(logic::game_action_may_complete_mission,
                    [](const logic::GameAction& action) { action.data<logic::GameActionData_Bool>()->value = false; });
    EXPECT_FALSE(ask()) << "a no from the level's rules stands";
}

} // namespace


namespace {

namespace level = korvo::game::level;
namespace scene = korvo::game::scene;

// A scene that draws the compound object (a renderer that shows nothing) and not the part.
struct CompoundScene : scene::GameInterfaceDummy {
    // Compares addresses, so the compound object gets the renderer and any other object, the part
    // included, gets null.
    std::shared_ptr<scene::BasicGameRenderer> find_renderer(const logic::Obj& obj) const override
    {
        return &obj == compound.get() ? shown : nullptr;
    }
    logic::GamePacketSender* packet_sender() const override { return sender; }

    // Not owned: the test's sender is declared before the scene and so outlives it.
    logic::GamePacketSender* sender = nullptr;
    std::shared_ptr<logic::MaterialObj> compound;
    std::shared_ptr<scene::BasicGameRenderer> shown = std::make_shared<korvo::test::ShownRenderer>(*this);
};

// The part has no renderer here, so the flight has no picture to move. It must count as over
// straight from its constructor, as no update is called.
TEST(SetCompoundPartFlight, a_part_without_a_picture_holds_nothing_back)
{
    logic::GamePacketSender sender;
    CompoundScene scene;
    scene.sender = &sender;
    scene.compound = std::make_shared<logic::StaticObj>();
    auto part = std::make_shared<logic::StaticObj>();
    auto data = std::make_shared<logic::ObjActionDataCompoundSetPart>();
    data->part_index = 1;
    level::SetCompoundPartRenderer flight(scene, logic::GameActionData_SetCompoundPart(scene.compound, part, data));
    EXPECT_TRUE(flight.arrived() || flight.spot().arrived());
    EXPECT_TRUE(flight.expired()) << "nothing flies, so the renderer ends";
    // The flight object is still alive when both questions go out. Their answers start true, so
    // they stay true unless something objects.
    auto idle = std::make_shared<logic::GameActionData_Bool>(true);
    sender.send_packet(logic::GameAction(logic::game_action_scene_idle_query, idle));
    EXPECT_TRUE(idle->value);
    auto takeable = std::make_shared<logic::GameActionData_IsObjTakeable>(std::make_pair(scene.compound.get(), true));
    sender.send_packet(logic::GameAction(logic::game_action_is_obj_takeable, takeable));
    EXPECT_TRUE(takeable->value.second);
}

} // namespace

#include "game/level/hud/interface.h"
#include "game/level/hud/task_list_interface.h"
#include "game/level/tasks/compound_items_renderer.h"
#include "game/logic/tasklist/task_list_kinds.h"
#include "game/logic/tasks/task_element.h"
#include "base/log_capture.h"
#include "game/logic/data/obj_data.h"
#include "game/logic/data/presentation_data.h"

namespace {

// Elements that finish appearing in the task list: a compound object's element that
// draws its items gets them on the scene; nothing else does.
TEST_F(LevelDesktop, a_compound_element_shown_in_the_task_list_gets_the_items_of_its_missing_parts)
{
    open();
    ASSERT_NE(desktop->interface(), nullptr);
    korvo::test::LogCapture log; // no item pictures in the skin
    // The compound object: a vase that shows the element's presentation.
    const logic::Name kind = korvo::test::add_one_look_kind(*desktop, "vase", "vase", "vase.png");
    auto vase = std::make_shared<logic::StaticObj>();
    vase->set_obj_data_id(kind);
    vase->set_position(logic::Position(0, 0, {100.f, 100.f}, 10, true));
    desktop->game().add_obj(vase);
    auto list = std::make_shared<logic::TaskListTitles>();
    // Both compound elements name the presentation that the vase shows, so they differ in
    // draw_items alone, and the second does not go without a renderer for want of an object.
    const auto compound = [](bool draw_items) {
        auto element = std::make_shared<logic::TaskElementCompoundComplete>();
        element->presentation_data_id = logic::Name("vase");
        element->draw_items = draw_items;
        return element;
    };
    list->add_element(compound(true));
    list->add_element(compound(false));
    list->add_element(std::make_shared<logic::TaskElementPlaceObjects>());
    desktop->game().set_task_list(list, false);
    // The game must have the list first: this call passes none.
    desktop->interface()->task_list_interface().on_task_list_set();
    const auto items_renderers = [&] {
        int n = 0;
        for (const auto& r : desktop->renderers().list())
            n += dynamic_cast<level::CompoundObjItemsRenderer*>(r.get()) != nullptr;
        return n;
    };
    struct Case {
        const char* what;
        int index;
        int renderers;
    };
    // The index is the place in the list filled above, so 0 to 2 are its three elements. -1 and 7
    // name no element, so the handler has to cope with an index beyond either end.
    const Case cases[] = {
        {"the necessary action", -1, 0},
        {"a compound element that draws its items", 0, 1},
        {"one that does not", 1, 0},
        {"another kind", 2, 0},
        {"past the list's end", 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A renderer made by an earlier case may still be listed, so each case checks how much the
        // count grows and not the count itself.
        const int before = items_renderers();
        session->packet_sender().send_packet(logic::GameAction(
            logic::game_action_task_element_shown, std::make_shared<logic::GameActionData_Value<int>>(c.index)));
        EXPECT_EQ(items_renderers() - before, c.renderers) << log.text();
    }
}

} // namespace

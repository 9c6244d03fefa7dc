// The items of a group task element around its base object: one per sub-element that is
// running, the answers the desktop and the logic get (which item shows an element, may
// an element complete), and the items' end with the group.
#include "game/level/tasks/group_elements_renderer.h"
#include "game/level/tasks/group_take_flight.h"

#include "game/logic/tasks/group_elements_manager.h"
#include "game/logic/tasks/task_element_managers.h"
#include "game/scene/effects/gui_payloads.h"
#include "support/objects_game_double.h"
#include "task_items_media.h"

#include <gtest/gtest.h>

namespace {

namespace gui = korvo::game::gui;
namespace logic = korvo::game::logic;

using korvo::test::plain_square;

std::shared_ptr<logic::TaskElementObjByTitle> title_element(const char* id)
{
    auto e = std::make_shared<logic::TaskElementObjByTitle>();
    e->id = logic::Name(id);
    e->set_title_key(std::string("objs/") + id);
    return e;
}

struct GroupItems : ::testing::Test {
    korvo::test::ServedItemAnimations served;
    korvo::test::GameDouble g;
    korvo::test::ItemsScene scene;
    std::shared_ptr<logic::TaskElementGroupElements> element = std::make_shared<logic::TaskElementGroupElements>();
    std::shared_ptr<logic::TaskElementGroupElementsManager> manager;
    std::shared_ptr<gui::TaskElementGroupElementsRenderer> renderer;

    GroupItems()
    {
        scene.game_ = &g.game;
        scene.sender = g.sender.get();

        g.add_kind("Table", {"table0"});
        g.add_static("Table", {100.f, 100.f});
        element->base_obj_data_id = logic::Name("Table");
        element->items_placement_by_angle.inited = true;
        element->items_placement_by_angle.items_dangle = 1.5f;
        auto spoon = title_element("spoon");
        auto after_fork = std::make_shared<logic::ConditionByTaskElementProgress>();
        after_fork->task_element_id = logic::Name("fork");
        spoon->availability_conditions.push_back(after_fork);
        element->elements = {title_element("fork"), title_element("knife"), spoon};
        manager = std::dynamic_pointer_cast<logic::TaskElementGroupElementsManager>(logic::create_task_element_manager(element));
        g.game.add_obj(manager);
        g.next_frame();
        renderer = std::make_shared<gui::TaskElementGroupElementsRenderer>(
            scene, manager, [](const logic::TaskElementBase&) { return plain_square(8, 0xFFFFFFFFu); }, "items");
    }

    logic::TaskElementManagerBase* sub(std::size_t i) const
    {
        return manager->elements_managers().at(i).manager.lock().get();
    }
    // The item the desktop would fly a taken object to; -1 when no group shows the element.
    int item_asked(logic::TaskElementManagerBase* element_manager)
    {
        auto ask = std::make_shared<gui::GameAction_GetTaskElementGroupRendererItem>(element_manager);
        g.sender->send(logic::GameAction(logic::game_action_get_task_element_group_renderer_item, ask));
        return ask->renderer.expired() ? -1 : ask->item_index;
    }
    bool may_complete(const logic::TaskElementManagerBase* m)
    {
        auto may = std::make_shared<logic::GameActionData_MayCompleteTaskElement>(std::make_pair(m, true));
        g.sender->send(logic::GameAction(logic::game_action_may_complete_task_element, may));
        return may->value.second;
    }
    void run(float seconds) { renderer->update(seconds); }
};

TEST_F(GroupItems, RunningElementsGetActiveItemsAroundTheBaseObjectAndAnswerForTheirFlights)
{
    ASSERT_EQ(3u, manager->elements_managers().size());
    run(2.f);
    ASSERT_EQ(2, renderer->drawer().items_num()) << "the spoon waits for the fork";
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(gui::obj_items::group_active, renderer->drawer().item_group(i)) << i;
    EXPECT_NEAR(140.f, renderer->item_position(0).x, 0.5f) << "around the table's middle";
    EXPECT_EQ(0, item_asked(sub(0)));
    EXPECT_EQ(1, item_asked(sub(1)));
    EXPECT_EQ(-1, item_asked(manager.get())) << "the group itself has no item";
    EXPECT_EQ(-1, item_asked(nullptr));
}

TEST_F(GroupItems, AnElementCompletesOnlyOnceItsItemHasPlayedItsCompletion)
{
    run(2.f);
    renderer->set_item_completing_avail(0, false);
    EXPECT_FALSE(may_complete(sub(0))) << "its item has not completed";
    run(1.f);
    EXPECT_EQ(gui::obj_items::group_active, renderer->drawer().item_group(0)) << "an object still flies to it";
    renderer->set_item_completing_avail(0, true);
    run(0.f);
    EXPECT_EQ(gui::obj_items::completion, renderer->drawer().item_presentation_state(0));
    EXPECT_FALSE(may_complete(sub(0)));
    run(1.f);
    EXPECT_TRUE(renderer->drawer().item_is_done(0));
    EXPECT_TRUE(may_complete(sub(0)));
    EXPECT_EQ(gui::obj_items::group_active, renderer->drawer().item_group(1)) << "the other item goes on";
}

TEST_F(GroupItems, ClicksOnTheBaseObjectHideAndShowTheItems)
{
    run(2.f);
    auto table = g.game.obj_by_name(logic::Name("Table"));
    ASSERT_TRUE(table);
    auto click = [&] {
        auto c = std::make_shared<logic::GameActionData_ObjClick>(*table);
        g.sender->send(logic::GameAction(logic::game_action_obj_click, c));
        return c->answer;
    };
    EXPECT_TRUE(click());
    run(2.f);
    EXPECT_FALSE(renderer->drawer().all_items_shown());
    EXPECT_TRUE(click());
    run(2.f);
    EXPECT_TRUE(renderer->drawer().all_items_shown());
    renderer->show_items();
    EXPECT_EQ(gui::obj_items::active, renderer->drawer().item_presentation_state(0)) << "shown items stay";
}

TEST_F(GroupItems, TheGroupWaitsForItsItemsToGoAndTheRendererEndsAfterItsManager)
{
    run(2.f);
    EXPECT_FALSE(may_complete(manager.get())) << "the items are still out";
    for (int i = 0; i < 2; ++i)
        may_complete(sub(std::size_t(i)));
    run(1.f);
    EXPECT_TRUE(renderer->drawer().all_items_shown()) << "the items complete first";
    run(1.5f);
    EXPECT_FALSE(renderer->drawer().all_items_shown()) << "done items of a done group fly back";
    EXPECT_TRUE(may_complete(manager.get()));
    EXPECT_FALSE(renderer->expired()) << "its manager still runs";

    // A renderer whose manager has gone ends once its (here: no) items have gone.
    std::weak_ptr<logic::TaskElementGroupElementsManager> gone;
    {
        auto short_lived = std::dynamic_pointer_cast<logic::TaskElementGroupElementsManager>(
            logic::create_task_element_manager(element));
        gone = short_lived;
    }
    gui::TaskElementGroupElementsRenderer orphan(scene, gone, [](const logic::TaskElementBase&) { return plain_square(8, 0xFFFFFFFFu); },
                                                 "items");
    orphan.update(0.f);
    EXPECT_TRUE(orphan.expired());
}

TEST_F(GroupItems, ATakenObjectFliesToItsItemWhichCompletesOnlyAfterTheLanding)
{
    run(2.f);
    auto click = std::make_shared<logic::GameActionData_ObjClick>(*g.game.obj_by_name(logic::Name("Table")));
    g.sender->send(logic::GameAction(logic::game_action_obj_click, click));
    run(2.f);
    ASSERT_FALSE(renderer->drawer().all_items_shown()) << "hidden before the take";
    auto scene_idle = [&] {
        auto idle = std::make_shared<logic::GameActionData_Bool>(true);
        g.sender->send(logic::GameAction(logic::game_action_scene_idle_query, idle));
        return idle->value;
    };
    struct Case {
        bool picture;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        gui::TaskElementGroup_TakeObjRenderer flight(scene, c.picture ? plain_square(20, 0xFFFF0000u) : nullptr, {300.f, 300.f},
                                                     renderer, 1);
        EXPECT_TRUE(renderer->drawer().all_items_shown()) << "the item comes out for the object";
        may_complete(sub(1));
        if (!c.picture) {
            EXPECT_TRUE(flight.arrived()) << "nothing to wait for";
            continue;
        }
        EXPECT_FALSE(scene_idle()) << "the level waits for the flight";
        for (int frame = 0; frame < 10 && !flight.arrived(); ++frame) {
            run(0.f);
            EXPECT_NE(gui::obj_items::completion, renderer->drawer().item_presentation_state(1)) << "still flying";
            flight.update(0.1f);
        }
        for (int frame = 0; frame < 200 && !flight.arrived(); ++frame)
            flight.update(0.1f);
        ASSERT_TRUE(flight.arrived());
        run(0.f);
        EXPECT_EQ(gui::obj_items::group_complete, renderer->drawer().item_group(1)) << "landed: the item completes";
    }
}

} // namespace

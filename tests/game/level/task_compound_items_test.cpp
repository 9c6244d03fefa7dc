// The parts a compound object lacks, as items around it: which parts get items, when
// an item lights up and completes (not before its part's flight has landed), the
// answers to the part flight and to the logic, and the items' end with the element.
#include "game/level/tasks/compound_items_renderer.h"

#include "game/level/tasks/compound_part_flight.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/scene_fixture.h"

#include "game/logic/data/presentation_data.h"
#include "game/logic/tasks/task_element.h"
#include "game/logic/tasks/task_analysis.h"
#include "game/logic/tasks/task_element_managers.h"
#include "game/scene/effects/gui_payloads.h"
#include "support/objects_game_double.h"
#include "task_items_media.h"

#include <gtest/gtest.h>

namespace {

namespace level = korvo::game::level;
namespace scene = korvo::game::scene;
namespace logic = korvo::game::logic;
namespace math = korvo::math;

// A vase of three parts: the first from a shard in its second state, the second from a
// lid (already in place), the third from a handle.
struct CompoundItems : ::testing::Test {
    korvo::test::ServedItemAnimations served;
    korvo::test::GameDouble g;
    korvo::test::HostScene scene;
    std::shared_ptr<logic::TaskElementCompoundComplete> element = std::make_shared<logic::TaskElementCompoundComplete>();
    std::shared_ptr<logic::StaticObj> vase;
    std::shared_ptr<level::CompoundObjItemsRenderer> renderer;
    // While true, the handler below denies that the part is in place, as a real flight does until
    // it has landed. Tests can thus delay an item's completion without building a flight.
    bool part_flying = false;
    logic::GamePacketClient flight;

    CompoundItems()
    {
        // The renderer made at the end of this constructor works through this scene, so the game
        // and the sender must be set before it.
        scene.game_ = &g.game;
        scene.sender = g.sender.get();
        auto whole = g.add_presentation("vase_whole");
        whole->out_type = logic::presentation_data::out_compound;
        whole->compound_out_data.parts.resize(3);
        g.add_kind("Vase", {"vase_whole"});
        // The reaction sits on state 1, the clean shard, while the shard starts out dirty; the lid
        // and the handle can supply their parts from their only state.
        supplier("Shard", {"shard_dirty", "shard_clean"}, 1, 0);
        supplier("Lid", {"lid"}, 0, 1);
        supplier("Handle", {"handle"}, 0, 2);
        vase = g.add_static("Vase", {100.f, 100.f});
        g.add_static("Shard", {300.f, 0.f});
        g.add_static("Lid", {340.f, 0.f});
        g.add_static("Handle", {380.f, 0.f});
        // Set before the renderer exists, so part 1 has no item from the start: three parts give
        // two items.
        vase->set_compound_part(1);
        g.next_frame();
        element->presentation_data_id = logic::Name("vase_whole");
        element->draw_items = true;
        element->items_dangle = 1.f;
        flight.set_sender(g.sender.get());
        // The handler only ever lowers the flag, so a refusal from another listener stands. It
        // captures the fixture, which owns the client and so lives as long as the subscription's
        // owner.
        flight.subscribe(logic::game_action_compound_obj_part_query, [this](const logic::GameAction& a) {
            if (part_flying)
                a.data<scene::GameAction_CompoundObjPart_Bool>()->flag = false;
        });
        // Every object gets the same white 8 x 8 picture whatever its state, as these tests look
        // at places and groups, not at images.
        renderer = std::make_shared<level::CompoundObjItemsRenderer>(
            scene, element, [](const logic::MaterialObj&, unsigned) { return korvo::test::plain_square(8, 0xFFFFFFFFu); },
            "items");
    }
    // Makes a kind whose click, in the given state, installs one part of the vase. This reaction
    // is what ties a missing part to the object that a tip has to point at.
    void supplier(const std::string& kind, const std::vector<std::string>& states, std::size_t state, int part)
    {
        auto data = g.add_kind(kind, states);
        auto action = std::make_shared<logic::ObjActionDataCompoundSetPart>();
        action->compound_obj_name = logic::Name("Vase");
        action->part_index = part;
        korvo::test::GameDouble::add_reaction(*data, state, logic::obj_event_click, logic::obj_action_compound_set_part, action);
    }
    // The renderer answers by filling in the weak pointer, so an expired one means that the part
    // has no item. Items are counted without the parts in place: part 2 has item 1, because part 1
    // is skipped.
    int item_for_part(int part)
    {
        auto ask = std::make_shared<scene::GameAction_GetCompoundObjItemsRenderer>(vase.get(), part);
        g.sender->send(logic::GameAction(logic::game_action_get_compound_obj_items_renderer, ask));
        return ask->renderer.expired() ? -1 : ask->item_index;
    }
    // The pair starts as true, so false means that a listener objected.
    bool vase_takeable(int id)
    {
        auto data = std::make_shared<logic::GameActionData_IsObjTakeable>(std::make_pair(vase.get(), true));
        g.sender->send(logic::GameAction(id, data));
        return data->value.second;
    }
    // Advances the items only; the game's own frame does not move on.
    void run(float seconds) { renderer->update(seconds); }
};

TEST_F(CompoundItems, MissingPartsGetItemsThatAnswerThePartFlight)
{
    run(2.f);
    ASSERT_EQ(2, renderer->drawer().items_num()) << "the lid is in place";
    EXPECT_EQ(0, item_for_part(0));
    EXPECT_EQ(-1, item_for_part(1));
    EXPECT_EQ(1, item_for_part(2));
    EXPECT_NEAR(renderer->item_position(0).x, 140.f, 0.5f) << "around the vase's middle";
    for (int id : {logic::game_action_is_obj_takeable, logic::game_action_may_change_obj_state})
        EXPECT_FALSE(vase_takeable(id)) << id;
}

TEST_F(CompoundItems, AnInstalledPartCompletesItsItemOnlyOnceItsFlightHasLanded)
{
    run(2.f);
    EXPECT_EQ(scene::obj_items::group_active, renderer->drawer().item_group(0));
    part_flying = true;
    vase->set_compound_part(0);
    run(0.1f);
    EXPECT_EQ(scene::obj_items::group_active, renderer->drawer().item_group(0)) << "the part still flies";
    // Nothing is sent when the flight ends. The renderer has to ask about the part again in its
    // next update, and then completes the item.
    part_flying = false;
    run(0.1f);
    EXPECT_EQ(scene::obj_items::group_complete, renderer->drawer().item_group(0));
    EXPECT_EQ(scene::obj_items::group_active, renderer->drawer().item_group(1));
}

TEST_F(CompoundItems, TheElementWaitsForTheItemsToGoAndTheRendererEndsWithThem)
{
    run(2.f);
    // The question carries a manager rather than an element, so one is made for the very element
    // the renderer serves; otherwise the question would not concern these items.
    auto manager = logic::create_task_element_manager(element);
    auto may = std::make_shared<logic::GameActionData_MayCompleteTaskElement>(
        std::make_pair(static_cast<const logic::TaskElementManagerBase*>(manager.get()), true));
    g.sender->send(logic::GameAction(logic::game_action_may_complete_task_element, may));
    EXPECT_FALSE(may->value.second) << "the items are still out";
    EXPECT_FALSE(renderer->expired());
    // Both missing parts arrive, so no item is left active. The three updates below, 2.6 s in all,
    // let the items complete and then go.
    vase->set_compound_part(0);
    vase->set_compound_part(2);
    run(0.1f);
    run(1.f);
    run(1.5f);
    EXPECT_FALSE(renderer->drawer().all_items_shown());
    EXPECT_TRUE(renderer->expired());
}

// The scene of a part's flight: it shows the shard by an object renderer and the vase by
// a renderer that draws nothing.
struct FlightScene : korvo::test::ItemsScene {
    const std::shared_ptr<logic::ObjsDataManager>& objs_data_manager() const override { return manager; }
    // Objects are compared by address: the vase gets the renderer that draws nothing, the shard
    // its real one and any other object null. If the shard has died, lock() gives null, which
    // cannot equal the address of obj.
    std::shared_ptr<scene::BasicGameRenderer> find_renderer(const logic::Obj& obj) const override
    {
        if (&obj == compound)
            return compound_renderer;
        return part_renderer && part_renderer->obj().lock().get() == &obj ? part_renderer : nullptr;
    }
    // Kept as a member because objs_data_manager() returns a reference, which must stay valid
    // after the call.
    std::shared_ptr<logic::ObjsDataManager> manager;
    const logic::Obj* compound = nullptr;
    std::shared_ptr<scene::BasicGameRenderer> compound_renderer = std::make_shared<korvo::test::ShownRenderer>(*this);
    std::shared_ptr<scene::BasicGameRenderer> part_renderer;
};

TEST_F(CompoundItems, AnInstalledPartsImageFliesToItsItemOverTheItems)
{
    korvo::test::ObjectImages images;
    images.images["shard"] = korvo::test::plain_square(8, 0xFF806040u);
    // The shard is in its first state here, so it is that state's presentation that must name the
    // picture served above.
    g.data->presentations[logic::Name("shard_dirty")]->file_name = "shard";
    FlightScene flight_scene;
    // The flight runs in a scene of its own, while the items live in the fixture's scene. The
    // shared game and sender are what let the flight ask for its item.
    flight_scene.game_ = &g.game;
    flight_scene.sender = g.sender.get();
    flight_scene.manager = std::make_shared<logic::ObjsDataManager>(g.data);
    flight_scene.compound = vase.get();
    const auto shard = g.game.obj_by_name(logic::Name("Shard"));
    ASSERT_TRUE(shard);
    shard->edit_position().image_box = korvo::test::box_for(8, 8, 0, 0);
    auto shard_renderer = std::make_shared<scene::ObjRenderer>(flight_scene, shard);
    flight_scene.part_renderer = shard_renderer;
    shard_renderer->update(0.f);
    // The items come out before the flight is built, since it looks for its item and its level at
    // that point.
    run(2.f);
    auto data = std::make_shared<logic::ObjActionDataCompoundSetPart>();
    data->part_index = 0;
    level::SetCompoundPartRenderer flight(flight_scene, logic::GameActionData_SetCompoundPart(vase, shard, data));
    ASSERT_TRUE(flight.spot().started());
    EXPECT_EQ(flight.get_level(), level::SetCompoundPartRenderer::flight_level_over_items);
    // A copy of the place at the start; the item may drift during the flight, so the landing is
    // compared with a fresh position.
    const math::Point2F item = renderer->item_position(0);
    EXPECT_EQ(flight.target(), item);
    for (int i = 0; i < 3000 && !flight.spot().arrived(); ++i) {
        // The items move first and the flight second, so the flight's last step aims at the item's
        // latest place and the final comparison can be exact.
        run(0.01f);
        flight.update(0.01f);
    }
    ASSERT_TRUE(flight.spot().arrived());
    EXPECT_EQ(flight.spot().position(), renderer->item_position(0)) << "on the item, wherever it has gone";
}

TEST_F(CompoundItems, APressOnAMissingPartsItemPointsTheTipAtTheObjectThatSuppliesIt)
{
    run(2.f);
    const auto box = renderer->drawer().item_rect(0);
    // The rectangle holds left, top, right and bottom, so this is the middle of the item for part
    // 0.
    scene.cursor = {(box[0] + box[2]) / 2, (box[1] + box[3]) / 2};
    ASSERT_EQ(renderer->hintable_item(scene.cursor), 0);
    // The message carries no position: the renderer takes the place of the press from the scene's
    // cursor.
    const auto press = [&] { g.sender->send(logic::GameAction(logic::game_action_select_press)); };
    // Half-filled progress must refuse the tip: the press is counted as not available and no tip
    // is shown.
    g.game.set_tip_progress(0.5f);
    press();
    EXPECT_EQ(scene.tips_not_available, 1);
    EXPECT_TRUE(scene.tips.empty());
    // Cleared first, so that the name read below comes from this update. An update of no length
    // leaves the item under the cursor.
    g.game.set_cursor(-1);
    run(0.f);
    EXPECT_EQ(g.game.cursor(), "hint_not_avail");

    g.game.set_tip_progress(1.f);
    g.game.set_cursor(-1);
    run(0.f);
    EXPECT_EQ(g.game.cursor(), "hint");
    press();
    ASSERT_EQ(scene.tips.size(), 1u);
    ASSERT_EQ(scene.tips[0].size(), 1u) << "the supplier alone";
    EXPECT_EQ(scene.tips[0][0].first, g.game.obj_by_name(logic::Name("Shard")));
    EXPECT_EQ(scene.tips[0][0].second, logic::click_obj_action);
    EXPECT_LT(g.game.tip_progress(), 1.f) << "the tip is spent";

    // Filled again, so that the missing second tip can only be due to the part being in place and
    // not to spent progress.
    g.game.set_tip_progress(1.f);
    vase->set_compound_part(0);
    // No update runs after the part is set: the answer must follow the vase's present state, not
    // the items as last updated.
    EXPECT_EQ(renderer->hintable_item(scene.cursor), -1) << "a part in place is no tip's target";
    press();
    EXPECT_EQ(scene.tips.size(), 1u);
}

} // namespace


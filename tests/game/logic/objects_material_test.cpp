// Material objects: presentation and state bookkeeping, vetoed state changes, compound
// parts, and the reactions, clicks, light sources and tooltips of their states.
#include <gtest/gtest.h>

#include "base/log_capture.h"
#include "support/objects_game_double.h"

namespace korvo::test {
namespace {

// Without obj the action changes the object that reacts; with it, the object of that kind name. An
// item, if given, must be in the inventory and is used up.
std::shared_ptr<ObjActionSetState> set_state_action(int state, const std::string& obj = {},
                                                    const std::string& item = {})
{
    auto a = std::make_shared<ObjActionSetState>();
    a->state_index = state;
    a->obj_name = Name(obj);
    a->item_required_obj_name = Name(item);
    return a;
}

TEST(MaterialObj, UnknownKindHasNoStatesAndLogsTheMissingPresentation)
{
    GameDouble g;
    auto obj = g.add_static("Nothing", {0, 0});
    // Capturing starts after the object was added, so the text holds only what the queries below
    // log.
    LogCapture log;
    EXPECT_EQ(0u, obj->states_num());
    EXPECT_TRUE(obj->presentation_name_from_state().empty());
    EXPECT_EQ(nullptr, obj->presentation_data_curr());
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: Для MaterialObj: obj_data_id = \"Nothing\" state_index = 0 "
                                                 "не найдена PresentationData: id = \"\""))
        << log.text();
    EXPECT_EQ(std::string::npos, log.text().find("m.states_stats.empty()")) << "no stats, no check";
}

TEST(MaterialObj, ChangingTheIdRefreshesTheCachedKind)
{
    GameDouble g;
    g.add_kind("A", {"a0"});
    g.add_kind("B", {"b0", "b1"});
    auto obj = std::make_shared<StaticObj>();
    obj->set_obj_data_id(Name("A"));
    g.game.add_obj(obj);
    // Reading the count here fills the cached kind; without it the test could pass even if
    // changing the id left an old cache behind.
    EXPECT_EQ(1u, obj->states_num());
    LogCapture log;
    // Changing the id of an object already in the game logs a failed expectation, yet the change
    // still takes effect, as the count of 2 shows.
    obj->set_obj_data_id(Name("B"));
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: !game()")) << log.text();
    EXPECT_EQ(2u, obj->states_num());
}

// A new object starts with the presentation of state 0, and a successful state change brings in
// that of the new state.
TEST(MaterialObj, PresentationInForceIsTheSourceThatChangedLast)
{
    GameDouble g;
    g.add_kind("Box", {"box0", "box1"});
    auto obj = g.add_static("Box", {0, 0});
    EXPECT_EQ(Name("box0"), obj->presentation_curr_name());
    ASSERT_TRUE(obj->set_state(1, false));
    EXPECT_EQ(Name("box1"), obj->presentation_curr_name());
}

TEST(MaterialObj, StateChangeVetoKeepsOrDropsTheChange)
{
    GameDouble g;
    g.add_kind("Box", {"box0", "box1"});
    auto obj = g.add_static("Box", {0, 0});

    // Asking for the state already in force succeeds at once, without sending a query that could
    // be vetoed.
    EXPECT_TRUE(obj->set_state(0, false)) << "the current state";
    EXPECT_EQ(0, g.count(game_action_obj_state_change_query));

    g.veto_state_changes = true;
    EXPECT_FALSE(obj->set_state(1, false));
    EXPECT_EQ(0u, obj->pending_state_changes()) << "not deferred: forgotten";
    // The second argument asks for the change to be kept when it is refused. It then waits in the
    // pending list and is tried again by later updates, staying there while the veto lasts.
    EXPECT_FALSE(obj->set_state(1, true));
    EXPECT_EQ(1u, obj->pending_state_changes());
    g.game.update(0.1f);
    EXPECT_EQ(0u, obj->state_index()) << "still vetoed";
    EXPECT_EQ(1u, obj->pending_state_changes());

    g.veto_state_changes = false;
    // Drops the earlier refused queries, so the list compared below holds just the retry: one
    // query, then the notice that the state was set.
    g.clear_actions();
    g.game.update(0.1f);
    EXPECT_EQ(1u, obj->state_index());
    EXPECT_EQ(0u, obj->pending_state_changes());
    EXPECT_EQ((std::vector<int>{game_action_obj_state_change_query, game_action_obj_state_set}), g.action_ids());
}

TEST(MaterialObj, CompoundPartsInOrder)
{
    GameDouble g;
    auto p = g.add_presentation("puzzle");
    p->out_type = presentation_data::out_compound;
    p->compound_out_data.parts.resize(3);
    p->compound_out_data.install_parts_in_order = true;
    // The presentation must be registered with its three parts before this, because the object's
    // part statistics are sized from it.
    g.add_kind("Puzzle", {"puzzle"});
    auto obj = g.add_static("Puzzle", {0, 0});
    ASSERT_EQ(1u, obj->states_stats().size());
    EXPECT_EQ(3u, obj->states_stats()[0].compound_parts_stats.size());

    // With one part installed, part 0 is refused because it is already in, part 2 because it is
    // too early, and only part 1 is accepted.
    for (unsigned installed = 0; installed < 3; ++installed) {
        for (unsigned i = 0; i < 3; ++i)
            EXPECT_EQ(i == installed, obj->can_set_compound_part(i)) << "installed " << installed << " part " << i;
        EXPECT_FALSE(obj->is_complete());
        obj->set_compound_part(installed);
        EXPECT_TRUE(obj->is_compound_part_set(installed));
    }
    EXPECT_TRUE(obj->is_complete());

    LogCapture log;
    // Index 3 is one past the last part; it is refused and logged, not treated as merely out of
    // order.
    EXPECT_FALSE(obj->can_set_compound_part(3));
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: presentation_data && presentation_data->out_type"))
        << log.text();
}

TEST(MaterialObj, BoundingBoxIsOnThePlane)
{
    GameDouble g;
    g.add_kind("Box", {"box0"});
    g.game.set_windows({WindowBox({0, 0}, {100, 100}), WindowBox({100, 200}, {100, 100})});
    g.game.planes() = {std::make_shared<Plane>(math::Point2F(5, 5), math::Point2F(800, 600)),
                       std::make_shared<Plane>(math::Point2F(10, 20), math::Point2F(800, 600))};
    auto obj = g.add_static("Box", {300, 400});
    obj->edit_position().window = 1;
    obj->edit_position().plane = 1;
    // The shape covers 290..310 x 390..410 in draw coordinates.
    const math::RectF box = obj->bounding_box_on_plane();
    // The window offset (100, 200) and the plane offset (10, 20) are both subtracted: left is 290
    // - 100 - 10 = 180 and top is 390 - 200 - 20 = 170, with the size of 20 by 20 unchanged.
    EXPECT_EQ(math::RectF(180, 170, 200, 190), box)
        << box.left << "," << box.top << "," << box.right << "," << box.bottom;
}

// ---- reactions ----

TEST(MaterialReactions, AllMatchingReactionsRunInOrder)
{
    GameDouble g;
    auto box = g.add_kind("Box", {"box0", "box1", "box2"});
    auto lamp = g.add_kind("Lamp", {"lamp0", "lamp1"});
    // This reaction moves the box out of state 0 while that state's reactions are still being run.
    // The next one must run all the same, so the list may not be looked up again from the new
    // state.
    GameDouble::add_reaction(*box, 0, obj_event_click, obj_action_set_state, set_state_action(2));
    GameDouble::add_reaction(*box, 0, obj_event_click, obj_action_set_state, set_state_action(1, "Lamp"));
    auto b = g.add_static("Box", {0, 0});
    auto l = g.add_static("Lamp", {100, 0});
    EXPECT_TRUE(b->on_click());
    EXPECT_EQ(2u, b->state_index());
    EXPECT_EQ(1u, l->state_index()) << "the second reaction ran as well";
}

TEST(MaterialReactions, ClickWithoutReactionsAsksTheSubscribers)
{
    GameDouble g;
    g.add_kind("Box", {"box0"});
    auto b = g.add_static("Box", {0, 0});
    // Nothing takes the click here, but the subscribers are still asked, which is why one click
    // action is recorded despite the false result.
    EXPECT_FALSE(b->on_click());
    EXPECT_EQ(1, g.count(game_action_obj_click));

    GamePacketClient client;
    client.set_sender(g.sender.get());
    // A subscriber claims the click by writing its answer into the shared action data, and
    // on_click returns that answer.
    client.subscribe(game_action_obj_click, [](const GameAction& a) { a.data<GameActionData_ObjClick>()->answer = true; });
    EXPECT_TRUE(b->on_click()) << "a subscriber took it";

    // Drops the subscription, so that the next click can succeed only through the sound.
    client.clear();
    // The path ends with the event name and the box's current presentation name, so a box in
    // another state would look for another sound.
    g.existing_sounds.insert("data/sound/game/Objects/Reactions/event_click/box0");
    EXPECT_TRUE(b->on_click()) << "the click sound played";
}

TEST(MaterialReactions, SetStateNeedsTheRequiredItem)
{
    GameDouble g;
    auto box = g.add_kind("Box", {"box0", "box1"});
    GameDouble::add_reaction(*box, 0, obj_event_click, obj_action_set_state, set_state_action(1, "", "Key"));
    auto b = g.add_static("Box", {0, 0});
    // A wrong item must neither satisfy the reaction nor be used up, so the coin is still the
    // single item after the click.
    g.game.inventory_add(StrDup("Coin"));
    b->on_click();
    EXPECT_EQ(0u, b->state_index());
    EXPECT_EQ(1u, g.campaign.items.size()) << "nothing was taken";
    g.game.inventory_add(StrDup("Key"));
    b->on_click();
    EXPECT_EQ(1u, b->state_index());
    EXPECT_FALSE(g.game.names_contain(StrDup("Key"))) << "the key was used";
}

TEST(MaterialReactions, TakeAndAnimationPacketsReachOnlyTheirObject)
{
    GameDouble g;
    auto box = g.add_kind("Box", {"box0", "box1", "box2"});
    GameDouble::add_reaction(*box, 0, obj_event_take, obj_action_set_state, set_state_action(1));
    // This reaction belongs to state 1, so it can run only after the take packet has moved the box
    // there.
    GameDouble::add_reaction(*box, 1, obj_event_animation_has_played, obj_action_set_state, set_state_action(2));
    auto a = g.add_static("Box", {0, 0});
    auto b = g.add_static("Box", {100, 0});
    // Both boxes share a kind and so receive the same packets; the object named in the data
    // decides which one reacts.
    g.game.send_action(GameAction(game_action_take_obj, std::make_shared<GameActionTakeObj>(a.get())));
    EXPECT_EQ(1u, a->state_index());
    EXPECT_EQ(0u, b->state_index());
    g.game.send_action(GameAction(game_action_obj_animation_played,
                                  std::make_shared<GameActionData_ObjWeak>(std::weak_ptr<MaterialObj>(a))));
    EXPECT_EQ(2u, a->state_index());

    LogCapture log;
    // A take packet without data is reported in the log and otherwise ignored, without a null
    // access.
    g.game.send_action(GameAction(game_action_take_obj));
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: game_action.data<GameActionTakeObj>()")) << log.text();
}

TEST(MaterialReactions, CursorPointingRunsEveryStep)
{
    GameDouble g;
    auto box = g.add_kind("Box", {"box0"});
    auto cursor = std::make_shared<ObjActionData_CursorType>();
    cursor->cursor_id = "hint";
    GameDouble::add_reaction(*box, 0, obj_event_cursor_pointing, obj_action_set_cursor_type, cursor);
    g.add_static("Box", {0, 0});
    g.next_frame();
    // The cursor is worked out again in each update, so the reaction has to run every time and not
    // just when the pointer enters the box.
    for (int step = 0; step < 3; ++step) {
        g.cursor = {1, 1};
        g.game.update(0.1f);
        EXPECT_EQ("hint", g.game.cursor()) << "step " << step;
    }
    // Far outside the shape, which reaches 10 units from the centre, so the cursor falls back to
    // the default.
    g.cursor = {500, 500};
    g.game.update(0.1f);
    EXPECT_EQ("pointer", g.game.cursor());
}

TEST(MaterialReactions, LightOfACompoundObjectNeedsAllParts)
{
    GameDouble g;
    auto p = g.add_presentation("lamp");
    p->out_type = presentation_data::out_compound;
    p->compound_out_data.parts.resize(2);
    p->light_source = std::make_shared<presentation_data::LightSource>();
    // Allows the last click of the test to switch the lamp off again.
    p->light_source->turn_off_available = true;
    g.add_kind("Lamp", {"lamp"});
    auto lamp = g.add_static("Lamp", {0, 0});
    g.cursor = {0, 0};

    g.game.update(0.1f);
    EXPECT_EQ("pointer", g.game.cursor()) << "incomplete: no light cursor";
    // With parts missing the click must not touch the light. The single light change counted
    // further down also proves that this click sent none.
    lamp->on_click();
    EXPECT_FALSE(lamp->light_on());
    lamp->set_compound_part(0);
    lamp->set_compound_part(1);
    g.game.update(0.1f);
    EXPECT_EQ("lighting_on", g.game.cursor());
    EXPECT_TRUE(lamp->on_click());
    EXPECT_TRUE(lamp->light_on());
    EXPECT_EQ(1, g.count(game_action_light_source_change));
    // The cursor announces what the next click would do, so it changes to the off variant once the
    // lamp is lit.
    g.game.update(0.1f);
    EXPECT_EQ("lighting_off", g.game.cursor());
    lamp->on_click();
    EXPECT_FALSE(lamp->light_on());
}

TEST(MaterialReactions, LightWithAKeyTakesOneMatchingItem)
{
    GameDouble g;
    auto p = g.add_presentation("candle");
    p->light_source = std::make_shared<presentation_data::LightSource>();
    p->light_source->turn_on_obj_key = "fire";
    g.add_kind("Candle", {"candle"});
    g.add_kind("Match", {"match_p"});
    // The item is matched through its kind's presentation: the inventory name "Match" leads to
    // that kind, then to "match_p", whose keys contain the "fire" the candle asks for.
    g.data->presentations[Name("match_p")]->keys.add("fire");
    auto candle = g.add_static("Candle", {0, 0});
    g.next_frame();
    g.cursor = {0, 0};
    // Without a matching item in the inventory the candle refuses the click.
    EXPECT_FALSE(candle->on_click());
    g.game.inventory_add(StrDup("Match"));
    // Choosing the cursor uses the same search for a matching item as the click does, but it must
    // leave the inventory alone.
    g.game.update(0.1f);
    EXPECT_EQ("match", g.game.cursor());
    EXPECT_TRUE(g.game.names_contain(StrDup("Match"))) << "the cursor takes nothing";
    EXPECT_TRUE(candle->on_click());
    EXPECT_TRUE(candle->light_on());
    EXPECT_FALSE(g.game.names_contain(StrDup("Match")));
}

TEST(MaterialReactions, TooltipActionShowsAtMostTimesNumAfterDtime)
{
    GameDouble g;
    auto box = g.add_kind("Box", {"box0"});
    auto tip = std::make_shared<ObjActionTooltip>();
    tip->lang_xml_path = "texts/box";
    tip->times_num = 2;
    tip->dtime = 5.0f;
    GameDouble::add_reaction(*box, 0, obj_event_click, obj_action_tooltip, tip);
    auto b = g.add_static("Box", {40, 60});
    // Plays the part of the tooltip's expiry by notifying its owner. A failed ASSERT leaves only
    // this lambda, so the test itself would carry on.
    auto expire = [&] {
        ASSERT_FALSE(g.tooltip_owners.empty());
        auto owner = g.tooltip_owners.back().lock();
        ASSERT_TRUE(owner);
        owner->on_tooltip_expired_handler();
    };

    b->on_click();
    ASSERT_EQ(1, g.count(game_action_create_tooltip));
    const auto* shown = g.last(game_action_create_tooltip)->data<GameActionCreateTooltip>();
    EXPECT_EQ("menu/game/objs/tooltip", shown->skin_path);
    EXPECT_EQ(math::Vector2I(40, 60), shown->position) << "the centre of the shape";
    // The limit is 2 and one tooltip was made, so it is the tooltip still showing that blocks this
    // click.
    b->on_click();
    EXPECT_EQ(1, g.count(game_action_create_tooltip)) << "still on screen";

    // Hides the tooltip through its interface, which the double counts; the expiry is reported
    // separately below.
    b->call_runtime_callback();
    EXPECT_EQ(1, g.tooltips_hidden);

    expire();
    // The tooltip expired at play time 0 with a delay of 5, so 4 is too early and exactly 5 is
    // enough.
    g.game.set_play_time(4.0f);
    b->on_click();
    EXPECT_EQ(1, g.count(game_action_create_tooltip)) << "dtime not passed";
    g.game.set_play_time(5.0f);
    b->on_click();
    EXPECT_EQ(2, g.count(game_action_create_tooltip));
    expire();
    // The delay is long over at 50, so only the limit of two showings can stop this click.
    g.game.set_play_time(50.0f);
    b->on_click();
    EXPECT_EQ(2, g.count(game_action_create_tooltip)) << "times_num reached";

    // Clears both the count of showings and the wait, so the very next click shows a third
    // tooltip.
    b->reset_runtime();
    b->on_click();
    EXPECT_EQ(3, g.count(game_action_create_tooltip)) << "available again";
}

TEST(MaterialReactions, CompoundSetPartInstallsAndRemovesThePart)
{
    GameDouble g;
    auto p = g.add_presentation("puzzle");
    p->out_type = presentation_data::out_compound;
    p->compound_out_data.parts.resize(2);
    g.add_kind("Puzzle", {"puzzle"});
    auto piece = g.add_kind("Piece", {"piece"});
    auto action = std::make_shared<ObjActionDataCompoundSetPart>();
    action->compound_obj_name = Name("Puzzle");
    action->part_index = 1;
    GameDouble::add_reaction(*piece, 0, obj_event_click, obj_action_compound_set_part, action);
    auto puzzle = g.add_static("Puzzle", {0, 0});
    auto part = g.add_static("Piece", {100, 0});

    g.game.settings().allow_compound_set_part_only_for_task_elements = true;
    // The refused click must leave the piece in the scene, since the same piece is clicked again
    // after the setting is changed.
    part->on_click();
    EXPECT_FALSE(puzzle->is_compound_part_set(1)) << "no task element wants the puzzle";

    g.game.settings().allow_compound_set_part_only_for_task_elements = false;
    part->on_click();
    EXPECT_TRUE(puzzle->is_compound_part_set(1));
    EXPECT_EQ(1, g.count(game_action_set_compound_part));
    EXPECT_TRUE(g.game.is_removed(*part));
    // The piece is marked as removed at the click but leaves the object list in this update, after
    // which just the puzzle remains.
    g.game.update(0.0f);
    EXPECT_EQ(1u, g.game.objs().size());
}

TEST(MaterialReactions, MiniGameWonRaisesItsEvent)
{
    GameDouble g;
    auto box = g.add_kind("Box", {"box0", "box1"});
    auto run = std::make_shared<ObjActionData_RunMiniGame>();
    run->mini_game_type = "puzzle";
    run->mini_game_id = Name("mg1");
    GameDouble::add_reaction(*box, 0, obj_event_click, obj_action_run_mini_game, run);
    // The event data ties this reaction to the mini game with the same id as the one started by
    // the click.
    GameDouble::add_reaction(*box, 0, obj_event_mini_game_complete, obj_action_set_state, set_state_action(1),
                             std::make_shared<ObjEventMiniGameComplete>(Name("mg1")));
    auto b = g.add_static("Box", {0, 0});
    b->on_click();
    ASSERT_TRUE(g.mini_game_callback);
    // A lost game raises no event, so the box stays in state 0 and the callback can be used again
    // for the win.
    g.mini_game_callback(false);
    EXPECT_EQ(0u, b->state_index());
    g.mini_game_callback(true);
    EXPECT_EQ(1u, b->state_index());

    // A callback that comes after its object is gone does nothing.
    auto callback = g.mini_game_callback;
    // Both the game and the test hold the box, so both references have to go before the callback
    // is called. It must not keep the box alive or reach into it.
    g.game.reset();
    b.reset();
    callback(true);
}

TEST(MaterialReactions, WithoutAPacketSenderNothingIsSubscribed)
{
    GameDouble g;
    // Has to be cleared before the object is added, because joining the game is when the object
    // asks for the sender and logs its absence.
    g.give_sender = false;
    g.add_kind("Box", {"box0"});
    LogCapture log;
    g.add_static("Box", {0, 0});
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: game_packet_sender_")) << log.text();
}

} // namespace
} // namespace korvo::test

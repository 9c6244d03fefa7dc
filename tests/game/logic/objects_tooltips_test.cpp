// The title tooltips of the object under the cursor, and task-element packets.
#include <gtest/gtest.h>

#include "game/logic/tasks/task_element_manager.h"
#include "game/logic/tasks/task_element.h"
#include "base/log_capture.h"
#include "support/objects_game_double.h"

namespace korvo::test {
namespace {

// Two objects apart from each other, one whose presentation has a title and one without, and the
// manager added after both. The tests drive the level by hand through step.
struct TooltipLevel {
    GameDouble g;
    std::shared_ptr<ObjsTooltipsManager> manager = std::make_shared<ObjsTooltipsManager>();
    std::shared_ptr<StaticObj> vase;
    std::shared_ptr<StaticObj> plain;

    TooltipLevel()
    {
        g.add_kind("Vase", {"vase"});
        g.data->presentations[Name("vase")]->title_key = Name("titles/vase");
        g.add_kind("Plain", {"plain"});
        vase = g.add_static("Vase", {100, 100});
        plain = g.add_static("Plain", {300, 100});
        g.game.add_obj(manager);
        g.next_frame();
    }
    // The cursor is in place before the update runs, and a move counts from the end of its step: a
    // step of 0.5 from 10.0 that moves the cursor starts the rest at 10.5.
    void step(float dt, math::Point2F cursor)
    {
        g.cursor = cursor;
        g.game.update(dt);
    }
};

TEST(ObjsTooltipsManager, TitleAfterRestingExactlyTheTime)
{
    TooltipLevel t;
    t.step(10.0f, {-1, -1});
    EXPECT_EQ(0, t.g.count(game_action_create_tooltip)) << "no title before the cursor has moved";
    t.step(0.5f, {100, 100}); // moved at 10.5
    // All the steps here are multiples of a half, which a float holds exactly, so the rest reaches
    // 3 s without rounding: 13.5 - 10.5.
    t.step(2.5f, {100, 100}); // 13.0: 2.5 s of rest
    EXPECT_EQ(0, t.g.count(game_action_create_tooltip));
    t.step(0.5f, {100, 100}); // 13.5: exactly 3 s
    ASSERT_EQ(1, t.g.count(game_action_create_tooltip));
    const auto* d = t.g.last(game_action_create_tooltip)->data<GameActionCreateTooltip>();
    EXPECT_EQ("titles/vase", d->obj_title_key);
    EXPECT_EQ("menu/game/ObjsTooltipsManager/tooltip", d->skin_path);
    EXPECT_EQ(math::Vector2I(100, 100), d->position);
    t.step(1.0f, {100, 100});
    EXPECT_EQ(1, t.g.count(game_action_create_tooltip)) << "shown once";
}

TEST(ObjsTooltipsManager, HiddenBeyondTheDistanceOnly)
{
    struct Case {
        math::Point2F moved_to;
        bool hidden;
    };
    // The vase covers 90..110, so the cursor stays on it for all these moves.
    const Case cases[] = {{{100, 100}, false}, {{100, 109.9f}, true}, {{90.1f, 100}, true}};
    // Measured from (100, 104), where the tooltip was shown: 4 to the first point, 5.9 to the
    // second and about 10.7 to the third, against a limit of 5. A new level for each case keeps
    // one move from affecting the next.
    for (const Case& c : cases) {
        TooltipLevel t;
        t.g.game.settings().tooltip_hide_distance = 5.0f;
        t.step(0.1f, {100, 104});
        t.step(3.0f, {100, 104});
        ASSERT_EQ(1, t.g.count(game_action_create_tooltip));
        t.step(0.1f, c.moved_to);
        EXPECT_EQ(c.hidden ? 1 : 0, t.g.tooltips_hidden) << c.moved_to.x << "," << c.moved_to.y;
    }
    TooltipLevel t;
    t.g.game.settings().tooltip_hide_distance = 5.0f;
    t.step(0.1f, {100, 100});
    t.step(3.0f, {100, 100});
    t.step(0.1f, {100, 105});
    EXPECT_EQ(0, t.g.tooltips_hidden) << "exactly the distance keeps it";
    t.step(0.1f, {500, 500});
    EXPECT_EQ(1, t.g.tooltips_hidden) << "off the object";
    EXPECT_FALSE(t.manager->obj());
}

TEST(ObjsTooltipsManager, ObjectWithoutTitleOrWithTooltipReaction)
{
    TooltipLevel t;
    t.step(0.1f, {300, 100});
    t.step(3.0f, {300, 100});
    EXPECT_EQ(0, t.g.count(game_action_create_tooltip));
    EXPECT_EQ(t.plain, t.manager->obj()) << "kept, so it is not asked again";

    // The reaction is added to the kind after the vase was placed, so the placed object has to
    // read its kind's data when the tooltip is considered.
    auto kind = t.g.data->objs[Name("Vase")];
    GameDouble::add_reaction(*kind, 0, obj_event_click, obj_action_tooltip, std::make_shared<ObjActionTooltip>());
    t.step(0.1f, {100, 100});
    t.step(3.0f, {100, 100});
    EXPECT_EQ(0, t.g.count(game_action_create_tooltip)) << "objects with their own tooltips get no title";
}

TEST(ObjsTooltipsManager, BadClickShowsAtOnceAndExpiryForgets)
{
    TooltipLevel t;
    // The cursor is set without an update, so the bad click has to find the object under it by
    // itself, with no rest time behind it.
    t.g.cursor = {100, 100};
    t.g.game.bad_click();
    ASSERT_EQ(1, t.g.count(game_action_create_tooltip));
    t.g.game.bad_click();
    EXPECT_EQ(1, t.g.count(game_action_create_tooltip)) << "already shown: nothing changes";
    EXPECT_EQ(0, t.g.tooltips_hidden);
    // Expiry goes to the latest owner, which lets go of the vase. That is what makes the next bad
    // click a new request, count 2, where the second one above changed nothing.
    t.g.tooltip_owners.back().lock()->on_tooltip_expired_handler();
    EXPECT_FALSE(t.manager->obj());
    t.g.game.bad_click();
    EXPECT_EQ(2, t.g.count(game_action_create_tooltip));
}

TEST(MaterialReactions, TaskElementCompletePacketMatchesTheElementId)
{
    GameDouble g;
    auto box = g.add_kind("Box", {"box0", "box1"});
    auto set = std::make_shared<ObjActionSetState>();
    set->state_index = 1;
    GameDouble::add_reaction(*box, 0, obj_event_task_element_complete, obj_action_set_state, set,
                             std::make_shared<ObjEventTaskElementComplete>(Name("t1")));
    auto b = g.add_static("Box", {0, 0});
    TaskElementManager manager; // given no element yet
    // The action data is built anew for each send, from the manager as it is then.
    auto send = [&] {
        g.game.send_action(GameAction(game_action_task_element_complete,
                                      std::make_shared<GameActionData_TaskElementManager>(manager)));
    };
    {
        LogCapture log;
        send();
        EXPECT_NE(std::string::npos, log.text().find("EXPECT: element_data")) << log.text();
    }
    auto element = std::make_shared<TaskElementBase>(0);
    element->id = StrDup("t2");
    manager.set_task_element(element);
    send();
    EXPECT_EQ(0u, b->state_index()) << "another element";
    // The manager holds this same element, so changing its id in place is enough and
    // set_task_element is not called again.
    element->id = StrDup("t1");
    send();
    EXPECT_EQ(1u, b->state_index());
}

} // namespace
} // namespace korvo::test

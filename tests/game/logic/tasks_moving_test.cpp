// Carrying an object to its place and dropping it there or sending it back.
#include <gtest/gtest.h>

#include "game/logic/tasks/obj_moving.h"
#include "game/logic/tasks/task_element.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "support/objects_game_double.h"

namespace korvo::test {
namespace {

// A level for drag-and-drop tests: one "Key" lies at (100, 100) to be carried, and a second,
// hidden one at (400, 100) marks where it belongs. The manager joins the two through a task
// element and is added to the game like another object, so it lives on updates and game actions.
// Tests set the cursor through step(), which also runs an update, and put presses and releases
// between the steps. The results are read from the manager's state, the objects' positions and the
// count of actions sent; the last test sends the whole level through a save and a load.
struct PlaceLevel {
    GameDouble g;
    std::shared_ptr<StaticObj> moving;
    std::shared_ptr<StaticObj> appear;
    std::shared_ptr<TaskElementBase> element = std::make_shared<TaskElementPlaceObjects>();
    std::shared_ptr<TaskPlaceObjManager> manager;

    PlaceLevel()
    {
        g.add_kind("Key", {"key"});
        moving = g.add_static("Key", {100, 100}, 7);
        appear = g.add_static("Key", {400, 100}, 7);
        // The place starts inactive, so a later active flag can only come from a successful drop.
        appear->edit_position().active = false;
        manager = std::make_shared<TaskPlaceObjManager>(element, moving, appear);
        g.game.add_obj(manager);
    }
    // Moves the cursor and runs one step.
    void step(float dt, math::Point2F cursor)
    {
        g.cursor = cursor;
        g.game.update(dt);
    }
    void press() { g.game.send_action(GameAction(game_action_scene_click)); }
    void release() { g.game.send_action(GameAction(game_action_left_release)); }
    // Catches the key and carries it so that it lies at the point.
    void carry_to(math::Point2F point)
    {
        // The catch is made with the cursor exactly on the key, so no offset is left between them
        // and the key ends on the point given. The step between the press and the move takes the
        // catching data; moving at once would take it at the wrong cursor.
        step(0.1f, {100, 100});
        press();
        step(0.1f, {100, 100});
        step(0.1f, point);
    }
};

TEST(TaskPlaceObjManager, DropWithinTheRadiusPlacesTheObject)
{
    struct Case {
        math::Point2F drop;
        bool placed;
    };
    // The radius is 25 and its edge counts as inside. (425, 100) is exactly 25 away, (400, 125.01)
    // just over, and (415, 120) is 15 and 20 off along the axes, again 25 in a straight line.
    const Case cases[] = {{{425, 100}, true}, {{400, 125.01f}, false}, {{415, 120}, true}};
    for (const Case& c : cases) {
        PlaceLevel t;
        t.carry_to(c.drop);
        EXPECT_TRUE(t.manager->catched());
        EXPECT_EQ(499999999, t.moving->position().level()) << "above everything while carried";
        EXPECT_EQ(c.drop, t.moving->position().point);
        t.g.game.set_play_time(t.g.game.play_time() + 1.0f); // no quick click
        t.release();
        EXPECT_FALSE(t.manager->catched());
        EXPECT_EQ(c.placed ? 1 : 0, t.g.count(game_action_obj_placed)) << c.drop.x << "," << c.drop.y;
        EXPECT_EQ(c.placed, t.appear->position().active);
        EXPECT_EQ(c.placed, t.g.game.is_removed(*t.moving));
        EXPECT_EQ(!c.placed, t.manager->returning());
    }
}

TEST(TaskPlaceObjManager, MissedDropFliesBackToWhereItWasCaught)
{
    PlaceLevel t;
    t.carry_to({250, 300});
    t.g.game.set_play_time(t.g.game.play_time() + 1.0f);
    t.release();
    ASSERT_TRUE(t.manager->returning());
    t.press();
    EXPECT_FALSE(t.manager->catched()) << "presses are ignored while it flies back";
    // At most 200 steps of 0.05 s, 10 s in all, so a flight that never ends fails the next check
    // instead of hanging. The cursor waits at (0, 0), which shows that the key no longer follows
    // it.
    for (int i = 0; i < 200 && t.manager->returning(); ++i)
        t.step(0.05f, {0, 0});
    EXPECT_FALSE(t.manager->returning());
    EXPECT_EQ(math::Point2F(100, 100), t.moving->position().point);
    // The level given at creation is back in place of the huge one it had while carried.
    EXPECT_EQ(7, t.moving->position().level());
}

TEST(TaskPlaceObjManager, QuickClickPicksUpAndAHoldDrops)
{
    struct Case {
        float hold;
        math::Point2F release_at;
        bool still_caught;
    };
    // The step after the press adds 0.1 s, so the holds last 0.4 s and 0.7 s. Each failing row
    // breaks one condition alone: too long without moving, or 11 units away in a short time, where
    // 5 units still pass.
    const Case cases[] = {
        {0.3f, {105, 100}, true},  // quick and close: picked up
        {0.6f, {100, 100}, false}, // held too long
        {0.3f, {111, 100}, false}, // moved too far
    };
    for (const Case& c : cases) {
        PlaceLevel t;
        t.step(0.1f, {100, 100});
        t.press();
        t.step(0.1f, {100, 100}); // catching data taken
        t.step(c.hold, c.release_at);
        t.release();
        EXPECT_EQ(c.still_caught, t.manager->catched()) << c.hold << " " << c.release_at.x;
    }
}

TEST(TaskPlaceObjManager, ScreenStatesComeBackAfterTheDrop)
{
    PlaceLevel t;
    t.carry_to({250, 300});
    EXPECT_EQ("dragging", t.g.game.cursor());
    EXPECT_EQ(1, t.g.count(game_action_tutoring_enable));
    EXPECT_EQ(1, t.g.count(game_action_tooltips_enable));
    EXPECT_EQ(1, t.g.count(game_action_obj_clicks_enable));
    // (250, 300) is 150 and 200 off the place, so 250 away: this drop is a miss and the states
    // come back on that way.
    t.g.game.set_play_time(t.g.game.play_time() + 1.0f);
    t.release();
    t.step(0.1f, {0, 0});
    EXPECT_EQ(2, t.g.count(game_action_tooltips_enable));
    EXPECT_EQ(2, t.g.count(game_action_obj_clicks_enable));
    EXPECT_EQ(1, t.g.count(game_action_tutoring_enable)) << "tutoring waits 2 s";
    // 0.1 + 1.85 = 1.95 s since the release, just under the wait; the next 0.1 s makes 2.05 s and
    // passes it.
    t.step(1.85f, {0, 0});
    EXPECT_EQ(1, t.g.count(game_action_tutoring_enable));
    t.step(0.1f, {0, 0});
    EXPECT_EQ(2, t.g.count(game_action_tutoring_enable));
    EXPECT_TRUE(t.g.last(game_action_tutoring_enable)->data<GameActionData_Bool>()->value);
}

TEST(TaskPlaceObjManager, SavedWithItsPairAndElementShared)
{
    PlaceLevel t;
    io::MemStream stream;
    t.g.game.save_objs(stream);
    GameDouble other;
    // The second game never had the "Key" kind added, so it gets the first game's object data
    // before it loads objects of that kind.
    other.game.set_objs_data_manager(ObjsDataManager(t.g.data));
    other.game.load_objs(stream);
    ASSERT_FALSE(stream.fail());
    std::shared_ptr<TaskPlaceObjManager> manager;
    for (const auto& p : other.game.objs())
        if (auto m = std::dynamic_pointer_cast<TaskPlaceObjManager>(p))
            manager = m;
    ASSERT_TRUE(manager);
    ASSERT_TRUE(manager->obj_moving());
    // shared_obj() gives the game's own pointer, so equality means the manager holds the very
    // objects in the loaded game and not copies of them.
    EXPECT_EQ(other.game.shared_obj(*manager->obj_moving()), manager->obj_moving());
    EXPECT_EQ(other.game.shared_obj(*manager->obj_appear()), manager->obj_appear());
    EXPECT_FALSE(manager->catched());
    ASSERT_TRUE(manager->element()) << "the task element comes back too";
    EXPECT_EQ(task_element_place_objects, manager->element()->type);
}

} // namespace
} // namespace korvo::test

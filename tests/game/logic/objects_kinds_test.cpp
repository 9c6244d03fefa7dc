// Animated and compound objects.
#include <gtest/gtest.h>

#include "base/log_capture.h"
#include "support/objects_game_double.h"

namespace korvo::test {
namespace {

// The animation lasts 1.0, so a single update(1.0f) after a click finishes it. The delta puts a
// new object at (105, 95) when its parent stands at (100, 100).
AnimatedObjState step(const std::string& presentation, const std::string& animation, const std::string& new_obj = {},
                      int limitation = limitation_none)
{
    AnimatedObjState s;
    s.presentation_name = Name(presentation);
    s.animation_file_name = animation;
    s.animation_time = 1.0f;
    s.obj_new_name = Name(new_obj);
    s.obj_new_position_delta = {5.0f, -5.0f};
    s.limitation = limitation;
    return s;
}

// Registers the kind anew and builds the object through the place data factory, as opposed to
// adding it directly. The result is null if the factory returns another type.
std::shared_ptr<AnimatedObj> add_animated(GameDouble& g, std::vector<AnimatedObjState> steps, int level = 3)
{
    auto kind = std::static_pointer_cast<AnimatedObjData>(g.add_kind("Tree", {"tree"}, obj_kind_animated));
    kind->animated_states.states = std::move(steps);
    kind->animated_states.current = 0;
    ObjPlaceData place;
    place.obj_name = Name("Tree");
    place.positions = {Position(0, 0, {100, 100}, level, true)};
    auto obj = std::dynamic_pointer_cast<AnimatedObj>(create_obj_by_place_data(g.game, place));
    return obj;
}

TEST(AnimatedObj, StepWithoutAnimationTakesOnlyTheBaseClick)
{
    GameDouble g;
    auto tree = add_animated(g, {step("tree", "")});
    ASSERT_TRUE(tree);
    g.cursor = {100, 100};
    // The step names no animation and the kind has no reactions, so neither the step nor the base
    // click handling takes the click.
    EXPECT_FALSE(tree->on_click());
    EXPECT_EQ(0, g.count(game_action_animation));
    g.game.update(0.1f);
    EXPECT_EQ("pointer", g.game.cursor());
}

TEST(AnimatedObj, SingleStepAnimatesOnEveryClick)
{
    GameDouble g;
    auto tree = add_animated(g, {step("tree", "shake.anim")});
    // Updates the objects map first, so that the cursor lookup below can find the tree.
    g.next_frame();
    g.cursor = {100, 100};
    g.game.update(0.1f);
    EXPECT_EQ("animated_obj_change", g.game.cursor());
    // The second round shows that a sequence of one step returns to itself instead of running out.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(tree->on_click()) << round;
        EXPECT_TRUE(tree->presentation_name_by_kind().empty()) << "nothing of its own while animating";
        g.game.update(1.0f);
        EXPECT_FALSE(tree->animating()) << round;
        EXPECT_EQ(Name("tree"), tree->presentation_name_by_kind());
    }
    EXPECT_EQ(2, g.count(game_action_animation));
    const auto* anim = g.last(game_action_animation)->data<GameActionAnimation>();
    EXPECT_EQ("shake.anim", anim->file_name);
    EXPECT_EQ(1.0f, anim->animation_time);
}

TEST(AnimatedObj, NewObjectIsMadeOnceOneLevelUpAndLevelsAboveAreRaised)
{
    GameDouble g;
    g.add_kind("Apple", {"apple"});
    g.add_kind("Rock", {"rock"});
    // One rock shares the tree's level 3 and the other is at 4, the level the apple will take.
    // Only the second has to make room, moving to 5.
    auto below = g.add_static("Rock", {500, 500}, 3);
    auto above = g.add_static("Rock", {600, 500}, 4);
    auto tree = add_animated(g, {step("tree", "drop.anim", "Apple"), step("tree2", "grow.anim")});

    tree->on_click();
    g.game.update(1.0f);
    ASSERT_EQ(1, tree->new_objs()[0].count);
    auto apple = tree->new_objs()[0].obj.lock();
    ASSERT_TRUE(apple);
    EXPECT_EQ(Name("Apple"), apple->obj_data_id());
    EXPECT_EQ(4, apple->position().level());
    EXPECT_EQ(math::Point2F(105, 95), apple->position().point);
    EXPECT_EQ(3, below->position().level()) << "at the tree's level: unchanged";
    EXPECT_EQ(5, above->position().level()) << "above the tree: raised";

    // Counted after the apple exists. The two clicks below play step 1 and then step 0 again, and
    // the repeated step must not add a second apple.
    const std::size_t objs = g.game.objs().size();
    for (int i = 0; i < 2; ++i) {
        tree->on_click();
        g.game.update(1.0f);
    }
    EXPECT_EQ(objs, g.game.objs().size()) << "the step made its object already";
    EXPECT_EQ(1, tree->new_objs()[0].count);
}

TEST(AnimatedObj, DisableParentWaitsForTheNewObjectToGo)
{
    GameDouble g;
    g.add_kind("Apple", {"apple"});
    auto tree = add_animated(g, {step("tree", "drop.anim", "Apple", limitation_disable_parent)});
    tree->on_click();
    g.game.update(1.0f);
    EXPECT_FALSE(tree->can_animate());
    EXPECT_FALSE(tree->on_click());
    // Removal takes effect in the next update, so the zero-length update below is needed before
    // the tree can animate again, and it advances no time.
    g.game.remove_obj(*tree->new_objs()[0].obj.lock());
    g.game.update(0.0f);
    EXPECT_TRUE(tree->can_animate());
}

TEST(CompoundObj, TakesTheNextNeededItemPerClick)
{
    GameDouble g;
    auto kind = std::static_pointer_cast<CompoundObjData>(g.add_kind("Clock", {"clock"}, obj_kind_compound));
    kind->first_presentation_id = Name("clock0");
    // The objects map finds only objects whose presentation is in the catalogue.
    for (const char* p : {"clock0", "clock1", "clock2"})
        g.add_presentation(p);
    // An entry pairs the item needed next with the presentation shown once it is attached, so the
    // order here is the order in which items are accepted.
    kind->compound_states = {{Name("Hand"), Name("clock1")}, {Name("Candle"), Name("clock2")}};
    // Naming this item in the settings is what makes the cursor "candle" rather than "attach" when
    // it is the next one needed.
    g.game.settings().candle_item_name = StrDup("Candle");
    ObjPlaceData place;
    place.obj_name = Name("Clock");
    place.positions = {Position(0, 0, {0, 0}, 1, true)};
    auto clock = std::dynamic_pointer_cast<CompoundObj>(create_obj_by_place_data(g.game, place));
    ASSERT_TRUE(clock);
    g.cursor = {0, 0};

    // The inventory is still empty, so the click changes nothing and the first presentation stays.
    EXPECT_FALSE(clock->on_click());
    EXPECT_EQ(Name("clock0"), clock->presentation_curr_name());
    g.game.update(0.1f);
    EXPECT_EQ("pointer", g.game.cursor()) << "the item is not there";

    g.game.inventory_add(StrDup("Hand"));
    g.game.update(0.1f);
    EXPECT_EQ("attach", g.game.cursor());
    EXPECT_TRUE(clock->on_click());
    EXPECT_EQ(Name("clock1"), clock->presentation_curr_name());
    EXPECT_EQ(1, g.count(game_action_compound_obj_changed));

    g.game.inventory_add(StrDup("Candle"));
    g.game.update(0.1f);
    EXPECT_EQ("candle", g.game.cursor());
    EXPECT_TRUE(clock->on_click());
    EXPECT_TRUE(clock->parts_to_come().empty());
    // An item that was useful earlier is offered again, to show that a finished clock no longer
    // looks at the inventory.
    g.game.inventory_add(StrDup("Hand"));
    EXPECT_FALSE(clock->on_click()) << "complete: only its reactions remain";
    EXPECT_EQ(Name("clock2"), clock->presentation_curr_name());
}

TEST(SharedPositions, EmptyFunctionThrowsAndParentPositionsAreVisited)
{
    GameDouble g;
    g.add_kind("Cup", {"cup"});
    auto cup = g.add_static("Cup", {1, 1});
    // An empty std::function throws when it is called, and the cup has its own position to visit,
    // so the call does happen.
    EXPECT_THROW(cup->for_each_position({}), std::bad_function_call);
    EXPECT_EQ(1u, cup->all_possible_positions().size());
    // Visiting covers the object's own position plus the two parent ones, hence 3. The list of
    // possible positions holds the parent ones in place of its own, hence 2 instead of 1 before.
    cup->parent_positions() = {Position(0, 0, {2, 2}, 0, true), Position(0, 0, {3, 3}, 0, true)};
    int visited = 0;
    cup->for_each_position([&](Position&) { ++visited; });
    EXPECT_EQ(3, visited);
    EXPECT_EQ(2u, cup->all_possible_positions().size());
}

} // namespace
} // namespace korvo::test

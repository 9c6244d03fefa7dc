#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/logic/modes/mode_search_differences.h"
#include "game/logic/modes/mode_search_pairs.h"
#include "game/logic/tasklist/task_list_kinds.h"
#include "k/io/stream.h"
#include "korvo/log_capture.h"
#include "support/objects_game_double.h"

namespace korvo::game::logic {
namespace {

// ---- pairs ---------------------------------------------------------------------

class PairsTest : public ::testing::Test {
protected:
    PairsTest()
    {
        g.add_kind("cup", {"cup_p"});
        g.data->presentations[Name("cup_p")]->title_key = Name("cup");
        g.add_kind("key", {"key_p"})->item = true;
        mode.attach(g.game);
    }
    test::GameDouble g;
    ModeSearchPairs mode;
};

TEST_F(PairsTest, AClickOnEmptySceneIsNotUsed)
{
    EXPECT_FALSE(mode.on_click({500.0f, 500.0f}));
    EXPECT_FALSE(mode.selected());
}

TEST_F(PairsTest, AClickSelectsATakeableObjectAndTheSelectionStays)
{
    auto cup = g.add_static("cup", {100.0f, 100.0f});
    EXPECT_TRUE(mode.on_click({100.0f, 100.0f})) << "the selection changed";
    EXPECT_EQ(cup, mode.selected());
    EXPECT_FALSE(mode.on_click({100.0f, 100.0f})) << "clicking the selected object again changes nothing";
    EXPECT_EQ(cup, mode.selected());
}

TEST_F(PairsTest, AnItemIsTakenAtOnceAndTheSelectionStays)
{
    auto cup = g.add_static("cup", {100.0f, 100.0f});
    g.add_static("key", {300.0f, 100.0f});
    mode.on_click({100.0f, 100.0f});
    EXPECT_TRUE(mode.on_click({300.0f, 100.0f}));
    EXPECT_EQ(1, g.count(game_action_take_obj));
    EXPECT_EQ(cup, mode.selected());
    EXPECT_TRUE(mode.pairs().empty());
}

TEST_F(PairsTest, ADynamicObjectIsNeverAPair)
{
    g.add_dynamic_kind("door", false);
    auto door = g.add_dynamic("door", "door", 1);
    auto cup = g.add_static("cup", {100.0f, 100.0f});
    EXPECT_FALSE(are_pair_objs(door.get(), cup.get(), pair_compare_title));
    EXPECT_FALSE(are_pair_objs(cup.get(), cup.get(), pair_compare_title)) << "an object is no pair of itself";
    auto other_cup = g.add_static("cup", {200.0f, 100.0f});
    EXPECT_TRUE(are_pair_objs(cup.get(), other_cup.get(), pair_compare_title));
    EXPECT_FALSE(are_pair_objs(cup.get(), other_cup.get(), 7)) << "an unknown mode";
}

TEST_F(PairsTest, AnEmptyModeRoundTripsAndFindsNoPair)
{
    auto a = g.add_static("cup", {100.0f, 100.0f});
    io::MemStream stream;
    mode.save(stream);
    ModeSearchPairs back;
    back.load(stream);
    ASSERT_FALSE(stream.fail());
    EXPECT_TRUE(back.pairs().empty());
    EXPECT_EQ(std::make_pair(-1, -1), back.find_pair(a.get()));
    EXPECT_EQ(std::make_pair(-1, -1), back.find_pair(nullptr));
}

// ---- differences ---------------------------------------------------------------

class DifferencesTest : public ::testing::Test {
protected:
    DifferencesTest()
    {
        g.add_kind("cup", {"cup_p"});
        g.add_kind("vase", {"vase_p"});
        g.game.set_windows({WindowBox({0.0f, 0.0f}, {400.0f, 400.0f}), WindowBox({500.0f, 0.0f}, {400.0f, 400.0f})});
        mode.attach(g.game);
    }
    std::shared_ptr<StaticObj> add(const std::string& kind, int window, math::Point2F at)
    {
        auto obj = g.add_static(kind, at);
        obj->position().window = window;
        return obj;
    }
    test::GameDouble g;
    ModeSearchDifferences mode;
};

TEST_F(DifferencesTest, AClickOutsideBothWindowsIsUsed)
{
    EXPECT_TRUE(mode.on_click({450.0f, 100.0f}));
    EXPECT_EQ(0, g.count(game_action_take_obj));
}

TEST_F(DifferencesTest, TwinsAreNoDifference)
{
    add("cup", 0, {100.0f, 100.0f});
    add("cup", 1, {600.0f, 100.0f});
    EXPECT_FALSE(mode.on_click({100.0f, 100.0f})) << "a bad click";
    EXPECT_EQ(0, g.count(game_action_take_obj));
}

TEST_F(DifferencesTest, AnObjectWithoutTwinIsTakenEvenFromASampleBesideTheClick)
{
    add("vase", 1, {600.0f, 100.0f});
    // The click is 12 units off; the nearest samples (2.5 units away) still touch
    // the 20 x 20 box of the fake shape.
    EXPECT_TRUE(mode.on_click({112.0f, 100.0f}));
    EXPECT_EQ(1, g.count(game_action_take_obj));
    EXPECT_TRUE(mode.differences_objs().empty()) << "the announced take clears the pending entry";
}

TEST_F(DifferencesTest, ExistsObjAtComparesKindWindowPlaneAndPoint)
{
    auto cup = add("cup", 1, {600.0f, 100.0f});
    Position at = cup->position();
    EXPECT_TRUE(exists_obj_at(g.game, 1, at, Name("cup")));
    EXPECT_FALSE(exists_obj_at(g.game, 0, at, Name("cup")));
    EXPECT_FALSE(exists_obj_at(g.game, 1, at, Name("vase")));
    at.point.x += 0.5f;
    EXPECT_FALSE(exists_obj_at(g.game, 1, at, Name("cup")));
}

} // namespace
} // namespace korvo::game::logic

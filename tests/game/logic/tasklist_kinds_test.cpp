// The kinds of task list that finish elements themselves, and the task-list types.
#include <gtest/gtest.h>

#include <stdexcept>

#include "game/logic/tasklist/task_list_kinds.h"
#include "tasklist_support.h"

namespace {

using namespace korvo::game::logic;
using korvo::test::TaskListLevel;

// The texts stand in the order of the enum values, so the index i serves as type, text position
// and play mode at once. A new type has to be added at the matching place.
TEST(TaskListType, TextsMatchExactly)
{
    const char* texts[] = {"titles", "pairs", "differences", "images", "groups"};
    for (int i = 0; i < task_list_types_num; ++i) {
        EXPECT_EQ(i, task_list_type_from_str(texts[i])) << texts[i];
        EXPECT_EQ(texts[i], task_list_type_to_str(static_cast<TaskListType>(i)));
        EXPECT_EQ(i, task_list_type_from_play_mode(static_cast<PlayMode>(i)));
    }
    for (const char* bad : {"Titles", " pairs", "group", ""})
        EXPECT_ANY_THROW(task_list_type_from_str(bad)) << "'" << bad << "'";
    // The two directions treat bad input differently: an unknown text throws, while a number
    // outside 0 to 4 gives an empty text.
    EXPECT_EQ("", task_list_type_to_str(static_cast<TaskListType>(5)));
    EXPECT_EQ("", task_list_type_to_str(static_cast<TaskListType>(-1)));
    EXPECT_EQ(-1, task_list_type_from_play_mode(static_cast<PlayMode>(-1)));
}

TEST(PairsList, CountModeHasOneElementErasedWithTheLastPair)
{
    TaskListLevel level;
    auto a = level.add_titled("cup", {10, 10});
    auto b = level.add_titled("cup", {50, 10});
    auto list = std::make_shared<TasksListPairs>(pairs_task_mode_num);
    list->add_pair("t/cup");
    list->add_pair("t/cup");
    level.g.game.set_task_list(list, false);
    EXPECT_EQ(1u, list->elements_num());
    // Two pairs of two objects each make 4, held by a single element in this mode.
    EXPECT_EQ(4, list->element_objs_num(0));
    list->add_to_output_group(0, 0);

    // The same two objects are taken twice, which works because the list only counts: 4, then 2,
    // then the element expires. Packet 46 goes out for element 0 on the last pair alone.
    list->take_pair(*a, *b);
    EXPECT_FALSE(list->element_expired(0));
    EXPECT_EQ(2, list->element_objs_num(0));
    list->take_pair(*a, *b);
    EXPECT_TRUE(list->element_expired(0));
    EXPECT_EQ(std::vector<int>{0}, level.of(46));
}

TEST(PairsList, TitleModeRefusesAWaitingTitleAndErasesTheFirstShown)
{
    TaskListLevel level;
    auto a = level.add_titled("cup", {10, 10});
    auto b = level.add_titled("cup", {50, 10});
    auto list = std::make_shared<TasksListPairs>(pairs_task_mode_titles);
    // In this mode each pair is an element of its own: 0 is a cup, 1 a fork and 2 a cup again.
    for (const char* t : {"t/cup", "t/fork", "t/cup"})
        list->add_pair(t);
    level.g.game.set_task_list(list, false);
    EXPECT_FALSE(list->want_take_pair(*a, *b)) << "no cup element is shown yet";
    // The arguments are the output group and then the element. Only element 2 is shown, so the
    // take must pass over element 0 although it has the same title and comes earlier.
    list->add_to_output_group(0, 2);
    list->take_pair(*a, *b);
    EXPECT_TRUE(list->element_expired(2)) << "the first cup title that is shown";
    EXPECT_FALSE(list->element_expired(0));
}

TEST(DifferencesList, CountsDownAndErasesOnTheLast)
{
    TaskListLevel level;
    auto list = std::make_shared<TasksListDifferences>(2);
    level.g.game.set_task_list(list, false);
    list->add_to_output_group(0, 0);
    list->take_difference();
    EXPECT_EQ(1, list->element_objs_num(0));
    list->take_difference();
    EXPECT_TRUE(list->element_expired(0));
    // The count runs 2, 1, 0 and then -1: it is not clamped at zero.
    list->take_difference();
    EXPECT_EQ(-1, list->num_left()) << "a take too many is logged and counted";
}

TEST(ImagesList, ATakeFinishesTheBonusImageFirst)
{
    TaskListLevel level;
    auto cup = level.add_titled("cup", {10, 10});
    auto list = std::make_shared<TasksListImages>();
    // The name "cup0" is the presentation that add_titled makes for the kind "cup". Both images
    // use it, so one object fits both elements and the output groups decide which goes first.
    list->add_image({"cup0", 0.0f, false, false});
    list->add_image({"cup0", 90.0f, true, false});
    level.g.game.set_task_list(list, false);
    list->add_to_output_group(0, 0);
    list->set_output_group_1({1});
    EXPECT_EQ((std::vector<std::uint32_t>{1, 0}), list->elements_for_obj(*cup)) << "groups 2, 1, 0 in this order";
    // The result is the index of the finished element, here element 1 from group 1, not a number
    // of elements.
    EXPECT_EQ(1, list->on_obj_taken(*cup));
}

TEST(GroupsList, EachTakeCountsTheGroupDown)
{
    TaskListLevel level;
    auto red = level.add_titled("apple", {10, 10}, {"red", "fruit"});
    auto plain = level.add_titled("stone", {50, 10});
    Keys wanted;
    wanted.add("red");
    auto list = std::make_shared<TasksListGroups>();
    list->set_group_keys("t/red", wanted, 3);
    list->add_group_keys("t/red", wanted);
    EXPECT_EQ(4, list->groups().at("t/red").num) << "add_group_keys adds one object";
    // The -1 has to bring the count from 4 to 3, as the takes below show: the first red object
    // leaves 2, the plain one changes nothing, the second leaves 1 and the third finishes element
    // 0.
    list->set_group_keys("t/red", wanted, -1);
    level.g.game.set_task_list(list, false);
    list->add_to_output_group(0, 0);

    EXPECT_EQ(task_element_id_none, list->on_obj_taken(*red));
    EXPECT_EQ(2, list->element_objs_num(0));
    EXPECT_EQ(task_element_id_none, list->on_obj_taken(*plain)) << "an object of no group is logged";
    EXPECT_EQ(task_element_id_none, list->on_obj_taken(*red));
    EXPECT_EQ(0, list->on_obj_taken(*red)) << "the third take finishes the group";
}

} // namespace

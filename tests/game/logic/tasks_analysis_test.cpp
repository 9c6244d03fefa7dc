// Task analysis: the ways of completing an element among the level's objects, the
// takeable rule, random picks and the progress records of group elements.
#include "game/logic/tasks/task_analysis.h"

#include "game/logic/data/presentation_data.h"
#include "game/logic/tasks/group_elements_manager.h"
#include "game/logic/tasks/task_element_stats.h"
#include "korvo/log_capture.h"
#include "support/objects_game_double.h"

#include <gtest/gtest.h>

#include <set>

namespace korvo::test {
namespace {

using namespace korvo::game::logic;

std::size_t count_of(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

class Analysis : public ::testing::Test {
protected:
    void SetUp() override
    {
        look("cup_red", "objs/cup", "red");
        look("cup_blue", "objs/bluecup", "blue");
        look("ball_red", "objs/ball", "red");
        g.add_kind("Cup", {"cup_red", "cup_blue"});
        g.add_kind("Ball", {"ball_red"});
        cup = g.add_static("Cup", {0, 0});
        ball = g.add_static("Ball", {0, 0});
    }
    void look(const char* id, const char* title, const char* key)
    {
        auto p = g.add_presentation(id);
        p->title_key = Name(title);
        p->keys.add(key);
    }

    GameDouble g;
    std::shared_ptr<StaticObj> cup, ball;
};

TEST_F(Analysis, TitlesAndImagesInOtherStates)
{
    auto blue = make_title_task_element("objs/bluecup");
    EXPECT_TRUE(task_element_actions(g.game, *blue, true).empty()) << "the cup is red now";
    ActionsVariants all = task_element_actions(g.game, *blue, false);
    ASSERT_EQ(1u, all.size());
    EXPECT_EQ(cup, all[0].at(0).first);
    EXPECT_EQ(take_obj_action, all[0][0].second);

    TaskElementObjByImage image;
    image.presentation_data_id = Name("cup_red");
    EXPECT_EQ(1u, task_element_actions(g.game, image, true).size());
    ASSERT_TRUE(cup->set_state(1, false));
    EXPECT_TRUE(task_element_actions(g.game, image, true).empty());
    EXPECT_EQ(1u, task_element_actions(g.game, image, false).size());
}

TEST_F(Analysis, KeySearchNeedsEnoughCandidates)
{
    for (int i = 0; i < 3; ++i)
        g.add_static("Ball", {0, 0});
    TaskElementObjsByKeys keys;
    keys.keys.add("red");
    keys.num = 3;
    ActionsVariants variants = task_element_actions(g.game, keys, true);
    ASSERT_EQ(1u, variants.size());
    ASSERT_EQ(3u, variants[0].size());
    std::set<MaterialObj*> distinct;
    for (const auto& action : variants[0])
        distinct.insert(action.first.get());
    EXPECT_EQ(3u, distinct.size()) << "three different objects";

    keys.keys.add("blue");
    LogCapture log;
    EXPECT_TRUE(task_element_actions(g.game, keys, false).empty()) << "no single look has both keys";
    EXPECT_EQ(1u, count_of(log.text(), "EXPECT: task_element_actions.size() >= task_element_.num")) << log.text();
}

TEST_F(Analysis, GroupTakesTheFirstWayOfEachSubElement)
{
    g.add_static("Cup", {0, 0});
    g.add_static("Ball", {0, 0});
    TaskElementGroupElements group;
    group.elements = {make_title_task_element("objs/cup"), make_title_task_element("objs/ball")};
    LogCapture log;
    ActionsVariants variants = task_element_actions(g.game, group, true);
    ASSERT_EQ(1u, variants.size());
    ASSERT_EQ(2u, variants[0].size());
    EXPECT_EQ(cup, variants[0][0].first);
    EXPECT_EQ(ball, variants[0][1].first);
    EXPECT_EQ(2u, count_of(log.text(), "несколько вариантов выполнения")) << log.text();
}

TEST_F(Analysis, StateChangeAndPlaceObjects)
{
    TaskElementChangeObjState state;
    state.obj_data_id = Name("Cup");
    ActionsVariants variants = task_element_actions(g.game, state, true);
    ASSERT_EQ(1u, variants.size());
    EXPECT_EQ(click_obj_action, variants[0].at(0).second);
    state.obj_data_id = Name("Nothing");
    {
        LogCapture log;
        EXPECT_TRUE(task_element_actions(g.game, state, true).empty());
        EXPECT_EQ(1u, count_of(log.text(), "EXPECT: obj\n")) << log.text();
    }
    TaskElementPlaceObjects place;
    place.items = {{Name("Cup"), Name("Ball")}, {Name("Cup"), Name("Gone")}};
    LogCapture log;
    variants = task_element_actions(g.game, place, true);
    ASSERT_EQ(1u, variants.size());
    ASSERT_EQ(1u, variants[0].size());
    EXPECT_EQ(ball, variants[0][0].first);
    EXPECT_EQ(move_obj_action, variants[0][0].second);
    EXPECT_EQ(1u, count_of(log.text(), "EXPECT: res.size() == task_element.items.size()")) << log.text();
}

TEST_F(Analysis, TakeableRuleAsksTheSubscribers)
{
    EXPECT_TRUE(is_obj_in_takeable_state(*cup));
    GamePacketClient veto;
    veto.set_sender(g.sender.get());
    veto.subscribe(game_action_is_obj_takeable, [this](const GameAction& a) {
        auto* data = a.data<GameActionData_IsObjTakeable>();
        if (data->value.first == cup.get())
            data->value.second = false;
    });
    EXPECT_FALSE(is_obj_in_takeable_state(*cup));
    EXPECT_TRUE(is_obj_in_takeable_state(*ball));
}

TEST(RandomPicks, Choices)
{
    Random random(7);
    Random untouched(7);
    EXPECT_TRUE(choose_actions({}, choice_one_action, random).empty());
    EXPECT_EQ(untouched.next(), random.next()) << "an empty list draws nothing";

    auto a = std::shared_ptr<MaterialObj>();
    ActionsVariants one_empty = {{}};
    EXPECT_TRUE(choose_actions(one_empty, choice_one_action, random).empty());
    ActionsVariants two = {{{a, 0}, {a, 1}}};
    EXPECT_EQ(1u, choose_actions(two, choice_one_action, random).size());
    EXPECT_EQ(2u, choose_actions(two, choice_all_actions, random).size());
    EXPECT_TRUE(choose_actions(two, choice_nothing, random).empty());

    ActionsVariant five;
    for (int i = 0; i < 5; ++i)
        five.push_back({a, i});
    ActionsVariant picked = choose_random_subset(five, 3, random);
    ASSERT_EQ(3u, picked.size());
    std::set<int> seen;
    for (const auto& p : picked)
        seen.insert(p.second);
    EXPECT_EQ(3u, seen.size());
    EXPECT_EQ(5u, choose_random_subset(five, 9, random).size());

    LogCapture log;
    EXPECT_EQ(choice_nothing, task_element_choice_mode(TaskElementBase(task_element_type_invalid)));
    EXPECT_EQ(choice_one_action, task_element_choice_mode(TaskElementObjByTitle()));
    EXPECT_EQ(1u, count_of(log.text(), "EXPECT: Wrong task_element.type")) << log.text();
}

TEST(GroupStats, DepthFirstWithTheCompletedFlag)
{
    auto inner = std::make_shared<TaskElementGroupElements>();
    inner->elements = {make_title_task_element("c")};
    auto outer = std::make_shared<TaskElementGroupElements>();
    outer->elements = {make_title_task_element("a"), inner, make_title_task_element("d")};
    std::vector<TaskElementProgress> out;
    group_element_stats(out, outer, true);
    ASSERT_EQ(5u, out.size());
    const TaskElementBase* order[] = {outer.get(), outer->elements[0].get(), inner.get(), inner->elements[0].get(),
                                      outer->elements[2].get()};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(order[i], out[i].first.get()) << i;
        ASSERT_TRUE(out[i].second);
        EXPECT_TRUE(out[i].second->completed()) << i;
        EXPECT_EQ(1.0f, out[i].second->progress) << i;
    }
    std::vector<TaskElementProgress> fresh;
    group_element_stats(fresh, make_title_task_element("x"), false);
    ASSERT_EQ(1u, fresh.size());
    EXPECT_FALSE(fresh[0].second->completed());

    const auto titles = title_task_elements({"k1", "k2"});
    ASSERT_EQ(2u, titles.size());
    EXPECT_EQ("k2", std::dynamic_pointer_cast<TaskElementObjByTitle>(titles[1])->title_key);
}

} // namespace
} // namespace korvo::test

// Task analysis: the ways of completing an element among the level's objects, the
// takeable rule, random picks and the progress records of group elements.
#include "game/logic/tasks/task_analysis.h"

#include "game/logic/data/presentation_data.h"
#include "game/logic/tasklist/task_list_analysis.h"
#include "game/logic/tasklist/task_list_kinds.h"
#include "game/logic/tasks/group_elements_manager.h"
#include "game/logic/tasks/task_element_stats.h"
#include "base/log_capture.h"
#include "support/objects_game_double.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace korvo::test {
namespace {

using namespace korvo::game::logic;

// Counts occurrences that do not overlap, as the search goes on behind each match. The text looked
// for must not be empty, since a step of length 0 would find the same place forever.
std::size_t count_of(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// A cup with two looks, red in state 0 and blue in state 1, and a ball with one. Both start red,
// so the key "red" fits two objects, while each look has a title of its own and picks out a single
// one.
class Analysis : public ::testing::Test {
protected:
    void SetUp() override
    {
        look("cup_red", "objs/cup", "red");
        look("cup_blue", "objs/bluecup", "blue");
        look("ball_red", "objs/ball", "red");
        // The order of the looks is the order of the states: cup_blue is what set_state(1) brings
        // up.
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

// The last argument of task_element_actions() chooses between the look an object has now (true)
// and the looks of all its states (false). The blue title belongs to the cup's second state, so it
// gives nothing with true and one way with false.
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
    // Now the cup is blue, and the image of the red one becomes the look from another state: found
    // with false, not with true.
    ASSERT_TRUE(cup->set_state(1, false));
    EXPECT_TRUE(task_element_actions(g.game, image, true).empty());
    EXPECT_EQ(1u, task_element_actions(g.game, image, false).size());
}

// A key search gives one variant holding as many objects as asked for, not one variant per object.
// With the three balls added here five objects are red, and 3 of them are taken.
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
    // A set of addresses drops repeats, so its size shows that no object was taken twice to make
    // up the number.
    std::set<MaterialObj*> distinct;
    for (const auto& action : variants[0])
        distinct.insert(action.first.get());
    EXPECT_EQ(3u, distinct.size()) << "three different objects";

    // The search now wants red and blue in the same look. The cup has both keys, but in different
    // states, so even the search over all states finds no candidate for the 3 required and answers
    // with nothing instead of a short variant.
    keys.keys.add("blue");
    LogCapture log;
    EXPECT_TRUE(task_element_actions(g.game, keys, false).empty()) << "no single look has both keys";
    EXPECT_EQ(1u, count_of(log.text(), "EXPECT: task_element_actions.size() >= task_element_.num")) << log.text();
}

// With two cups and two balls each sub-element could be done in two ways. The group does not
// multiply them into four variants; it takes the first object of each in list order, which are the
// fixture's own, and logs one notice per sub-element, hence 2.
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
    // A name that no object has: the answer is empty and the failed lookup is logged once.
    state.obj_data_id = Name("Nothing");
    {
        LogCapture log;
        EXPECT_TRUE(task_element_actions(g.game, state, true).empty());
        EXPECT_EQ(1u, count_of(log.text(), "EXPECT: obj\n")) << log.text();
    }
    TaskElementPlaceObjects place;
    // In each pair the second object is the one to move, so the first gives a move of the ball and
    // not of the cup. The second pair has no such object and is left out: the variant keeps 1
    // action for 2 items, and the difference is logged.
    place.items = {{Name("Cup"), Name("Ball")}, {Name("Cup"), Name("Gone")}};
    LogCapture log;
    variants = task_element_actions(g.game, place, true);
    ASSERT_EQ(1u, variants.size());
    ASSERT_EQ(1u, variants[0].size());
    EXPECT_EQ(ball, variants[0][0].first);
    EXPECT_EQ(move_obj_action, variants[0][0].second);
    EXPECT_EQ(1u, count_of(log.text(), "EXPECT: res.size() == task_element.items.size()")) << log.text();
}

// An object counts as takeable until a subscriber objects. The question goes out as an action
// whose payload holds the object and the answer, and handlers write their answer into that
// payload.
TEST_F(Analysis, TakeableRuleAsksTheSubscribers)
{
    EXPECT_TRUE(is_obj_in_takeable_state(*cup));
    GamePacketClient veto;
    veto.set_sender(g.sender.get());
    veto.subscribe(game_action_is_obj_takeable, [this](const GameAction& a) {
        auto* data = a.data<GameActionData_IsObjTakeable>();
        // The handler is asked about every object, so it has to compare; without this test the
        // ball would be refused as well.
        if (data->value.first == cup.get())
            data->value.second = false;
    });
    EXPECT_FALSE(is_obj_in_takeable_state(*cup));
    EXPECT_TRUE(is_obj_in_takeable_state(*ball));
}

// An object has a twin if the other window has one of the same kind at the same place, with
// coordinates counted inside each window. The cups at (100, 100) pair up, the vase has no partner,
// and both cups of the shifted pair stand alone.
TEST(DifferencesAnalysis, OnlyObjectsWithoutATwinOfTheirKindInTheOtherWindowAreDifferences)
{
    GameDouble g;
    g.add_kind("cup", {"cup_p"});
    g.add_kind("vase", {"vase_p"});
    g.game.set_windows({WindowBox({0.0f, 0.0f}, {400.0f, 400.0f}), WindowBox({500.0f, 0.0f}, {400.0f, 400.0f})});
    auto list = std::make_shared<TasksListDifferences>(1);
    g.game.set_task_list(list, false);
    auto add = [&](const char* kind, int window, math::Point2F at) {
        auto obj = g.add_static(kind, at);
        // The window is set after the object is made, so all objects must be in place before the
        // analysis is asked.
        obj->edit_position().window = window;
        return obj;
    };
    add("cup", 0, {100.0f, 100.0f});
    add("cup", 1, {100.0f, 100.0f});
    auto vase = add("vase", 1, {200.0f, 200.0f});
    auto moved = add("cup", 0, {300.0f, 300.0f});
    // One unit to the side is enough to break the pair, and then both cups count: 1 vase and 2
    // cups make the 3 expected below.
    add("cup", 1, {301.0f, 300.0f});
    const ActionsVariants ways = objs_for_task_element(g.game, *list, 0, true);
    ASSERT_EQ(1u, ways.size()) << "one variant with every difference";
    std::set<const MaterialObj*> found;
    for (const TaskElementAction& action : ways[0]) {
        EXPECT_EQ(take_obj_action, action.second);
        found.insert(action.first.get());
    }
    EXPECT_EQ(3u, found.size()) << "the vase and the two cups that moved, not the twins";
    EXPECT_TRUE(found.count(vase.get()));
    EXPECT_TRUE(found.count(moved.get()));
}

// A vase of three parts: the first comes from a shard once the shard is in its second
// state, the second from a lid, the third from a handle; the handle stands before the
// shard in the object list.
struct VaseLevel {
    // The objects are placed as vase, handle, shard, lid, while the parts 0, 1, 2 come from shard,
    // lid, handle. The two orders differ on purpose for the tests: a result in list order cannot
    // pass for one in part order.
    VaseLevel()
    {
        auto whole = g.add_presentation("vase_whole");
        whole->out_type = presentation_data::out_compound;
        whole->compound_out_data.parts.resize(3);
        g.add_kind("Vase", {"vase_whole"});
        supplier("Handle", {"handle"}, 0, 2);
        supplier("Shard", {"shard_dirty", "shard_clean"}, 1, 0);
        supplier("Lid", {"lid"}, 0, 1);
        vase = g.add_static("Vase", {0, 0});
        handle = g.add_static("Handle", {40, 0});
        shard = g.add_static("Shard", {80, 0});
        lid = g.add_static("Lid", {120, 0});
        element.presentation_data_id = Name("vase_whole");
    }
    // Makes a kind that installs one part of the vase when clicked. The reaction hangs on a single
    // state, so a click in another state installs nothing: the shard has to reach state 1 first.
    void supplier(const std::string& kind, const std::vector<std::string>& states, std::size_t state, int part)
    {
        auto data = g.add_kind(kind, states);
        auto action = std::make_shared<ObjActionDataCompoundSetPart>();
        action->compound_obj_name = Name("Vase");
        action->part_index = part;
        GameDouble::add_reaction(*data, state, obj_event_click, obj_action_compound_set_part, action);
    }

    GameDouble g;
    std::shared_ptr<StaticObj> vase, handle, shard, lid;
    TaskElementCompoundComplete element;
};

// Returns plain pointers for easy comparison; they are valid while the level that owns the objects
// exists. Each action must be a click, as parts are installed by clicking the supplier.
std::vector<MaterialObj*> clicked_objs(const ActionsVariant& variant)
{
    std::vector<MaterialObj*> out;
    for (const auto& [obj, action] : variant) {
        EXPECT_EQ(click_obj_action, action);
        out.push_back(obj.get());
    }
    return out;
}

// The answer has one slot per part, in part order, with the supplier and the state it installs
// from. A part already in place keeps its slot with a null object, so the index of a slot stays
// the index of its part.
TEST(CompoundParts, MissingPartsAreClickedOnTheirSuppliersInPartOrder)
{
    VaseLevel v;
    // The lid's part is in, which leaves parts 0 and 2 to be found.
    v.vase->set_compound_part(1);
    CompoundObjParts parts = compound_parts_for_obj(v.g.game, v.element);
    EXPECT_EQ(v.vase, parts.compound_obj);
    ASSERT_EQ(3u, parts.parts.size());
    EXPECT_EQ(v.shard, parts.parts[0].first);
    EXPECT_EQ(1u, parts.parts[0].second) << "the shard installs its part from its second state";
    EXPECT_FALSE(parts.parts[1].first) << "the lid's part is in place";
    EXPECT_EQ(0u, parts.parts[1].second);
    EXPECT_EQ(v.handle, parts.parts[2].first);
    EXPECT_EQ(0u, parts.parts[2].second);

    ActionsVariants variants = task_element_actions(v.g.game, v.element, true);
    ASSERT_EQ(1u, variants.size());
    EXPECT_EQ((std::vector<MaterialObj*>{v.shard.get(), v.handle.get()}), clicked_objs(variants[0]))
        << "part order, not list order; the vase itself is not clicked";

    // Two objects can now supply part 2. The earlier in the list wins, and once it is removed the
    // later one takes over without anything being reset.
    auto second_handle = v.g.add_static("Handle", {160, 0});
    EXPECT_EQ(v.handle, compound_parts_for_obj(v.g.game, v.element).parts[2].first) << "the first supplier in list order";
    v.g.game.remove_obj(*v.handle);
    EXPECT_EQ(second_handle, compound_parts_for_obj(v.g.game, v.element).parts[2].first)
        << "a removed object supplies nothing";
}

// A finished vase gives three empty slots, which differs from an empty list of parts: the first
// means nothing is needed, the second that no answer was found. Callers that look at the actions
// alone see nothing in both cases.
TEST(CompoundParts, AWholeObjectNeedsNothingButKeepsItsParts)
{
    VaseLevel v;
    for (unsigned i = 0; i < 3; ++i)
        v.vase->set_compound_part(i);
    CompoundObjParts parts = compound_parts_for_obj(v.g.game, v.element);
    EXPECT_EQ(v.vase, parts.compound_obj);
    ASSERT_EQ(3u, parts.parts.size());
    for (const auto& [obj, state] : parts.parts) {
        EXPECT_FALSE(obj);
        EXPECT_EQ(0u, state);
    }
    EXPECT_TRUE(task_element_actions(v.g.game, v.element, false).empty()) << "nothing is left to do";
}

// Finding the parts is all or nothing. If one part has no supplier the others are not returned
// either, so nobody starts on an object that cannot be finished.
TEST(CompoundParts, NoAnswerWhenThePartsCannotAllBeFound)
{
    struct Case {
        const char* what;
        std::function<void(VaseLevel&)> spoil;
        std::string logged; // empty: nothing may be logged
        // Tells whether the compound object is still named although its parts are not.
        bool compound_obj;
    };
    const Case cases[] = {
        {"a missing part without a supplier", [](VaseLevel& v) { v.g.game.remove_obj(*v.lid); },
         "EXPECT: Не найден объект который выставит для compound_out presentation_data_id = vase_whole part_index = 1",
         false},
        {"no object shows the compound presentation", [](VaseLevel& v) { v.g.game.remove_obj(*v.vase); },
         "EXPECT: Не найден объект для task_element_compound_complete с presentation_data_id = vase_whole", false},
        {"a presentation the catalogue does not know",
         [](VaseLevel& v) { v.element.presentation_data_id = Name("vase_gone"); }, "", false},
        {"part flags that do not match the presentation",
         [](VaseLevel& v) { v.g.data->presentations.at(Name("vase_whole"))->compound_out_data.parts.resize(4); },
         "EXPECT: presentation_stats.compound_parts_stats.size() == "
         "compound_presentation_data->compound_out_data.parts.size()",
         true},
    };
    // Each case spoils a level of its own. That happens before the capture starts, so whatever is
    // logged comes from the analysis. In the last case the vase was made with 3 part flags and the
    // catalogue then grows to 4, so the vase is found but its parts cannot be matched.
    for (const Case& c : cases) {
        VaseLevel v;
        c.spoil(v);
        LogCapture log;
        CompoundObjParts parts = compound_parts_for_obj(v.g.game, v.element);
        EXPECT_EQ(c.compound_obj, parts.compound_obj != nullptr) << c.what;
        EXPECT_TRUE(parts.parts.empty()) << c.what << ": no partial answer";
        EXPECT_TRUE(task_element_actions(v.g.game, v.element, false).empty()) << c.what;
        // The unknown presentation is the case with no text to look for, and there the log must be
        // free of failed checks altogether.
        if (c.logged.empty())
            EXPECT_EQ(std::string::npos, log.text().find("EXPECT:")) << c.what << "\n" << log.text();
        else
            EXPECT_NE(std::string::npos, log.text().find(c.logged)) << c.what << "\n" << log.text();
    }
}

// Two generators with the same seed stay in step while both draw equally often. After a choice
// from an empty list their next numbers still agree, so that choice used none and leaves later
// random picks unchanged.
TEST(RandomPicks, Choices)
{
    Random random(7);
    Random untouched(7);
    EXPECT_TRUE(choose_actions({}, choice_one_action, random).empty());
    EXPECT_EQ(untouched.next(), random.next()) << "an empty list draws nothing";

    // A null object will do, since the picks do not look into it; the actions are told apart by
    // their numbers.
    auto a = std::shared_ptr<MaterialObj>();
    // One variant without actions, which is not the same as no variants: a variant can be chosen,
    // but there is no action in it to take.
    ActionsVariants one_empty = {{}};
    EXPECT_TRUE(choose_actions(one_empty, choice_one_action, random).empty());
    ActionsVariants two = {{{a, 0}, {a, 1}}};
    EXPECT_EQ(1u, choose_actions(two, choice_one_action, random).size());
    EXPECT_EQ(2u, choose_actions(two, choice_all_actions, random).size());
    EXPECT_TRUE(choose_actions(two, choice_nothing, random).empty());

    ActionsVariant five;
    for (int i = 0; i < 5; ++i)
        five.push_back({a, i});
    // Three of the five actions, numbered 0 to 4. The set below has to hold 3 numbers as well, so
    // none was drawn twice.
    ActionsVariant picked = choose_random_subset(five, 3, random);
    ASSERT_EQ(3u, picked.size());
    std::set<int> seen;
    for (const auto& p : picked)
        seen.insert(p.second);
    EXPECT_EQ(3u, seen.size());
    // Asking for 9 of 5 gives all 5; the request is cut to what there is, not filled up with
    // repeats.
    EXPECT_EQ(5u, choose_random_subset(five, 9, random).size());

    LogCapture log;
    // A type without a rule is logged and gets no action, while the title element on the next line
    // has its rule and logs nothing, so the count stays 1.
    EXPECT_EQ(choice_nothing, task_element_choice_mode(TaskElementBase(task_element_type_invalid)));
    EXPECT_EQ(choice_one_action, task_element_choice_mode(TaskElementObjByTitle()));
    EXPECT_EQ(1u, count_of(log.text(), "EXPECT: Wrong task_element.type")) << log.text();
}

// A group gets a record itself, followed at once by those of its members, and a nested group is
// finished before the next neighbour. Two groups and three titles give 5 records in the order
// outer, a, inner, c, d.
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
        // Completed records also carry full progress, so code reading either value sees the same
        // state.
        EXPECT_EQ(1.0f, out[i].second->progress) << i;
    }
    std::vector<TaskElementProgress> fresh;
    // An element that is no group gives just its own record, and with the flag off it starts as
    // not completed.
    group_element_stats(fresh, make_title_task_element("x"), false);
    ASSERT_EQ(1u, fresh.size());
    EXPECT_FALSE(fresh[0].second->completed());

    const auto titles = title_task_elements({"k1", "k2"});
    ASSERT_EQ(2u, titles.size());
    EXPECT_EQ("k2", std::dynamic_pointer_cast<TaskElementObjByTitle>(titles[1])->title_key);
}

} // namespace
} // namespace korvo::test

// The counting managers: which objects count for an element, claiming and counting
// takes, placing objects, and the manager factory.
#include "game/logic/tasks/task_element_managers.h"

#include "game/logic/data/presentation_data.h"
#include "game/logic/tasklist/task_element_manager_dummy.h"
#include "game/logic/tasklist/task_list_kinds.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "base/log_capture.h"
#include "support/objects_game_double.h"

#include <gtest/gtest.h>

#include <string>

namespace korvo::test {
namespace {

using namespace korvo::game::logic;

// num is how many objects are still wanted. Counted takes lower it in the element itself, so a
// test that needs a fresh count builds a new element.
std::shared_ptr<TaskElementObjsByKeys> keys_element(std::initializer_list<const char*> keys, int num)
{
    auto e = std::make_shared<TaskElementObjsByKeys>();
    e->title_skin_path = "tasks/keys";
    for (const char* k : keys)
        e->keys.add(k);
    e->num = num;
    return e;
}

TEST(TaskElementMatching, ByKindOfElement)
{
    // The cup holds the keys red and round. An element asking for red matches, while one asking
    // for red and blue does not, since every key it lists must be held.
    PresentationData cup;
    cup.id = Name("cup_red");
    cup.title_key = Name("objs/cup");
    cup.keys.add("red");
    cup.keys.add("round");

    auto title = std::make_shared<TaskElementObjByTitle>();
    title->set_title_key("objs/cup");
    auto other_title = std::make_shared<TaskElementObjByTitle>();
    // One letter short of the cup's key, to show that titles are compared whole and not by prefix.
    other_title->set_title_key("objs/cu");
    auto image = std::make_shared<TaskElementObjByImage>();
    image->presentation_data_id = Name("cup_red");
    auto other_image = std::make_shared<TaskElementObjByImage>();
    other_image->presentation_data_id = Name("cup_blue");
    auto place = std::make_shared<TaskElementPlaceObjects>();

    struct Case {
        const char* what;
        TaskElementPtr element;
        bool matches;
        std::uint32_t needed;
    };
    // The needed count does not depend on the match: the element with keys red and blue fails to
    // match but still needs 2. Place-objects elements need 0, as they are not fulfilled by taking.
    const Case cases[] = {
        {"same title", title, true, 1},
        {"title prefix", other_title, false, 1},
        {"same image", image, true, 1},
        {"the object in another presentation", other_image, false, 1},
        {"keys held", keys_element({"red"}, 3), true, 3},
        {"a key missing", keys_element({"red", "blue"}, 2), false, 2},
        {"place objects take none", place, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.matches, task_element_matches_presentation(*c.element, cup.id, &cup)) << c.what;
        EXPECT_EQ(c.needed, task_element_num_objs(*c.element)) << c.what;
    }

    LogCapture log;
    // Keys can only be looked up in the presentation data, so null gives a reported check and no
    // match.
    EXPECT_FALSE(task_element_matches_presentation(*keys_element({"red"}, 1), cup.id, nullptr));
    TaskElementBase invalid(task_element_type_invalid);
    EXPECT_FALSE(task_element_matches_presentation(invalid, cup.id, &cup));
    // A type outside the known kinds falls back to harmless answers, no match and 0 objects, and
    // is reported in the log.
    EXPECT_EQ(0u, task_element_num_objs(invalid));
    const std::string text = log.text();
    EXPECT_NE(std::string::npos, text.find("EXPECT: presentation_data")) << text;
    EXPECT_NE(std::string::npos, text.find("EXPECT: Wrong task_element.type")) << text;

    auto used_up = keys_element({"red"}, 0);
    LogCapture log2;
    // With num already at 0 the take is reported and the count stays at 0 instead of going
    // negative.
    task_element_obj_taken(*used_up);
    EXPECT_EQ(0, used_up->num);
    EXPECT_NE(std::string::npos, log2.text().find("EXPECT: task_element.num > 0")) << log2.text();
}

// The search resumes one character after each hit, so overlapping hits count too: "aa" occurs
// twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Three objects of one kind share the presentation red_cup, so an element asking for the key red
// can count any of them.
class Takes : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto red = g.add_presentation("red_cup");
        red->title_key = Name("objs/cup");
        red->keys.add("red");
        g.add_kind("Cup", {"red_cup"});
        for (int i = 0; i < 3; ++i)
            cups.push_back(g.add_static("Cup", {0, 0}));
    }
    std::shared_ptr<TaskElementTakeObjsManager> add_manager(TaskElementPtr element)
    {
        auto m = std::dynamic_pointer_cast<TaskElementTakeObjsManager>(create_task_element_manager(element));
        EXPECT_TRUE(m);
        g.game.add_obj(m);
        return m;
    }
    // The manager half of the pair starts as null and is filled in by a manager that claims the
    // object. Null on return means that no manager wants it.
    TaskElementManagerBase* query(MaterialObj& obj)
    {
        auto data = std::make_shared<GameActionData_ObjTaskManagerQuery>(std::make_pair(&obj, nullptr));
        g.game.send_action(GameAction(game_action_obj_task_manager_query, data));
        return data->value.second;
    }
    // Sends the take action directly, with the claimer chosen by the test. The result tells
    // whether a manager counted the take, not whether the object left the Game.
    bool take(MaterialObj& obj, TaskElementManagerBase* claimer)
    {
        auto data = std::make_shared<GameActionTakeObj>(&obj, claimer);
        g.game.send_action(GameAction(game_action_take_obj, data));
        return data->counted;
    }

    GameDouble g;
    std::vector<std::shared_ptr<StaticObj>> cups;
};

TEST_F(Takes, KeySearchCountsEachTakeAndCompletesWithTheLast)
{
    auto element = keys_element({"red"}, 3);
    auto m = add_manager(element);
    // Progress is the share already taken of the initial count. With 3 wanted, the first take
    // leaves 2 and gives 1/3, the second gives 2/3 and the third exactly 1.
    const float progress[] = {1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m.get(), query(*cups[i]));
        EXPECT_TRUE(take(*cups[i], m.get())) << i;
        EXPECT_FLOAT_EQ(progress[i], m->task_element_stats()->progress) << i;
        EXPECT_EQ(2 - i, element->num) << i;
    }
    // No on_update() was called: the last counted take completes the element by itself, and the
    // completion is announced once.
    EXPECT_TRUE(m->completed());
    EXPECT_EQ(1, g.count(game_action_task_element_complete));
    EXPECT_EQ(nullptr, query(*cups[0])) << "a finished manager claims nothing";
}

TEST_F(Takes, ClaimsAndUnclaimedTakes)
{
    // Each manager has its own element wanting 2, so a single counted take shows up as 0.5 on
    // exactly one side.
    auto first = add_manager(keys_element({"red"}, 2));
    auto second = add_manager(keys_element({"red"}, 2));
    EXPECT_EQ(first.get(), query(*cups[0])) << "the first subscriber claims";
    // The second manager is named although a query would return the first. This separates the
    // claimer's effect from the order of subscription.
    EXPECT_TRUE(take(*cups[0], second.get()));
    EXPECT_EQ(0.0f, first->task_element_stats()->progress) << "the claimer named is the one that counts";
    EXPECT_EQ(0.5f, second->task_element_stats()->progress);

    LogCapture log;
    // Without a claimer the take is still counted, but the failed check is logged.
    EXPECT_TRUE(take(*cups[1], nullptr));
    EXPECT_EQ(0.5f, first->task_element_stats()->progress) << "unclaimed: the first matching manager counts";
    EXPECT_EQ(0.5f, second->task_element_stats()->progress) << "and no other";
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: data->task_element_want_take_obj == this"));

    auto title = std::make_shared<TaskElementObjByTitle>();
    title->set_title_key("objs/lamp");
    auto lamp_manager = add_manager(title);
    // The lamp manager is named for a cup. It must not count, and the two managers for red must
    // not step in for it.
    EXPECT_FALSE(take(*cups[2], lamp_manager.get())) << "a claimer that does not match counts nothing";
}

// The Game's own take path: game_action_obj_task_manager_query finds the claimer, and the take (game_action_take_obj)
// carries it. Only the claimer counts, and it does so without a failed check.
TEST_F(Takes, TheGamesTakeCountsOnceForTheManagerThatClaimedIt)
{
    auto first = add_manager(keys_element({"red"}, 2));
    auto second = add_manager(keys_element({"red"}, 2));
    LogCapture log;
    // The claimer is found by the Game here, not passed in by the test as in take().
    ASSERT_TRUE(g.game.try_take_obj(cups[0]));
    EXPECT_EQ(0.5f, first->task_element_stats()->progress) << "the claimer counts the take";
    EXPECT_EQ(0.0f, second->task_element_stats()->progress) << "a second matching manager does not";
    // This is the first manager's second take, so it goes from 0.5 to 1. The second manager also
    // matches but has to see that the take is already counted.
    g.game.take_obj(cups[1], nullptr);
    EXPECT_EQ(1.0f, first->task_element_stats()->progress) << "unclaimed: the first matching manager counts";
    EXPECT_EQ(0.0f, second->task_element_stats()->progress) << "and the mark on the take stops the others";
    const std::string text = log.text();
    // Exactly one report is expected. Two would mean that the claimed take failed the check as
    // well, and none that the unclaimed one went unnoticed.
    EXPECT_EQ(1u, occurrences(text, "EXPECT: data->task_element_want_take_obj == this"))
        << "only the unclaimed take is reported: " << text;
}

TEST_F(Takes, RecordKeepsTheCounts)
{
    auto m = add_manager(keys_element({"red"}, 3));
    take(*cups[0], m.get());
    io::MemStream out;
    m->save(out);
    io::MemStream in(out.str());
    TaskElementTakeObjsManager back;
    back.load(in);
    ASSERT_FALSE(in.fail());
    // By now the element's own num is down to 2, so the initial count cannot be read from it and
    // has to be saved in the manager's record. Progress after loading depends on both.
    EXPECT_EQ(3u, back.num_initial());
    EXPECT_EQ(2u, back.num_left());
    ASSERT_TRUE(back.task_element_stats());
    EXPECT_FLOAT_EQ(1.0f / 3.0f, back.task_element_stats()->progress);
}

TEST(PlaceObjects, ItemsLeaveByTheirMovedObject)
{
    auto element = std::make_shared<TaskElementPlaceObjects>();
    for (const char* name : {"A", "B", "C"})
        element->items.push_back({Name(std::string(name) + "_place"), Name(name)});
    auto m = std::dynamic_pointer_cast<TaskElementPlaceObjectsManager>(create_task_element_manager(element));
    ASSERT_TRUE(m);
    EXPECT_EQ(3u, m->num_initial());
    // Items are looked up by the moved object's id. No item moves Z, so nothing is removed.
    m->on_obj_placed(Name("Z"), Name("Z_place"));
    EXPECT_EQ(3u, element->items.size()) << "another element's placing";
    m->on_obj_placed(Name("A"), Name("A_place"));
    ASSERT_EQ(2u, element->items.size());
    // Removal does not keep the order: taking A out of A, B, C leaves C, B. Item indexes must not
    // be kept across a placing.
    EXPECT_EQ("C", element->items[0].obj_moving_data_id.view()) << "the last item moves into the freed slot";
    EXPECT_EQ("B", element->items[1].obj_moving_data_id.view());
    EXPECT_FLOAT_EQ(1.0f / 3.0f, m->task_element_stats()->progress);
    LogCapture log;
    // B is found by its moved object, but the place differs from B_place. The mismatch is only
    // reported, and the item leaves the list anyway.
    m->on_obj_placed(Name("B"), Name("elsewhere"));
    EXPECT_NE(std::string::npos,
              log.text().find("EXPECT: task_element_.items[item_index].obj_appear_data_id == obj_appear_data_id"));
    EXPECT_EQ(1u, element->items.size()) << "the item is taken all the same";
    m->on_obj_placed(Name("C"), Name("C_place"));
    // This manager was never added to a Game, so the test checks the request for completion rather
    // than completion itself.
    EXPECT_TRUE(m->complete_requested());
    EXPECT_EQ(1.0f, m->task_element_stats()->progress);

    LogCapture empty_log;
    // An element without items gives an initial count of 0, which would be the divisor of
    // progress. The manager reports it as soon as it is created.
    create_task_element_manager(std::make_shared<TaskElementPlaceObjects>());
    EXPECT_NE(std::string::npos, empty_log.text().find("EXPECT: m_num_initial > 0")) << empty_log.text();
}

TEST(ManagerFactory, ManagerByKind)
{
    // The three kinds fulfilled by taking objects share one manager class. Its stats must exist
    // straight from the factory, before the manager joins a Game.
    for (int type : {0, 1, 2}) {
        auto m = create_task_element_manager(make_task_element(type));
        EXPECT_TRUE(std::dynamic_pointer_cast<TaskElementTakeObjsManager>(m)) << type;
        ASSERT_TRUE(m);
        EXPECT_TRUE(m->task_element_stats()) << type;
    }
    EXPECT_TRUE(std::dynamic_pointer_cast<TaskElementPlaceObjectsManager>(create_task_element_manager(make_task_element(4))));
    // A null element gives a null manager, so callers have to check the result.
    EXPECT_FALSE(create_task_element_manager(nullptr));
}

TEST(ManagerFactory, AnElementOfNoKnownKindGetsADummy)
{
    auto list = std::make_shared<TaskListTitles>();
    auto known = make_task_element(0);
    // For a known kind the list and the index play no part in the choice: the ordinary manager
    // comes back.
    EXPECT_TRUE(std::dynamic_pointer_cast<TaskElementTakeObjsManager>(create_task_element_manager_or_dummy(list, 2, known)));

    auto unknown = std::make_shared<TaskElementBase>(task_element_type_invalid);
    LogCapture log;
    // The plain factory's complaint about the type is still logged, but the caller gets a dummy
    // instead of null. The dummy remembers the list, the index and the element it stands in for.
    auto dummy = std::dynamic_pointer_cast<TaskElementManagerDummy>(create_task_element_manager_or_dummy(list, 2, unknown));
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: Wrong task_element.type")) << log.text();
    ASSERT_TRUE(dummy);
    EXPECT_EQ(list, dummy->task_list());
    EXPECT_EQ(2, dummy->element_index());
    EXPECT_EQ(unknown, dummy->element_data());
    ASSERT_TRUE(dummy->task_element_stats()) << "the dummy is given its element like every manager";
    EXPECT_EQ(0.0f, dummy->task_element_stats()->progress);
}

} // namespace
} // namespace korvo::test

namespace korvo::test {
namespace {

// The three presentations give the box states 0, 1 and 2. The element wants it to go from 0 to 2,
// with a mini-game in between.
class StateChange : public ::testing::Test {
protected:
    void SetUp() override
    {
        g.add_kind("Box", {"box0", "box1", "box2"});
        box = g.add_static("Box", {0, 0});
        element = std::make_shared<TaskElementChangeObjState>();
        element->obj_data_id = Name("Box");
        element->state_src = 0;
        element->state_dst = 2;
        element->mini_game_type = "lock";
        element->mini_game_id = Name("box_lock");
    }
    std::shared_ptr<TaskElementChangeObjStateManager> attach()
    {
        auto m = std::dynamic_pointer_cast<TaskElementChangeObjStateManager>(create_task_element_manager(element));
        EXPECT_TRUE(m);
        g.game.add_obj(m);
        return m;
    }
    // The answer starts from the action's default and is true when a manager took the click, which
    // here means that it launched the mini-game.
    bool click()
    {
        auto data = std::make_shared<GameActionData_ObjClick>(*box);
        g.game.send_action(GameAction(game_action_obj_click, data));
        return data->answer;
    }

    GameDouble g;
    std::shared_ptr<StaticObj> box;
    std::shared_ptr<TaskElementChangeObjState> element;
};

TEST_F(StateChange, MiniGameWonChangesTheStateAndCompletesNextFrame)
{
    auto m = attach();
    EXPECT_EQ(box, m->obj());
    EXPECT_TRUE(click());
    ASSERT_TRUE(g.mini_game_callback);
    EXPECT_EQ(1, g.count(game_action_run_mini_game));
    // The test plays the mini-game's part by calling the stored callback with the result, false
    // for lost and true for won.
    g.mini_game_callback(false);
    EXPECT_EQ(0u, box->state_index()) << "a lost mini-game changes nothing";
    m->on_update(0.1f);
    EXPECT_FALSE(m->complete_requested());
    EXPECT_TRUE(click()) << "the player may try again";
    EXPECT_EQ(2, g.count(game_action_run_mini_game));
    g.mini_game_callback(true);
    EXPECT_EQ(2u, box->state_index());
    // The box is now in state 2 while the element starts from 0, so the manager no longer answers
    // the click.
    EXPECT_FALSE(click()) << "no mini-game once the object left its start state";
    // Winning changes the object's state at once, but the element completes only when the next
    // update finds the object in the wanted state.
    m->on_update(0.1f);
    EXPECT_TRUE(m->completed());
}

TEST_F(StateChange, ObjectAlreadyInTheWantedStateCompletesOnTheFirstFrame)
{
    // The state is set before attach(), so the manager meets a box that is not in state_src. That
    // is reported but not fatal: the update compares with state_dst and completes without a
    // mini-game.
    ASSERT_TRUE(box->set_state(2, false));
    LogCapture log;
    auto m = attach();
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: m_obj.lock()->state_index() == task_element_data().state_src"));
    m->on_update(0.1f);
    EXPECT_TRUE(m->completed());
}

TEST_F(StateChange, ManagerGoneBeforeTheMiniGameCloses)
{
    auto m = attach();
    EXPECT_TRUE(click());
    // Copied so that the callback can be called after the manager is gone.
    auto callback = g.mini_game_callback;
    g.game.remove_obj(*m);
    g.game.remove_expired_objs();
    // The Game has let go of the manager in the two calls above, and this drops the test's own
    // reference. All three are needed before the callback really runs without its manager.
    m.reset();
    callback(true); // must not touch the dropped manager
    // The win is ignored: with no manager left, nobody moves the box from 0 to 2.
    EXPECT_EQ(0u, box->state_index());
}

TEST(CompoundComplete, CompletesWhenTheObjectIsWholeInThePresentation)
{
    GameDouble g;
    g.add_kind("Vase", {"vase_whole", "vase_broken"});
    auto vase = g.add_static("Vase", {0, 0});
    auto element = std::make_shared<TaskElementCompoundComplete>();
    element->presentation_data_id = Name("vase_broken");
    auto m = std::dynamic_pointer_cast<TaskElementCompoundCompleteManager>(create_task_element_manager(element));
    ASSERT_TRUE(m);
    g.game.add_obj(m);
    // The vase is still in state 0, shown as vase_whole, while the element asks for vase_broken. A
    // set part counts only when the presentation matches too.
    m->on_compound_part_set(*vase);
    EXPECT_FALSE(m->complete_requested()) << "another presentation";
    ASSERT_TRUE(vase->set_state(1, false));
    // State 1 is vase_broken, the wanted presentation. This time the event goes through the Game,
    // which also shows that the manager listens for the action, and completion follows without an
    // update.
    g.game.send_action(GameAction(game_action_set_compound_part,
                                  std::make_shared<GameActionData_SetCompoundPart>(vase, vase, nullptr)));
    EXPECT_TRUE(m->completed());
}

} // namespace
} // namespace korvo::test

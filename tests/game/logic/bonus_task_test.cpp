// The bonus task: found in order it is won, broken it is lost, and takes that would
// break it wait for the player's confirmation.
#include "game/logic/bonus/bonus_task_manager.h"

#include "game/logic/level/play_params.h"
#include "base/log_capture.h"
#include "level_objects_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace korvo;
using namespace korvo::game::logic;
using Group = std::set<std::uint32_t>;

// A level with eight elements, each served by the object of the same index, and a BonusTaskManager
// that watches the takes. Elements 0 and 1 are shown in group 0; the tests put others into group
// 1, the bonus group, and then take objects, answer the question and look at the packets sent and
// at what is left of the group.
class BonusTask : public ::testing::Test {
protected:
    BonusTask()
    {
        PlayParams params;
        params.bonus_group_params->active = true;
        params.bonus_group_params->score_prize = 500;
        level.game.set_play_params(params);
        list = level.set_task_list(8);
        // Two shown elements leave six free ones, 2 to 7. StartsOnlyWhenItCan depends on that
        // number.
        for (std::uint32_t e : {0u, 1u})
            list->add_to_output_group(0, e);
        manager = std::make_shared<BonusTaskManager>();
        level.game.add_obj(manager);
        // The position in objs equals the element number, which lets take and taken use one index
        // for both.
        for (std::uint32_t e = 0; e < 8; ++e) {
            objs.push_back(level.add_obj());
            list->serve(*objs.back(), e);
        }
        stray = level.add_obj(); // serves no element
    }
    // Sets the group on the list directly instead of through start_bonus_task, so that a test
    // decides which elements are in it and in what order they are due.
    void start(const Group& elements) { list->set_output_group_1(elements); }
    // True means the take went through at once: after take(3) the running group has already
    // shrunk. False means it was held back for the player's answer.
    bool take(std::uint32_t element) { return level.game.before_take_obj(objs[element], nullptr); }
    void answer(bool yes) { level.send_packet(game_action_confirm_take_answer, std::make_shared<GameActionData_Bool>(yes)); }
    // Reads the object through objs, so it must not be asked about an element whose pointer a test
    // has reset.
    bool taken(std::uint32_t element) const { return level.game.is_removed(*objs[element]); }

    test::LevelObjectsFixture level;
    std::shared_ptr<test::ServedTaskList> list;
    std::shared_ptr<BonusTaskManager> manager;
    std::vector<std::shared_ptr<StaticObj>> objs;
    std::shared_ptr<StaticObj> stray;
};

TEST_F(BonusTask, FoundInOrderItIsWonWithThePrize)
{
    start({3, 5});
    ASSERT_TRUE(take(3));
    EXPECT_EQ(0, level.count(game_action_bonus_task_success)) << "not before the last element";
    EXPECT_EQ(Group{5}, list->output_group_1_cur());
    ASSERT_TRUE(take(5));
    // The pointer is null when no such packet was sent, so it is asserted before the payload is
    // read.
    const GameAction* won = level.last(game_action_bonus_task_success);
    ASSERT_TRUE(won);
    EXPECT_EQ(500, won->data<GameActionData_BonusTaskComplete>()->amount);
    EXPECT_EQ(0, level.count(game_action_bonus_task_fail));
    EXPECT_EQ(0, level.count(game_action_confirm_take_request));
}

// Element 5 is taken while element 3 is still due. The same take is tried twice, once answered
// with no and once with yes, to show that a no leaves nothing behind and that the next try asks
// again.
TEST_F(BonusTask, OutOfOrderTakeWaitsForTheAnswer)
{
    start({3, 5});
    EXPECT_FALSE(take(5));
    EXPECT_EQ(1, level.count(game_action_confirm_take_request));
    answer(false);
    EXPECT_FALSE(taken(5));
    EXPECT_EQ((Group{3, 5}), list->output_group_1_cur()) << "a no keeps the bonus task running";
    EXPECT_TRUE(manager->pending_takes().empty());

    EXPECT_FALSE(take(5));
    EXPECT_EQ(2, level.count(game_action_confirm_take_request));
    answer(true);
    EXPECT_TRUE(taken(5));
    EXPECT_EQ(1, level.count(game_action_bonus_task_fail)) << "element 5 came before element 3";
    EXPECT_TRUE(list->output_group_1_cur().empty());
    // Losing the task also releases the elements that were not found yet, so element 3 can be
    // served or chosen again.
    EXPECT_EQ(-1, list->output_group_index(3)) << "element 3 left the bonus group";
    EXPECT_EQ(0, level.count(game_action_bonus_task_success));

    // With the bonus task gone, takes are ordinary again.
    EXPECT_TRUE(take(1));
    // Still the two questions from before: the take of element 1 raised no third one.
    EXPECT_EQ(2, level.count(game_action_confirm_take_request));
}

TEST_F(BonusTask, OrdinaryElementsWaitTooButUnlistedObjectsDoNot)
{
    start({3, 5});
    EXPECT_TRUE(level.game.before_take_obj(stray, nullptr)) << "serves no element: taken without asking";
    EXPECT_EQ(0, level.count(game_action_confirm_take_request));

    // Elements 1 and 0 belong to group 0, and erasing either would lose the running task, so these
    // takes are held like one out of order.
    EXPECT_FALSE(take(1));
    EXPECT_FALSE(take(0));
    EXPECT_FALSE(take(0)) << "a second hold of the same object replaces the first";
    EXPECT_EQ(1, level.count(game_action_confirm_take_request)) << "one question for every held take";
    EXPECT_EQ(2u, manager->pending_takes().size());
    answer(true);
    EXPECT_TRUE(taken(0));
    EXPECT_TRUE(taken(1));
    // One yes lets both held takes through. The first of them loses the task and empties its
    // group, so the second finds nothing left to lose and the failure is sent once.
    EXPECT_EQ(1, level.count(game_action_bonus_task_fail));
}

// Erases elements straight on the list, which shows that the manager judges the erasure itself and
// does not depend on having seen a take.
TEST_F(BonusTask, ErasuresOfEveryKindCount)
{
    // One erasure against one bonus group. When won and lost are both false the task must still be
    // running.
    struct Case {
        const char* what;
        Group bonus;
        std::uint32_t erased;
        bool won;
        bool lost;
    };
    const Case cases[] = {
        {"first in order", {3, 5}, 3, false, false},
        {"out of order", {3, 5}, 5, false, true},
        {"an element of another group", {3, 5}, 0, false, true},
        {"the only element", {4}, 4, true, false},
    };
    for (const Case& c : cases) {
        test::LevelObjectsFixture fresh;
        auto task_list = fresh.set_task_list(8);
        task_list->add_to_output_group(0, 0);
        fresh.game.add_obj(std::make_shared<BonusTaskManager>());
        task_list->set_output_group_1(c.bonus);
        task_list->erase_element(c.erased); // not through a take
        EXPECT_EQ(c.won ? 1 : 0, fresh.count(game_action_bonus_task_success)) << c.what;
        EXPECT_EQ(c.lost ? 1 : 0, fresh.count(game_action_bonus_task_fail)) << c.what;
        // The group is empty exactly when the task has ended: {3, 5} without 3 leaves {5}, while
        // the other three cases leave nothing.
        EXPECT_EQ(c.won || c.lost, task_list->output_group_1_cur().empty()) << c.what;
    }
}

// A take that someone else has refused must not come back through the player's yes,
// whichever of the two heard game_action_before_take_obj first.
TEST_F(BonusTask, TakesRefusedByOthersAreNotForcedThrough)
{
    // Both orders are needed because the listeners share one payload: what the manager finds in
    // allowed depends on whether the refuser has already written to it.
    for (bool refuser_first : {true, false}) {
        test::LevelObjectsFixture fresh;
        auto task_list = fresh.set_task_list(4);
        // Declared after fresh, so it is destroyed first, while the sender it is attached to still
        // exists.
        GamePacketClient refuser;
        auto refuse = [](const GameAction& a) { a.data<GameActionBeforeTakeObj>()->allowed = false; };
        if (refuser_first) {
            refuser.set_sender(fresh.sender.get());
            refuser.subscribe(game_action_before_take_obj, refuse);
        }
        fresh.game.add_obj(std::make_shared<BonusTaskManager>());
        if (!refuser_first) {
            refuser.set_sender(fresh.sender.get());
            refuser.subscribe(game_action_before_take_obj, refuse);
        }
        auto obj = fresh.add_obj();
        task_list->serve(*obj, 2);
        task_list->set_output_group_1({1, 2});

        EXPECT_FALSE(fresh.game.before_take_obj(obj, nullptr));
        // A refuser heard first has cleared allowed before the manager looks, so no question is
        // asked. Heard second, it refuses a take that the manager already holds, and the one
        // question is out; the yes that follows must still not take the object.
        EXPECT_EQ(refuser_first ? 0 : 1, fresh.count(game_action_confirm_take_request))
            << "refuser first: " << refuser_first;
        fresh.send_packet(game_action_confirm_take_answer, std::make_shared<GameActionData_Bool>(true));
        EXPECT_FALSE(fresh.game.is_removed(*obj)) << "refuser first: " << refuser_first;
        EXPECT_EQ(0, fresh.count(game_action_take_obj)) << "refuser first: " << refuser_first;
        EXPECT_EQ((Group{1, 2}), task_list->output_group_1_cur()) << "refuser first: " << refuser_first;
    }
}

TEST_F(BonusTask, StartsOnlyWhenItCan)
{
    test::LogCapture log;
    EXPECT_FALSE(manager->start_bonus_task(0));
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: bonus_task_size > 0 && tasks_list->output_group_1_cur().empty()"))
        << log.text();
    // Only six elements stand in no group, so a bonus task of seven cannot be filled and the list
    // reports it; the six asked for below just fit.
    EXPECT_FALSE(manager->start_bonus_task(7)) << "8 elements, 2 of them shown";
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: tasks_list не смог создать output_group_1")) << log.text();

    ASSERT_TRUE(manager->start_bonus_task(6));
    EXPECT_EQ(6u, list->output_group_1_cur().size());
    // Source and current group start out equal; the current one shrinks as elements are found.
    EXPECT_EQ(list->output_group_1_src(), list->output_group_1_cur());
    for (std::uint32_t e : list->output_group_1_cur())
        EXPECT_GE(e, 2u) << "only elements that stand in no group";
    EXPECT_FALSE(manager->start_bonus_task(1)) << "one runs already";

    test::LevelObjectsFixture bare;
    auto alone = std::make_shared<BonusTaskManager>();
    bare.game.add_obj(alone);
    EXPECT_FALSE(alone->start_bonus_task(2)) << "no task list";
}

TEST_F(BonusTask, ForeignAnswersChangeNothing)
{
    start({3, 5});
    EXPECT_FALSE(take(5));
    test::LogCapture log;
    // An answer with the wrong payload type is logged and counts as neither yes nor no, so the
    // held take is kept for a proper answer.
    level.send_packet(game_action_confirm_take_answer, std::make_shared<GameActionData_Int>(1));
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: action.data<GameActionData_Bool>()")) << log.text();
    EXPECT_EQ(1u, manager->pending_takes().size()) << "the held take still waits";

    // The object left the level before the answer.
    level.game.remove_obj(*objs[5]);
    level.game.remove_expired_objs();
    // The test's own pointer has to go too. While it lived the object would not expire, and the
    // yes would not reach the check for a vanished object.
    objs[5].reset();
    answer(true);
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: !take_obj_info.obj.expired()")) << log.text();
    EXPECT_EQ(0, level.count(game_action_take_obj));
}

} // namespace

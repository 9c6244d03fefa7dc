// The completion protocol of the task element managers and their saved record.
#include "game/logic/tasks/task_element_manager.h"

#include <algorithm>

#include "game/logic/game/game.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "base/log_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace korvo;
using namespace korvo::game::logic;

// A Game whose screen records the actions it gets and may veto game_action_may_complete_task_element.
class Protocol : public ::testing::Test {
protected:
    // The request for a packet sender is answered and left out of sent, so the tests can compare
    // sent with exact lists of protocol steps.
    void SetUp() override
    {
        game.set_action_handler([this](const GameAction& action) {
            if (action.id() == game_action_get_packet_sender) {
                action.data<GameActionData_GamePacketSender>()->sender = sender;
                return;
            }
            sent.push_back(action.id());
            // The answer is changed only under a veto. The flag is read at each request, so a test
            // can flip it between two frames.
            if (action.id() == game_action_may_complete_task_element && veto)
                action.data<GameActionData_MayCompleteTaskElement>()->value.second = false;
            if (action.id() == game_action_start_dialog)
                dialogs.push_back(action.data<GameActionData_StartDialog>()->dialog_id);
            if (action.id() == game_action_task_element_complete)
                completed_elements.push_back(action.data<GameActionData_TaskElementManager>()->value.element_data());
        });
    }

    // The completed progress records the Game holds, each once.
    std::vector<TaskElementProgress> kept() const
    {
        // Two entries are the same when they share one stats pointer, not when their values are
        // equal. Entries with null stats or an unfinished element are skipped, so a vetoed manager
        // leaves the list empty.
        std::vector<TaskElementProgress> out;
        for (const TaskElementProgress& p : game.task_elements_progress())
            if (p.second && p.second->completed() &&
                std::none_of(out.begin(), out.end(), [&](const TaskElementProgress& q) { return q.second == p.second; }))
                out.push_back(p);
        return out;
    }

    // The element is set before the manager joins the Game. Each call makes a new manager, even
    // for an element that was used before.
    std::shared_ptr<TaskElementManager> manager_for(std::shared_ptr<TaskElementObjByTitle> element)
    {
        auto manager = std::make_shared<TaskElementManager>();
        manager->set_task_element(element);
        game.add_obj(manager);
        return manager;
    }

    Game game;
    std::shared_ptr<GamePacketSender> sender = std::make_shared<GamePacketSender>();
    bool veto = false;
    std::vector<int> sent;
    std::vector<std::string> dialogs;
    std::vector<TaskElementPtr> completed_elements;
};

TEST_F(Protocol, VetoLeavesEverythingAndTheNextFrameAsksAgain)
{
    auto element = std::make_shared<TaskElementObjByTitle>();
    // A named dialog adds the start-dialog step to the sequence expected further down.
    element->dialog_after_disappear = "bye";
    auto manager = manager_for(element);
    veto = true;
    manager->complete_now();
    // Under a veto the run stops after the question: no dialog, no completion action, no removal
    // and no record kept.
    EXPECT_EQ(std::vector<int>{38}, sent);
    EXPECT_FALSE(manager->completed());
    EXPECT_FALSE(manager->task_element_stats()->completed());
    EXPECT_FALSE(game.is_removed(*manager));
    EXPECT_TRUE(kept().empty());

    sent.clear();
    // The request is already pending from the first call. Repeating it does not ask again; only
    // the per-frame update does.
    manager->complete_now();
    EXPECT_TRUE(sent.empty()) << "a second complete_now does nothing";
    manager->on_update(0.1f);
    EXPECT_EQ(std::vector<int>{38}, sent) << "the per-frame check asks again";

    veto = false;
    sent.clear();
    manager->on_update(0.1f);
    // The order matters: permission is asked first (38), then the dialog starts (79), and only
    // then is the completion announced (39).
    EXPECT_EQ((std::vector<int>{38, 79, 39}), sent);
    EXPECT_EQ(std::vector<std::string>{"bye"}, dialogs);
    EXPECT_TRUE(manager->completed());
    EXPECT_TRUE(manager->task_element_stats()->completed());
    EXPECT_TRUE(game.is_removed(*manager));
    ASSERT_EQ(1u, kept().size());
    EXPECT_EQ(element, kept()[0].first);
    // The Game holds the manager's own stats object, not a copy of it, so the pointers must be
    // equal.
    EXPECT_EQ(manager->task_element_stats(), kept()[0].second);
    EXPECT_EQ(std::vector<TaskElementPtr>{element}, completed_elements);

    sent.clear();
    manager->try_complete();
    EXPECT_TRUE(sent.empty()) << "a completed manager sends nothing";
}

TEST_F(Protocol, CompletionMessageTakesItsOwnRun)
{
    auto element = std::make_shared<TaskElementObjByTitle>();
    element->completion_message = std::make_shared<GameMessage>();
    auto manager = manager_for(element);
    manager->complete_now();
    // The first run gets permission, shows the message and stops there. It sets
    // completion_message_shown, and that flag lets the next run go past the message to the end.
    EXPECT_EQ((std::vector<int>{38, 81}), sent);
    EXPECT_TRUE(manager->task_element_stats()->completion_message_shown);
    EXPECT_FALSE(manager->completed());
    sent.clear();
    manager->on_update(0.1f);
    // Permission is asked anew in the second run, so a veto could still hold back an element whose
    // message has been shown.
    EXPECT_EQ((std::vector<int>{game_action_may_complete_task_element, game_action_task_element_complete}), sent)
        << "no dialog named: no game_action_start_dialog";
    EXPECT_TRUE(manager->completed());

    // A restored record whose message was shown completes at once.
    auto again = manager_for(element);
    // Set before complete_now(), which would otherwise stop at the message as the first manager
    // did.
    again->task_element_stats()->completion_message_shown = true;
    sent.clear();
    again->complete_now();
    EXPECT_EQ((std::vector<int>{game_action_may_complete_task_element, game_action_task_element_complete}), sent);
}

TEST_F(Protocol, OnlyExactlyOneIsComplete)
{
    auto manager = manager_for(std::make_shared<TaskElementObjByTitle>());
    // Nearly done does not count: at 0.9999 the update does not even ask for permission. Code that
    // adds up fractions has to land on exactly 1.
    manager->task_element_stats()->progress = 0.9999f;
    manager->on_update(0.1f);
    EXPECT_FALSE(manager->task_completed());
    EXPECT_TRUE(sent.empty());
    manager->task_element_stats()->progress = 1.0f;
    manager->on_update(0.1f);
    EXPECT_TRUE(manager->completed());
}

TEST_F(Protocol, TakeAttemptObjectIsTakenOnCompletion)
{
    auto element = std::make_shared<TaskElementObjByTitle>();
    auto take = std::make_shared<ConditionByTakeObjAttempt>();
    // No object of this name exists in the Game, so taking it on completion must fail. The failure
    // is reported, yet the element still completes.
    take->obj_data_id = StrDup("nowhere_box");
    element->availability_conditions.push_back(take);
    auto manager = manager_for(element);
    test::LogCapture log;
    manager->complete_now();
    EXPECT_TRUE(manager->completed());
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: obj_taken")) << log.text();
}

TEST(ManagerRecord, SavedFlagsAndSharing)
{
    auto element = std::make_shared<TaskElementObjByTitle>();
    element->set_title_key("objs/cup");
    TaskElementManager manager;
    manager.set_task_element(element);
    manager.task_element_stats()->progress = 0.5f;
    // The call also raises progress from 0.5 to 1, which is the value expected after loading.
    manager.complete_now(); // no Game: nothing completes, but the request is kept
    io::MemStream out;
    // The element is written first and through its base type, matching the TaskElementPtr it is
    // read into. The manager's record then refers to an object already in the stream, and loading
    // gives back one shared element instead of two.
    io::write_ptr(out, std::static_pointer_cast<TaskElementBase>(element));
    manager.save(out);
    io::MemStream in(out.str());
    TaskElementPtr element_back;
    io::read_ptr(in, element_back);
    TaskElementManager back;
    back.load(in);
    ASSERT_FALSE(in.fail());
    EXPECT_EQ(element_back, back.task_element_data_base()) << "the element is one shared object";
    ASSERT_TRUE(back.task_element_stats());
    EXPECT_EQ(1.0f, back.task_element_stats()->progress);
    EXPECT_TRUE(back.complete_requested());
    EXPECT_FALSE(back.completed());

    // Version 0 has no flags.
    io::MemStream old;
    // The old layout is built by hand and its order must hold: the Obj part, the version byte, the
    // element, then the stats.
    Obj().save(old);
    old.write_byte(0);
    io::write_ptr(old, std::static_pointer_cast<TaskElementBase>(element));
    io::write_ptr(old, manager.task_element_stats());
    io::MemStream old_in(old.str());
    TaskElementManager old_back;
    old_back.load(old_in);
    EXPECT_FALSE(old_in.fail());
    // The stats in this record already have progress 1, so loading must not infer a request or a
    // completion from progress. Without saved flags both start as false.
    EXPECT_FALSE(old_back.complete_requested());
    EXPECT_FALSE(old_back.completed());
    EXPECT_TRUE(old_back.task_element_stats());
}

} // namespace

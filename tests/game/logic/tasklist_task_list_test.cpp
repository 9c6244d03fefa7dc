// The task list's bookkeeping: attaching to a level, the three output groups, the
// managers of shown elements, erasing with its packets and the saved record.
#include <gtest/gtest.h>

#include "game/logic/tasklist/mission.h"
#include "game/logic/tasklist/task_list_kinds.h"
#include "game/logic/tasks/conditions_checker.h"
#include "game/logic/tasks/game_message.h"
#include "game/logic/tasklist/task_element_manager_dummy.h"
#include "game/logic/tasks/task_element_managers.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "base/log_capture.h"
#include "tasklist_support.h"

namespace {

using namespace korvo::game::logic;
using korvo::test::TaskListLevel;

// The erase notices as the recorded packets hold them.
constexpr int before = game_action_before_erase_from_task;
constexpr int after = game_action_after_erase_from_task;
// Recorded packets pair an action with one number. For the two erase notices it is the element's
// index, for the appeared notice it is the output group, so {appeared, 0} speaks of group 0 and
// not of element 0.
constexpr int appeared = game_action_task_element_appeared;

// Tests address elements by bare index, fixed by the order of adding in SetUp: 0 is the cup, 1 the
// fork, 2 the spoon. A name inserted before the others would shift each index used below.
class TitlesList : public ::testing::Test {
protected:
    // Elements "cup", "fork" and "spoon"; the level has a cup and a fork, no spoon.
    void SetUp() override
    {
        level.add_titled("cup", {10, 10});
        level.add_titled("fork", {50, 10});
        for (const char* name : {"cup", "fork", "spoon"})
            list->add_element(TaskListLevel::by_title(name));
    }

    // Binds the list through the Game, as a level does. With check set, elements that no object of
    // the level can complete expire at once; without it all of them stay. Elements a test adds
    // itself go in before this call, so that the attach sees them.
    void install(bool check = true) { level.g.game.set_task_list(list, check); }

    // Members are destroyed in reverse order, so the fixture drops its own reference to the list
    // before the level and its Game go.
    TaskListLevel level;
    std::shared_ptr<TaskListTitles> list = std::make_shared<TaskListTitles>();
};

// Expiry at attach is not an erasure. Of three elements the spoon goes straight to the expired
// set, leaving two, and neither erase notice is sent, so subscribers do not take it for a
// completed element.
TEST_F(TitlesList, AttachExpiresWhatNoObjectCompletesWithoutErasePackets)
{
    install();
    EXPECT_TRUE(list->attached());
    EXPECT_TRUE(list->element_expired(2)) << "no spoon in the level";
    EXPECT_FALSE(list->element_expired(0));
    EXPECT_EQ(2u, list->num_not_expired_elements());
    EXPECT_TRUE(level.of(game_action_before_erase_from_task).empty());
    EXPECT_TRUE(level.of(game_action_after_erase_from_task).empty());
    EXPECT_FALSE(list->broken()) << "two elements can still be completed";

    // The list is bound already, so this call must leave the count at 2 even though the check is
    // requested again.
    list->attach(level.g.game, true);
    EXPECT_EQ(2u, list->num_not_expired_elements()) << "a second attach does nothing";
}

// With the check off even the spoon stays, 3 of 3. Later tests rely on this to use index 2 and
// elements without an object as ordinary waiting elements.
TEST_F(TitlesList, AttachWithoutTheCheckKeepsEveryElement)
{
    install(false);
    EXPECT_EQ(3u, list->num_not_expired_elements());
}

// Zero remaining elements has two readings: all were completed, or none ever could be. Here the
// one element is a spoon and the level holds no objects, so the count alone would look like a win
// and broken() has to tell the two apart.
TEST(TaskListAttach, ALevelWhereNothingCanBeCompletedIsBrokenNotWon)
{
    TaskListLevel level;
    auto list = std::make_shared<TaskListTitles>();
    list->add_element(TaskListLevel::by_title("spoon"));
    level.g.game.set_task_list(list, true);
    EXPECT_EQ(0u, list->num_not_expired_elements());
    EXPECT_TRUE(list->broken()) << "every element expired at attach: the level is broken";

    // One update is enough to give the mission the chance to read the empty list as finished. Both
    // its state and the recorded actions are checked, since a completion could show in either.
    Mission mission;
    mission.set_game(&level.g.game);
    mission.on_update();
    EXPECT_EQ(Mission::in_progress, mission.state()) << "a broken level must not count as won";
    EXPECT_EQ(0, level.g.count(game_action_mission_complete));
}

// The size of group 0 limits what the fill may take. Three elements wait for two places, and which
// two get in is not fixed here, so the checks walk over the group's real content instead of naming
// indices.
TEST_F(TitlesList, FillOutputGroup0TakesExactlyTheFreePlacesAndMakesManagers)
{
    install(false);
    list->fill_output_group_0();
    EXPECT_TRUE(list->output_group(0).empty()) << "group 0 of size 0 takes nothing";

    // The size starts at 0, which is why the first fill took nothing. From here there are 2
    // places, and the next fill has to use both.
    list->set_output_group_0_size(2);
    list->fill_output_group_0();
    ASSERT_EQ(2u, list->output_group(0).size());
    EXPECT_EQ((std::vector<int>{0, 0}), level.of(game_action_task_element_appeared))
        << "one game_action_task_element_appeared with group 0 per addition";
    // Each shown element must be reachable both ways: from index to manager, and from manager back
    // to the same index. The element data is compared as a pointer, so a copy held by the manager
    // would fail.
    for (std::uint32_t e : list->output_group(0)) {
        auto manager = list->element_manager(e);
        ASSERT_TRUE(manager) << "element " << e;
        EXPECT_EQ(list->element_data(e), manager->element_data());
        EXPECT_EQ(static_cast<int>(e), list->element_index_of(*manager));
        EXPECT_TRUE(level.g.game.shared_obj(*manager)) << "the manager is in the Game";
    }
    list->fill_output_group_0();
    EXPECT_EQ(2u, list->output_group(0).size()) << "a full group takes no more";
}

// Pins the order of an erasure as subscribers see it: the first notice comes while group and
// manager are still in place, the last when the element has already expired. Handlers may look the
// element up in the list, so moving either notice changes what they find.
TEST_F(TitlesList, EraseSendsBeforeAndAfterAroundTheExpiry)
{
    install(false);
    // Adding by hand does not depend on the size of group 0, which is still 0 here. The addition
    // also makes the manager fetched on the next line.
    list->add_to_output_group(0, 1);
    // This reference keeps the manager alive after the list lets go of it, so that the Game can
    // still be asked about it at the end.
    auto manager = list->element_manager(1);
    ASSERT_TRUE(manager);
    // Drops the appeared packet of the addition above, leaving the list of packets to the erasure
    // alone.
    level.packets.clear();

    // Set from inside the handler. Without it the checks in there would pass unnoticed if the
    // notice were not delivered at all.
    bool seen_before = false;
    GamePacketClient watcher;
    watcher.set_sender(level.g.sender.get());
    watcher.subscribe(game_action_before_erase_from_task, [&](const GameAction&) {
        seen_before = true;
        EXPECT_EQ(0, list->output_group_index(1)) << "the notice before still sees the element in its group";
        EXPECT_TRUE(list->element_manager(1)) << "the notice before still sees its manager";
    });
    watcher.subscribe(game_action_after_erase_from_task,
                      [&](const GameAction&) { EXPECT_TRUE(list->element_expired(1)) << "the notice after sees it expired"; });

    list->erase_element(1);
    EXPECT_TRUE(seen_before);
    // Leaving group 0 is announced by the same action as entering it, so {appeared, 0} stands
    // between the two notices for element 1.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{before, 1}, {appeared, 0}, {after, 1}}), level.packets);
    EXPECT_TRUE(level.g.game.is_removed(*manager)) << "the manager leaves the Game";
    EXPECT_FALSE(list->element_manager(1));

    level.packets.clear();
    // Element 0 was not put in a group, so the call has to be a complete no-op: no packet and no
    // expiry. Other tests must therefore show an element before they can erase it.
    list->erase_element(0);
    EXPECT_TRUE(level.packets.empty()) << "an element in no group is not erased";
    EXPECT_FALSE(list->element_expired(0));
}

// An element with draw_in_task_list off gets index 3 and takes a separate path: the fill of group
// 0 passes it over, and update_availability() puts it into group 2 as soon as its conditions hold.
TEST_F(TitlesList, HiddenElementsEnterGroup2WhenTheirConditionsHold)
{
    auto hidden = TaskListLevel::by_title("cup");
    hidden->draw_in_task_list = false;
    list->add_element(hidden);
    install(false);
    // Ten places for four elements, so if element 3 is absent from group 0 it is not for lack of
    // room.
    list->set_output_group_0_size(10);
    list->fill_output_group_0();
    EXPECT_EQ(0, list->output_group(0).count(3)) << "an element not drawn never enters group 0";
    list->update_availability();
    EXPECT_EQ(2, list->output_group_index(3)) << "no conditions: group 2 on the first frame";
}

// Starting the bonus group is all or nothing. Asking for 4 with 3 elements waiting returns false
// and leaves both sets empty, where a partial start would leave 3 in them; asking for 2 fills the
// current and the source set alike.
TEST_F(TitlesList, BonusGroupNeedsEnoughWaitingElements)
{
    install(false);
    EXPECT_FALSE(list->start_output_group_1(4));
    EXPECT_TRUE(list->output_group_1_cur().empty());
    EXPECT_TRUE(list->output_group_1_src().empty());

    ASSERT_TRUE(list->start_output_group_1(2));
    EXPECT_EQ(2u, list->output_group_1_cur().size());
    EXPECT_EQ(list->output_group_1_cur(), list->output_group_1_src());

    // The choice of elements is not fixed, so the index is read from the set.
    const std::uint32_t first = *list->output_group_1_cur().begin();
    // Shows an element other than the one to be erased: first 0 gives 2, first 1 or 2 gives 0.
    list->add_to_output_group(0, first == 0 ? 2 : 0);
    list->erase_element(first);
    // From here the two sets differ. The current one loses what was erased, while the source one
    // keeps the choice as it was made until clear_output_group_1() empties both.
    EXPECT_EQ(0, list->output_group_1_cur().count(first));
    EXPECT_EQ(1, list->output_group_1_src().count(first)) << "the source set remembers what was set";

    list->clear_output_group_1();
    EXPECT_TRUE(list->output_group_1_cur().empty());
    EXPECT_TRUE(list->output_group_1_src().empty());
}

// Setting group 1 takes out every old member and then puts in each new one, with a notice for each
// step, and adds one more notice if the content differs from before. From the empty group {0, 1}
// gives 2 additions and 1 change, 3 in all.
TEST_F(TitlesList, ResettingTheBonusGroupAnnouncesOnlyRealChanges)
{
    install(false);
    list->set_output_group_1({0, 1});
    EXPECT_EQ((std::vector<int>{1, 1, 1}), level.of(game_action_task_element_appeared))
        << "two additions and the change";
    level.packets.clear();
    list->set_output_group_1({0, 1});
    EXPECT_EQ((std::vector<int>{1, 1, 1, 1}), level.of(game_action_task_element_appeared))
        << "two removals and two additions, no change";
    level.packets.clear();
    // Element 1 stays a member yet is taken out and added again: 2 removals, 1 addition and 1
    // change make 4. The unchanged set above also made 4, so the number of notices alone does not
    // tell whether the content changed.
    list->set_output_group_1({1});
    EXPECT_EQ((std::vector<int>{1, 1, 1, 1}), level.of(game_action_task_element_appeared))
        << "two removals, one addition and the change";
}

// One object can complete several shown elements, and group1_element_for_obj() decides which of
// them it serves. Group 1 wins whatever its place in the list of candidates; without it the first
// candidate is taken.
TEST_F(TitlesList, ObjectServesTheBonusElementFirst)
{
    // A second cup element, index 3, so that one cup object suits both 0 and 3 and there is a
    // choice to make.
    list->add_element(TaskListLevel::by_title("cup"));
    install(false);
    auto cup = level.add_titled("cup", {90, 10});
    struct Case {
        const char* what;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> groups; // (group, element)
        int expected;
    };
    const Case cases[] = {
        {"group 1 beats the group 2 listed first", {{2, 3}, {1, 0}}, 0},
        {"without group 1 the first listed, group 2", {{0, 0}, {2, 3}}, 3},
        {"an object that serves nothing shown", {{0, 1}}, task_element_id_none},
    };
    for (const Case& c : cases) {
        // Empties the groups first, as the list is shared by the cases and an element left from
        // the previous one would change the answer.
        for (std::uint32_t e = 0; e < list->elements_num(); ++e)
            list->remove_from_output_group(e);
        for (const auto& [group, element] : c.groups)
            list->add_to_output_group(group, element);
        // Checked for the case that expects element 0: the candidates do start with 3, so the
        // answer 0 comes from the priority of group 1 and not from the order of the list.
        if (c.expected == 0) {
            ASSERT_FALSE(list->elements_for_obj(*cup).empty()) << c.what;
            EXPECT_EQ(3u, list->elements_for_obj(*cup).front()) << c.what << ": group 2 is listed first";
        }
        // In the second case element 0 is in group 0 and 3 in group 2, and 3 is the answer. In the
        // third only the fork, element 1, is shown, which a cup cannot serve, so the result is
        // task_element_id_none.
        EXPECT_EQ(c.expected, list->group1_element_for_obj(*cup)) << c.what;
    }
}

// The pending action is tied to an object by its id. A state change of "box" leaves it waiting,
// one of "chest" ends it, and ending it also clears the stored record, which the empty title_key
// shows. No level has to be attached for this.
TEST_F(TitlesList, NecessaryActionIsPendingUntilItsObjectChangesState)
{
    list->set_necessary_action({"t/open", "chest"});
    EXPECT_TRUE(list->necessary_action_pending());
    auto other = level.g.add_dynamic("Box", "box", 2);
    list->on_dyn_obj_state_changed(*other);
    EXPECT_TRUE(list->necessary_action_pending());
    auto chest = level.g.add_dynamic("Chest", "chest", 2);
    list->on_dyn_obj_state_changed(*chest);
    EXPECT_FALSE(list->necessary_action_pending());
    EXPECT_TRUE(list->necessary_action().title_key.empty());
}

// An element of a type this program does not know, at index 3 of the list: it gets a
// manager that completes it when the list erases it.
class UnknownKindElement : public TitlesList {
protected:
    // The base SetUp runs first to give the titles 0 to 2, so the unknown element lands on 3, the
    // index the tests use. The list is installed last, without the check, which could expire the
    // element.
    void SetUp() override
    {
        TitlesList::SetUp();
        unknown = std::make_shared<TaskElementBase>(task_element_type_invalid);
        unknown->id = Name("mystery");
        list->add_element(unknown);
        install(false);
    }
    // Showing the element is what makes its manager. A function that returns a value cannot use
    // the ASSERT macros, so a failure is only recorded here and each caller has to stop on a null
    // result itself.
    std::shared_ptr<TaskElementManagerDummy> show()
    {
        korvo::test::LogCapture log;
        list->add_to_output_group(0, 3);
        EXPECT_EQ(std::string::npos, log.text().find("EXPECT: false\n")) << "a manager is always made\n" << log.text();
        auto dummy = std::dynamic_pointer_cast<TaskElementManagerDummy>(list->element_manager(3));
        EXPECT_TRUE(dummy) << "the element of no known kind gets a dummy manager";
        return dummy;
    }
    // The Game's progress records of the element: kept ones and its live managers'.
    std::vector<std::shared_ptr<TaskElementStatsBase>> kept() const
    {
        // Matches records by the element's address, so equal looking elements do not count. The
        // size of the result shows whether a record was lost or doubled when it passed from the
        // live manager to the Game.
        std::vector<std::shared_ptr<TaskElementStatsBase>> out;
        for (const auto& [element, stats] : level.g.game.task_elements_progress())
            if (element == unknown)
                out.push_back(stats);
        return out;
    }

    std::shared_ptr<TaskElementBase> unknown;
};

// Follows the dummy through its whole life. It does nothing while shown, completes on the notice
// before the erasure, and leaves its progress record with the Game after the manager itself is
// removed.
TEST_F(UnknownKindElement, DummyCompletesTheElementWhenTheListErasesIt)
{
    auto dummy = show();
    ASSERT_TRUE(dummy);
    EXPECT_EQ(list, dummy->task_list());
    EXPECT_EQ(3, dummy->element_index());
    EXPECT_EQ(unknown, dummy->element_data());
    EXPECT_TRUE(level.g.game.shared_obj(*dummy)) << "the dummy is in the Game";
    ASSERT_EQ(1u, kept().size()) << "the Game sees the progress of its live dummy";
    EXPECT_EQ(dummy->task_element_stats(), kept()[0]);
    EXPECT_FALSE(kept()[0]->completed());

    // Packets and actions are recorded apart, so both have to be emptied before the erasure is
    // measured.
    level.packets.clear();
    level.g.clear_actions();
    list->erase_element(3);
    EXPECT_TRUE(dummy->completed());
    EXPECT_TRUE(dummy->task_element_stats()->completed());
    EXPECT_EQ(1, level.g.count(game_action_task_element_complete));
    // The outer erase sends {before, 3}; the dummy completes on it, and that completion erases the
    // element again, sending the second {before, 3}, then {appeared, 0} and {after, 3}. Back in
    // the outer call the element is already expired, so nothing more is sent. Without that stop
    // the end of the erasure would be announced twice.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{before, 3}, {before, 3}, {appeared, 0}, {after, 3}}), level.packets)
        << "the dummy's game_action_task_element_complete erases the element inside the first "
           "game_action_before_erase_from_task; it is expired and announced once";
    EXPECT_TRUE(list->element_expired(3));
    EXPECT_TRUE(level.g.game.is_removed(*dummy));
    const auto records = kept();
    ASSERT_EQ(1u, records.size()) << "the element's progress is kept once, and its manager is gone";
    EXPECT_EQ(dummy->task_element_stats(), records[0]);
}

// The dummy reacts to an erasure when both the index and the list are its own. Each condition is
// broken in turn, then the payload and the list are taken away altogether.
TEST_F(UnknownKindElement, DummyIgnoresOtherErasuresAndBadPayloads)
{
    auto dummy = show();
    ASSERT_TRUE(dummy);
    // The stranger has the same index 3 but belongs to a list that was not given to the Game, so
    // index and list can be tested apart.
    auto other_list = std::make_shared<TaskListTitles>();
    auto stranger = std::make_shared<TaskElementManagerDummy>(other_list, 3);
    stranger->set_task_element(std::make_shared<TaskElementBase>(task_element_type_invalid));
    level.g.game.add_obj(stranger);

    // Element 1 has to be shown first, as erasing an element in no group sends no notice and the
    // checks below would prove nothing.
    list->add_to_output_group(0, 1);
    list->erase_element(1);
    EXPECT_FALSE(dummy->complete_requested()) << "another element of the list was erased";
    EXPECT_FALSE(stranger->complete_requested()) << "index 1 is not the stranger's";

    // The payload names index 3, which is the stranger's too. Only the comparison with the Game's
    // task list can turn it down.
    const GameActionData_EraseFromTask same_index(0, 3);
    stranger->on_before_erase_from_task(&same_index);
    EXPECT_FALSE(stranger->complete_requested()) << "its list is not the Game's task list";

    // The capture starts here, so the lines counted below come from the two calls that follow.
    korvo::test::LogCapture log;
    dummy->on_before_erase_from_task(nullptr);
    // The manager holds its list weakly, and this was the strong reference, so the list is gone
    // before the next call.
    other_list.reset();
    stranger->on_before_erase_from_task(&same_index);
    EXPECT_FALSE(dummy->complete_requested());
    EXPECT_FALSE(stranger->complete_requested());
    const std::string text = log.text();
    const std::string check = "EXPECT: data && task_element_stats() && !m_task_list.expired()";
    std::size_t n = 0;
    for (std::size_t at = text.find(check); at != std::string::npos; at = text.find(check, at + 1))
        ++n;
    EXPECT_EQ(2u, n) << "no payload, and a list that is gone\n" << text;
}

// A completion message takes one frame. The erasure shows it and puts the completion off, so the
// element is expired while its manager is not yet completed; the next on_update() finishes the job
// without showing it again.
TEST_F(UnknownKindElement, CompletionMessageHoldsTheDummyBackToTheNextFrame)
{
    unknown->completion_message = std::make_shared<GameMessage>();
    auto dummy = show();
    ASSERT_TRUE(dummy);
    level.g.clear_actions();
    {
        // The dummy expects to be completed by the end of the notice. With a message it is not,
        // and the failed check is logged while the erasure carries on.
        korvo::test::LogCapture log;
        list->erase_element(3);
        EXPECT_NE(std::string::npos, log.text().find("EXPECT: task_element_stats()->completed()")) << log.text();
    }
    EXPECT_EQ(1, level.g.count(game_action_show_message));
    EXPECT_FALSE(dummy->completed());
    EXPECT_TRUE(list->element_expired(3)) << "the erasure goes on";

    dummy->on_update(0.1f);
    EXPECT_TRUE(dummy->completed()) << "the next run completes without the message";
    EXPECT_EQ(1, level.g.count(game_action_show_message));
    // The late completion must reach the one record the Game has, not add a second.
    const auto records = kept();
    ASSERT_EQ(1u, records.size());
    EXPECT_TRUE(records[0]->completed());
}

// Manager and list refer to each other, so writing the dummy brings the list along. Reading has to
// rebuild the same ring: one element, one list, one manager, with no duplicates.
TEST_F(UnknownKindElement, DummyRecordKeepsItsListAndIndex)
{
    auto dummy = show();
    ASSERT_TRUE(dummy);
    korvo::io::MemStream out;
    // Written and read through the base pointer, so the record itself has to carry the concrete
    // type for the cast below to succeed.
    korvo::io::write_ptr(out, std::shared_ptr<TaskElementManagerBase>(dummy));
    korvo::io::MemStream in(out.str());
    std::shared_ptr<TaskElementManagerBase> read;
    korvo::io::read_ptr(in, read);
    ASSERT_FALSE(in.fail());
    auto back = std::dynamic_pointer_cast<TaskElementManagerDummy>(read);
    ASSERT_TRUE(back);
    EXPECT_EQ(3, back->element_index());
    auto back_list = std::dynamic_pointer_cast<TaskListTitles>(back->task_list());
    // The dummy does not own its list, so the input stream must stay in scope until the last
    // check; ending it sooner could leave task_list() null.
    ASSERT_TRUE(back_list) << "the stream keeps the list read for the dummy alive";
    ASSERT_EQ(4u, back_list->elements_num());
    EXPECT_EQ(back->element_data(), back_list->element_data(3)) << "one element, shared by the list and its manager";
    EXPECT_EQ(back, back_list->element_manager(3)) << "the list's table points back at the read dummy";
}

// Sends a list through the stream as its base type and casts the result back, so a wrong stored
// type comes out as null and the caller's ASSERT stops there. The input stream ends with this
// function, and the returned list has to stand without it.
template <class T>
std::shared_ptr<T> round_trip(const std::shared_ptr<T>& list)
{
    korvo::io::MemStream out;
    korvo::io::write_ptr(out, std::shared_ptr<TaskList>(list));
    korvo::io::MemStream in(out.str());
    std::shared_ptr<TaskList> read;
    korvo::io::read_ptr(in, read);
    EXPECT_FALSE(in.fail());
    return std::dynamic_pointer_cast<T>(read);
}

TEST(TaskListRecord, KeepsGroupsExpiryAndNecessaryAction)
{
    TaskListLevel level;
    auto list = std::make_shared<TasksListGroups>();
    for (const char* title : {"t/a", "t/b", "t/c"})
        list->set_group_keys(title, Keys(), 2);
    list->set_output_group_0_size(4);
    list->set_necessary_action({"t/open", "chest"});
    level.g.game.set_task_list(list, false);
    // The three elements end in three different places: 0 in group 0, 1 in group 2, 2 expired.
    // Element 2 passes through group 0 because erasing works on shown elements alone.
    list->add_to_output_group(0, 0);
    list->add_to_output_group(2, 1);
    list->add_to_output_group(0, 2);
    list->erase_element(2);

    auto back = round_trip(list);
    ASSERT_TRUE(back);
    EXPECT_EQ(task_list_type_groups, back->type());
    EXPECT_EQ(4, back->output_group_0_size());
    EXPECT_EQ(list->output_group(0), back->output_group(0));
    EXPECT_EQ(list->output_group(2), back->output_group(2));
    EXPECT_EQ(list->expired(), back->expired());
    EXPECT_EQ("chest", back->necessary_action().dyn_obj_id);
    EXPECT_EQ(3u, back->groups().size());
    EXPECT_EQ(2, back->groups().at("t/b").num);
    // Being attached is a matter of the running Game and not part of the record, although the list
    // was attached when it was written.
    EXPECT_FALSE(back->attached()) << "a read list is bound again by its Game";
}

// This list was never given to a Game, so saving has to work unattached. The cast shows that the
// entries come back with their own type and title key, not as plain base elements.
TEST(TaskListRecord, TitlesKeepTheirDefinitions)
{
    auto list = std::make_shared<TaskListTitles>();
    for (const char* name : {"cup", "fork", "spoon"})
        list->add_element(TaskListLevel::by_title(name));
    auto back = round_trip(list);
    ASSERT_TRUE(back);
    ASSERT_EQ(3u, back->elements_num());
    EXPECT_EQ("spoon", std::string(back->element_id(2).view()));
    auto* by_title = dynamic_cast<TaskElementObjByTitle*>(back->element_data(1).get());
    ASSERT_NE(nullptr, by_title);
    EXPECT_EQ("t/fork", by_title->title_key);
}

// Records as older versions of the game wrote them, byte by byte.
void write_old_set(korvo::io::OStream& out, std::initializer_list<std::uint32_t> set)
{
    // Number of values first, then each as 32 bits. Spelled out here so that the old layout does
    // not follow changes in how a list saves itself today.
    korvo::io::write_count(out, set.size());
    for (std::uint32_t v : set)
        out.write_pod(v);
}

// Two versions lead the record, one for the kind of list and one for the common part, and each
// decides which fields follow. The fields have no names in the stream, so the writes below must
// keep exactly this order.
TEST(TaskListOldRecords, TitlesVersion0TurnsTitleKeysIntoDefinitions)
{
    korvo::io::MemStream out;
    out.write_byte(0); // titles, version 0
    out.write_byte(0); // the list's own record, version 0
    out.write_pod(std::int32_t(2));
    write_old_set(out, {1}); // groups 0 and 1: there was no group 2
    write_old_set(out, {});
    write_old_set(out, {});  // group 1 as set
    write_old_set(out, {0}); // expired
    out.write_byte(0);       // a byte that only version 0 and 1 had
    // Unlike the byte before it, this one is still there in the version 3 record of the next test.
    out.write_byte(0);
    out.write_string("t/open");
    out.write_string("chest");
    out.write_string(""); // label; no type and no manager tables yet
    // Where later records hold element definitions, this one has bare title keys, two of them;
    // loading must build an element from each.
    korvo::io::write_count(out, 2);
    out.write_string("t/cup");
    out.write_string("t/fork");

    TaskListTitles back;
    korvo::io::MemStream in(out.str());
    back.load(in);
    EXPECT_FALSE(in.fail());
    // Together with fail() this catches both mistakes in the layout: a field read too many runs
    // past the end, a field skipped leaves bytes over.
    EXPECT_EQ(0, in.remaining()) << "every byte of the old record is read, no more";
    EXPECT_EQ(task_list_type_titles, back.type()) << "version 0 keeps the constructed type";
    EXPECT_EQ(2, back.output_group_0_size());
    EXPECT_EQ(TaskList::OutputGroup({1}), back.output_group(0));
    EXPECT_TRUE(back.output_group(2).empty());
    EXPECT_EQ(TaskList::OutputGroup({0}), back.expired());
    EXPECT_EQ("chest", back.necessary_action().dyn_obj_id);
    ASSERT_EQ(2u, back.elements_num());
    const char* keys[] = {"t/cup", "t/fork"};
    for (std::uint32_t i = 0; i < 2; ++i) {
        auto* by_title = dynamic_cast<TaskElementObjByTitle*>(back.element_data(i).get());
        ASSERT_NE(nullptr, by_title) << "entry " << i << " becomes a find-by-title definition";
        EXPECT_EQ(keys[i], by_title->title_key);
        // The converted entries also need their availability record, though the old format held
        // none, because the list looks it up by element index.
        ASSERT_NE(nullptr, back.element_availability_stats(i));
        EXPECT_TRUE(back.element_availability_stats(i)->empty()) << "entry " << i << " has no conditions";
    }
}

TEST(TaskListOldRecords, Version3HasTwoGroupsAndTheManagerTables)
{
    auto cup = TaskListLevel::by_title("cup");
    auto fork = TaskListLevel::by_title("fork");
    // The same manager is written into both tables below, and after reading it has to be one
    // object again.
    std::shared_ptr<TaskElementManagerBase> manager = create_task_element_manager(cup);
    korvo::io::MemStream out;
    out.write_byte(2); // titles, version 2
    out.write_byte(3); // the list's own record, version 3
    out.write_pod(std::int32_t(1));
    write_old_set(out, {0}); // groups 0 and 1 only
    write_old_set(out, {});
    write_old_set(out, {});
    write_old_set(out, {1});
    out.write_byte(0);
    out.write_string("");
    out.write_string("");
    out.write_string("");
    // The type is part of the record by this version, while the version 0 record above has none
    // and relies on the constructed one.
    out.write_pod(std::int32_t(task_list_type_titles));
    // First table, from manager to element index: one entry, manager to 0. The table after it runs
    // the other way, from index 0 to the manager, and both must agree for the two lookups at the
    // end to work.
    korvo::io::write_count(out, 1);
    korvo::io::write_ptr(out, manager);
    out.write_pod(std::uint32_t(0));
    korvo::io::write_count(out, 1);
    out.write_pod(std::uint32_t(0));
    korvo::io::write_ptr(out, manager);
    korvo::io::write_count(out, 2);
    for (const auto& element : {cup, fork}) {
        out.write_byte(1);
        korvo::io::write_ptr(out, std::shared_ptr<TaskElementBase>(element));
        // Each element is followed by the state of its conditions. The checker takes them from
        // that element, so the saved state fits the conditions it is read back for.
        ConditionsChecker checker;
        checker.set_conditions(element->availability_conditions);
        checker.save(out);
    }

    TaskListTitles back;
    korvo::io::MemStream in(out.str());
    back.load(in);
    EXPECT_FALSE(in.fail());
    EXPECT_EQ(0, in.remaining()) << "every byte of the old record is read, no more";
    EXPECT_EQ(TaskList::OutputGroup({0}), back.output_group(0));
    EXPECT_TRUE(back.output_group(2).empty()) << "version 3 had no group 2";
    EXPECT_EQ(TaskList::OutputGroup({1}), back.expired());
    ASSERT_EQ(2u, back.elements_num());
    auto back_manager = back.element_manager(0);
    ASSERT_TRUE(back_manager) << "version 3 has the manager tables";
    EXPECT_EQ(0, back.element_index_of(*back_manager));
    EXPECT_EQ(back.element_data(0), back_manager->element_data()) << "the manager and the list share the element";
    // Element 1 is expired and has no entry in the tables, so asking for its manager gives null.
    EXPECT_FALSE(back.element_manager(1));
}

} // namespace

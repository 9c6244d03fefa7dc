// The task list's bookkeeping: attaching to a level, the three output groups, the
// managers of shown elements, erasing with its packets and the saved record.
#include <gtest/gtest.h>

#include "game/logic/tasklist/mission.h"
#include "game/logic/tasklist/task_list_kinds.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "tasklist_support.h"

namespace {

using namespace korvo::game::logic;
using korvo::test::TaskListLevel;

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

    void install(bool check = true) { level.g.game.set_task_list(list, check); }

    TaskListLevel level;
    std::shared_ptr<TaskListTitles> list = std::make_shared<TaskListTitles>();
};

TEST_F(TitlesList, AttachExpiresWhatNoObjectCompletesWithoutErasePackets)
{
    install();
    EXPECT_TRUE(list->attached());
    EXPECT_TRUE(list->element_expired(2)) << "no spoon in the level";
    EXPECT_FALSE(list->element_expired(0));
    EXPECT_EQ(2u, list->num_not_expired_elements());
    EXPECT_TRUE(level.of(45).empty());
    EXPECT_TRUE(level.of(46).empty());
    EXPECT_FALSE(list->broken()) << "two elements can still be completed";

    list->attach(level.g.game, true);
    EXPECT_EQ(2u, list->num_not_expired_elements()) << "a second attach does nothing";
}

TEST_F(TitlesList, AttachWithoutTheCheckKeepsEveryElement)
{
    install(false);
    EXPECT_EQ(3u, list->num_not_expired_elements());
}

TEST(TaskListAttach, ALevelWhereNothingCanBeCompletedIsBrokenNotWon)
{
    TaskListLevel level;
    auto list = std::make_shared<TaskListTitles>();
    list->add_element(TaskListLevel::by_title("spoon"));
    level.g.game.set_task_list(list, true);
    EXPECT_EQ(0u, list->num_not_expired_elements());
    EXPECT_TRUE(list->broken()) << "every element expired at attach: the level is broken";

    Mission mission;
    mission.set_game(&level.g.game);
    mission.on_update();
    EXPECT_EQ(Mission::in_progress, mission.state()) << "a broken level must not count as won";
    EXPECT_EQ(0, level.g.count(game_action_mission_complete));
}

TEST_F(TitlesList, FillOutputGroup0TakesExactlyTheFreePlacesAndMakesManagers)
{
    install(false);
    list->fill_output_group_0();
    EXPECT_TRUE(list->output_group(0).empty()) << "group 0 of size 0 takes nothing";

    list->set_output_group_0_size(2);
    list->fill_output_group_0();
    ASSERT_EQ(2u, list->output_group(0).size());
    EXPECT_EQ((std::vector<int>{0, 0}), level.of(47)) << "one action 47 with group 0 per addition";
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

TEST_F(TitlesList, EraseSendsBeforeAndAfterAroundTheExpiry)
{
    install(false);
    list->add_to_output_group(0, 1);
    auto manager = list->element_manager(1);
    ASSERT_TRUE(manager);
    level.packets.clear();

    bool seen_before = false;
    GamePacketClient watcher;
    watcher.set_sender(level.g.sender.get());
    watcher.subscribe(45, [&](const GameAction&) {
        seen_before = true;
        EXPECT_EQ(0, list->output_group_index(1)) << "45 still sees the element in its group";
        EXPECT_TRUE(list->element_manager(1)) << "45 still sees its manager";
    });
    watcher.subscribe(46, [&](const GameAction&) { EXPECT_TRUE(list->element_expired(1)) << "46 sees it expired"; });

    list->erase_element(1);
    EXPECT_TRUE(seen_before);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{45, 1}, {47, 0}, {46, 1}}), level.packets);
    EXPECT_TRUE(level.g.game.is_removed(*manager)) << "the manager leaves the Game";
    EXPECT_FALSE(list->element_manager(1));

    level.packets.clear();
    list->erase_element(0);
    EXPECT_TRUE(level.packets.empty()) << "an element in no group is not erased";
    EXPECT_FALSE(list->element_expired(0));
}

TEST_F(TitlesList, HiddenElementsEnterGroup2WhenTheirConditionsHold)
{
    auto hidden = TaskListLevel::by_title("cup");
    hidden->draw_in_task_list = false;
    list->add_element(hidden);
    install(false);
    list->set_output_group_0_size(10);
    list->fill_output_group_0();
    EXPECT_EQ(0, list->output_group(0).count(3)) << "an element not drawn never enters group 0";
    list->update_availability();
    EXPECT_EQ(2, list->output_group_index(3)) << "no conditions: group 2 on the first frame";
}

TEST_F(TitlesList, BonusGroupNeedsEnoughWaitingElements)
{
    install(false);
    EXPECT_FALSE(list->start_output_group_1(4));
    EXPECT_TRUE(list->output_group_1_cur().empty());
    EXPECT_TRUE(list->output_group_1_src().empty());

    ASSERT_TRUE(list->start_output_group_1(2));
    EXPECT_EQ(2u, list->output_group_1_cur().size());
    EXPECT_EQ(list->output_group_1_cur(), list->output_group_1_src());

    const std::uint32_t first = *list->output_group_1_cur().begin();
    list->add_to_output_group(0, first == 0 ? 2 : 0);
    list->erase_element(first);
    EXPECT_EQ(0, list->output_group_1_cur().count(first));
    EXPECT_EQ(1, list->output_group_1_src().count(first)) << "the source set remembers what was set";

    list->clear_output_group_1();
    EXPECT_TRUE(list->output_group_1_cur().empty());
    EXPECT_TRUE(list->output_group_1_src().empty());
}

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
    EXPECT_FALSE(back->attached()) << "a read list is bound again by its Game";
}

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

} // namespace

/*
 * Checks when a PersonsManager brings the persons of the level marking into the game. Tests fill
 * the marking with add_person(), call start(), then lower the remaining object count and run
 * updates. With two persons the first one is due at a third of the starting count, rounded down,
 * and the second at twice that, provided its predecessor has gone. Requests to load dialogs are
 * read from the actions recorded by the GameDouble. The closing tests pass the manager through a
 * stream.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/logic/level/level_marking_data.h"
#include "game/logic/persons/person.h"
#include "game/logic/persons/persons_manager.h"
#include "game/logic/tasklist/task_list.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "base/log_capture.h"
#include "support/objects_game_double.h"

namespace korvo::game::logic {
namespace {

// A list of one element whose remaining object count the test sets.
class CountingTaskList : public TaskList {
public:
    CountingTaskList() : TaskList(task_list_type_titles) {}
    std::uint32_t elements_num() const override { return 1; }
    // The list has one element, so this number is the whole remaining count: with left at 10, the
    // manager reports 10 original task elements.
    int element_objs_num(std::uint32_t) const override { return left; }
    std::shared_ptr<TaskElementBase> element_data(std::uint32_t) const override { return {}; }
    ConditionsChecker* element_availability_stats(std::uint32_t) override { return nullptr; }
    std::vector<std::uint32_t> elements_for_obj(const MaterialObj&) const override { return {}; }
    int on_obj_taken(const MaterialObj&) override { return task_element_id_none; }
    StrDup element_id(std::uint32_t) const override { return {}; }
    int left = 0;
};

class PersonsManagerTest : public ::testing::Test {
protected:
    // Dialog persons appear without an image; each names its own dialogs.
    void add_person(const std::string& name, const std::string& dyn_obj_id = {})
    {
        auto p = std::make_shared<Person::Params>();
        p->dialog_before_task_id = name + "_hello";
        p->dialog_after_task_success_id = name + "_thanks";
        p->dialog_after_task_fail_id = name + "_sorry";
        p->disable_dyn_obj_id = StrDup(dyn_obj_id);
        g.game.level_marking().persons().push_back(p);
    }
    // The marking must be filled before this call. The list and its count go in ahead of the
    // manager, because the starting count is expected to be known before the first update.
    void start(int objs)
    {
        list->left = objs;
        g.game.set_task_list(list, false);
        g.game.add_obj(manager);
    }
    // Recorded actions accumulate and are not cleared here, so the result covers all load requests
    // since the start of the test, in sending order.
    std::vector<std::string> loaded_dialogs() const
    {
        std::vector<std::string> ids;
        for (const GameAction& a : g.actions)
            if (a.id() == game_action_load_dialog)
                ids.push_back(a.data<GameActionData_LoadDialog>()->dialog_id);
        return ids;
    }

    test::GameDouble g;
    std::shared_ptr<CountingTaskList> list = std::make_shared<CountingTaskList>();
    std::shared_ptr<PersonsManager> manager = std::make_shared<PersonsManager>();
};

// Ten objects and two persons give a share of 10 / 3 = 3. Person 0 is due at 3 taken (7 left) and
// person 1 at 6 taken (4 left), but the last step still expects one person because granny has not
// left.
TEST_F(PersonsManagerTest, PersonsAppearOneAtATimeAtTheirShareOfTakenObjects)
{
    add_person("granny");
    add_person("cat");
    start(10);
    EXPECT_EQ(10u, manager->task_elements_original());

    struct Step {
        int left;
        std::uint32_t appeared;
        std::vector<std::string> loaded;
    };
    const Step steps[] = {
        {9, 0, {}},
        {8, 0, {"granny_hello", "granny_thanks"}}, // one object before its threshold of 3
        {7, 1, {"granny_hello", "granny_thanks"}},
        {4, 1, {"granny_hello", "granny_thanks"}}, // person 0 is still there
    };
    for (const Step& s : steps) {
        list->left = s.left;
        g.game.update(0.01f);
        EXPECT_EQ(s.appeared, manager->persons_appeared_num()) << s.left << " objects left";
        EXPECT_EQ(s.loaded, loaded_dialogs()) << s.left << " objects left";
    }
    std::shared_ptr<Person> granny = manager->current_person();
    ASSERT_TRUE(granny);
    EXPECT_EQ("granny_hello", granny->params().dialog_before_task_id);

    g.game.remove_obj(*granny);
    // The test's own reference has to go too, or granny would outlive her removal and could still
    // count as the current person.
    granny.reset();
    g.game.update(0.01f); // the removal pass releases it
    g.game.update(0.01f);
    EXPECT_EQ(2u, manager->persons_appeared_num()) << "6 taken, person 0 gone: person 1 comes";
    ASSERT_TRUE(manager->current_person());
    EXPECT_EQ("cat_hello", manager->current_person()->params().dialog_before_task_id);
}

TEST_F(PersonsManagerTest, ASmallStartingCountLetsTheFirstPersonComeAtOnce)
{
    add_person("granny");
    add_person("cat");
    start(2); // 2 / 3 truncates to 0
    g.game.update(0.01f);
    EXPECT_EQ(1u, manager->persons_appeared_num());
    EXPECT_TRUE(loaded_dialogs().empty()) << "no time to prepare the dialogs in advance";
}

TEST_F(PersonsManagerTest, APersonsDynamicObjectStaysDisabledUntilItAppears)
{
    auto door = g.add_dynamic(g.add_dynamic_kind("door", false)->name.str(), "door", 2);
    add_person("granny", "door");
    // No object is called "nowhere", so this person makes the manager log a failed expectation;
    // the door of the other person must be disabled all the same.
    add_person("ghost", "nowhere");
    start(10);
    test::LogCapture log;
    g.game.send_action(GameAction(game_action_level_started));
    EXPECT_EQ(1, door->disable_count());
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: !dyn_obj.expired()")) << log.text();

    // 10 - 6 = 4 objects taken, past the share of 3, so granny comes and her door gets its one
    // disable taken back.
    list->left = 6;
    g.game.update(0.01f);
    ASSERT_EQ(1u, manager->persons_appeared_num());
    EXPECT_EQ(0, door->disable_count());
}

TEST_F(PersonsManagerTest, TheRecordKeepsTheCountsAndTheCurrentPerson)
{
    add_person("granny");
    add_person("cat");
    start(2);
    g.game.update(0.01f);
    ASSERT_TRUE(manager->current_person());
    io::MemStream stream;
    g.game.save_objs(stream);

    // A second game reads the record, so whatever the restored manager knows comes from the stream
    // and not from this fixture's marking or task list.
    test::GameDouble other;
    other.game.load_objs(stream);
    ASSERT_FALSE(stream.fail());
    std::shared_ptr<PersonsManager> back;
    for (const auto& obj : other.game.objs())
        if (auto m = std::dynamic_pointer_cast<PersonsManager>(obj))
            back = m;
    ASSERT_TRUE(back);
    EXPECT_EQ(1u, back->persons_appeared_num());
    EXPECT_EQ(2u, back->task_elements_original());
    EXPECT_TRUE(back->task_elements_original_inited());
    ASSERT_TRUE(back->current_person());
    EXPECT_EQ("granny_hello", back->current_person()->params().dialog_before_task_id);
}

// Builds the older layout by hand: two version numbers, the count of appeared persons and a null
// current person. The fields must be written in exactly this order, since load() reads them back
// in sequence. With no starting count in the record, the manager has to report it as not
// initialised.
TEST_F(PersonsManagerTest, AVersionZeroRecordHasNoStartingCount)
{
    io::MemStream stream;
    io::write_version(stream, 0); // the Obj block
    io::write_version(stream, 0);
    stream << std::int32_t{1};
    io::write_ptr(stream, std::shared_ptr<Person>());
    PersonsManager back;
    back.load(stream);
    ASSERT_FALSE(stream.fail());
    EXPECT_EQ(1u, back.persons_appeared_num());
    EXPECT_FALSE(back.task_elements_original_inited());
}

} // namespace
} // namespace korvo::game::logic

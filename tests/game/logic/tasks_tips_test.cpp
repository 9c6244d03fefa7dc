// Tips in every kind of task list: the objects a tip shows, and what it costs.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "game/logic/game/game.h"
#include "game/logic/tasklist/task_list_choice.h"
#include "game/logic/tasklist/task_list_kinds.h"
#include "game/logic/tasks/task_analysis.h"
#include "base/log_capture.h"
#include "tasklist_support.h"

namespace {

using namespace korvo::game::logic;
using korvo::test::TaskListLevel;

// Puts a task list of each kind into a small level, asks the game for a random tip and checks
// which objects it shows and what it costs. A setup adds the objects, installs the list, puts its
// first entry into an output group and returns the objects that would help with the task. The test
// then matches the returned actions against that set and reads the tip counter, the tip progress
// and the log. Two more tests cover a tip that finds nothing, which must cost nothing, and the
// choice mode reported for each kind of list.
struct TipCase {
    const char* what;
    // Fills the level and installs its list; returns the objects a tip may show.
    std::function<std::set<const MaterialObj*>(TaskListLevel&)> setup;
    // How many objects one tip shows.
    std::size_t shown;
};

TEST(Tips, ARandomTipShowsAWayInEveryKindOfList)
{
    const TipCase cases[] = {
        {"titles",
         [](TaskListLevel& level) -> std::set<const MaterialObj*> {
             auto cup = level.add_titled("cup", {10, 10});
             // No task asks for the stone. It is there so that a tip that picks from the whole
             // level instead of from the task can be caught showing it.
             level.add_titled("stone", {50, 10});
             auto list = std::make_shared<TaskListTitles>();
             list->add_element(TaskListLevel::by_title("cup"));
             level.g.game.set_task_list(list, false);
             list->add_to_output_group(0, 0);
             return {cup.get()};
         },
         1},
        {"pairs by title: both objects of the pair",
         [](TaskListLevel& level) -> std::set<const MaterialObj*> {
             auto a = level.add_titled("cup", {10, 10});
             auto b = level.add_titled("cup", {50, 10});
             level.add_titled("stone", {90, 10});
             auto list = std::make_shared<TasksListPairs>(pairs_task_mode_titles);
             list->add_pair("t/cup");
             level.g.game.set_task_list(list, false);
             list->add_to_output_group(0, 0);
             return {a.get(), b.get()};
         },
         2},
        {"groups: one object that carries the group's keys",
         [](TaskListLevel& level) -> std::set<const MaterialObj*> {
             // The apple carries a second key that the group doesn't ask for and still belongs to
             // it, so a tip may show either fruit.
             auto apple = level.add_titled("apple", {10, 10}, {"red", "fruit"});
             auto cherry = level.add_titled("cherry", {50, 10}, {"red"});
             level.add_titled("stone", {90, 10});
             Keys red;
             red.add("red");
             auto list = std::make_shared<TasksListGroups>();
             list->set_group_keys("t/red", red, 2);
             level.g.game.set_task_list(list, false);
             list->add_to_output_group(0, 0);
             return {apple.get(), cherry.get()};
         },
         1},
        {"images: an object in the pictured look",
         [](TaskListLevel& level) -> std::set<const MaterialObj*> {
             auto cup = level.add_titled("cup", {10, 10});
             level.add_titled("stone", {50, 10});
             auto list = std::make_shared<TasksListImages>();
             list->add_image({"cup0", 0.0f, false, false});
             level.g.game.set_task_list(list, false);
             list->add_to_output_group(0, 0);
             return {cup.get()};
         },
         1},
        {"differences: an object without a twin in the other window",
         [](TaskListLevel& level) -> std::set<const MaterialObj*> {
             // Two windows of 400 by 400. The cups share the point (10, 10) and differ only in
             // their window, so they are twins; the vase has nothing to match it in the other
             // window and is the one difference.
             level.g.game.set_windows(
                 {WindowBox({0.0f, 0.0f}, {400.0f, 400.0f}), WindowBox({500.0f, 0.0f}, {400.0f, 400.0f})});
             level.add_titled("cup", {10, 10});
             level.add_titled("cup", {10, 10})->edit_position().window = 1;
             auto vase = level.add_titled("vase", {100, 100});
             auto list = std::make_shared<TasksListDifferences>(1);
             level.g.game.set_task_list(list, false);
             list->add_to_output_group(0, 0);
             return {vase.get()};
         },
         1},
    };
    for (const TipCase& c : cases) {
        TaskListLevel level;
        // Plain pointers, compared by address only. The level declared above keeps the objects
        // alive after the setup's own shared pointers are gone, so it must outlive this set.
        const std::set<const MaterialObj*> way = c.setup(level);
        Game& game = level.g.game;
        // Starts from full progress, so that the fall to 0 after a used tip can be seen.
        game.set_tip_progress(1.0f);
        // Capture begins after the setup, so a failed check found in the log belongs to the tip
        // itself.
        korvo::test::LogCapture log;
        const TipActions actions = game.use_tip_random();
        ASSERT_EQ(c.shown, actions.size()) << c.what;
        // A set, because the number of actions alone can't show a repeat: the same cup given twice
        // makes two actions but only one entry here.
        std::set<const MaterialObj*> shown;
        for (const auto& [obj, kind] : actions) {
            EXPECT_EQ(take_obj_action, kind) << c.what;
            EXPECT_TRUE(way.count(obj.get())) << c.what << ": the tip shows an object that completes nothing";
            shown.insert(obj.get());
        }
        EXPECT_EQ(c.shown, shown.size()) << c.what << ": an object shown twice";
        EXPECT_EQ(1, game.tips_used()) << c.what;
        EXPECT_EQ(0.0f, game.tip_progress()) << c.what << ": a tip that shows something is used";
        EXPECT_EQ(std::string::npos, log.text().find("EXPECT:")) << c.what << "\n" << log.text();
    }
}

TEST(Tips, NoWayInTheLevelCostsNoTip)
{
    TaskListLevel level;
    level.add_titled("stone", {10, 10});
    Keys red;
    red.add("red");
    auto list = std::make_shared<TasksListGroups>();
    // The group wants a red object and the only one in the level has no such key, so the tip comes
    // back empty and both the counter and the full progress must stay as they were.
    list->set_group_keys("t/red", red, 1);
    level.g.game.set_task_list(list, false);
    list->add_to_output_group(0, 0);
    Game& game = level.g.game;
    game.set_tip_progress(1.0f);
    EXPECT_TRUE(game.use_tip_random().empty());
    EXPECT_EQ(0, game.tips_used());
    EXPECT_EQ(1.0f, game.tip_progress());
}

TEST(Tips, ChoiceModeByKindOfList)
{
    struct Case {
        const char* what;
        TaskListPtr list;
        std::uint32_t index;
        int want;
        const char* logged; // empty: nothing
    };
    auto titles = std::make_shared<TaskListTitles>();
    titles->add_element(TaskListLevel::by_title("cup"));
    // The title list has one element, so index 0 is good and index 1 is the first past the end: it
    // must answer choice_nothing and log the failed check. The other lists are left empty and
    // still answer for index 0 without a complaint, so their mode follows from the kind of list
    // and not from its entries.
    const Case cases[] = {
        {"a title entry by its element", titles, 0, choice_one_action, ""},
        {"a title index past the entries", titles, 1, choice_nothing, "EXPECT: task_element_id < elements.size()"},
        {"pairs", std::make_shared<TasksListPairs>(pairs_task_mode_num), 0, choice_all_actions, ""},
        {"differences", std::make_shared<TasksListDifferences>(1), 0, choice_one_action, ""},
        {"images", std::make_shared<TasksListImages>(), 0, choice_one_action, ""},
        {"groups", std::make_shared<TasksListGroups>(), 0, choice_one_action, ""},
    };
    for (const Case& c : cases) {
        korvo::test::LogCapture log;
        EXPECT_EQ(c.want, task_list_choice_mode(*c.list, c.index)) << c.what;
        // An empty string means that no failed check at all may be in the log, not just that none
        // is expected by name.
        if (*c.logged)
            EXPECT_NE(std::string::npos, log.text().find(c.logged)) << c.what << "\n" << log.text();
        else
            EXPECT_EQ(std::string::npos, log.text().find("EXPECT:")) << c.what << "\n" << log.text();
    }
}

} // namespace

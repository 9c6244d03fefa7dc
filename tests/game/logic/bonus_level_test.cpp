// The level-complete bonuses (no tips, few bad clicks) and the schedule that starts
// the level's bonus tasks.
#include "game/logic/bonus/bonus_task_manager.h"
#include "game/logic/bonus/level_bonuses.h"

#include "game/logic/level/play_params.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "base/log_capture.h"
#include "level_objects_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace korvo;
using namespace korvo::game::logic;

// Counts matches that do not overlap, since the search resumes behind the end of the last one:
// "aa" stands twice in "aaaa". The sought text must not be empty, or the search would not advance
// and the loop would not end.
std::size_t count_of(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// Asks as the level's end screen does: it sends a result object with the packet, and a listener
// writes its answer into that same object. The shared pointer kept here lets the answer be read
// once send_packet returns. With no listener the result keeps the value it was constructed with.
template <class Result>
std::int32_t ask(test::LevelObjectsFixture& level, int id)
{
    auto result = std::make_shared<Result>();
    level.send_packet(id, result);
    return result->result;
}

// The bonus is asked twice on one level: 150 while no tip is used, then 0 after a single tip, so
// the answer follows the current count and is not fixed by the first question.
TEST(BonusWithoutTips, PaysOnlyWhenNoTipWasUsed)
{
    PlayParams params;
    params.bonus_without_tips_params->active = true;
    params.bonus_without_tips_params->score_prize = 150;
    test::LevelObjectsFixture level;
    level.game.set_play_params(params);
    level.game.add_obj(std::make_shared<BonusWithoutTips>());
    EXPECT_EQ(150, ask<GameActionData_BonusWithoutTips>(level, game_action_bonus_without_tips_result));
    level.send_packet(game_action_tip_used);
    EXPECT_EQ(0, ask<GameActionData_BonusWithoutTips>(level, game_action_bonus_without_tips_result));

    // A packet with the right id but another result type must be reported by the payload check.
    // The check's text is part of the expectation, so rewording that expression in the bonus
    // breaks this test.
    test::LogCapture log;
    level.send_packet(game_action_bonus_without_tips_result, std::make_shared<GameActionData_BonusGoodClicks>());
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: action.data<GameActionData_BonusWithoutTips>()"))
        << log.text();
}

// The first number of a prize is the highest count that still earns it. So 3 bad clicks pay 200, 4
// pass that limit and fall into the band up to 10 for 100, and 11 lie beyond the last band and pay
// nothing.
TEST(BonusGoodClicks, PaysTheBandTheCountFallsInto)
{
    PlayParams params;
    params.bonus_good_clicks_params->active = true;
    params.bonus_good_clicks_params->prizes = {{0, 300}, {3, 200}, {10, 100}};
    const std::pair<int, std::int32_t> cases[] = {{0, 300}, {3, 200}, {4, 100}, {10, 100}, {11, 0}};
    for (auto [bad_clicks, prize] : cases) {
        // Bad clicks add up within a level, so each case needs a new level and a new bonus object
        // to start from zero.
        test::LevelObjectsFixture level;
        level.game.set_play_params(params);
        level.game.add_obj(std::make_shared<BonusGoodClicks>());
        for (int i = 0; i < bad_clicks; ++i)
            level.send_packet(game_action_bad_click, std::make_shared<GameActionData_BadClick>());
        EXPECT_EQ(prize, ask<GameActionData_BonusGoodClicks>(level, game_action_bonus_good_clicks_result))
            << bad_clicks << " bad clicks";
    }
}

// Each bonus leaves a level whose play parameters do not have its block, and the
// screen's question then keeps the value it asked with.
TEST(LevelBonuses, LeaveLevelsThatDoNotEnableThem)
{
    test::LevelObjectsFixture level;
    // With a task list present, the missing parameter block is the one reason left for the
    // schedule to leave this level. The second half of the test turns that round.
    level.set_task_list(4);
    level.game.set_play_params(PlayParams());
    for (auto& obj : make_level_bonus_objs())
        level.game.add_obj(obj);
    level.frame(0.1f);
    EXPECT_EQ(0u, level.objs_of<BonusWithoutTips>());
    EXPECT_EQ(0u, level.objs_of<BonusGoodClicks>());
    EXPECT_EQ(0u, level.objs_of<BonusTasksScheduleManager>());
    EXPECT_EQ(1u, level.objs_of<BonusTaskManager>()) << "the referee stays whatever the play mode";
    EXPECT_EQ(0, ask<GameActionData_BonusGoodClicks>(level, game_action_bonus_good_clicks_result));
    EXPECT_EQ(0, ask<GameActionData_BonusWithoutTips>(level, game_action_bonus_without_tips_result));

    // The schedule needs a task list as well as its block.
    PlayParams groups;
    groups.bonus_group_params->active = true;
    groups.bonus_group_params->groups_num = 1;
    test::LevelObjectsFixture no_list;
    no_list.game.set_play_params(groups);
    no_list.game.add_obj(std::make_shared<BonusTasksScheduleManager>());
    no_list.frame(0.1f);
    EXPECT_EQ(0u, no_list.objs_of<BonusTasksScheduleManager>());
}

// Runs a schedule one frame per erasure and notes when its counter of started tasks moves.
// make_level has to come first, because it creates the level, the list and the schedule that the
// helpers use; a later call replaces all three.
class Schedule : public ::testing::Test {
protected:
    // A level of 20 elements, two bonus tasks of 3, `visible` entries shown at once.
    void make_level(std::uint32_t visible, std::shared_ptr<BonusTasksScheduleManager> restored = {})
    {
        level = std::make_unique<test::LevelObjectsFixture>();
        PlayParams params;
        params.bonus_group_params->active = true;
        params.bonus_group_params->groups_num = 2;
        params.bonus_group_params->group_size = 3;
        level->game.set_play_params(params);
        list = level->set_task_list(20);
        list->set_output_group_0_size(static_cast<std::int32_t>(visible));
        level->game.add_obj(std::make_shared<BonusTaskManager>());
        // A schedule read back from a stream can take the place of a new one, and then brings its
        // counters into the new level.
        schedule = restored ? restored : std::make_shared<BonusTasksScheduleManager>();
        level->game.add_obj(schedule);
    }
    // Erases one waiting element that is not in the bonus task, as a take would.
    void erase_one()
    {
        // The scan passes over elements in any output group, so a running bonus task is never
        // advanced by this helper. It is broken instead, because an element outside the bonus
        // group is erased.
        for (std::uint32_t e = 0; e < list->elements_num(); ++e) {
            if (list->element_expired(e) || list->in_output_group(e))
                continue;
            list->add_to_output_group(0, e);
            list->erase_element(e);
            return;
        }
        // FAIL returns from this function alone; the loop in starts_within would still run on,
        // with the failure recorded.
        FAIL() << "no element left to erase";
    }
    // The erasure counts at which bonus tasks started, within n more erasures.
    std::vector<std::uint32_t> starts_within(std::uint32_t n)
    {
        std::vector<std::uint32_t> starts;
        // The counter is compared with its value on entry, so tasks that a restored schedule
        // started earlier are not reported again.
        std::uint32_t started = schedule->bonus_tasks_started();
        // Runs n + 1 frames around n erasures, so the state before the first and after the last
        // erasure is seen too. The recorded counts begin at 0 in each call: a schedule that comes
        // in with 5 erasures and starts a task at 12 in all is reported as 7.
        for (std::uint32_t erased = 0; erased <= n; ++erased) {
            level->frame(0.1f);
            if (schedule->bonus_tasks_started() != started) {
                started = schedule->bonus_tasks_started();
                starts.push_back(erased);
            }
            if (erased < n)
                erase_one();
        }
        return starts;
    }

    std::unique_ptr<test::LevelObjectsFixture> level;
    std::shared_ptr<test::ServedTaskList> list;
    // Shared with the level's game, so the tests can read its counters and write it to a stream
    // after it was added.
    std::shared_ptr<BonusTasksScheduleManager> schedule;
};

TEST_F(Schedule, SpreadsTheBonusTasksOverTheLevel)
{
    make_level(5); // share 10: starts at 10 - 3 - 5 and 20 - 3 - 5 erasures
    EXPECT_EQ((std::vector<std::uint32_t>{2, 12}), starts_within(16));
    EXPECT_EQ(2u, schedule->bonus_tasks_started());
    // Erasures made while a bonus task runs count as well, so the total is all 16 and not just
    // those between the tasks.
    EXPECT_EQ(16u, schedule->erased_elements());
    // Every ordinary erasure while a bonus task ran lost it.
    EXPECT_EQ(2, level->count(game_action_bonus_task_fail));
}

TEST_F(Schedule, ATooSmallShareStartsNothingAndWarnsOnce)
{
    // The capture spans both levels, because the count below is about the two together. The
    // warning appears once per process, so this test must be the first in the program to provoke
    // it.
    test::LogCapture log;
    make_level(8); // share 10 < 3 + 8
    EXPECT_TRUE(starts_within(12).empty());
    make_level(8);
    EXPECT_TRUE(starts_within(3).empty());
    EXPECT_EQ(1u, count_of(log.text(), "Не хватает объектов в задании на все бонусные группы"))
        << "once per run of the program, however many updates and levels";
}

TEST_F(Schedule, ARestoredScheduleGoesOnCounting)
{
    make_level(5);
    ASSERT_EQ((std::vector<std::uint32_t>{2}), starts_within(5));
    io::MemStream out;
    // Written and read through the base type Obj, so the cast after reading also proves that the
    // stream restores the concrete class.
    io::write_ptr(out, std::static_pointer_cast<Obj>(schedule));
    io::MemStream in(out.str());
    auto back = std::dynamic_pointer_cast<BonusTasksScheduleManager>(io::read_ptr<Obj>(in));
    ASSERT_TRUE(back);
    EXPECT_EQ(1u, back->bonus_tasks_started());
    EXPECT_EQ(5u, back->erased_elements());

    // The restored level's list has lost its first five elements with the erasures.
    make_level(5, back);
    // Expiring does not add to the schedule's erasure count. It stays at 5, and the start due at
    // 12 comes after 7 more; had these five been counted, it would come after 2.
    for (std::uint32_t e = 0; e < 5; ++e)
        list->expire_element(e);
    EXPECT_EQ((std::vector<std::uint32_t>{7}), starts_within(10)) << "the second start at 12 erasures in all";

    // Both bonus tasks handed out: a restored schedule starts none any more.
    io::MemStream out2;
    // By now the member schedule is the object restored above, so this is a second trip through a
    // stream, with both starts behind it.
    io::write_ptr(out2, std::static_pointer_cast<Obj>(schedule));
    io::MemStream in2(out2.str());
    auto done = std::dynamic_pointer_cast<BonusTasksScheduleManager>(io::read_ptr<Obj>(in2));
    ASSERT_TRUE(done);
    EXPECT_EQ(2u, done->bonus_tasks_started());
    make_level(5, done);
    EXPECT_TRUE(starts_within(6).empty());
    // An empty source group shows that no bonus group was set up on the new list, which the
    // unchanged counter alone would not tell.
    EXPECT_TRUE(list->output_group_1_src().empty());
}

// Saves 3 bad clicks and 1 used tip, checks the counters after reading, then asks the restored
// objects for prizes in a new level, so the counters are shown to be in use again and not merely
// stored.
TEST(LevelBonusesStream, CountersSurviveASavedGame)
{
    PlayParams params;
    params.bonus_good_clicks_params->active = true;
    params.bonus_good_clicks_params->prizes = {{1, 50}, {5, 10}};
    params.bonus_without_tips_params->active = true;
    params.bonus_without_tips_params->score_prize = 70;
    test::LevelObjectsFixture level;
    level.game.set_play_params(params);
    auto clicks = std::make_shared<BonusGoodClicks>();
    auto tips = std::make_shared<BonusWithoutTips>();
    level.game.add_obj(clicks);
    level.game.add_obj(tips);
    // These bad clicks carry no payload, unlike those in the band test, and are counted all the
    // same.
    for (int i = 0; i < 3; ++i)
        level.send_packet(game_action_bad_click);
    level.send_packet(game_action_tip_used);

    io::MemStream out;
    // Both objects share one stream, so they must be read back in the order they were written.
    io::write_ptr(out, std::static_pointer_cast<Obj>(clicks));
    io::write_ptr(out, std::static_pointer_cast<Obj>(tips));
    io::MemStream in(out.str());
    auto clicks_back = std::dynamic_pointer_cast<BonusGoodClicks>(io::read_ptr<Obj>(in));
    auto tips_back = std::dynamic_pointer_cast<BonusWithoutTips>(io::read_ptr<Obj>(in));
    ASSERT_TRUE(clicks_back && tips_back);
    EXPECT_EQ(3u, clicks_back->bad_clicks());
    EXPECT_EQ(1u, tips_back->tips_used());

    test::LevelObjectsFixture restored;
    restored.game.set_play_params(params);
    restored.game.add_obj(clicks_back);
    restored.game.add_obj(tips_back);
    // The 3 clicks pass the limit of 1 and fall into the band up to 5, which pays 10. A counter
    // lost on the way would give 50 here, and 70 for the tips below.
    EXPECT_EQ(10, ask<GameActionData_BonusGoodClicks>(restored, game_action_bonus_good_clicks_result));
    EXPECT_EQ(0, ask<GameActionData_BonusWithoutTips>(restored, game_action_bonus_without_tips_result));
}

} // namespace

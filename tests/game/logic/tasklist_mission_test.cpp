// The mission: completion when the task is done and nobody objects, failure when the
// player runs out of fouls, and its record.
#include <gtest/gtest.h>

#include "game/logic/tasklist/mission.h"
#include "k/io/stream.h"
#include "tasklist_support.h"

namespace {

using namespace korvo::game::logic;
using korvo::test::TaskListLevel;

// Replaces the fixed foul count of FakeCampaign with a field that a test can change between two
// updates of the mission.
class CountedFouls : public korvo::test::FakeCampaign {
public:
    std::int32_t num_fouls(std::int32_t) const override { return fouls; }
    std::int32_t fouls = 3;
};

class MissionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        level.g.game.set_campaign_data(&campaign);
        level.add_titled("cup", {10, 10});
        list->add_element(TaskListLevel::by_title("cup"));
        level.g.game.set_task_list(list, false);
        mission.set_game(&level.g.game);
        veto.set_sender(level.g.sender.get());
        // The question is answered through the action's data: a subscriber writes false to object,
        // and leaving the value alone counts as consent. The action is const, but the data it
        // points to can be changed.
        veto.subscribe(game_action_may_complete_mission, [this](const GameAction& a) {
            ++asked;
            if (refuse)
                a.data<GameActionData_Bool>()->value = false;
        });
    }

    // The element is shown in group 0 before it is erased. It is the only one in the list, so
    // afterwards no task is left.
    void finish_task()
    {
        list->add_to_output_group(0, 0);
        list->erase_element(0);
    }

    TaskListLevel level;
    CountedFouls campaign;
    std::shared_ptr<TaskListTitles> list = std::make_shared<TaskListTitles>();
    Mission mission;
    GamePacketClient veto;
    bool refuse = false;
    int asked = 0;
};

TEST_F(MissionTest, CompletesOnceWhenTheTaskIsDoneAndNobodyObjects)
{
    mission.on_update();
    EXPECT_EQ(Mission::in_progress, mission.state());
    EXPECT_EQ(0, asked) << "elements are left: game_action_may_complete_mission is not asked";

    finish_task();
    refuse = true;
    mission.on_update();
    mission.on_update();
    EXPECT_EQ(2, asked) << "a refusal is asked again on every update";
    EXPECT_EQ(Mission::in_progress, mission.state());

    refuse = false;
    mission.on_update();
    EXPECT_EQ(Mission::complete, mission.state());
    // A second completion by hand must not send the action again, which the count of 1 below
    // proves.
    mission.do_complete();
    EXPECT_EQ(1, level.g.count(game_action_mission_complete)) << "game_action_mission_complete goes out once";
}

TEST_F(MissionTest, HoldAndNecessaryActionKeepItInProgress)
{
    // With the task finished first, the hold or the pending action is the only thing left that can
    // stop completion.
    finish_task();
    struct Case {
        const char* what;
        bool hold;
        NecessaryAction action;
    };
    for (const Case& c : {Case{"held by a person", true, {}}, Case{"necessary action pending", false, {"t/open", "chest"}}}) {
        list->set_necessary_action(c.action);
        if (c.hold)
            mission.set_hold();
        mission.on_update();
        EXPECT_EQ(Mission::in_progress, mission.state()) << c.what;
        // Needed between the cases: a hold left over from the first would keep the second in
        // progress and hide whether the necessary action works by itself.
        mission.clear_hold();
    }
    list->set_necessary_action({});
    mission.on_update();
    EXPECT_EQ(Mission::complete, mission.state());
}

TEST_F(MissionTest, NoFoulsLeftFailsOnlyALevelInProgress)
{
    // Both the hold and the unfinished task would prevent completion, yet running out of fouls
    // must still end the level.
    mission.set_hold();
    campaign.fouls = 0;
    mission.on_update();
    EXPECT_EQ(Mission::failed, mission.state()) << "the hold does not stop the fouls check";

    // A second mission on the same game, because the first has already failed. The fouls go back
    // to 1 so that this one can complete before they run out.
    Mission won;
    won.set_game(&level.g.game);
    campaign.fouls = 1;
    finish_task();
    won.on_update();
    ASSERT_EQ(Mission::complete, won.state());
    campaign.fouls = 0;
    won.on_update();
    EXPECT_EQ(Mission::complete, won.state()) << "a complete mission must not turn failed afterwards";
}

TEST_F(MissionTest, WithoutCampaignDataTheLevelDoesNotFail)
{
    // Takes away what SetUp installed. A missing campaign must not be read as zero fouls left.
    level.g.game.set_campaign_data(nullptr);
    mission.on_update();
    mission.on_update();
    EXPECT_EQ(Mission::in_progress, mission.state()) << "missing campaign data is logged, not a lost level";
}

TEST(MissionRecord, ReadKeepsTheHoldAndForgetsTheGame)
{
    TaskListLevel level;
    Mission mission;
    mission.set_state_3();
    korvo::io::MemStream out;
    mission.save(out);
    // One byte for the version and four for the state. The hold is not among them, which is why
    // loading cannot change it.
    EXPECT_EQ(5u, out.str().size()) << "version byte and state";

    Mission back;
    // Game and hold are both set before loading, so the checks show that load clears the first and
    // leaves the second alone. Whoever loads a mission has to call set_game again.
    back.set_game(&level.g.game);
    back.set_hold();
    korvo::io::MemStream in(out.str());
    back.load(in);
    EXPECT_EQ(Mission::failed, back.state());
    EXPECT_EQ(nullptr, back.game());
    EXPECT_TRUE(back.hold());
}

} // namespace

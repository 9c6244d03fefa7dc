// The campaign's level-action runner: a level's actions played in order through the
// screens the factory builds, the level left when its list is done, a level resumed
// where it was left, and the screens that cannot be built leaving their action current.
#include "game/menu/campaign_manager.h"

#include "base/log_capture.h"
#include "engine/gui/screen_system.h"
#include "game/core/campaign/campaign_base.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/campaign_progress.h"
#include "game/core/campaign/level_actions.h"
#include "game/core/campaign/profiles.h"
#include "game/core/campaign/results.h"
#include "game/core/campaign/session.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/shell/screen_data.h"
#include "game/shell/screen_factory.h"
#include "game/shell/session_controller.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace core = korvo::game::core;
namespace shell = korvo::game::shell;
namespace logic = korvo::game::logic;
using korvo::StrDup;
using korvo::game::menu::CampaignManager;

namespace {

// Level 0;0 plays two games, level 0;1 (open after it) one; level 0;2 (open after 0;0
// too) shows a scene animation first.
const char* const campaign_file = R"(<root>
<campaign type="graph" num_fouls_for_level="3">
  <chapter0 background="map.png" start_level_auto="0">
    <level0 level_button_id="a"><action0 type="game" fname="study"/><action1 type="game" fname="kitchen"/></level0>
    <level1 level_button_id="b" level_for_activation_0="0"><action0 type="game" fname="garden"/></level1>
    <level2 level_button_id="c" level_for_activation_0="0"><action0 type="animation_a3d" id="finale"/><action1 type="game" fname="cellar"/></level2>
  </chapter0>
</campaign>
</root>)";

// A screen that only stands on the stack.
struct StandIn : korvo::screens::Screen {};

// The campaign file, a player logged in, the screens the runner asks for recorded and
// answered by stand-ins; the campaign reader gets an empty campaign back after the test.
struct CampaignFixture : ::testing::Test {
    // Members are destroyed in reverse order, so the directory, declared first, outlives the
    // controller that was given its path.
    korvo::test::TempDir dir;
    core::ProfilesList profiles;
    korvo::screens::ScreenSystem system;
    std::unique_ptr<shell::SingleSessionController> controller;
    // One entry per game screen asked for, in order. No real screen runs here: a test plays the
    // screen's part by calling the notifies carried in this data.
    std::vector<std::shared_ptr<shell::GameScreenData>> levels_built;
    shell::ScreenMakerRegistration game_maker{shell::screen_data_game, [this](const shell::ScreenDataPtr& data) {
                                                // The cast gives null for any other kind of data,
                                                // and the tests use the entries unchecked, so this
                                                // maker must stay registered for game screens alone.
                                                levels_built.push_back(std::dynamic_pointer_cast<shell::GameScreenData>(data));
                                                return std::make_shared<StandIn>();
                                            }};
    // Scene animations have a maker that builds nothing: their screens cannot be made.
    shell::ScreenMakerRegistration animation_maker{shell::screen_data_animation,
                                                 [](const shell::ScreenDataPtr&) { return shell::ScreenPtr(); }};
    // Ids of the two subscribed packets in order of arrival; other packets leave no trace here.
    std::vector<int> packets;
    logic::GamePacketClient listener;

    CampaignFixture()
    {
        core::register_profile_factories();
        core::register_result_factories();
        dir.write_file("campaign.xml", campaign_file);
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(core::load_campaign_xml((dir / "campaign.xml").string()));
        controller = std::make_unique<shell::SingleSessionController>(system, profiles, dir.str() + "/");
        session().packet_sender().send(logic::GameAction(core::packet_skins_ready));
        auto profile = std::make_shared<core::Profile>("Ann");
        profiles.add(profile);
        // The same profile object is in the list and current in the session. progress()
        // dereferences the current player, so this has to happen before a test body runs.
        session().set_current_profile(profile);
        listener.set_sender(&session().packet_sender());
        // The casts bring both ids to one type, which the braced list in a range-for needs.
        for (int id : {int(core::packet_level_left), int(logic::game_action_level_restart)})
            listener.subscribe(id, [this, id](const logic::GameAction&) { packets.push_back(id); });
    }
    ~CampaignFixture() override
    {
        // The listener's sender belongs to the controller's session, so the subscriptions go while
        // that session still exists. Left to member destruction, the listener would be cleaned up
        // only after the reset below.
        listener.clear();
        controller.reset();
        dir.write_file("empty.xml", "<root><campaign type=\"empty\"/></root>");
        core::load_campaign_xml((dir / "empty.xml").string());
    }

    core::Session& session() { return controller->session(); }
    // Plays the first level's two games through, so that the others open.
    void finish_first_level()
    {
        // This runner ends with the function, while what it achieved stays in the player's
        // progress. Tests calling this helper therefore begin with two entries in levels_built,
        // study and kitchen, and make a runner of their own.
        CampaignManager runner(*controller);
        runner.start_level(StrDup("0;0"));
        for (int game = 0; game < 2; ++game) {
            // A copy of the pointer, not a reference: leaving the first game appends the second to
            // levels_built, which may move the vector's elements.
            const auto level = levels_built.back();
            // The first parentheses fetch the callback, the second run it. Completing comes before
            // leaving, since completing moves the progress on and leaving opens the next action.
            level->level_complete_notify()();
            level->leave_notify()();
        }
    }
    core::CampaignProgressBase& progress() { return *session().current_player()->campaign_progress(); }
    // Counts screens waiting to enter the stack; no test here runs a frame of the screen system,
    // so they stay queued.
    std::size_t screens_queued() const { return system.future_stack().size(); }
};

TEST(LevelActionSkipRank, MiniGamesAndGamesAreNeverSkipped)
{
    using D = core::LevelActionDescriptor;
    // Mini games and games share the highest rank, 5; the four other kinds rank below them, from 1
    // to 4.
    const std::vector<std::pair<int, int>> ranks = {{D::scenario_action, 1}, {D::dialog, 2},       {D::comics, 3},
                                                    {D::animation_a3d, 4},   {D::mini_game, 5},    {D::game, 5}};
    for (const auto& [type, rank] : ranks)
        EXPECT_EQ(korvo::game::menu::level_action_skip_rank(type), rank) << "type " << type;
    // Capturing starts after the loop, so the message found below can only come from the unknown
    // type 17, which gets rank 0.
    korvo::test::LogCapture log;
    EXPECT_EQ(korvo::game::menu::level_action_skip_rank(17), 0);
    EXPECT_NE(log.text().find("EXPECT: false"), std::string::npos);
}

TEST_F(CampaignFixture, ALevelsGamesArePlayedInOrderAndTheLevelIsLeftAfterTheLast)
{
    CampaignManager runner(*controller);
    int finished = 0;
    // Counts calls per level, not per action: two games are played below and the count ends at 1.
    runner.set_level_finished_notify([&] { ++finished; });
    const StrDup level("0;0");
    runner.start_level(level);
    ASSERT_EQ(levels_built.size(), 1u);
    EXPECT_EQ(levels_built[0]->level()->level_name, "study");
    EXPECT_EQ(levels_built[0]->level()->action_id, core::LevelActionID(level, 0));
    EXPECT_EQ(screens_queued(), 1u);
    EXPECT_TRUE(runner.background_creator().entries().empty()) << "announced and built: nothing left counted";

    // The mission is complete: recorded at once, the next action waits for the screen to close.
    levels_built[0]->level_complete_notify()();
    // The index moves from 0 to 1 on completion, while the first game's screen is still open.
    EXPECT_EQ(progress().level_action_curr_index(level), 1);
    EXPECT_EQ(packets, (std::vector<int>{logic::game_action_level_restart}));
    EXPECT_EQ(levels_built.size(), 1u);
    levels_built[0]->leave_notify()();
    ASSERT_EQ(levels_built.size(), 2u);
    EXPECT_EQ(levels_built[1]->level()->level_name, "kitchen");

    levels_built[1]->level_complete_notify()();
    levels_built[1]->leave_notify()();
    EXPECT_EQ(levels_built.size(), 2u) << "the list is done: nothing more opens";
    EXPECT_TRUE(progress().level_info(level).complete);
    EXPECT_TRUE(progress().level_id_curr().empty());
    // Only the last packet is checked, as restart packets may stand before it.
    EXPECT_EQ(packets.back(), core::packet_level_left);
    EXPECT_EQ(finished, 1) << "other levels are open now";
}

TEST_F(CampaignFixture, BackToTheCampaignLeavesTheLevelAndTheNextStartResumesIt)
{
    CampaignManager runner(*controller);
    const StrDup level("0;0");
    runner.start_level(level);
    levels_built[0]->level_complete_notify()();
    levels_built[0]->leave_notify()();
    ASSERT_EQ(levels_built.size(), 2u);
    EXPECT_FALSE(runner.level_left_by_player()) << "a finished action is no leaving";
    // The second game is left without being completed, so index 1 stays current and the level
    // stays incomplete.
    levels_built[1]->back_to_campaign_notify()();
    EXPECT_TRUE(runner.level_left_by_player());
    EXPECT_TRUE(progress().level_id_curr().empty());
    EXPECT_EQ(progress().level_action_curr_index(level), 1) << "the level keeps its current action";
    EXPECT_FALSE(progress().level_info(level).complete);

    runner.start_level(level);
    EXPECT_FALSE(runner.level_left_by_player()) << "started again";
    ASSERT_EQ(levels_built.size(), 3u);
    // The third screen built is the second game again; starting over from index 0 would have given
    // study.
    EXPECT_EQ(levels_built[2]->level()->level_name, "kitchen");
}

TEST_F(CampaignFixture, AFailedMissionKeepsTheActionAndAnEmptyIdStartsNothing)
{
    CampaignManager runner(*controller);
    runner.start_level(StrDup());
    EXPECT_TRUE(levels_built.empty());
    runner.start_level(StrDup("0;0"));
    // Only the failure is reported, with no leaving after it: the index stays at 0 and no second
    // screen is built.
    levels_built[0]->level_failed_notify()();
    EXPECT_EQ(progress().level_action_curr_index(StrDup("0;0")), 0);
    EXPECT_EQ(levels_built.size(), 1u);
}

TEST_F(CampaignFixture, AScreenNobodyBuildsIsLoggedAndItsActionStaysCurrent)
{
    // Level 0;2 opens only after 0;0 is done, so the first level has to be played through before
    // it can start.
    finish_first_level();
    CampaignManager runner(*controller);
    korvo::test::LogCapture log;
    const StrDup level("0;2");
    runner.start_level(level);
    // The number logged is the action's type, not its skip rank, which is 4 for a scene animation.
    EXPECT_NE(log.text().find("level_action start, type = 5"), std::string::npos);
    EXPECT_NE(log.text().find("EXPECT: screen"), std::string::npos);
    EXPECT_EQ(progress().level_action_curr_index(level), 0);
    // The two entries are study and kitchen from the helper; cellar would have been a third.
    EXPECT_EQ(levels_built.size(), 2u) << "nothing past the animation runs";
    // The game after it was announced ahead, as the runner preloads what follows.
    ASSERT_EQ(runner.background_creator().entries().size(), 1u);
    EXPECT_EQ(runner.background_creator().entries()[0].screen_data->name(), "GameScreenData(cellar)");
}

TEST_F(CampaignFixture, StartingAnotherLevelDropsWhatWasAnnouncedForTheLastOne)
{
    finish_first_level();
    CampaignManager runner(*controller);
    runner.start_level(StrDup("0;2"));
    ASSERT_EQ(runner.background_creator().entries().size(), 1u);
    runner.start_level(StrDup("0;2"));
    ASSERT_EQ(runner.background_creator().entries().size(), 1u) << "the same level keeps its entries";
    // Starting the level twice announces cellar twice; without the reset in between the count
    // would be 2.
    EXPECT_EQ(runner.background_creator().entries()[0].using_num, 1u) << "counted anew after the reset";
    // The failed animation left 0;2 as the current level, so it is left by hand before another one
    // starts.
    progress().leave_level_curr(StrDup("0;2"));
    runner.start_level(StrDup("0;1"));
    // The cellar entry of 0;2 is gone, and garden, the only action of 0;1, is built at once and
    // leaves no entry of its own.
    EXPECT_TRUE(runner.background_creator().entries().empty());
    EXPECT_EQ(levels_built.back()->level()->level_name, "garden");
}

} // namespace

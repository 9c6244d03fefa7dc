// The player's progress reaches the profiles file at each step of the campaign, not at
// the game's exit: a mini-game's win while its complete screen still shows, and a level
// left after its last action. Each case reads the file into a fresh list while the game
// still runs, as a run that ended there without its exit would leave it.
#include "game/menu/campaign_manager.h"

#include "base/log_capture.h"
#include "game/core/campaign/campaign_base.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/campaign_progress.h"
#include "game/core/campaign/profiles.h"
#include "game/core/campaign/session.h"
#include "game/flow/minigame_host_fixture.h"
#include "game/shell/screen_data.h"
#include "game/shell/screen_factory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace core = korvo::game::core;
using korvo::StrDup;
using korvo::game::menu::CampaignManager;
namespace shell = korvo::game::shell;
namespace flow = korvo::game::flow;

// Level 0;0 is the test's mini-game and then a game; level 0;1 (open after it) a game.
const char* const campaign_file = R"(<root>
<campaign type="graph" num_fouls_for_level="3">
  <chapter0 background="map.png" start_level_auto="0">
    <level0 level_button_id="a"><action0 type="mini_game" mini_game_type="walk" id="fake_0"/><action1 type="game" fname="study"/></level0>
    <level1 level_button_id="b" level_for_activation_0="0"><action0 type="game" fname="garden"/></level1>
  </chapter0>
</campaign>
</root>)";

// The campaign file for the session the game builds at its start; an empty campaign
// comes back after the test.
struct CampaignFile {
    explicit CampaignFile(const korvo::test::TempDir& dir) : dir(dir)
    {
        dir.write_file("campaign.xml", campaign_file);
        EXPECT_TRUE(core::load_campaign_xml((dir / "campaign.xml").string()));
    }
    ~CampaignFile()
    {
        dir.write_file("empty.xml", "<root><campaign type=\"empty\"/></root>");
        core::load_campaign_xml((dir / "empty.xml").string());
    }
    const korvo::test::TempDir& dir;
};

struct CampaignSaves : korvo::test::mini_host::MiniGameHostFixture {
    CampaignFile campaign{dir};
    shell::ScreenMakerRegistration mini_games{shell::screen_data_mini_game, flow::minigame_screen_maker()};
    std::vector<std::shared_ptr<shell::GameScreenData>> levels_built;
    shell::ScreenMakerRegistration game_maker{shell::screen_data_game, [this](const shell::ScreenDataPtr& data) {
                                                levels_built.push_back(
                                                    std::dynamic_pointer_cast<shell::GameScreenData>(data));
                                                return std::make_shared<korvo::engine::BasicScreen>();
                                            }};
    std::unique_ptr<CampaignManager> runner;

    CampaignSaves()
    {
        start_game();
        auto profile = std::make_shared<core::Profile>("Ann");
        session().profiles().add(profile);
        session().set_current_profile(profile);
        runner = std::make_unique<CampaignManager>(*shell::session_controller());
    }

    core::CampaignProgressBase& progress() { return *session().current_player()->campaign_progress(); }
    // Ann's progress as the profiles file holds it now.
    core::CampaignProgressPtr progress_on_disk()
    {
        core::ProfilesList on_disk;
        EXPECT_TRUE(on_disk.load(session().profiles().path()));
        const core::ProfilePtr ann = on_disk.find("Ann");
        const auto player = ann ? ann->property<core::CampaignPlayer>() : nullptr;
        return player ? player->campaign_progress() : nullptr;
    }
    static bool completed(const core::CampaignProgressBase& p, const char* level, int action)
    {
        const std::vector<core::LevelActionID>& done = p.completed_level_actions();
        return std::find(done.begin(), done.end(), core::LevelActionID(StrDup(level), action)) != done.end();
    }
};

TEST_F(CampaignSaves, AMiniGamesWinIsOnDiskWhileItsCompleteScreenShows)
{
    const StrDup level("0;0");
    runner->start_level(level);
    steps(3);
    ASSERT_TRUE(std::dynamic_pointer_cast<flow::MiniGameScreen>(screens().top())) << "the level's mini-game";
    record.won = true;
    steps(2);
    auto complete_screen = std::dynamic_pointer_cast<flow::MiniGameCompleteScreen>(screens().top());
    ASSERT_TRUE(complete_screen);

    const core::CampaignProgressPtr saved = progress_on_disk();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(completed(*saved, "0;0", 0));
    EXPECT_EQ(saved->level_action_curr_index(level), 1) << "the level goes on with its game";
    EXPECT_TRUE(levels_built.empty()) << "the next action waits for the complete screen";

    complete_screen->on_forward();
    steps(2);
    ASSERT_EQ(levels_built.size(), 1u);
    EXPECT_EQ(levels_built[0]->level()->level_name, "study");
    EXPECT_EQ(progress().level_action_curr_index(level), 1) << "the win is counted once";
}

TEST_F(CampaignSaves, ALevelLeftAfterItsLastActionIsOnDiskCompleteAndNoLongerCurrent)
{
    korvo::test::LogCapture log;
    const StrDup level("0;1");
    runner->start_level(level);
    ASSERT_EQ(levels_built.size(), 1u);
    levels_built[0]->level_complete_notify()();
    levels_built[0]->leave_notify()();

    const core::CampaignProgressPtr saved = progress_on_disk();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(completed(*saved, "0;1", 0));
    EXPECT_TRUE(saved->level_info(level).complete);
    EXPECT_TRUE(saved->level_id_curr().empty()) << "a later start does not come back to the finished level";
    EXPECT_EQ(log.text().find("EXPECT: "), std::string::npos) << log.text();
}

} // namespace

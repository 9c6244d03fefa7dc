// The campaign's story actions in a headless game: a dialog action plays its dialog screen
// and ends when the dialog ends, filing the dialog's diary record in the player's progress;
// a scenario action plays its step; a dialog skipped in haste skips the scenario steps
// after it, yet its diary record is filed all the same; a played level files its own page.
#include "game/menu/campaign_manager.h"

#include "base/log_capture.h"
#include "engine/gui/text_spot.h"
#include "game/core/campaign/campaign_base.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/campaign_progress.h"
#include "game/core/campaign/profiles.h"
#include "game/core/campaign/session.h"
#include "game/flow/story/dialog_screen.h"
#include "game/flow/story/scenario_action_screen.h"
#include "game/gui/story_dialogs.h"
#include "game/shell/game_app_fixture.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/screen_data.h"
#include "game/shell/screen_factory.h"
#include "game/shell/session_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace core = korvo::game::core;
namespace gui = korvo::game::gui;
namespace shell = korvo::game::shell;
namespace flow = korvo::game::flow;
using korvo::StrDup;
using korvo::game::menu::CampaignManager;

// Level 0;0: a dialog, a scenario step, a game with its diary page. Level 0;1: a dialog
// nobody wrote, a game whose diary page lacks its text.
const char* const campaign_file = R"(<root>
<campaign type="graph" num_fouls_for_level="3">
  <chapter0 background="map.png" start_level_auto="0">
    <level0 level_button_id="a"><action0 type="dialog" id="arrival"/>
      <action1 type="scenario_action" id="hall" image="data/Gui/scenario/hall"/><action2 type="game" fname="study">
      <diary_record lang_xml_path="menu/diary/study" diary_chapter="1"/></action2></level0>
    <level1 level_button_id="b"><action0 type="dialog" id="nobody"/><action1 type="game" fname="garden">
      <diary_record diary_chapter="1"/></action1></level1>
  </chapter0>
</campaign>
</root>)";

// Sub-quests are found by the id of the campaign's action, for the dialog and the scenario step
// alike: "arrival" has two phrases and a diary record, "hall" one phrase and no record. "nobody"
// is left out on purpose, which is what the missing-dialog test rests on.
const char* const dialogs_file = R"(<quests><q><sub_quests>
  <arrival><dialog><phrase talker="aunt" text="Welcome"/><phrase talker="aunt" text="Come in"/>
    <diary_record lang_xml_path="menu/diary/arrival" diary_chapter="1"/></dialog></arrival>
  <hall><dialog><phrase text="The hall"/></dialog></hall>
</sub_quests></q></quests>)";

// Members go in reverse order, so the game goes before the screen makers it may still call, and
// the makers before the lists that game_maker's lambda fills through this.
struct CampaignStory : korvo::test::GameFixture {
    gui::LoadedDialogsScope dialogs;
    shell::ScreenMakerRegistration dialog_maker{shell::screen_data_dialog, flow::dialog_screen_maker()};
    std::vector<std::string> levels_built;
    std::vector<std::shared_ptr<shell::GameScreenData>> games;
    // The level's game is replaced by a bare screen that never ends by itself; a test ends the
    // level by calling the notify of the data kept in games. Data of another type casts to null
    // and is not recorded, but still gets a screen.
    shell::ScreenMakerRegistration game_maker{shell::screen_data_game, [this](const shell::ScreenDataPtr& data) {
                                                if (auto level = std::dynamic_pointer_cast<shell::GameScreenData>(data)) {
                                                    levels_built.push_back(level->level()->level_name);
                                                    games.push_back(level);
                                                }
                                                return std::make_shared<korvo::engine::BasicScreen>();
                                            }};
    std::unique_ptr<korvo::test::TestGame> app;
    std::unique_ptr<CampaignManager> runner;

    // The campaign and the dialogs are written before start(), so that the session and the game
    // find them. The profile is made current before the runner exists, and the runner needs the
    // session controller, which is there only once the game has started.
    CampaignStory()
    {
        write("campaign.xml", campaign_file);
        EXPECT_TRUE(core::load_campaign_xml((program / "campaign.xml").string()));
        write("data/logic/levels/dialogs.xml", dialogs_file);
        app = start();
        app->step();
        auto profile = std::make_shared<core::Profile>("Ann");
        session().profiles().add(profile);
        session().set_current_profile(profile);
        runner = std::make_unique<CampaignManager>(*shell::session_controller());
    }
    // The runner goes first, while the game and its session still live; the app member is
    // destroyed after this body. The loaded campaign belongs to the process and not to the
    // fixture, so an empty one takes its place before the next test.
    ~CampaignStory() override
    {
        runner.reset();
        write("empty.xml", "<root><campaign type=\"empty\"/></root>");
        core::load_campaign_xml((program / "empty.xml").string());
    }
    core::Session& session() { return shell::session_controller()->session(); }
    core::CampaignProgressBase& progress() { return *session().current_player()->campaign_progress(); }
    void steps(int n) { app->steps(n); }
    // Runs two frames before looking, so a screen just asked for can come up; the game moves on
    // even when the answer is null. Null means that the top screen is of another type. The pointer
    // is borrowed from the screen system and must not be used once that screen is closed.
    template <class Screen> Screen* top()
    {
        steps(2);
        return dynamic_cast<Screen*>(app->game_screen_system()->top().get());
    }
    // Chapter 1 is the diary_chapter of the records in both files above, so this counts all they
    // can file.
    std::size_t diary_size() { return progress().diary_records(1).size(); }
};

TEST_F(CampaignStory, ADialogAndAScenarioStepPlayAndEndTheirActions)
{
    const StrDup level("0;0");
    runner->start_level(level);
    auto* dialog = top<flow::DialogScreen>();
    ASSERT_NE(dialog, nullptr) << "the level's first action is its dialog";
    EXPECT_EQ(progress().level_action_curr_index(level), 0);
    // The dialog has two phrases: one on_next goes from "Welcome" to "Come in", and on_ok then
    // ends it. The steps between give the screen time to play.
    steps(40);
    dialog->on_next();
    steps(60);
    dialog->on_ok();
    // No frame runs between on_ok and this check, so the action has to end inside the call, with
    // its diary record filed by then too.
    EXPECT_EQ(progress().level_action_curr_index(level), 1) << "the dialog's end ends its action";
    const std::vector<core::DiaryRecord> diary = progress().diary_records(1);
    ASSERT_EQ(diary.size(), 1u);
    EXPECT_EQ(diary[0].lang_xml_path, "menu/diary/arrival");

    auto* scenario = top<flow::ScenarioActionScreen>();
    ASSERT_NE(scenario, nullptr) << "then the scenario step";
    EXPECT_EQ(scenario->text().text(), L"The hall");
    steps(40);
    scenario->on_select();
    steps(2);
    // Action 2 is the game: it is now current but not complete, since the bare screen reports no
    // win.
    EXPECT_EQ(progress().level_action_curr_index(level), 2);
    EXPECT_EQ(levels_built, std::vector<std::string>{"study"}) << "and the game after them";
    EXPECT_EQ(diary_size(), 1u) << "the scenario step files nothing";
    // Nothing was skipped here; the hasty skip in the next test leaves 2 instead.
    EXPECT_EQ(runner->skip_level(), 0);
}

TEST_F(CampaignStory, AHastySkipSkipsTheScenarioStepAndStillFilesTheDiaryRecord)
{
    const StrDup level("0;0");
    runner->start_level(level);
    auto* dialog = top<flow::DialogScreen>();
    ASSERT_NE(dialog, nullptr);
    // Only the two frames of top() have passed since the dialog came up. The index then goes from
    // 0 straight to 2, past the scenario step at 1.
    dialog->on_skip();
    steps(2);
    EXPECT_EQ(progress().level_action_curr_index(level), 2) << "the scenario step is passed over";
    EXPECT_EQ(levels_built, std::vector<std::string>{"study"});
    EXPECT_EQ(diary_size(), 1u);
    EXPECT_EQ(runner->skip_level(), 2);
}

TEST_F(CampaignStory, ADialogNobodyWroteIsLoggedAndPassedSoTheLevelGoesOn)
{
    // Capture begins before the level starts, because the missing dialog may be reported within
    // start_level. Level 0;1 has no activation condition, so it can start without 0;0 being
    // played.
    korvo::test::LogCapture log;
    const StrDup level("0;1");
    runner->start_level(level);
    steps(4);
    EXPECT_EQ(progress().level_action_curr_index(level), 1);
    EXPECT_EQ(levels_built, std::vector<std::string>{"garden"});
    EXPECT_NE(log.text().find("EXPECT: Не найден диалог с name = nobody"), std::string::npos);
    EXPECT_EQ(diary_size(), 0u);
}

// A level's game action files its diary page when the level is won, after the pages of
// the story before it; a page without its text files nothing, and the level still ends.
TEST_F(CampaignStory, AWonLevelFilesItsOwnDiaryPageAfterItsStorysPage)
{
    // Both cases share one game and one player, so their order matters: 0;0 files "arrival" before
    // the win and "study" on it, and 0;1 therefore starts with two pages and adds none.
    struct Case {
        const char* level;
        std::size_t pages_before_won;
        std::vector<std::string> diary; // chapter 1's pages after the level is won
    };
    const Case cases[] = {
        {"0;0", 1, {"menu/diary/arrival", "menu/diary/study"}},
        {"0;1", 2, {"menu/diary/arrival", "menu/diary/study"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const StrDup level(c.level);
        // games keeps growing over the cases, so the new level is told by one more entry than
        // before it started.
        const std::size_t built = games.size();
        runner->start_level(level);
        // Level 0;0 shows its dialog, and skipping it passes the scenario step too. In 0;1 the
        // dialog does not exist, so top() gives null and there is nothing to skip.
        if (auto* dialog = top<flow::DialogScreen>())
            dialog->on_skip();
        steps(4);
        ASSERT_EQ(built + 1, games.size()) << "the level's game";
        EXPECT_EQ(diary_size(), c.pages_before_won) << "nothing of the level's own before it is won";
        ASSERT_TRUE(games.back()->level_complete_notify());
        games.back()->level_complete_notify()();
        steps(2);
        // Checked for both levels: the garden's record has no lang_xml_path, and that must cost
        // only the page, not the level's completion.
        EXPECT_TRUE(progress().level_info(level).complete) << "the level is over";
        std::vector<std::string> pages;
        for (const core::DiaryRecord& record : progress().diary_records(1))
            pages.push_back(record.lang_xml_path);
        EXPECT_EQ(c.diary, pages);
    }
}

} // namespace

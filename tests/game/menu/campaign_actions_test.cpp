// Every kind of level action through the campaign's runner in a headless game: each one
// opens its screen and its end completes it; a player's skip passes over the actions of
// a rank up to the skipped one's; a dialog plays over its background level and takes it
// away when it ends; a dialog's text reaches the player; a scenario step whose dialog is
// unknown stops the level there; an action nobody can show is logged and passed.
#include "game/menu/campaign_manager.h"

#include "a3d_source.h"
#include "base/log_capture.h"
#include "engine/a3d/scene.h"
#include "engine/gui/screen_control.h"
#include "game/core/campaign/campaign_base.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/campaign_progress.h"
#include "game/core/campaign/level_actions.h"
#include "game/core/campaign/profiles.h"
#include "game/core/campaign/session.h"
#include "game/flow/comics_screen.h"
#include "game/flow/story/animation_a3d_screen.h"
#include "game/flow/story/dialog_screen.h"
#include "game/flow/story/scenario_action_screen.h"
#include "game/gui/story_dialogs.h"
#include "game/shell/game_app_fixture.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/screen_data.h"
#include "game/shell/screen_factory.h"
#include "game/shell/session_controller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace core = korvo::game::core;
namespace gui = korvo::game::gui;
using korvo::StrDup;
using korvo::game::CampaignManager;
using Kind = core::LevelActionDescriptor::Type;

const char* const dialogs_file = R"(<quests><q><sub_quests>
  <visit><dialog><phrase talker="aunt" text="Welcome"/><phrase talker="aunt" text="Come in"/></dialog></visit>
  <hall><dialog><phrase text="The hall"/></dialog></hall>
</sub_quests></q></quests>)";

// "scene" plays six seconds over one fragment; "none" has no fragment and closes as it shows.
const char* const skin_file = R"(<menu><confirm-close-game type="question"/>
  <level_actions><animation_a3d><scene><text_fragment_0 position="0,0" dimensions="300,40" life_time="2"/></scene>
  </animation_a3d></level_actions></menu>)";

// A comics of one picture, and its text.
const char* const common_skin_file = R"(<menu><comics position_y="60"><text char_appear_speed="0.03"/></comics>
  <none><fragment0 position="0,0" dimensions="10,10"/></none></menu>)";
const char* const language_file = R"(<menu><window_name>Hidden</window_name><none text0="Once"/></menu>)";

const char* const six_seconds = R"(<animation><object name="sun" texture="sun" width="10" height="10">
  <position time="0" x="0" y="0" z="0"/><position time="6" x="100" y="0" z="0"/></object></animation>)";

// One action of each kind as the campaign file writes it.
std::string action_xml(Kind kind, const std::string& tag)
{
    switch (kind) {
    case Kind::dialog: return "<" + tag + R"( type="dialog" id="visit"/>)";
    case Kind::scenario_action: return "<" + tag + R"( type="scenario_action" id="hall" image="data/hall"/>)";
    case Kind::mini_game: return "<" + tag + R"( type="mini_game" mini_game_type="puzzle" id="puzzle_0"/>)";
    case Kind::game: return "<" + tag + R"( type="game" fname="study"/>)";
    case Kind::comics: return "<" + tag + R"( type="comics" images_folder="data/none" fragments_skin_path="menu/none"/>)";
    case Kind::animation_a3d: return "<" + tag + R"( type="animation_a3d" id="scene"/>)";
    }
    return {};
}

struct CampaignActions : korvo::test::GameFixture {
    gui::LoadedDialogsScope dialogs;
    gui::ScreenMakerRegistration dialog_maker{gui::screen_data_dialog, [this](const gui::ScreenDataPtr& data) {
                                                  dialogs_built.push_back(std::dynamic_pointer_cast<gui::DialogScreenData>(data));
                                                  return gui::dialog_screen_maker()(data);
                                              }};
    gui::ScreenMakerRegistration animation_maker{gui::screen_data_animation, gui::animation_a3d_screen_maker()};
    // Levels and mini-games stand in as plain screens: a level the runner plays is told
    // its end through its data's notifies, and a mini-game is only asked for.
    gui::ScreenMakerRegistration game_maker{gui::screen_data_game, [this](const gui::ScreenDataPtr& data) {
                                                levels_built.push_back(std::dynamic_pointer_cast<gui::GameScreenData>(data));
                                                auto screen = std::make_shared<korvo::engine::BasicScreen>();
                                                level_screens.push_back(screen);
                                                return screen;
                                            }};
    gui::ScreenMakerRegistration mini_game_maker{gui::screen_data_mini_game, [this](const gui::ScreenDataPtr& data) {
                                                     mini_games_asked.push_back(data->name());
                                                     return std::make_shared<korvo::engine::BasicScreen>();
                                                 }};
    std::vector<std::shared_ptr<gui::DialogScreenData>> dialogs_built;
    std::vector<std::shared_ptr<gui::GameScreenData>> levels_built;
    std::vector<std::shared_ptr<korvo::engine::BasicScreen>> level_screens;
    std::vector<std::string> mini_games_asked;
    std::unique_ptr<korvo::test::TestGame> app;
    std::unique_ptr<CampaignManager> runner;

    CampaignActions()
    {
        write("data/logic/levels/dialogs.xml", dialogs_file);
        write("data/skin_en.xml", skin_file);
        write("data/en.xml", language_file);
        write("data/common_skin.xml", common_skin_file);
        write("data/none/image0.tga", korvo::test::solid_tga(10, 10, 0xFF808080u));
        std::string error;
        auto animation = korvo::tools::animation_from_source(six_seconds, error);
        EXPECT_TRUE(animation) << error;
        const std::filesystem::path path =
            program / gui::AnimationA3D_Screen::animations_folder / "scene" / "animation.a3d";
        std::filesystem::create_directories(path.parent_path());
        EXPECT_TRUE(animation && korvo::tools::write_animation_file(*animation, path.string()));
    }
    ~CampaignActions() override
    {
        runner.reset();
        write("empty.xml", "<root><campaign type=\"empty\"/></root>");
        core::load_campaign_xml((program / "empty.xml").string());
    }
    // The campaign of these levels, each a list of actions, all open; a player logged in.
    void play(const std::vector<std::vector<std::string>>& levels)
    {
        std::string xml = R"(<root><campaign type="graph" num_fouls_for_level="3"><chapter0 background="map.png">)";
        for (std::size_t l = 0; l < levels.size(); ++l) {
            xml += "<level" + std::to_string(l) + " level_button_id=\"b" + std::to_string(l) + "\">";
            for (const std::string& action : levels[l])
                xml += action;
            xml += "</level" + std::to_string(l) + ">";
        }
        xml += "</chapter0></campaign></root>";
        write("campaign.xml", xml);
        ASSERT_TRUE(core::load_campaign_xml((program / "campaign.xml").string()));
        app = start();
        app->step();
        auto profile = std::make_shared<core::Profile>("Ann");
        session().profiles().add(profile);
        session().set_current_profile(profile);
        runner = std::make_unique<CampaignManager>(*gui::session_controller());
    }
    static std::string level_id(std::size_t level) { return "0;" + std::to_string(level); }
    void start_level(std::size_t level)
    {
        runner->start_level(StrDup(level_id(level).c_str()));
        steps(2);
    }
    core::Session& session() { return gui::session_controller()->session(); }
    core::CampaignProgressBase& progress() { return *session().current_player()->campaign_progress(); }
    std::int32_t index(std::size_t level) { return progress().level_action_curr_index(StrDup(level_id(level).c_str())); }
    void steps(int n)
    {
        for (int i = 0; i < n; ++i)
            app->step();
    }
    template <class Screen> Screen* top() { return dynamic_cast<Screen*>(app->game_screen_system()->top().get()); }
    bool on_stack(const korvo::screens::Screen* screen)
    {
        for (const auto& s : app->game_screen_system()->stack())
            if (s.get() == screen)
                return true;
        return false;
    }

    // Ends the action on top the way its player would, skipped or not.
    void end_current(Kind kind, bool skipped)
    {
        switch (kind) {
        case Kind::dialog: {
            auto* dialog = top<gui::DialogScreen>();
            ASSERT_TRUE(dialog) << "a dialog";
            if (skipped) {
                dialog->on_skip();
            } else {
                steps(40); // past the half second within which an end counts as skipped
                dialog->on_ok();
            }
            break;
        }
        case Kind::scenario_action: {
            auto* step = top<gui::ScenarioActionScreen>();
            ASSERT_TRUE(step) << "a scenario step";
            if (!skipped)
                steps(40); // past the half second within which a click skips it
            step->finish();
            break;
        }
        case Kind::animation_a3d: {
            auto* scene = top<gui::AnimationA3D_Screen>();
            ASSERT_TRUE(scene) << "a scene animation";
            if (!skipped)
                steps(420); // past the scene's six seconds: it ends by itself
            else
                scene->on_close();
            break;
        }
        case Kind::game:
            ASSERT_FALSE(levels_built.empty()) << "a level";
            levels_built.back()->level_complete_notify()();
            levels_built.back()->leave_notify()();
            break;
        case Kind::comics: {
            auto* comics = top<gui::ComicsScreen>();
            ASSERT_TRUE(comics) << "a comics";
            // Its one picture: into the flight, to its place, and the page closed.
            for (int press = 0; press < 3; ++press)
                comics->on_next();
            break;
        }
        case Kind::mini_game: break;
        }
        steps(3);
    }
};

TEST_F(CampaignActions, EveryKindOpensItsScreenAndItsEndCompletesIt)
{
    const std::vector<Kind> order = {Kind::animation_a3d, Kind::dialog, Kind::scenario_action,
                                     Kind::comics,        Kind::game,   Kind::mini_game};
    std::vector<std::string> level;
    for (std::size_t i = 0; i < order.size(); ++i)
        level.push_back(action_xml(order[i], "action" + std::to_string(i)));
    play({level});
    korvo::test::LogCapture log;
    start_level(0);
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        SCOPED_TRACE("action " + std::to_string(i));
        EXPECT_EQ(index(0), std::int32_t(i));
        end_current(order[i], false);
        EXPECT_EQ(runner->skip_level(), 0);
    }
    EXPECT_EQ(index(0), 5);
    EXPECT_EQ(mini_games_asked, std::vector<std::string>{"MiniGameBasicScreenData(puzzle_0)"})
        << "the mini-game is asked for; a screen that is none stays its action";
    EXPECT_EQ(dialogs_built.size(), 1u);
    EXPECT_EQ(levels_built.size(), 1u);
}

TEST_F(CampaignActions, ASkipPassesOverTheActionsOfItsRankAndBelow)
{
    struct Case {
        Kind skipped;
        Kind next;
        bool next_passed;
    };
    // Ranks: scenario step 1, dialog 2, comics 3, animation 4; mini-games and games are
    // never passed over.
    const std::vector<Kind> kinds = {Kind::scenario_action, Kind::dialog,    Kind::comics,
                                     Kind::animation_a3d,   Kind::mini_game, Kind::game};
    std::vector<Case> cases;
    for (Kind skipped : {Kind::scenario_action, Kind::dialog, Kind::animation_a3d})
        for (Kind next : kinds)
            cases.push_back({skipped, next,
                             korvo::game::level_action_skip_rank(next) <= korvo::game::level_action_skip_rank(skipped)});
    std::vector<std::vector<std::string>> levels;
    for (const Case& c : cases)
        levels.push_back({action_xml(c.skipped, "action0"), action_xml(c.next, "action1"),
                          action_xml(Kind::game, "action2")});
    play(levels);
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE("skipped " + std::to_string(c.skipped) + ", then " + std::to_string(c.next));
        // The skipped action's own dialog is counted before the next one's.
        const std::size_t dialogs_before = dialogs_built.size() + (c.skipped == Kind::dialog ? 1 : 0);
        const std::size_t mini_games_before = mini_games_asked.size();
        const std::size_t levels_before = levels_built.size();
        start_level(n);
        end_current(c.skipped, true);
        EXPECT_EQ(runner->skip_level(), korvo::game::level_action_skip_rank(c.skipped))
            << "kept until an action of a higher rank ends";
        if (c.next_passed) {
            EXPECT_EQ(index(n), 2) << "passed over without its screen";
            EXPECT_EQ(dialogs_built.size(), dialogs_before);
            EXPECT_EQ(levels_built.size(), levels_before + 1) << "straight on to the game";
        } else {
            EXPECT_EQ(index(n), 1) << "the next action plays";
            const bool asked = c.next == Kind::dialog         ? dialogs_built.size() == dialogs_before + 1
                               : c.next == Kind::mini_game    ? mini_games_asked.size() == mini_games_before + 1
                               : c.next == Kind::game         ? levels_built.size() == levels_before + 1
                               : c.next == Kind::comics       ? top<gui::ComicsScreen>() != nullptr
                               : c.next == Kind::animation_a3d ? top<gui::AnimationA3D_Screen>() != nullptr
                                                               : top<gui::ScenarioActionScreen>() != nullptr;
            EXPECT_TRUE(asked) << "its screen is shown";
        }
        // Leave the level for the next case.
        if (!progress().level_id_curr().empty())
            progress().leave_level_curr(progress().level_id_curr());
        while (app->game_screen_system()->stack().size() > 1) {
            gui::pop_screen();
            steps(1);
        }
    }
}

TEST_F(CampaignActions, ADialogPlaysOverItsLevelAndTakesItAwayWhenItEnds)
{
    play({{R"(<action0 type="scenario_action" id="hall" image="data/hall"/>)",
           R"(<action1 type="dialog" id="visit" background_level="hall"/>)", action_xml(Kind::game, "action2")}});
    start_level(0);
    // The scenario step announces the dialog that follows, and the dialog's level with it.
    std::vector<std::string> announced;
    for (const auto& entry : runner->background_creator().entries())
        announced.push_back(entry.screen_data->name());
    ASSERT_EQ(announced.size(), 2u);
    EXPECT_EQ(announced[1], "DialogScreenData(visit)");
    const auto* announced_level =
        dynamic_cast<const gui::GameScreenData*>(runner->background_creator().entries()[0].screen_data.get());
    ASSERT_NE(announced_level, nullptr);
    EXPECT_EQ(announced_level->level()->folder_path, "data/logic/levels//dialogs/hall");

    end_current(Kind::scenario_action, false);
    ASSERT_EQ(levels_built.size(), 1u);
    const auto& background = *levels_built[0];
    EXPECT_EQ(background.level()->folder_path, "data/logic/levels//dialogs/hall");
    EXPECT_EQ(background.level()->level_name, "") << "shown, not played: no name to save or score it by";
    EXPECT_FALSE(background.level_complete_notify()) << "a dialog's level reports nothing";
    EXPECT_TRUE(level_screens[0]->control().inactive_drawer_disabled()) << "shown in full colour under the dialog";
    ASSERT_NE(top<gui::DialogScreen>(), nullptr);
    const auto& stack = app->game_screen_system()->stack();
    ASSERT_GE(stack.size(), 2u);
    EXPECT_EQ(stack[stack.size() - 2], level_screens[0]) << "the level lies right under the dialog";
    EXPECT_EQ(dialogs_built.back()->flag(), 1) << "pushed after its level: the frame comes closed";
    announced.clear();
    for (const auto& entry : runner->background_creator().entries())
        announced.push_back(entry.screen_data->name());
    EXPECT_EQ(announced, std::vector<std::string>{"GameScreenData(study)"})
        << "both announcements used; the dialog announces the game after it";

    end_current(Kind::dialog, false);
    EXPECT_FALSE(on_stack(level_screens[0].get())) << "the dialog's level goes with it";
    EXPECT_EQ(index(0), 2);
    EXPECT_EQ(levels_built.size(), 2u);
    EXPECT_EQ(levels_built.back()->level()->level_name, "study");
}

TEST_F(CampaignActions, ADialogsTextGoesToThePlayerAndItsOwnerHearsOfIt)
{
    play({{action_xml(Kind::dialog, "action0"), action_xml(Kind::game, "action1")}});
    int told = 0;
    runner->set_dialog_text_notify([&] { ++told; });
    start_level(0);
    ASSERT_EQ(dialogs_built.size(), 1u);
    ASSERT_TRUE(dialogs_built[0]->text_notify());
    dialogs_built[0]->text_notify()("menu/dialogs/diary/visit");
    EXPECT_EQ(session().current_player()->dialog_texts(), (std::set<std::string>{"menu/dialogs/diary/visit"}));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(index(0), 0) << "a text ends nothing";
}

TEST_F(CampaignActions, AScenarioStepWithAnUnknownDialogStopsTheLevelThereUnlessSkipped)
{
    play({{R"(<action0 type="scenario_action" id="nobody" image="data/hall"/>)", action_xml(Kind::game, "action1")},
          {action_xml(Kind::dialog, "action0"), R"(<action1 type="scenario_action" id="nobody" image="data/hall"/>)",
           action_xml(Kind::game, "action2")}});
    korvo::test::LogCapture log;
    start_level(0);
    EXPECT_NE(log.text().find("EXPECT: dialog"), std::string::npos);
    EXPECT_EQ(index(0), 0) << "the step stays current";
    EXPECT_EQ(top<gui::ScenarioActionScreen>(), nullptr);
    EXPECT_TRUE(levels_built.empty());

    // Passed over after a skipped dialog, the same step is completed.
    progress().leave_level_curr(progress().level_id_curr());
    start_level(1);
    const std::size_t before = log.text().size();
    end_current(Kind::dialog, true);
    EXPECT_NE(log.text().find("EXPECT: dialog", before), std::string::npos);
    EXPECT_EQ(index(1), 2);
    EXPECT_EQ(levels_built.size(), 1u);
}

TEST_F(CampaignActions, AnActionNobodyCanShowIsLoggedOnceAndTheLevelGoesOn)
{
    play({{action_xml(Kind::animation_a3d, "action0"), action_xml(Kind::game, "action1")}});
    gui::ScreenMakerRegistration no_animations{gui::screen_data_animation, {}};
    korvo::test::LogCapture log;
    start_level(0);
    const std::string text = log.text();
    const auto first = text.find("EXPECT: screen");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.find("EXPECT: screen", first + 1), std::string::npos) << "once";
    EXPECT_EQ(index(0), 1);
    EXPECT_EQ(levels_built.size(), 1u) << "the game after it plays";
}

} // namespace

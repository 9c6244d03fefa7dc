// Every kind of level action through the campaign's runner in a headless game: each one
// opens its screen and its end completes it, and each way it can end (played, cut short
// by the player, passed over by an earlier skip) leaves the level where it should; a
// player's skip passes over the actions of a rank up to the skipped one's; a dialog plays
// over its background level and takes it away when it ends; a dialog's text reaches the
// player's saves; a scenario step whose dialog is unknown stops the level there; an
// action nobody can show is logged and passed.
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
#include "game/flow/minigame_host_fixture.h"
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
namespace shell = korvo::game::shell;
namespace flow = korvo::game::flow;
using korvo::StrDup;
using korvo::game::menu::CampaignManager;
using Kind = core::LevelActionDescriptor::Type;

// Runs whole campaigns, written as XML by each test, through the campaign runner with real screens
// where possible. The fixture writes the data files and registers screen makers that note what
// they are asked for; play() then loads the campaign, starts the game, logs a player in and
// creates the runner. A test starts a level, ends the action on top with end_current() and reads
// the outcome from the player's action index, the runner's skip level, the noted screen data and
// the screen stack. Screens change as the game steps, so steps must run between an act and its
// check.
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
// The comics goes by the name "none" throughout: its picture lies in data/none, and both the skin
// and this file have a menu/none for it.
const char* const language_file = R"(<menu><window_name>Hidden</window_name><none text0="Once"/></menu>)";

// The last key, at time 6, gives the scene its length. end_current() steps past it to let the
// scene end by itself, so a longer animation needs more steps there.
const char* const six_seconds = R"(<animation><object name="sun" texture="sun" width="10" height="10">
  <position time="0" x="0" y="0" z="0"/><position time="6" x="100" y="0" z="0"/></object></animation>)";

// One action of each kind as the campaign file writes it.
std::string action_xml(Kind kind, const std::string& tag)
{
    // The tag comes from the caller because an action's place in its level is part of it: action0,
    // action1 and so on. The ids must match what the fixture writes: visit and hall in the dialogs
    // file, fake_0 in the mini-games file, scene in the skin and the animations folder.
    switch (kind) {
    case Kind::dialog: return "<" + tag + R"( type="dialog" id="visit"/>)";
    case Kind::scenario_action: return "<" + tag + R"( type="scenario_action" id="hall" image="data/hall"/>)";
    case Kind::mini_game: return "<" + tag + R"( type="mini_game" mini_game_type="walk" id="fake_0"/>)";
    case Kind::game: return "<" + tag + R"( type="game" fname="study"/>)";
    case Kind::comics: return "<" + tag + R"( type="comics" images_folder="data/none" fragments_skin_path="menu/none"/>)";
    case Kind::animation_a3d: return "<" + tag + R"( type="animation_a3d" id="scene"/>)";
    }
    // Reached only by a value that none of the cases names; the empty text then adds no action to
    // the level.
    return {};
}

// The order of the members matters. The makers' functions fill lists declared further down, which
// works because they are called only once the game runs, after construction. Members are destroyed
// in reverse, so the runner and the game go first, while the lists and the registrations they may
// use are still there.
struct CampaignActions : korvo::test::GameFixture {
    gui::LoadedDialogsScope dialogs;
    // Notes the data and then builds the game's real dialog screen from it, so a test can both
    // drive the screen and call the notifies its data carries.
    shell::ScreenMakerRegistration dialog_maker{shell::screen_data_dialog, [this](const shell::ScreenDataPtr& data) {
                                                  dialogs_built.push_back(std::dynamic_pointer_cast<shell::DialogScreenData>(data));
                                                  return flow::dialog_screen_maker()(data);
                                              }};
    shell::ScreenMakerRegistration animation_maker{shell::screen_data_animation, flow::animation_a3d_screen_maker()};
    // Levels stand in as plain screens, told their end through their data's notifies; a
    // mini-game is the host's own screen over a fake game that is won when the test says.
    shell::ScreenMakerRegistration game_maker{shell::screen_data_game, [this](const shell::ScreenDataPtr& data) {
                                                levels_built.push_back(std::dynamic_pointer_cast<shell::GameScreenData>(data));
                                                auto screen = std::make_shared<korvo::engine::BasicScreen>();
                                                level_screens.push_back(screen);
                                                return screen;
                                            }};
    flow::MiniGamesRegistryReset mini_games_registry;
    // Shared by the fake games and the test: end_current() sets its won flag while a game is
    // already open. It stands before the registration whose functions refer to it, so it outlives
    // them.
    korvo::test::mini_host::FakeRecord mini_game_record;
    korvo::game::minigames::MiniGameTypeRegistration fake_mini_game{
        korvo::test::mini_host::fake_type,
        [this] { return std::make_unique<korvo::test::mini_host::FakeGame>(mini_game_record); },
        [this] { return std::make_shared<korvo::test::mini_host::FakeSettings>(mini_game_record); }};
    // The name is noted before the real maker runs, so a request is counted even if no screen came
    // of it.
    shell::ScreenMakerRegistration mini_game_maker{shell::screen_data_mini_game, [this](const shell::ScreenDataPtr& data) {
                                                     mini_games_asked.push_back(data->name());
                                                     return flow::minigame_screen_maker()(data);
                                                 }};
    std::vector<std::shared_ptr<shell::DialogScreenData>> dialogs_built;
    std::vector<std::shared_ptr<shell::GameScreenData>> levels_built;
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
        write("data/logic/levels/mini_games.xml", "<mini_games><fake_0 colour='red'/></mini_games>");
        std::string error;
        // The animation is written here as source text and stored as a built file, in the folder
        // named after the action's id, scene, under the one the screen class names.
        auto animation = korvo::tools::animation_from_source(six_seconds, error);
        EXPECT_TRUE(animation) << error;
        const std::filesystem::path path =
            program / flow::AnimationA3D_Screen::animations_folder / "scene" / "animation.a3d";
        std::filesystem::create_directories(path.parent_path());
        // The check above only records a failure and the constructor goes on, so a null animation
        // has to stop here before it is dereferenced. A fatal check isn't possible: it returns
        // from the function, which gtest doesn't allow in a constructor.
        EXPECT_TRUE(animation && korvo::tools::write_animation_file(*animation, path.string()));
    }
    ~CampaignActions() override
    {
        // The runner goes first, before the campaign it works with is replaced. The campaign is
        // loaded through a free function and isn't a member, so it would outlast the fixture;
        // loading an empty one keeps these levels out of the next test.
        runner.reset();
        write("empty.xml", "<root><campaign type=\"empty\"/></root>");
        core::load_campaign_xml((program / "empty.xml").string());
    }
    // The campaign of these levels, each a list of actions, all open; a player logged in.
    void play(const std::vector<std::vector<std::string>>& levels)
    {
        std::string xml = R"(<root><campaign type="graph" num_fouls_for_level="3"><chapter0 background="map.png">)";
        // The tags count up from level0 inside chapter0, and level_id() relies on that: levels[3]
        // becomes level3 and is addressed as "0;3".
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
        // Comes last: the runner works on the controller that the started game provides, and the
        // levels are played for the profile made current just above.
        runner = std::make_unique<CampaignManager>(*shell::session_controller());
    }
    static std::string level_id(std::size_t level) { return "0;" + std::to_string(level); }
    // The two steps let the first action's screen come up, so that top() finds it when this
    // returns.
    void start_level(std::size_t level)
    {
        runner->start_level(StrDup(level_id(level).c_str()));
        steps(2);
    }
    core::Session& session() { return shell::session_controller()->session(); }
    core::CampaignProgressBase& progress() { return *session().current_player()->campaign_progress(); }
    // The current action's position, counted from 0, which is also how many actions before it are
    // done. In a level of three, 2 means that the last one is current.
    std::int32_t index(std::size_t level) { return progress().level_action_curr_index(StrDup(level_id(level).c_str())); }
    void steps(int n)
    {
        for (int i = 0; i < n; ++i)
            app->step();
    }
    // Null when the screen on top is of another type, so a test can use it both to reach a screen
    // and to ask whether it is the one showing.
    template <class Screen> Screen* top() { return dynamic_cast<Screen*>(app->game_screen_system()->top().get()); }
    // Compares addresses and never reads through the pointer. The callers' screens stay in
    // level_screens after they leave the stack, so an address can't be taken over by a newer
    // screen.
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
        // A failed ASSERT returns from this method only and skips the steps at its end; the
        // calling test goes on to its own checks.
        switch (kind) {
        case Kind::dialog: {
            auto* dialog = top<flow::DialogScreen>();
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
            auto* step = top<flow::ScenarioActionScreen>();
            ASSERT_TRUE(step) << "a scenario step";
            if (!skipped)
                steps(40); // past the half second within which a click skips it
            // The same call serves both ends. The screen tells them apart by how long it has been
            // showing, so the steps run before it decide whether this counts as a skip.
            step->finish();
            break;
        }
        case Kind::animation_a3d: {
            auto* scene = top<flow::AnimationA3D_Screen>();
            ASSERT_TRUE(scene) << "a scene animation";
            if (!skipped)
                steps(420); // past the scene's six seconds: it ends by itself
            else
                scene->on_close();
            break;
        }
        case Kind::game:
            ASSERT_FALSE(levels_built.empty()) << "a level";
            if (skipped) {
                levels_built.back()->back_to_campaign_notify()(); // the HUD's way back to the map
                break;
            }
            // A won level reports twice, first that it is complete and then that it is left. The
            // way back to the map above reports neither, so the action stays unfinished and the
            // level's index doesn't move.
            levels_built.back()->level_complete_notify()();
            levels_built.back()->leave_notify()();
            break;
        // The skipped flag isn't read here: a comics is only ever played to its end or passed over
        // in these tests.
        case Kind::comics: {
            auto* comics = top<flow::ComicsScreen>();
            ASSERT_TRUE(comics) << "a comics";
            // Its one picture: into the flight, to its place, and the page closed.
            for (int press = 0; press < 3; ++press)
                comics->on_next();
            break;
        }
        case Kind::mini_game: {
            auto* host = top<flow::MiniGameScreen>();
            ASSERT_TRUE(host) << "a mini-game";
            if (skipped) {
                host->on_close_button(); // left unfinished, for the map
                break;
            }
            // The fake game is already open and sees the flag during the next steps, which also
            // bring up the complete screen. Only on_forward() there ends the action.
            mini_game_record.won = true;
            steps(2);
            auto* complete = top<flow::MiniGameCompleteScreen>();
            ASSERT_TRUE(complete) << "the mini-game's complete screen";
            complete->on_forward();
            // Cleared because the fixture's fake games share the record; left set, the next
            // mini-game would be won as soon as it opened.
            mini_game_record.won = false;
            break;
        }
        }
        // Gives the runner time to take in the end, pass over what it must and bring up the next
        // action before the caller looks.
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
    // Stops one short of the list: five actions are ended and the sixth, the mini-game, is left
    // open, so the index must come to 5 with its screen on top.
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        SCOPED_TRACE("action " + std::to_string(i));
        EXPECT_EQ(index(0), std::int32_t(i));
        end_current(order[i], false);
        // Ends by playing never raise the skip level, so nothing later in the level is passed
        // over.
        EXPECT_EQ(runner->skip_level(), 0);
    }
    EXPECT_EQ(index(0), 5);
    EXPECT_EQ(mini_games_asked, std::vector<std::string>{"MiniGameBasicScreenData(fake_0)"})
        << "the mini-game is asked for, and plays until it is won";
    EXPECT_NE(top<flow::MiniGameScreen>(), nullptr);
    EXPECT_EQ(dialogs_built.size(), 1u);
    EXPECT_EQ(levels_built.size(), 1u);
}

// Every kind of action ended each way it can end: played to its end, cut short by the
// player (a skip, or a leave for the map), and passed over by the skip level a skipped
// action before it raised. Each level is the action and then a game; a pass has the
// skipped action first.
TEST_F(CampaignActions, EveryKindEndsItsActionTheWayItsScreenEnded)
{
    enum class End { played, cut_short, passed_after };
    struct Case {
        Kind kind;
        End end;
        Kind skipped_before; // for passed_after: the action skipped first
        std::int32_t index;  // the level's action afterwards
        int skip_level;
        bool level_left;
    };
    const Kind none = Kind::game; // not used
    // How to read the index: a level is the tested action and a game, so 1 means it is done and 0
    // that it is still to be finished. In a passed_after row a skipped action comes first, so 2
    // means that the tested one was passed over too and 1 that it is playing. The skip level is
    // the rank of the action skipped: 1 for a scenario step, 2 for a dialog, 4 for an animation,
    // and 0 when nothing was.
    const Case cases[] = {
        {Kind::dialog, End::played, none, 1, 0, false},
        {Kind::scenario_action, End::played, none, 1, 0, false},
        {Kind::mini_game, End::played, none, 1, 0, false},
        {Kind::game, End::played, none, 1, 0, false},
        {Kind::comics, End::played, none, 1, 0, false},
        {Kind::animation_a3d, End::played, none, 1, 0, false},
        {Kind::dialog, End::cut_short, none, 1, 2, false},
        {Kind::scenario_action, End::cut_short, none, 1, 1, false},
        {Kind::animation_a3d, End::cut_short, none, 1, 4, false},
        {Kind::mini_game, End::cut_short, none, 0, 0, true}, // closed unfinished: resumed there
        {Kind::game, End::cut_short, none, 0, 0, true},      // back to the map: resumed there
        {Kind::scenario_action, End::passed_after, Kind::scenario_action, 2, 1, false},
        {Kind::dialog, End::passed_after, Kind::dialog, 2, 2, false},
        {Kind::comics, End::passed_after, Kind::animation_a3d, 2, 4, false},
        {Kind::animation_a3d, End::passed_after, Kind::animation_a3d, 2, 4, false},
        {Kind::mini_game, End::passed_after, Kind::animation_a3d, 1, 4, false}, // never passed over
        {Kind::game, End::passed_after, Kind::animation_a3d, 1, 4, false},
    };
    std::vector<std::vector<std::string>> levels;
    for (const Case& c : cases) {
        std::vector<std::string> level;
        if (c.end == End::passed_after)
            level.push_back(action_xml(c.skipped_before, "action" + std::to_string(level.size())));
        // The size before each push gives the tag, so the numbering stays unbroken with or without
        // the skipped action in front: action0 and action1, or action0 to action2.
        level.push_back(action_xml(c.kind, "action" + std::to_string(level.size())));
        level.push_back(action_xml(Kind::game, "action" + std::to_string(level.size())));
        levels.push_back(level);
    }
    play(levels);
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE("case " + std::to_string(n) + ": kind " + std::to_string(c.kind));
        start_level(n);
        // Counted after the start, so when the tested action is itself a game its own screen is
        // already included and only the game that follows can raise the number.
        const std::size_t levels_before = levels_built.size();
        if (c.end == End::passed_after)
            end_current(c.skipped_before, true);
        else
            end_current(c.kind, c.end == End::cut_short);
        EXPECT_EQ(index(n), c.index);
        // The cases share one runner, so this also checks that starting a level clears the skip
        // level: the cut animation leaves 4, and the mini-game case right after it expects 0.
        EXPECT_EQ(runner->skip_level(), c.skip_level);
        EXPECT_EQ(progress().level_id_curr().empty(), c.level_left);
        // Only when the closing game is current. In the last two cases the index is 1 of three
        // actions, so the tested action is still playing and no further game has been asked for.
        if (!c.level_left && c.index == std::int32_t(levels[n].size()) - 1) {
            ASSERT_GT(levels_built.size(), levels_before) << "the game after it is asked for";
            EXPECT_EQ(levels_built.back()->level()->level_name, "study");
        }
        if (c.level_left) {
            EXPECT_EQ(app->game_screen_system()->stack().size(), 1u) << "back on the map";
        }
        // Leave the level for the next case.
        if (!progress().level_id_curr().empty())
            progress().leave_level_curr(progress().level_id_curr());
        // Pops down to the map one screen at a time, with a step after each so that the pop takes
        // effect before the stack is measured again.
        while (app->game_screen_system()->stack().size() > 1) {
            shell::pop_screen();
            steps(1);
        }
    }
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
    // Three skipped kinds by six that follow, 18 levels. After a skipped dialog, rank 2, a
    // scenario step (1) and another dialog (2) are passed over, while a comics (3) plays.
    for (Kind skipped : {Kind::scenario_action, Kind::dialog, Kind::animation_a3d})
        for (Kind next : kinds)
            cases.push_back({skipped, next,
                             korvo::game::menu::level_action_skip_rank(next) <= korvo::game::menu::level_action_skip_rank(skipped)});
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
        // The counts are taken before the level starts, unlike the skipped dialog's own screen,
        // which is added by hand above. Whatever they grow by from here belongs to the action
        // after the skipped one or to the closing game.
        const std::size_t levels_before = levels_built.size();
        start_level(n);
        end_current(c.skipped, true);
        EXPECT_EQ(runner->skip_level(), korvo::game::menu::level_action_skip_rank(c.skipped))
            << "kept until an action of a higher rank ends";
        if (c.next_passed) {
            EXPECT_EQ(index(n), 2) << "passed over without its screen";
            // An unchanged count means that the passed dialog was never even built, not that it
            // was opened and closed at once.
            EXPECT_EQ(dialogs_built.size(), dialogs_before);
            EXPECT_EQ(levels_built.size(), levels_before + 1) << "straight on to the game";
        } else {
            EXPECT_EQ(index(n), 1) << "the next action plays";
            // Dialogs, mini-games and games are noted by their makers, so a count that grew by one
            // proves the request. The other kinds leave no such record here and are recognised by
            // the type of the screen on top.
            const bool asked = c.next == Kind::dialog         ? dialogs_built.size() == dialogs_before + 1
                               : c.next == Kind::mini_game    ? mini_games_asked.size() == mini_games_before + 1
                               : c.next == Kind::game         ? levels_built.size() == levels_before + 1
                               : c.next == Kind::comics       ? top<flow::ComicsScreen>() != nullptr
                               : c.next == Kind::animation_a3d ? top<flow::AnimationA3D_Screen>() != nullptr
                                                               : top<flow::ScenarioActionScreen>() != nullptr;
            EXPECT_TRUE(asked) << "its screen is shown";
        }
        // Leave the level for the next case.
        if (!progress().level_id_curr().empty())
            progress().leave_level_curr(progress().level_id_curr());
        while (app->game_screen_system()->stack().size() > 1) {
            shell::pop_screen();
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
    // Read while the scenario step is still showing: the runner announces what comes next ahead of
    // time. The level is entry 0 and the dialog entry 1, the same order in which they are later
    // pushed.
    for (const auto& entry : runner->background_creator().entries())
        announced.push_back(entry.screen_data->name());
    ASSERT_EQ(announced.size(), 2u);
    EXPECT_EQ(announced[1], "DialogScreenData(visit)");
    const auto* announced_level =
        dynamic_cast<const shell::GameScreenData*>(runner->background_creator().entries()[0].screen_data.get());
    ASSERT_NE(announced_level, nullptr);
    // Compared as exact text, double slash included, so a change in how the folder is joined shows
    // up here.
    EXPECT_EQ(announced_level->level()->folder_path, "data/logic/levels//dialogs/hall");

    end_current(Kind::scenario_action, false);
    ASSERT_EQ(levels_built.size(), 1u);
    // The game maker adds to levels_built and level_screens on every call, so equal positions in
    // the two lists are the data and the screen of one level.
    const auto& background = *levels_built[0];
    EXPECT_EQ(background.level()->folder_path, "data/logic/levels//dialogs/hall");
    EXPECT_EQ(background.level()->level_name, "") << "shown, not played: no name to save or score it by";
    EXPECT_FALSE(background.level_complete_notify()) << "a dialog's level reports nothing";
    EXPECT_TRUE(level_screens[0]->control().inactive_drawer_disabled()) << "shown in full colour under the dialog";
    ASSERT_NE(top<flow::DialogScreen>(), nullptr);
    const auto& stack = app->game_screen_system()->stack();
    ASSERT_GE(stack.size(), 2u);
    EXPECT_EQ(stack[stack.size() - 2], level_screens[0]) << "the level lies right under the dialog";
    EXPECT_EQ(dialogs_built.back()->flag(), 1) << "pushed after its level: the frame comes closed";
    // The list is used again for what the dialog announces. Comparing it whole shows both that the
    // old entries are gone and that nothing but the next game was added.
    announced.clear();
    for (const auto& entry : runner->background_creator().entries())
        announced.push_back(entry.screen_data->name());
    EXPECT_EQ(announced, std::vector<std::string>{"GameScreenData(study)"})
        << "both announcements used; the dialog announces the game after it";

    end_current(Kind::dialog, false);
    EXPECT_FALSE(on_stack(level_screens[0].get())) << "the dialog's level goes with it";
    EXPECT_EQ(index(0), 2);
    // The background level and the game are both built by the same maker: one for hall under the
    // dialog, then one for study.
    EXPECT_EQ(levels_built.size(), 2u);
    EXPECT_EQ(levels_built.back()->level()->level_name, "study");
}

TEST_F(CampaignActions, ADialogsTextGoesToThePlayerAndItsOwnerHearsOfIt)
{
    play({{action_xml(Kind::dialog, "action0"), action_xml(Kind::game, "action1")}});
    int told = 0;
    // Set before the level starts, so it is in place by the time the dialog's data is made and its
    // text arrives.
    runner->set_dialog_text_notify([&] { ++told; });
    start_level(0);
    ASSERT_EQ(dialogs_built.size(), 1u);
    ASSERT_TRUE(dialogs_built[0]->text_notify());
    // Calls the notify directly, without waiting for the screen to do it, so the test covers the
    // way from the dialog's data to the player and the file.
    dialogs_built[0]->text_notify()("menu/dialogs/diary/visit");
    EXPECT_EQ(session().current_player()->dialog_texts(), (std::set<std::string>{"menu/dialogs/diary/visit"}));
    EXPECT_EQ(told, 1);
    // In the profiles file at once, as a run that ended here would leave it.
    core::ProfilesList on_disk;
    // A separate list read from the session's own file. It shares nothing with the live profiles,
    // so the text can only be found here if it was written to disk.
    ASSERT_TRUE(on_disk.load(session().profiles().path()));
    const core::ProfilePtr ann = on_disk.find("Ann");
    // Stays null both when the profile is missing from the file and when it has no campaign
    // player, and the check below stops the test before either is used.
    const auto player = ann ? ann->property<core::CampaignPlayer>() : nullptr;
    ASSERT_TRUE(player);
    EXPECT_EQ(player->dialog_texts(), (std::set<std::string>{"menu/dialogs/diary/visit"}));
    EXPECT_EQ(index(0), 0) << "a text ends nothing";
}

TEST_F(CampaignActions, AScenarioStepWithAnUnknownDialogStopsTheLevelThereUnlessSkipped)
{
    // Two levels around the same unknown id. In the first, the step opens the level and has
    // nothing to show. In the second, a dialog comes before it; skipping that raises the skip
    // level to 2, above the step's rank of 1.
    play({{R"(<action0 type="scenario_action" id="nobody" image="data/hall"/>)", action_xml(Kind::game, "action1")},
          {action_xml(Kind::dialog, "action0"), R"(<action1 type="scenario_action" id="nobody" image="data/hall"/>)",
           action_xml(Kind::game, "action2")}});
    korvo::test::LogCapture log;
    start_level(0);
    EXPECT_NE(log.text().find("EXPECT: dialog"), std::string::npos);
    EXPECT_EQ(index(0), 0) << "the step stays current";
    EXPECT_EQ(top<flow::ScenarioActionScreen>(), nullptr);
    EXPECT_TRUE(levels_built.empty());

    // Passed over after a skipped dialog, the same step is completed.
    progress().leave_level_curr(progress().level_id_curr());
    start_level(1);
    // Marks the end of the log so far. The first level already left the same message, and a search
    // from the beginning would find that one.
    const std::size_t before = log.text().size();
    end_current(Kind::dialog, true);
    EXPECT_NE(log.text().find("EXPECT: dialog", before), std::string::npos);
    // The dialog and the step are both behind it, so the passed step was completed although its
    // dialog was missing and the miss was logged again.
    EXPECT_EQ(index(1), 2);
    // The total over both levels: the first never got to its game, so the one built is the
    // second's.
    EXPECT_EQ(levels_built.size(), 1u);
}

TEST_F(CampaignActions, AnActionNobodyCanShowIsLoggedOnceAndTheLevelGoesOn)
{
    play({{action_xml(Kind::animation_a3d, "action0"), action_xml(Kind::game, "action1")}});
    // An empty maker in place of the fixture's, so a request for an animation yields no screen. It
    // is registered after the fixture's own, which was made during construction, and so takes its
    // place.
    shell::ScreenMakerRegistration no_animations{shell::screen_data_animation, {}};
    korvo::test::LogCapture log;
    start_level(0);
    const std::string text = log.text();
    const auto first = text.find("EXPECT: screen");
    ASSERT_NE(first, std::string::npos);
    // The search goes on from one character past the first match, so a second message anywhere
    // later in the log would be found.
    EXPECT_EQ(text.find("EXPECT: screen", first + 1), std::string::npos) << "once";
    EXPECT_EQ(index(0), 1);
    EXPECT_EQ(levels_built.size(), 1u) << "the game after it plays";
}

} // namespace

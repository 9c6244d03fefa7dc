// The menu layer's first screens: the main menu asks for a player when there is none,
// logs the last one in when it is still listed and lets a player be picked otherwise,
// the new-player screen makes the player once, and the debug start opens the campaign
// screen once per process.
#include "game/menu/menu_screens.h"
#include "game/menu/player_screens.h"
#include "game/menu/painter.h"
#include "engine/properties/property_registry.h"
#include "engine/properties/property_tree.h"
#include "engine/properties/property_wnd.h"
#include "engine/recording_property_wnd.h"
#include "imaging/images/memory_image.h"

#include "a3d_source.h"
#include "engine/a3d/scene.h"
#include "game/gui/images_cache.h"

#include "game/core/campaign/campaign_base.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/campaign_progress.h"
#include "game/core/campaign/profiles.h"
#include "game/flow/records_screens.h"
#include "game/core/campaign/session.h"
#include "game/scene/brush/brush_effect_editor.h"
#include "game/menu/menu_fixture.h"
#include "game/shell/game_app_fixture.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/game_screens.h"
#include "game/shell/session_controller.h"
#include "data_access/config.h"
#include "engine/gui/text_button.h"
#include "k/io/file.h"
#include "platform/window/keys.h"
#include "platform/window/window.h"
#include "support/temp_dir.h"
#include "support/window_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

namespace scene = korvo::game::scene;
namespace shell = korvo::game::shell;
namespace flow = korvo::game::flow;
namespace menu = korvo::game::menu;

using korvo::test::MenuFixture;

TEST_F(MenuFixture, WithoutPlayersTheMenuAsksForOneAndTheNewPlayerIsLoggedInOnce)
{
    auto app = start_past_logo();
    auto* ask = top_as<menu::NewPlayerScreen>(*app);
    ASSERT_NE(nullptr, ask) << "no player yet: the new-player screen is on top";
    EXPECT_FALSE(ask->accept()) << "an empty name is not taken";
    ask->set_name(L"  Ann ");
    EXPECT_TRUE(ask->accept());
    EXPECT_FALSE(ask->accept()) << "a second OK makes no second player";
    app->step();
    EXPECT_NE(nullptr, top_as<menu::MainMenuScreen>(*app));
    korvo::game::core::Session& session = shell::session_controller()->session();
    ASSERT_TRUE(session.has_current_profile());
    EXPECT_EQ(session.current_profile()->name(), "Ann");
    EXPECT_EQ(session.profiles().size(), 1u);
}

// The name box is the dialog's one input: a click on the panel beside it (the click
// that skipped the logos, landing on the dialog) leaves the keys with the box, so the
// name typed next is in it.
TEST_F(MenuFixture, TheNameTypedAfterAClickBesideTheBoxGoesIntoTheBox)
{
    namespace os = ::platform::os;
    write("data/skin_en.xml", "<menu><new-player position=\"302,284\" dimensions=\"420,200\">"
                              "<edit position=\"90,70\" dimensions=\"240,32\"/></new-player></menu>");
    auto app = start_past_logo();
    auto* ask = top_as<menu::NewPlayerScreen>(*app);
    ASSERT_NE(nullptr, ask);
    const int x = 302 + 20, y = 284 + 170; // on the panel, below the box
    app->window()->post_message(korvo::test::mouse_message(os::MessageType::mouse_move, x, y));
    for (const os::MessageType type : {os::MessageType::button_down, os::MessageType::button_up})
        app->window()->post_message(korvo::test::button_message(type, os::MouseButton::left, 1, x, y));
    app->step();
    app->step();
    for (const wchar_t c : std::wstring(L"Bo")) {
        os::Message typed;
        typed.type = os::MessageType::character;
        typed.character = c;
        app->window()->post_message(typed);
    }
    app->step();
    EXPECT_EQ(L"Bo", ask->name());
}

// Before the first player there is nothing to go back to: Esc, pressed while the name box
// has the keys, asks before quitting; going back leaves the typed name, Enter quits.
TEST_F(MenuFixture, EscOnTheFirstPlayersNameAsksBeforeQuittingAndGoingBackKeepsTheName)
{
    namespace vk = ::platform::os::vk;
    auto app = start_past_logo();
    auto* ask = top_as<menu::NewPlayerScreen>(*app);
    ASSERT_NE(nullptr, ask);
    ask->set_name(L"Ann");
    korvo::test::WindowInput input{[&] { return app->window(); }, [&] { app->step(); }, 1};
    input.key(vk::escape);
    app->step();
    ASSERT_NE(nullptr, top_as<shell::ConfirmCloseGameScreen>(*app)) << "Esc asks before quitting";
    input.type("xy");
    app->step();
    EXPECT_EQ(L"Ann", ask->name()) << "what is typed over the question does not go into the name";
    input.key(vk::escape);
    app->step();
    ASSERT_EQ(ask, top_as<menu::NewPlayerScreen>(*app)) << "Esc on the question goes back to the name";
    EXPECT_EQ(L"Ann", ask->name());
    input.type("e");
    app->step();
    EXPECT_EQ(L"Anne", ask->name()) << "back on the name, the keys are the box's again";
    EXPECT_FALSE(app->exiting());
    input.key(vk::escape);
    app->step();
    ASSERT_NE(nullptr, top_as<shell::ConfirmCloseGameScreen>(*app));
    input.key(vk::enter);
    app->step();
    EXPECT_TRUE(app->exiting()) << "Enter on the question quits";
    EXPECT_EQ(shell::session_controller()->session().profiles().size(), 0u) << "no player was made on the way out";
}

// The menu names who plays; its Players button opens the list of the players: Esc
// changes nothing (and asks nothing), New player makes a player and logs it in, a line
// chosen logs its player in, each kept on disk at once; its Records button opens
// everyone's best results.
TEST_F(MenuFixture, TheMenusPlayersButtonSwitchesOrMakesAPlayerAndRecordsShowsTheBestResults)
{
    namespace vk = ::platform::os::vk;
    write_player_screens_data();
    auto app = start_past_logo();
    auto* main_menu = name_first_player(*app, L"Ann");
    ASSERT_NE(nullptr, main_menu);
    app->step();
    EXPECT_EQ(L"Playing: Ann", main_menu->player_line_text());

    korvo::game::core::Session& session = shell::session_controller()->session();
    korvo::test::WindowInput input{[&] { return app->window(); }, [&] { app->step(); }, 1};
    enum class Do { escape, make_bo, choose_ann };
    struct Case {
        const char* what;
        Do action;
        const char* player;
        unsigned players;
    };
    const Case cases[] = {
        {"Esc keeps the player", Do::escape, "Ann", 1},
        {"a new name makes a player", Do::make_bo, "Bo", 2},
        {"a listed player is chosen", Do::choose_ann, "Ann", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        main_menu->open_players();
        auto* list = step_to<menu::SelectPlayerScreen>(*app);
        ASSERT_NE(nullptr, list);
        ASSERT_NE(nullptr, list->list_box()) << "the list has its font";
        EXPECT_EQ(korvo::to_wide(session.current_profile()->name()), list->lines().at(list->selected_line()))
            << "the player who plays stands selected";
        if (c.action == Do::make_bo) {
            list->open_new_player();
            auto* ask = step_to<menu::NewPlayerScreen>(*app);
            ASSERT_NE(nullptr, ask);
            input.type("Bo");
            input.key(vk::enter);
            ASSERT_EQ(list, step_to<menu::SelectPlayerScreen>(*app)) << "back on the list";
            EXPECT_EQ((std::vector<std::wstring>{L"Ann", L"Bo"}), list->lines());
            EXPECT_EQ(1, list->selected_line()) << "the new player stands selected";
        }
        if (c.action == Do::choose_ann) {
            list->select_line(0);
            input.key(vk::enter);
        } else {
            input.key(vk::escape);
        }
        app->step();
        app->step();
        EXPECT_EQ(main_menu, top_as<menu::MainMenuScreen>(*app)) << "back on the menu, no quit question";
        EXPECT_FALSE(app->exiting());
        EXPECT_EQ(c.player, session.current_profile()->name());
        EXPECT_EQ(c.players, session.profiles().size());
        // Kept on disk at once: a start after a kill logs in the player chosen last.
        korvo::engine::Config on_disk;
        ASSERT_TRUE(on_disk.load(app->user_config_file()));
        EXPECT_EQ(c.player, on_disk.get_string("profiles/@last_logged"));
        EXPECT_EQ(L"Playing: " + korvo::to_wide(c.player), main_menu->player_line_text());
    }

    main_menu->open_records();
    app->step();
    ASSERT_NE(nullptr, top_as<flow::BestResultsScreen>(*app));
    input.key(vk::escape);
    app->step();
    app->step();
    EXPECT_EQ(main_menu, top_as<menu::MainMenuScreen>(*app));
}

// A one-level campaign for the test's scope, an empty one after it (the campaign file is
// the process's).
struct OneLevelCampaignScope {
    korvo::test::TempDir dir;
    explicit OneLevelCampaignScope(const std::string& chapter_attributes = R"(start_level_auto="0")")
    {
        dir.write_file("campaign.xml", R"(<root><campaign type="graph" num_fouls_for_level="3">
            <chapter0 background="map.png" )" + chapter_attributes + R"(>
              <level0 level_button_id="a"><action0 type="game" fname="study"/></level0>
            </chapter0></campaign></root>)");
        EXPECT_TRUE(korvo::game::core::load_campaign_xml((dir / "campaign.xml").string()));
    }
    ~OneLevelCampaignScope()
    {
        dir.write_file("empty.xml", "<root><campaign type=\"empty\"/></root>");
        korvo::game::core::load_campaign_xml((dir / "empty.xml").string());
    }
};

// The menu's Quit asks the question Esc asks: No goes back to the menu, Yes quits and
// writes the options back as a confirmed quit does.
TEST_F(MenuFixture, TheMenusQuitAsksAsEscDoesAndYesQuits)
{
    write_player_screens_data();
    auto app = start_past_logo();
    auto* main_menu = name_first_player(*app, L"Ann");
    ASSERT_NE(nullptr, main_menu);
    ASSERT_NE(nullptr, main_menu->exit_button()) << "the skin places a Quit on the menu";
    korvo::test::WindowInput input{[&] { return app->window(); }, [&] { app->step(); }, 2};
    const auto click = [&](const korvo::engine::Control& control) {
        const auto at = control.absolute_position();
        const auto size = control.dimensions();
        input.mouse(platform::os::MessageType::mouse_move, at.x + size.x / 2, at.y + size.y / 2);
        input.click(at.x + size.x / 2, at.y + size.y / 2);
    };
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        click(*main_menu->exit_button());
        auto* ask = step_to<shell::ConfirmCloseGameScreen>(*app);
        ASSERT_NE(nullptr, ask) << "Quit asks first";
        ASSERT_EQ(2u, ask->button_count());
        ask->button(yes ? 0 : 1)->set_pressed(true);
        app->step();
        EXPECT_EQ(yes, app->exiting());
        EXPECT_EQ(yes, app->should_quit());
        if (!yes) {
            ASSERT_EQ(main_menu, step_to<menu::MainMenuScreen>(*app)) << "No goes back to the menu";
        }
    }
    EXPECT_NE(std::string::npos, read(app->user_config_file()).find("full_screen=\"false\""));
}

// Play's paths: a new game opens the map; a finished campaign begins anew without
// asking (its saves go); a started one asks, and its load opens the map, its start anew
// asks once more and then begins anew, its cancel changes nothing; a player offered the
// game modes is asked the mode first.
TEST_F(MenuFixture, PlayOpensTheMapForANewGameAndAsksBeforeGivingUpAStartedOne)
{
    namespace core = korvo::game::core;
    enum class Before { fresh, finished, started };
    enum class Answer { none, load, start_anew, cancel, single_mode };
    struct Case {
        const char* name;
        Before before;
        Answer answer;
        bool map_opens;
        bool saves_kept;
        int game_mode;
    };
    const Case cases[] = {
        {"new game", Before::fresh, Answer::none, true, true, 0},
        {"finished campaign", Before::finished, Answer::none, true, false, 0},
        {"continue", Before::started, Answer::load, true, true, 0},
        {"start anew", Before::started, Answer::start_anew, true, false, 0},
        {"cancel", Before::started, Answer::cancel, false, true, 0},
        {"single mode", Before::fresh, Answer::single_mode, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneLevelCampaignScope campaign("");
        write("data/skin_en.xml", "<menu><ConfirmStartNewGameScreen><ok position=\"0,0\" dimensions=\"10,10\"/>"
                                  "<cancel position=\"20,0\" dimensions=\"10,10\"/></ConfirmStartNewGameScreen></menu>");
        auto app = start_past_logo();
        // The first case names the player; the later ones find the player logged in.
        auto* main_menu = top_as<menu::NewPlayerScreen>(*app) ? name_first_player(*app, L"Ann")
                                                               : step_to<menu::MainMenuScreen>(*app);
        ASSERT_NE(nullptr, main_menu);
        core::Session& session = shell::session_controller()->session();
        const auto player = session.current_player();
        ASSERT_TRUE(player);
        player->new_campaign(session.campaign());
        player->mode_choice = false;
        player->game_mode = 0;
        const auto progress = [&] { return session.current_player()->campaign_progress(); };
        ASSERT_TRUE(progress());
        const korvo::StrDup level = progress()->levels_active().front();
        if (c.before != Before::fresh) {
            progress()->set_level_curr(level);
            if (c.before == Before::finished)
                progress()->complete_level_action(level, 0);
            progress()->leave_level_curr(level);
        }
        if (c.answer == Answer::single_mode)
            player->mode_choice = true;
        const std::string saves = session.player_path();
        std::filesystem::create_directories(saves);
        std::ofstream(saves + "/level_0;0") << "an old level";

        main_menu->play();
        app->step();
        if (c.before == Before::started) {
            auto* ask = top_as<flow::ContinueSavedGameScreen>(*app);
            ASSERT_NE(nullptr, ask) << "a started game asks";
            main_menu->on_continue_choice(c.answer == Answer::load         ? flow::ContinueSavedGameScreen::id_load_saved_game
                                          : c.answer == Answer::cancel     ? flow::ContinueSavedGameScreen::id_cancel
                                                                           : flow::ContinueSavedGameScreen::id_start_new_game);
            app->step();
            if (c.answer == Answer::start_anew) {
                auto* confirm = top_as<shell::ScreenWithTextAndButtons>(*app);
                ASSERT_NE(nullptr, confirm) << "giving up the saved game is asked once more";
                ASSERT_EQ(2u, confirm->button_count());
                confirm->on_button_click(0);
                app->step();
            }
        }
        if (c.answer == Answer::single_mode) {
            ASSERT_NE(nullptr, top_as<flow::SelectGameModeScreen>(*app)) << "the mode is asked first";
            main_menu->on_game_mode_choice(true, flow::SelectGameModeScreen::id_single);
            app->step();
        }
        for (int i = 0; i < 3; ++i)
            app->step();
        EXPECT_EQ(c.map_opens, top_as<menu::CampaignScreen>(*app) != nullptr)
            << "on top: " << (top_as<menu::MainMenuScreen>(*app) ? "the menu" : "another screen");
        EXPECT_EQ(c.saves_kept, std::filesystem::exists(saves + "/level_0;0"));
        EXPECT_EQ(std::vector<korvo::StrDup>{level}, progress()->levels_active());
        EXPECT_EQ(c.game_mode, session.current_player()->game_mode);
        EXPECT_EQ(c.before == Before::started && c.answer != Answer::start_anew, progress()->started())
            << "only giving the game up begins the progress anew";
    }
}

// A game begun from the menu lets go of what the menu holds (its buttons, its board
// with the two layers, its group of the resource list) once the game's screen hides it;
// a dialog over the menu keeps it. Back on the menu, everything is built again and the
// player's picture is on the board as it was.
TEST_F(MenuFixture, AGameBegunFromTheMenuReleasesTheMenuWhileItRuns)
{
    namespace core = korvo::game::core;
    OneLevelCampaignScope campaign("");
    write("data/resources.xml", R"(<ResourceManifest><Resources id="Init"/>
        <Resources id="main_menu"><Image id="MENU_PICTURE" path="data/logo/a"/></Resources></ResourceManifest>)");
    write("data/common_skin.xml", R"(<menu><main><Painter position="0,0" dimensions="64,32">
        <Brush_BrushParams size="8"/>
        <ColoursTubes><ColourTube_0 color="0,0,255,255" position="200,0" cursor_shift="0;0"/></ColoursTubes>
        </Painter></main></menu>)");
    write("data/skin_en.xml", R"(<menu><confirm-close-game type="question"/>
        <main><records position="412,540" dimensions="200,40"/></main></menu>)");
    auto app = start_past_logo();
    auto* main_menu = name_first_player(*app, L"Ann");
    ASSERT_NE(nullptr, main_menu);
    core::Session& session = shell::session_controller()->session();
    session.current_player()->mode_choice = false;
    const auto has_picture = [] { return korvo::engine::skin()->image_no_throw("MENU_PICTURE") != nullptr; };
    ASSERT_TRUE(main_menu->built());
    ASSERT_NE(nullptr, main_menu->painter());
    EXPECT_TRUE(has_picture());
    // A dab where the cursor rests.
    main_menu->painter()->on_select_press();
    app->step();
    main_menu->painter()->on_select_release();
    ASSERT_EQ(0xFF0000FFu, main_menu->painter()->board_layer().GetPixel(0, 0));

    main_menu->open_records();
    ASSERT_NE(nullptr, step_to<flow::BestResultsScreen>(*app));
    EXPECT_TRUE(main_menu->built()) << "a dialog over the menu keeps it";
    shell::pop_screen();
    ASSERT_EQ(main_menu, step_to<menu::MainMenuScreen>(*app));

    const std::size_t images_built = app->memory_image_count();
    main_menu->play();
    ASSERT_NE(nullptr, step_to<menu::CampaignScreen>(*app));
    EXPECT_FALSE(main_menu->built());
    EXPECT_EQ(nullptr, main_menu->painter());
    EXPECT_FALSE(has_picture());
    EXPECT_LT(app->memory_image_count(), images_built);
    EXPECT_TRUE(korvo::file_exists(menu::painter_picture_path("Ann"))) << "the board's picture was saved first";

    shell::pop_screen();
    ASSERT_EQ(main_menu, step_to<menu::MainMenuScreen>(*app));
    EXPECT_TRUE(main_menu->built());
    EXPECT_TRUE(has_picture());
    EXPECT_EQ(images_built, app->memory_image_count());
    ASSERT_NE(nullptr, main_menu->painter());
    EXPECT_EQ(0xFF0000FFu, main_menu->painter()->board_layer().GetPixel(0, 0)) << "the picture is back";
}

// A later start logs the last player in without asking while that player is listed;
// once removed, the list of the players opens instead, the first line selected.
TEST_F(MenuFixture, AKnownPlayerIsLoggedInWithoutAskingAndARemovedOneOpensTheList)
{
    write_player_screens_data();
    {
        auto first = start_past_logo();
        ASSERT_NE(nullptr, name_first_player(*first, L"Bo"));
    }
    {
        auto app = start_past_logo();
        EXPECT_NE(nullptr, top_as<menu::MainMenuScreen>(*app)) << "nothing asked";
        korvo::game::core::Session& session = shell::session_controller()->session();
        ASSERT_TRUE(session.has_current_profile());
        EXPECT_EQ(session.current_profile()->name(), "Bo");
        // Cy is made and removed while logged in: the last player named on disk is gone.
        top_as<menu::MainMenuScreen>(*app)->open_players();
        auto* list = step_to<menu::SelectPlayerScreen>(*app);
        ASSERT_NE(nullptr, list);
        list->open_new_player();
        auto* ask = step_to<menu::NewPlayerScreen>(*app);
        ASSERT_NE(nullptr, ask);
        ask->set_name(L"Cy");
        ASSERT_TRUE(ask->accept());
        ASSERT_EQ(list, step_to<menu::SelectPlayerScreen>(*app));
        list->open_remove_player();
        auto* remove = step_to<menu::ConfirmRemovePlayerScreen>(*app);
        ASSERT_NE(nullptr, remove);
        EXPECT_EQ("Cy", remove->name());
        remove->on_forward();
        ASSERT_EQ(list, step_to<menu::SelectPlayerScreen>(*app));
        EXPECT_FALSE(session.has_current_profile()) << "the removed player is logged out";
    }
    auto app = start_past_logo();
    auto* list = step_to<menu::SelectPlayerScreen>(*app);
    ASSERT_NE(nullptr, list) << "the last player is gone: the list asks who plays";
    EXPECT_FALSE(shell::session_controller()->session().has_current_profile());
    EXPECT_EQ(std::vector<std::wstring>{L"Bo"}, list->lines());
    EXPECT_EQ(0, list->selected_line());
    list->on_forward();
    auto* main_menu = step_to<menu::MainMenuScreen>(*app);
    ASSERT_NE(nullptr, main_menu);
    EXPECT_EQ("Bo", shell::session_controller()->session().current_profile()->name());
}

TEST_F(MenuFixture, TheDebugStartOpensTheCampaignOncePerProcess)
{
    write(
        "config/config.cfg.xml",
        R"(<root><data path="data/" music_playlist="data/playlist.txt"/><debug play_all_game_actions="true"/></root>)");
    auto app = start_past_logo();
    auto* ask = top_as<menu::NewPlayerScreen>(*app);
    ASSERT_NE(nullptr, ask);
    EXPECT_FALSE(menu::MainMenuScreen::debug_start_done()) << "nobody to play for yet";
    ask->set_name(L"Cy");
    ASSERT_TRUE(ask->accept());
    app->step();
    app->step();
    EXPECT_TRUE(menu::MainMenuScreen::debug_start_done());
    // The test's data has no campaign: the campaign screen finds no open level and goes.
    for (int i = 0; i < 4; ++i)
        app->step();
    EXPECT_NE(nullptr, top_as<menu::MainMenuScreen>(*app));
    const std::size_t depth = app->game_screen_system()->stack().size();
    for (int i = 0; i < 4; ++i)
        app->step();
    EXPECT_EQ(app->game_screen_system()->stack().size(), depth) << "not started a second time";
}

// The debug start's level: "debug/@start_level_id" starts that level rather than the
// first open one (the levels before it passed over, none of them left current), and
// "debug/@start_game_action" a level made of that game action alone; the map is opened
// by the menu's first step once a player is logged in.
TEST_F(MenuFixture, TheDebugStartBeginsTheLevelOrTheGameActionItNames)
{
    namespace core = korvo::game::core;
    struct Case {
        const char* config;
        korvo::StrDup level;
    };
    const Case cases[] = {
        {R"(<debug start_level_id="1;0"/>)", core::make_level_id(1, 0)},
        {R"(<debug start_game_action="kitchen"/>)", core::make_level_id(2, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        korvo::test::TempDir campaign_dir;
        campaign_dir.write_file("campaign.xml", R"(<root><campaign type="graph" num_fouls_for_level="3">
            <chapter0 background="map.png"><level0 level_button_id="a"><action0 type="game" fname="study"/></level0></chapter0>
            <chapter1 background="map.png"><level0 level_button_id="b"><action0 type="game" fname="hall"/></level0></chapter1>
            </campaign></root>)");
        ASSERT_TRUE(core::load_campaign_xml((campaign_dir / "campaign.xml").string()));
        menu::CampaignScreen::reset_debug_start_for_tests();
        menu::MainMenuScreen::reset_debug_start_for_tests();
        write("config/config.cfg.xml",
              std::string(R"(<root><data path="data/" music_playlist="data/playlist.txt"/>)") + c.config + "</root>");
        auto app = start_past_logo();
        if (auto* first = top_as<menu::NewPlayerScreen>(*app)) {
            first->set_name(L"Di");
            ASSERT_TRUE(first->accept());
        }
        core::CampaignProgressBase* progress = nullptr;
        for (int i = 0; i < 20 && !(progress && !progress->level_id_curr().empty()); ++i) {
            app->step();
            progress = core::current_progress_of(&shell::session_controller()->session());
        }
        EXPECT_TRUE(menu::MainMenuScreen::debug_start_done());
        ASSERT_NE(nullptr, progress);
        EXPECT_EQ(std::string(c.level.c_str()), std::string(progress->level_id_curr().c_str()))
            << "that level, not the first open one";
        app.reset();
        campaign_dir.write_file("empty.xml", "<root><campaign type=\"empty\"/></root>");
        core::load_campaign_xml((campaign_dir / "empty.xml").string());
    }
    menu::CampaignScreen::reset_debug_start_for_tests();
}

// An application configuration without it gains "debug/@dialog_name_pos" with its
// default at start-up, although no menu screen reads it.
TEST_F(MenuFixture, TheDialogNamePositionIsRegisteredWithItsDefault)
{
    auto app = start_past_logo();
    std::string text;
    ASSERT_TRUE(korvo::read_file("config/config.cfg.xml", text));
    EXPECT_NE(std::string::npos, text.find(R"(dialog_name_pos="0;20")")) << text;
}

// The property window's "Recalc" on a property rewrites its value in normal form, in the
// manager the window names or, when that one lacks it, in the language manager.
TEST_F(MenuFixture, RecalcRewritesAPropertyInNormalForm)
{
    namespace props = korvo::properties;
    auto app = start_past_logo();
    const auto selecter = korvo::engine::PropertyManagerSelecter::instance();
    ASSERT_TRUE(selecter);
    props::PropertyManager* common = selecter->find(korvo::engine::common_property_manager_id);
    props::PropertyManager* lang = selecter->find(korvo::engine::lang_property_manager_id);
    ASSERT_TRUE(common && lang);
    // The property window's module, a recording stand-in, attached for the test.
    static korvo::test::RecordingPropertyWnd* module = nullptr;
    korvo::test::RecordingPropertyWnd recording;
    module = &recording;
    struct Attached {
        Attached() { korvo::engine::PropertyWnd::instance().set_module_entry([]() -> korvo::prop_wnd::PropertyWndInterface* { return module; }); }
        ~Attached() { korvo::engine::PropertyWnd::instance().set_module_entry(nullptr); }
    } attached;
    auto& window = korvo::engine::PropertyWnd::instance();
    const std::vector<std::string> commands = window.callback().query_commands("", "");
    EXPECT_NE(commands.end(), std::find(commands.begin(), commands.end(), "Recalc"));

    struct Case {
        const char* what;
        const char* command;
        const char* in_common; // null: the common manager has no such property
        const char* in_lang;
        const char* common_after;
        const char* lang_after;
    };
    const Case cases[] = {
        {"a point", "Recalc", "412 ;420", nullptr, "412; 420", nullptr},
        {"a point of three numbers", "Recalc", "1;2;3", nullptr, "1; 2", nullptr},
        {"a number with a tail", "Recalc", "12px", nullptr, "12", nullptr},
        {"a negative number", "Recalc", " -5", nullptr, "-5", nullptr},
        {"no number", "Recalc", "abc", nullptr, "0", nullptr},
        {"a point that cannot be read stays", "Recalc", "5;", nullptr, "5;", nullptr},
        {"the language manager's", "Recalc", nullptr, "3;4", nullptr, "3; 4"},
        {"the named manager's first", "Recalc", "7;8", "3;4", "7; 8", "3;4"},
        {"another command", "Other", "12px", nullptr, "12px", nullptr},
    };
    const std::string group = "menu/main/play";
    const auto value = [&](props::PropertyManager* manager) -> std::string {
        props::Properties* properties = manager->properties(group);
        props::Property* property = properties ? properties->property("position") : nullptr;
        return property ? property->value() : "(none)";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto [manager, text] : {std::pair{common, c.in_common}, std::pair{lang, c.in_lang}}) {
            manager->erase_properties(group);
            if (text)
                manager->create_properties(group)->add_property(std::make_shared<props::Property>("position", text));
        }
        window.callback().run_command(c.command, group + "/@position", korvo::engine::common_property_manager_id, "");
        EXPECT_EQ(c.common_after ? c.common_after : "(none)", value(common));
        EXPECT_EQ(c.lang_after ? c.lang_after : "(none)", value(lang));
    }
    for (props::PropertyManager* manager : {common, lang})
        manager->erase_properties(group);
}

TEST_F(MenuFixture, KeyBOpensTheBrushTuningScreenOnlyUnderItsDebugSwitch)
{
    struct Case {
        const char* config;
        bool opens;
    };
    const Case cases[] = {
        {R"(<root><data path="data/" music_playlist="data/playlist.txt"/></root>)", false},
        {R"(<root><data path="data/" music_playlist="data/playlist.txt"/><debug brush_effect_editing="true"/></root>)",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opens ? "switched on" : "switched off");
        write("config/config.cfg.xml", c.config);
        auto app = start_past_logo();
        if (auto* ask = top_as<menu::NewPlayerScreen>(*app)) {
            ask->set_name(L"Di");
            ASSERT_TRUE(ask->accept());
            app->step();
        }
        ASSERT_NE(nullptr, top_as<menu::MainMenuScreen>(*app));
        app->window()->post_message(korvo::test::key_message(platform::os::MessageType::key_down, 'B'));
        app->window()->post_message(korvo::test::key_message(platform::os::MessageType::key_up, 'B'));
        app->step();
        app->step();
        EXPECT_EQ(top_as<scene::BrushEffectEditor>(*app) != nullptr, c.opens);
        EXPECT_EQ(top_as<menu::MainMenuScreen>(*app) != nullptr, !c.opens);
    }
}

} // namespace

namespace {

// The menu's background by the clock: the night animation from 20:00 to 5:59 where it
// exists, the day's otherwise; a menu whose art has neither shows none.
TEST_F(MenuFixture, TheBackgroundAnimationFollowsTheClockAndFallsBackToTheDays)
{
    namespace gui = korvo::game::gui;
    struct Case {
        int hour;
        bool night_exists, day_exists;
        std::string shown;
    };
    const std::string day = menu::MainMenuScreen::day_animation;
    const std::string night = menu::MainMenuScreen::night_animation;
    const Case cases[] = {
        {20, true, true, night}, {5, true, true, night}, {6, true, true, day},  {19, true, true, day},
        {23, false, true, day},  {12, true, false, ""},  {3, false, false, ""},
    };
    std::string error;
    const auto animation = korvo::tools::animation_from_source("<animation/>", error);
    ASSERT_TRUE(animation) << error;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + (c.night_exists ? " with the night" : " without the night"));
        menu::MainMenuScreen::set_hour_source([&] { return c.hour; });
        auto app = start_past_logo();
        auto* main_menu = top_as<menu::NewPlayerScreen>(*app) ? name_first_player(*app, L"Ann")
                                                               : step_to<menu::MainMenuScreen>(*app);
        ASSERT_NE(nullptr, main_menu);
        // The application's own lookups came with its start: the test's art comes after.
        gui::ImagesCache::set_animation_loader([&](const std::string& path) -> gui::ImagesCache::AnimationPtr {
            const bool exists = (path == korvo::to_lower_copy(night) && c.night_exists) ||
                                (path == korvo::to_lower_copy(day) && c.day_exists);
            return exists ? animation : nullptr;
        });
        main_menu->load_background_animation();
        EXPECT_EQ(c.shown, main_menu->background_animation());
        app.reset();
    }
    menu::MainMenuScreen::set_hour_source(nullptr);
    gui::ImagesCache::set_animation_loader(nullptr);
}

} // namespace

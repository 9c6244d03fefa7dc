// The game's application: its start-up order and the files it reads and writes, the
// first screens, the close request and the confirmed exit, and the music switches.
#include "game_app_fixture.h"

#include "data_access/config.h"
#include "engine/crash_upload.h"
#include "engine/gui/logo_screen.h"
#include "engine/gui/text_button.h"
#include "engine/music_player.h"
#include "game/core/campaign/campaign_base.h"
#include "game/core/campaign/campaign_skin.h"
#include "game/core/campaign/session.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/game_screens.h"
#include "game/shell/session_controller.h"
#include "platform/os/shell.h"
#include "platform/window/keys.h"
#include "platform/window/window.h"
#include "support/answered_message_boxes.h"

#include <gtest/gtest.h>

#include <cctype>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using korvo::game::shell::CloseAnswer;
using korvo::test::GameFixture;

TEST_F(GameFixture, a_german_start_reads_the_files_of_its_language_in_order)
{
    write("publisher/app.xml", R"(<app language="de" publisher="korvo77"/>)");
    auto app = start();
    EXPECT_EQ((std::vector<std::string>{"data/properties.xml", "data/properties_de.xml", "data/properties.xml",
                                        "data/skin_de.xml", "data/de.xml", "data/resources.xml",
                                        "data/common_skin.xml"}),
              app->startup_files());
    EXPECT_EQ("Hidden", app->product_name());
    EXPECT_EQ("2.5", app->product_version());
    EXPECT_EQ("Hidden de", app->title());
    EXPECT_EQ("data/playlist.txt", app->playing_playlist());
    EXPECT_EQ(1024, app->logical_width());
    EXPECT_EQ(768, app->logical_height());
}

// The campaign reads its settings (the kind of fouls among them) from the skins the
// start loads, and no longer once the game that owns them is gone.
TEST_F(GameFixture, the_campaign_reads_its_settings_from_the_loaded_common_skin)
{
    write("data/common_skin.xml", R"(<menu><game score_initial="40"><fouls type="ghosts"/></game></menu>)");
    {
        auto app = start();
        const korvo::game::core::CampaignSkin& skin = korvo::game::core::campaign_skin();
        EXPECT_EQ("ghosts", skin.string("menu/game/fouls", "type", ""));
        EXPECT_FLOAT_EQ(40.f, skin.float_value("menu/game", "score_initial", 0.f));
        ASSERT_NE(nullptr, app->session());
        korvo::game::core::FoulsSettings fouls;
        fouls.load();
        EXPECT_EQ(korvo::game::core::FoulsSettings::ghosts, fouls.type) << "a bad click would let no ghost out";
    }
    EXPECT_FALSE(korvo::game::core::campaign_skin().value_exist("menu/game", "score_initial"));
}

// The campaign is read in the player's language: the translated copy below "data/<language>/"
// when the data has one, else the plain file.
TEST_F(GameFixture, the_campaign_file_is_read_in_the_language_of_the_start)
{
    const auto campaign = [](const char* background) {
        return std::string(R"(<root><campaign type="graph" num_fouls_for_level="3"><chapter0 background=")") +
               background + R"("/></campaign></root>)";
    };
    write("data/logic/levels/campaign.xml", campaign("plain.png"));
    write("data/de/logic/levels/campaign.xml", campaign("german.png"));
    const struct {
        const char* language;
        const char* background;
    } cases[] = {{"de", "german.png"}, {"en", "plain.png"}, {"fr", "plain.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        reset_globals();
        write("publisher/app.xml", std::string(R"(<app language=")") + c.language + R"(" publisher="korvo77"/>)");
        auto app = start();
        EXPECT_EQ(c.language, korvo::game::core::campaign_language());
        EXPECT_EQ(c.background,
                  korvo::game::core::get_string(korvo::game::core::campaign_xml(), "campaign/chapter0/@background", ""));
    }
}

// The product file names the product and the publisher file its publisher, and with them
// the folder of the player's saves: a start without either would look for the saves
// elsewhere and begin the player anew. One missing or left empty (a disk-full write or a
// cut copy leaves no bytes) ends the start with its name, before anything is written.
TEST_F(GameFixture, a_missing_or_empty_product_file_or_an_empty_publisher_file_ends_the_start_with_its_name)
{
    struct Case {
        const char* what;
        const char* file;
        const char* bytes; // null: no file
        const char* message;
    };
    const Case cases[] = {
        {"no product file", "data/properties.xml", nullptr, "Cannot open data/properties.xml"},
        {"an empty product file", "data/properties.xml", "", "Cannot read data/properties.xml: it names no product"},
        {"a product file of no XML", "data/properties.xml", "\x89\x13 no xml",
         "Cannot read data/properties.xml: it names no product"},
        {"an empty publisher file", "data/publisher.xml", "",
         "Cannot read Data/publisher.xml: it names no publisher folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_globals();
        write("data/properties.xml", R"(<app ProdName="Hidden" ProductVersion="2.5"/>)");
        write("data/publisher.xml", R"(<path folder="pub"/>)");
        std::filesystem::remove(program / c.file);
        if (c.bytes)
            write(c.file, c.bytes);
        try {
            korvo::test::TestGame app(program.string());
            ADD_FAILURE() << "the game started";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(c.message), e.what());
        }
        EXPECT_FALSE(std::filesystem::exists(dir / "home")) << "nothing is written for the player";
    }
}

// The product and publisher files name their keys on their root element or on elements
// below a root of any name.
TEST_F(GameFixture, the_product_and_publisher_files_are_read_on_their_root_or_below_it)
{
    struct Case {
        const char* what;
        const char* product;
        const char* publisher;
    };
    const Case cases[] = {
        {"keys on the root elements", R"(<app ProdName="Hidden" ProductVersion="2.5"/>)", R"(<path folder="pub"/>)"},
        {"keys below the roots", R"(<root><app ProdName="Hidden" ProductVersion="2.5"/></root>)",
         R"(<root><path folder="pub"/></root>)"},
        {"beside other elements", R"(<properties><group name="x"/><app ProdName="Hidden" ProductVersion="2.5"/></properties>)",
         R"(<publisher name="p"><path folder="pub"/></publisher>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_globals();
        korvo::game::shell::forget_publisher_folder();
        write("data/properties.xml", c.product);
        write("data/publisher.xml", c.publisher);
        korvo::test::TestGame app(program.string());
        EXPECT_EQ("Hidden", app.product_name());
        EXPECT_EQ("2.5", app.product_version());
        EXPECT_EQ("pub", korvo::game::shell::publisher_folder());
        EXPECT_NE(std::string::npos, app.save_root().find("/Hidden/pub/")) << app.save_root();
    }
}

TEST(DataRoot, is_kept_lower_case_with_slashes_and_without_parent_segments)
{
    const std::string here = std::filesystem::current_path().string();
    auto lower = [](std::string text) {
        for (char& c : text)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    struct Case {
        std::string given, kept;
    };
    const Case cases[] = {
        {"", ""},
        {"Data/", "data/"},
        {"Data", "data/"},
        {"D:\\Games\\..\\X", "d:/x/"},
        {"Data\\Levels/../", "data/"},
        {"a/b/../../c", "c/"},
        {"x/..", "."},
        {"/../x", "/x/"},
        {"a/../../../x/", "../../x/"}, // a ".." after another stays
        {"a/..b/", "a/..b/"},
        {"/Game/./Data/", "/game/./data/"},
        {"./Data\\Levels/../", lower(here) + "/./data/"},
    };
    const std::string kept = korvo::game::shell::data_root();
    for (const Case& c : cases) {
        EXPECT_EQ(c.kept, korvo::game::shell::normalised_data_root(c.given)) << c.given;
        korvo::game::shell::set_data_root(c.given);
        EXPECT_EQ(c.kept, korvo::game::shell::data_root()) << c.given;
    }
    korvo::game::shell::set_data_root(kept);
}

TEST_F(GameFixture, a_completed_campaign_shows_the_best_results_unless_the_skin_says_otherwise)
{
    struct Case {
        const char* skin_node; // below <menu><game>; null: none
        bool shown;
    };
    const Case cases[] = {
        {nullptr, true},
        {R"(<campaign_complete/>)", true},
        {R"(<campaign_complete show_best_results_screen="false"/>)", false},
        {R"(<campaign_complete show_best_results_screen="0"/>)", false},
        {R"(<campaign_complete show_best_results_screen="true"/>)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skin_node ? c.skin_node : "no node");
        reset_globals();
        write("data/common_skin.xml",
              std::string("<menu><game>") + (c.skin_node ? c.skin_node : "") + "</game></menu>");
        auto app = start();
        EXPECT_EQ(c.shown, korvo::game::shell::show_best_results_screen());
    }
}

TEST_F(GameFixture, without_a_publisher_file_the_saves_have_no_publisher_folder)
{
    std::filesystem::remove(program / "data/publisher.xml");
    auto app = start();
    EXPECT_EQ(std::string::npos, app->save_root().find("pub")) << app->save_root();
    EXPECT_NE(std::string::npos, app->save_root().find("Hidden")) << app->save_root();
}

// The product and publisher names become folders of the save path: one that would lead out
// of the user's data folder, or below it, is refused and the saves stay where they belong.
TEST_F(GameFixture, a_product_or_publisher_name_that_is_no_plain_name_is_refused_as_a_save_folder)
{
    struct Case {
        const char* what;
        const char* product;
        const char* publisher;
        const char* in_root;
    };
    const Case cases[] = {
        {"a product name that climbs", "../../escape", "pub", "/Korvo77/game/pub/"},
        {"a product name with a separator", "a/b", "pub", "/Korvo77/game/pub/"},
        {"a publisher folder that climbs", "Hidden", "../..", "/Korvo77/Hidden/"},
        {"a publisher folder with a backslash", "Hidden", "x\\..\\y", "/Korvo77/Hidden/"},
        {"plain names", "Hidden", "pub", "/Korvo77/Hidden/pub/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_globals();
        write("data/properties.xml", std::string("<app ProdName=\"") + c.product + "\" ProductVersion=\"2.5\"/>");
        write("data/publisher.xml", std::string("<path folder=\"") + c.publisher + "\"/>");
        auto app = start();
        const std::string root = app->save_root();
        EXPECT_NE(std::string::npos, root.find(c.in_root)) << root;
        EXPECT_EQ(std::string::npos, root.find("..")) << root;
        EXPECT_EQ(root.size() - std::string(c.in_root).size(), root.find(c.in_root)) << root;
    }
}

TEST_F(GameFixture, the_first_step_shows_the_logo_over_the_main_menu)
{
    auto app = start();
    korvo::game::shell::ScreenSystem* screens = app->game_screen_system();
    ASSERT_NE(nullptr, screens);
    EXPECT_FALSE(app->should_quit()) << "the empty stack before the first step ends nothing";
    app->step();
    app->step();
    const auto& stack = screens->stack();
    ASSERT_EQ(2u, stack.size());
    EXPECT_NE(nullptr, dynamic_cast<korvo::game::shell::MainMenuScreen*>(stack[0].get()));
    EXPECT_NE(nullptr, dynamic_cast<korvo::engine::DefaultLogoScreen*>(stack[1].get()));
    EXPECT_TRUE(screens->started());
    EXPECT_FALSE(app->should_quit());
}

// The player's screen mode is known before the first window: a full-screen start
// does not make a window and then make it again.
TEST_F(GameFixture, the_first_window_already_has_the_players_screen_mode)
{
    struct CountingGame : korvo::test::TestGame {
        using TestGame::TestGame;
        bool MakeWindow() override
        {
            ++windows;
            return TestGame::MakeWindow();
        }
        int windows = 0;
    };
    for (const char* full_screen : {"true", "false"}) {
        SCOPED_TRACE(full_screen);
        reset_globals();
        std::filesystem::remove_all(dir / "home");
        write("config/config.cfg.xml", std::string(R"(<root><data path="data/"/><user_config_defaults full_screen=")") +
                                           full_screen + R"("/></root>)");
        CountingGame app(program.string());
        app.set_force_windowed(false);
        ASSERT_TRUE(app.Init());
        EXPECT_EQ(1, app.windows);
        EXPECT_EQ(std::string(full_screen) == "false", app.windowed());
    }
}

// A crashed run keeps its report in the save folder; the next start offers it once, before
// its window opens and with the crash service its configuration names, and drops it
// whatever the player answers.
TEST_F(GameFixture, a_crash_report_the_last_run_kept_is_offered_once_before_the_window)
{
    // Notes how many boxes were asked when the window is made.
    struct WindowCountingGame : korvo::test::TestGame {
        WindowCountingGame(const std::string& folder, const korvo::test::AnsweredMessageBoxes& boxes)
            : TestGame(folder), boxes(boxes)
        {
        }
        bool MakeWindow() override
        {
            boxes_before_window = boxes.boxes.size();
            return TestGame::MakeWindow();
        }
        const korvo::test::AnsweredMessageBoxes& boxes;
        std::size_t boxes_before_window = 0;
    };
    const struct {
        const char* name;
        bool kept;
        const char* host;
        platform::MessageBoxButtons buttons;
    } cases[] = {
        {"no report", false, "", platform::MessageBoxButtons::ok},
        {"no crash service", true, "", platform::MessageBoxButtons::ok},
        {"a crash service", true, "127.0.0.1:9", platform::MessageBoxButtons::ok_cancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_globals();
        std::filesystem::remove_all(dir / "home");
        write("config/config.cfg.xml", std::string(R"(<root><data path="data/"/><web crash_host=")") + c.host +
                                           R"("/></root>)");
        if (c.kept) {
            korvo::engine::CrashReport report;
            report.error_title = "Exception SIGSEGV at 0x0000000000000010";
            report.error_text = "the call stack";
            ASSERT_TRUE(korvo::engine::write_pending_crash_report(save_root().string(), report));
        }
        for (int start_count = 0; start_count < 2; ++start_count) {
            korvo::test::AnsweredMessageBoxes boxes(platform::MessageBoxAnswer::cancel);
            WindowCountingGame app(program.string(), boxes);
            ASSERT_TRUE(app.Init());
            EXPECT_FALSE(korvo::engine::read_pending_crash_report(save_root().string()));
            if (!c.kept || start_count > 0) {
                EXPECT_TRUE(boxes.boxes.empty()) << "start " << start_count;
                continue;
            }
            ASSERT_EQ(1u, boxes.boxes.size());
            EXPECT_EQ(1u, app.boxes_before_window) << "the box comes before the window";
            EXPECT_EQ("Fatal Error!", boxes.boxes[0].title);
            EXPECT_EQ(c.buttons, boxes.boxes[0].buttons);
            EXPECT_NE(std::string::npos, boxes.boxes[0].text.find("Exception SIGSEGV")) << boxes.boxes[0].text;
        }
    }
}

TEST_F(GameFixture, the_window_carries_the_icon_of_the_data_when_there_is_one)
{
    for (const bool with_icon : {false, true}) {
        SCOPED_TRACE(with_icon ? "with an icon" : "without an icon");
        reset_globals();
        if (with_icon)
            write("data/Gui/Icon/icon.tga", korvo::test::solid_tga(4, 4, 0xFF2040FFu));
        auto app = start();
        ASSERT_NE(nullptr, app->window());
        EXPECT_EQ(with_icon, app->window()->has_icon());
    }
}

// Requests are applied at the next step, in the order they were made.
TEST_F(GameFixture, screen_requests_wait_for_the_next_step)
{
    auto app = start();
    app->step();
    auto* screens = app->game_screen_system();
    const std::size_t before = screens->stack().size();
    auto dialog = korvo::game::shell::create_confirm_close_game_screen();
    korvo::game::shell::push_modal_screen(dialog);
    EXPECT_EQ(before, screens->stack().size());
    app->step();
    ASSERT_EQ(before + 1, screens->stack().size());
    EXPECT_EQ(dialog, screens->top());

    // Pushed and popped in one step: never active.
    auto passing = korvo::game::shell::create_confirm_close_game_screen();
    korvo::game::shell::push_screen(passing);
    korvo::game::shell::pop_screen();
    korvo::game::shell::pop_screen();
    app->step();
    EXPECT_EQ(before, screens->stack().size());
    EXPECT_FALSE(passing->is_active());
}

TEST_F(GameFixture, the_close_table_answers_by_the_screens_at_hand)
{
    auto app = start();
    korvo::engine::DefaultLogoScreen logo;
    korvo::game::shell::LoadingScreen loading;
    korvo::game::shell::ConfirmCloseGameScreen confirm;
    korvo::game::shell::ScreenWithImage promo(nullptr, nullptr);
    korvo::game::shell::ScreenWithImage other(nullptr, nullptr);
    struct Case {
        const char* what;
        const korvo::screens::Screen* present;
        const korvo::screens::Screen* coming;
        const korvo::screens::Screen* promo;
        CloseAnswer answer;
    };
    const Case cases[] = {
        {"the logo is up", &logo, &other, nullptr, CloseAnswer::close_now},
        {"a loading screen is coming", &other, &loading, nullptr, CloseAnswer::close_now},
        {"the promotion is coming", &other, &promo, &promo, CloseAnswer::close_now},
        {"the confirmation is coming already", &other, &confirm, nullptr, CloseAnswer::ignore},
        {"a plain screen", &other, &other, nullptr, CloseAnswer::ask},
        {"a promotion that is not on top", &other, &other, &promo, CloseAnswer::ask},
        {"nothing on the stack", nullptr, nullptr, nullptr, CloseAnswer::ask},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, korvo::game::shell::close_answer(c.present, c.coming, c.promo)) << c.what;
}

TEST_F(GameFixture, a_confirmed_close_writes_the_options_back_and_quits)
{
    auto app = start();
    app->step();
    app->step();
    auto* screens = app->game_screen_system();
    // Under the logo the window closes at once.
    EXPECT_TRUE(app->on_close_request());
    screens->top()->close();
    app->step();
    ASSERT_NE(nullptr, dynamic_cast<korvo::game::shell::MainMenuScreen*>(screens->top().get()));

    EXPECT_FALSE(app->on_close_request());
    EXPECT_FALSE(app->on_close_request()) << "a second request while the first is queued";
    app->step();
    auto* confirm = dynamic_cast<korvo::game::shell::ConfirmCloseGameScreen*>(screens->top().get());
    ASSERT_NE(nullptr, confirm);
    EXPECT_EQ(2u, screens->stack().size()) << "one confirmation only";
    EXPECT_FALSE(app->should_quit());

    // The mouse answers as Enter does.
    ASSERT_EQ(2u, confirm->button_count());
    EXPECT_EQ("menu/confirm-close-game/ok", confirm->button(0)->skin_path());
    confirm->button(0)->set_pressed(true);
    EXPECT_TRUE(app->exiting());
    EXPECT_TRUE(app->should_quit());
    // The window ran windowed: the next start comes up windowed too.
    EXPECT_FALSE(korvo::engine::user_config().get_bool("screen/@full_screen", true));
    EXPECT_NE(std::string::npos, read(app->user_config_file()).find("full_screen=\"false\""));
}

TEST_F(GameFixture, a_cancelled_close_goes_back_to_the_menu)
{
    auto app = start();
    app->step();
    app->step();
    auto* screens = app->game_screen_system();
    screens->top()->close();
    app->step();
    app->on_close_request();
    app->step();
    auto* confirm = dynamic_cast<korvo::game::shell::ConfirmCloseGameScreen*>(screens->top().get());
    ASSERT_NE(nullptr, confirm);
    // The mouse answers as Esc does.
    ASSERT_EQ(2u, confirm->button_count());
    EXPECT_EQ("menu/confirm-close-game/cancel", confirm->button(1)->skin_path());
    confirm->button(1)->set_pressed(true);
    app->step();
    EXPECT_NE(nullptr, dynamic_cast<korvo::game::shell::MainMenuScreen*>(screens->top().get()));
    EXPECT_FALSE(app->exiting());
    EXPECT_FALSE(app->should_quit());
}

// A termination signal (the session ending, a kill) finds nobody to answer a question:
// the game saves what a confirmed quit saves and ends, while the close box still asks.
TEST_F(GameFixture, a_quit_request_saves_the_options_and_ends_without_asking)
{
    auto app = start();
    app->step();
    app->step();
    auto* screens = app->game_screen_system();
    screens->top()->close();
    app->step();
    ASSERT_NE(nullptr, dynamic_cast<korvo::game::shell::MainMenuScreen*>(screens->top().get()));
    std::filesystem::remove(app->user_config_file());

    platform::os::Message quit;
    quit.type = platform::os::MessageType::quit;
    app->window_proc(quit);
    EXPECT_TRUE(app->exiting());
    EXPECT_TRUE(app->should_quit());
    EXPECT_NE(std::string::npos, read(app->user_config_file()).find("full_screen=\"false\""));
    app->step();
    EXPECT_TRUE(app->is_shutdown());
    EXPECT_EQ(1u, screens->stack().size()) << "no question was pushed";
}

TEST_F(GameFixture, the_statistics_file_is_written_at_exit_and_read_at_start)
{
    {
        auto app = start();
        app->step();
    }
    const auto stats = save_root() / "saves" / "stats.dat";
    ASSERT_TRUE(std::filesystem::exists(stats));
    const std::string written = read(stats);
    reset_globals();
    {
        auto app = start();
    }
    EXPECT_EQ(written, read(stats));
}

// The music follows what actually plays: the same playlist again restarts nothing,
// and after a switch that failed the old playlist starts again.
TEST_F(GameFixture, music_switches_follow_what_plays)
{
    auto app = start();
    ASSERT_EQ("data/playlist.txt", app->playing_playlist());
    ASSERT_TRUE(app->music().is_on());
    // A restart would read the file again.
    write("data/playlist.txt", "data/a.ogg\ndata/c.ogg\n");
    app->play_music("data/playlist.txt", false);
    EXPECT_EQ(1u, app->music().playlist().size()) << "the same playlist was restarted";
    app->play_music("data/playlist.txt", true);
    EXPECT_EQ(1, app->music().mode()) << "only the order changes";
    EXPECT_EQ(1u, app->music().playlist().size());

    app->play_music("data/missing.txt", false);
    EXPECT_FALSE(app->music().is_on());
    EXPECT_EQ("", app->playing_playlist());
    app->play_music("data/playlist.txt", false);
    EXPECT_TRUE(app->music().is_on());
    EXPECT_EQ("data/playlist.txt", app->playing_playlist());
    EXPECT_EQ(2u, app->music().playlist().size());

    app->play_music("", false);
    EXPECT_FALSE(app->music().is_on());
}

} // namespace

namespace {

// F9 is a developer's key: the player's cheat option opens the property window as the
// developer switch does, and without either the module is not even looked for.
// The screens read their layout through the property files, which list afterwards
// every value read. A player's run (no property window) writes neither file: the values
// would go into the data folder and win over the skins at every later start, so a
// changed skin would never show. With cheating on the developer gets the list.
TEST_F(GameFixture, only_a_run_that_may_edit_the_layout_writes_the_property_files)
{
    for (const bool cheating : {false, true}) {
        SCOPED_TRACE(cheating ? "cheating" : "a player's run");
        reset_globals();
        std::filesystem::remove(program / "data/properties_en.xml");
        write("config/config.cfg.xml", std::string(R"(<root><data path="data/" music_playlist="data/playlist.txt"/>)") +
                                           "<debug cheating=\"" + (cheating ? "true" : "false") + "\"/></root>");
        const std::string product = read(program / "data/properties.xml");
        {
            auto app = start();
            for (int i = 0; i < 5; ++i)
                app->step();
        }
        EXPECT_EQ(cheating, std::filesystem::exists(program / "data/properties_en.xml"));
        if (!cheating) {
            EXPECT_EQ(product, read(program / "data/properties.xml")) << "the product file stays as it was";
        }
    }
}

// A developer holding S (with cheating on) gets the list of loaded sounds in
// "sounds.txt"; a player's S writes nothing.
TEST_F(GameFixture, with_cheating_on_the_s_key_writes_the_loaded_sounds)
{
    for (const bool cheating : {false, true}) {
        SCOPED_TRACE(cheating ? "cheating" : "a player's run");
        reset_globals();
        std::filesystem::remove(program / "sounds.txt");
        write("config/config.cfg.xml", std::string(R"(<root><data path="data/" music_playlist="data/playlist.txt"/>)") +
                                           "<debug cheating=\"" + (cheating ? "true" : "false") + "\"/></root>");
        auto app = start();
        app->step();
        EXPECT_FALSE(std::filesystem::exists(program / "sounds.txt")) << "not before the key";
        platform::os::Message s;
        s.type = platform::os::MessageType::key_down;
        s.key = 'S';
        app->window()->post_message(s);
        app->step();
        app->step();
        EXPECT_EQ(cheating, std::filesystem::exists(program / "sounds.txt"));
        s.type = platform::os::MessageType::key_up;
        app->window()->post_message(s);
        app->step();
    }
}

TEST_F(GameFixture, the_cheat_option_opens_the_property_window)
{
    const auto modules = dir / "modules";
    std::filesystem::create_directories(modules);
    std::filesystem::copy_file(KORVO_PROPERTY_WND_TEST_MODULE, modules / "property_wnd.so");
    for (const char* cheat : {"0", "1"}) {
        reset_globals();
        std::filesystem::remove_all(save_root().parent_path().parent_path());
        auto app = start();
        korvo::engine::user_config().set_string("app/@cheat", cheat);
        app->set_module_folder(modules.string());
        platform::os::Message f9;
        f9.type = platform::os::MessageType::key_down;
        f9.key = platform::os::vk::f1 + 8;
        app->window()->post_message(f9);
        app->step();
        EXPECT_EQ(std::string(cheat) == "1", app->property_window_shown()) << "cheat " << cheat;
        if (app->property_window_shown()) {
            app->window()->post_message(f9);
            app->step();
        }
        EXPECT_FALSE(app->property_window_shown());
    }
}

} // namespace

namespace {

// The exit promotion's link opens in the browser only when it is a web link, handed
// over as one argument; nothing else in the file is ever run or opened.
TEST_F(GameFixture, the_exit_link_opens_only_a_web_link)
{
    struct Case {
        const char* link;
        bool opened;
    };
    const Case cases[] = {
        {"https://example.org/more?game=1", true},
        {"http://example.org", true},
        {"file:///etc/passwd", false},
        {"fscommand\\wgame.exe", false},
        {"https://example.org; rm -rf ~", false},
        {"", false},
    };
    struct LauncherGuard {
        ~LauncherGuard() { platform::os::set_link_launcher(nullptr); }
    } guard;
    for (const Case& c : cases) {
        std::vector<std::vector<std::string>> launched;
        platform::os::set_link_launcher([&launched](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return true;
        });
        write("ondrel.xml", std::string("<promo link=\"") + c.link + "\"/>");
        reset_globals();
        start().reset();
        if (c.opened) {
            ASSERT_EQ(1u, launched.size()) << c.link;
            EXPECT_EQ(c.link, launched[0].back()) << "one argument, as written";
        } else {
            EXPECT_TRUE(launched.empty()) << c.link;
        }
    }
}

} // namespace

// The application object: the start-up order and the files it writes, the step
// length from the configuration, screen changes applied at the next step of the main
// loop, the inactivity throttle, the property window only while cheating, the window
// position and the path localiser.
#include "base/log_capture.h"
#include "engine/app.h"
#include "data_access/config.h"
#include "engine/gui/basic_screen.h"
#include "engine/gui/engine_screen_system.h"
#include "engine/gui/screen_system.h"
#include "engine/gui/skin.h"
#include "engine/path_localizer.h"
#include "engine/properties/property_registry.h"
#include "data_access/user_paths.h"
#include "engine/window_pos.h"
#include "imaging/images/image.h"
#include "framework/resource_image.h"
#include "framework/widget_manager.h"
#include "gui_app_fixture.h"
#include "gui_skin_fixture.h"
#include "k/random.h"
#include "platform/window/keys.h"
#include "platform/os/module.h"
#include "platform/os/registry.h"
#include "resources/resource.h"
#include "support/tga_image.h"
#include "support/current_folder.h"
#include "support/env_var.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using korvo::engine::App;
using korvo::screens::Screen;
using korvo::screens::ScreenSystem;
using platform::os::Message;
using platform::os::MessageType;

// A test drives this application by hand: post queues a message and step runs one update at a
// chosen time. The journal is held by reference, so the vector must outlive the application.
struct TestApp : korvo::test::HeadlessApp {
    TestApp(const std::string& folder, std::vector<std::string>& journal) : HeadlessApp(folder), j(journal) {}
    bool should_quit() override { return quit; }
    // Both hooks write to the same journal, so the order of its lines is the order in which the
    // start-up called them.
    std::unique_ptr<ScreenSystem> create_screen_system() override
    {
        j.push_back("create_screen_system");
        return std::make_unique<ScreenSystem>();
    }
    void on_started() override
    {
        // The file is looked for at the moment of the call, so the line records whether it was
        // already on disk when on_started ran.
        j.push_back(std::string("on_started, application file ") +
                    (std::filesystem::exists(application_config_file()) ? "written" : "missing"));
    }
    void post(Message m) { window()->post_message(m); }
    // The clock moves first and the update runs after it, so UpdateApp sees exactly ms
    // milliseconds gone since the previous step. No real time passes, which makes the step lengths
    // exact.
    void step(int ms = 16)
    {
        clock += uint64_t(ms);
        UpdateApp();
    }
    std::vector<std::string>& j;
    bool quit = false;
};

struct CalcScreen : Screen {
    void on_calculate() override { ++calcs; }
    int calcs = 0;
};

// Everything an application changes for the process comes back.
struct AppFixture : ::testing::Test {
    // Declared first and so destroyed last: the members below point into this folder, and the
    // environment variable and the current folder are put back before it goes.
    korvo::test::TempDir dir;
    std::filesystem::path program = dir / "program";
    korvo::test::EnvVar data_home{"XDG_DATA_HOME", (dir / "home").string().c_str()};
    // The comma operator creates the program folder before CurrentFolder is handed its path. An
    // initialiser has no room for a statement of its own.
    korvo::test::CurrentFolder folder{(std::filesystem::create_directories(dir / "program"), dir / "program")};
    korvo::engine::PropertyManagerSelecterGuard selecter{korvo::engine::PropertyManagerSelecter::instance()};
    // This and the language are read while the members are initialised, before the constructor
    // body resets the globals, so they hold what the process had before the test.
    uint32_t random_state = korvo::Random::global().state();
    std::string language = korvo::engine::language();
    std::vector<std::string> journal;

    AppFixture() { reset_globals(); }
    // The reset comes first because it clears the language; setting the saved values before it
    // would lose that one again. The member guards put back their parts after this body has run.
    ~AppFixture() override
    {
        reset_globals();
        korvo::engine::set_language(language);
        korvo::Random::global().set_state(random_state);
    }
    // Tests that start more than one application in a row also call this between the runs, so that
    // a later run does not begin with the globals of an earlier one.
    static void reset_globals()
    {
        korvo::test::reset_app_globals();
        korvo::engine::set_language("");
    }
    // The check is EXPECT_TRUE because ASSERT_TRUE returns without a value and cannot stand in a
    // function that returns one. A failed Init is therefore reported and the test goes on with the
    // application.
    std::unique_ptr<TestApp> start()
    {
        auto app = std::make_unique<TestApp>(program.string(), journal);
        EXPECT_TRUE(app->Init());
        return app;
    }
    // A file that cannot be opened reads as an empty string, so a search in it finds nothing and
    // the calling check fails instead of crashing.
    std::string read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::path user_folder() const { return dir / "home" / "Korvo77" / "Hidden" / "korvo77"; }
};

using AppStart = AppFixture;

// The program folder may be given relative to the folder the program starts in; the
// application makes it the current folder, and its files stay where it was named.
TEST_F(AppStart, a_relative_program_folder_names_the_same_files_once_it_is_the_current_folder)
{
    // Resolved through any symbolic links, because the paths compared below come from the current
    // folder, which the system reports in resolved form.
    const std::filesystem::path program_folder = std::filesystem::canonical(program);
    struct Case {
        std::string folder;
    };
    const Case cases[] = {{"program"}, {"program/"}, {"./program/../program"}};
    for (const Case& c : cases) {
        // Constructing the application changes the current folder, so every case first goes back
        // to the parent; otherwise the second "program" would be looked for inside the first.
        korvo::test::CurrentFolder start_folder{dir.path()};
        std::vector<std::string> lines;
        TestApp app(c.folder, lines);
        // Joining an empty name adds the closing separator, which program_folder is expected to
        // carry for all three spellings.
        EXPECT_EQ((program_folder / "").string(), app.program_folder()) << c.folder;
        EXPECT_EQ((program_folder / "config" / "config.cfg.xml").string(), app.application_config_file())
            << c.folder;
        EXPECT_EQ(program_folder, std::filesystem::current_path()) << c.folder;
    }
    korvo::test::CurrentFolder start_folder{dir.path()};
    std::filesystem::create_directories(program / "config");
    {
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // Init reads it.
        std::ofstream(program / "config" / "config.cfg.xml") << "<root><app dt=\"0.05\"/></root>";
    }
    std::vector<std::string> lines;
    auto app = std::make_unique<TestApp>("program", lines);
    ASSERT_TRUE(app->Init());
    // 0.05 s is 50 ms. A file looked for in the wrong place would leave the default of 32 ms.
    EXPECT_EQ(50, app->frame_time()) << "the file in the named folder is read";
    // Applying the relative name a second time, after the folder has become the current one, would
    // give program/program.
    EXPECT_FALSE(std::filesystem::exists(program / "program")) << "nothing is written below the folder itself";
}

TEST_F(AppStart, reads_and_writes_its_files_in_order)
{
    // The program folder is empty at this point, so every value checked below is a default that
    // the start itself wrote out.
    auto app = start();
    EXPECT_EQ((std::vector<std::string>{"on_started, application file written", "create_screen_system"}), journal);

    const std::string app_file = read(program / "config" / "config.cfg.xml");
    // The step is held in single precision: the float nearest to 0.032 is 0.0320000015 at nine
    // significant digits, so a search for "0.032" followed by the closing quote would find
    // nothing.
    EXPECT_NE(std::string::npos, app_file.find("dt=\"0.0320000015\"")) << app_file;
    EXPECT_NE(std::string::npos, app_file.find("dt_fixed=\"false\""));
    EXPECT_NE(std::string::npos, app_file.find("mouse_hover_time=\"-1\""));
    EXPECT_NE(std::string::npos, app_file.find("save_window_pos=\"false\""));
    EXPECT_TRUE(std::filesystem::exists(user_folder() / "config" / "config_user.cfg.xml"))
        << "the user file is written at every start";

    const std::string publisher = read(program / "publisher" / "app.xml");
    EXPECT_NE(std::string::npos, publisher.find("language=\"en\"")) << publisher;
    EXPECT_NE(std::string::npos, publisher.find("publisher=\"korvo77\""));
    EXPECT_EQ("en", app->language());
    EXPECT_EQ("korvo77", app->publisher());

    EXPECT_EQ(32, app->frame_time()) << "0.032 s";
    EXPECT_TRUE(app->variable_step());
    EXPECT_TRUE(app->sleep_allowed());
    EXPECT_EQ("Software\\Korvo77\\Hidden", app->registry_key());
    ASSERT_NE(nullptr, app->screen_system());
    EXPECT_EQ(app.get(), korvo::engine::app());
    // The application has to be destroyed before the last check, since engine::app() names it for
    // as long as it lives.
    app.reset();
    EXPECT_EQ(nullptr, korvo::engine::app());
}

// A desktop's other programs share the processors: a main thread held to one of them
// would wait for it rather than for its own work.
TEST_F(AppStart, keeps_the_processors_the_system_gave_its_thread)
{
    // Process number 0 means the calling thread, so this reads the processor set of the thread
    // that also runs the application.
    const auto own_processors = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        sched_getaffinity(0, sizeof set, &set);
        return set;
    };
    // Taken before the start and compared twice, once after an update and once after the
    // application is gone, so a change made at any of these stages shows.
    const cpu_set_t given = own_processors();
    auto app = start();
    app->step();
    cpu_set_t running = own_processors();
    EXPECT_TRUE(CPU_EQUAL(&given, &running)) << CPU_COUNT(&running) << " of " << CPU_COUNT(&given);
    app.reset();
    cpu_set_t after = own_processors();
    EXPECT_TRUE(CPU_EQUAL(&given, &after));
}

TEST_F(AppStart, its_resource_cache_is_the_applications_while_it_lives)
{
    {
        // The inner block closes the stream, so the image is complete on disk before the
        // application asks for it.
        std::ofstream out(program / "tile.tga", std::ios::binary);
        out << korvo::test::solid_tga(4, 2, 0xFF00FF00u);
    }
    korvo::resources::ResourceManager outer;
    // The guard makes outer the current cache, which gives the last check a known cache to find
    // again. It is declared after outer and so lets go of it first.
    korvo::resources::ApplicationCacheGuard guard{&outer};
    {
        auto app = start();
        ASSERT_NE(nullptr, app->group_resource_manager());
        EXPECT_EQ(app->group_resource_manager(), korvo::resources::application_cache());
        const auto first = fw::image_resource("tile.tga");
        ASSERT_NE(nullptr, first);
        EXPECT_EQ(4, first->GetWidth());
        // Comparing the two results themselves, not their contents, is what shows that the second
        // request did not decode the file again.
        EXPECT_EQ(first, fw::image_resource("tile.tga")) << "the file is decoded once and kept";
    }
    EXPECT_EQ(&outer, korvo::resources::application_cache()) << "the cache before it comes back";
}

TEST_F(AppStart, each_test_application_starts_from_a_property_file_of_its_own)
{
    // A copy of the name, kept outside the block because the manager it comes from goes with the
    // first application.
    std::string first_file;
    {
        auto app = start();
        auto* common = korvo::engine::common_property_manager();
        ASSERT_NE(nullptr, common);
        first_file = common->file_name();
        // Declared after the application, so the holder is gone before the property manager it
        // refers to is shut down.
        korvo::properties::PropertyHolder holder(*common, "test/node");
        EXPECT_EQ(7, holder.get_int("value", 7)); // read, and so listed in the tree
    } // the application's going writes its property file
    // No reset_globals here: the second application has to get a fresh property file from its own
    // start, not from the fixture's cleaning.
    auto app = start();
    auto* common = korvo::engine::common_property_manager();
    ASSERT_NE(nullptr, common);
    EXPECT_NE(first_file, common->file_name());
    EXPECT_EQ(nullptr, common->properties("test/node")) << "nothing of the first application comes back";
    EXPECT_FALSE(std::filesystem::exists(first_file)) << "the first file went with its application";
}

TEST_F(AppStart, step_settings_come_from_the_application_file)
{
    // dt is in seconds and frame_time in whole milliseconds, never below 1: 0.05 gives 50, while 0
    // and 0.0004 (0.4 ms) both come out as 1. dt_fixed turns the variable step off; when it is
    // absent the step stays variable.
    struct Case {
        const char* app_line;
        int frame_time;
        bool variable;
    };
    const Case cases[] = {
        {"<app dt=\"0.05\" dt_fixed=\"1\"/>", 50, false},
        {"<app dt=\"0\"/>", 1, true},
        {"<app dt=\"0.0004\" dt_fixed=\"yes\"/>", 1, true}, // "yes" is not true
    };
    for (const Case& c : cases) {
        // The previous case's application ended with its loop body, so nothing of it can write
        // over the file made below.
        reset_globals();
        std::filesystem::create_directories(program / "config");
        std::ofstream(program / "config" / "config.cfg.xml") << "<root>" << c.app_line << "</root>";
        auto app = start();
        EXPECT_EQ(c.frame_time, app->frame_time()) << c.app_line;
        EXPECT_EQ(c.variable, app->variable_step()) << c.app_line;
    }
}

TEST_F(AppStart, the_seed_beside_the_program_stands_in_for_a_missing_user_file)
{
    // The user folder under the test's data home does not exist yet, which is what makes the start
    // turn to this seed.
    std::filesystem::create_directories(program / "config");
    std::ofstream(program / "config" / "config_user.cfg.xml") << "<root><sound volume=\"7\"/></root>";
    auto app = start();
    EXPECT_EQ(7, korvo::engine::user_config().get_int("sound/@volume", 0));
    korvo::engine::user_config().set_int("sound/@volume", 9);
    // Destroying the application writes the user configuration. The changed 9 is then looked for
    // in the user's folder, not in the seed beside the program.
    app.reset();
    const std::string user = read(user_folder() / "config" / "config_user.cfg.xml");
    EXPECT_NE(std::string::npos, user.find("volume=\"9\"")) << "saved again at shutdown";
}

// A user file cut short or garbled still gives the options read before the damage, the
// rest take their defaults; the file the start writes in its place does not replace the
// player's only copy unseen: it is logged and kept aside. A whole file is never set aside.
TEST_F(AppStart, a_damaged_user_file_is_kept_aside_and_what_it_held_before_the_damage_kept)
{
    // The first case cuts this text four characters into the second element, leaving <root><sound
    // volume="17"/><mus: the sound is complete and reads 17, the music is not and falls back to
    // -1.
    const std::string whole = "<root><sound volume=\"17\"/><music volume=\"23\"/></root>";
    struct Case {
        const char* what;
        std::string bytes;
        // The same -1 is passed to get_int as the default below, so an option that was not read
        // compares equal to it.
        int sound, music; // -1: not read
        bool kept_aside;
    };
    const Case cases[] = {
        {"cut short", whole.substr(0, whole.find("<music") + 4), 17, -1, true},
        {"garbled", "\x9c\x01\xfe<<root", -1, -1, true},
        {"empty", "", -1, -1, true},
        {"whole", whole, 17, 23, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the .bad file of the case before as well; the whole file, which comes last, must
        // find none.
        std::filesystem::remove_all(user_folder());
        std::filesystem::create_directories(user_folder() / "config");
        const std::filesystem::path file = user_folder() / "config" / "config_user.cfg.xml";
        // Written in binary so that the copy kept aside can be compared byte for byte.
        std::ofstream(file, std::ios::binary) << c.bytes;
        // Capturing begins before the start, because the user file is read, and its damage
        // reported, while the application initialises.
        korvo::test::LogCapture log;
        auto app = start();
        EXPECT_EQ(c.sound, korvo::engine::user_config().get_int("sound/@volume", -1));
        EXPECT_EQ(c.music, korvo::engine::user_config().get_int("music/@volume", -1));
        app.reset();
        // Looked at only after the application has gone, so neither the start nor the save at
        // shutdown may leave a .bad file for the whole case or remove one for the others.
        EXPECT_EQ(c.kept_aside, std::filesystem::exists(file.string() + ".bad"));
        if (c.kept_aside) {
            EXPECT_EQ(c.bytes, read(file.string() + ".bad"));
            EXPECT_NE(std::string::npos, log.text().find("is damaged")) << log.text();
        }
        EXPECT_TRUE(std::filesystem::exists(file)) << "the options are written again";
        reset_globals();
    }
}

TEST_F(AppStart, a_publisher_file_may_only_name_plain_folders)
{
    std::filesystem::create_directories(program / "publisher");
    // A name with steps to a parent folder is dropped whole, not trimmed: "../x" gives the default
    // "en" and not "x".
    std::ofstream(program / "publisher" / "app.xml") << "<root><app language=\"../x\" publisher=\"../../etc\"/></root>";
    auto app = start();
    EXPECT_EQ("en", app->language());
    EXPECT_EQ("korvo77", app->publisher());
}

// The playback's dialogs are drawn with what the skin names, the rest plainly.
TEST_F(AppStart, the_framework_dialogs_take_their_look_from_the_skin)
{
    // Init is not called: the look can be asked for without a started application, and the same
    // object answers differently once a skin exists.
    TestApp app(program.string(), journal);
    const auto plain = app.dialog_look();
    EXPECT_EQ(nullptr, plain.font) << "no skin: the framework's own font";
    EXPECT_EQ(nullptr, plain.image);
    {
        // The skin names a button image, NONE, that its resource list does not define, so one
        // lookup fails while the other two succeed.
        korvo::test::GuiSkin gui(R"(<framework><demo_dialog font="FONT_MAIN" image="FRAME" button_image="NONE"/></framework>)",
                                 "<menu/>",
                                 R"(<Resources id="Menu"><Font id="FONT_MAIN" path="data/fonts/main.txt"/>
  <Image id="FRAME" path="data/gui/frame"/></Resources>)");
        // The image is written only after the skin has been built, so the skin cannot have loaded
        // it earlier than the call below.
        gui.dir.write_file("data/gui/frame.tga", korvo::test::solid_tga(8, 8, 0xFF336699u));
        const auto look = app.dialog_look();
        ASSERT_NE(nullptr, look.font);
        EXPECT_EQ(gui.skin().font_no_throw("FONT_MAIN"), look.font);
        ASSERT_NE(nullptr, look.image);
        EXPECT_EQ(8, look.image->GetWidth());
        EXPECT_EQ(nullptr, look.button_image) << "a missing resource leaves the plain buttons";
    }
}

using AppLoop = AppFixture;

TEST_F(AppLoop, screen_changes_wait_for_the_next_step_and_should_quit_ends_the_loop)
{
    auto app = start();
    auto screen = std::make_shared<CalcScreen>();
    // The push is only queued, so the stack is still empty on the next line. The following step
    // puts the screen on the stack and calculates it in that same update, hence one calculation
    // after one step.
    app->screen_system()->push(screen);
    EXPECT_TRUE(app->screen_system()->stack_empty());
    app->step(20);
    ASSERT_EQ(screen, app->screen_system()->top());
    EXPECT_EQ(1, screen->calcs);
    EXPECT_EQ(20, app->step_ms());
    app->step(30);
    EXPECT_EQ(2, screen->calcs);
    EXPECT_EQ(30, app->step_ms());
    // Set before the loop is entered, and still one more update runs: the count goes from 2 to 3
    // before main_loop returns.
    app->quit = true;
    app->main_loop(); // returns after the step that saw should_quit
    EXPECT_TRUE(app->is_shutdown());
    EXPECT_EQ(3, screen->calcs);
}

TEST_F(AppLoop, an_inactive_window_throttles_after_five_seconds_and_activation_stops_it)
{
    auto app = start();
    Message active;
    active.type = MessageType::activate;
    active.active = true;
    // The window is made active first, so the later message is a real change from active to
    // inactive.
    app->post(active);
    app->step();
    // Later counts are compared with this one, so sleeps from the start do not matter.
    const int before = app->throttle_sleeps();
    Message inactive = active;
    inactive.active = false;
    app->post(inactive);
    app->step(16); // the inactive time counts from here
    // Five steps of 1000 ms bring the inactive time to exactly 5000 ms, which does not yet
    // throttle. The next two steps reach 5016 and 5032 ms, and each adds one sleep.
    for (int i = 0; i < 5; ++i)
        app->step(1000);
    EXPECT_EQ(before, app->throttle_sleeps()) << "full speed for the first 5000 ms";
    app->step(16);
    app->step(16);
    EXPECT_EQ(before + 2, app->throttle_sleeps()) << "then every update sleeps";
    app->post(active);
    app->step(16);
    app->step(16);
    EXPECT_EQ(before + 2, app->throttle_sleeps()) << "activation stops it at once";
    app->post(inactive);
    // Had the earlier 5032 ms been kept, this step would already sleep.
    app->step(1000);
    EXPECT_EQ(before + 2, app->throttle_sleeps()) << "the next deactivation counts from zero";
}

TEST_F(AppLoop, the_property_window_is_only_for_cheating_developers)
{
    // The stand-in module keeps a journal; this second handle to the same library reads it.
    std::filesystem::create_directories(dir / "modules");
    std::filesystem::copy_file(KORVO_PROPERTY_WND_TEST_MODULE, dir / "modules" / "property_wnd.so");
    // The file on disk ends in .so while the name asked for ends in .dll, so load_from has to turn
    // the one into the other.
    auto module = platform::os::Module::load_from((dir / "modules").string(), "property_wnd.dll");
    ASSERT_NE(nullptr, module);
    auto journal_of = module->function<std::vector<std::string>* (*)()>("property_wnd_journal");
    ASSERT_NE(nullptr, journal_of);
    // The vector lives inside the library. The module handle is declared before the applications
    // and outlives them, so the reference stays valid when an application lets go of its own
    // handle.
    std::vector<std::string>& calls = *journal_of();

    for (bool cheating : {false, true}) {
        reset_globals();
        // The library stays loaded through both passes, so the calls of the first would otherwise
        // still be listed in the second.
        calls.clear();
        std::filesystem::create_directories(program / "config");
        std::ofstream(program / "config" / "config.cfg.xml")
            << "<root><debug cheating=\"" << (cheating ? "1" : "0") << "\"/></root>";
        auto app = start();
        app->set_module_folder((dir / "modules").string());
        Message f9;
        f9.type = MessageType::key_down;
        // The function keys have consecutive codes, so eight past F1 is F9.
        f9.key = platform::os::vk::f1 + 8;
        app->post(f9);
        app->step();
        // A player's F9 does not even look for the module; a developer's shows its window.
        EXPECT_EQ(cheating, app->property_window_shown()) << cheating;
        // A second key-down, with no key-up between, is enough to hide the window again.
        app->post(f9);
        app->step();
        EXPECT_FALSE(app->property_window_shown()) << cheating;
        // The callback is set once, before the first show. The comparison is made while the
        // application still lives, so whatever it does to the module at shutdown is not in the
        // list.
        const std::vector<std::string> expected =
            cheating ? std::vector<std::string>{"set_callback", "show", "hide"} : std::vector<std::string>{};
        EXPECT_EQ(expected, calls) << "cheating " << cheating;
    }
}

TEST_F(AppLoop, a_close_request_waits_until_the_application_is_ready)
{
    struct NotReady : TestApp {
        using TestApp::TestApp;
        bool is_ready() override { return ready; }
        bool ready = false;
    };
    // Made by hand because start() can only build a plain TestApp.
    auto app = std::make_unique<NotReady>(program.string(), journal);
    ASSERT_TRUE(app->Init());
    Message close;
    close.type = MessageType::close;
    app->post(close);
    app->step();
    EXPECT_FALSE(app->is_shutdown());
    app->ready = true;
    // The request is posted a second time once the application is ready; the test does not rely on
    // the first one being remembered.
    app->post(close);
    app->step();
    EXPECT_TRUE(app->is_shutdown());
}

// A termination signal asks nobody: the application is told once and closes, ready or not.
TEST_F(AppLoop, a_quit_request_is_told_once_and_closes_even_before_the_application_is_ready)
{
    // The application is never ready and counts both kinds of request, so a quit treated like an
    // ordinary close would show as a call to on_close_request or as an application still running.
    struct Quitting : TestApp {
        using TestApp::TestApp;
        bool is_ready() override { return false; }
        bool on_close_request() override
        {
            ++close_requests;
            return false;
        }
        void on_quit_request() override { ++quit_requests; }
        int close_requests = 0;
        int quit_requests = 0;
    };
    auto app = std::make_unique<Quitting>(program.string(), journal);
    ASSERT_TRUE(app->Init());
    Message quit;
    quit.type = MessageType::quit;
    app->post(quit);
    app->step();
    EXPECT_EQ(1, app->quit_requests);
    EXPECT_EQ(0, app->close_requests);
    EXPECT_TRUE(app->is_shutdown());
}

TEST_F(AppLoop, a_replay_uses_the_recorded_step_settings)
{
    {
        std::filesystem::create_directories(program / "config");
        std::ofstream(program / "config" / "config.cfg.xml") << "<root><app dt=\"0.05\" dt_fixed=\"1\"/></root>";
        auto app = std::make_unique<TestApp>(program.string(), journal);
        // The command line has to be set before Init, which opens the recording. The surrounding
        // block then ends this application, so the recording is on disk before the second one
        // plays it.
        app->set_command_line({"-demofile", (dir / "run.dmo").string()});
        ASSERT_TRUE(app->Init());
        app->step(50);
    }
    reset_globals();
    auto app = std::make_unique<TestApp>(program.string(), journal);
    app->set_command_line({"-demofile", (dir / "run.dmo").string(), "-play"});
    ASSERT_TRUE(app->Init());
    EXPECT_EQ(50, app->frame_time()) << "the local file has the default 0.032";
    EXPECT_FALSE(app->variable_step());
}

// A menu-like screen: N opens another above it, B closes it. Every screen opened
// draws a number, so the run's random seed shows in the names too.
struct KeyedScreen : Screen {
    // Takes over the keys as they are now. A screen opened by N is created while N is still down;
    // starting from false it would take that same press for a new one and open another screen.
    KeyedScreen(App& a, std::vector<std::string>& j, std::string n) : app(a), journal(j), name(std::move(n))
    {
        n_was = app.widget_manager()->is_key_down('N');
        b_was = app.widget_manager()->is_key_down('B');
    }
    void on_calculate() override
    {
        const bool n = app.widget_manager()->is_key_down('N'), b = app.widget_manager()->is_key_down('B');
        // Only the change from up to down counts, and only on the top screen, so a key held over
        // several updates opens one screen.
        if (is_top() && n && !n_was) {
            // The name carries a random number, so a playback with another seed gives different
            // names even when the keys arrive at the right updates.
            auto next = std::make_shared<KeyedScreen>(app, journal, name + "/" + std::to_string(korvo::rand() % 100));
            app.screen_system()->push(next);
            journal.push_back(std::to_string(app.update_count()) + " open " + next->name);
        }
        // The size check keeps the root screen: B does nothing when it is the only one.
        if (is_top() && b && !b_was && app.screen_system()->stack().size() > 1) {
            // The pop is applied at the next step, so this object is still alive while the lines
            // below use its members.
            app.screen_system()->pop(this);
            journal.push_back(std::to_string(app.update_count()) + " close " + name);
        }
        // Stored on every call, top screen or not, as the state the next call compares with.
        n_was = n, b_was = b;
    }
    App& app;
    std::vector<std::string>& journal;
    std::string name;
    bool n_was = false, b_was = false;
};

TEST_F(AppLoop, a_recorded_run_plays_back_to_the_same_screens_at_the_same_updates)
{
    const std::string file = (dir / "run.dmo").string();
    // Declared outside the block because the screens write into it by reference and it is compared
    // after their application has gone.
    std::vector<std::string> recorded;
    {
        auto app = std::make_unique<TestApp>(program.string(), journal);
        app->set_command_line({"-demofile", file});
        ASSERT_TRUE(app->Init());
        app->screen_system()->push(std::make_shared<KeyedScreen>(*app, recorded, "root"));
        // Uneven step lengths, so that a playback which used its own timing would drift away from
        // the recorded updates.
        const int gaps[] = {16, 40, 12, 33, 16, 70, 16, 25, 16, 16, 20, 30, 16};
        // The step at which a key goes down (up at the next).
        const std::pair<int, int> presses[] = {{2, 'N'}, {5, 'N'}, {8, 'B'}, {10, 'N'}};
        for (int step = 0; step < int(std::size(gaps)); ++step) {
            // Each key goes down at its step and up at the next, so the presses do not overlap. N
            // at 2 and 5 opens two screens, B at 8 closes the upper one and N at 10 opens another:
            // four journal lines.
            for (const auto& [at, key] : presses) {
                Message m;
                m.key = key;
                m.type = step == at ? MessageType::key_down : MessageType::key_up;
                if (step == at || step == at + 1)
                    app->post(m);
            }
            app->step(gaps[step]);
        }
        // Clearing is a screen change too and needs the step after it, so the screens are gone
        // while the application they refer to is still there.
        app->screen_system()->clear();
        app->step();
    }
    // Without this, two empty lists would compare equal below and the test would pass with no
    // screen ever opened.
    ASSERT_GE(recorded.size(), 4u);
    reset_globals();
    std::vector<std::string> played;
    auto app = std::make_unique<TestApp>(program.string(), journal);
    app->set_command_line({"-demofile", file, "-play"});
    ASSERT_TRUE(app->Init());
    // Pushed before the first step, as in the recording; a root screen arriving later could miss a
    // recorded key or see it at another update.
    app->screen_system()->push(std::make_shared<KeyedScreen>(*app, played, "root"));
    // Other gaps, and live keys the playback does not take.
    for (int i = 0; i < 200 && app->playing(); ++i) {
        // No key-up follows. If the playback took live keys, this press would open a screen that
        // the recorded list does not have.
        if (i == 3) {
            Message m;
            m.type = MessageType::key_down;
            m.key = 'N';
            app->post(m);
        }
        // The 7 ms is none of the recorded lengths, so the updates can match only if the recorded
        // ones are used. The loop's limit of 200 ends the test if the playback never finishes.
        app->step(7);
    }
    EXPECT_EQ(recorded, played);
    app->screen_system()->clear();
    app->step();
}

TEST_F(AppLoop, shutdown_closes_the_screens_first_and_then_saves_what_they_left)
{
    struct Closing : Screen {
        explicit Closing(std::vector<std::string>& j) : order(j) {}
        // Looks at the application from inside the screen's destruction. The pointer is tested
        // before use, so a wrong shutdown order gives a readable "closed" instead of a crash.
        ~Closing() override
        {
            const App* a = korvo::engine::app();
            order.push_back(std::string("screen gone: window ") + (a && a->window() ? "open" : "closed") +
                            ", resources " + (korvo::engine::grm() ? "kept" : "gone"));
            // A value set this late reaches the user file only if that file is saved after the
            // screens have been destroyed.
            korvo::engine::user_config().set_int("test/@closed_at", 7);
        }
        std::vector<std::string>& order;
    };
    std::vector<std::string> order;
    {
        auto app = std::make_unique<TestApp>(program.string(), journal);
        app->set_command_line({"-demofile", (dir / "run.dmo").string()});
        ASSERT_TRUE(app->Init());
        // The screen system gets the only reference, so the destructor runs when the stack lets
        // the screen go. The step below is needed to move it from the queue onto the stack.
        app->screen_system()->push(std::make_shared<Closing>(order));
        app->step();
    }
    // Exactly one line is expected: the screen is destroyed once, with window and resources still
    // in place.
    EXPECT_EQ(std::vector<std::string>{"screen gone: window open, resources kept"}, order);
    const std::string user = read(user_folder() / "config" / "config_user.cfg.xml");
    EXPECT_NE(std::string::npos, user.find("closed_at=\"7\"")) << "the user file is saved after the screens";
    EXPECT_TRUE(std::filesystem::exists(dir / "run.dmo")) << "the recording is saved at the end";
    EXPECT_EQ(nullptr, korvo::engine::app());
}

TEST(WindowPosition, fits_the_work_area_keeping_the_client_aspect)
{
    using platform::os::Rect;
    // Rectangles are left, top, width, height. The borders, 1030 - 1024 = 6 and 800 - 768 = 32,
    // keep their size; only the client part is scaled.
    struct Case {
        const char* what;
        Rect work, outer;
        platform::os::Point client;
        Rect fitted;
    };
    // For the second case, width 800 leaves a client of 794, whose 4:3 height is 595; with the
    // border that is 627, centred at (1000 - 627) / 2 = 186. In the third that way gives 777, more
    // than 500, so height decides: 468 becomes 624 wide, 630 with the border, at left 185. The
    // last adds the work area's corner: 100 + (1000 - 896) / 2 = 152.
    const Case cases[] = {
        {"fits already: centred", {0, 0, 1920, 1040}, {0, 0, 1030, 800}, {1024, 768}, {445, 120, 1030, 800}},
        {"too wide", {0, 0, 800, 1000}, {0, 0, 1030, 800}, {1024, 768}, {0, 186, 800, 627}},
        {"too tall after the width fit", {0, 0, 1000, 500}, {0, 0, 1030, 800}, {1024, 768}, {185, 0, 630, 500}},
        {"a work area right of and below the origin", {100, 40, 1000, 700}, {0, 0, 1030, 800}, {1024, 768},
         {152, 40, 896, 700}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.fitted, korvo::engine::fit_to_work_area(c.work, c.outer, c.client)) << c.what;
}

TEST(WindowPosition, is_kept_per_aspect_and_never_off_the_screen)
{
    korvo::test::TempDir dir;
    platform::os::Registry registry((dir / "registry.xml").string());
    const std::string key = "Software\\Korvo77\\CommonParam\\AppPos\\3x4";
    EXPECT_TRUE(korvo::engine::save_window_position(registry, key, {120, 80, 1030, 800}));
    // Only the left and top are stored; the size is not, so the restoring call is given the
    // current window's rectangle.
    EXPECT_EQ("120; 80", registry.read_string(key, "").value_or(""));
    const auto back = korvo::engine::restored_window_position(registry, key, {0, 0, 1030, 800});
    // The result is optional and is dereferenced next, so the test must stop here if it is empty.
    ASSERT_TRUE(back);
    EXPECT_EQ((platform::os::Point{120, 80}), *back);

    EXPECT_FALSE(korvo::engine::save_window_position(registry, key, {5000, 0, 100, 100}));
    EXPECT_FALSE(korvo::engine::save_window_position(registry, key, {0, 2500, 100, 100}));
    // The left edge alone does not decide: -200 plus the width of 100 puts the right edge left of
    // the origin.
    EXPECT_FALSE(korvo::engine::save_window_position(registry, key, {-200, 0, 100, 100})) << "right edge at -100";
    // Written past save_window_position, which would refuse it, to show that restoring makes its
    // own check: -2000 + 1030 and -1500 + 800 are both negative.
    registry.write_string(key, "", "-2000; -1500");
    EXPECT_FALSE(korvo::engine::restored_window_position(registry, key, {0, 0, 1030, 800}))
        << "the whole window would lie left of and above the origin";
    registry.write_string(key, "", "junk");
    EXPECT_FALSE(korvo::engine::restored_window_position(registry, key, {0, 0, 1030, 800}));
    // Leading blanks and a negative number are accepted, as a window may lie partly off the left
    // edge.
    EXPECT_EQ((platform::os::Point{-5, 7}), korvo::engine::parse_window_position(" -5; 7").value());
}

TEST(PathLocalizer, points_data_paths_at_the_first_localised_folder)
{
    korvo::test::TempDir dir;
    // The localised folders are looked up relative to the current folder, so it has to be the
    // temporary one before any path is localised.
    korvo::test::CurrentFolder here(dir.path());
    // The two layouts are a folder beside data with the language in its name, and a folder inside
    // data named after the language. Italian gets neither.
    std::filesystem::create_directories(dir / "data_de");
    std::filesystem::create_directories(dir / "data" / "fr");
    korvo::engine::PathLocalizer de("de"), fr("fr"), it("it");
    EXPECT_EQ("data_de/gui/a.png", de.localize("data/gui/a.png"));
    // Only the beginning up to the first separator is replaced; the later backslash stays as it
    // was.
    EXPECT_EQ("data_de/gui\\a.png", de.localize("data\\gui\\a.png"));
    EXPECT_EQ("data/fr/gui/a.png", fr.localize("data/gui/a.png"));
    EXPECT_EQ("Data/gui/a.png", fr.localize("Data/gui/a.png")) << "the search is exact";
    EXPECT_EQ("data/gui/a.png", it.localize("data/gui/a.png")) << "no folder: unchanged";
    // In turn: data further down the path, data after another folder with mixed separators, an
    // absolute path, and a name that merely starts with the letters data.
    for (const char* outside : {"mods/data/gui/a.png", "gui/data\\a.png", "/home/data/a.png", "datagui/a.png"})
        EXPECT_EQ(outside, de.localize(outside)) << "only paths that begin with the data folder move";
}

TEST(AppWindowKey, wide_sizes_have_their_own_position)
{
    struct Case {
        int w, h;
        bool wide;
    };
    // The first two sizes are exactly 4:3. 1280x1024 is 5:4, narrower than 4:3, and still counts
    // as wide, so the test is for a different aspect and not for a broader one.
    const Case cases[] = {{1024, 768, false}, {1600, 1200, false}, {1280, 1024, true}, {1280, 720, true}};
    for (const Case& c : cases) {
        fw::AppBase base;
        base.set_logical_size(c.w, c.h);
        EXPECT_EQ(c.wide, base.is_widescreen()) << c.w << "x" << c.h;
    }
}

TEST_F(AppLoop, a_window_made_again_places_every_screen_again_in_the_new_logical_size)
{
    // This application ties its screen system to the widget manager, which therefore must already
    // exist when create_screen_system is called.
    struct BoundApp : TestApp {
        using TestApp::TestApp;
        std::unique_ptr<ScreenSystem> create_screen_system() override
        {
            return std::make_unique<korvo::engine::ScreenSystem>(*widget_manager());
        }
    };
    struct PlacedScreen : korvo::engine::BasicScreen {
        explicit PlacedScreen(App& a) : app(a) {}
        void place_control() override
        {
            // The width is noted before the base class places the controls, so each entry is the
            // logical size that this placement was given.
            sizes.push_back(app.logical_width());
            BasicScreen::place_control();
        }
        App& app;
        std::vector<int> sizes;
    };
    auto app = std::make_unique<BoundApp>(program.string(), journal);
    ASSERT_TRUE(app->Init());
    auto lower = std::make_shared<PlacedScreen>(*app);
    auto upper = std::make_shared<PlacedScreen>(*app);
    app->screen_system()->push(lower);
    app->screen_system()->push(upper);
    app->step();
    // Opening the screens has already placed them; the lists are emptied so that only placements
    // caused by the new window are counted.
    lower->sizes.clear();
    upper->sizes.clear();
    app->set_view_size(800, 600);
    // The size set above and this toggle together lead to one placement per screen, with the new
    // width of 800, and the covered lower screen gets it as well as the top one.
    app->ToggleNarrowedView();
    EXPECT_EQ(std::vector<int>{800}, lower->sizes);
    EXPECT_EQ(std::vector<int>{800}, upper->sizes);
    // Toggling back makes the window again, so a second entry follows. It is compared with the
    // width the application reports now, not with a fixed number.
    app->ToggleNarrowedView();
    EXPECT_EQ((std::vector<int>{800, app->logical_width()}), upper->sizes);
    // The screens hold a reference to the application, so they are removed, with the step that
    // applies the change, before it is destroyed.
    app->screen_system()->clear();
    app->step();
}

} // namespace

// The game from its first screen to a level, as a person meets it: the logo ends on a
// click, the first start asks for the player's name, the menu's Play (Enter) opens the
// campaign, whose first level loads behind its loading screen with its objects; a level
// whose mission completes shows the complete screen, whose continue leads to the first
// level's mini-game and, once it is solved, to the next level.
#include "engine/gui_app_fixture.h"
#include "engine/properties/property_registry.h"
#include "game/Core/campaign/profiles.h"
#include "game/Core/campaign/session.h"
#include "game/level/game_desktop.h"
#include "game/flow/level_complete_screen.h"
#include "engine/gui/screen_control.h"
#include "game/flow/minigame_host/minigame_screen.h"
#include "game/minigames/puzzle_rotation/puzzle_rotation.h"
#include "game/level/game_screen.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/tasklist/mission.h"
#include "game/logic/tasklist/task_list.h"
#include "game/logic/tasklist/task_list_analysis.h"
#include "choices/level_choices.h"
#include "game/menu/menu_screens.h"
#include "game/shell/game_app.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/session_controller.h"
#include "k/random.h"
#include "platform/window/keys.h"
#include "platform/window/window.h"
#include "support/current_folder.h"
#include "support/env_var.h"
#include "support/sample_data_links.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>

namespace {

namespace fs = std::filesystem;
namespace gui = korvo::game::gui;
using platform::os::Message;
using platform::os::MessageType;

struct ScriptedGame : korvo::game::GameApp {
    explicit ScriptedGame(const std::string& root) : GameApp(root)
    {
        m_command_line = {"-norecord"};
        set_clock([clock = m_clock] { return *clock; }, [clock = m_clock](int ms) { *clock += std::uint64_t(ms); });
    }
    void AlreadyRunning() override {}
    void step()
    {
        *m_clock += 16;
        UpdateApp();
    }
    bool step_until(const std::function<bool()>& done, int limit)
    {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            step();
        }
        return done();
    }
    void post(Message m) { window()->post_message(m); }
    void key(int key)
    {
        Message down;
        down.type = MessageType::key_down;
        down.key = key;
        post(down);
        Message up = down;
        up.type = MessageType::key_up;
        post(up);
        step();
    }
    void click(int x, int y)
    {
        for (MessageType type : {MessageType::mouse_move, MessageType::button_down, MessageType::button_up}) {
            Message m;
            m.type = type;
            m.client = m.position = {x, y};
            if (type != MessageType::mouse_move) {
                m.button = platform::os::MouseButton::left;
                m.clicks = 1;
                m.key_state = type == MessageType::button_down ? platform::os::key_state::left_button : 0;
            }
            post(m);
            step();
        }
    }
    void type(const std::string& text)
    {
        for (char c : text) {
            Message m;
            m.type = MessageType::character;
            m.character = std::uint16_t(c);
            post(m);
        }
        step();
    }
    template <class Screen>
    Screen* top() const
    {
        gui::ScreenSystem* screens = game_screen_system();
        return screens && !screens->stack().empty() ? dynamic_cast<Screen*>(screens->stack().back().get()) : nullptr;
    }
    std::shared_ptr<std::uint64_t> m_clock = std::make_shared<std::uint64_t>(100000);
};

// The screens on the stack, bottom first, for a failure's message.
std::string stack_names(const ScriptedGame& app)
{
    std::string names;
    for (const auto& screen : app.game_screen_system()->stack()) {
        names += typeid(*screen).name();
        if (auto* level = dynamic_cast<gui::GameScreen*>(screen.get()))
            names += "(" + level->data().level()->level_name + ")";
        names += " ";
    }
    return names;
}

class GameRun : public ::testing::Test {
protected:
    GameRun()
    {
        korvo::test::link_sample_data(fs::path(SAMPLE_DATA_ROOT) / "data", program / "data");
        if (fs::exists(fs::path(SAMPLE_DATA_ROOT) / "fsdata"))
            fs::create_directory_symlink(fs::path(SAMPLE_DATA_ROOT) / "fsdata", program / "fsdata");
        korvo::test::reset_app_globals();
        korvo::game::menu::install_game_screens();
        korvo::game::menu::MainMenuScreen::reset_debug_start_for_tests();
    }
    ~GameRun() override
    {
        gui::set_main_menu_maker({});
        korvo::test::reset_app_globals();
        korvo::Random::global().set_state(random_state);
    }

    korvo::test::TempDir dir, home;
    fs::path program = (fs::create_directories(dir / "program"), dir / "program");
    korvo::test::EnvVar video{"SDL_VIDEODRIVER", "offscreen"};
    korvo::test::EnvVar audio{"SDL_AUDIODRIVER", "dummy"};
    korvo::test::EnvVar data_home{"XDG_DATA_HOME", home.str().c_str()};
    korvo::test::CurrentFolder folder{fs::current_path()};
    korvo::engine::PropertyManagerSelecterGuard selecter{korvo::engine::PropertyManagerSelecter::instance()};
    std::uint32_t random_state = korvo::Random::global().state();
};

TEST_F(GameRun, FromTheLogoThroughTheFirstPlayersNameToALevelAndOnToTheNext)
{
    auto app = std::make_unique<ScriptedGame>(program.string());
    ASSERT_TRUE(app->Init());
    ASSERT_TRUE(app->step_until([&] { return app->game_screen_system()->stack().size() >= 2; }, 200));
    // The logo ends on a click; the menu then asks for the first player.
    ASSERT_TRUE(app->step_until(
        [&] {
            if (app->top<korvo::game::menu::NewPlayerScreen>())
                return true;
            app->click(512, 384);
            return false;
        },
        400));
    app->type("Ann");
    app->key(platform::os::vk::enter);
    ASSERT_TRUE(app->step_until([&] { return app->top<korvo::game::menu::MainMenuScreen>() != nullptr; }, 200));
    ASSERT_TRUE(gui::session_controller()->session().has_current_profile());
    EXPECT_EQ(gui::session_controller()->session().current_profile()->name(), "Ann");

    // Play: the campaign's first level opens behind its loading screen.
    app->key(platform::os::vk::enter);
    ASSERT_TRUE(app->step_until(
        [&] {
            auto* level = app->top<gui::GameScreen>();
            return level && level->desktop() && !level->desktop()->game().objs().empty();
        },
        2000))
        << "the first level's screen with its objects";
    for (int i = 0; i < 60; ++i)
        app->step();
    auto* first = app->top<gui::GameScreen>();
    ASSERT_NE(nullptr, first) << "the level stays up";
    const std::string first_level = first->data().level()->level_name;

    // A wanted object on show, clicked through the window on its visible pixels, is taken.
    korvo::game::logic::Game& game = first->desktop()->game();
    ASSERT_TRUE(game.task_list()) << "the level has its task list";
    std::shared_ptr<korvo::game::logic::MaterialObj> wanted;
    std::optional<korvo::math::Point2F> at;
    for (std::uint32_t index : korvo::game::headless::shown_elements(*game.task_list()))
        for (const auto& variant : korvo::game::logic::objs_for_task_element(game, *game.task_list(), index, true))
            if (!wanted && !variant.empty())
                // Above the HUD's panel at the bottom of the window.
                if (auto point = korvo::game::headless::click_point(game, variant.front().first); point && point->y < 480) {
                    at = point;
                    wanted = variant.front().first;
                }
    ASSERT_TRUE(wanted && at) << "the level shows an object to find where it can be clicked";
    const std::uint32_t left = game.task_list()->num_not_expired_elements();
    app->click(static_cast<int>(at->x), static_cast<int>(at->y));
    for (int i = 0; i < 30; ++i)
        app->step();
    EXPECT_LT(game.task_list()->num_not_expired_elements(), left) << "clicked at " << at->x << "," << at->y;

    // The mission completes (as when the last wanted object is taken) through the
    // developer's complete key, which does not wait for the task cells still on show: the
    // complete screen shows, its continue leaves the level and the campaign opens the next one.
    first->desktop()->set_complete_allowed();
    first->desktop()->game().mission()->do_complete();
    ASSERT_TRUE(app->step_until([&] { return app->top<gui::LevelCompleteScreen>() != nullptr; }, 2000)) << stack_names(*app);
    app->top<gui::LevelCompleteScreen>()->click("continue");

    // The first level's next action is its rotation puzzle. The clicks that turn its tiles
    // are the flow bot test's; here every tile is put right through the game (this run's
    // window cursor stops short of the board's right and bottom tiles), the host notices
    // the win, and the complete screen's Enter goes on.
    ASSERT_TRUE(app->step_until(
        [&] {
            auto* host = app->top<gui::MiniGameScreen>();
            return host && host->is_active() && host->mini_game();
        },
        2000))
        << "the first level's mini-game: " << stack_names(*app);
    auto* host = app->top<gui::MiniGameScreen>();
    auto* puzzle = dynamic_cast<korvo::puzzle_rotation::PuzzleRotation*>(host->mini_game());
    ASSERT_NE(nullptr, puzzle);
    ASSERT_FALSE(puzzle->elements().empty());
    for (const auto& tile : puzzle->elements())
        tile->set_rotation(0);
    ASSERT_TRUE(app->step_until([&] { return app->top<gui::MiniGameCompleteScreen>() != nullptr; }, 200))
        << "the solved puzzle's complete screen: " << stack_names(*app);
    app->key(platform::os::vk::enter);

    ASSERT_TRUE(app->step_until(
        [&] {
            auto* level = app->top<gui::GameScreen>();
            return level && level->data().level()->level_name != first_level && level->desktop() &&
                   !level->desktop()->game().objs().empty();
        },
        2000))
        << "the campaign's next level after " << first_level << ": " << stack_names(*app);
    bool results_saved = false;
    for (const auto& entry : fs::recursive_directory_iterator(home.path()))
        results_saved = results_saved || entry.path().filename() == "results.bin";
    EXPECT_TRUE(results_saved);
}

} // namespace

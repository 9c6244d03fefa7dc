#pragma once
// The game as the level-screen benchmarks run it: the sample program started afresh
// with a player logged in, stepped a frame at a time on a clock of its own, and level
// screens loaded to their first frame and left again, as the campaign map does.
//
//   auto game = korvo::bench::start_level_game(root);
//   int steps = 0;
//   korvo::bench::load_level_screen(*game, "garden/images", steps);
//   korvo::bench::leave_level_screen(*game, "garden/images");
#include "framework/d3d_interface.h"
#include "platform/d3d9/backend.h"
#include "game/core/campaign/level_actions.h"
#include "game/core/campaign/profiles.h"
#include "game/core/campaign/session.h"
#include "game/flow/empty_screen.h"
#include "game/level/game_desktop.h"
#include "game/level/game_screen.h"
#include "game/shell/game_app.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/screen_data.h"
#include "game/shell/screen_factory.h"
#include "game/shell/session_controller.h"
#include "sample_program.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace korvo::bench {

struct SteppedGame : korvo::game::shell::GameApp {
    explicit SteppedGame(const std::string& root) : GameApp(root)
    {
        set_command_line({"-norecord"});
        set_force_windowed(true);
        set_clock([c = clock] { return *c; }, [c = clock](int ms) { *c += std::uint64_t(ms); });
    }
    void AlreadyRunning() override {}
    void step()
    {
        *clock += 16;
        UpdateApp();
    }
    // The level on top, or under the overlay of a lesson the level showed at once (one of
    // the candle set's, when a piece of it is among the level's objects).
    korvo::game::level::GameScreen* level_on_top() const
    {
        korvo::game::shell::ScreenSystem* screens = game_screen_system();
        if (!screens || screens->stack().empty())
            return nullptr;
        const auto& stack = screens->stack();
        std::size_t at = stack.size() - 1;
        if (at > 0 && lesson_on_top())
            --at;
        return dynamic_cast<korvo::game::level::GameScreen*>(stack[at].get());
    }
    bool lesson_on_top() const
    {
        korvo::game::shell::ScreenSystem* screens = game_screen_system();
        return screens && !screens->stack().empty() &&
               dynamic_cast<korvo::game::flow::EmptyScreen*>(screens->stack().back().get()) != nullptr;
    }
    std::shared_ptr<std::uint64_t> clock = std::make_shared<std::uint64_t>(100000);
};

// One level of each scene of the sample campaign, by the campaign's file names.
inline constexpr const char* sample_scene_levels[] = {"garden/images", "kitchen/keys", "study/titles"};

// A game started afresh, with a player logged in: nothing of a level is cached yet.
inline std::unique_ptr<SteppedGame> start_level_game(const std::filesystem::path& root)
{
    namespace core = korvo::game::core;
    reset_engine_globals();
    auto game = std::make_unique<SteppedGame>(root.string());
    if (!game->Init())
        return nullptr;
    // A player spends seconds on the menus before a level: the device's warming begins
    // about a second in and, at its slowest pace (an empty shader cache), warms one set
    // of states a frame. That is the menu's work, not a level load's.
    for (unsigned i = 0; i < platform::d3d9::gl_warming_over_by_present; ++i)
        game->step();
    // The images start-up decoded wait some frames unpacked before they are packed: the
    // game steps on until they are packed, for the same reason.
    if (const fw::D3DInterface* renderer = game->renderer())
        for (int i = 0; i < 200 && renderer->deferred_purge_count() > 0; ++i)
            game->step();
    core::Session& session = korvo::game::shell::session_controller()->session();
    auto player = std::make_shared<core::Profile>("Bench");
    session.profiles().add(player);
    session.set_current_profile(player);
    return game;
}

// Loads the level's screen to its first frame drawn on top; false when it never came.
// `steps` is the frames the load took.
inline bool load_level_screen(SteppedGame& game, const std::string& name, int& steps)
{
    namespace gui = korvo::game::gui;
    namespace shell = korvo::game::shell;
    auto level = std::make_shared<shell::LevelPath>(
        shell::LevelPath{{}, korvo::game::core::level_file_path(name), name});
    auto data = std::make_shared<shell::GameScreenData>(std::move(level));
    const shell::ScreenPtr screen = shell::screens_background_creator().create_screen(data);
    if (!screen)
        return false;
    shell::push_screen(screen);
    for (int i = 0; i < 5000; ++i) {
        steps = i + 1;
        const std::int32_t drawn = game.draw_count();
        game.step();
        korvo::game::level::GameScreen* shown = game.level_on_top();
        if (shown && shown->desktop() && shown->desktop()->level_started()) {
            // A step updates and then draws: the step that started the level drew its
            // first frame, unless it drew nothing, when that frame is the next one drawn.
            for (int more = 0; more < 10 && game.draw_count() == drawn; ++more, ++steps)
                game.step();
            return game.draw_count() != drawn;
        }
    }
    return false;
}

// Back to the screen below; the level's saved game goes, so each load begins anew.
inline void leave_level_screen(SteppedGame& game, const std::string& name)
{
    // A lesson's overlay goes first.
    if (game.lesson_on_top() && game.level_on_top()) {
        korvo::game::shell::pop_screen();
        for (int i = 0; i < 100 && game.lesson_on_top(); ++i)
            game.step();
    }
    korvo::game::shell::pop_screen();
    for (int i = 0; i < 100 && game.level_on_top(); ++i)
        game.step();
    korvo::game::shell::session_controller()->session().remove_saved_game(korvo::StrDup(name.c_str()));
}

} // namespace korvo::bench

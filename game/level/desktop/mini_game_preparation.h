#pragma once
// The level's own road into a mini-game: an object, a task or a reaction sends the
// run-mini-game action; the preparation builds the mini-game screen from the game's type
// name and id, has the desktop show it over the level and hold the level's game while it
// is up. A won game reports true to whoever sent the action, a closed one false; the
// level goes on once the screen has left.
//
// Before that the logic may announce a mini-game (or a story dialog) to come: its screen
// data is registered with the application's screen creator, and when the announcement
// asks to keep it, listed here until its game runs or the level is reset, which
// withdraws what is still listed.
//
//   MiniGamePreparation mini(host);   // host: the desktop, or a test's stand-in
//   mini.preload_mini_game(action);   // game_action_load_mini_game
//   mini.run_mini_game(action);       // game_action_run_mini_game; others are ignored
//   mini.cancel_preloaded();          // the level's reset
#include "k/vitality.h"

#include <memory>
#include <vector>

namespace korvo::screens {
class Screen;
}

namespace korvo::game::logic {
class GameAction;
}

namespace korvo::game::shell {
class ScreenDataBasic;
}

namespace korvo::game::level {

// What the preparation is given by the desktop whose level runs the mini-game.
class MiniGameHost {
public:
    virtual ~MiniGameHost() = default;
    // Shows the mini-game's screen over the level.
    virtual void show_mini_game_screen(const std::shared_ptr<screens::Screen>& screen) = 0;
    // The level's game waits while the mini-game is up and goes on once its screen has left.
    virtual void hold_level_game() = 0;
    virtual void release_level_game() = 0;
};

class MiniGamePreparation {
public:
    explicit MiniGamePreparation(MiniGameHost& host) : m_host(host) {}

    void run_mini_game(const logic::GameAction& action);
    // Action 5 (a mini-game to come) and action 80 (a story dialog to come).
    void preload_mini_game(const logic::GameAction& action);
    void preload_dialog(const logic::GameAction& action);

    // The announcements kept, in no particular order.
    const std::vector<std::shared_ptr<shell::ScreenDataBasic>>& preloaded_mini_games() const { return m_preloaded; }
    // One entry equal to the data leaves the list (the last takes its place); none: nothing.
    void take_preloaded_mini_game(const shell::ScreenDataBasic& data);
    // Every kept announcement is withdrawn from the application's creator and the list emptied.
    void cancel_preloaded();

private:
    MiniGameHost& m_host;
    std::vector<std::shared_ptr<shell::ScreenDataBasic>> m_preloaded;
    // The mini-game's screen may outlive the desktop (the application closing under it):
    // its notifies ask this first.
    VitalityInformer m_alive;
};

} // namespace korvo::game::level

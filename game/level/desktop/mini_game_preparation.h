#pragma once
// The level's own road into a mini-game: an object, a task or a reaction sends the
// run-mini-game action; the preparation builds the mini-game screen from the game's type
// name and id, has the desktop show it over the level and hold the level's game while it
// is up. A won game reports true to whoever sent the action, a closed one false; the
// level goes on once the screen has left.
//
//   MiniGamePreparation mini(host);   // host: the desktop, or a test's stand-in
//   mini.run_mini_game(action);       // game_action_run_mini_game; others are ignored
#include "k/vitality.h"

#include <memory>

namespace korvo::screens {
class Screen;
}

namespace korvo::game::logic {
class GameAction;
}

namespace korvo::game::gui {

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

private:
    MiniGameHost& m_host;
    // The mini-game's screen may outlive the desktop (the application closing under it):
    // its notifies ask this first.
    VitalityInformer m_alive;
};

} // namespace korvo::game::gui

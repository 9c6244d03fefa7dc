// The level's own road into a mini-game: an object, a task or a reaction sends the
// run-mini-game action; the desktop builds the mini-game screen from the game's type
// name and id, pushes it over the level and holds the level's game while it is up. A
// won game reports true to whoever sent the action, a closed one false; the level goes
// on once the screen has left.
#include "game/level/game_desktop.h"

#include "game/flow/minigame_host/minigame_screen.h"
#include "game/flow/minigame_host/minigame_screen_data.h"
#include "game/logic/objects/game_action.h"
#include "game/shell/screen_factory.h"
#include "game/shell/session_controller.h"
#include "k/log.h"

#include <exception>

namespace korvo::game::gui {

namespace {

LogChannel log_desktop_mini("game.desktop.mini_game", log_kind_info);

} // namespace

void GameDesktop::run_mini_game(const logic::GameAction& action)
{
    // The load action only announces a game to come; its screen is made when it runs.
    if (action.id() != logic::game_action_run_mini_game)
        return;
    const auto* data = action.data<logic::GameActionRunMiniGame>();
    if (!soft_check(data != nullptr, "data"))
        return;
    ScreenPtr screen;
    try {
        screen = screens_background_creator().create_screen(
            make_mini_game_screen_data(data->mini_game_type, data->mini_game_id));
    } catch (const std::exception& e) {
        // A type name no game answers to: no screen, and the level plays on.
        log_desktop_mini.entry() << "the mini-game " << data->mini_game_id << " (" << data->mini_game_type
                                 << ") cannot be made: " << e.what() << std::endl;
        return;
    }
    auto* host = dynamic_cast<MiniGameScreen*>(screen.get());
    if (!soft_check(host != nullptr, "screen")) {
        log_desktop_mini.entry() << "the mini-game " << data->mini_game_id << " cannot be shown" << std::endl;
        return;
    }
    // The screen may outlive the desktop (the application closing under it): every
    // notify asks first whether the desktop still stands.
    const VitalityInformer::Token alive = vitality();
    const std::function<void(bool)> done = data->on_complete;
    auto report = [alive, done](bool won) {
        if (*alive && done)
            done(won);
    };
    host->set_complete_notify([report] { report(true); });
    host->set_close_notify([report] { report(false); });
    host->set_remove_notify([this, alive] {
        if (*alive)
            game_release();
    });
    push_modal_screen(screen);
    game_retain();
}

} // namespace korvo::game::gui

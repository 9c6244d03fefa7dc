// The level's own road into a mini-game: the screen is made from the action's type name
// and id; a type no game answers to makes none, and the level plays on.
#include "game/level/desktop/mini_game_preparation.h"

#include "game/flow/minigame_host/minigame_screen.h"
#include "game/flow/minigame_host/minigame_screen_data.h"
#include "game/logic/objects/game_action.h"
#include "game/shell/screen_factory.h"
#include "k/log.h"

#include <exception>
#include <functional>

namespace korvo::game::gui {

namespace {

LogChannel log_desktop_mini("game.desktop.mini_game", log_kind_info);

} // namespace

void MiniGamePreparation::run_mini_game(const logic::GameAction& action)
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
        log_desktop_mini.entry() << "the mini-game " << data->mini_game_id << " (" << data->mini_game_type
                                 << ") cannot be made: " << e.what() << std::endl;
        return;
    }
    auto* host = dynamic_cast<MiniGameScreen*>(screen.get());
    if (!soft_check(host != nullptr, "screen")) {
        log_desktop_mini.entry() << "the mini-game " << data->mini_game_id << " cannot be shown" << std::endl;
        return;
    }
    const VitalityInformer::Token alive = m_alive.vitality();
    const std::function<void(bool)> done = data->on_complete;
    auto report = [alive, done](bool won) {
        if (*alive && done)
            done(won);
    };
    host->set_complete_notify([report] { report(true); });
    host->set_close_notify([report] { report(false); });
    host->set_remove_notify([this, alive] {
        if (*alive)
            m_host.release_level_game();
    });
    m_host.show_mini_game_screen(screen);
    m_host.hold_level_game();
}

} // namespace korvo::game::gui

// The level's own road into a mini-game: the screen is made from the action's type name
// and id; a type no game answers to makes none, and the level plays on.
#include "game/level/desktop/mini_game_preparation.h"

#include "game/flow/minigame_host/minigame_screen.h"
#include "game/flow/minigame_host/minigame_screen_data.h"
#include "game/logic/objects/game_action.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/screen_data.h"
#include "game/shell/screen_factory.h"
#include "k/log.h"

#include <exception>
#include <functional>

namespace korvo::game::level {

using flow::make_mini_game_screen_data;

namespace {

LogChannel log_desktop_mini("game.desktop.mini_game", log_kind_info);

} // namespace

// An announcement only prepares: another action's id, missing data, a factory that throws or one
// that returns no screen data all end the call with nothing started and nothing listed.
void MiniGamePreparation::preload_mini_game(const logic::GameAction& action)
{
    if (action.id() != logic::game_action_load_mini_game)
        return;
    const auto* data = action.data<logic::GameActionLoadMiniGame>();
    if (!soft_check(data != nullptr, "data"))
        return;
    std::shared_ptr<shell::ScreenDataBasic> screen_data;
    try {
        screen_data = make_mini_game_screen_data(data->mini_game_type, data->mini_game_id);
    } catch (const std::exception& e) {
        log_desktop_mini.entry() << "the mini-game " << data->mini_game_id << " (" << data->mini_game_type
                                 << ") cannot be prepared: " << e.what() << std::endl;
        return;
    }
    if (!screen_data)
        return;
    shell::screens_background_creator().start_screen_creation(screen_data);
    // The screen data goes to the creator first, because the move into the list empties the local
    // pointer. With a flag of 0 the creation is started but not listed, so cancel_preloaded will
    // not withdraw it.
    if (data->flag != 0)
        m_preloaded.push_back(std::move(screen_data));
}

void MiniGamePreparation::preload_dialog(const logic::GameAction& action)
{
    if (action.id() != logic::game_action_load_dialog)
        return;
    const auto* data = action.data<logic::GameActionData_LoadDialog>();
    if (!soft_check(data != nullptr, "data"))
        return;
    auto screen_data = std::make_shared<shell::DialogScreenData>(shell::screen_system(), shell::GameScreenData::start_dialog_skin,
                                                          data->dialog_id, 0);
    shell::screens_background_creator().start_screen_creation(screen_data);
    if (data->keep)
        m_preloaded.push_back(std::move(screen_data));
}

void MiniGamePreparation::take_preloaded_mini_game(const shell::ScreenDataBasic& data)
{
    for (std::size_t i = 0; i < m_preloaded.size(); ++i)
        if (m_preloaded[i] && m_preloaded[i]->is_equal(data)) {
            // The last entry fills the gap, so nothing is shifted: taking A from [A, B, C] leaves
            // [C, B]. A match that is already last is moved onto itself, which shared_ptr allows,
            // and then popped.
            m_preloaded[i] = std::move(m_preloaded.back());
            m_preloaded.pop_back();
            return;
        }
}

void MiniGamePreparation::cancel_preloaded()
{
    for (const auto& data : m_preloaded)
        shell::screens_background_creator().cancel_screen_creation(data);
    m_preloaded.clear();
}

void MiniGamePreparation::run_mini_game(const logic::GameAction& action)
{
    if (action.id() != logic::game_action_run_mini_game)
        return;
    const auto* data = action.data<logic::GameActionRunMiniGame>();
    if (!soft_check(data != nullptr, "data"))
        return;
    shell::ScreenPtr screen;
    std::shared_ptr<shell::ScreenDataBasic> screen_data;
    try {
        screen_data = make_mini_game_screen_data(data->mini_game_type, data->mini_game_id);
        // Both steps stand inside the try, so a failure in either is logged and returns before the
        // level is held or the screen shown. The announcement then stays listed until
        // cancel_preloaded.
        screen = shell::screens_background_creator().create_screen(screen_data);
    } catch (const std::exception& e) {
        log_desktop_mini.entry() << "the mini-game " << data->mini_game_id << " (" << data->mini_game_type
                                 << ") cannot be made: " << e.what() << std::endl;
        return;
    }
    // The notifies below exist only on MiniGameScreen, so a null screen or one of another type is
    // refused here, while the level's game is still running.
    auto* host = dynamic_cast<flow::MiniGameScreen*>(screen.get());
    if (!soft_check(host != nullptr, "screen")) {
        log_desktop_mini.entry() << "the mini-game " << data->mini_game_id << " cannot be shown" << std::endl;
        return;
    }
    // The token and the completion function are copied into the notifies, as these run after this
    // call has returned and the action's data may be gone by then.
    const VitalityInformer::Token alive = m_alive.vitality();
    const std::function<void(bool)> done = data->on_complete;
    auto report = [alive, done](bool won) {
        // The token is asked before the sender's function is called; an empty function is simply
        // skipped.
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
    // Only the list entry is dropped here. The creator is not told to cancel, since the screen has
    // just been made from equal data.
    if (screen_data)
        take_preloaded_mini_game(*screen_data);
}

} // namespace korvo::game::level

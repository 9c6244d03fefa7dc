// The game's screen system: the controller's start, the drawn cursor and its fading.
#include "game_screen_system.h"

#include "game_app.h"
#include "session_controller.h"

#include "data_access/config.h"
#include "engine/gui/change_screen_effect.h"
#include "framework/app_base.h"
#include "game/gui/cursor_manager.h"
#include "k/log.h"
#include "platform/window/window.h"

namespace korvo::game::shell {

namespace {

// Runs the engine's screen stack with one extra round of work after each calculation. The first
// such round starts the session controller and then puts the waiting start dialog on top; that
// round and the later ones pass the step's seconds to the controller and finish with the cursor.
// The cursor's alpha follows the running change-screen effect and returns to 255 once that effect
// is over. The free functions at the end reach the system through the application, so they give
// null while there is none.
engine::ConfigValueReadOnly<float> cfg_game_time_k("debug/@game_time_k", 1.0f);

// Whether the pointer is over the window's client area as the window last saw it.
bool cursor_in_client_area()
{
    const fw::AppBase* base = fw::AppBase::instance();
    return base && base->window() && base->window()->mouse_in_client();
}

} // namespace

// At progress 0.25 the leaving phase gives int(0.75 * 255) = 191 and the arriving phase int(0.25 *
// 255) = 63, so the alpha falls to 0 and climbs back without a jump at the exchange.
int cursor_alpha_for_phase(int phase, float progress)
{
    switch (phase) {
    case engine::ChangeScreenEffect::state_before_change:
        return int((1.0f - progress) * 255.0f);
    case engine::ChangeScreenEffect::state_screen_changing:
        return 0;
    case engine::ChangeScreenEffect::state_after_change:
        return int(progress * 255.0f);
    default:
        return -1;
    }
}

ScreenSystem::ScreenSystem(fw::WidgetManager& widget_manager, core::ProfilesList& profiles, GameApp* app,
                           const std::string& save_root)
    : engine::ScreenSystem(widget_manager), m_app(app), m_cursors(std::make_unique<gui::CursorManager>()),
      m_controller(std::make_shared<SingleSessionController>(*this, profiles, save_root))
{
}

ScreenSystem::~ScreenSystem()
{
    // Every screen leaves with its hooks while the session it may reach still lives.
    clear();
    calculate();
    m_controller.reset();
}

std::int64_t ScreenSystem::step_ms() const
{
    const engine::App* application = engine::app();
    return application ? application->step_ms() : std::int64_t(default_step_seconds * 1000.0f);
}

void ScreenSystem::after_calculate()
{
    engine::ScreenSystem::after_calculate();
    if (m_start_pending) {
        // Cleared before the start, so a nested calculation cannot start the controller twice.
        m_start_pending = false;
        m_started = true;
        if (m_controller)
            m_controller->start();
        // Pushed after the controller's own screens, which puts the dialog over them.
        if (m_start_dialog)
            push_modal(std::move(m_start_dialog));
    }
    if (m_controller)
        m_controller->update(float(step_ms()) / 1000.0f);
    update_cursor();
}

void ScreenSystem::update_cursor()
{
    const float seconds = float(step_ms()) / 1000.0f * cfg_game_time_k.get();
    const bool custom = engine::user_config().get_bool("screen/@custom_cursors", false);
    m_cursors->update(seconds, input());
    m_cursors->set_custom_cursor(custom && cursor_in_client_area());

    const std::shared_ptr<engine::ChangeScreenEffect>& effect = change_screen_effect();
    if (effect) {
        const int alpha = cursor_alpha_for_phase(int(effect->state()), effect->progress());
        if (alpha >= 0) {
            m_cursors->set_alpha(alpha);
            // Remembers that an effect changed the alpha, so 255 is written back once, even when
            // the effect object has vanished between two steps.
            m_cursor_alpha_changed = true;
        }
    }
    // A phase's alpha holds only while its effect runs.
    if (m_cursor_alpha_changed && (!effect || !effect->in_progress())) {
        m_cursors->set_alpha(255);
        m_cursor_alpha_changed = false;
    }
}

void ScreenSystem::on_window_message(const platform::os::Message& message)
{
    if (message.type == platform::os::MessageType::activate)
        m_focus_lost = !message.active;
}

ScreenSystem* screen_system()
{
    GameApp* app = game_app();
    return app ? app->game_screen_system() : nullptr;
}

SessionControllerBase* session_controller()
{
    ScreenSystem* system = screen_system();
    SessionControllerBase* controller = system ? system->session_controller().get() : nullptr;
    // The check does not stop the call: null is still returned, and callers have to test for it.
    soft_check(controller != nullptr, "screen_system().session_controller()");
    return controller;
}

} // namespace korvo::game::shell

#pragma once
// The game's screen system: the engine's screen stack bound to the widget manager,
// plus what the game needs once per logic step. It owns the session controller and
// starts it on its first step (main menu, logo on top), and it owns the drawn mouse
// cursor: the cursor is drawn only while the "screen/@custom_cursors" option is on
// and the pointer is inside the window, and it fades out and in with a full-screen
// change effect.
#include "engine/gui/engine_screen_system.h"

#include <cstdint>
#include <memory>
#include <string>

namespace korvo::game::gui {
class CursorManager;
}
namespace korvo::game::core {
class ProfilesList;
}

namespace korvo::game::shell {

class GameApp;
class SessionControllerBase;

// The cursor's alpha for a phase of a change-screen effect (1 the old screen leaves,
// 2 the screens are exchanged, 3 the new one arrives) and its progress; -1 for the
// phases that leave the alpha as it is.
int cursor_alpha_for_phase(int phase, float progress);

class ScreenSystem : public engine::ScreenSystem {
public:
    ScreenSystem(fw::WidgetManager& widget_manager, core::ProfilesList& profiles, GameApp* app,
                 const std::string& save_root);
    // Pops every screen with its hooks, then lets the controller go.
    ~ScreenSystem() override;

    const std::shared_ptr<SessionControllerBase>& session_controller() const { return m_controller; }
    gui::CursorManager& cursor_manager() const { return *m_cursors; }
    GameApp* app() const { return m_app; }
    std::int64_t step_ms() const;
    bool has_focus() const { return !m_focus_lost; }
    void set_focus_lost(bool lost) { m_focus_lost = lost; }
    bool started() const { return m_started; }
    // A dialog that comes up over the logo when the screens start (the logo waits under
    // it); none by default. Only before the first step.
    void set_start_dialog(std::shared_ptr<screens::Screen> dialog) { m_start_dialog = std::move(dialog); }

protected:
    void after_calculate() override;
    void on_window_message(const platform::os::Message& message) override;

private:
    void update_cursor();

    GameApp* m_app;
    std::unique_ptr<gui::CursorManager> m_cursors;
    std::shared_ptr<SessionControllerBase> m_controller;
    std::shared_ptr<screens::Screen> m_start_dialog;
    bool m_start_pending = true;
    bool m_started = false;
    bool m_focus_lost = false;
    bool m_cursor_alpha_changed = false;
};

// The game's screen system while the application has one, else null.
ScreenSystem* screen_system();
// Its session controller (logged when there is none).
SessionControllerBase* session_controller();

} // namespace korvo::game::shell

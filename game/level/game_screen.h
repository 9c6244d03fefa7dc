#pragma once
// The screen in which one level is played: its root control hosts the level's desktop,
// made when the screen's resource group ("game_screen_" + the level's name) is loaded.
// The screen steps the desktop every frame, chooses the level's music, pauses the level
// when the window loses the focus, and raises the pause, break and mission-failed
// screens through the screen factory.
#include "game/shell/game_screens.h"
#include "game/shell/screen_data.h"

#include <memory>

namespace korvo::game::core {
class Session;
}

namespace korvo::game::level {

class GameDesktop;

class GameScreen : public shell::BasicScreen {
public:
    // The level plays in the given session, else in the game's own (tools, tests).
    explicit GameScreen(const shell::GameScreenData& data, core::Session* session = nullptr);
    ~GameScreen() override;

    const std::shared_ptr<GameDesktop>& desktop() const { return m_desktop; }
    const shell::GameScreenData& data() const { return m_data; }

    void on_resources_ready() override;
    // The start-dialog hook: the screen may show the level's opening dialog now.
    void on_ready_for_dialog();

    void show_pause();
    void show_break();
    void on_mission_failed();
    // The buttons of the break and mission-failed screens (NamedScreenButton ids).
    void on_break_button(int button);
    void on_mission_failed_button(int button);

protected:
    void on_activated() override;
    void on_deactivated() override;
    void on_calculate() override;
    void on_pop() override;
    void on_control_removed() override;

private:
    void request_modal(const std::shared_ptr<screens::Screen>& screen);
    void request_pop();
    // The campaign hears that the level was lost (it drops the level's saved game).
    void tell_level_failed();
    // A lost level left before its failed screen showed gets that screen's restore.
    void restore_unhandled_failure();
    // Out of the level to the main menu.
    void leave_for_menu();
    void update_music();
    void update_focus();
    // A level that could not be made tells the player so and leads back, instead of a
    // dark scene whose HUD leads nowhere.
    void show_level_unreadable();

    shell::GameScreenData m_data;
    core::Session* m_session = nullptr;
    std::shared_ptr<GameDesktop> m_desktop;
    bool m_had_focus = true;
    bool m_resume_on_activate = false;
    bool m_ready_for_dialog_told = false;
};

// The game screen that hosts the desktop, or null.
GameScreen* screen_of_desktop(const GameDesktop* desktop);

// Registers the level screen's maker with the screen factory (start-up).
void install_level_screens();
// While a level's screen data loads, its sounds are preloaded (part of the above).
void install_level_sound_preload();

} // namespace korvo::game::level

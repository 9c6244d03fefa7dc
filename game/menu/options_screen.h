#pragma once
// The player's options over whatever screen opened them: full screen or window, the
// game's own cursor, and the music and sound volumes. Every change takes effect at once
// and is written to the user configuration at once; Esc, Enter and OK close the screen
// and keep every change (there is no cancel). Its Credits button opens the credits
// over it.
//
//   shell::push_modal_screen(std::make_shared<menu::OptionsScreen>(shell::screen_system()));
//
// The level's break screen opens it by the name "options" (install_options_screen).
#include <memory>
#include <string>

#include "game/shell/game_screens.h"
#include "game/shell/options.h"

namespace korvo::engine {
class ImageCheckButton;
class ImageTextPushButton;
class Slidebar;
class TextSpot;
} // namespace korvo::engine

namespace korvo::game::shell {
class ScreenSystem;
}

namespace korvo::game::menu {

class OptionsScreen : public shell::BasicModalScreen {
public:
    static constexpr const char* node = "menu/options-screen";
    static constexpr const char* resource_group_name = "options_screen";

    // The options are read from the user configuration now, both volumes applied; the
    // screen system switches the screen mode and the cursor (null: neither is switched).
    explicit OptionsScreen(shell::ScreenSystem* screens);
    ~OptionsScreen() override;

    void on_resources_ready() override;
    void on_screen_control_draw(fw::Graphics& graphics) override;
    void on_escape() override;
    void on_forward() override { on_escape(); }

    // The controls once the resources are ready (null before).
    engine::ImageCheckButton* full_screen_check() const { return m_full_screen.get(); }
    engine::ImageCheckButton* custom_cursors_check() const { return m_custom_cursors.get(); }
    engine::Slidebar* music_slider() const { return m_music.get(); }
    engine::ImageTextPushButton* ok_button() const { return m_ok.get(); }
    engine::ImageTextPushButton* credits_button() const { return m_credits.get(); }

    void on_full_screen_changed(bool on);
    void on_custom_cursors_changed(bool on);
    void on_music_volume_changed(int percent);
    // A sample sound follows a change unless the thumb is still being dragged.
    void on_sound_volume_changed(int percent, bool dragging);
    void open_credits();

protected:
    void on_calculate() override;

private:
    bool application_windowed() const;
    void draw_titles(fw::Graphics& graphics) const;

    shell::ScreenSystem* m_screens;
    shell::OptionsSettings m_options;
    std::unique_ptr<engine::Slidebar> m_music;
    std::unique_ptr<engine::Slidebar> m_sound;
    std::unique_ptr<engine::ImageTextPushButton> m_ok;
    std::unique_ptr<engine::ImageTextPushButton> m_credits;
    std::unique_ptr<engine::ImageCheckButton> m_full_screen;
    std::unique_ptr<engine::ImageCheckButton> m_custom_cursors;
    std::shared_ptr<engine::TextSpot> m_title;
    bool m_closing = false;
};

// Files the screen under the name the level's break screen asks for.
void install_options_screen();

} // namespace korvo::game::menu

#pragma once
// The player's options. They live in the user configuration; a first start fills
// every missing option from the application configuration's "user_config_defaults"
// node (whose values have the built-in defaults). Reading applies both volumes;
// apply_and_save applies the screen mode and the cursors and writes all six back.
//
//   korvo::game::shell::OptionsSettings options(screen_system);
//   options.set_music_volume(70);       // heard at once
//   options.apply_and_save();           // into the user configuration
//
// A volume that is not a whole number (hand-edited) falls back to its default and is
// written back, so one bad text never stops the game from starting.
#include <string>

namespace korvo::game::shell {

class ScreenSystem;

class OptionsSettings {
public:
    // The user configuration keys.
    static constexpr const char* key_full_screen = "screen/@full_screen";
    static constexpr const char* key_acceleration_3d = "screen/@acceleration_3d";
    static constexpr const char* key_custom_cursors = "screen/@custom_cursors";
    static constexpr const char* key_sound_volume = "sound/@volume";
    static constexpr const char* key_music_volume = "music/@volume";
    static constexpr const char* key_cheat = "app/@cheat";

    // The screen system may be null (nothing is switched then).
    explicit OptionsSettings(ScreenSystem* screens);
    ~OptionsSettings();
    OptionsSettings(const OptionsSettings&) = delete;
    OptionsSettings& operator=(const OptionsSettings&) = delete;

    bool full_screen() const { return m_full_screen; }
    bool acceleration_3d() const { return m_acceleration_3d; }
    bool custom_cursors() const { return m_custom_cursors; }
    int sound_volume() const { return m_sound_volume; }
    int music_volume() const { return m_music_volume; }
    bool cheat() const { return m_cheat; }

    void set_full_screen(bool on) { m_full_screen = on; }
    void set_acceleration_3d(bool on) { m_acceleration_3d = on; }
    void set_custom_cursors(bool on) { m_custom_cursors = on; }
    // Applied at once.
    void set_sound_volume(int percent);
    void set_music_volume(int percent);

    void apply_and_save();

private:
    void read();

    ScreenSystem* m_screens;
    bool m_full_screen = true;
    bool m_acceleration_3d = true;
    bool m_custom_cursors = true;
    bool m_cheat = false;
    int m_sound_volume = 50;
    int m_music_volume = 50;
};

} // namespace korvo::game::shell

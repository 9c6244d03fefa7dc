// The player's options in the user configuration.
#include "options.h"

#include "game_screen_system.h"

#include "data_access/config.h"
#include "engine/sound.h"
#include "framework/app_base.h"
#include "k/log.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <exception>
#include <string>

namespace korvo::game::shell {

namespace {

korvo::LogChannel log_options("Pelvorn.Options", korvo::log_kind_error);

// A first start takes these; editing them in the application configuration changes
// the options of every new user.
engine::ConfigValueReadOnly<bool> cfg_full_screen("user_config_defaults/@full_screen", true);
engine::ConfigValueReadOnly<bool> cfg_acceleration_3d("user_config_defaults/@acceleration_3d", true);
engine::ConfigValueReadOnly<bool> cfg_custom_cursors("user_config_defaults/@custom_cursors", true);
engine::ConfigValueReadOnly<int> cfg_sound_volume("user_config_defaults/@sound_volume", 50);
engine::ConfigValueReadOnly<int> cfg_music_volume("user_config_defaults/@music_volume", 50);
engine::ConfigValueReadOnly<int> cfg_cheat("user_config_defaults/@cheat", 0);

bool read_bool(const char* key, bool default_value)
{
    engine::Config& user = engine::user_config();
    if (!user.value_exist(key))
        user.set_bool(key, default_value);
    return user.get_bool(key, false);
}

// Missing keys get the default; a text that is no whole number is replaced by it.
int read_int(const char* key, int default_value)
{
    engine::Config& user = engine::user_config();
    if (!user.value_exist(key))
        user.set_int(key, default_value);
    try {
        return user.get_int(key, 0);
    } catch (const std::exception& e) {
        log_options.entry() << "the option " << key << " (\"" << user.get_string(key) << "\") is not a number ("
                            << e.what() << "); " << default_value << " is used and written back" << std::endl;
        user.set_int(key, default_value);
        return default_value;
    }
}

// The cheat option's default is a number; the option itself reads as a flag.
bool read_cheat(const char* key, int default_value)
{
    engine::Config& user = engine::user_config();
    if (!user.value_exist(key))
        user.set_int(key, default_value);
    return user.get_bool(key, false);
}

bool is_whole_number(const std::string& text)
{
    const std::size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
    return text.size() > first && std::all_of(text.begin() + std::ptrdiff_t(first), text.end(),
                                              [](unsigned char c) { return std::isdigit(c) != 0; });
}

// A flag is written only when its meaning changed, and then in the form its text has: a
// number stays a number ("0" becomes "1"), a word a word. What the player or the
// defaults wrote comes back as it was. A missing flag is written as a number when asked.
void write_bool(const char* key, bool value, bool as_number = false)
{
    engine::Config& user = engine::user_config();
    if (user.value_exist(key)) {
        if (user.get_bool(key, !value) == value)
            return;
        as_number = is_whole_number(user.get_string(key));
    }
    if (as_number)
        user.set_int(key, value ? 1 : 0);
    else
        user.set_bool(key, value);
}

// A number is written only when it changed, so "050" stays "050".
void write_int(const char* key, int value)
{
    engine::Config& user = engine::user_config();
    if (user.value_exist(key) && is_whole_number(user.get_string(key)) && user.get_int(key, value + 1) == value)
        return;
    user.set_int(key, value);
}

} // namespace

OptionsSettings::OptionsSettings(ScreenSystem* screens) : m_screens(screens)
{
    read();
    engine::set_sfx_volume(m_sound_volume);
    engine::set_music_volume(m_music_volume);
}

OptionsSettings::~OptionsSettings() = default;

void OptionsSettings::read()
{
    m_full_screen = read_bool(key_full_screen, cfg_full_screen.get());
    m_acceleration_3d = read_bool(key_acceleration_3d, cfg_acceleration_3d.get());
    m_custom_cursors = read_bool(key_custom_cursors, cfg_custom_cursors.get());
    m_sound_volume = read_int(key_sound_volume, cfg_sound_volume.get());
    m_music_volume = read_int(key_music_volume, cfg_music_volume.get());
    m_cheat = read_cheat(key_cheat, cfg_cheat.get());
}

void OptionsSettings::set_sound_volume(int percent)
{
    m_sound_volume = percent;
    engine::set_sfx_volume(percent);
}

void OptionsSettings::set_music_volume(int percent)
{
    m_music_volume = percent;
    engine::set_music_volume(percent);
}

void OptionsSettings::apply_and_save()
{
    if (m_screens) {
        const bool windowed = m_screens->is_windowed();
        if (m_full_screen == windowed || m_acceleration_3d != m_screens->is_3d_accelerated())
            m_screens->set_screen_mode(!m_full_screen, m_acceleration_3d);
        m_screens->enable_custom_cursors(m_custom_cursors);
    }
    write_bool(key_full_screen, m_full_screen);
    write_bool(key_acceleration_3d, m_acceleration_3d);
    write_bool(key_custom_cursors, m_custom_cursors);
    write_int(key_sound_volume, m_sound_volume);
    write_int(key_music_volume, m_music_volume);
    // Its default is a number.
    write_bool(key_cheat, m_cheat, true);
}

} // namespace korvo::game::shell

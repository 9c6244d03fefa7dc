#include "game/logic/objects/sound.h"

#include <cstdint>
#include <fstream>
#include <system_error>

#include "game/logic/level/level_marking_data.h"
#include "k/log.h"
#include "korvo/engine/sound.h"

namespace korvo::game::logic {
namespace {

LogChannel log_sound("game.sound", log_kind_error);

} // namespace

bool keep_saved_data_path(std::string& path, std::string_view what)
{
    if (path.empty() || path_stays_in_data_root(path))
        return true;
    log_sound.entry() << "refusing a saved " << what << " name outside the data folder: \"" << path << "\""
                      << std::endl;
    path.clear();
    return false;
}

std::optional<std::filesystem::path> SoundPlayer::resolve_under_root(const std::string& path) const
{
    if (!path_stays_in_data_root(path)) {
        log_sound.entry() << "refusing a silent sound file outside the data folder: \"" << path << "\""
                          << std::endl;
        return std::nullopt;
    }
    std::string name = path;
    for (char& c : name)
        if (c == '\\')
            c = '/';
    return m_data_root / std::filesystem::path(name).lexically_normal();
}

bool SoundPlayer::write_silent_wav(const std::filesystem::path& file)
{
    // The engine's sound layer owns the placeholder file and its rules.
    return engine::write_placeholder_wav(file);
}

bool SoundPlayer::play_sound_file(const std::string& path, bool looping, bool create_silent_file)
{
    if (!path.empty() && !path_stays_in_data_root(path)) {
        log_sound.entry() << "refusing a sound outside the data folder: \"" << path << "\"" << std::endl;
        return false;
    }
    if (play(path, looping, false))
        return true;
    if (!create_silent_file)
        return false;
    std::optional<std::filesystem::path> file = resolve_under_root(path);
    if (!file || !write_silent_wav(*file))
        return false;
    return play(path, looping, true);
}

bool SoundPlayer::play(const std::string& path, bool looping, bool after_placeholder) const
{
    if (m_play)
        return m_play(path, looping);
    // The engine's sound layer. Once the placeholder is there, the load is tried again
    // past the layer's memory of the name that failed.
    return engine::play_sound_file(path, looping, after_placeholder) != 0;
}

} // namespace korvo::game::logic

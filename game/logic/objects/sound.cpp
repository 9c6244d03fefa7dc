/*
 * Plays a sound named by a path under the data root. If that fails and the caller allows it, a
 * silent WAV is written at that path and the play is tried once more. Non-empty paths that leave
 * the root are refused before either step. Playing goes to the player's own m_play or, without
 * one, to the process-wide layer.
 */
#include "game/logic/objects/sound.h"

#include <cstdint>
#include <fstream>
#include <mutex>
#include <system_error>

#include "game/logic/level/level_marking_data.h"
#include "k/log.h"
#include "data_access/placeholder_wav.h"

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
    // Backslashes become separators on every platform, so that lexically_normal sees the folders
    // and resolves any dots between them.
    for (char& c : name)
        if (c == '\\')
            c = '/';
    return m_data_root / std::filesystem::path(name).lexically_normal();
}

namespace {
std::mutex g_layer_lock;
SoundPlayer::LayerFunction& layer_slot()
{
    // Built on first use, so a layer can be set during static initialization. Callers hold
    // g_layer_lock.
    static SoundPlayer::LayerFunction layer;
    return layer;
}
SoundPlayer::LayerFunction sound_layer()
{
    // Hands out a copy, so the lock is released before the layer runs and a slow load does not
    // hold up set_sound_layer.
    std::lock_guard lock(g_layer_lock);
    return layer_slot();
}
} // namespace

void SoundPlayer::set_sound_layer(LayerFunction layer)
{
    std::lock_guard lock(g_layer_lock);
    layer_slot() = std::move(layer);
}

bool SoundPlayer::write_silent_wav(const std::filesystem::path& file)
{
    // One writer of the placeholder file and its rules for the whole program.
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
    // An own m_play takes precedence and is not told about after_placeholder.
    if (m_play)
        return m_play(path, looping);
    // The installed sound layer. Once the placeholder is there, the load is tried again
    // past the layer's memory of the name that failed.
    const LayerFunction layer = sound_layer();
    return layer && layer(path, looping, after_placeholder);
}

} // namespace korvo::game::logic

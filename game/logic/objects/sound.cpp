#include "game/logic/objects/sound.h"

#include <cstdint>
#include <fstream>
#include <system_error>

#include "game/logic/level/level_marking_data.h"
#include "k/log.h"

namespace korvo::game::logic {
namespace {

LogChannel log_sound("game.sound", log_kind_error);

void put_u32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put_u16(std::string& out, std::uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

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
    std::error_code ec;
    if (std::filesystem::exists(file, ec))
        return false; // never replace a file that is there, even one that does not load
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    // 0.1 s of 8-bit mono silence at 11025 Hz.
    const std::uint32_t samples = 1102;
    std::string bytes = "RIFF";
    put_u32(bytes, 36 + samples);
    bytes += "WAVEfmt ";
    put_u32(bytes, 16);
    put_u16(bytes, 1);
    put_u16(bytes, 1);
    put_u32(bytes, 11025);
    put_u32(bytes, 11025);
    put_u16(bytes, 1);
    put_u16(bytes, 8);
    bytes += "data";
    put_u32(bytes, samples);
    bytes.append(samples, static_cast<char>(0x80));

    std::filesystem::path temp = file;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            log_sound.entry() << "cannot write the silent sound file \"" << file.string() << "\"" << std::endl;
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        log_sound.entry() << "cannot write the silent sound file \"" << file.string() << "\"" << std::endl;
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

bool SoundPlayer::play_sound_file(const std::string& path, bool looping, bool create_silent_file)
{
    if (!path.empty() && !path_stays_in_data_root(path)) {
        log_sound.entry() << "refusing a sound outside the data folder: \"" << path << "\"" << std::endl;
        return false;
    }
    if (m_play && m_play(path, looping))
        return true;
    if (!create_silent_file)
        return false;
    std::optional<std::filesystem::path> file = resolve_under_root(path);
    if (!file || !write_silent_wav(*file))
        return false;
    return m_play && m_play(path, looping);
}

} // namespace korvo::game::logic

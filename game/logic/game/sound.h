#pragma once
// The objects' way to the sound layer. Sound names come from level data; when a sound
// cannot be loaded and the caller allows it, a short silent WAV file is written in
// its place so that the data author hears (and finds) the missing file. Such files
// are only ever made below the data root: absolute names and names that climb out
// with ".." are refused and logged.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace korvo::game::logic {

class SoundPlayer {
public:
    // Loads and plays a sound; answers whether it played.
    using PlayFunction = std::function<bool(const std::string& path, bool looping)>;

    void set_play_function(PlayFunction play) { m_play = std::move(play); }
    void set_data_root(std::filesystem::path root) { m_data_root = std::move(root); }
    const std::filesystem::path& data_root() const { return m_data_root; }

    // Plays the file once (or looping); answers whether it played.
    bool play_sound_file(const std::string& path, bool looping, bool create_silent_file);

    // The file below the data root that a data-relative sound name stands for, or
    // none (logged) for an empty, absolute or climbing name.
    std::optional<std::filesystem::path> resolve_under_root(const std::string& path) const;
    // Writes a silent WAV file there unless a file exists already; answers success.
    static bool write_silent_wav(const std::filesystem::path& file);

private:
    PlayFunction m_play;
    std::filesystem::path m_data_root = ".";
};

} // namespace korvo::game::logic

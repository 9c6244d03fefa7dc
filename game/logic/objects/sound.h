#pragma once
// The objects' way to the sound layer. Sound names come from level data; when a sound
// cannot be loaded and the caller allows it, a short silent WAV file is written in
// its place so that the data author hears (and finds) the missing file. Nothing is
// played or made outside the data root: absolute names and names that climb out
// with ".." are refused and logged.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korvo::game::logic {

// A data-relative file name (a sound, an image) read back from a saved game: kept when
// it stays below the data root, else logged and emptied, so that nothing ever opens a
// file outside it. An empty name means "none" and stays. Answers whether it was kept.
bool keep_saved_data_path(std::string& path, std::string_view what);

class SoundPlayer {
public:
    // Loads and plays a sound; answers whether it played.
    using PlayFunction = std::function<bool(const std::string& path, bool looping)>;
    // The sound layer every player without a play function of its own plays through
    // (the game installs the engine's). after_placeholder: the file was just written
    // in place of a missing one, so the layer tries the name again. With none, no
    // sound plays.
    using LayerFunction = std::function<bool(const std::string& path, bool looping, bool after_placeholder)>;
    static void set_sound_layer(LayerFunction layer);

    void set_play_function(PlayFunction play) { m_play = std::move(play); }
    void set_data_root(std::filesystem::path root) { m_data_root = std::move(root); }
    const std::filesystem::path& data_root() const { return m_data_root; }

    // Plays the file once (or looping); answers whether it played. A name that leaves
    // the data root is refused (logged) and never reaches the sound layer.
    bool play_sound_file(const std::string& path, bool looping, bool create_silent_file);

    // The file below the data root that a data-relative sound name stands for, or
    // none (logged) for an empty, absolute or climbing name.
    std::optional<std::filesystem::path> resolve_under_root(const std::string& path) const;
    // Writes a silent WAV file there unless a file exists already; answers success.
    static bool write_silent_wav(const std::filesystem::path& file);

private:
    bool play(const std::string& path, bool looping, bool after_placeholder) const;

    // Without one, sounds go to the installed sound layer.
    PlayFunction m_play;
    std::filesystem::path m_data_root = ".";
};

} // namespace korvo::game::logic

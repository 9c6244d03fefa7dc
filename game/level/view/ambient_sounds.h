#pragma once
// A level's ambient sounds: loops that play throughout and single sounds repeated at
// random intervals, all on the level's game clock, which stands still while the game is
// paused. The level's sounds file lists them in either of two forms (flat keys
// "sounds/soundN/@fname" ..., or a "root/sounds" element of "sound" elements); both
// are read and joined, the flat form first. The files play from "data/sound/game/amb/".
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace korvo::game::level {

struct SoundInfo {
    std::string fname;
    bool looped = false;
    // Seconds between two plays of a single sound, (min, max).
    std::pair<float, float> time_interval{60.0f, 60.0f};
    // Seconds before its first play, (min, max).
    std::pair<float, float> start_time{60.0f, 60.0f};
};

// The descriptions of the file; an unreadable file gives none (logged when checked,
// unless the configuration's "debug/@skip_checking_playlists" says not to).
std::vector<SoundInfo> read_level_sounds_file(const std::string& file_name, bool check);

class AmbientSounds {
public:
    static constexpr const char* folder = "data/sound/game/amb/";
    static constexpr std::uint32_t no_instance = 0xFFFFFFFFu;
    enum State : int { not_started = 0, playing = 1, stopped = 2 };

    // What the sounds run on: the level's game clock in seconds, the sound layer, and a
    // random number in [0, 1] for the intervals.
    struct Services {
        std::function<float()> clock;
        std::function<std::uint32_t(const std::string& path, bool looped)> play;
        std::function<void(std::uint32_t instance)> stop;
        std::function<bool(std::uint32_t instance)> is_playing;
        std::function<float()> random01;
    };
    // The engine's sound layer and the program's random generator on the given clock.
    static Services engine_services(std::function<float()> clock);

    explicit AmbientSounds(Services services);
    // Stops whatever still plays.
    ~AmbientSounds();
    AmbientSounds(const AmbientSounds&) = delete;
    AmbientSounds& operator=(const AmbientSounds&) = delete;

    // Replaces the list by the file's and starts playing when it lists any sound.
    void load(const std::string& file_name, bool check);
    void set_sounds(std::vector<SoundInfo> sounds);
    // Each frame: active starts (or restarts) the sounds; inactive stops them all. While
    // playing, every single sound whose time has come plays.
    void update(bool active);
    // Loads every listed sound into the resource cache without playing one.
    static void preload(const std::string& file_name);

    struct Entry {
        SoundInfo info;
        float next_play = 0.0f;
        std::uint32_t instance = no_instance;
    };
    State state() const { return m_state; }
    const std::vector<Entry>& sounds() const { return m_sounds; }

private:
    void start();
    void play(Entry& entry);
    void stop_all();
    float random_between(const std::pair<float, float>& range);

    Services m_services;
    State m_state = not_started;
    std::vector<Entry> m_sounds;
};

} // namespace korvo::game::level

#pragma once
// The framework's sound manager and music interface over the platform mixer.
//
// Sounds live in 512 numbered slots, loaded by a file name without extension (".ogg"
// then ".wav" are tried, through the pak layer). Music is streamed under ids the caller
// chooses. Fade speeds are volume steps per update of 10 ms, the application's step;
// the mixer runs them in its own time, so nothing needs to call an update.
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::audio {
class Mixer;
struct SoundBuffer;
} // namespace platform::audio

namespace fw {

// The seconds a fade from one volume to another takes at a per-update speed.
double fade_seconds(double from, double to, double speed);

class SoundInstance {
public:
    SoundInstance(std::shared_ptr<platform::audio::Mixer> mixer, std::shared_ptr<const platform::audio::SoundBuffer> sound);
    ~SoundInstance();
    SoundInstance(const SoundInstance&) = delete;
    SoundInstance& operator=(const SoundInstance&) = delete;

    bool play(bool looping, bool auto_release);
    void stop();
    void release(); // stops it
    bool is_playing() const;
    void set_volume(double volume);
    void set_position(float seconds);
    // The volume falls by speed per update; at 0 the fade ends and, with stop, so does the sound.
    void fade(bool stop, double speed, bool auto_release);
    // The volume starts at 0 and rises by speed per update to full.
    void fade_in(double speed);

private:
    std::shared_ptr<platform::audio::Mixer> m_mixer;
    std::shared_ptr<const platform::audio::SoundBuffer> m_sound;
    unsigned m_voice = 0;
    double m_volume = 1.0;
};

class SoundManager {
public:
    static constexpr int max_sounds = 512;

    // open_device: the audio device, else (logged) the mixer's null device; false keeps
    // the mixer without output (tests pull it by hand).
    explicit SoundManager(bool open_device = true);
    explicit SoundManager(std::shared_ptr<platform::audio::Mixer> mixer);
    ~SoundManager();

    // Whether sound can be heard: the audio device opened.
    bool initialized() const;
    // The slot of a loaded sound of that file name, else the highest free slot it was
    // loaded into, else -1. On the application's main thread an Ogg Vorbis file whose
    // headers read is decoded when it is first asked for (played, measured): setting
    // up its decoder costs about a millisecond, which start-up need not wait for.
    int load(const std::string& name);
    void release(int id);
    double length(int id) const;          // seconds of the source data
    std::size_t data_size(int id) const;  // bytes of the source data
    std::shared_ptr<SoundInstance> new_instance(int id);
    int loaded_count() const;
    // How many times a file was read into a slot since the manager was made: a name
    // asked for again while it is loaded reads nothing.
    int files_read() const;
    std::string file_name(int id) const;
    void set_volume(double volume);

    const std::shared_ptr<platform::audio::Mixer>& mixer() const { return m_mixer; }

private:
    std::shared_ptr<platform::audio::Mixer> m_mixer;
    // The decoded sound of a slot, decoding the file it holds first; under m_lock.
    const std::shared_ptr<const platform::audio::SoundBuffer>& decoded(int id) const;

    mutable std::mutex m_lock;
    mutable std::vector<std::shared_ptr<const platform::audio::SoundBuffer>> m_sounds;
    // A slot's file, read and checked but not decoded yet (empty once decoded).
    mutable std::vector<std::string> m_undecoded;
    mutable std::vector<std::string> m_names;
    int m_files_read = 0;
};

class MusicInterface {
public:
    explicit MusicInterface(std::shared_ptr<platform::audio::Mixer> mixer);
    ~MusicInterface();

    // Reads the file (through the pak layer) and keeps it under the id; false when it
    // cannot be read or is no music the mixer can stream.
    bool load(int id, const std::string& file_name);
    void stop(int id);
    void unload(int id);
    // Starts it at the offset (seconds) with the volume rising by speed per update.
    void fade_in(int id, int offset, double speed, bool no_loop);
    void fade_out(int id, bool stop, double speed);
    bool is_playing(int id) const;
    void set_volume(double volume);

private:
    struct Song {
        std::string bytes;
        std::string name;
        unsigned voice = 0;
    };
    std::shared_ptr<platform::audio::Mixer> m_mixer;
    std::map<int, Song> m_songs;
};

} // namespace fw

#pragma once
// The sound layer: sounds by name with reference counts, playing instances by id, the
// volume settings, sounds as cached resources of the type "korvo::engine::sound", and
// the one writer of the silent placeholder file for a missing sound.
//
// Ids: a sound id is the sound manager's slot (0 to 511), -1 none; an instance id counts
// from 1, 0 none. A name stands for its file without extension; '/' and '\\' are alike.
//
// A sound played by file keeps its name loaded while it plays; the reference is given
// back when the instance is stopped or found finished.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "data_access/placeholder_wav.h"
#include "resources/resource.h"

namespace fw {
class SoundManager;
}

namespace korvo::engine {

constexpr int incorrect_sound_instance_id() { return -1; }

// The sound manager the layer uses: the application's, or the one a guard installs.
// Under a guard the instance ids count from 1 again and no name counts as missing yet;
// its end forgets the instances and names it saw and gives the layer its manager and
// numbering back.
std::shared_ptr<fw::SoundManager> sound_manager();
class SoundManagerGuard {
public:
    explicit SoundManagerGuard(std::shared_ptr<fw::SoundManager> manager);
    ~SoundManagerGuard();
    SoundManagerGuard(const SoundManagerGuard&) = delete;
    SoundManagerGuard& operator=(const SoundManagerGuard&) = delete;

private:
    std::shared_ptr<fw::SoundManager> m_previous;
    std::uint32_t m_previous_next_instance = 1;
};

void set_sfx_volume(int percent);
void set_music_volume(int percent);

std::string sound_key(const std::string& name);
std::string sound_file_name(const std::string& key);

int load_sound(const std::string& name, bool create_missing);
void release_sound(int id);
float sound_length(int id);
std::size_t sound_data_size(int id);
// The count of references load_sound gave out for the id (0 when none).
int sound_reference_count(int id);

std::uint32_t play_sound(int id, bool looping);
std::uint32_t play_sound_file(const std::string& name, bool looping, bool create_missing);
void stop_sound(std::uint32_t instance);
bool is_sound_playing(std::uint32_t instance);
void set_sound_volume(std::uint32_t instance, double volume);
void set_sound_position(std::uint32_t instance, float seconds);
void fade_sound(std::uint32_t instance, bool stop, double speed);
// The instance's volume rises from 0 by speed per sound update.
void fade_in_sound(std::uint32_t instance, double speed);
// Releases the instances that no longer play (and the references they hold).
void reap_sound_instances();
std::size_t sound_instance_count();

// ---- the placeholder for a missing sound ----
// placeholder_wav_bytes and write_placeholder_wav: data_access/placeholder_wav.h.
// The folder below which placeholders are written (the data root; "." by default).
void set_sound_data_root(const std::filesystem::path& root);
const std::filesystem::path& sound_data_root();
// The placeholder for a sound key: sound_file_name(key) + ".wav" below the data root.
// Absolute keys and keys that climb out are refused (logged); a file that exists in the
// pak or on disk is left alone. Only callers that pass create-missing get here.
bool create_placeholder_sound(const std::string& key);

// ---- resources ----
class Sound {
public:
    explicit Sound(int id = -1) : m_id(id) {}
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;
    int id() const { return m_id; }
    void set(int id) { m_id = id; }

private:
    int m_id;
};

class ResourceSound : public korvo::resources::Resource {
public:
    ResourceSound(const std::string& path, const std::string& options);
    std::uint32_t memory_size() const override;
    bool is_empty() const override;
    bool is_data_shared() const override;
    const std::shared_ptr<Sound>& sound() const { return m_sound; }

private:
    std::shared_ptr<Sound> m_sound;
};

class ResourceSoundLoader : public korvo::resources::ResourceLoader {
public:
    korvo::resources::ResourcePtr load(const std::string& path, const std::string& options) override;
};

const char* sound_type();
// The sound through the resource cache (the application's group manager).
std::shared_ptr<Sound> sound_resource(korvo::resources::ResourceManager& grm, const std::string& name,
                                      bool create_missing);
// One line per loaded sound: its file name, ": ", its data size.
void dump_sounds(const std::string& file_name);

} // namespace korvo::engine

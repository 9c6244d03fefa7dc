/*
 * Plays sound effects from a fixed table of slots and music by caller-chosen ids, both through a
 * shared mixer. An effect is loaded by name into a slot, decoded at once or at first use, and
 * played through instances that share the decoded buffer and hold one voice each. Music keeps the
 * encoded file in memory and opens a fresh stream over a copy at every start. One lock guards the
 * effect table; the instances and the music class take none of their own. Voice 0 means no voice
 * throughout.
 */
#include "framework/sound_manager.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "data_access/pak_interface.h"
#include "framework/app_base.h"
#include "k/io/file.h"
#include "k/log.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound_buffer.h"
#include "platform/audio/stream.h"

namespace fw {

namespace audio = platform::audio;

namespace {

constexpr double update_seconds = 0.01;

korvo::LogChannel log_sound("fw.sound", korvo::log_kind_warning);

} // namespace

// Speed is the volume change per update of 0.01 seconds: from 1 to 0 at speed 0.01 is 100 updates,
// so 1 second. A speed of zero or less means no duration.
double fade_seconds(double from, double to, double speed)
{
    if (speed <= 0.0)
        return 0.0;
    return std::fabs(to - from) / speed * update_seconds;
}

// ---- SoundInstance -----------------------------------------------------------------------

SoundInstance::SoundInstance(std::shared_ptr<audio::Mixer> mixer, std::shared_ptr<const audio::SoundBuffer> sound)
    : m_mixer(std::move(mixer)), m_sound(std::move(sound))
{
}

SoundInstance::~SoundInstance()
{
    stop();
}

bool SoundInstance::play(bool looping, bool)
{
    // An instance holds a single voice, so playing again cuts off the earlier one, which could not
    // be stopped once its number was overwritten.
    stop();
    audio::PlayOptions options;
    options.looping = looping;
    options.volume = float(m_volume);
    m_voice = m_mixer->play(m_sound, options);
    return m_voice != 0;
}

void SoundInstance::stop()
{
    if (m_voice)
        m_mixer->stop(m_voice);
    m_voice = 0;
}

void SoundInstance::release()
{
    stop();
}

bool SoundInstance::is_playing() const
{
    // A sound that ends by itself leaves m_voice set, so the mixer has to be asked as well.
    return m_voice != 0 && m_mixer->is_playing(m_voice);
}

void SoundInstance::set_volume(double volume)
{
    // Remembered even without a voice, because play() starts the next one at this volume.
    m_volume = std::clamp(volume, 0.0, 1.0);
    if (m_voice)
        m_mixer->set_volume(m_voice, float(m_volume));
}

void SoundInstance::set_position(float seconds)
{
    if (m_voice)
        m_mixer->set_position(m_voice, seconds);
}

void SoundInstance::fade(bool stop, double speed, bool)
{
    if (!m_voice)
        return;
    // Starts from the volume of the moment, which an earlier fade may have changed: from 0.4 at
    // speed 0.01 it takes 0.4 seconds.
    const double from = m_mixer->volume(m_voice);
    // The lower bound keeps the duration above zero when the speed is zero or the voice is already
    // silent.
    m_mixer->fade(m_voice, 0.0f, std::max(fade_seconds(from, 0.0, speed), 1e-6), stop);
}

void SoundInstance::fade_in(double speed)
{
    if (!m_voice)
        return;
    // Silenced first, so that the rise starts from 0 as the computed duration assumes.
    m_mixer->set_volume(m_voice, 0.0f);
    m_mixer->fade(m_voice, 1.0f, std::max(fade_seconds(0.0, 1.0, speed), 1e-6), false);
}

// ---- SoundManager ------------------------------------------------------------------------

SoundManager::SoundManager(bool open_device) : SoundManager(std::make_shared<audio::Mixer>())
{
    // Without a device nothing pulls the mixer, and the sounds it was given would hold
    // their voices for good: the null device lets them end in time.
    if (open_device && !m_mixer->open_device()) {
        log_sound.entry() << "No sound can be heard; sounds are played on the null device" << std::endl;
        m_mixer->open_null_device();
    }
}

// The three tables run in parallel, with a sound's id as the index into each.
SoundManager::SoundManager(std::shared_ptr<audio::Mixer> mixer)
    : m_mixer(std::move(mixer)), m_sounds(max_sounds), m_undecoded(max_sounds), m_names(max_sounds)
{
}

SoundManager::~SoundManager() = default;

bool SoundManager::initialized() const
{
    return m_mixer && m_mixer->device_open();
}

namespace {

// Where a sound's decoding may wait for its first use: on the thread that draws and
// plays, whose start-up it would hold up. A loader thread decodes at once.
bool decode_later()
{
    const AppBase* app = AppBase::instance();
    return app && app->on_main_thread();
}

} // namespace

// Decodes a waiting sound at its first use. The caller must hold m_lock and have checked the id,
// because this fills the tables and returns a reference into them.
const std::shared_ptr<const audio::SoundBuffer>& SoundManager::decoded(int id) const
{
    if (!m_undecoded[id].empty()) {
        // Emptied before decoding, so a sound that fails is not tried again at every call.
        std::string bytes = std::exchange(m_undecoded[id], {});
        const std::string file = m_names[id] + ".ogg";
        m_sounds[id] = audio::decode_sound(bytes.data(), bytes.size(), file);
        if (!m_sounds[id])
            m_names[id].clear(); // logged by the decoder; the slot is free again
    }
    return m_sounds[id];
}

// Returns the slot of a sound already loaded under the same name, otherwise reads the file into a
// free one; -1 when the table is full or no file could be used.
int SoundManager::load(const std::string& name)
{
    std::lock_guard lock(m_lock);
    // A slot is taken when it holds a decoded sound or bytes still waiting; testing only m_sounds
    // would hand out a waiting slot twice.
    const auto used = [this](int i) { return m_sounds[i] != nullptr || !m_undecoded[i].empty(); };
    for (int i = 0; i < max_sounds; ++i)
        if (used(i) && m_names[i] == name)
            return i;
    int slot = -1;
    // Searches from the top, so the first sound loaded gets id max_sounds - 1.
    for (int i = max_sounds - 1; i >= 0; --i)
        if (!used(i)) {
            slot = i;
            break;
        }
    if (slot < 0)
        return -1;
    std::string bytes;
    for (const char* ext : {"", ".ogg", ".wav"}) {
        const std::string file = name + ext;
        // The bare name is tried only if it has an extension. "click" tries click.ogg, then
        // click.wav; "click.wav" tries itself first. A file that is missing or fails to decode
        // passes on to the next.
        if (*ext == '\0' && korvo::split_path(name).extension.empty())
            continue;
        if (!paklib::p_read_file(file, bytes))
            continue;
        // Only a file named by the bare name plus ".ogg" waits: decoded() names it so.
        if (std::string_view(ext) == ".ogg" && decode_later() && audio::ogg_headers_read(bytes.data(), bytes.size())) {
            // Reading the headers has shown this to be an Ogg file, but the rest can still fail in
            // decoded(), so an id returned here may yet turn out to have no sound.
            m_undecoded[slot] = std::move(bytes);
            m_names[slot] = name;
            ++m_files_read;
            return slot;
        }
        if (auto sound = audio::decode_sound(bytes.data(), bytes.size(), file)) {
            m_sounds[slot] = std::move(sound);
            m_names[slot] = name;
            ++m_files_read;
            return slot;
        }
    }
    return -1;
}

void SoundManager::release(int id)
{
    std::lock_guard lock(m_lock);
    if (id < 0 || id >= max_sounds)
        return;
    // Instances hold their own reference to the buffer, so those already made can go on playing.
    m_sounds[id].reset();
    // Swapping with an empty string gives the memory back, which clear() need not do.
    std::string().swap(m_undecoded[id]);
    m_names[id].clear();
}

double SoundManager::length(int id) const
{
    std::lock_guard lock(m_lock);
    // Asking for the length is a first use too, so it can take the time of a full decode.
    if (id < 0 || id >= max_sounds || !decoded(id))
        return 0.0;
    const auto& s = *m_sounds[id];
    // Measured by the source's own figures where it has a byte rate: 176400 bytes at 88200 a
    // second is 2 seconds. Otherwise the decoded length is used.
    return s.source_bytes_per_second > 0 ? double(s.source_data_bytes) / s.source_bytes_per_second : s.length_seconds();
}

std::size_t SoundManager::data_size(int id) const
{
    std::lock_guard lock(m_lock);
    if (id < 0 || id >= max_sounds || !decoded(id))
        return 0;
    return m_sounds[id]->source_data_bytes;
}

std::shared_ptr<SoundInstance> SoundManager::new_instance(int id)
{
    std::lock_guard lock(m_lock);
    if (id < 0 || id >= max_sounds || !decoded(id))
        return nullptr;
    return std::make_shared<SoundInstance>(m_mixer, m_sounds[id]);
}

int SoundManager::loaded_count() const
{
    std::lock_guard lock(m_lock);
    int count = 0;
    // Sounds still waiting to be decoded count as loaded.
    for (int i = 0; i < max_sounds; ++i)
        count += m_sounds[i] != nullptr || !m_undecoded[i].empty();
    return count;
}

int SoundManager::files_read() const
{
    std::lock_guard lock(m_lock);
    return m_files_read;
}

std::string SoundManager::file_name(int id) const
{
    std::lock_guard lock(m_lock);
    return id >= 0 && id < max_sounds ? m_names[id] : std::string();
}

void SoundManager::set_volume(double volume)
{
    // Applies to the whole effects group, apart from the volume each instance sets on its own
    // voice.
    m_mixer->set_group_volume(audio::Group::effects, float(std::clamp(volume, 0.0, 1.0)));
}

// ---- MusicInterface ----------------------------------------------------------------------

MusicInterface::MusicInterface(std::shared_ptr<audio::Mixer> mixer) : m_mixer(std::move(mixer)) {}

MusicInterface::~MusicInterface()
{
    // The mixer is shared and can outlive this object, so songs left playing would go on with
    // nobody able to stop them.
    for (auto& [id, song] : m_songs)
        if (song.voice)
            m_mixer->stop(song.voice);
}

bool MusicInterface::load(int id, const std::string& file_name)
{
    Song song;
    song.name = file_name;
    if (!paklib::p_read_file(file_name, song.bytes))
        return false;
    // The stream takes over the bytes it is given, so it gets a copy and the song keeps its own
    // for later starts.
    std::vector<std::uint8_t> copy(song.bytes.begin(), song.bytes.end());
    // A trial opening, dropped at once: a file that cannot be streamed is turned down before the
    // song now under this id is touched.
    if (!audio::open_stream(audio::memory_bytes(std::move(copy)), file_name))
        return false;
    unload(id);
    m_songs[id] = std::move(song);
    return true;
}

void MusicInterface::stop(int id)
{
    auto it = m_songs.find(id);
    if (it == m_songs.end() || !it->second.voice)
        return;
    m_mixer->stop(it->second.voice);
    it->second.voice = 0;
}

void MusicInterface::unload(int id)
{
    // Must come before the erase, which discards the voice number needed to stop the song.
    stop(id);
    m_songs.erase(id);
}

void MusicInterface::fade_in(int id, int offset, double speed, bool no_loop)
{
    auto it = m_songs.find(id);
    if (it == m_songs.end())
        return;
    // A song already playing starts over instead of sounding twice.
    stop(id);
    std::vector<std::uint8_t> copy(it->second.bytes.begin(), it->second.bytes.end());
    auto stream = audio::open_stream(audio::memory_bytes(std::move(copy)), it->second.name);
    if (!stream)
        return;
    audio::PlayOptions options;
    options.group = audio::Group::music;
    options.looping = !no_loop;
    // Starts silent when a fade follows, and at full volume when the speed is zero or less, since
    // no fade is then started.
    options.volume = speed > 0.0 ? 0.0f : 1.0f;
    options.start_seconds = offset;
    it->second.voice = m_mixer->play_stream(std::move(stream), options);
    if (it->second.voice && speed > 0.0)
        m_mixer->fade(it->second.voice, 1.0f, fade_seconds(0.0, 1.0, speed), false);
}

void MusicInterface::fade_out(int id, bool stop, double speed)
{
    auto it = m_songs.find(id);
    if (it == m_songs.end() || !it->second.voice)
        return;
    const double from = m_mixer->volume(it->second.voice);
    // The voice number is kept, so is_playing() goes on asking the mixer and a later fade_in() can
    // still stop this voice.
    m_mixer->fade(it->second.voice, 0.0f, std::max(fade_seconds(from, 0.0, speed), 1e-6), stop);
}

bool MusicInterface::is_playing(int id) const
{
    auto it = m_songs.find(id);
    return it != m_songs.end() && it->second.voice && m_mixer->is_playing(it->second.voice);
}

void MusicInterface::set_volume(double volume)
{
    m_mixer->set_group_volume(audio::Group::music, float(std::clamp(volume, 0.0, 1.0)));
}

} // namespace fw

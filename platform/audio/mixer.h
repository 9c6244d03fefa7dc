#pragma once
// The sound mixer: plays decoded sounds and streams on the audio device.
//
// Output is stereo, 32-bit float, at the mixer's rate. Each playing sound is a
// voice with its own volume (linear gain 0..1), pan (-1 left .. 1 right; the far
// side is attenuated linearly, the centre plays both sides at full gain), looping,
// position and fade; voices resample their source linearly. Every voice belongs
// to a group (effects or music) whose volume multiplies its own, and the master
// volume multiplies all.
//
// Without a device the mixer still works: mix() pulls the next frames, which is
// how tests check output exactly. open_device() lets SDL pull them instead, from
// its audio thread (SDL_AUDIODRIVER=dummy or disk for headless runs). Where no
// sound can be heard (no SDL audio, a run without sound) open_null_device() stands
// in for the device: nothing is mixed, but the voices go on in the time of a clock,
// so a sound ends when its length has passed and its voice comes free, as it would
// on a device. Every member is safe to call from any thread.
//
// Fades run in mixer time: fade() moves the volume linearly to a target over a
// number of seconds and can stop the voice there. Per-frame fades of the caller's
// own (a volume step per update) are plain set_volume() calls.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/audio/sound_buffer.h"
#include "platform/audio/stream.h"

namespace platform::audio {

using VoiceId = uint32_t;  // 0 is no voice

enum class Group { effects = 0, music = 1 };

struct PlayOptions {
    float volume = 1.0f;
    float pan = 0.0f;
    bool looping = false;
    Group group = Group::effects;
    double start_seconds = 0.0;
    bool paused = false;          // made but not started: resume() starts it
    bool keep_when_done = false;  // a finished voice stays (stopped, back at 0) until stop()
};

class Mixer {
public:
    // rate: output frames per second, kept within 8000 .. 192000.
    explicit Mixer(int rate = 44100, int max_voices = 128);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int rate() const { return m_rate; }
    static constexpr int channels = 2;

    // The audio device. False (logged) when SDL has none; the mixer then stays silent.
    bool open_device(int buffer_frames = 1024);
    // Seconds of a clock that never runs backwards.
    using Clock = std::function<double()>;
    // The silent stand-in for a device, its time from the clock (the steady clock when
    // none is given). At each call into the mixer its voices move on by the time gone
    // since the last: a sound ends once its length (or a fade that stops it) has passed,
    // at once when its length is unknown (a stream that cannot tell it); a looping voice
    // plays until it is stopped. No effect while the audio device is open.
    void open_null_device(Clock clock = {});
    // Closes the audio device or the null device.
    void close_device();
    bool device_open() const; // the audio device, which is heard
    bool null_device_open() const;
    std::string device_driver() const;   // SDL's driver name while open

    // New voices; 0 when the source is unusable or every voice is taken (logged).
    VoiceId play(std::shared_ptr<const SoundBuffer> sound, const PlayOptions& options = {});
    VoiceId play_stream(std::unique_ptr<StreamSource> stream, const PlayOptions& options = {});

    // Voice control; unknown ids are ignored (queries answer false / 0).
    void stop(VoiceId id);                 // ends the voice and forgets it
    void stop_all();
    void pause(VoiceId id);
    void resume(VoiceId id);
    bool exists(VoiceId id) const;
    bool is_playing(VoiceId id) const;     // started, not paused, not finished
    void set_volume(VoiceId id, float volume);   // also ends a fade in progress
    float volume(VoiceId id) const;
    void set_looping(VoiceId id, bool looping);
    void set_position(VoiceId id, double seconds);
    double position(VoiceId id) const;     // seconds into the source (within the loop)
    void fade(VoiceId id, float target, double seconds, bool stop_at_end);
    bool is_fading(VoiceId id) const;

    void set_group_volume(Group group, float volume);
    float group_volume(Group group) const;
    void set_master_volume(float volume);
    void set_muted(bool muted);            // silence without losing volumes or positions
    bool muted() const;

    size_t voice_count() const;

    // Mixes the next frames into out (frames × 2 floats, overwritten), clamped to -1..1.
    void mix(float* out, size_t frames);

private:
    struct Impl;
    const int m_rate;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform::audio

/*
 * Mixes playing voices into interleaved stereo float output, either pulled by SDL's audio callback
 * or called for directly through mix. Each voice reads from a shared sample buffer or from a
 * stream that is decoded into a small window, and steps through its source at a fractional
 * position to convert the rate. When no audio device is there, a clock can stand in: calls that
 * take the lock through lock_current first move the voices on by the time that has passed. One
 * mutex guards the voices, the gains and that clock. Voices that end are marked done, moved out of
 * the list under the lock and destroyed after it is released.
 */
#include "platform/audio/mixer.h"

#include "platform/os/log_sink.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <vector>

namespace platform::audio {
namespace {

constexpr const char* k_channel = "platform.audio";
constexpr size_t k_window_frames = 4096;

// NaN and both infinities become 0, so a broken volume is silent and not full; 1.5 becomes 1.
float clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// Either sound or stream is set, and the code tells the two kinds apart by testing stream. All
// fields are used under the mixer's mutex once the voice is in the list.
struct Voice {
    VoiceId id = 0;
    std::shared_ptr<const SoundBuffer> sound;
    std::unique_ptr<StreamSource> stream;
    int source_rate = 0;
    int source_channels = 0;
    double pos = 0.0;          // source frames; for streams counted from the last seek
    float volume = 1.0f;
    float pan = 0.0f;
    bool looping = false;
    Group group = Group::effects;
    bool paused = false;
    bool keep = false;
    bool done = false;         // finished this mix: removed, or stopped when kept

    bool fading = false;
    float fade_target = 0.0f;
    double fade_step = 0.0;    // volume change per output frame
    bool fade_stop = false;

    // Streams: a window of decoded frames [window_start, window_start + window_frames).
    std::vector<int16_t> window;
    // Counted in the same frames as pos, from the last seek and on through every loop pass, so
    // frame i lies at window index i - window_start.
    size_t window_start = 0;
    size_t window_frames = 0;
    bool stream_end = false;
    std::vector<size_t> loop_starts{0};  // where each pass of a looping stream began

    // The frame at index i (and its successor) for interpolation; false past the end.
    bool buffer_pair(size_t i, const int16_t*& a, const int16_t*& b) const
    {
        const size_t n = sound->frames();
        if (i >= n)
            return false;
        size_t j = i + 1;
        // The last frame blends into the first when looping, so the seam does not click; otherwise
        // it is paired with itself and simply holds its value.
        if (j >= n)
            j = looping ? 0 : i;
        const size_t c = size_t(source_channels);
        a = sound->samples.data() + i * c;
        b = sound->samples.data() + j * c;
        return true;
    }

    // Drops the frames before keep_from, moves the rest to the front and decodes until the window
    // is full or the stream ends. With a full window from 0 and keep_from 4095, one frame is kept,
    // window_start becomes 4095 and up to 4095 new frames follow it.
    void refill(size_t keep_from)
    {
        const size_t c = size_t(source_channels);
        if (keep_from > window_start) {
            const size_t drop = std::min(keep_from - window_start, window_frames);
            // The ranges may overlap; copying forwards is correct because the destination lies
            // before the source.
            std::copy(window.begin() + long(drop * c), window.begin() + long(window_frames * c), window.begin());
            window_start += drop;
            window_frames -= drop;
        }
        window.resize(k_window_frames * c);
        bool rewound = false;
        while (window_frames < k_window_frames && !stream_end) {
            const size_t got = stream->read(window.data() + window_frames * c, k_window_frames - window_frames);
            if (got > 0) {
                window_frames += got;
                rewound = false;
                continue;
            }
            // A read of 0 frames means the end of a pass. A looping stream goes back to its start
            // and reading goes on in the same window, so the join has no gap. A second empty read
            // straight after a rewind, or a failed seek, ends the stream.
            if (!looping || rewound || !stream->seek(0.0)) {
                stream_end = true;
                break;
            }
            rewound = true;  // an empty stream must not loop forever
            // Decoding runs ahead of playback, so this start may still lie beyond pos. A looping
            // stream of 1000 frames records 0, 1000, 2000, 3000 and 4000 while the first window
            // fills.
            loop_starts.push_back(window_start + window_frames);
        }
    }

    bool stream_pair(size_t i, const int16_t*& a, const int16_t*& b)
    {
        if (i < window_start) {
            // Only after a seek backwards, which resets the window; be safe anyway.
            return false;
        }
        // Interpolation needs the successor too, so the refill comes when i is the last frame
        // held, not after it. Frame i is kept, since it is still the left one of the pair.
        if (i + 1 >= window_start + window_frames && !stream_end)
            refill(i);
        const size_t end = window_start + window_frames;
        if (i >= end)
            return false;
        const size_t j = i + 1 < end ? i + 1 : i;
        const size_t c = size_t(source_channels);
        a = window.data() + (i - window_start) * c;
        b = window.data() + (j - window_start) * c;
        return true;
    }

    // Time within the current pass of a looping stream, not the total time played. At rate 1000
    // with passes starting at 0, 1000 and 2000, a pos of 2500 gives 0.5 s.
    double position_seconds() const
    {
        if (source_rate <= 0)
            return 0.0;
        double p = pos;
        if (stream) {
            size_t start = 0;
            for (size_t s : loop_starts) {
                // Starts that were decoded ahead but not yet reached must not count, or the
                // position would come out negative.
                if (double(s) <= pos)
                    start = std::max(start, s);
            }
            // Later passes begin at the stream's own start, so seek_base belongs to the first pass
            // only.
            p -= double(start);
            // The first pass began where the last seek put the stream.
            if (start == 0)
                return p / source_rate + seek_base;
        }
        return p / source_rate;
    }

    // Negative and non-finite times mean the start. A buffer's position is held to its end, where
    // the next mix finishes the voice or wraps it. If the stream refuses to move, nothing of the
    // voice changes and it plays on from where it was.
    void seek(double seconds)
    {
        seconds = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
        if (stream) {
            if (!stream->seek(seconds)) {
                platform::log(platform::LogLevel::warning, k_channel, "a stream could not be moved to %.3f s",
                              seconds);
                return;
            }
            // The decoded frames belong to the old place. With an empty window and pos at 0, the
            // next stream_pair call refills from the new place; clearing stream_end lets a stream
            // that had run out play again.
            window_frames = 0;
            stream_end = false;
            pos = 0.0;
            window_start = 0;
            loop_starts.assign(1, 0);
            seek_base = seconds;
        } else {
            const double frames = double(sound->frames());
            pos = std::min(seconds * source_rate, frames);
        }
    }
    double seek_base = 0.0;    // streams: seconds of the last seek

    // The null device: moves the voice on by that much output time without mixing it,
    // its fade with it. Answers whether the voice reached its end (or its fade's stop).
    bool skip(double seconds, int out_rate)
    {
        if (fading) {
            const double output_frames = seconds * out_rate;
            // Both differences have the same sign, so the quotient is positive for fades up and
            // down. A step of 0 gives 0 frames and the fade ends at once, as it does in mix_voice.
            // Fading from 1 to 0 over 96000 frames, a skip of 24000 leaves the volume at 0.75.
            const double frames_to_target = fade_step != 0.0 ? (double(fade_target) - volume) / fade_step : 0.0;
            if (output_frames >= frames_to_target) {
                volume = fade_target;
                fading = false;
                if (fade_stop)
                    return true;
            } else {
                volume = float(volume + fade_step * output_frames);
            }
        }
        const double source_frames = seconds * source_rate;
        if (stream) {
            if (looping)
                return false;
            // A stream that cannot tell its length would otherwise hold its voice for good.
            const double length = stream->length_seconds();
            pos += source_frames;
            // Nothing is decoded here, so the end is worked out from the length: after a seek to 2
            // s, 44100 source frames at rate 44100 put the voice at 3 s. Writing the test as
            // !(length > 0.0) also takes in NaN.
            return !(length > 0.0) || seek_base + pos / source_rate >= length;
        }
        const double frames = double(sound->frames());
        pos += source_frames;
        if (pos < frames)
            return false;
        if (looping && frames > 0.0) {
            // One skip may span several passes; the remainder keeps the place within the sound. An
            // empty sound never gets here and ends instead.
            pos = std::fmod(pos, frames);
            return false;
        }
        return true;
    }
};

double steady_seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

// The state behind Mixer. Its helpers other than lock_current expect the caller to hold the mutex
// already, and it is not recursive.
struct Mixer::Impl {
    mutable std::mutex mutex;
    std::vector<std::unique_ptr<Voice>> voices;
    size_t max_voices;
    VoiceId next_id = 1;
    // Indexed by the number of the Group, so a further group needs a further element here.
    float groups[2] = {1.0f, 1.0f};
    float master = 1.0f;
    bool muted = false;
    SDL_AudioDeviceID device = 0;
    Mixer::Clock null_clock; // set while the null device stands in for the audio device
    double null_time = 0.0;  // the clock's reading the voices have been moved on to

    // The mixer's lock with the null device caught up. The voices that ended meanwhile
    // are let go after the lock is (a stream is closed outside it).
    struct Locked {
        // The order of these two members matters: members are destroyed in reverse, so the lock is
        // released first and the ended voices are destroyed after it.
        std::vector<std::unique_ptr<Voice>> gone;
        std::unique_lock<std::mutex> lock;
    };
    Locked lock_current(int out_rate)
    {
        Locked locked;
        locked.lock = std::unique_lock(mutex);
        catch_up(out_rate, locked.gone);
        return locked;
    }

    // Moves the voices on to the clock's present reading and hands those that ended to gone.
    // Without a null clock it does nothing. The clock is called with the mutex held, so it must
    // not call back into the mixer.
    void catch_up(int out_rate, std::vector<std::unique_ptr<Voice>>& gone)
    {
        if (!null_clock)
            return;
        const double now = null_clock();
        const double seconds = now - null_time;
        // A clock that stands still, goes back or answers NaN moves nothing. null_time is kept
        // then, so after a step back the voices wait until the clock has passed its earlier
        // reading.
        if (!(seconds > 0.0))
            return;
        null_time = now;
        for (auto& v : voices) {
            if (!v->paused && !v->done && v->skip(seconds, out_rate))
                finish(*v);
        }
        retire_done(gone);
    }

    void retire_done(std::vector<std::unique_ptr<Voice>>& gone)
    {
        for (auto it = voices.begin(); it != voices.end();) {
            if ((*it)->done) {
                gone.push_back(std::move(*it));
                it = voices.erase(it);
            } else {
                ++it;
            }
        }
    }

    Voice* find(VoiceId id) const
    {
        for (const auto& v : voices) {
            if (v->id == id)
                return v.get();
        }
        return nullptr;
    }

    // Takes over the voice and answers its id, or 0 when all slots are taken. Paused and kept
    // voices hold a slot too. Callers come through lock_current, so voices that ended under the
    // null clock have already made room.
    VoiceId add(std::unique_ptr<Voice> voice, const PlayOptions& options)
    {
        if (voices.size() >= max_voices) {
            platform::log(platform::LogLevel::warning, k_channel, "all %zu voices are playing; a sound is dropped",
                          max_voices);
            return 0;
        }
        voice->volume = clamp01(options.volume);
        voice->pan = std::isfinite(options.pan) ? std::clamp(options.pan, -1.0f, 1.0f) : 0.0f;
        voice->looping = options.looping;
        voice->group = options.group;
        voice->paused = options.paused;
        voice->keep = options.keep_when_done;
        if (options.start_seconds > 0.0)
            voice->seek(options.start_seconds);
        voice->id = next_id++;
        // 0 is the answer for failure, so the counter skips it when it wraps.
        if (next_id == 0)
            next_id = 1;
        const VoiceId id = voice->id;
        voices.push_back(std::move(voice));
        return id;
    }

    // The voice reached its end, or a fade asked it to stop.
    static void finish(Voice& v)
    {
        v.fading = false;
        if (!v.keep) {
            v.done = true;
            return;
        }
        v.paused = true;
        v.seek(0.0);
    }

    // Adds one voice to out, which mix has cleared beforehand. For each output frame it blends two
    // neighbouring source frames, applies the gains, then moves the position and the fade on.
    void mix_voice(Voice& v, float* out, size_t frames, int out_rate)
    {
        // Source frames per output frame: 22050 played at 44100 gives 0.5, so every second output
        // frame lies halfway between two source frames.
        const double step = double(v.source_rate) / out_rate;
        const float group_gain = groups[int(v.group)] * master;
        const bool stereo = v.source_channels == 2;
        for (size_t f = 0; f < frames; ++f) {
            if (!v.stream && v.pos >= double(v.sound->frames())) {
                if (v.looping && v.sound->frames() > 0) {
                    // Keeps the fraction, so the pitch stays even across the seam: with 1000
                    // frames, 1000.4 becomes 0.4.
                    v.pos = std::fmod(v.pos, double(v.sound->frames()));
                } else {
                    finish(v);
                    return;
                }
            }
            const size_t i = size_t(v.pos);
            const int16_t* a = nullptr;
            const int16_t* b = nullptr;
            const bool ok = v.stream ? v.stream_pair(i, a, b) : v.buffer_pair(i, a, b);
            if (!ok) {
                finish(v);
                return;
            }
            const float t = float(v.pos - double(i));
            // Dividing by 32768 maps the 16-bit range to -1 up to just below 1. A mono source goes
            // to both sides unchanged.
            float left = (a[0] + (b[0] - a[0]) * t) * (1.0f / 32768.0f);
            float right = left;
            if (stereo)
                right = (a[1] + (b[1] - a[1]) * t) * (1.0f / 32768.0f);
            const float gain = v.volume * group_gain;
            // Pan only lowers the far side: at 0.5 the left is halved and the right stays full,
            // and in the centre both are full.
            out[2 * f] += left * gain * (v.pan > 0.0f ? 1.0f - v.pan : 1.0f);
            out[2 * f + 1] += right * gain * (v.pan < 0.0f ? 1.0f + v.pan : 1.0f);
            v.pos += step;
            if (v.fading) {
                const double next = v.volume + v.fade_step;
                // The direction comes from the sign of the step. The volume is then set to the
                // exact target, so rounding cannot carry it past.
                const bool reached = v.fade_step >= 0.0 ? next >= v.fade_target : next <= v.fade_target;
                v.volume = reached ? v.fade_target : float(next);
                if (reached) {
                    v.fading = false;
                    if (v.fade_stop) {
                        finish(v);
                        return;
                    }
                }
            }
        }
    }
};

namespace {

void audio_callback(void* user, Uint8* stream, int length)
{
    // The length is in bytes and a frame is two floats, so 8192 bytes are 1024 frames.
    static_cast<Mixer*>(user)->mix(reinterpret_cast<float*>(stream), size_t(length) / (sizeof(float) * 2));
}

} // namespace

Mixer::Mixer(int rate, int max_voices) : m_rate(std::clamp(rate, 8000, 192000)), m_impl(std::make_unique<Impl>())
{
    m_impl->max_voices = size_t(std::max(1, max_voices));
}

// The device must be closed before the members go, as its callback uses this object.
Mixer::~Mixer() { close_device(); }

bool Mixer::open_device(int buffer_frames)
{
    if (m_impl->device)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        platform::log(platform::LogLevel::error, k_channel, "no audio: %s", SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = m_rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = Uint16(std::clamp(buffer_frames, 64, 16384));
    want.callback = &audio_callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes to the format are allowed, so SDL converts if the hardware differs, and mix can
    // rely on stereo floats at m_rate. The device opens paused; the callback starts with the
    // unpause below, after the null clock is gone, so voices are not moved on twice.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        platform::log(platform::LogLevel::error, k_channel, "cannot open the audio device: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    {
        // From here on the device's own pulls move the voices on.
        std::lock_guard lock(m_impl->mutex);
        m_impl->null_clock = {};
    }
    m_impl->device = device;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

// Does nothing while a real device is open. Without a clock of its own it uses the steady one,
// which changes to the system time do not affect.
void Mixer::open_null_device(Clock clock)
{
    if (m_impl->device)
        return;
    if (!clock)
        clock = &steady_seconds;
    std::lock_guard lock(m_impl->mutex);
    // Time counts from here; without this the first catch-up would skip the voices by the clock's
    // whole reading.
    m_impl->null_time = clock();
    m_impl->null_clock = std::move(clock);
}

void Mixer::close_device()
{
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->null_clock = {};
    }
    if (!m_impl->device)
        return;
    // Called without the mutex: closing waits for a running callback, which may itself be waiting
    // for the mutex in mix.
    SDL_CloseAudioDevice(m_impl->device);
    m_impl->device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool Mixer::device_open() const { return m_impl->device != 0; }

bool Mixer::null_device_open() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->null_clock != nullptr;
}

std::string Mixer::device_driver() const
{
    if (!m_impl->device)
        return {};
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

VoiceId Mixer::play(std::shared_ptr<const SoundBuffer> sound, const PlayOptions& options)
{
    // Answers 0 for a sound that cannot be mixed: only mono and stereo are taken, and the samples
    // must make whole frames. A sound with no frames passes and ends at the first mix.
    if (!sound || sound->rate <= 0 || sound->channels < 1 || sound->channels > 2 ||
        sound->samples.size() % size_t(sound->channels) != 0)
        return 0;
    auto voice = std::make_unique<Voice>();
    voice->source_rate = sound->rate;
    voice->source_channels = sound->channels;
    voice->sound = std::move(sound);
    const auto locked = m_impl->lock_current(m_rate);
    return m_impl->add(std::move(voice), options);
}

VoiceId Mixer::play_stream(std::unique_ptr<StreamSource> stream, const PlayOptions& options)
{
    if (!stream || stream->rate() <= 0 || stream->channels() < 1 || stream->channels() > 2)
        return 0;
    auto voice = std::make_unique<Voice>();
    voice->source_rate = stream->rate();
    voice->source_channels = stream->channels();
    voice->stream = std::move(stream);
    const auto locked = m_impl->lock_current(m_rate);
    return m_impl->add(std::move(voice), options);
}

void Mixer::stop(VoiceId id)
{
    std::unique_ptr<Voice> gone;  // a stream is closed outside the lock
    {
        const auto locked = m_impl->lock_current(m_rate);
        auto& voices = m_impl->voices;
        auto it = std::find_if(voices.begin(), voices.end(), [id](const auto& v) { return v->id == id; });
        if (it == voices.end())
            return;
        // The voice is only moved out here; it is destroyed when gone leaves scope, after the
        // inner block has released the lock.
        gone = std::move(*it);
        voices.erase(it);
    }
}

void Mixer::stop_all()
{
    // Declared before locked, so it is destroyed after it and the streams close outside the lock.
    std::vector<std::unique_ptr<Voice>> gone;
    const auto locked = m_impl->lock_current(m_rate);
    gone.swap(m_impl->voices);
}

void Mixer::pause(VoiceId id)
{
    const auto locked = m_impl->lock_current(m_rate);
    // A paused voice is passed over by both mix and catch_up, so its fade stands still too.
    if (Voice* v = m_impl->find(id))
        v->paused = true;
}

void Mixer::resume(VoiceId id)
{
    const auto locked = m_impl->lock_current(m_rate);
    if (Voice* v = m_impl->find(id))
        v->paused = false;
}

// Even the const queries may move voices on and remove ended ones, so under the null device the
// answer is up to date.
bool Mixer::exists(VoiceId id) const
{
    const auto locked = m_impl->lock_current(m_rate);
    return m_impl->find(id) != nullptr;
}

bool Mixer::is_playing(VoiceId id) const
{
    const auto locked = m_impl->lock_current(m_rate);
    const Voice* v = m_impl->find(id);
    return v && !v->paused && !v->done;
}

void Mixer::set_volume(VoiceId id, float volume)
{
    const auto locked = m_impl->lock_current(m_rate);
    if (Voice* v = m_impl->find(id)) {
        // A volume set by hand ends a running fade, and with it the stop the fade may have asked
        // for.
        v->volume = clamp01(volume);
        v->fading = false;
    }
}

float Mixer::volume(VoiceId id) const
{
    const auto locked = m_impl->lock_current(m_rate);
    const Voice* v = m_impl->find(id);
    return v ? v->volume : 0.0f;
}

void Mixer::set_looping(VoiceId id, bool looping)
{
    const auto locked = m_impl->lock_current(m_rate);
    if (Voice* v = m_impl->find(id))
        v->looping = looping;
}

void Mixer::set_position(VoiceId id, double seconds)
{
    const auto locked = m_impl->lock_current(m_rate);
    if (Voice* v = m_impl->find(id))
        v->seek(seconds);
}

double Mixer::position(VoiceId id) const
{
    const auto locked = m_impl->lock_current(m_rate);
    const Voice* v = m_impl->find(id);
    if (!v)
        return 0.0;
    return v->position_seconds();
}

// Starts from the present volume and replaces a running fade. A time that is zero, negative or not
// finite applies the target at once.
void Mixer::fade(VoiceId id, float target, double seconds, bool stop_at_end)
{
    const auto locked = m_impl->lock_current(m_rate);
    Voice* v = m_impl->find(id);
    if (!v)
        return;
    target = clamp01(target);
    if (!(seconds > 0.0) || !std::isfinite(seconds)) {
        v->volume = target;
        v->fading = false;
        // A voice that is not kept is now done but stays in the list until the next mix or
        // catch-up: until then exists can still answer true while is_playing answers false.
        if (stop_at_end)
            Impl::finish(*v);
        return;
    }
    v->fading = true;
    v->fade_target = target;
    // Change per output frame, so it is independent of the source rate: from 1 to 0.25 in 0.5 s at
    // 48000 is -0.75 / 24000 = -0.00003125.
    v->fade_step = (double(target) - v->volume) / (seconds * m_rate);
    v->fade_stop = stop_at_end;
}

bool Mixer::is_fading(VoiceId id) const
{
    const auto locked = m_impl->lock_current(m_rate);
    const Voice* v = m_impl->find(id);
    return v && v->fading;
}

void Mixer::set_group_volume(Group group, float volume)
{
    const auto locked = m_impl->lock_current(m_rate);
    m_impl->groups[int(group)] = clamp01(volume);
}

float Mixer::group_volume(Group group) const
{
    const auto locked = m_impl->lock_current(m_rate);
    return m_impl->groups[int(group)];
}

void Mixer::set_master_volume(float volume)
{
    const auto locked = m_impl->lock_current(m_rate);
    m_impl->master = clamp01(volume);
}

void Mixer::set_muted(bool muted)
{
    const auto locked = m_impl->lock_current(m_rate);
    m_impl->muted = muted;
}

bool Mixer::muted() const
{
    const auto locked = m_impl->lock_current(m_rate);
    return m_impl->muted;
}

size_t Mixer::voice_count() const
{
    const auto locked = m_impl->lock_current(m_rate);
    return m_impl->voices.size();
}

// Fills out with frames stereo frames, overwriting what was there. It takes the plain lock and
// does not consult the null clock, since here the output itself moves the voices on.
void Mixer::mix(float* out, size_t frames)
{
    std::fill(out, out + frames * 2, 0.0f);
    std::vector<std::unique_ptr<Voice>> gone;
    {
        std::lock_guard lock(m_impl->mutex);
        for (auto& v : m_impl->voices) {
            if (!v->paused && !v->done)
                m_impl->mix_voice(*v, out, frames, m_rate);
        }
        m_impl->retire_done(gone);
        // Muting clears the result after mixing, so voices, loops and fades go on in silence and
        // are in the right place when the sound returns.
        if (m_impl->muted)
            std::fill(out, out + frames * 2, 0.0f);
    }
    // Voices are summed without a limit, so the total is clipped only here. The buffer belongs to
    // the caller, so this needs no lock.
    for (size_t i = 0; i < frames * 2; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

} // namespace platform::audio

/*
 * Plays small sounds with exactly known samples through Mixer and checks the floats that come out
 * and the state of the voices. In the first tests time passes just as frames are pulled, so
 * positions, fades and endings can be counted in frames. The disk driver test lets SDL's device
 * thread pull instead and reads the file it wrote. The null device tests produce no output at all:
 * a clock variable is moved by hand, and the voices must end, fade or wait as if they had been
 * heard.
 */
#include "platform/audio/mixer.h"

#include "audio_fixtures.h"
#include "platform/os/log_sink.h"
#include "support/env_var.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace platform::audio;
namespace fx = audio_fixtures;

// Wraps interleaved samples as a sound; for stereo, two entries make one frame.
std::shared_ptr<SoundBuffer> buffer(int rate, int channels, std::vector<int16_t> samples)
{
    auto sound = std::make_shared<SoundBuffer>();
    sound->rate = rate;
    sound->channels = channels;
    sound->samples = std::move(samples);
    return sound;
}

// A mono sound of one repeated value, for tests where the gain or the length matters and not the
// waveform.
std::shared_ptr<SoundBuffer> constant(int rate, int frames, int16_t value)
{
    return buffer(rate, 1, std::vector<int16_t>(size_t(frames), value));
}

// Mixes the next frames and so moves the mixer's time on by that many. The output is stereo
// whatever the sources are: frame f has its left sample at 2 * f and its right at 2 * f + 1.
std::vector<float> pull(Mixer& mixer, size_t frames)
{
    std::vector<float> out(frames * 2);
    mixer.mix(out.data(), frames);
    return out;
}

constexpr float k_half = 16384.0f / 32768.0f;

// The source value 16384 is 0.5 after division by 32768, and the factors multiply from there. Pan
// weakens just the opposite side: 0.5 leaves the right at 0.5 and halves the left to 0.25, and
// -0.25 scales the right to 0.5 * 0.75 = 0.375. Group and master at 0.5 give 0.5 * 0.5 * 0.5 =
// 0.125.
TEST(AudioMixer, VolumePanGroupAndMasterMultiply)
{
    struct Case {
        float volume, pan, group, master;
        float left, right;
    } cases[] = {
        {1.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.5f},
        {0.5f, 0.0f, 1.0f, 1.0f, 0.25f, 0.25f},
        {1.0f, -1.0f, 1.0f, 1.0f, 0.5f, 0.0f},
        {1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.5f},
        {1.0f, 0.5f, 1.0f, 1.0f, 0.25f, 0.5f},
        {1.0f, -0.25f, 1.0f, 1.0f, 0.5f, 0.375f},
        {1.0f, 0.0f, 0.5f, 0.5f, 0.125f, 0.125f},
        {2.0f, 3.0f, 1.0f, 1.0f, 0.0f, 0.5f},  // out-of-range volume and pan are clamped
    };
    for (const Case& c : cases) {
        // A new mixer for each row keeps volumes and voices of one row out of the next.
        Mixer mixer(44100);
        mixer.set_group_volume(Group::effects, c.group);
        mixer.set_master_volume(c.master);
        PlayOptions options;
        options.volume = c.volume;
        options.pan = c.pan;
        ASSERT_NE(0u, mixer.play(constant(44100, 100, 16384), options));
        const auto out = pull(mixer, 10);
        // Indexes 8 and 9 are the left and right samples of the fifth frame.
        EXPECT_FLOAT_EQ(c.left, out[8]) << "volume " << c.volume << " pan " << c.pan << " group " << c.group;
        EXPECT_FLOAT_EQ(c.right, out[9]) << "volume " << c.volume << " pan " << c.pan << " group " << c.group;
    }
}

TEST(AudioMixer, StereoKeepsItsChannelsAndVoicesAddUpToTheClampedSum)
{
    Mixer mixer(8000);
    mixer.play(buffer(8000, 2, {8192, -8192, 8192, -8192}));
    // These two frames use up the first sound, so it adds nothing to the sums checked below.
    auto out = pull(mixer, 2);
    EXPECT_FLOAT_EQ(0.25f, out[0]);
    EXPECT_FLOAT_EQ(-0.25f, out[1]);

    mixer.play(constant(8000, 4, 32767));
    mixer.play(constant(8000, 4, 32767));
    // This voice is silent on the left and at negative full scale on the right. The two mono
    // voices reach almost 2 on both sides, so the left is clamped to 1 while the right comes to 2
    // * 32767 / 32768 - 1, just under 1. Clamping after each voice instead of after the sum would
    // lose that.
    mixer.play(buffer(8000, 2, {0, -32768, 0, -32768}));
    out = pull(mixer, 1);
    EXPECT_FLOAT_EQ(1.0f, out[0]) << "two full-scale voices clamp";
    EXPECT_FLOAT_EQ(2 * 32767 / 32768.0f - 1.0f, out[1]) << "the sum below full scale is kept";
}

TEST(AudioMixer, ASoundEndsAndIsForgottenUnlessKept)
{
    Mixer mixer(8000);
    const VoiceId once = mixer.play(buffer(8000, 1, {1000, 2000, 3000}));
    PlayOptions keep;
    keep.keep_when_done = true;
    const VoiceId kept = mixer.play(buffer(8000, 1, {100, 200, 300}), keep);
    EXPECT_TRUE(mixer.is_playing(once));
    // Five frames run past the end of both three-frame sounds, so index 4 holds the sum of their
    // last samples and index 6 is the first silent frame.
    auto out = pull(mixer, 5);
    EXPECT_FLOAT_EQ(1100 / 32768.0f, out[0]);
    EXPECT_FLOAT_EQ(3300 / 32768.0f, out[4]);
    EXPECT_FLOAT_EQ(0.0f, out[6]) << "silence after the end";
    EXPECT_FALSE(mixer.exists(once));
    EXPECT_FALSE(mixer.is_playing(once));
    EXPECT_TRUE(mixer.exists(kept));
    EXPECT_FALSE(mixer.is_playing(kept));
    EXPECT_DOUBLE_EQ(0.0, mixer.position(kept)) << "a kept voice goes back to its start";
    // The kept voice had stopped by itself, and resume plays it again under the same id.
    mixer.resume(kept);
    out = pull(mixer, 1);
    EXPECT_FLOAT_EQ(100 / 32768.0f, out[0]);
    // An explicit stop removes even a voice that was to be kept when done.
    mixer.stop(kept);
    EXPECT_FALSE(mixer.exists(kept));
    EXPECT_EQ(0u, mixer.voice_count());
}

TEST(AudioMixer, LoopingWrapsAndPositionStaysInsideTheSound)
{
    Mixer mixer(8000);
    PlayOptions looping;
    looping.looping = true;
    const VoiceId id = mixer.play(buffer(8000, 1, {100, 200, 300, 400}), looping);
    const auto out = pull(mixer, 10);
    const float expected[] = {100, 200, 300, 400, 100, 200, 300, 400, 100, 200};
    for (int f = 0; f < 10; ++f)
        EXPECT_FLOAT_EQ(expected[f] / 32768.0f, out[2 * f]) << "frame " << f;
    // Ten frames over a sound of four are two full passes and two frames more, so the position is
    // 2 frames and not 10.
    EXPECT_DOUBLE_EQ(2.0 / 8000, mixer.position(id));
    mixer.set_looping(id, false);
    // These two frames bring the voice exactly to its end. It still exists then, because the end
    // is noticed when the next frame is wanted, which is the pull after this one.
    pull(mixer, 2);
    EXPECT_TRUE(mixer.exists(id));
    pull(mixer, 1);
    EXPECT_FALSE(mixer.exists(id)) << "the last pass ends the voice";
}

TEST(AudioMixer, SlowerSourcesAreInterpolatedAndPositionsMove)
{
    Mixer mixer(8000);
    // At half the mixer's rate the source moves on by 0.5 frame for each output frame, so every
    // second output value lies midway between two samples. Five output frames move it 2.5 source
    // frames.
    const VoiceId id = mixer.play(buffer(4000, 1, {0, 1000, 2000, 3000, 4000}));
    auto out = pull(mixer, 5);
    const float expected[] = {0, 500, 1000, 1500, 2000};
    for (int f = 0; f < 5; ++f)
        EXPECT_FLOAT_EQ(expected[f] / 32768.0f, out[2 * f]) << "frame " << f;
    // Positions are in seconds of the sound itself, hence the division by the source's rate.
    EXPECT_DOUBLE_EQ(2.5 / 4000, mixer.position(id));
    mixer.set_position(id, 3.0 / 4000);
    out = pull(mixer, 1);
    EXPECT_FLOAT_EQ(3000 / 32768.0f, out[0]);
    mixer.set_position(id, 99.0);
    pull(mixer, 1);
    EXPECT_FALSE(mixer.exists(id)) << "a position past the end ends the sound";
}

TEST(AudioMixer, FadesRunInMixerTimeAndCanStopTheVoice)
{
    Mixer mixer(8000);
    const VoiceId down = mixer.play(constant(8000, 5000, 32767));
    mixer.fade(down, 0.0f, 0.1, true);  // 800 frames
    // 400 of the 800 frames bring the volume to one half. Index 798 is the left sample of the last
    // frame pulled, so it is compared with half of the first.
    auto out = pull(mixer, 400);
    EXPECT_NEAR(0.5f, mixer.volume(down), 1e-4);
    EXPECT_TRUE(mixer.is_fading(down));
    EXPECT_GT(out[0], out[798]) << "the volume falls";
    EXPECT_NEAR(out[0] / 2, out[798], 0.01) << "linearly";
    pull(mixer, 400);
    EXPECT_FALSE(mixer.exists(down)) << "a fade with stop ends the voice at silence";

    PlayOptions quiet;
    quiet.volume = 0.0f;
    const VoiceId up = mixer.play(constant(8000, 5000, 32767), quiet);
    mixer.fade(up, 0.8f, 0.02, false);  // 160 frames
    // 200 frames go past the fade's 160, which shows that the volume stays at its target.
    pull(mixer, 200);
    EXPECT_FLOAT_EQ(0.8f, mixer.volume(up));
    EXPECT_FALSE(mixer.is_fading(up));
    EXPECT_TRUE(mixer.is_playing(up)) << "a fade without stop keeps playing";
    // This long fade is there to be cancelled: had it survived set_volume, it would go on to
    // silence and stop the voice.
    mixer.fade(up, 0.0f, 10.0, true);
    mixer.set_volume(up, 0.3f);
    EXPECT_FALSE(mixer.is_fading(up)) << "setting the volume ends a fade";
    mixer.fade(up, 0.1f, 0.0, false);
    EXPECT_FLOAT_EQ(0.1f, mixer.volume(up)) << "a fade of no time sets the volume at once";
}

TEST(AudioMixer, PausedAndMutedVoicesAreSilentAndUnknownIdsAreIgnored)
{
    // The second argument limits the mixer to two voices, which the test uses up below.
    Mixer mixer(8000, 2);
    PlayOptions paused;
    paused.paused = true;
    const VoiceId a = mixer.play(buffer(8000, 1, {1000, 2000, 3000}), paused);
    EXPECT_FALSE(mixer.is_playing(a));
    EXPECT_FLOAT_EQ(0.0f, pull(mixer, 1)[0]);
    mixer.resume(a);
    EXPECT_FLOAT_EQ(1000 / 32768.0f, pull(mixer, 1)[0]) << "a paused voice starts where it was";
    mixer.set_muted(true);
    // The muted pull consumes the sample 2000 unheard, so the next audible one is 3000.
    EXPECT_FLOAT_EQ(0.0f, pull(mixer, 1)[0]);
    mixer.set_muted(false);
    EXPECT_FLOAT_EQ(3000 / 32768.0f, pull(mixer, 1)[0]) << "muted voices keep moving";

    // Voice a has given its last sample but is not dropped until a later mix, so it still holds
    // one of the two places; b takes the other and c gets id 0.
    const VoiceId b = mixer.play(constant(8000, 10, 1));
    const VoiceId c = mixer.play(constant(8000, 10, 1));
    EXPECT_NE(0u, b);
    EXPECT_EQ(0u, c) << "no voice is left";
    EXPECT_EQ(0u, mixer.play(nullptr));
    EXPECT_EQ(0u, mixer.play(buffer(0, 1, {1})));
    EXPECT_EQ(0u, mixer.play_stream(nullptr));

    // Calls with an id that names no voice change nothing, and queries answer false or 0.
    const VoiceId unknown = 999;
    mixer.stop(unknown);
    mixer.set_volume(unknown, 1.0f);
    mixer.fade(unknown, 0.0f, 1.0, true);
    EXPECT_FALSE(mixer.is_playing(unknown));
    EXPECT_DOUBLE_EQ(0.0, mixer.position(unknown));
}

TEST(AudioMixer, StreamsPlayToTheirEndOrLoopAndSeek)
{
    const int rate = 16000, frames = 6000;
    const auto ogg = fx::vorbis(fx::sine(300, rate, frames, 1), 1, rate);
    // The same bytes decoded whole serve as reference. The mixer runs at the stream's rate, so
    // output frames match source frames one to one with no interpolation.
    auto decoded = decode_sound(ogg.data(), ogg.size(), "music.ogg");
    ASSERT_NE(nullptr, decoded);

    Mixer mixer(rate);
    mixer.set_group_volume(Group::music, 0.5f);
    PlayOptions music;
    music.group = Group::music;
    const VoiceId once = mixer.play_stream(open_stream(memory_bytes(ogg), "music.ogg"), music);
    ASSERT_NE(0u, once);
    // The extra 100 frames take the voice past the end of the stream, so it is gone afterwards.
    const auto out = pull(mixer, frames + 100);
    for (int f = 0; f < frames; f += 97)
        EXPECT_FLOAT_EQ(decoded->samples[size_t(f)] / 32768.0f * 0.5f, out[2 * size_t(f)]) << "frame " << f;
    EXPECT_FALSE(mixer.exists(once)) << "the stream ended";

    music.looping = true;
    const VoiceId loop = mixer.play_stream(open_stream(memory_bytes(ogg), "music.ogg"), music);
    pull(mixer, frames + 1000);
    EXPECT_TRUE(mixer.is_playing(loop));
    EXPECT_NEAR(1000.0 / rate, mixer.position(loop), 1e-9) << "position counts within the pass";
    // 0.25 s at 16000 Hz is frame 4000, the rate / 4 used as index below.
    mixer.set_position(loop, 0.25);
    const auto after = pull(mixer, 1);
    EXPECT_FLOAT_EQ(decoded->samples[size_t(rate / 4)] / 32768.0f * 0.5f, after[0]);
    EXPECT_NEAR(0.25 + 1.0 / rate, mixer.position(loop), 1e-9);
}

// The floats of a raw output file, as far as it has been written. Only the bytes there when
// the call starts are read: a file that grows while it is read would never reach its end.
std::vector<float> raw_floats(const std::string& file)
{
    // The error code form keeps a file that does not exist yet from throwing; the polling loop
    // below may ask before the device has created it.
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error)
        return {};
    // The division drops a float that has been written just in part.
    std::vector<float> out(size_t(size) / sizeof(float));
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(out.data()), std::streamsize(out.size() * sizeof(float)));
    // Cuts the vector to what was really read, in case that is less than the size reported.
    out.resize(size_t(in.gcount()) / sizeof(float));
    return out;
}

// How many exact zeros the samples start with.
size_t leading_silence(const std::vector<float>& samples)
{
    size_t n = 0;
    while (n < samples.size() && samples[n] == 0.0f)
        ++n;
    return n;
}

// How many exact zeros the samples end with, not counting into the first `from`.
size_t trailing_silence(const std::vector<float>& samples, size_t from)
{
    size_t n = 0;
    // The bound at from keeps a file of pure silence from being counted twice, once as leading and
    // once as trailing.
    while (samples.size() - n > from && samples[samples.size() - n - 1] == 0.0f)
        ++n;
    return n;
}

TEST(AudioMixer, TheDiskDriverWritesWhatTheMixerMixes)
{
    korvo::test::TempDir dir;
    const std::string file = (dir / "out.raw").string();
    // SDL reads these variables when the audio device is opened, so they must be set before
    // open_device. The disk driver writes raw samples to the named file, and the delay of 1 ms
    // between buffers lets it run faster than the 23 ms that 512 frames last at 22050 Hz.
    const korvo::test::EnvVar driver("SDL_AUDIODRIVER", "disk");
    const korvo::test::EnvVar disk_file("SDL_DISKAUDIOFILE", file.c_str());
    const korvo::test::EnvVar disk_delay("SDL_DISKAUDIODELAY", "1");
    constexpr int buffer_frames = 512;
    constexpr size_t wanted = 2 * buffer_frames * 2;  // two device buffers of the mixer's sound
    {
        Mixer mixer(22050);
        PlayOptions looping;
        // The sound has just 100 frames, less than one device buffer, so it must loop to fill the
        // file. At volume 0.5 the value 16384 comes out as 0.25, which cannot be mistaken for the
        // device's silence.
        looping.looping = true;
        looping.volume = 0.5f;
        mixer.play(constant(22050, 100, 16384), looping);
        ASSERT_TRUE(mixer.open_device(buffer_frames));
        EXPECT_EQ("disk", mixer.device_driver());
        // SDL's device thread writes silence until the device is unpaused, so the file may
        // start with whole buffers of zeros. Wait (long, for a loaded machine) until the
        // mixer's own sound follows them; leave as soon as it does.
        for (int i = 0; i < 6000; ++i) {
            // The loop waits up to 6000 times 10 ms, about a minute. If the sound has not arrived
            // by then it simply ends, and the size check after closing reports the failure.
            const auto so_far = raw_floats(file);
            if (so_far.size() >= leading_silence(so_far) + wanted)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The device is closed before the final read, so the file no longer grows under it.
        mixer.close_device();
    }
    const auto samples = raw_floats(file);
    const size_t silence = leading_silence(samples);
    // Closing pauses the device first, so the device thread, if it was already past its
    // check for the end, writes one more buffer of silence after the mixer's last.
    const size_t closing = trailing_silence(samples, silence);
    // One device buffer is 512 stereo frames or 1024 floats, so silence of another length would
    // mean a gap inside a mixed buffer.
    EXPECT_EQ(0u, silence % (buffer_frames * 2)) << "silence comes only as whole buffers before the start";
    EXPECT_EQ(0u, closing % (buffer_frames * 2)) << "silence comes only as whole buffers after the end";
    ASSERT_GE(samples.size(), silence + wanted + closing) << "the device wrote too little";
    // With the silence at both ends set aside, what remains must be the constant without a single
    // gap.
    for (size_t i = silence; i < samples.size() - closing; ++i)
        ASSERT_FLOAT_EQ(0.25f, samples[i]) << "sample " << i;
}

} // namespace

// ---- the null device ---------------------------------------------------------------

// The warnings of the platform layers while it lives; the sink before it comes back.
class PlatformWarnings {
public:
    // The previous sink is saved before the new one is set, since the destructor has to put it
    // back. The list is cleared because it outlives the objects that fill it.
    PlatformWarnings() : m_before(platform::log_sink())
    {
        caught().clear();
        platform::set_log_sink(&catch_warning);
    }
    ~PlatformWarnings() { platform::set_log_sink(m_before); }
    // A copy would restore the old sink a second time, possibly while the first object is still in
    // use, so copying is ruled out.
    PlatformWarnings(const PlatformWarnings&) = delete;
    PlatformWarnings& operator=(const PlatformWarnings&) = delete;
    const std::vector<std::string>& lines() const { return caught(); }

private:
    // The static sink function has no object to write to, so the lines live in one static list.
    // Two of these objects alive at once would share it.
    static std::vector<std::string>& caught()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static void catch_warning(platform::LogLevel level, const char*, const char* text)
    {
        if (level != platform::LogLevel::info)
            caught().emplace_back(text);
    }
    platform::LogSink m_before;
};

// A stream that cannot tell how long it is.
class LengthlessStream : public StreamSource {
public:
    int rate() const override { return 8000; }
    int channels() const override { return 1; }
    // Fills the whole request and so does not reach an end by itself; together with a length of
    // 0.0 the mixer has nothing to tell it when this stream is over.
    size_t read(int16_t* out, size_t frames) override
    {
        std::fill_n(out, frames, int16_t(100));
        return frames;
    }
    bool seek(double) override { return true; }
    double length_seconds() const override { return 0.0; }
};

TEST(AudioMixerNullDevice, ShortSoundsPlayedOverTimeEndAndNeverRunOutOfVoices)
{
    constexpr int max_voices = 128;
    const PlatformWarnings warnings;
    double now = 100.0;
    Mixer mixer(44100, max_voices);
    // The clock refers to the local variable, which is declared before the mixer and therefore
    // outlives it. Assigning to now is all that makes time pass here; no frames are pulled.
    mixer.open_null_device([&] { return now; });
    EXPECT_TRUE(mixer.null_device_open());
    EXPECT_FALSE(mixer.device_open()) << "nothing is heard";
    const auto ten_ms = constant(8000, 80, 1000);
    // 384 sounds go through 128 places in about 1.5 s. Each lasts 80 / 8000 = 0.01 s, so the
    // places are enough just if ended voices come free as the clock moves.
    for (int i = 0; i < 3 * max_voices; ++i) {
        EXPECT_NE(0u, mixer.play(ten_ms)) << "sound " << i;
        now += 0.004;
    }
    // After the last step the youngest sounds are 4, 8 and 12 ms old, so two are still within
    // their 10 ms; the limit of 3 leaves room for one on the edge.
    EXPECT_LE(mixer.voice_count(), 3u) << "only the sounds of the last ten milliseconds play";
    now += 0.010;
    EXPECT_EQ(0u, mixer.voice_count()) << "every voice has come free";
    EXPECT_TRUE(warnings.lines().empty()) << warnings.lines().front();
}

TEST(AudioMixerNullDevice, AVoiceEndsWhenItsLengthHasPassedAndALoopPlaysUntilStopped)
{
    struct Case {
        const char* what;
        // Starts the row's voice in the mixer it is given, so each row can run in a mixer and on a
        // clock of its own.
        std::function<VoiceId(Mixer&)> start;
        // A negative after_end marks a voice that does not end by itself and has to be stopped.
        double before_end, after_end; // seconds from the start it still plays, and ends by
        bool kept = false;            // still there after its end, stopped at its start
    };
    const auto half_second = constant(8000, 4000, 1000);
    PlayOptions looping, kept;
    looping.looping = true;
    kept.keep_when_done = true;
    const Case cases[] = {
        {"a sound", [&](Mixer& m) { return m.play(half_second); }, 0.49, 0.51},
        {"a sound started part-way",
         [&](Mixer& m) {
             PlayOptions late;
             // Starting at 0.25 s leaves 0.25 s of the half second to play, so this row's limits
             // lie around 0.25.
             late.start_seconds = 0.25;
             return m.play(half_second, late);
         },
         0.24, 0.26},
        {"a sound kept when done", [&](Mixer& m) { return m.play(half_second, kept); }, 0.49, 0.51, true},
        {"a sound whose fade stops it",
         [&](Mixer& m) {
             const VoiceId id = m.play(half_second);
             // The fade stops the voice after 0.2 s, well before the sound's own end at 0.5 s.
             m.fade(id, 0.0f, 0.2, true);
             return id;
         },
         0.19, 0.21},
        {"a stream of a known length", [&](Mixer& m) { return m.play_stream(buffer_stream(half_second)); }, 0.49, 0.51},
        {"a stream that cannot tell its length",
         [&](Mixer& m) { return m.play_stream(std::make_unique<LengthlessStream>()); }, 0.0, 0.001},
        {"a looping sound", [&](Mixer& m) { return m.play(half_second, looping); }, 3600.0, -1.0},
        {"a looping stream", [&](Mixer& m) { return m.play_stream(buffer_stream(half_second), looping); }, 3600.0,
         -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double now = 0.0;
        Mixer mixer(44100);
        mixer.open_null_device([&] { return now; });
        const VoiceId id = c.start(mixer);
        ASSERT_NE(0u, id);
        // The clock jumps straight to just before the end and then just past it, so the mixer has
        // to catch up over a long gap in one go. The looping rows jump a whole hour.
        now = c.before_end;
        EXPECT_TRUE(mixer.is_playing(id));
        if (c.after_end < 0.0) {
            mixer.stop(id);
            EXPECT_FALSE(mixer.exists(id)) << "stopped";
            continue;
        }
        now = c.after_end;
        EXPECT_FALSE(mixer.is_playing(id));
        EXPECT_EQ(c.kept, mixer.exists(id));
        if (c.kept) {
            EXPECT_DOUBLE_EQ(0.0, mixer.position(id));
            mixer.resume(id);
            // Resumed at 0.51 s from its start, the voice runs until 1.01 s; at 1.00 s it must
            // still play, which it would not if it had kept its old position.
            now += 0.49;
            EXPECT_TRUE(mixer.is_playing(id)) << "resumed from its start";
        }
    }
}

TEST(AudioMixerNullDevice, APausedVoiceWaitsAndAFadeRunsInTheClocksTime)
{
    double now = 0.0;
    Mixer mixer(44100);
    mixer.open_null_device([&] { return now; });
    PlayOptions paused;
    paused.paused = true;
    const VoiceId waiting = mixer.play(constant(8000, 4000, 1000), paused);
    // 80000 frames at 8000 Hz last 10 s, so this voice outlives its fade of 2 s and the check at 3
    // s.
    const VoiceId fading = mixer.play(constant(8000, 80000, 1000));
    mixer.fade(fading, 0.0f, 2.0, false);
    now = 1.0;
    EXPECT_TRUE(mixer.exists(waiting));
    // The paused voice has not moved though a second has passed.
    EXPECT_NEAR(0.0, mixer.position(waiting), 1e-9);
    EXPECT_NEAR(0.5f, mixer.volume(fading), 1e-3) << "half-way through its fade";
    EXPECT_NEAR(1.0, mixer.position(fading), 1e-6);
    now = 3.0;
    EXPECT_FLOAT_EQ(0.0f, mixer.volume(fading));
    EXPECT_FALSE(mixer.is_fading(fading));
    EXPECT_TRUE(mixer.is_playing(fading)) << "a fade that does not stop leaves the voice playing";
    mixer.close_device();
    EXPECT_FALSE(mixer.null_device_open());
    // By the clock the 10 s voice would be long over; that it still exists shows that the closed
    // device no longer follows the clock.
    now = 100.0;
    EXPECT_TRUE(mixer.exists(fading)) << "closed, the null device moves nothing on";
}

/*
 * Decodes sounds built in memory and compares their samples, rates and lengths with known values.
 * The WAV cases carry expectations worked out by hand; Vorbis is lossy, so its tests mostly hold
 * the whole-file decoder against what a stream reads from the same bytes. The AudioDecode fixture
 * routes the platform log into g_errors, which lets a test demand that a refused file is logged
 * and that a good one is not. Tests that judge the log case by case clear g_errors before each
 * decode.
 */
#include "platform/audio/sound_buffer.h"
#include "platform/audio/stream.h"

#include "audio_fixtures.h"
#include "platform/os/log_sink.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

using namespace platform::audio;
namespace fx = audio_fixtures;

std::vector<std::string> g_errors;
// Log sink that keeps the text of whatever is not plain information, so an empty g_errors means
// that nothing was complained about.
void capture(platform::LogLevel level, const char*, const char* text)
{
    if (level != platform::LogLevel::info)
        g_errors.emplace_back(text);
}

// Gives each test an empty g_errors and its own log capture, then takes the sink out again so that
// later tests do not write into the list.
class AudioDecode : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_errors.clear();
        platform::set_log_sink(&capture);
    }
    void TearDown() override { platform::set_log_sink(nullptr); }
};

// Copies the floats' bytes as they lie in memory, which matches the WAV byte order on a
// little-endian machine.
std::vector<uint8_t> floats32(std::initializer_list<float> values)
{
    std::vector<uint8_t> out(values.size() * 4);
    std::memcpy(out.data(), values.begin(), out.size());
    return out;
}

TEST_F(AudioDecode, EverySampleFormatBecomesTheSame16BitSamples)
{
    // The expected values show the conversion rules. 8-bit samples are centred on 128 and scaled
    // by 256, so 0xFF gives 127 * 256 = 32512. In the 24-bit row the bytes 12 34 56 are
    // little-endian, so the low byte 12 is dropped and 0x5634 stays. Floats are scaled by 32767
    // and rounded: 0.5 gives 16383.5 and so 16384, -1.0 gives -32767, and 2.0 is clamped to 32767.
    struct Case {
        const char* what;
        int format, channels, bits;
        std::vector<uint8_t> data;
        std::vector<int16_t> expected;
    } cases[] = {
        {"8-bit unsigned", 1, 1, 8, {0x00, 0x80, 0xFF}, {-32768, 0, 32512}},
        {"16-bit", 1, 1, 16, fx::pcm16({-32768, -1, 0, 32767}), {-32768, -1, 0, 32767}},
        {"24-bit keeps the top two bytes", 1, 1, 24, {0x12, 0x34, 0x56, 0xFF, 0xFF, 0x7F}, {0x5634, 0x7FFF}},
        {"32-bit keeps the top two bytes", 1, 2, 32, {0, 0, 0x00, 0x80, 0xAA, 0xBB, 0xFF, 0x7F}, {-32768, 32767}},
        {"32-bit float, clamped", 3, 1, 32, floats32({0.0f, 0.5f, -1.0f, 2.0f}), {0, 16384, -32767, 32767}},
        {"stereo 16-bit", 1, 2, 16, fx::pcm16({1, 2, 3, 4}), {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        const auto bytes = fx::wav(c.format, c.channels, 22050, c.bits, c.data);
        auto sound = decode_sound(bytes.data(), bytes.size(), c.what);
        ASSERT_NE(nullptr, sound) << c.what;
        EXPECT_EQ(c.expected, sound->samples) << c.what;
        EXPECT_EQ(c.channels, sound->channels) << c.what;
        EXPECT_EQ(22050, sound->rate) << c.what;
        // The source fields describe the data as stored in the file, not the decoded samples:
        // three 8-bit samples count 3 bytes here though they decode to 6, and 24-bit mono runs at
        // 22050 * 3 = 66150 bytes a second.
        EXPECT_EQ(c.data.size(), sound->source_data_bytes) << c.what;
        EXPECT_EQ(22050 * c.channels * c.bits / 8, sound->source_bytes_per_second) << c.what;
    }
    // The message is evaluated just when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

TEST_F(AudioDecode, ThePlaceholderSoundDecodesAsTwoSilentSamples)
{
    // The 50-byte file written in place of a missing sound: an 18-byte format chunk.
    const uint8_t placeholder[50] = {'R', 'I', 'F', 'F', 42, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                     18, 0, 0, 0, 1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0,
                                     2, 0, 16, 0, 0, 0, 'd', 'a', 't', 'a', 4, 0, 0, 0, 0, 0, 0, 0};
    // The header bytes spell out the numbers checked below: 0x5622 is 22050 Hz, 0xAC44 is 44100
    // bytes a second, and the data chunk's 4 bytes make two 16-bit mono samples.
    auto sound = decode_sound(placeholder, sizeof placeholder, "placeholder");
    ASSERT_NE(nullptr, sound);
    EXPECT_EQ((std::vector<int16_t>{0, 0}), sound->samples);
    EXPECT_EQ(4u, sound->source_data_bytes);
    EXPECT_EQ(44100, sound->source_bytes_per_second);
    EXPECT_DOUBLE_EQ(2.0 / 22050, sound->length_seconds());
}

TEST_F(AudioDecode, BrokenFilesGiveNothingOrWhatIsThereAndAreLogged)
{
    // The cuts below depend on this file's layout: 12 bytes of RIFF header, 12 of LIST chunk, 24
    // of format chunk, then the data chunk from byte 48. A cut at 30 thus falls inside the format
    // chunk's size field, and a cut at 48 leaves a complete format with no data chunk. Changing
    // the chunks that fx::wav writes moves these points.
    const auto good = fx::wav(1, 1, 22050, 16, fx::pcm16({1, 2, 3, 4}));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool decodes;
        size_t frames;
    } cases[] = {
        {"empty", {}, false, 0},
        {"not a sound", {'M', 'Z', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, 0},
        {"cut inside the header", std::vector<uint8_t>(good.begin(), good.begin() + 30), false, 0},
        {"no data chunk", std::vector<uint8_t>(good.begin(), good.begin() + 48), false, 0},
        {"data cut short of its declared size", fx::wav(1, 1, 22050, 16, fx::pcm16({1, 2, 3}), 1 << 30), true, 3},
        {"odd byte of a 16-bit frame dropped", fx::wav(1, 1, 22050, 16, {1, 0, 2, 0, 3}), true, 2},
        {"ADPCM", fx::wav(2, 1, 22050, 4, {1, 2}), false, 0},
        {"six channels", fx::wav(1, 6, 22050, 16, fx::pcm16({1, 2, 3, 4, 5, 6})), false, 0},
        {"zero rate", fx::wav(1, 1, 0, 16, fx::pcm16({1})), false, 0},
        {"not Vorbis behind OggS", {'O', 'g', 'g', 'S', 1, 2, 3, 4, 5, 6, 7, 8}, false, 0},
    };
    for (const Case& c : cases) {
        g_errors.clear();
        auto sound = decode_sound(c.bytes.data(), c.bytes.size(), c.what);
        EXPECT_EQ(c.decodes, sound != nullptr) << c.what;
        if (sound) {
            EXPECT_EQ(c.frames, sound->frames()) << c.what;
        }
        // The case's name takes part in the check: a sound that decodes must still be logged if
        // its name contains "short", which here picks the row whose declared size exceeds its
        // data. The dropped odd byte decodes with no demand on the log.
        if (!sound || std::strstr(c.what, "short")) {
            EXPECT_FALSE(g_errors.empty()) << c.what << " is logged";
        }
    }
}

// The header check a sound's deferred decoding relies on agrees with the decoder: what
// it lets through decodes, what it refuses the decoder refuses too or is no Vorbis.
TEST_F(AudioDecode, VorbisHeadersReadJustWhereTheFileDecodes)
{
    const auto whole = fx::vorbis(fx::sine(440, 22050, 2000, 1), 1, 22050);
    // Makes sure that the 40-byte cut below is a real cut. A Vorbis file's first page is 58 bytes
    // long (27 of page header, 1 of segment table, 30 of identification packet), so 40 bytes end
    // inside that packet.
    ASSERT_GT(whole.size(), 200u);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool headers_read;
    } cases[] = {
        {"a whole file", whole, true},
        {"empty", {}, false},
        {"only the first page's start", std::vector<uint8_t>(whole.begin(), whole.begin() + 40), false},
        {"not Vorbis behind OggS", {'O', 'g', 'g', 'S', 1, 2, 3, 4, 5, 6, 7, 8}, false},
        {"a WAV file", fx::wav(1, 1, 22050, 16, fx::pcm16({1, 2, 3, 4})), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.headers_read, ogg_headers_read(c.bytes.data(), c.bytes.size())) << c.what;
        if (c.headers_read) {
            auto sound = decode_sound(c.bytes.data(), c.bytes.size(), c.what);
            ASSERT_NE(nullptr, sound) << c.what;
            EXPECT_EQ(2000u, sound->frames()) << c.what;
        } else if (c.bytes.size() >= 4 && std::memcmp(c.bytes.data(), "OggS", 4) == 0) {
            // Refusal by the decoder is demanded just for data that starts with OggS, since the
            // WAV row fails the Vorbis header check and yet is a sound the decoder can read. The
            // size is tested first so that memcmp does not read past a short buffer.
            EXPECT_EQ(nullptr, decode_sound(c.bytes.data(), c.bytes.size(), c.what)) << c.what;
        }
    }
}

TEST_F(AudioDecode, VorbisDecodesWholeAndStreamsTheSameSamples)
{
    const int rate = 32000, frames = 20000;
    const auto bytes = fx::vorbis(fx::sine(500, rate, frames, 2), 2, rate);
    ASSERT_FALSE(bytes.empty());
    auto whole = decode_sound(bytes.data(), bytes.size(), "sine.ogg");
    ASSERT_NE(nullptr, whole);
    EXPECT_EQ(rate, whole->rate);
    EXPECT_EQ(2, whole->channels);
    EXPECT_EQ(size_t(frames), whole->frames());
    // Lossy, but a 500 Hz sine of amplitude 0.5 stays close: the channels are opposite.
    int max_left = 0;
    for (size_t f = 0; f < whole->frames(); ++f) {
        // Samples are interleaved, so frame f has its left sample at 2 * f and its right at 2 * f
        // + 1.
        max_left = std::max<int>(max_left, whole->samples[2 * f]);
        EXPECT_NEAR(-whole->samples[2 * f], whole->samples[2 * f + 1], 1200) << "frame " << f;
    }
    // An amplitude of 0.5 of full scale peaks near 16384.
    EXPECT_NEAR(16384, max_left, 1500);

    auto stream = open_stream(memory_bytes(bytes), "sine.ogg");
    ASSERT_NE(nullptr, stream);
    EXPECT_NEAR(double(frames) / rate, stream->length_seconds(), 1e-6);
    std::vector<int16_t> streamed;
    // Reads of 777 frames do not line up with Vorbis blocks, whose sizes are powers of two, so
    // samples left over between reads have to be carried on correctly.
    std::vector<int16_t> chunk(777 * 2);
    // read counts frames and returns 0 at the end, while the vectors count samples, hence the
    // factor of 2 for stereo.
    while (size_t got = stream->read(chunk.data(), 777))
        streamed.insert(streamed.end(), chunk.begin(), chunk.begin() + long(got * 2));
    EXPECT_EQ(whole->samples, streamed);

    ASSERT_TRUE(stream->seek(0.5));
    std::vector<int16_t> after(2 * 10);
    ASSERT_EQ(10u, stream->read(after.data(), 10));
    // Half a second at 32000 Hz is frame 16000, which in interleaved stereo is sample 32000, the
    // same number as rate.
    EXPECT_TRUE(std::equal(after.begin(), after.end(), whole->samples.begin() + rate)) << "seek to 0.5 s";
}

// The whole sound as the library's file layer gives it, through a stream.
std::vector<int16_t> streamed_samples(const std::vector<uint8_t>& bytes)
{
    // A stream that does not open yields an empty vector, which the callers compare as "no sound".
    auto stream = open_stream(memory_bytes(bytes), "streamed.ogg");
    std::vector<int16_t> out;
    if (!stream)
        return out;
    // Room for 1024 frames of two channels. A file with three channels fits as well, because the
    // stream hands out two of them.
    std::vector<int16_t> chunk(1024 * 2);
    while (size_t got = stream->read(chunk.data(), 1024))
        out.insert(out.end(), chunk.begin(), chunk.begin() + long(got * size_t(stream->channels())));
    return out;
}

// Files with the same headers share one decoder set-up; each still decodes to what the
// library's file layer gives, whatever was decoded before it; a stream cut short is
// refused as that layer refuses it.
TEST_F(AudioDecode, VorbisDecodesAsTheLibrarysFileLayerWhetherItsSetUpIsSharedOrNot)
{
    // The two mono sounds have the same rate, channel count and encoder quality and differ just in
    // their sound, so their headers can share a set-up. The row order below matters: mono makes
    // it, mono_other reuses it, stereo comes between, and mono returns after the others.
    const auto mono = fx::vorbis(fx::sine(440, 22050, 30000, 1), 1, 22050);
    const auto mono_other = fx::vorbis(fx::sine(1200, 22050, 7000, 1, 0.9f), 1, 22050);
    const auto stereo = fx::vorbis(fx::sine(300, 44100, 11000, 2), 2, 44100);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int channels, rate; // 0: the file layer takes no sound from it either
    } cases[] = {
        {"mono, its set-up made", mono, 1, 22050},
        {"another mono sound, the set-up shared", mono_other, 1, 22050},
        {"stereo at another rate", stereo, 2, 44100},
        {"mono again after others", mono, 1, 22050},
        {"shorter than one block", fx::vorbis(fx::sine(440, 22050, 100, 1), 1, 22050), 1, 22050},
        {"one frame", fx::vorbis(fx::sine(440, 22050, 1, 1), 1, 22050), 1, 22050},
        {"a low rate", fx::vorbis(fx::sine(100, 8000, 5000, 1), 1, 8000), 1, 8000},
        {"three channels keep the first two", fx::vorbis(fx::sine(440, 22050, 4000, 3), 3, 22050), 2, 22050},
        {"louder than full scale, clipped", fx::vorbis(fx::sine(440, 22050, 6000, 2, 1.4f), 2, 22050), 2, 22050},
        {"cut inside its sound", std::vector<uint8_t>(mono.begin(), mono.begin() + long(mono.size() / 2)), 0, 0},
    };
    for (const Case& c : cases) {
        // Cleared for each row so that the log checks below speak about this row alone.
        g_errors.clear();
        ASSERT_FALSE(c.bytes.empty()) << c.what;
        const auto sound = decode_sound(c.bytes.data(), c.bytes.size(), c.what);
        const auto streamed = streamed_samples(c.bytes);
        if (c.channels == 0) {
            EXPECT_EQ(nullptr, sound) << c.what;
            EXPECT_TRUE(streamed.empty()) << c.what;
            EXPECT_FALSE(g_errors.empty()) << c.what << " is logged";
            continue;
        }
        ASSERT_NE(nullptr, sound) << c.what;
        EXPECT_EQ(c.channels, sound->channels) << c.what;
        EXPECT_EQ(c.rate, sound->rate) << c.what;
        EXPECT_EQ(streamed, sound->samples) << c.what;
        // Vorbis has no stored sample size, so the source size is that of the decoded 16-bit
        // samples, two bytes each.
        EXPECT_EQ(sound->samples.size() * 2, sound->source_data_bytes) << c.what;
        EXPECT_TRUE(g_errors.empty()) << c.what << ": " << g_errors.front();
    }
}

// The group loaders decode sounds side by side: a set-up made by one thread and used by
// others at the same time gives each the samples it gives alone.
TEST_F(AudioDecode, VorbisSoundsDecodedOnSeveralThreadsAtOnceDecodeAsAlone)
{
    // The first two files can share a set-up and the third, being stereo, needs another, so the
    // threads meet both cases.
    const std::vector<std::vector<uint8_t>> files = {
        fx::vorbis(fx::sine(440, 16000, 9000, 1), 1, 16000), fx::vorbis(fx::sine(700, 16000, 5000, 1, 0.8f), 1, 16000),
        fx::vorbis(fx::sine(250, 16000, 12000, 2), 2, 16000)};
    std::vector<std::vector<int16_t>> alone;
    for (const auto& bytes : files)
        alone.push_back(streamed_samples(bytes));
    // The outer vector gets its four entries before the threads start and is not resized
    // afterwards. Each thread appends to its own entry, so no lock is needed, and the results are
    // read after the joins.
    std::vector<std::vector<std::vector<int16_t>>> decoded(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < decoded.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round)
                for (std::size_t i = 0; i < files.size(); ++i) {
                    // The start is shifted by the thread's number, so threads 0, 1 and 2 begin
                    // with different files while thread 3 begins with the same one as thread 0.
                    const auto& bytes = files[(i + t) % files.size()];
                    const auto sound = decode_ogg(bytes.data(), bytes.size(), "threaded.ogg");
                    decoded[t].push_back(sound ? sound->samples : std::vector<int16_t>{});
                }
        });
    for (std::thread& thread : threads)
        thread.join();
    // Undoes that shift to find the file behind result k. For thread 1 and k = 5, 5 % 3 = 2, plus
    // 1 is 3, and 3 % 3 = 0: the first file, as in round 1 with i = 2.
    for (std::size_t t = 0; t < decoded.size(); ++t)
        for (std::size_t k = 0; k < decoded[t].size(); ++k)
            EXPECT_EQ(alone[(k % files.size() + t) % files.size()], decoded[t][k]) << "thread " << t << ", sound " << k;
}

TEST_F(AudioDecode, FilesAndStreamsOpenFromDiskAndWavStreamsFromMemory)
{
    korvo::test::TempDir dir;
    SoundBuffer source;
    source.rate = 11025;
    source.channels = 1;
    source.samples = {10, -20, 30, -40, 50};
    const auto wav_bytes = encode_wav(source);
    dir.write_file("s.wav", std::string(wav_bytes.begin(), wav_bytes.end()));
    auto loaded = load_sound_file((dir / "s.wav").string());
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(source.samples, loaded->samples);

    auto stream = open_stream_file((dir / "s.wav").string());
    ASSERT_NE(nullptr, stream);
    std::vector<int16_t> out(8);
    // Asking for more than is there gives the 5 frames left, and the next read reports the end
    // with 0.
    EXPECT_EQ(5u, stream->read(out.data(), 8));
    EXPECT_EQ(0u, stream->read(out.data(), 8));
    EXPECT_EQ(nullptr, open_stream_file((dir / "missing.ogg").string()));
    EXPECT_EQ(nullptr, load_sound_file((dir / "missing.wav").string()));
}

} // namespace

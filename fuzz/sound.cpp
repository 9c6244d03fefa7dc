// Sounds (WAV and Ogg Vorbis): a decoded sound written as WAV decodes back to the same
// samples, and a stream over the same bytes plays to its end and seeks safely.
#include <string>
#include <vector>

#include "fuzz/support/fuzz_support.h"
#include "platform/audio/sound_buffer.h"
#include "platform/audio/stream.h"
#include "tests/platform/audio_fixtures.h"

namespace {

using namespace platform::audio;

// Makes frames * channels interleaved samples, so 32 stereo frames give 64. The values climb by
// 977 from -32768 and wrap within 16 bits: sample 67 is 32691 and sample 68 is -31868. The
// subtraction is unsigned, and the cast to int16_t brings it back to the signed range.
std::vector<uint8_t> tone(int rate, int channels, std::size_t frames)
{
    SoundBuffer sound;
    sound.rate = rate;
    sound.channels = channels;
    for (std::size_t i = 0; i < frames * std::size_t(channels); ++i)
        sound.samples.push_back(static_cast<int16_t>((i * 977) % 65536 - 32768));
    return encode_wav(sound);
}

} // namespace

void fuzz_seeds(korvo::fuzz::Seeds& seeds)
{
    const auto mono = tone(22050, 1, 64);
    const auto stereo = tone(44100, 2, 32);
    const auto empty = tone(8000, 1, 0);
    seeds.add("mono.wav", std::string(mono.begin(), mono.end()));
    seeds.add("stereo.wav", std::string(stereo.begin(), stereo.end()));
    seeds.add("empty.wav", std::string(empty.begin(), empty.end()));
    seeds.add("empty", "");
    auto add = [&](const char* name, const std::vector<uint8_t>& bytes) {
        seeds.add(name, std::string(bytes.begin(), bytes.end()));
    };
    using namespace audio_fixtures;
    // These 28 bytes do not divide evenly into every format below: they make seven 32-bit samples,
    // but four 24-bit stereo frames with 4 bytes over, and three 64-bit samples with 4 bytes over.
    const std::vector<uint8_t> pcm = {0, 0x40, 0x80, 0xC0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    add("pcm8.wav", wav(1, 1, 11025, 8, pcm));
    add("pcm24.wav", wav(1, 2, 22050, 24, pcm));
    add("pcm32.wav", wav(1, 1, 8000, 32, pcm));
    add("float32.wav", wav(3, 1, 8000, 32, pcm));
    add("float64.wav", wav(3, 1, 8000, 64, pcm));
    add("short-data.wav", wav(1, 1, 8000, 16, pcm, 4096));
    add("mono.ogg", vorbis(sine(440, 8000, 800, 1), 1, 8000));
    add("stereo.ogg", vorbis(sine(330, 11025, 600, 2), 2, 11025));
    seeds.add_tree(korvo::fuzz::sample_data_dir(), {".wav", ".ogg"});
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    korvo::fuzz::init_once();
    if (auto sound = decode_sound(data, size, "input")) {
        korvo::fuzz::check(sound->channels == 1 || sound->channels == 2, "a sound of neither one nor two channels");
        // A sound with a rate of zero or less is left out of the round trip.
        if (sound->rate > 0) {
            const std::vector<uint8_t> wav = encode_wav(*sound);
            auto again = decode_wav(wav.data(), wav.size(), "written");
            // Tests that the second decoding gave a sound before reading its fields.
            korvo::fuzz::check(again && again->samples == sound->samples && again->rate == sound->rate
                                   && again->channels == sound->channels,
                               "a sound written as WAV decodes back different");
        }
    }
    // Opened on its own copy of the input, whether or not the decoding above succeeded.
    auto stream = open_stream(memory_bytes(std::vector<uint8_t>(data, data + size)), "input");
    if (stream) {
        // Room for 512 frames of two channels, which also holds 512 frames of one.
        std::vector<int16_t> out(512 * 2);
        std::size_t total = 0;
        // At most 4096 reads of 512 frames, or 2097152 frames, so a very long stream cannot hold
        // up the run. A read of 0 frames ends it sooner.
        for (int i = 0; i < 4096; ++i) {
            const std::size_t n = stream->read(out.data(), 512);
            if (n == 0)
                break;
            korvo::fuzz::check(n <= 512, "a stream read more frames than asked");
            total += n;
        }
        // Seeks back after playing, then to the middle, and reads once more from there. Nothing is
        // asserted about that last read; it only has to finish.
        stream->seek(0);
        stream->seek(stream->length_seconds() / 2);
        (void)stream->read(out.data(), 512);
        (void)total;
    }
    return 0;
}

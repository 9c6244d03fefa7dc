#pragma once
// Sounds made inside the tests: WAV bytes of any sample format and Ogg Vorbis
// bytes encoded with libvorbisenc.
#include "sound_synth.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

namespace audio_fixtures {

inline void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
inline void tag(std::vector<uint8_t>& out, const char* t)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(t[i]));
}

// A WAV file with the given format chunk fields and raw data bytes.
inline std::vector<uint8_t> wav(int format, int channels, int rate, int bits, const std::vector<uint8_t>& data,
                                int declared_data = -1)
{
    std::vector<uint8_t> out;
    tag(out, "RIFF");
    put32(out, uint32_t(36 + data.size()));
    tag(out, "WAVE");
    tag(out, "LIST");  // a chunk to skip before the format
    put32(out, 3);
    out.insert(out.end(), {'a', 'b', 'c', 0});  // odd size, padded
    tag(out, "fmt ");
    put32(out, 16);
    put16(out, uint32_t(format));
    put16(out, uint32_t(channels));
    put32(out, uint32_t(rate));
    put32(out, uint32_t(rate * channels * bits / 8));
    put16(out, uint32_t(channels * bits / 8));
    put16(out, uint32_t(bits));
    tag(out, "data");
    put32(out, declared_data < 0 ? uint32_t(data.size()) : uint32_t(declared_data));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

inline std::vector<uint8_t> pcm16(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> out;
    for (int16_t s : samples)
        put16(out, uint16_t(s));
    return out;
}

// Ogg Vorbis bytes of interleaved float samples, made by the sample-data tool's encoder.
inline std::vector<uint8_t> vorbis(const std::vector<float>& samples, int channels, int rate)
{
    return sound_synth::encode_vorbis(samples, channels, rate, 0.5f);
}

inline std::vector<float> sine(double frequency, int rate, int frames, int channels, float amplitude = 0.5f)
{
    std::vector<float> out;
    for (int f = 0; f < frames; ++f) {
        const float v = amplitude * float(std::sin(2.0 * M_PI * frequency * f / rate));
        for (int c = 0; c < channels; ++c)
            out.push_back(c == 0 ? v : -v);
    }
    return out;
}

} // namespace audio_fixtures

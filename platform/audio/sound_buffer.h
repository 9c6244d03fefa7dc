#pragma once
// Decoded sounds: 16-bit samples, one or two interleaved channels, at the rate
// of the file they came from. WAV (PCM of 8, 16, 24 or 32 bits, or 32/64-bit
// float) and Ogg Vorbis decode into this form; the mixer resamples on playback.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::audio {

struct SoundBuffer {
    int rate = 0;                  // frames per second
    int channels = 0;              // 1 or 2
    std::vector<int16_t> samples;  // frames × channels, interleaved

    // The source file's own data size and byte rate (a WAV's data chunk and
    // average bytes per second; for Vorbis the decoded 16-bit size and rate), so
    // that size and length reports match the file, not the decoded form.
    size_t source_data_bytes = 0;
    int source_bytes_per_second = 0;

    size_t frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
    double length_seconds() const { return rate > 0 ? double(frames()) / rate : 0.0; }
};

// Each returns null when the bytes are no sound of that kind (logged with the name).
std::shared_ptr<SoundBuffer> decode_wav(const void* data, size_t size, const std::string& name);
std::shared_ptr<SoundBuffer> decode_ogg(const void* data, size_t size, const std::string& name);
// Chooses by the file's signature ("RIFF" or "OggS").
std::shared_ptr<SoundBuffer> decode_sound(const void* data, size_t size, const std::string& name);
// Whether the bytes are an Ogg Vorbis file whose headers read and describe a stream
// decode_ogg takes, without setting up its decoder (the costly part) or decoding any of
// it. Nothing is logged: decode_ogg tells what is wrong.
bool ogg_headers_read(const void* data, size_t size);
std::shared_ptr<SoundBuffer> load_sound_file(const std::string& path);

// A 16-bit PCM WAV file of the buffer (for tools and tests).
std::vector<uint8_t> encode_wav(const SoundBuffer& sound);

} // namespace platform::audio

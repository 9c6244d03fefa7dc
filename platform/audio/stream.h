#pragma once
// Streamed sound: music is decoded a little at a time while it plays.
//
// A ByteSource gives the encoded bytes (a file, memory, or the caller's own
// reader, e.g. a record of the pak archive); a StreamSource decodes it into
// 16-bit interleaved frames. Stream sources are used by one thread at a time:
// once given to the mixer, by the mixer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/sound_buffer.h"

namespace platform::audio {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual size_t read(void* destination, size_t bytes) = 0;  // fewer at the end
    virtual bool seek(int64_t offset) = 0;                      // from the start
    virtual int64_t tell() const = 0;
    virtual int64_t size() const = 0;                           // -1 when unknown
};

std::unique_ptr<ByteSource> open_file_bytes(const std::string& path);       // null when it cannot be opened
std::unique_ptr<ByteSource> memory_bytes(std::vector<uint8_t> bytes);

class StreamSource {
public:
    virtual ~StreamSource() = default;
    virtual int rate() const = 0;
    virtual int channels() const = 0;                       // 1 or 2
    // Up to `frames` frames into out (frames × channels samples); 0 at the end.
    virtual size_t read(int16_t* out, size_t frames) = 0;
    virtual bool seek(double seconds) = 0;                  // false when it cannot
    virtual double length_seconds() const = 0;              // 0 when unknown
};

// An Ogg Vorbis stream, or null (logged) when the bytes are not one.
std::unique_ptr<StreamSource> open_vorbis_stream(std::unique_ptr<ByteSource> bytes, const std::string& name);
// A stream over a decoded sound (WAV music).
std::unique_ptr<StreamSource> buffer_stream(std::shared_ptr<const SoundBuffer> sound);
// Vorbis streams by signature; anything else is decoded whole (WAV) and streamed from memory.
std::unique_ptr<StreamSource> open_stream(std::unique_ptr<ByteSource> bytes, const std::string& name);
std::unique_ptr<StreamSource> open_stream_file(const std::string& path);

} // namespace platform::audio

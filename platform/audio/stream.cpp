/*
 * Supplies sound piece by piece as interleaved 16-bit frames, drawing on bytes from a file or from
 * memory. Ogg Vorbis input is decoded as it is read, through C callbacks that let the Vorbis
 * library pull from a byte source; other input is decoded whole and then handed out from its
 * buffer. Each stream keeps its own position, moved on by reads and set by seeks, and nothing here
 * locks. Every opening function answers null on failure, and ownership passes inward: stream to
 * byte source to file handle.
 */
#include "platform/audio/stream.h"

#include "platform/os/log_sink.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform::audio {
namespace {

constexpr const char* k_channel = "platform.audio";

class FileBytes final : public ByteSource {
public:
    // Takes over the handle, which must not be null. The size is found by going to the end and
    // back, and stays -1 when the end cannot be reached.
    explicit FileBytes(std::FILE* file) : m_file(file)
    {
        if (std::fseek(m_file, 0, SEEK_END) == 0)
            m_size = std::ftell(m_file);
        std::fseek(m_file, 0, SEEK_SET);
    }
    ~FileBytes() override { std::fclose(m_file); }
    size_t read(void* destination, size_t bytes) override { return std::fread(destination, 1, bytes, m_file); }
    bool seek(int64_t offset) override { return offset >= 0 && std::fseek(m_file, long(offset), SEEK_SET) == 0; }
    int64_t tell() const override { return std::ftell(m_file); }
    int64_t size() const override { return m_size; }

private:
    std::FILE* m_file;
    int64_t m_size = -1;
};

class MemoryBytes final : public ByteSource {
public:
    explicit MemoryBytes(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    size_t read(void* destination, size_t bytes) override
    {
        // The subtraction cannot wrap, because read and seek both keep m_pos at or below the size.
        const size_t n = std::min(bytes, m_bytes.size() - m_pos);
        if (n == 0)
            return 0; // an empty source has no bytes at all: memcpy takes no null pointer
        std::memcpy(destination, m_bytes.data() + m_pos, n);
        m_pos += n;
        return n;
    }
    bool seek(int64_t offset) override
    {
        // An offset equal to the size is allowed: the library goes to the end to learn the length.
        if (offset < 0 || uint64_t(offset) > m_bytes.size())
            return false;
        m_pos = size_t(offset);
        return true;
    }
    int64_t tell() const override { return int64_t(m_pos); }
    int64_t size() const override { return int64_t(m_bytes.size()); }
    std::vector<uint8_t>& bytes() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_pos = 0;
};

// Shaped like fread, so it answers whole items, not bytes: 10 bytes read with size 4 gives 2. Size
// 0 returns early, as it would divide by zero.
size_t source_read(void* dst, size_t size, size_t count, void* source)
{
    if (size == 0)
        return 0;
    return static_cast<ByteSource*>(source)->read(dst, size * count) / size;
}

int source_seek(void* source, ogg_int64_t offset, int whence)
{
    auto* bytes = static_cast<ByteSource*>(source);
    int64_t base = 0;
    if (whence == SEEK_CUR)
        base = bytes->tell();
    else if (whence == SEEK_END) {
        // With 1000 bytes and an offset of -58 the target is 942. A source of unknown size has no
        // end to count from, so the seek fails.
        base = bytes->size();
        if (base < 0)
            return -1;
    }
    return bytes->seek(base + offset) ? 0 : -1;
}

long source_tell(void* source) { return long(static_cast<ByteSource*>(source)->tell()); }

class VorbisStream final : public StreamSource {
public:
    VorbisStream(std::unique_ptr<ByteSource> bytes, std::string name) : m_bytes(std::move(bytes)), m_name(std::move(name)) {}
    ~VorbisStream() override
    {
        // The clearing runs before m_bytes is destroyed, as members go after this body. A file
        // that never opened has nothing to clear.
        if (m_open)
            ov_clear(&m_file);
    }

    // Must succeed before any other method is used; open_vorbis_stream sees to that.
    bool open()
    {
        // The null close callback leaves the byte source to m_bytes, which owns it.
        const ov_callbacks callbacks{source_read, source_seek, nullptr, source_tell};
        if (ov_open_callbacks(m_bytes.get(), &m_file, nullptr, 0, callbacks) != 0)
            return false;
        // Set before the format checks, so that a stream refused by them is still cleared by the
        // destructor.
        m_open = true;
        const vorbis_info* info = ov_info(&m_file, -1);
        if (!info || info->channels < 1 || info->rate < 1000 || info->rate > 384000)
            return false;
        m_in_channels = info->channels;
        m_rate = int(info->rate);
        m_seekable = ov_seekable(&m_file) != 0;
        // A stream that cannot seek keeps the length 0.
        if (m_seekable) {
            const double length = ov_time_total(&m_file, -1);
            m_length = length > 0 ? length : 0.0;
        }
        return true;
    }

    int rate() const override { return m_rate; }
    int channels() const override { return std::min(m_in_channels, 2); }
    double length_seconds() const override { return m_length; }

    size_t read(int16_t* out, size_t frames) override
    {
        const int out_channels = channels();
        size_t done = 0;
        while (done < frames && !m_failed) {
            // One pass asks for at most 2048 frames, which bounds the scratch block: 8192 bytes in
            // stereo. The library may give fewer, so the loop goes on until the request is filled
            // or the stream ends.
            const size_t want = std::min(frames - done, size_t(2048));
            m_scratch.resize(want * size_t(m_in_channels));
            int section = 0;
            const long got = ov_read(&m_file, reinterpret_cast<char*>(m_scratch.data()),
                                     int(m_scratch.size() * 2), 0, 2, 1, &section);
            // A gap in the data adds no frames; decoding picks up after it.
            if (got == OV_HOLE)
                continue;
            if (got < 0) {
                platform::log(platform::LogLevel::warning, k_channel, "\"%s\": damaged Vorbis data; the stream "
                              "ends here", m_name.c_str());
                // Later reads give 0 frames until a seek clears this. Frames already written in
                // this call are still counted.
                m_failed = true;
                break;
            }
            if (got == 0)
                break;
            // Chained streams may change format midway. The caller was told one rate and channel
            // count, so the block just decoded is dropped and the stream ends.
            const vorbis_info* info = ov_info(&m_file, -1);
            if (!info || info->channels != m_in_channels || int(info->rate) != m_rate) {
                platform::log(platform::LogLevel::warning, k_channel, "\"%s\": the stream changes its format; it "
                              "ends here", m_name.c_str());
                m_failed = true;
                break;
            }
            const size_t got_frames = size_t(got) / 2 / size_t(m_in_channels);
            // Channels past the second are dropped: 1200 bytes of six-channel data are 100 frames,
            // written as 200 samples.
            for (size_t f = 0; f < got_frames; ++f) {
                for (int c = 0; c < out_channels; ++c)
                    out[(done + f) * size_t(out_channels) + size_t(c)] = m_scratch[f * size_t(m_in_channels) + size_t(c)];
            }
            done += got_frames;
        }
        return done;
    }

    bool seek(double seconds) override
    {
        if (!m_seekable)
            return false;
        // A stream that ended on damage can play again from the new position.
        m_failed = false;
        return ov_time_seek(&m_file, std::max(0.0, seconds)) == 0;
    }

private:
    std::unique_ptr<ByteSource> m_bytes;
    std::string m_name;
    OggVorbis_File m_file{};
    bool m_open = false;
    bool m_seekable = false;
    bool m_failed = false;
    int m_in_channels = 0;
    int m_rate = 0;
    double m_length = 0.0;
    std::vector<int16_t> m_scratch;
};

// Several streams can share one sound, as only the position is their own. buffer_stream has
// already refused a null sound, a rate of 0 or no channels.
class BufferStream final : public StreamSource {
public:
    explicit BufferStream(std::shared_ptr<const SoundBuffer> sound) : m_sound(std::move(sound)) {}
    int rate() const override { return m_sound->rate; }
    int channels() const override { return m_sound->channels; }
    double length_seconds() const override { return m_sound->length_seconds(); }
    size_t read(int16_t* out, size_t frames) override
    {
        const size_t n = std::min(frames, m_sound->frames() - m_frame);
        const size_t c = size_t(m_sound->channels);
        std::copy_n(m_sound->samples.data() + m_frame * c, n * c, out);
        m_frame += n;
        return n;
    }
    bool seek(double seconds) override
    {
        const double frame = std::max(0.0, seconds) * m_sound->rate;
        // Half a second at 44100 is frame 22050. A time past the end stops at the frame count, so
        // the next read gives 0.
        m_frame = std::min(m_sound->frames(), size_t(frame));
        return true;
    }

private:
    std::shared_ptr<const SoundBuffer> m_sound;
    size_t m_frame = 0;
};

} // namespace

std::unique_ptr<ByteSource> open_file_bytes(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    return std::make_unique<FileBytes>(file);
}

std::unique_ptr<ByteSource> memory_bytes(std::vector<uint8_t> bytes)
{
    return std::make_unique<MemoryBytes>(std::move(bytes));
}

std::unique_ptr<StreamSource> open_vorbis_stream(std::unique_ptr<ByteSource> bytes, const std::string& name)
{
    if (!bytes)
        return nullptr;
    auto stream = std::make_unique<VorbisStream>(std::move(bytes), name);
    if (!stream->open()) {
        platform::log(platform::LogLevel::error, k_channel, "\"%s\" is not a playable Ogg Vorbis stream",
                      name.c_str());
        return nullptr;
    }
    return stream;
}

std::unique_ptr<StreamSource> buffer_stream(std::shared_ptr<const SoundBuffer> sound)
{
    if (!sound || sound->channels < 1 || sound->rate <= 0)
        return nullptr;
    return std::make_unique<BufferStream>(std::move(sound));
}

std::unique_ptr<StreamSource> open_stream(std::unique_ptr<ByteSource> bytes, const std::string& name)
{
    if (!bytes)
        return nullptr;
    char signature[4] = {};
    const size_t got = bytes->read(signature, 4);
    // The signature bytes must be given back, since both decoders need the data from its start.
    if (!bytes->seek(0))
        return nullptr;
    if (got == 4 && std::memcmp(signature, "OggS", 4) == 0)
        return open_vorbis_stream(std::move(bytes), name);
    // Anything else is decoded whole; a size from the source bounds the read.
    std::vector<uint8_t> all;
    const int64_t size = bytes->size();
    // The size is only a first guess at the room needed; an unknown one (-1) starts with an empty
    // buffer.
    if (size > 0 && size < (int64_t(1) << 31))
        all.resize(size_t(size));
    size_t used = 0;
    for (;;) {
        // Room is kept for one more read, since asking for 0 bytes would look like the end. A
        // 100-byte source fills its buffer, grows it to 65536, reads 0 and is cut back to 100.
        if (used == all.size())
            all.resize(std::max<size_t>(all.size() * 2, 65536));
        const size_t n = bytes->read(all.data() + used, all.size() - used);
        if (n == 0)
            break;
        used += n;
    }
    all.resize(used);
    // A failed decode gives null, which buffer_stream passes on.
    return buffer_stream(decode_sound(all.data(), all.size(), name));
}

std::unique_ptr<StreamSource> open_stream_file(const std::string& path)
{
    auto bytes = open_file_bytes(path);
    if (!bytes) {
        platform::log(platform::LogLevel::error, k_channel, "cannot open the music \"%s\"", path.c_str());
        return nullptr;
    }
    return open_stream(std::move(bytes), path);
}

} // namespace platform::audio

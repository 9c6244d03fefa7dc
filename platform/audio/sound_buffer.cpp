#include "platform/audio/sound_buffer.h"

#include "platform/os/log_sink.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>

namespace platform::audio {
namespace {

constexpr const char* k_channel = "platform.audio";
// Nothing the game plays comes near this; it bounds what a broken header can make us allocate.
constexpr size_t k_max_decoded_bytes = size_t(512) << 20;

uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

int16_t clamp16(double v)
{
    const double s = std::round(v * 32767.0);
    return int16_t(std::clamp(s, -32768.0, 32767.0));
}

struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

size_t memory_read(void* dst, size_t size, size_t count, void* source)
{
    auto* r = static_cast<MemoryReader*>(source);
    const size_t want = size * count;
    const size_t n = std::min(want, r->size - r->pos);
    if (n == 0)
        return 0; // an empty source may have no bytes at all: memcpy takes no null pointer
    std::memcpy(dst, r->data + r->pos, n);
    r->pos += n;
    return size ? n / size : 0;
}

int memory_seek(void* source, ogg_int64_t offset, int whence)
{
    auto* r = static_cast<MemoryReader*>(source);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(r->pos) : ogg_int64_t(r->size);
    const ogg_int64_t target = base + offset;
    if (target < 0 || target > ogg_int64_t(r->size))
        return -1;
    r->pos = size_t(target);
    return 0;
}

long memory_tell(void* source) { return long(static_cast<MemoryReader*>(source)->pos); }

} // namespace

std::shared_ptr<SoundBuffer> decode_wav(const void* data, size_t size, const std::string& name)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
        platform::log(platform::LogLevel::error, k_channel, "\"%s\" is not a WAV file", name.c_str());
        return nullptr;
    }
    int format = 0, channels = 0, bits = 0, block = 0;
    uint32_t rate = 0, byte_rate = 0;
    const uint8_t* pcm = nullptr;
    size_t pcm_bytes = 0;
    size_t pos = 12;
    while (pos + 8 <= size) {
        const uint8_t* chunk = bytes + pos;
        size_t chunk_size = u32(chunk + 4);
        const size_t remaining = size - pos - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunk_size < 16 || chunk_size > remaining) {
                platform::log(platform::LogLevel::error, k_channel, "\"%s\": broken format chunk", name.c_str());
                return nullptr;
            }
            const uint8_t* f = chunk + 8;
            format = u16(f);
            channels = u16(f + 2);
            rate = u32(f + 4);
            byte_rate = u32(f + 8);
            block = u16(f + 12);
            bits = u16(f + 14);
            if (format == 0xFFFE && chunk_size >= 40)
                format = u16(f + 24);  // the sub-format's first two bytes name the sample kind
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (chunk_size > remaining) {
                platform::log(platform::LogLevel::warning, k_channel,
                              "\"%s\": the data chunk is cut short (%zu of %zu bytes)", name.c_str(), remaining,
                              chunk_size);
                chunk_size = remaining;
            }
            pcm = chunk + 8;
            pcm_bytes = chunk_size;
            break;
        }
        if (chunk_size > remaining)
            break;
        pos += 8 + chunk_size + (chunk_size & 1);
    }
    if (format == 0 || !pcm) {
        platform::log(platform::LogLevel::error, k_channel, "\"%s\": WAV without %s chunk", name.c_str(),
                      format == 0 ? "a format" : "a data");
        return nullptr;
    }
    const bool integer = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool floating = format == 3 && (bits == 32 || bits == 64);
    if (!(integer || floating) || channels < 1 || channels > 2 || rate < 1000 || rate > 384000 ||
        block != channels * bits / 8) {
        platform::log(platform::LogLevel::error, k_channel,
                      "\"%s\": unsupported WAV format %d (%d channels, %d bits, %u Hz)", name.c_str(), format,
                      channels, bits, rate);
        return nullptr;
    }
    const size_t frames = pcm_bytes / size_t(block);
    auto sound = std::make_shared<SoundBuffer>();
    sound->rate = int(rate);
    sound->channels = channels;
    sound->source_data_bytes = pcm_bytes;
    sound->source_bytes_per_second = byte_rate ? int(std::min<uint32_t>(byte_rate, 1u << 30)) : int(rate) * block;
    sound->samples.resize(frames * size_t(channels));
    const size_t count = sound->samples.size();
    const int width = bits / 8;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* s = pcm + i * size_t(width);
        int16_t v = 0;
        if (floating) {
            double d;
            if (bits == 32) {
                float f;
                std::memcpy(&f, s, 4);
                d = f;
            } else {
                std::memcpy(&d, s, 8);
            }
            v = std::isfinite(d) ? clamp16(d) : 0;
        } else if (bits == 8) {
            v = int16_t((int(s[0]) - 128) << 8);
        } else if (bits == 16) {
            v = int16_t(u16(s));
        } else if (bits == 24) {
            v = int16_t(u16(s + 1));
        } else {
            v = int16_t(u16(s + 2));
        }
        sound->samples[i] = v;
    }
    return sound;
}

namespace {

// Through the file layer of the library: any stream it takes, chained ones included.
std::shared_ptr<SoundBuffer> decode_ogg_file(const void* data, size_t size, const std::string& name)
{
    MemoryReader reader{static_cast<const uint8_t*>(data), size, 0};
    OggVorbis_File file;
    const ov_callbacks callbacks{memory_read, memory_seek, nullptr, memory_tell};
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) {
        platform::log(platform::LogLevel::error, k_channel, "\"%s\" is not an Ogg Vorbis file", name.c_str());
        return nullptr;
    }
    const vorbis_info* info = ov_info(&file, -1);
    if (!info || info->channels < 1 || info->rate < 1000 || info->rate > 384000) {
        platform::log(platform::LogLevel::error, k_channel, "\"%s\": unsupported Vorbis stream", name.c_str());
        ov_clear(&file);
        return nullptr;
    }
    const int in_channels = info->channels;
    auto sound = std::make_shared<SoundBuffer>();
    sound->rate = int(info->rate);
    sound->channels = std::min(in_channels, 2);
    // Streams with more channels keep their first two (front left and right).
    std::vector<int16_t> block(4096 * size_t(in_channels));
    int section = 0;
    for (;;) {
        const long got = ov_read(&file, reinterpret_cast<char*>(block.data()), int(block.size() * 2), 0, 2, 1,
                                 &section);
        if (got == OV_HOLE)
            continue;
        if (got < 0) {
            platform::log(platform::LogLevel::warning, k_channel, "\"%s\": damaged Vorbis data; keeping what "
                          "decoded", name.c_str());
            break;
        }
        if (got == 0)
            break;
        const vorbis_info* now = ov_info(&file, -1);
        if (!now || now->channels != in_channels) {
            platform::log(platform::LogLevel::warning, k_channel, "\"%s\": channel count changes; stopping there",
                          name.c_str());
            break;
        }
        const size_t frames = size_t(got) / 2 / size_t(in_channels);
        if ((sound->samples.size() + frames * size_t(sound->channels)) * 2 > k_max_decoded_bytes) {
            platform::log(platform::LogLevel::error, k_channel, "\"%s\" is too long to decode into memory",
                          name.c_str());
            ov_clear(&file);
            return nullptr;
        }
        for (size_t f = 0; f < frames; ++f) {
            for (int c = 0; c < sound->channels; ++c)
                sound->samples.push_back(block[f * size_t(in_channels) + size_t(c)]);
        }
    }
    ov_clear(&file);
    sound->source_data_bytes = sound->samples.size() * 2;
    sound->source_bytes_per_second = sound->rate * sound->channels * 2;
    return sound;
}

// A Vorbis decoder's set-up is built from the stream's setup header: the codebooks cost
// more than decoding a sound of a second or two. Files made by one encoder with the same
// settings carry the same identification and setup headers byte for byte, so the set-up
// made for one is shared by the next, on any thread: once built, the decoder only reads it.
struct VorbisSetup {
    std::string headers; // the identification and setup packets, as they stand
    vorbis_info info{};
    VorbisSetup() { vorbis_info_init(&info); }
    ~VorbisSetup() { vorbis_info_clear(&info); }
    VorbisSetup(const VorbisSetup&) = delete;
    VorbisSetup& operator=(const VorbisSetup&) = delete;
};

// The few set-ups met last; a game's sounds come from one or two.
class VorbisSetups {
public:
    static VorbisSetups& instance()
    {
        static VorbisSetups setups;
        return setups;
    }

    // The set-up for these headers: a shared one, or one built now from the packets
    // (null when they are no Vorbis headers).
    std::shared_ptr<const VorbisSetup> get(ogg_packet& id, ogg_packet& comment, ogg_packet& setup)
    {
        std::string key(reinterpret_cast<const char*>(id.packet), size_t(id.bytes));
        key.append(reinterpret_cast<const char*>(setup.packet), size_t(setup.bytes));
        {
            std::lock_guard lock(m_lock);
            for (std::size_t i = 0; i < m_setups.size(); ++i)
                if (m_setups[i]->headers == key) {
                    std::shared_ptr<const VorbisSetup> found = m_setups[i];
                    std::rotate(m_setups.begin(), m_setups.begin() + long(i), m_setups.begin() + long(i) + 1);
                    return comment_reads(id, comment) ? found : nullptr;
                }
        }
        auto made = std::make_shared<VorbisSetup>();
        made->headers = std::move(key);
        vorbis_comment comments;
        vorbis_comment_init(&comments);
        const bool read = vorbis_synthesis_headerin(&made->info, &comments, &id) == 0 &&
                          vorbis_synthesis_headerin(&made->info, &comments, &comment) == 0 &&
                          vorbis_synthesis_headerin(&made->info, &comments, &setup) == 0;
        vorbis_comment_clear(&comments);
        if (!read)
            return nullptr;
        // The first decoder built on the set-up finishes its codebooks; the ones after only
        // read them, so that is done here, before anyone else sees it.
        vorbis_dsp_state first;
        if (vorbis_synthesis_init(&first, &made->info) != 0)
            return nullptr;
        vorbis_dsp_clear(&first);
        std::lock_guard lock(m_lock);
        m_setups.insert(m_setups.begin(), made);
        if (m_setups.size() > k_kept)
            m_setups.pop_back();
        return made;
    }

private:
    static constexpr std::size_t k_kept = 4;

    // A shared set-up skips reading the headers again; the comment header is still read,
    // so that a file is taken or refused as when it had a set-up of its own.
    static bool comment_reads(ogg_packet& id, ogg_packet& comment)
    {
        vorbis_info info;
        vorbis_comment comments;
        vorbis_info_init(&info);
        vorbis_comment_init(&comments);
        const bool read = vorbis_synthesis_headerin(&info, &comments, &id) == 0 &&
                          vorbis_synthesis_headerin(&info, &comments, &comment) == 0;
        vorbis_comment_clear(&comments);
        vorbis_info_clear(&info);
        return read;
    }

    std::mutex m_lock;
    std::vector<std::shared_ptr<VorbisSetup>> m_setups; // the one used last first
};

// The packets of one logical stream, page by page, from bytes held in memory.
class OggPackets {
public:
    OggPackets(const uint8_t* data, size_t size)
    {
        ogg_sync_init(&m_sync);
        if (size > 0 && size <= size_t(std::numeric_limits<long>::max())) {
            if (char* into = ogg_sync_buffer(&m_sync, long(size))) {
                std::memcpy(into, data, size);
                ogg_sync_wrote(&m_sync, long(size));
            }
        }
    }
    ~OggPackets()
    {
        if (m_stream_open)
            ogg_stream_clear(&m_stream);
        ogg_sync_clear(&m_sync);
    }
    OggPackets(const OggPackets&) = delete;
    OggPackets& operator=(const OggPackets&) = delete;

    enum class Next { packet, end, other };

    // The next packet of the stream the first page began. `other` when the bytes hold
    // more than that one stream (chained or interleaved) or a page of it is lost: the
    // file layer of the library knows what to do with those.
    Next next(ogg_packet& packet)
    {
        for (;;) {
            if (m_stream_open) {
                const int got = ogg_stream_packetout(&m_stream, &packet);
                if (got > 0)
                    return Next::packet;
                if (got < 0)
                    return Next::other;
                if (m_ended)
                    return Next::end;
            }
            ogg_page page;
            const int found = ogg_sync_pageout(&m_sync, &page);
            if (found == 0)
                return m_stream_open && m_ended ? Next::end : Next::other;
            if (found < 0)
                return Next::other; // bytes skipped: something is damaged
            if (!m_stream_open) {
                if (!ogg_page_bos(&page))
                    return Next::other;
                ogg_stream_init(&m_stream, ogg_page_serialno(&page));
                m_stream_open = true;
            } else if (ogg_page_serialno(&page) != m_stream.serialno || ogg_page_bos(&page) || m_ended) {
                return Next::other;
            }
            if (ogg_stream_pagein(&m_stream, &page) != 0)
                return Next::other;
            if (ogg_page_eos(&page))
                m_ended = true;
        }
    }

private:
    ogg_sync_state m_sync;
    ogg_stream_state m_stream;
    bool m_stream_open = false;
    bool m_ended = false;
};

// What the shared set-up's path answers: a sound, no Vorbis at all, a stream it will not
// take (the file layer says why), or one it leaves to the file layer.
enum class Outcome { decoded, not_vorbis, unsupported, elsewhere };

// A decoded sample in 16 bits: x 32768, rounded to the nearest with halves to even,
// clamped (a value that is no number gives the lowest). Clamped first, the value is one
// that adding and taking away 1.5 x 2^23 rounds to a whole number exactly as a rounding
// conversion does, without the call such a conversion costs per sample.
inline int16_t to_16_bits(float sample)
{
    float v = sample * 32768.f;
    v = v > -32768.f ? v : -32768.f;
    v = v < 32767.f ? v : 32767.f;
    constexpr float whole = 12582912.f; // 1.5 x 2^23: its neighbours lie one apart
    return int16_t(int((v + whole) - whole));
}

// Room for a stream's samples, from the position its last page ends at (the number of
// frames), bounded by what its bytes could hold: a damaged last page asks for no more.
size_t expected_samples(const uint8_t* data, size_t size, int channels)
{
    for (size_t at = size >= 27 ? size - 27 : 0; at + 27 <= size; --at) {
        if (std::memcmp(data + at, "OggS", 4) == 0 && data[at + 4] == 0) {
            uint64_t granule = 0;
            for (int i = 7; i >= 0; --i)
                granule = (granule << 8) | data[at + 6 + size_t(i)];
            if (granule == ~uint64_t(0))
                return 0;
            const uint64_t bound = uint64_t(size) * 64;
            return size_t(std::min<uint64_t>(granule * uint64_t(channels), bound));
        }
        if (at == 0)
            break;
    }
    return 0;
}

// One logical Vorbis stream decoded with a shared set-up, to the same samples the file
// layer gives (its 16-bit conversion: x 32768, rounded to the nearest, halves to even,
// clamped).
Outcome decode_single_stream(const uint8_t* data, size_t size, SoundBuffer& sound)
{
    OggPackets packets(data, size);
    ogg_packet headers[3];
    // The header packets point into the stream's buffer, which the next page may move:
    // each is copied before the next is asked for.
    std::string held[3];
    for (int i = 0; i < 3; ++i) {
        if (packets.next(headers[i]) != OggPackets::Next::packet)
            return i == 0 ? Outcome::not_vorbis : Outcome::elsewhere;
        held[i].assign(reinterpret_cast<const char*>(headers[i].packet), size_t(headers[i].bytes));
        headers[i].packet = reinterpret_cast<unsigned char*>(held[i].data());
    }
    const std::shared_ptr<const VorbisSetup> setup = VorbisSetups::instance().get(headers[0], headers[1], headers[2]);
    if (!setup)
        return Outcome::elsewhere;
    const vorbis_info& info = setup->info;
    if (info.channels < 1 || info.rate < 1000 || info.rate > 384000)
        return Outcome::unsupported;
    vorbis_dsp_state dsp;
    // The decoder only reads the set-up once its codebooks are built (see VorbisSetups).
    if (vorbis_synthesis_init(&dsp, const_cast<vorbis_info*>(&info)) != 0)
        return Outcome::elsewhere;
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    const int in_channels = info.channels;
    sound.rate = int(info.rate);
    sound.channels = std::min(in_channels, 2);
    sound.samples.reserve(expected_samples(data, size, sound.channels));
    // Streams with more channels keep their first two (front left and right).
    Outcome outcome = Outcome::decoded;
    ogg_packet packet;
    for (bool more = true; more;) {
        switch (packets.next(packet)) {
        case OggPackets::Next::packet:
            break;
        case OggPackets::Next::end:
            more = false;
            continue;
        case OggPackets::Next::other:
            outcome = Outcome::elsewhere;
            more = false;
            continue;
        }
        if (vorbis_synthesis(&block, &packet) != 0)
            continue; // not audio: the file layer skips it as well
        vorbis_synthesis_blockin(&dsp, &block);
        float** pcm = nullptr;
        for (int frames; (frames = vorbis_synthesis_pcmout(&dsp, &pcm)) > 0;) {
            if ((sound.samples.size() + size_t(frames) * size_t(sound.channels)) * 2 > k_max_decoded_bytes) {
                outcome = Outcome::unsupported;
                more = false;
                break;
            }
            const size_t at = sound.samples.size();
            sound.samples.resize(at + size_t(frames) * size_t(sound.channels));
            int16_t* out = sound.samples.data() + at;
            for (int c = 0; c < sound.channels; ++c) {
                const float* in = pcm[c];
                for (int f = 0; f < frames; ++f)
                    out[size_t(f) * size_t(sound.channels) + size_t(c)] = to_16_bits(in[f]);
            }
            vorbis_synthesis_read(&dsp, frames);
        }
    }
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    return outcome;
}

} // namespace

std::shared_ptr<SoundBuffer> decode_ogg(const void* data, size_t size, const std::string& name)
{
    auto sound = std::make_shared<SoundBuffer>();
    switch (decode_single_stream(static_cast<const uint8_t*>(data), size, *sound)) {
    case Outcome::decoded:
        break;
    case Outcome::not_vorbis:
        platform::log(platform::LogLevel::error, k_channel, "\"%s\" is not an Ogg Vorbis file", name.c_str());
        return nullptr;
    case Outcome::unsupported: // the file layer tells what is wrong, as it always has
    case Outcome::elsewhere:
        return decode_ogg_file(data, size, name);
    }
    sound->source_data_bytes = sound->samples.size() * 2;
    sound->source_bytes_per_second = sound->rate * sound->channels * 2;
    return sound;
}

bool ogg_headers_read(const void* data, size_t size)
{
    if (size < 4 || std::memcmp(data, "OggS", 4) != 0)
        return false;
    MemoryReader reader{static_cast<const uint8_t*>(data), size, 0};
    OggVorbis_File file;
    const ov_callbacks callbacks{memory_read, memory_seek, nullptr, memory_tell};
    if (ov_test_callbacks(&reader, &file, nullptr, 0, callbacks) != 0)
        return false;
    const vorbis_info* info = ov_info(&file, -1);
    const bool ok = info && info->channels >= 1 && info->rate >= 1000 && info->rate <= 384000;
    ov_clear(&file);
    return ok;
}

std::shared_ptr<SoundBuffer> decode_sound(const void* data, size_t size, const std::string& name)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (size >= 4 && std::memcmp(bytes, "OggS", 4) == 0)
        return decode_ogg(data, size, name);
    if (size >= 4 && std::memcmp(bytes, "RIFF", 4) == 0)
        return decode_wav(data, size, name);
    platform::log(platform::LogLevel::error, k_channel, "\"%s\" is neither a WAV nor an Ogg Vorbis file",
                  name.c_str());
    return nullptr;
}

std::shared_ptr<SoundBuffer> load_sound_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        platform::log(platform::LogLevel::error, k_channel, "cannot open the sound \"%s\"", path.c_str());
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decode_sound(bytes.data(), bytes.size(), path);
}

std::vector<uint8_t> encode_wav(const SoundBuffer& sound)
{
    const uint32_t data_bytes = uint32_t(sound.samples.size() * 2);
    const uint16_t channels = uint16_t(sound.channels);
    const uint32_t rate = uint32_t(sound.rate);
    std::vector<uint8_t> out;
    auto put16 = [&](uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto put32 = [&](uint32_t v) {
        put16(uint16_t(v));
        put16(uint16_t(v >> 16));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(t[i]));
    };
    out.reserve(44 + size_t(data_bytes));
    tag("RIFF");
    put32(36 + data_bytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);
    put16(channels);
    put32(rate);
    put32(rate * channels * 2);
    put16(uint16_t(channels * 2));
    put16(16);
    tag("data");
    put32(data_bytes);
    for (int16_t s : sound.samples)
        put16(uint16_t(s));
    return out;
}

} // namespace platform::audio

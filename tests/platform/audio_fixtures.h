#pragma once
// Sounds made inside the tests: WAV bytes of any sample format and Ogg Vorbis
// bytes encoded with libvorbisenc.
#include <vorbis/vorbisenc.h>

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

// Ogg Vorbis bytes of interleaved float samples.
inline std::vector<uint8_t> vorbis(const std::vector<float>& samples, int channels, int rate)
{
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.5f) != 0)
        return out;
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 12345);
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    ogg_page page;
    auto write_page = [&] {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    while (ogg_stream_flush(&stream, &page))
        write_page();
    const size_t frames = samples.size() / size_t(channels);
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        const size_t n = std::min<size_t>(1024, frames - done);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            for (size_t f = 0; f < n; ++f)
                for (int c = 0; c < channels; ++c)
                    buffer[c][f] = samples[(done + f) * size_t(channels) + size_t(c)];
            vorbis_analysis_wrote(&dsp, int(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) {
                    write_page();
                    if (ogg_page_eos(&page))
                        eos = true;
                }
            }
        }
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&stream, &page))
                write_page();
            eos = true;
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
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

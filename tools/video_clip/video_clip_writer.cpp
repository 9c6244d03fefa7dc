// Clip writing: colour conversion, the IVF container, and the VP8 and Theora encoders.
#include "video_clip_writer.h"

#include <theora/theoraenc.h>
#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace video_clip {

namespace {

// Rounds before clamping, so 255.7 becomes 256 and is then held at 255. The bounds are long
// because std::clamp deduces one type for all three arguments and lround returns long.
uint8_t clamp_byte(double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

// Writes the low byte first whatever the host's byte order, and drops bits above the sixteenth:
// 0x0120 goes out as 20 01.
void put16(std::string& out, uint32_t v)
{
    out.push_back(char(v & 255));
    out.push_back(char(v >> 8 & 255));
}
void put32(std::string& out, uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// Starts as black: luma 16 with both chroma planes at the neutral 128. alpha_of fills only the
// luma and relies on that chroma to stay grey.
I420 blank_i420(int width, int height)
{
    I420 p;
    p.width = width;
    p.height = height;
    // Rounding up gives an odd last column or row its own chroma sample: a 5x3 picture gets 3x2
    // chroma planes.
    const std::size_t cw = std::size_t(width + 1) / 2, ch = std::size_t(height + 1) / 2;
    p.y.assign(std::size_t(width) * height, 16);
    p.u.assign(cw * ch, 128);
    p.v.assign(cw * ch, 128);
    return p;
}

// Sets cut to where the name begins, so path.substr(0, cut) keeps its separator: "videos/door.ivf"
// gives cut 7 and "door.ivf". Without a separator cut is 0 and the whole path is the name.
std::string file_part(const std::string& path, std::size_t& cut)
{
    const std::size_t slash = path.find_last_of("/\\");
    cut = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(cut);
}

} // namespace

// Each pixel gives its own luma, while chroma is averaged over blocks of 2x2 pixels. Alpha is
// ignored, so transparent pixels keep their colour. The frame must hold width * height pixels.
I420 colour_of(const Frame& frame)
{
    I420 p = blank_i420(frame.width, frame.height);
    const int cw = (frame.width + 1) / 2;
    // Chroma sums and a pixel count per block. At an odd right or bottom edge a block has only two
    // pixels or one, so the average divides by the count and not by four.
    std::vector<double> su(p.u.size(), 0), sv(p.v.size(), 0), n(p.u.size(), 0);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const uint32_t c = frame.pixels[std::size_t(y) * frame.width + x];
            const double r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
            p.y[std::size_t(y) * frame.width + x] = clamp_byte(16 + 0.256788 * r + 0.504129 * g + 0.097906 * b);
            const std::size_t ci = std::size_t(y / 2) * cw + x / 2;
            // The 128 offset is added for every pixel and survives the division by the count. Pure
            // blue gives 128 + 0.439216 * 255, which rounds to 240.
            su[ci] += 128 - 0.148223 * r - 0.290993 * g + 0.439216 * b;
            sv[ci] += 128 + 0.439216 * r - 0.367788 * g - 0.071427 * b;
            n[ci] += 1;
        }
    for (std::size_t i = 0; i < n.size(); ++i)
        if (n[i] > 0) {
            p.u[i] = clamp_byte(su[i] / n[i]);
            p.v[i] = clamp_byte(sv[i] / n[i]);
        }
    return p;
}

I420 alpha_of(const Frame& frame)
{
    I420 p = blank_i420(frame.width, frame.height);
    // Scales 0..255 onto the 219 steps above 16: alpha 128 gives 125.93, stored as 126.
    for (std::size_t i = 0; i < p.y.size(); ++i)
        p.y[i] = clamp_byte(16 + (frame.pixels[i] >> 24) * 219.0 / 255.0);
    return p;
}

// The frame count comes from the header and not from the list, so the caller must keep the two in
// step.
std::string ivf_bytes(const IvfHeader& header, const std::vector<IvfFrame>& frames)
{
    std::string out = "DKIF";
    put16(out, header.version);
    // The header's own length: the fields from the signature to the last zero word add up to 32
    // bytes.
    put16(out, 32);
    out += "VP80";
    put16(out, header.width);
    put16(out, header.height);
    put32(out, header.rate);
    put32(out, header.scale);
    put32(out, header.frame_count);
    put32(out, 0);
    for (const IvfFrame& f : frames) {
        // The size counts the data alone, without these 12 bytes. The 64-bit time stamp follows,
        // low half first.
        put32(out, uint32_t(f.data.size()));
        put32(out, uint32_t(f.time_stamp));
        put32(out, uint32_t(f.time_stamp >> 32));
        out += f.data;
    }
    return out;
}

// The first picture sets the size for the whole clip, and the row copies below rely on the others
// matching it. The result is empty for no pictures or when the encoder cannot be set up.
std::vector<IvfFrame> encode_vp8(const std::vector<I420>& pictures, int fps)
{
    std::vector<IvfFrame> frames;
    if (pictures.empty())
        return frames;
    const int w = pictures[0].width, h = pictures[0].height;
    vpx_codec_enc_cfg_t cfg;
    if (vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &cfg, 0) != VPX_CODEC_OK)
        return frames;
    cfg.g_w = unsigned(w);
    cfg.g_h = unsigned(h);
    cfg.g_timebase.num = 1;
    cfg.g_timebase.den = fps;
    cfg.rc_target_bitrate = 400;
    cfg.g_threads = 1;
    cfg.g_lag_in_frames = 0; // one packet per frame, in order
    vpx_codec_ctx_t codec;
    if (vpx_codec_enc_init(&codec, vpx_codec_vp8_cx(), &cfg, 0) != VPX_CODEC_OK)
        return frames;
    vpx_image_t img;
    vpx_img_alloc(&img, VPX_IMG_FMT_I420, unsigned(w), unsigned(h), 1);
    // Collects the packets waiting after an encode call. The iterator must start at null each
    // time, and the bytes are copied because the packet's buffer belongs to the codec and may be
    // reused by the next call.
    auto drain = [&] {
        vpx_codec_iter_t iter = nullptr;
        while (const vpx_codec_cx_pkt_t* pkt = vpx_codec_get_cx_data(&codec, &iter))
            if (pkt->kind == VPX_CODEC_CX_FRAME_PKT)
                frames.push_back({uint64_t(pkt->data.frame.pts),
                                  std::string(static_cast<const char*>(pkt->data.frame.buf), pkt->data.frame.sz)});
    };
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const I420& p = pictures[i];
        const int cw = (w + 1) / 2, ch = (h + 1) / 2;
        // The image has its own strides, which may exceed the plane widths, so the tightly packed
        // planes are copied row by row.
        for (int y = 0; y < h; ++y)
            std::memcpy(img.planes[0] + std::ptrdiff_t(y) * img.stride[0], p.y.data() + std::size_t(y) * w, std::size_t(w));
        for (int y = 0; y < ch; ++y) {
            std::memcpy(img.planes[1] + std::ptrdiff_t(y) * img.stride[1], p.u.data() + std::size_t(y) * cw, std::size_t(cw));
            std::memcpy(img.planes[2] + std::ptrdiff_t(y) * img.stride[2], p.v.data() + std::size_t(y) * cw, std::size_t(cw));
        }
        vpx_codec_encode(&codec, &img, vpx_codec_pts_t(i), 1, 0, VPX_DL_GOOD_QUALITY);
        drain();
    }
    // A null image tells the encoder that the input has ended; the last drain takes whatever it
    // still held.
    vpx_codec_encode(&codec, nullptr, 0, 1, 0, VPX_DL_GOOD_QUALITY);
    drain();
    vpx_img_free(&img);
    vpx_codec_destroy(&codec);
    return frames;
}

bool write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing before the test lets a failure in the final flush count as a write error too.
    out.close();
    if (!out) {
        std::fprintf(stderr, "video_clip: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool write_vp8_clip(const std::string& path, const std::vector<Frame>& frames, int fps, bool with_alpha)
{
    if (frames.empty() || fps <= 0)
        return false;
    IvfHeader header;
    header.width = uint16_t(frames[0].width);
    header.height = uint16_t(frames[0].height);
    // At 25 fps the rate is 50, while the time stamps still advance by one per frame. The factor
    // of two exists only in this header, which the alpha companion shares.
    header.rate = uint32_t(2 * fps);
    header.scale = 1;
    header.frame_count = uint32_t(frames.size());
    std::vector<I420> colour, alpha;
    for (const Frame& f : frames) {
        colour.push_back(colour_of(f));
        if (with_alpha)
            alpha.push_back(alpha_of(f));
    }
    // The colour clip is written first. If the companion then fails, the result is false but the
    // colour file stays.
    if (!write_file(path, ivf_bytes(header, encode_vp8(colour, fps))))
        return false;
    if (!with_alpha)
        return true;
    std::size_t cut = 0;
    const std::string name = file_part(path, cut);
    return write_file(path.substr(0, cut) + "_" + name, ivf_bytes(header, encode_vp8(alpha, fps)));
}

std::string theora_bytes(const std::vector<Frame>& frames, int fps)
{
    std::string out;
    if (frames.empty() || fps <= 0)
        return out;
    const int w = frames[0].width, h = frames[0].height;
    th_info info;
    th_info_init(&info);
    // Theora codes whole 16x16 blocks, so the coded size is rounded up and the picture size tells
    // players what to show: a height of 50 is coded as 64.
    info.frame_width = unsigned((w + 15) & ~15);
    info.frame_height = unsigned((h + 15) & ~15);
    info.pic_width = unsigned(w);
    info.pic_height = unsigned(h);
    info.pic_x = 0;
    info.pic_y = 0;
    info.fps_numerator = unsigned(fps);
    info.fps_denominator = 1;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_420;
    info.quality = 48;
    info.target_bitrate = 0;
    info.keyframe_granule_shift = 4;
    th_enc_ctx* enc = th_encode_alloc(&info);
    // The encoder keeps its own copy of the settings, so they can be cleared before the null
    // check.
    th_info_clear(&info);
    if (!enc)
        return out;
    ogg_stream_state os;
    ogg_stream_init(&os, 0x4b56);
    ogg_page page;
    auto put_page = [&] { out.append(reinterpret_cast<const char*>(page.header), std::size_t(page.header_len));
                          out.append(reinterpret_cast<const char*>(page.body), std::size_t(page.body_len)); };
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    bool first = true;
    // Each call yields one header packet until none are left; all must be taken before the first
    // frame goes in.
    while (th_encode_flushheader(enc, &comment, &packet) > 0) {
        ogg_stream_packetin(&os, &packet);
        if (first) { // the first header packet alone on the first page
            while (ogg_stream_flush(&os, &page))
                put_page();
            first = false;
        }
    }
    // Ends the page here so that the first video packet starts on a fresh one.
    while (ogg_stream_flush(&os, &page))
        put_page();
    th_comment_clear(&comment);

    const int fw = int((w + 15) & ~15), fh = int((h + 15) & ~15);
    // The copies below touch only the picture area, so the padding stays black in every frame
    // while the buffers are reused.
    std::vector<uint8_t> y(std::size_t(fw) * fh, 16), u(std::size_t(fw / 2) * (fh / 2), 128),
        v(std::size_t(fw / 2) * (fh / 2), 128);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const I420 p = colour_of(frames[i]);
        const int cw = (w + 1) / 2;
        for (int r = 0; r < h; ++r)
            std::memcpy(&y[std::size_t(r) * fw], &p.y[std::size_t(r) * w], std::size_t(w));
        for (int r = 0; r < (h + 1) / 2; ++r) {
            std::memcpy(&u[std::size_t(r) * (fw / 2)], &p.u[std::size_t(r) * cw], std::size_t(cw));
            std::memcpy(&v[std::size_t(r) * (fw / 2)], &p.v[std::size_t(r) * cw], std::size_t(cw));
        }
        th_ycbcr_buffer buffer;
        buffer[0] = {fw, fh, fw, y.data()};
        buffer[1] = {fw / 2, fh / 2, fw / 2, u.data()};
        buffer[2] = {fw / 2, fh / 2, fw / 2, v.data()};
        if (th_encode_ycbcr_in(enc, buffer) != 0)
            break;
        // Marks the clip's final packet as the end of the stream.
        const int last = i + 1 == frames.size() ? 1 : 0;
        while (th_encode_packetout(enc, last, &packet) > 0)
            ogg_stream_packetin(&os, &packet);
        // Takes only pages that are already full; the flush after the loop writes the remainder.
        while (ogg_stream_pageout(&os, &page))
            put_page();
    }
    while (ogg_stream_flush(&os, &page))
        put_page();
    ogg_stream_clear(&os);
    th_encode_free(enc);
    return out;
}

bool write_theora_clip(const std::string& path, const std::vector<Frame>& frames, int fps)
{
    const std::string bytes = theora_bytes(frames, fps);
    // Empty bytes mean that encoding failed, and then no file is created or overwritten.
    return !bytes.empty() && write_file(path, bytes);
}

std::vector<Frame> demo_frames(int width, int height, int count)
{
    std::vector<Frame> frames;
    for (int i = 0; i < count; ++i) {
        Frame f;
        f.width = width;
        f.height = height;
        f.pixels.resize(std::size_t(width) * height);
        // Runs from 0 to 1 over the clip, and a single frame gets 0 instead of dividing by zero.
        // At width 64 the disc's centre moves from 12.8 to 51.2.
        const double t = count > 1 ? double(i) / (count - 1) : 0;
        const double cx = width * (0.2 + 0.6 * t), cy = height * 0.5, radius = std::min(width, height) * 0.3;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const double d = std::hypot(x - cx, y - cy) / radius;
                // Alpha falls with the squared distance in radii: 255 at the centre, 191 halfway
                // out, 0 from the rim on.
                const unsigned a = d >= 1 ? 0u : unsigned(std::lround(255 * (1 - d * d)));
                const unsigned r = unsigned(255 * x / std::max(width - 1, 1));
                const unsigned g = unsigned(255 * y / std::max(height - 1, 1));
                const unsigned b = d < 1 ? 230u : 40u;
                f.pixels[std::size_t(y) * width + x] = a << 24 | r << 16 | g << 8 | b;
            }
        frames.push_back(std::move(f));
    }
    return frames;
}

} // namespace video_clip

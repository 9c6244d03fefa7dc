#pragma once
// Writes short video clips from rendered frames: VP8 in IVF files (with the alpha
// companion "_name.ivf" the video images read beside "name.ivf") and Ogg Theora.
// IVF is the plain container libvpx's tools use; nothing of our own is added to it.
//
//   std::vector<video_clip::Frame> frames = video_clip::demo_frames(64, 48, 25);
//   video_clip::write_vp8_clip("videos/door.ivf", frames, 25, true);  // + videos/_door.ivf
#include <cstdint>
#include <string>
#include <vector>

namespace video_clip {

// One rendered frame: 32-bit ARGB pixels (alpha in the top byte), row after row.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// A picture in 4:2:0 Y'CbCr (BT.601, limited range), chroma planes rounded up.
struct I420 {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> y, u, v;
};
// The colour of a frame, and its alpha as a grey picture (alpha 0 gives luma 16,
// alpha 255 luma 235, so the video images' conversion gives the alpha back).
I420 colour_of(const Frame& frame);
I420 alpha_of(const Frame& frame);

// The IVF container: a 32-byte header, then a 12-byte header before each frame.
struct IvfHeader {
    uint16_t version = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t rate = 0;  // time-base denominator
    uint32_t scale = 1; // time-base numerator
    uint32_t frame_count = 0;
};
struct IvfFrame {
    uint64_t time_stamp = 0;
    std::string data;
};
std::string ivf_bytes(const IvfHeader& header, const std::vector<IvfFrame>& frames);

// VP8 frames of the pictures (libvpx's encoder, good quality, one pass), time stamps
// counting frames.
std::vector<IvfFrame> encode_vp8(const std::vector<I420>& pictures, int fps);

// The clip as IVF with a time base of 1 / (2 × fps), which the video images read as
// fps frames a second; with_alpha also writes the alpha companion. False (with a
// message on stderr) when a file cannot be written.
bool write_vp8_clip(const std::string& path, const std::vector<Frame>& frames, int fps, bool with_alpha);

// An Ogg Theora clip of the frames' colour (libtheora's encoder).
std::string theora_bytes(const std::vector<Frame>& frames, int fps);
bool write_theora_clip(const std::string& path, const std::vector<Frame>& frames, int fps);

// A small moving scene: a soft-edged disc crossing a gradient, with alpha that
// fades from the disc's centre.
std::vector<Frame> demo_frames(int width, int height, int count);

bool write_file(const std::string& path, const std::string& bytes);

} // namespace video_clip

#pragma once
// VP8 clips in IVF files (libvpx), shown as video images. A clip "videos/door.ivf"
// may have an alpha companion "videos/_door.ivf" beside it whose luma becomes the
// image's alpha; an alpha-only image takes its alpha from the clip itself and stays
// white.
//
// Decoding runs on the calling thread, inside set_time: every frame that fell due is
// decoded (VP8 frames depend on their predecessors), only the last is converted.
// Damaged input never throws past open: a frame the decoder refuses keeps the
// previous picture, a truncated file ends the clip early; both are logged.
#include "framework/video_image.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace paklib {
struct PFILE;
}

namespace fw {

// Milliseconds spent reading and decoding the frame that completes each update; the
// application clears it before each frame and shows its largest value.
extern int32_t vp8_decode_time_ms;

// The fixed-point BT.601 (limited range) tables of the YUV to RGB conversion, built
// once; init_yuv_tables is guarded only by its flag (the main thread calls it first).
struct YuvTables {
    int32_t red_from_v[256];
    int32_t blue_from_u[256];
    int32_t green_from_u[256]; // unshifted 16.16 parts
    int32_t green_from_v[256];
    uint8_t clip[709];         // for x from -227 to 481, luma scale included
    uint8_t clip_at(int32_t x) const { return clip[x + 227]; }
};
void init_yuv_tables();
const YuvTables& yuv_tables();

// The size of an IVF header and of each frame header.
constexpr int ivf_header_size = 32;
constexpr int ivf_frame_header_size = 12;

class VP8Stream : public VideoStream {
public:
    VP8Stream();
    ~VP8Stream() override;
    VP8Stream(const VP8Stream&) = delete;
    VP8Stream& operator=(const VP8Stream&) = delete;

    // Throws std::runtime_error: "<name> is not an IVF file." (also for a file that
    // cannot be opened) or "Failed to initialize decoder".
    void open(const std::string& file_name) override;
    void close() override;
    float duration() override { return m_duration; }
    float frame_time() override { return m_frame_time; }
    bool read_frame() override;
    bool show_frame(Image* image) override;
    int32_t width() override { return m_width; }
    int32_t height() override { return m_height; }

    void set_alpha_mode(bool alpha_mode) { m_alpha_mode = alpha_mode; }
    bool alpha_mode() const { return m_alpha_mode; }
    bool is_open() const { return m_file != nullptr; }
    const std::string& file_name() const { return m_file_name; }

    // The last decoded frame as I420 bytes (the planes of its display size, chroma
    // rounded up), as vpxdec writes it; false when none was decoded since the last fetch.
    bool fetch_i420(std::vector<uint8_t>& bytes);

private:
    struct Decoder;

    void read_header();
    void count_frames();
    bool open_file();

    bool m_alpha_mode = false;
    std::unique_ptr<Decoder> m_decoder;
    uint8_t m_frame_header[ivf_frame_header_size] = {};
    paklib::PFILE* m_file = nullptr;
    std::vector<uint8_t> m_frame_buffer; // grows to the largest frame read
    int64_t m_file_size = 0;
    float m_duration = 0;
    float m_frame_time = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::string m_file_name;
    bool m_reported_damage = false;
};

class VP8VideoImage : public VideoImage {
public:
    VP8VideoImage();
    ~VP8VideoImage() override;

    float duration() override { return m_duration; }
    // Opens the clip and its alpha companion (see above). Errors of the streams
    // propagate; the image is then closed and ignores its time.
    void open(const std::string& file_name) override;
    void close() override;
    void update(float previous_time) override;
    void refresh() override;
    void control(int32_t command) override {}

    // Conversion of a decoded frame (a vpx_image_t) into the image's colour bytes or
    // its alpha byte.
    static void copy_to_texture(const void* frame, Image* image);
    static void copy_to_texture_alpha_mode(const void* frame, Image* image);

    int32_t frames_read() const { return m_frames_read; }
    int32_t frame_shown() const { return m_frame_shown; }
    float position() const { return m_position; }
    float frame_time() const { return m_frame_time; }
    bool has_alpha_stream() const { return m_alpha_stream != nullptr; }
    bool has_colour_stream() const { return m_colour_stream != nullptr; }

private:
    void do_update();
    // Close and open the same file again; false (logged, image closed) when it fails.
    bool reopen();

    std::unique_ptr<VP8Stream> m_colour_stream;
    std::unique_ptr<VP8Stream> m_alpha_stream;
    float m_frame_time = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_frames_read = 0;
    float m_position = 0;
    float m_last_refresh_time = 0;
    float m_duration = 0;
    int32_t m_frame_shown = -1;
    bool m_open = false;
};

} // namespace fw

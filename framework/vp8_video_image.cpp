// VP8 clips in IVF files: the IVF reader, the libvpx decoder and the conversion of
// decoded frames into video images.
#include "framework/vp8_video_image.h"

#include "data_access/pak_interface.h"
#include "k/log.h"
#include "k/profiler.h"
#include "k/ticks.h"
#include "platform/os/module.h"

#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <stdexcept>

namespace fw {

int32_t vp8_decode_time_ms = 0;

namespace {

korvo::LogChannel log_vp8("fw.video", korvo::log_kind_warning);

// Video images are textures: clips larger than this on a side are refused (VP8 itself
// allows 16383), so a damaged header or key frame cannot make the decoder or the image
// allocate gigabytes.
constexpr int32_t max_video_side = 4096;
// The real-time deadline (the encoder header's VPX_DL_REALTIME; the decoder takes the same value).
constexpr long realtime_deadline = 1;
// A header size that no key frame confirms is believed up to this many pixels.
constexpr int64_t max_unconfirmed_pixels = 4096 * 4096;

// Returning uint32_t rather than a 16-bit type lets le32 shift the upper half left by 16 without
// reaching a sign bit. Bytes 80 02 give 0x0280, that is 640.
uint32_t le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }

// Static storage, so every entry is 0 until init_yuv_tables has run. convert reads it directly and
// without a check; VP8Stream::open fills it before a stream can deliver its first frame.
YuvTables g_tables;
bool g_tables_made = false;

std::runtime_error not_ivf(const std::string& name) { return std::runtime_error(name + " is not an IVF file."); }

// The frame size a VP8 key frame states (the 14-bit fields after its start code).
bool key_frame_size(const uint8_t* data, std::size_t size, int32_t& width, int32_t& height)
{
    // Bit 0 of the first byte is clear on key frames only. Three tag bytes, the three start code
    // bytes and two 16-bit size fields make the 10 bytes required here. On false, width and height
    // stay as the caller set them.
    if (size < 10 || (data[0] & 1) != 0 || data[3] != 0x9d || data[4] != 0x01 || data[5] != 0x2a)
        return false;
    // The top two bits of each field are a scaling hint, not part of the size: 0x4280 masked with
    // 0x3fff is 0x0280, a width of 640.
    width = int32_t(le16(data + 6) & 0x3fff);
    height = int32_t(le16(data + 8) & 0x3fff);
    return true;
}

// The two instantiations write separate bytes of each pixel, bytes 0 to 2 for colour and byte 3
// for alpha. A colour frame and an alpha frame can therefore go into the same image one after the
// other without undoing each other.
template <bool alpha>
void convert(const vpx_image_t* img, Image* image)
{
    if (!img || !image || img->fmt != VPX_IMG_FMT_I420)
        return;
    const YuvTables& t = g_tables;
    // Frame and image sizes may differ, as with an alpha companion of another size or a later key
    // frame that changes it. Only the shared top-left part is written: a 640x480 frame on a
    // 320x240 image fills 320x240 and is not scaled.
    Rect rect{0, 0, std::min<int32_t>(int32_t(img->d_w), image->GetWidth()),
              std::min<int32_t>(int32_t(img->d_h), image->GetHeight())};
    if (rect.empty())
        return;
    Image::Lock lock(image, &rect, Image::lock_write);
    if (!lock.pixels)
        return;
    const int w = rect.width;
    for (int row = 0; row < rect.height; ++row) {
        // Each plane has its own stride, which can exceed its width. Chroma has half the rows, so
        // rows 0 and 1 both read chroma row 0, rows 2 and 3 read row 1.
        const uint8_t* y = img->planes[0] + std::ptrdiff_t(row) * img->stride[0];
        const uint8_t* u = img->planes[1] + std::ptrdiff_t(row / 2) * img->stride[1];
        const uint8_t* v = img->planes[2] + std::ptrdiff_t(row / 2) * img->stride[2];
        uint8_t* out = reinterpret_cast<uint8_t*>(lock.pixels) + std::ptrdiff_t(row) * lock.pitch;
        for (int x = 0; x < w; x += 2) {
            const int32_t bu = t.blue_from_u[u[x / 2]];
            // One chroma sample serves two pixels, but an odd width leaves a single pixel at the
            // end. With w = 5 the last step has x = 4 and n = 1; a second pixel would land outside
            // the locked rectangle.
            const int n = x + 1 < w ? 2 : 1;
            if constexpr (alpha) {
                // Alpha is computed exactly like the blue channel. In a grey clip U is 128, which
                // adds 0, so luma 16 becomes alpha 0 and luma 235 becomes 255.
                for (int i = 0; i < n; ++i)
                    out[4 * (x + i) + 3] = t.clip_at(y[x + i] + bu);
            } else {
                const int32_t rv = t.red_from_v[v[x / 2]];
                // The two green parts are added in 16.16 form and shifted once, so the sum is
                // rounded only once. At U = V = 128 they are 32768 and 0, which shifts down to 0.
                const int32_t g = (t.green_from_u[u[x / 2]] + t.green_from_v[v[x / 2]]) >> 16;
                for (int i = 0; i < n; ++i) {
                    const int32_t luma = y[x + i];
                    uint8_t* p = out + 4 * (x + i);
                    p[0] = t.clip_at(luma + bu);
                    p[1] = t.clip_at(luma + g);
                    p[2] = t.clip_at(luma + rv);
                }
            }
        }
    }
}

} // namespace

// Does the work on the first call only; g_tables_made is set after the last entry is written.
void init_yuv_tables()
{
    if (g_tables_made)
        return;
    for (int32_t v = 0; v < 256; ++v) {
        // The constant folds in the centring and the rounding: v * 89858 - 11469056 equals (v -
        // 128) * 89858 + 32768. v = 128 gives 0 and v = 255 gives 174. The factor, about 1.371,
        // leaves out the luma scale, because the clip table applies it to the whole sum: 1.371 *
        // 1.164 is about 1.596.
        g_tables.red_from_v[v] = (v * 89858 - 11469056) >> 16;
        g_tables.blue_from_u[v] = (v * 113618 - 14510336) >> 16;
        g_tables.green_from_u[v] = 2850560 - v * 22014;
        g_tables.green_from_v[v] = 5858944 - v * 45773;
    }
    // Luma plus chroma offset runs from -222 (luma 0, U 0) to 475 (luma 255, U 255), so clip_at
    // needs no range check of its own. A change to the chroma factors has to keep the sums inside
    // -227 to 481.
    for (int32_t x = -227; x <= 481; ++x)
        g_tables.clip[x + 227] = uint8_t(std::clamp(((x - 16) * 76283 + 32768) >> 16, 0, 255));
    g_tables_made = true;
}

const YuvTables& yuv_tables()
{
    init_yuv_tables();
    return g_tables;
}

// ---- the stream ----------------------------------------------------------------------

namespace {

// The functions of libvpx's decoder, loaded when the first clip opens rather than linked,
// so that a start-up that plays no video does not map the library.
struct VpxLibrary {
    // decltype takes each signature from the libvpx headers without evaluating the name, so the
    // types match the headers and no link dependency arises.
    decltype(&::vpx_codec_dec_init_ver) dec_init_ver = nullptr;
    decltype(&::vpx_codec_vp8_dx) vp8_dx = nullptr;
    decltype(&::vpx_codec_decode) decode = nullptr;
    decltype(&::vpx_codec_get_frame) get_frame = nullptr;
    decltype(&::vpx_codec_error) error = nullptr;
    decltype(&::vpx_codec_destroy) destroy = nullptr;

    // Stops at the first name that cannot be bound, which can leave the table half filled;
    // vpx_library discards such a table.
    bool bind(const platform::os::Module& m)
    {
        return m.bind(dec_init_ver, "vpx_codec_dec_init_ver") && m.bind(vp8_dx, "vpx_codec_vp8_dx") &&
               m.bind(decode, "vpx_codec_decode") && m.bind(get_frame, "vpx_codec_get_frame") &&
               m.bind(error, "vpx_codec_error") && m.bind(destroy, "vpx_codec_destroy");
    }
};

// Loaded once; null (logged) when missing. It stays loaded to the process's end.
const VpxLibrary* vpx_library()
{
    // The static initialiser runs once even if several threads arrive together, and its result is
    // final: after a failed load every later call returns null without trying again.
    static const VpxLibrary* const loaded = []() -> const VpxLibrary* {
        std::unique_ptr<platform::os::Module> module = platform::os::Module::load_system("libvpx.so.7");
        auto api = std::make_unique<VpxLibrary>();
        if (!module || !api->bind(*module))
            return nullptr;
        // The bound pointers lead into the module, so it must outlive them. It is handed over only
        // once all names are bound, and the table is released and never freed, so a Decoder
        // destroyed late can still call destroy.
        platform::os::Module::keep_to_process_end(std::move(module));
        return api.release();
    }();
    return loaded;
}

} // namespace

// Made only once the library is loaded (open checks).
struct VP8Stream::Decoder {
    // Zeroed because the destructor also runs when dec_init_ver fails in VP8Stream::open; libvpx
    // answers destroy on a context without a codec with an error code.
    vpx_codec_ctx_t context{};
    ~Decoder() { vpx_library()->destroy(&context); }
};

VP8Stream::VP8Stream() = default;

// m_file is a raw handle that no member destructor would close.
VP8Stream::~VP8Stream() { close(); }

bool VP8Stream::open_file()
{
    m_file = paklib::p_fopen(m_file_name, "rb");
    if (!m_file)
        return false;
    // The size is taken by seeking to the end and back. Frame sizes read from the file are checked
    // against it before any seek or allocation; a negative p_ftell result counts as an empty file.
    paklib::p_fseek(m_file, 0, SEEK_END);
    m_file_size = std::max<long>(paklib::p_ftell(m_file), 0);
    paklib::p_fseek(m_file, 0, SEEK_SET);
    return true;
}

void VP8Stream::open(const std::string& file_name)
{
    close();
    m_file_name = file_name;
    try {
        if (!open_file())
            throw not_ivf(m_file_name);
        read_header();
        // A frame count of 0 in the header means the length is unknown, so the frames are counted
        // by walking the file. That uses up the file position, so the file is opened again, and
        // since read_header sets m_duration back to 0 the counted value is kept aside and
        // restored.
        if (m_duration == 0) {
            count_frames();
            const float counted = m_duration;
            paklib::p_fclose(m_file);
            m_file = nullptr;
            if (!open_file())
                throw not_ivf(m_file_name);
            read_header();
            m_duration = counted;
        }
        const VpxLibrary* vpx = vpx_library();
        if (!vpx)
            throw std::runtime_error("The video decoder library is missing");
        auto decoder = std::make_unique<Decoder>();
        // Passing VPX_DECODER_ABI_VERSION makes libvpx refuse to start if the loaded library does
        // not match the headers compiled against.
        if (vpx->dec_init_ver(&decoder->context, vpx->vp8_dx(), nullptr, 0, VPX_DECODER_ABI_VERSION) != VPX_CODEC_OK)
            throw std::runtime_error("Failed to initialize decoder");
        // Stored only after initialisation succeeded, so a non-null m_decoder means a usable
        // context; read_frame, show_frame and fetch_i420 rely on that.
        m_decoder = std::move(decoder);
        init_yuv_tables();
    } catch (...) {
        // Every failure above passes through here, so a throwing open leaves neither a file nor a
        // decoder behind.
        close();
        throw;
    }
}

void VP8Stream::read_header()
{
    uint8_t h[ivf_header_size];
    if (paklib::p_fread(h, 1, sizeof h, m_file) != sizeof h || std::memcmp(h, "DKIF", 4) != 0)
        throw not_ivf(m_file_name);
    // An unknown version is only reported; the fields are still read at the same offsets.
    if (le16(h + 4) != 0)
        std::cerr << "Error: Unrecognized IVF version! This file may not decode properly." << std::endl;
    m_width = int32_t(le16(h + 12));
    m_height = int32_t(le16(h + 14));
    const uint32_t rate = le32(h + 16), scale = le32(h + 20), frames = le32(h + 24);

    // The probes below move the file position; this is where the first frame header starts.
    const long data_start = paklib::p_ftell(m_file);
    if (scale == 1 && rate == 1000) {
        // Millisecond time stamps: the frame time is the mean step of the first ten frames.
        m_frame_time = 0.03f;
        uint32_t last_stamp = 0;
        int count = 0;
        for (; count < 10; ++count) {
            uint8_t fh[ivf_frame_header_size];
            if (paklib::p_fread(fh, 1, sizeof fh, m_file) != sizeof fh)
                break;
            last_stamp = le32(fh + 4);
            const uint32_t size = le32(fh);
            // Compared as 64-bit values, since a damaged size can be near 4 GiB and seeking past
            // the end may succeed without an error.
            if (int64_t(size) > m_file_size - paklib::p_ftell(m_file) ||
                paklib::p_fseek(m_file, long(size), SEEK_CUR) != 0) {
                // The stamp of this frame is already in last_stamp, so the frame has to be counted
                // as well or the division below would be one step short.
                ++count;
                break;
            }
        }
        // Ten frames stamped 0, 40, up to 360 ms give 0.36 / 9 = 0.04 s. With fewer than two
        // frames, or with stamps that are all 0, the 0.03 s set above stays.
        if (last_stamp > 0 && count >= 2)
            m_frame_time = (float(last_stamp) / 1000.f) / float(count - 1);
    } else {
        // rate / 2 in whole numbers: encoders that wrote a time base of 1 / (2 × fps)
        // give the right frame time this way.
        m_frame_time = float(scale) / float(rate / 2);
    }
    if (!std::isfinite(m_frame_time) || m_frame_time <= 0) {
        log_vp8.entry() << m_file_name << ": the time base " << scale << "/" << rate
                        << " gives no frame time; playing at 30 frames a second" << std::endl;
        m_frame_time = 1.f / 30.f;
    }

    // The first key frame's own size wins over the header's; an unconfirmed header
    // size is believed only within bounds, so a damaged header cannot size the image.
    uint8_t fh[ivf_frame_header_size];
    paklib::p_fseek(m_file, data_start, SEEK_SET);
    int32_t key_width = 0, key_height = 0;
    bool confirmed = false;
    if (paklib::p_fread(fh, 1, sizeof fh, m_file) == sizeof fh) {
        uint8_t start[10];
        const uint32_t size = le32(fh);
        // A frame shorter than 10 bytes gives a small got, which key_frame_size rejects before it
        // looks at the unread part of start.
        const std::size_t got = paklib::p_fread(start, 1, std::min<uint32_t>(size, sizeof start), m_file);
        confirmed = key_frame_size(start, got, key_width, key_height);
    }
    if (confirmed && (key_width > max_video_side || key_height > max_video_side))
        throw std::runtime_error(m_file_name + ": a picture of " + std::to_string(key_width) + "x" +
                                 std::to_string(key_height) + " is larger than a video image may be");
    if (confirmed && (key_width != m_width || key_height != m_height)) {
        log_vp8.entry() << m_file_name << ": the header says " << m_width << "x" << m_height
                        << ", the first key frame " << key_width << "x" << key_height << "; the frame's size is used"
                        << std::endl;
        m_width = key_width;
        m_height = key_height;
    } else if (!confirmed && (m_width > max_video_side || m_height > max_video_side ||
                              int64_t(m_width) * m_height > max_unconfirmed_pixels)) {
        log_vp8.entry(korvo::log_kind_error) << m_file_name << ": the header's frame size " << m_width << "x"
                                             << m_height << " is not believable; the clip shows nothing" << std::endl;
        // A size of 0x0 leaves convert with an empty rectangle, so nothing is drawn, while frames
        // are still read and the duration stays valid.
        m_width = 0;
        m_height = 0;
    }
    // count_frames and read_frame both expect the position at the first frame header.
    paklib::p_fseek(m_file, data_start, SEEK_SET);
    m_duration = float(frames) * m_frame_time;
}

// Counts only frames whose data lies completely inside the file. Needs m_frame_time and the
// position from read_header, and leaves the position wherever the walk stopped.
void VP8Stream::count_frames()
{
    uint32_t count = 0;
    for (;;) {
        uint8_t fh[ivf_frame_header_size];
        if (paklib::p_fread(fh, 1, sizeof fh, m_file) != sizeof fh)
            break;
        const uint32_t size = le32(fh);
        if (int64_t(size) > m_file_size - paklib::p_ftell(m_file) ||
            paklib::p_fseek(m_file, long(size), SEEK_CUR) != 0)
            break;
        ++count;
    }
    m_duration = float(count) * m_frame_time;
}

// May be called repeatedly. Size, duration, frame time and m_reported_damage keep their values.
void VP8Stream::close()
{
    if (m_file)
        paklib::p_fclose(m_file);
    m_file = nullptr;
    m_decoder.reset();
    m_file_size = 0;
}

// True means that one frame of the file was consumed, even if it was empty, skipped or
// undecodable; false means the clip has ended. VP8VideoImage::do_update counts the true results as
// elapsed frame times, so a damaged frame must not return false.
bool VP8Stream::read_frame()
{
    if (!m_file || !m_decoder)
        return false;
    if (paklib::p_fread(m_frame_header, 1, sizeof m_frame_header, m_file) != sizeof m_frame_header)
        return false;
    const uint32_t size = le32(m_frame_header);
    if (int64_t(size) > m_file_size - paklib::p_ftell(m_file)) {
        if (!m_reported_damage)
            log_vp8.entry(korvo::log_kind_error) << m_file_name << ": a frame of " << size
                                                 << " bytes runs past the end of the file; the clip ends here"
                                                 << std::endl;
        m_reported_damage = true;
        return false;
    }
    // The buffer never shrinks, so the calls below pass size, not the buffer's own size, which may
    // include bytes of an earlier frame.
    if (m_frame_buffer.size() < size)
        m_frame_buffer.resize(size);
    if (paklib::p_fread(m_frame_buffer.data(), 1, size, m_file) != size)
        return false;
    if (size == 0)
        return true; // an empty frame: the decoder has nothing new (a flush would end it)
    int32_t key_width = 0, key_height = 0;
    if (key_frame_size(m_frame_buffer.data(), size, key_width, key_height) &&
        (key_width > max_video_side || key_height > max_video_side)) {
        // A later key frame that claims a huge size is not decoded at all.
        if (!m_reported_damage)
            log_vp8.entry(korvo::log_kind_error) << m_file_name << ": a key frame of " << key_width << "x"
                                                 << key_height << " is skipped; the previous picture stays"
                                                 << std::endl;
        m_reported_damage = true;
        return true;
    }
    // The decode call must stay the first operand: m_reported_damage only silences repeated log
    // entries, and tested first it would stop decoding after the first damaged frame.
    if (vpx_library()->decode(&m_decoder->context, m_frame_buffer.data(), size, nullptr, realtime_deadline) !=
            VPX_CODEC_OK &&
        !m_reported_damage) {
        log_vp8.entry() << m_file_name << ": a frame cannot be decoded (" << vpx_library()->error(&m_decoder->context)
                        << "); the previous picture stays" << std::endl;
        m_reported_damage = true;
    }
    return true;
}

bool VP8Stream::show_frame(Image* image)
{
    if (!m_decoder)
        return false;
    // A null iterator asks for the first picture of the latest decode call. If there is none, the
    // image is left untouched and keeps its previous picture.
    vpx_codec_iter_t iter = nullptr;
    const vpx_image_t* img = vpx_library()->get_frame(&m_decoder->context, &iter);
    if (!img)
        return false;
    if (m_alpha_mode)
        VP8VideoImage::copy_to_texture_alpha_mode(img, image);
    else
        VP8VideoImage::copy_to_texture(img, image);
    return true;
}

bool VP8Stream::fetch_i420(std::vector<uint8_t>& bytes)
{
    bytes.clear();
    if (!m_decoder)
        return false;
    vpx_codec_iter_t iter = nullptr;
    const vpx_image_t* img = vpx_library()->get_frame(&m_decoder->context, &iter);
    if (!img || img->fmt != VPX_IMG_FMT_I420)
        return false;
    for (int plane = 0; plane < 3; ++plane) {
        // Rows are copied one by one to drop the stride padding. A 5x3 frame gives 15 luma bytes
        // and two chroma planes of 3x2, 27 bytes together.
        const unsigned w = plane ? (img->d_w + 1) / 2 : img->d_w;
        const unsigned h = plane ? (img->d_h + 1) / 2 : img->d_h;
        for (unsigned row = 0; row < h; ++row) {
            const uint8_t* p = img->planes[plane] + std::ptrdiff_t(row) * img->stride[plane];
            bytes.insert(bytes.end(), p, p + w);
        }
    }
    return true;
}

// ---- the image -----------------------------------------------------------------------

VP8VideoImage::VP8VideoImage() = default;

VP8VideoImage::~VP8VideoImage()
{
    close();
    m_colour_stream.reset();
    m_alpha_stream.reset();
}

void VP8VideoImage::copy_to_texture(const void* frame, Image* image)
{
    korvo::ProfileScope scope("VP8VideoImage::copy_to_texture");
    convert<false>(static_cast<const vpx_image_t*>(frame), image);
}

void VP8VideoImage::copy_to_texture_alpha_mode(const void* frame, Image* image)
{
    korvo::ProfileScope scope("VP8VideoImage::copy_to_texture_alpha_mode");
    convert<true>(static_cast<const vpx_image_t*>(frame), image);
}

void VP8VideoImage::open(const std::string& file_name)
{
    // Kept for reopen, which is how the clip is rewound.
    m_file_path = file_name;
    m_open = false;
    try {
        VP8Stream* source = nullptr;
        if (m_alpha_only) {
            m_colour_stream.reset();
            m_alpha_stream = std::make_unique<VP8Stream>();
            m_alpha_stream->open(file_name);
            source = m_alpha_stream.get();
        } else {
            m_colour_stream = std::make_unique<VP8Stream>();
            m_colour_stream->open(file_name);
            // For "videos/door.ivf" the cut is at 7, giving "videos/_door.ivf"; without a
            // separator it is at 0 and the underscore leads the name.
            const std::size_t slash = file_name.find_last_of("/\\");
            const std::size_t cut = slash == std::string::npos ? 0 : slash + 1;
            const std::string companion = file_name.substr(0, cut) + "_" + file_name.substr(cut);
            // A missing companion is normal, but one that exists and fails to open makes the whole
            // open fail.
            if (paklib::p_FileExists(companion)) {
                m_alpha_stream = std::make_unique<VP8Stream>();
                m_alpha_stream->open(companion);
            } else {
                m_alpha_stream.reset();
            }
            // The colour clip alone sets size, duration and frame time.
            source = m_colour_stream.get();
        }
        m_width = source->width();
        m_height = source->height();
        m_duration = source->duration();
        m_frame_time = source->frame_time();
    } catch (...) {
        close();
        throw;
    }
    if (m_alpha_stream)
        m_alpha_stream->set_alpha_mode(true);
    set_forced_mode(m_alpha_stream != nullptr, m_alpha_stream != nullptr);
    Create(m_width, m_height);
    // White with full alpha is more than a start picture: colour frames never write the alpha byte
    // and alpha frames never write colour, so whatever no stream supplies keeps this value.
    if (PixelCount() > 0)
        Fill(argb(255, 255, 255, 255));
    // -1 equals no frame count, so the next do_update after an open always shows its frame.
    m_frame_shown = -1;
    m_open = true;
}

// The stream objects, m_position, m_file_path and the last picture remain; only reading stops.
void VP8VideoImage::close()
{
    if (m_colour_stream)
        m_colour_stream->close();
    if (m_alpha_stream)
        m_alpha_stream->close();
    m_frames_read = 0;
    m_frame_time = 0;
    m_open = false;
}

// VP8 frames build on earlier ones, so going back means starting again at frame 0. The name is
// copied first because open assigns m_file_path.
bool VP8VideoImage::reopen()
{
    const std::string name = m_file_path;
    close();
    try {
        open(name);
        return true;
    } catch (const std::exception& e) {
        log_vp8.entry(korvo::log_kind_error) << "the video " << name << " cannot be opened again: " << e.what()
                                             << "; its last picture stays" << std::endl;
        return false;
    }
}

void VP8VideoImage::update(float previous_time)
{
    if (!m_open)
        return;
    // The position moves by the change of the clock, not to its value, because after a loop the
    // two differ. If the clock goes from 11 to 9 at position 5, the result is 3: the clip is
    // reopened and do_update decodes up to 3 s. If it goes from 11 to 2 at position 1, the result
    // is -8 and the position is taken from the clock.
    const float position = m_position + (m_time - previous_time);
    if (position < 0) {
        if (!reopen())
            return;
        m_position = m_time;
        m_last_refresh_time = 0;
    } else if (position < m_position) {
        if (!reopen())
            return;
        m_position = position;
        m_last_refresh_time = m_time;
    } else {
        m_position = position;
    }
    do_update();
}

void VP8VideoImage::refresh()
{
    if (!m_open)
        return;
    m_position += m_time - m_last_refresh_time;
    do_update();
    m_last_refresh_time = m_time;
}

void VP8VideoImage::do_update()
{
    korvo::ProfileScope scope("VP8VideoImage::do_update");
    // With a frame time of 0 every frame would be due at once; the negated comparison also turns
    // away NaN.
    if (!m_open || (!m_colour_stream && !m_alpha_stream) || !(m_frame_time > 0))
        return;
    bool at_end = false; // met the end with no frame read since
    // Frame n is due at n * m_frame_time. With 0.04 s and position 0.1, frames 0, 1 and 2 are read
    // and m_frames_read ends at 3.
    while (float(m_frames_read) * m_frame_time <= m_position) {
        // True only for the last frame this loop will read: in the same example 0.04 and 0.08 lie
        // before 0.1, while 0.12 does not.
        const bool timed = !(float(m_frames_read + 1) * m_frame_time < m_position);
        const uint64_t start = timed ? korvo::ticks_now() : 0;
        // Both reads are separate statements so that a failing colour read does not skip the alpha
        // read. The clip ends as soon as either stream does.
        const bool colour = !m_colour_stream || m_colour_stream->read_frame();
        const bool alpha = !m_alpha_stream || m_alpha_stream->read_frame();
        if (timed)
            vp8_decode_time_ms += int32_t(korvo::ticks_to_ms(korvo::ticks_now() - start));
        if (colour && alpha) {
            ++m_frames_read;
            at_end = false;
            continue;
        }
        if (at_end)
            break; // a clip without frames
        at_end = true;
        if (m_play_mode == play_once) {
            m_play_mode = play_finished;
        } else if (m_play_mode == play_looping) {
            if (!reopen())
                return;
            // The time past the end is dropped. Position 0 passes the break below, and the loop
            // reads frame 0 of the reopened clip.
            m_position = 0;
            m_last_refresh_time = m_time;
        }
        // Without a restart the streams stay at their end while the loop condition stays true, so
        // the loop has to be left here.
        if (m_position > 0)
            break;
    }
    // However many frames were decoded, only the newest is converted, and an update in which no
    // frame fell due costs no conversion.
    if (m_frames_read != m_frame_shown) {
        if (m_colour_stream)
            m_colour_stream->show_frame(this);
        if (m_alpha_stream)
            m_alpha_stream->show_frame(this);
        m_frame_shown = m_frames_read;
    }
}

} // namespace fw

// A Theora clip: Ogg demultiplexing, libtheora decoding, the frame queue and the clock.
#include "platform/theora/theora_video_clip.h"

#include "platform/os/log_sink.h"
#include "platform/os/module.h"
#include "platform/theora/theora_data_source.h"
#include "platform/theora/theora_video_manager.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::theora {

namespace {

// Turns an Ogg/Theora source into a queue of timed 32-bit pictures. The constructor opens the
// stream, scans for the duration and sizes the frame slots; after that decode_step() does one unit
// of work per call: a pending seek, a restart at the end, or one picture from next_packet()
// through write_frame() into a free slot. The owner's side moves the clock, takes due frames and
// frees slots, and leaves requests as flags that the next step picks up. m_decode_mutex covers
// decoding, m_queue_mutex the slots, order, clock and requests; where both are needed, the decode
// mutex is taken first.
constexpr const char* k_channel = "platform.theora";
constexpr int read_chunk = 4096;
// Header packets of other streams and pages before the first video packet are
// read up to this many bytes; a file that gives none by then is refused.
constexpr uint64_t max_header_bytes = 16u << 20;

// Saturates instead of wrapping: 300 becomes 255, where a bare cast to uint8_t would give 44.
uint8_t clip_byte(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// The functions of libtheora's decoder. The library (which on this system brings cairo
// and its drawing libraries along) is loaded when the first clip opens rather than
// linked, so that a start-up that plays no video does not map it.
struct TheoraLibrary {
    decltype(&::th_info_init) info_init = nullptr;
    decltype(&::th_comment_init) comment_init = nullptr;
    decltype(&::th_decode_free) decode_free = nullptr;
    decltype(&::th_setup_free) setup_free = nullptr;
    decltype(&::th_comment_clear) comment_clear = nullptr;
    decltype(&::th_info_clear) info_clear = nullptr;
    decltype(&::th_decode_headerin) decode_headerin = nullptr;
    decltype(&::th_decode_alloc) decode_alloc = nullptr;
    decltype(&::th_granule_frame) granule_frame = nullptr;
    decltype(&::th_decode_packetin) decode_packetin = nullptr;
    decltype(&::th_decode_ycbcr_out) decode_ycbcr_out = nullptr;

    bool bind(const platform::os::Module& m)
    {
        // The chain stops at the first name that does not bind, and the caller then drops the
        // whole table, so a table in use has no null entry.
        return m.bind(info_init, "th_info_init") &&
               m.bind(comment_init, "th_comment_init") &&
               m.bind(decode_free, "th_decode_free") &&
               m.bind(setup_free, "th_setup_free") &&
               m.bind(comment_clear, "th_comment_clear") &&
               m.bind(info_clear, "th_info_clear") &&
               m.bind(decode_headerin, "th_decode_headerin") &&
               m.bind(decode_alloc, "th_decode_alloc") &&
               m.bind(granule_frame, "th_granule_frame") &&
               m.bind(decode_packetin, "th_decode_packetin") &&
               m.bind(decode_ycbcr_out, "th_decode_ycbcr_out");
    }
};

// Loaded once, by the first clip; null (logged) when it is missing or lacks a function.
// It stays loaded to the process's end: clips on other threads may be decoding.
const TheoraLibrary* theora_library()
{
    // The initialiser of a function-local static runs once even when several threads arrive
    // together. A failed load is remembered too: later clips get null without another attempt.
    static const TheoraLibrary* const loaded = []() -> const TheoraLibrary* {
        std::unique_ptr<platform::os::Module> module = platform::os::Module::load_system("libtheoradec.so.1");
        auto api = std::make_unique<TheoraLibrary>();
        if (!module || !api->bind(*module))
            return nullptr;
        // The bound pointers lead into the mapped library, so the module has to outlive the table,
        // which is itself never freed.
        platform::os::Module::keep_to_process_end(std::move(module));
        return api.release();
    }();
    return loaded;
}

// Only asked for once a clip has found the library (its constructor checks).
const TheoraLibrary& theora() { return *theora_library(); }

} // namespace

struct TheoraVideoClip::Decoder {
    ogg_sync_state sync{};
    ogg_stream_state stream{};
    th_info info{};
    th_comment comment{};
    th_setup_info* setup = nullptr;
    th_dec_ctx* context = nullptr;
    bool stream_ready = false;
    int serial = 0;

    // Needs the library to be loaded already, since theora() dereferences the table. The sync
    // state is set up only here; clear() merely resets it.
    Decoder()
    {
        ogg_sync_init(&sync);
        theora().info_init(&info);
        theora().comment_init(&comment);
    }
    ~Decoder() { clear(); ogg_sync_clear(&sync); }
    // Serves both the destructor and every reopening, so it leaves info, comment and sync
    // initialised and ready for new headers. The null checks and stream_ready let it run on a
    // decoder that got only part of the way. It does not move the source: whoever reopens seeks to
    // 0 first.
    void clear()
    {
        if (context)
            theora().decode_free(context);
        context = nullptr;
        if (setup)
            theora().setup_free(setup);
        setup = nullptr;
        if (stream_ready)
            ogg_stream_clear(&stream);
        stream_ready = false;
        theora().comment_clear(&comment);
        theora().info_clear(&info);
        theora().info_init(&info);
        theora().comment_init(&comment);
        ogg_sync_reset(&sync);
    }
    // More bytes into the sync layer; false at the end of the source.
    bool feed(TheoraDataSource& source)
    {
        // The buffer belongs to the sync layer, and the bytes count only once ogg_sync_wrote()
        // reports how many really arrived, which may be fewer than a chunk.
        char* buffer = ogg_sync_buffer(&sync, read_chunk);
        if (!buffer)
            return false;
        const int n = source.read(buffer, read_chunk);
        if (n <= 0)
            return false;
        ogg_sync_wrote(&sync, n);
        return true;
    }
};

// The name is read through m_source because the parameter has already been moved from; this relies
// on m_source being declared before m_name. A failed construction is signalled by a null
// m_decoder, which create_video_clip() checks.
TheoraVideoClip::TheoraVideoClip(TheoraVideoManager* manager, std::unique_ptr<TheoraDataSource> source,
                                 int output_mode, int precache)
    : m_manager(manager), m_source(std::move(source)), m_name(m_source->repr()), m_output_mode(output_mode)
{
    if (!theora_library()) {
        platform::log(LogLevel::error, k_channel, "cannot play \"%s\": the video decoder library is missing",
                      m_name.c_str());
        return;
    }
    m_decoder = std::make_unique<Decoder>();
    if (!open_stream()) {
        m_decoder.reset();
        return;
    }
    // The duration scan reads with its own sync state; the decoder's goes on from where
    // it stopped.
    const uint64_t resume = m_source->tell();
    // Has to follow open_stream(): the scan needs the stream's serial number, the frame rate and
    // the decoder context.
    find_duration();
    m_source->seek(resume);
    // The slots are allocated once and then reused, and m_order refers to them by index. A
    // 1280×720 clip takes 3,686,400 bytes a slot, so 16 slots hold about 59 MB.
    m_frames.resize(std::size_t(precache));
    for (TheoraVideoFrame& f : m_frames)
        f.m_pixels.assign(std::size_t(m_width) * std::size_t(m_height) * 4, 255);
}

// Defined here because the header only declares Decoder, and unique_ptr needs the complete type to
// delete it.
TheoraVideoClip::~TheoraVideoClip() = default;

// Runs for the first opening, for each seek and for each restart, reading from wherever the source
// stands. On success the decoder is positioned before the first video packet and the round's
// counters are back at their start.
bool TheoraVideoClip::open_stream()
{
    Decoder& d = *m_decoder;
    d.clear();
    bool have_theora = false;
    int headers = 0;
    uint64_t read = 0;
    ogg_page page;
    // Beginning-of-stream pages: find the Theora stream among them.
    for (;;) {
        const int got = ogg_sync_pageout(&d.sync, &page);
        if (got == 0) {
            if (read > max_header_bytes || !d.feed(*m_source))
                break;
            read += read_chunk;
            continue;
        }
        if (got < 0)
            continue;
        // The first page that does not begin a stream ends the search. It has already been taken
        // out of the sync layer, so if it belongs to the Theora stream it must be handed over here
        // or its packets would be lost.
        if (!ogg_page_bos(&page)) {
            if (have_theora && ogg_page_serialno(&page) == d.serial)
                ogg_stream_pagein(&d.stream, &page);
            break;
        }
        if (have_theora)
            continue;
        // Each candidate gets a stream state of its own, because only its first packet tells
        // whether it is Theora.
        ogg_stream_state probe;
        ogg_stream_init(&probe, ogg_page_serialno(&page));
        ogg_stream_pagein(&probe, &page);
        ogg_packet packet;
        if (ogg_stream_packetout(&probe, &packet) == 1 &&
            theora().decode_headerin(&d.info, &d.comment, &d.setup, &packet) > 0) {
            // The struct copy hands the probe's heap buffers to the decoder, so this branch must
            // not clear the probe; stream_ready makes clear() release them later.
            d.stream = probe;
            d.stream_ready = true;
            d.serial = ogg_page_serialno(&page);
            have_theora = true;
            headers = 1;
        } else {
            ogg_stream_clear(&probe);
        }
    }
    if (!have_theora) {
        platform::log(LogLevel::error, k_channel, "\"%s\" holds no Theora stream", m_name.c_str());
        return false;
    }
    // The remaining header packets; the first video packet stays in the stream.
    int result = 1;
    while (result > 0) {
        ogg_packet packet;
        // Peeks first, because decode_headerin() returns 0 on the first video packet, and that
        // packet has to stay queued for next_packet(). Only a packet accepted as a header is then
        // removed.
        const int got = ogg_stream_packetpeek(&d.stream, &packet);
        if (got == 1) {
            result = theora().decode_headerin(&d.info, &d.comment, &d.setup, &packet);
            if (result > 0) {
                ogg_stream_packetout(&d.stream, &packet);
                ++headers;
            }
            continue;
        }
        if (got < 0) {
            ogg_stream_packetout(&d.stream, &packet);
            continue;
        }
        const int page_got = ogg_sync_pageout(&d.sync, &page);
        if (page_got > 0) {
            if (ogg_page_serialno(&page) == d.serial)
                ogg_stream_pagein(&d.stream, &page);
            continue;
        }
        if (page_got == 0 && (read > max_header_bytes || !d.feed(*m_source))) {
            // A source that ends right after its three headers (identification, comment, setup)
            // still opens; it just has no frames.
            result = headers >= 3 ? 0 : -1;
            break;
        }
        read += read_chunk;
    }
    if (result < 0 || headers < 3 || !d.setup) {
        platform::log(LogLevel::error, k_channel, "\"%s\": the Theora headers are damaged or incomplete",
                      m_name.c_str());
        return false;
    }
    const th_info& ti = d.info;
    // Both rate terms are used as divisors, in frame times and in fps(), so neither may be zero.
    // The side limit also bounds a slot: 4096 × 4096 × 4 bytes is 64 MiB.
    if (ti.pic_width == 0 || ti.pic_height == 0 || ti.pic_width > unsigned(TheoraVideoManager::max_side) ||
        ti.pic_height > unsigned(TheoraVideoManager::max_side) || ti.fps_numerator == 0 || ti.fps_denominator == 0) {
        platform::log(LogLevel::error, k_channel, "\"%s\": a %ux%u picture at %u/%u frames a second is not played",
                      m_name.c_str(), ti.pic_width, ti.pic_height, ti.fps_numerator, ti.fps_denominator);
        return false;
    }
    d.context = theora().decode_alloc(&d.info, d.setup);
    if (!d.context) {
        platform::log(LogLevel::error, k_channel, "\"%s\": the Theora decoder cannot start", m_name.c_str());
        return false;
    }
    m_width = int(ti.pic_width);
    m_height = int(ti.pic_height);
    m_fps_numerator = ti.fps_numerator;
    m_fps_denominator = ti.fps_denominator;
    m_end_of_stream = false;
    m_decoded_in_round = 0;
    return true;
}

void TheoraVideoClip::find_duration()
{
    // The granule position of the Theora stream's last page gives the frame count.
    const uint64_t size = m_source->size();
    ogg_int64_t last_granule = -1;
    // Tries the last 64 KiB, then 256 KiB, 1 MiB and so on, until a page of this stream turns up
    // or the whole source has been read.
    for (uint64_t back = 65536; last_granule < 0; back *= 4) {
        const uint64_t start = size > back ? size - back : 0;
        m_source->seek(start);
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        for (;;) {
            char* buffer = ogg_sync_buffer(&sync, read_chunk);
            const int n = buffer ? m_source->read(buffer, read_chunk) : 0;
            if (n <= 0)
                break;
            ogg_sync_wrote(&sync, n);
            ogg_page page;
            int got;
            while ((got = ogg_sync_pageout(&sync, &page)) != 0)
                if (got > 0 && ogg_page_serialno(&page) == m_decoder->serial && ogg_page_granulepos(&page) >= 0)
                    last_granule = ogg_page_granulepos(&page);
        }
        ogg_sync_clear(&sync);
        if (start == 0)
            break;
    }
    m_duration = 0;
    if (last_granule >= 0) {
        // granule_frame() gives a zero-based index, hence the + 1: a last index of 299 means 300
        // frames, which at 30000/1001 is 10.01 seconds.
        const double frames = double(theora().granule_frame(m_decoder->context, last_granule)) + 1;
        const double seconds = frames * m_fps_denominator / m_fps_numerator;
        // A result outside these bounds leaves the duration at 0.
        if (std::isfinite(seconds) && seconds > 0 && seconds < 1e7)
            m_duration = seconds;
    }
}

double TheoraVideoClip::fps() const { return double(m_fps_numerator) / double(m_fps_denominator); }

int TheoraVideoClip::ready_frame_count()
{
    std::lock_guard lock(m_queue_mutex);
    return int(m_order.size());
}

void TheoraVideoClip::update(double time_step)
{
    {
        std::lock_guard lock(m_queue_mutex);
        if (m_paused)
            return;
        m_clock += time_step;
        // A frame is stale once the frame after it is due.
        std::size_t stale = 0;
        // With frames at 0, 0.033 and 0.067 and the clock at 0.05, the second is due and the third
        // is not, so only the first is dropped. The newest queued frame is kept however late it
        // is, so there is still a picture to show.
        while (stale + 1 < m_order.size() && m_frames[std::size_t(m_order[stale + 1])].m_time <= m_clock)
            ++stale;
        if (stale == 0)
            return;
        for (std::size_t i = 0; i < stale; ++i)
            m_frames[std::size_t(m_order[i])].m_ready = false;
        m_order.erase(m_order.begin(), m_order.begin() + std::ptrdiff_t(stale));
    }
    m_manager->wake();
}

double TheoraVideoClip::time()
{
    std::lock_guard lock(m_queue_mutex);
    return m_clock;
}

void TheoraVideoClip::seek(double t)
{
    {
        std::lock_guard lock(m_queue_mutex);
        // Clearing m_ready gives the slots back to the worker. Until it has carried out the seek,
        // next_frame() returns null although the clock already stands at t.
        for (int i : m_order)
            m_frames[std::size_t(i)].m_ready = false;
        m_order.clear();
        m_clock = t;
        m_seek_pending = true;
        m_seek_target = t;
        // The flag alone could not tell a second request from the first; the number lets
        // decode_step() see that a newer seek arrived while it was working on an older one.
        ++m_seek_serial;
    }
    m_manager->wake();
}

void TheoraVideoClip::set_auto_restart(bool on)
{
    m_auto_restart = on;
    // A clip resting at its end has work again once restarting is allowed.
    m_manager->wake();
}

void TheoraVideoClip::set_output_mode(int mode)
{
    if (mode == m_output_mode)
        return;
    if (mode != output_xrgb && mode != output_bgrx && mode != output_yuvx)
        return;
    {
        // write_frame() reads the mode without the queue lock. Holding the decode mutex keeps a
        // frame from being written in the old layout and queued after the mode has changed.
        std::lock_guard decoding(m_decode_mutex);
        std::lock_guard lock(m_queue_mutex);
        const int old = m_output_mode;
        if ((old == output_bgrx && mode == output_xrgb) || (old == output_xrgb && mode == output_bgrx)) {
            // The two layouts are each other's byte reversal.
            for (int i : m_order) {
                std::vector<uint8_t>& p = m_frames[std::size_t(i)].m_pixels;
                // 255, r, g, b becomes b, g, r, 255 through the outer and the inner swap, and the
                // same two swaps lead back.
                for (std::size_t k = 0; k + 3 < p.size(); k += 4) {
                    std::swap(p[k], p[k + 3]);
                    std::swap(p[k + 1], p[k + 2]);
                }
            }
        } else {
            // Nothing converts from the luma layout: decode the queue again.
            for (int i : m_order)
                m_frames[std::size_t(i)].m_ready = false;
            m_order.clear();
            // Goes through the ordinary seek path with the present clock as target, so the clock
            // itself does not jump.
            m_seek_pending = true;
            m_seek_target = m_clock;
            ++m_seek_serial;
    }
    m_output_mode = mode;
    }
    m_manager->wake();
}

TheoraVideoFrame* TheoraVideoClip::next_frame()
{
    std::lock_guard lock(m_queue_mutex);
    if (m_order.empty() || m_seek_pending)
        return nullptr;
    TheoraVideoFrame& f = m_frames[std::size_t(m_order.front())];
    // The small tolerance keeps rounding in the summed clock steps from holding a frame back for
    // one more update. The pointer leads into the slot itself, which the worker leaves alone until
    // pop_frame(), update() or seek() releases it.
    return f.m_time <= m_clock + 1e-9 ? &f : nullptr;
}

void TheoraVideoClip::pop_frame()
{
    {
        std::lock_guard lock(m_queue_mutex);
        if (m_order.empty())
            return;
        m_frames[std::size_t(m_order.front())].m_ready = false;
        m_order.erase(m_order.begin());
    }
    m_manager->wake();
}

void TheoraVideoClip::stop()
{
    m_paused = true;
    seek(0);
}

void TheoraVideoClip::play()
{
    m_paused = false;
    m_manager->wake();
}

// Pausing only stops the clock in update(); needs_work() does not look at it, so the queue still
// fills up.
void TheoraVideoClip::pause() { m_paused = true; }

bool TheoraVideoClip::done()
{
    std::lock_guard lock(m_queue_mutex);
    // The worker reaches the end of the stream ahead of the display, so the queued frames must be
    // gone as well before the clip counts as done.
    return m_end_of_stream && (!m_auto_restart || m_unloopable) && !m_seek_pending && m_order.empty();
}

bool TheoraVideoClip::needs_work()
{
    std::lock_guard lock(m_queue_mutex);
    // A seek comes before the end-of-stream test, so a clip that has finished can be rewound.
    if (m_seek_pending)
        return true;
    if (m_end_of_stream && (!m_auto_restart || m_unloopable))
        return false;
    return m_order.size() < m_frames.size();
}

// Packets come from the stream state, pages from the sync layer and bytes from the source, each
// asked only when the one before is empty. Pages of other streams, such as sound, are dropped.
// False means the source has no more to give.
bool TheoraVideoClip::next_packet(void* out)
{
    auto* packet = static_cast<ogg_packet*>(out);
    Decoder& d = *m_decoder;
    for (;;) {
        const int got = ogg_stream_packetout(&d.stream, packet);
        if (got == 1)
            return true;
        if (got < 0)
            continue; // a gap in the stream: go on with the next packet
        ogg_page page;
        const int page_got = ogg_sync_pageout(&d.sync, &page);
        if (page_got > 0) {
            if (ogg_page_serialno(&page) == d.serial)
                ogg_stream_pagein(&d.stream, &page);
            continue;
        }
        if (page_got == 0 && !d.feed(*m_source))
            return false;
    }
}

void TheoraVideoClip::restart_round()
{
    if (m_decoded_in_round == 0) {
        // A round without a single frame would restart for ever.
        platform::log(LogLevel::warning, k_channel, "\"%s\" has no frame to play again; it stays at its end",
                      m_name.c_str());
        m_unloopable = true;
        return;
    }
    // Taken before open_stream(), which sets the frame count back to 0.
    const double round = double(m_decoded_in_round) * m_fps_denominator / m_fps_numerator;
    m_source->seek(0);
    if (!open_stream()) {
        m_end_of_stream = true;
        m_auto_restart = false; // the source went bad: nothing more to play
        return;
    }
    double clock;
    {
        std::lock_guard lock(m_queue_mutex);
        clock = m_clock;
    }
    m_round_offset += round;
    // A clock far ahead (the clip sat at its end) starts the round that covers it.
    if (round > 0 && clock - m_round_offset > round)
        m_round_offset += std::floor((clock - m_round_offset) / round) * round;
    m_skip_to = 0;
}

// Each call does a single piece of work and holds the decode mutex throughout. True means that
// something changed, which includes a finished seek or reaching the end, not only a new frame.
bool TheoraVideoClip::decode_step()
{
    std::lock_guard decoding(m_decode_mutex);
    if (!m_decoder)
        return false;
    bool seeking;
    double target;
    uint64_t serial;
    {
        // The request is copied so that reopening the source can run without the queue lock,
        // leaving the owner's calls free to go on.
        std::lock_guard lock(m_queue_mutex);
        seeking = m_seek_pending;
        target = m_seek_target;
        serial = m_seek_serial;
    }
    if (seeking) {
        // Decoding restarts from the first frame and skips to the target (Theora frames
        // depend on those before them).
        m_source->seek(0);
        const bool opened = open_stream();
        m_round_offset = 0;
        // Rounds down to the frame that is on show at the target: 2.05 s at 30 frames a second
        // gives 61.5, so frame 61. The 1e-6 keeps a product such as 99.9999999 from landing one
        // frame early, and a negative target becomes frame 0.
        m_skip_to = std::max<int64_t>(0, int64_t(std::floor(target * fps() + 1e-6)));
        std::lock_guard lock(m_queue_mutex);
        // A seek that came in meanwhile stays pending: its target is the one wanted.
        if (m_seek_serial == serial)
            m_seek_pending = false;
        if (!opened) {
            m_end_of_stream = true;
            m_auto_restart = false;
        }
        return true;
    }
    if (m_end_of_stream) {
        if (!m_auto_restart || m_unloopable)
            return false;
        restart_round();
        return true;
    }
    int slot = -1;
    {
        std::lock_guard lock(m_queue_mutex);
        if (m_order.size() >= m_frames.size())
            return false;
        // The slot stays free after the lock is dropped, because slots become ready only in this
        // function, under the decode mutex.
        for (std::size_t i = 0; i < m_frames.size(); ++i)
            if (!m_frames[i].m_ready) {
                slot = int(i);
                break;
            }
    }
    if (slot < 0)
        return false;
    for (;;) {
        ogg_packet packet;
        if (!next_packet(&packet)) {
            m_end_of_stream = true;
            return true;
        }
        ogg_int64_t granule = -1;
        const int result = theora().decode_packetin(m_decoder->context, &packet, &granule);
        if (result < 0) {
            if (!m_reported_damage)
                platform::log(LogLevel::warning, k_channel, "\"%s\": a damaged Theora packet is skipped",
                              m_name.c_str());
            m_reported_damage = true;
            continue;
        }
        // Skipped frames are counted too, so frame numbers and the length of the round stay right
        // after a seek.
        const int64_t number = m_decoded_in_round++;
        if (number < m_skip_to)
            continue;
        th_ycbcr_buffer picture;
        if (theora().decode_ycbcr_out(m_decoder->context, picture) != 0)
            continue;
        TheoraVideoFrame& frame = m_frames[std::size_t(slot)];
        // Written without the queue lock: the slot is not in m_order yet, so next_frame() cannot
        // hand it out.
        write_frame(frame, picture);
        frame.m_number = number;
        // Frame 45 at 30 frames a second in a round that starts at 40 is due at 41.5.
        frame.m_time = m_round_offset + double(number) * m_fps_denominator / m_fps_numerator;
        std::lock_guard lock(m_queue_mutex);
        // Leaving without setting m_ready keeps the slot free for the next step.
        if (m_seek_pending || m_seek_serial != serial)
            return true; // a seek came in meanwhile: this frame is not wanted
        frame.m_ready = true;
        m_order.push_back(slot);
        return true;
    }
}

void TheoraVideoClip::write_frame(TheoraVideoFrame& frame, const void* ycbcr)
{
    const th_img_plane* planes = static_cast<const th_img_plane*>(ycbcr);
    const th_info& ti = m_decoder->info;
    // 4:4:4 has a chroma sample for each pixel, 4:2:2 halves only the columns, and 4:2:0 halves
    // columns and rows.
    const int xs = ti.pixel_fmt == TH_PF_444 ? 0 : 1;
    const int ys = ti.pixel_fmt == TH_PF_420 ? 1 : 0;
    const int mode = m_output_mode;
    uint8_t* out = frame.m_pixels.data();
    for (int y = 0; y < m_height; ++y) {
        const int py = int(ti.pic_y) + y;
        const unsigned char* Y = planes[0].data + std::ptrdiff_t(py) * planes[0].stride + ti.pic_x;
        const unsigned char* U = planes[1].data + std::ptrdiff_t(py >> ys) * planes[1].stride;
        const unsigned char* V = planes[2].data + std::ptrdiff_t(py >> ys) * planes[2].stride;
        for (int x = 0; x < m_width; ++x, out += 4) {
            // The picture offset is added before halving. With pic_x 3, pixels 0 and 1 lie in luma
            // columns 3 and 4 and take chroma columns 1 and 2; halving the offset and x separately
            // would give column 1 for both.
            const int cx = (int(ti.pic_x) + x) >> xs;
            const int luma = Y[x], cb = U[cx], cr = V[cx];
            if (mode == output_yuvx) {
                out[0] = uint8_t(luma);
                out[1] = uint8_t(cb);
                out[2] = uint8_t(cr);
                out[3] = 255;
                continue;
            }
            // BT.601, limited range, 8-bit fixed point.
            const int c = 298 * (luma - 16), d = cb - 128, e = cr - 128;
            const uint8_t r = clip_byte((c + 409 * e + 128) >> 8);
            const uint8_t g = clip_byte((c - 100 * d - 208 * e + 128) >> 8);
            const uint8_t b = clip_byte((c + 516 * d + 128) >> 8);
            if (mode == output_bgrx) {
                out[0] = b;
                out[1] = g;
                out[2] = r;
                out[3] = 255;
            } else {
                out[0] = 255;
                out[1] = r;
                out[2] = g;
                out[3] = b;
            }
        }
    }
}

} // namespace platform::theora

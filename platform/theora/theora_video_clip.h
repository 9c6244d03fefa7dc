#pragma once
// One Theora clip of the playback kit: its decoder, its clock and its queue of
// precached frames, which the manager's worker thread fills while the owner shows
// them.
//
// Frame times are absolute on the clip's clock: a clip that restarts by itself goes
// on counting, so the frames of the next round follow those of the last. The clock
// moves only by update(); seek() sets it. Everything but decode_step() is for the
// owner's thread; decode_step() is the worker's.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::theora {

class TheoraDataSource;
class TheoraVideoManager;

// Output modes: how a decoded picture is laid out, 4 bytes a pixel, width × 4 a row.
enum TheoraOutputMode : int {
    output_xrgb = 3,  // 255, red, green, blue
    output_bgrx = 5,  // blue, green, red, 255
    output_yuvx = 20, // luma, Cb, Cr, 255 (chroma of the pixel's sample, for checks)
};

class TheoraVideoFrame {
public:
    uint8_t* buffer() { return m_pixels.data(); }
    const uint8_t* buffer() const { return m_pixels.data(); }
    double time() const { return m_time; }           // on the clip's clock
    int64_t frame_number() const { return m_number; } // within its round

private:
    friend class TheoraVideoClip;
    std::vector<uint8_t> m_pixels;
    double m_time = 0;
    int64_t m_number = 0;
    bool m_ready = false;
};

class TheoraVideoClip {
public:
    ~TheoraVideoClip();
    TheoraVideoClip(const TheoraVideoClip&) = delete;
    TheoraVideoClip& operator=(const TheoraVideoClip&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    double duration() const { return m_duration; }
    double fps() const;
    uint32_t fps_numerator() const { return m_fps_numerator; }
    int precache_count() const { return int(m_frames.size()); }
    int ready_frame_count();
    const std::string& name() const { return m_name; }

    // The clock: update advances it (not while paused) and drops the frames a later
    // due frame makes stale.
    void update(double time_step);
    double time();
    // Clears the queue; the worker decodes on from t (the clock is t at once).
    void seek(double t);
    void set_auto_restart(bool on);
    bool auto_restart() const { return m_auto_restart; }
    // Frames already queued are re-laid in the new mode (3 and 5 swap bytes); waits
    // until the worker has finished the frame it is decoding.
    void set_output_mode(int mode);
    int output_mode() const { return m_output_mode; }
    // The first queued frame when it is due on the clock, else null; pop_frame
    // releases it to the worker.
    TheoraVideoFrame* next_frame();
    void pop_frame();
    void stop(); // pause and rewind to 0
    void play();
    void pause();
    bool paused() const { return m_paused; }
    // Decoding reached the end and no restart is coming.
    bool done();

    // ---- the worker's side ----
    // Decodes one frame into a free slot (or performs a pending seek); false when
    // there was nothing to do.
    bool decode_step();
    bool needs_work();

private:
    friend class TheoraVideoManager;
    struct Decoder;
    TheoraVideoClip(TheoraVideoManager* manager, std::unique_ptr<TheoraDataSource> source, int output_mode,
                    int precache);
    bool open_stream(); // reads the headers from the start of the source
    void find_duration();
    bool next_packet(void* packet);
    void write_frame(TheoraVideoFrame& frame, const void* ycbcr);
    void restart_round();

    TheoraVideoManager* m_manager;
    std::unique_ptr<TheoraDataSource> m_source;
    std::unique_ptr<Decoder> m_decoder;
    std::string m_name;
    int m_width = 0, m_height = 0;
    uint32_t m_fps_numerator = 0, m_fps_denominator = 1;
    double m_duration = 0;

    std::mutex m_decode_mutex; // the decoder; held by the worker for one frame
    std::mutex m_queue_mutex;  // the frames, the clock and the requests
    std::vector<TheoraVideoFrame> m_frames;
    std::vector<int> m_order; // ready frames, oldest first
    double m_clock = 0;
    bool m_seek_pending = false;
    double m_seek_target = 0;
    uint64_t m_seek_serial = 0; // raised by every seek request
    std::atomic<int> m_output_mode;
    std::atomic<bool> m_auto_restart{false};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_end_of_stream{false}; // written by the worker
    std::atomic<bool> m_unloopable{false};    // a round gave no frame: no restart
    int64_t m_decoded_in_round = 0; // the worker's
    int64_t m_skip_to = 0;          // the worker's: frames before this are not queued
    double m_round_offset = 0;      // the worker's
    bool m_reported_damage = false;
};

} // namespace platform::theora

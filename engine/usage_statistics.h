#pragma once
// Usage statistics: events of the game (start, hardware, click heat map, an hour of
// play, exit) are queued as URL-style records, kept in the per-user file "ws.dat"
// across runs and posted in batches to the publisher's statistics service from a
// worker thread (see web_post.h: HTTPS with a verified peer, time-outs).
//
//   auto& ws = korvo::engine::web_statistics();
//   ws.set_title("Game"); ws.set_publisher(...); ws.set_language("en"); ws.set_version("1.0");
//   ws.start(korvo::engine::user_path("ws.dat"));
//   ... ws.update() once per frame ...
//   ws.finish();           // queues the exit, saves, waits a bounded time for the upload
//
// With an empty statistics host (the default setting) events are still kept in the
// file but nothing is sent.
#include "engine/web_post.h"
#include "k/stop_watch.h"

#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>

namespace korvo::io {
class IStream;
class OStream;
} // namespace korvo::io

namespace korvo::engine {

// What "ws.dat" keeps.
struct UsageStatisticsFile {
    std::list<std::string> queue; // event records, oldest first
    std::set<std::string> sent_once;
    std::string user_id;
    std::uint64_t total_time = 0; // seconds over all runs
    std::int32_t session = 0;     // starts counted

    bool operator==(const UsageStatisticsFile&) const = default;
};

// The file's body after the stream header. read_usage_statistics throws nothing: false
// (with the reason) for a damaged or newer body; the record is then left empty.
void write_usage_statistics(io::OStream& out, const UsageStatisticsFile& file);
bool read_usage_statistics(io::IStream& in, UsageStatisticsFile& file, std::string& error);
// The whole file: false, with a logged error and an empty record, when it is missing or
// cannot be read (a damaged one is kept aside first). Saving goes through a temporary file.
bool load_usage_statistics(const std::string& path, UsageStatisticsFile& file);
bool save_usage_statistics(const std::string& path, const UsageStatisticsFile& file);

// Digits, ASCII letters and ~ ! * ( ) ' stay; every other byte becomes "%" and two
// lower-case hexadecimal digits.
std::string url_encode(std::string_view text);

// What the hardware record tells about the machine.
struct HardwareInfo {
    int width = 0, height = 0; // the primary display, pixels
    std::uint64_t memory_mib = 0;
    int cores = 0;
    int os_major = 0, os_minor = 0;

    static HardwareInfo of_this_machine();
    // "#hardware&lx=W&ly=H&mem=M&cores=C&os=A.B"
    std::string event_value() const;
};

// The statistics settings: "web/@statistics_host" (empty: no upload), "web/@ca_file",
// "web/@connect_timeout_ms", "web/@timeout_ms" and "web/@exit_wait_ms".
UploadSettings statistics_upload_settings();
int statistics_exit_wait_ms();

class WebStatistics {
public:
    // The upload path on the statistics host and the limits of one request.
    static constexpr const char* upload_path = "/ws/ws.php";
    static constexpr int max_records_per_post = 250;
    static constexpr std::size_t body_soft_limit = 10000;
    static constexpr std::uint64_t hour_after_seconds = 4200;
    static constexpr std::int64_t upload_interval_ms = 300000;
    // The queue never holds more: the oldest records go first when the host is unreachable for long.
    static constexpr std::size_t max_queued_records = 5000;

    WebStatistics();
    ~WebStatistics();
    WebStatistics(const WebStatistics&) = delete;
    WebStatistics& operator=(const WebStatistics&) = delete;

    void set_title(std::string text);
    void set_publisher(std::string text);
    void set_language(std::string text);
    void set_version(std::string text);
    // The upload settings and the exit wait (by default from the configuration, read at start).
    void set_upload_settings(UploadSettings settings, int exit_wait_ms);

    void start(const std::string& path);
    void start(const std::string& path, const HardwareInfo& hardware);
    // Once per frame.
    void update();
    // Advances the clocks by whole seconds, as update does from its stopwatch.
    void add_seconds(std::uint64_t seconds);
    void on_click(const std::string& group, const std::string& location, std::int32_t x, std::int32_t y);
    void on_new_game();
    // Queues the exit, saves and waits at most the exit wait for the upload; an upload
    // that still runs is then abandoned (its records stay queued in the file) and its
    // thread joined once it has written the file, so no upload outlives the call.
    void finish();

    void add_event(const std::string& value);
    void add_event_once(const std::string& value);
    void start_upload();
    void save();

    // For the overlay and tests.
    bool started() const { return m_started; }
    bool finished() const { return m_finished; }
    bool uploading() const;
    // Waits for the running upload at most ms; true when none runs afterwards.
    bool wait_for_upload(int ms);
    UsageStatisticsFile snapshot() const;
    std::string head() const;
    // The body of the next request from the queue and the number of records it carries.
    std::string next_body(int& records) const;

    static std::string make_user_id();

private:
    struct Shared;
    std::string record(const std::string& value) const;
    std::uint64_t snapshot_total_time() const;

    std::shared_ptr<Shared> m;
    // The upload runs here; its stop flag ends a transfer within one poll step.
    BackgroundWorker m_upload;
    std::int32_t m_game = 0;
    std::uint64_t m_game_time = 0;
    std::uint64_t m_session_time = 0;
    std::int64_t m_upload_watch_ms = 0;  // steady-clock milliseconds at the last restart
    std::int64_t m_seconds_watch_ms = 0; // whole seconds are taken out of it
    int m_exit_wait_ms = 3000;
    bool m_settings_given = false;
    bool m_started = false;
    bool m_finished = true;
    bool m_enabled = true;
};

// The process's one instance.
WebStatistics& web_statistics();

} // namespace korvo::engine

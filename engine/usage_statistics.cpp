// Usage statistics: the event queue, "ws.dat" and the upload thread.
#include "engine/usage_statistics.h"

#include "k/crypt/md5.h"
#include "k/exception.h"
#include "k/io/file.h"
#include "k/io/stream.h"
#include "k/log.h"
#include "k/profiler.h"
#include "data_access/config.h"
#include "platform/os/guid.h"
#include "platform/os/thread.h"
#include "platform/window/system_info.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace korvo::engine {
namespace {

LogChannel log_ws("korvo.ws", log_kind_info);
LogChannel log_ws_error("korvo.ws", log_kind_error);

ConfigValueReadOnly<std::string> statistics_host("web/@statistics_host", "");
ConfigValueReadOnly<std::string> web_ca_file("web/@ca_file", "");
// The defaults are 10 seconds to connect, 60 seconds for the whole transfer and 3 seconds of
// waiting at exit.
ConfigValueReadOnly<int> web_connect_timeout_ms("web/@connect_timeout_ms", 10000);
ConfigValueReadOnly<int> web_timeout_ms("web/@timeout_ms", 60000);
ConfigValueReadOnly<int> web_exit_wait_ms("web/@exit_wait_ms", 3000);

constexpr const char* user_agent = "WebStatistics 1";

// An MD5 digest in hexadecimal, which is what make_user_id returns, has 32 characters. Capital A
// to F are refused.
bool is_user_id(const std::string& id)
{
    if (id.size() != 32)
        return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

using Clock = std::chrono::steady_clock;

// The steady clock does not jump when the system time is changed. Its start is arbitrary, so only
// differences between two values mean something.
std::int64_t now_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

} // namespace

// ---- "ws.dat" ---------------------------------------------------------------------------

void write_usage_statistics(io::OStream& out, const UsageStatisticsFile& file)
{
    // The fields carry no names or tags, so their order and types must match read_usage_statistics
    // exactly. The reader refuses a version above 0, so raising this number needs a change there
    // too.
    out.write_pod(std::int32_t(0)); // "ws_version"
    out << file.queue;
    out << file.sent_once;
    out << file.user_id;
    out.write_pod(file.total_time);
    out.write_pod(file.session);
}

// Reads into a local copy and moves it out only when everything passed, so on failure the caller's
// file is empty rather than half filled. error must be empty on entry: the steps after the version
// run only while it is, and a text left in it makes the result false.
bool read_usage_statistics(io::IStream& in, UsageStatisticsFile& file, std::string& error)
{
    file = {};
    UsageStatisticsFile read;
    try {
        std::int32_t version = 0;
        // The exception is caught below and becomes the error text, so a newer file is reported
        // like a damaged one.
        if (in.read_pod(version) && version > 0)
            throw io::IOVersionException("Attempt to load a newer version (" + std::to_string(version) +
                                         ") of io-block ws_version. The maximum supported loadable version: 0");
        if (!in.fail() && version < 0)
            error = "a negative version";
        if (error.empty() && !in.fail())
            in >> read.queue;
        if (error.empty() && !in.fail())
            in >> read.sent_once;
        if (error.empty() && !in.fail())
            in >> read.user_id;
        if (error.empty() && !in.fail())
            in.read_pod(read.total_time);
        if (error.empty() && !in.fail())
            in.read_pod(read.session);
        // The stream is checked before the values, so a short file is reported as such and not as
        // a bad user id.
        if (error.empty() && in.fail())
            error = "the file ends early or holds a count larger than its bytes";
        if (error.empty() && !is_user_id(read.user_id))
            error = "the user id is not 32 hexadecimal digits";
        if (error.empty() && read.session < 0)
            error = "a negative session number";
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!error.empty())
        return false;
    file = std::move(read);
    return true;
}

// False means that the statistics start from nothing, whether the file is absent or unreadable. An
// unreadable one is logged and handed to keep_aside before the caller saves a new file under the
// same path.
bool load_usage_statistics(const std::string& path, UsageStatisticsFile& file)
{
    file = {};
    if (!file_exists(path))
        return false;
    std::string error;
    {
        // The inner block closes the stream before keep_aside deals with the file.
        io::IFStream in;
        if (!in.open(path) || in.fail())
            error = "not a statistics file";
        else
            read_usage_statistics(in, file, error);
    }
    if (error.empty())
        return true;
    log_ws_error.entry() << "The statistics file " << path << " cannot be read (" << error
                         << "); the statistics start anew" << std::endl;
    keep_aside(path);
    file = {};
    return false;
}

bool save_usage_statistics(const std::string& path, const UsageStatisticsFile& file)
{
    create_directories_for(path);
    io::OFStream out;
    if (!out.open_replacing(path))
        return false;
    write_usage_statistics(out, file);
    // A failed write is noticed before commit, so an incomplete file is not committed.
    return !out.fail() && out.commit();
}

// ---- records ----------------------------------------------------------------------------

std::string url_encode(std::string_view text)
{
    // Letters, digits and ~ ! * ( ) ' pass unchanged; other bytes become % and two hexadecimal
    // digits. '=' is 0x3d and gives "%3d", a space gives "%20", and '-', '_' and '.' are escaped
    // as well. The bytes are taken as unsigned, since a negative char would index outside digits.
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '~' || c == '!' ||
            c == '*' || c == '(' || c == ')' || c == '\'') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

HardwareInfo HardwareInfo::of_this_machine()
{
    HardwareInfo info;
    const platform::os::Point display = platform::os::display_size();
    info.width = display.x;
    info.height = display.y;
    // Shifting by 20 turns bytes into MiB: 8589934592 bytes give 8192.
    info.memory_mib = platform::os::total_memory_bytes() >> 20;
    info.cores = platform::os::processor_count();
    const platform::os::SystemVersion version = platform::os::system_version();
    info.os_major = version.major;
    info.os_minor = version.minor;
    return info;
}

// The text is also the key that add_event_once remembers, so a machine whose values change is
// recorded once more. A result looks like "#hardware&lx=1920&ly=1080&mem=8192&cores=8&os=10.0".
std::string HardwareInfo::event_value() const
{
    return "#hardware&lx=" + std::to_string(width) + "&ly=" + std::to_string(height) +
           "&mem=" + std::to_string(memory_mib) + "&cores=" + std::to_string(cores) + "&os=" + std::to_string(os_major) +
           "." + std::to_string(os_minor);
}

UploadSettings statistics_upload_settings()
{
    UploadSettings settings;
    settings.host = statistics_host.get();
    settings.ca_file = web_ca_file.get();
    settings.connect_timeout_ms = web_connect_timeout_ms.get();
    settings.total_timeout_ms = web_timeout_ms.get();
    return settings;
}

int statistics_exit_wait_ms()
{
    return web_exit_wait_ms.get();
}

// ---- the statistics -------------------------------------------------------------------

// What the upload thread shares with the main thread. The thread holds it too, so an
// upload abandoned at exit never reaches into a destroyed object.
struct WebStatistics::Shared {
    mutable std::mutex lock; // the queue, the set, the id and the counters of the file
    std::mutex save_lock;    // one writer of "ws.dat" at a time, the newest state last
    UsageStatisticsFile file;
    std::uint64_t dropped = 0; // records dropped from the front because the queue was full
    std::string path;
    std::string title, publisher, language, version;
    UploadSettings settings;

    // Guards running. start_upload takes state_lock and then lock, so code that holds lock must
    // not ask for state_lock, or two threads could wait for each other.
    std::mutex state_lock;
    std::condition_variable state_changed;
    bool running = false;

    // save_lock is held from the copy to the end of the write, so a slow writer cannot put an
    // older copy over a newer one. lock is held just for the copy, and events can be queued while
    // the disk is busy. An empty path, as before start(), saves nothing.
    void save()
    {
        std::lock_guard<std::mutex> writer(save_lock);
        UsageStatisticsFile copy;
        {
            std::lock_guard<std::mutex> guard(lock);
            copy = file;
        }
        if (!path.empty() && !save_usage_statistics(path, copy))
            log_ws_error.entry() << "The statistics file " << path << " cannot be written" << std::endl;
    }

    std::string head() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return "user=" + url_encode(file.user_id) + "&publisher=" + url_encode(publisher) +
               "&title=" + url_encode(title) + "&language=" + url_encode(language) + "&version=" + url_encode(version);
    }

    std::string body(int& records, std::uint64_t& dropped_before) const
    {
        // head() takes lock itself, so it has to run before this method locks.
        std::string body = head();
        records = 0;
        std::lock_guard<std::mutex> guard(lock);
        // Read under the same lock as the queue, so that run() can tell how many records were
        // dropped after this body was built.
        dropped_before = dropped;
        for (auto it = file.queue.begin(); it != file.queue.end() && records < max_records_per_post; ++it) {
            body += "&post" + std::to_string(records) + "=" + url_encode(*it);
            ++records;
            // The size is tested after a record is added. A single huge record is therefore still
            // sent, and a body may pass the limit by its last record.
            if (body.size() > body_soft_limit)
                break;
        }
        return body;
    }

    // Posts one body after another until the queue is empty, a post fails or the stop flag is set.
    // Records leave the queue only after delivery, so a failed post loses none of them.
    void run(const std::atomic<bool>& abort)
    {
        for (;;) {
            int records = 0;
            std::uint64_t dropped_before = 0;
            const std::string request = body(records, dropped_before);
            if (records == 0 || abort.load())
                break;
            const WebPostResult result = web_post(settings, upload_path, request, {}, user_agent, &abort);
            if (!result.delivered) {
                // The exit already said that it abandoned this upload.
                if (!abort.load())
                    log_ws.entry() << "The statistics upload failed (" << result.error
                                   << "); the records stay queued" << std::endl;
                break;
            }
            std::lock_guard<std::mutex> guard(lock);
            // Records the full queue dropped meanwhile were among those sent.
            std::uint64_t remove = static_cast<std::uint64_t>(records);
            // New records join at the back and a full queue drops from the front. If 50 were sent
            // and 8 dropped meanwhile, 42 are still there to remove; if 60 were dropped, none of
            // those sent is left and nothing is removed.
            remove -= std::min<std::uint64_t>(remove, dropped - dropped_before);
            for (; remove > 0 && !file.queue.empty(); --remove)
                file.queue.pop_front();
        }
        // The save comes before running is cleared, so whoever waits for the upload finds the file
        // already written.
        save();
        std::lock_guard<std::mutex> guard(state_lock);
        running = false;
        state_changed.notify_all();
    }
};

WebStatistics::WebStatistics() : m(std::make_shared<Shared>())
{
    // Both watches start at the present, because a zero would make the whole age of the clock look
    // like elapsed time.
    m_upload_watch_ms = m_seconds_watch_ms = now_ms();
}

WebStatistics::~WebStatistics()
{
    finish();
    // Nothing of the upload may run once the process's statics go: an abandoned
    // transfer ends within one poll step, and its save is written whole.
    m_upload.stop_and_wait();
}

void WebStatistics::set_title(std::string text) { m->title = std::move(text); }
void WebStatistics::set_publisher(std::string text) { m->publisher = std::move(text); }
void WebStatistics::set_language(std::string text) { m->language = std::move(text); }
void WebStatistics::set_version(std::string text) { m->version = std::move(text); }

// Call this before start(), which otherwise takes the settings from the configuration and begins
// an upload with them.
void WebStatistics::set_upload_settings(UploadSettings settings, int exit_wait_ms)
{
    m->settings = std::move(settings);
    m_exit_wait_ms = exit_wait_ms;
    m_settings_given = true;
}

void WebStatistics::start(const std::string& path)
{
    start(path, HardwareInfo::of_this_machine());
}

// Loads the file, or makes a new user id, then opens a new session and begins an upload. A second
// call does nothing. add_event works before m_started is set, since it looks only at m_enabled.
void WebStatistics::start(const std::string& path, const HardwareInfo& hardware)
{
    if (m_started)
        return;
    if (!m_settings_given) {
        m->settings = statistics_upload_settings();
        m_exit_wait_ms = statistics_exit_wait_ms();
    }
    m_finished = false;
    m->path = path;
    UsageStatisticsFile file;
    const bool loaded = load_usage_statistics(path, file);
    {
        std::lock_guard<std::mutex> guard(m->lock);
        m->file = std::move(file);
        if (!loaded)
            m->file.user_id = make_user_id();
    }
    // A new id is saved at once, so it is kept even if this run ends without reaching finish().
    if (!loaded)
        m->save();
    {
        std::lock_guard<std::mutex> guard(m->lock);
        // Raised before the first event, since record() copies the number: with 4 in the file, the
        // records of this run say session=5.
        ++m->file.session;
    }
    add_event("#start");
    add_event_once(hardware.event_value());
    m_started = true;
    // Time between construction and start() is not counted as played.
    m_upload_watch_ms = m_seconds_watch_ms = now_ms();
    start_upload();
    log_ws.entry() << "User id: " << snapshot().user_id << std::endl;
}

// Reads the session number without locking, so the caller must hold lock, as add_event does. The
// value goes in unescaped, because body() encodes the whole record. A new game 90 seconds into a
// session gives "session=5&game=1&stime=90&gtime=0&value=#new_game".
std::string WebStatistics::record(const std::string& value) const
{
    return "session=" + std::to_string(m->file.session) + "&game=" + std::to_string(m_game) +
           "&stime=" + std::to_string(m_session_time) + "&gtime=" + std::to_string(m_game_time) + "&value=" + value;
}

void WebStatistics::add_event(const std::string& value)
{
    if (!m_enabled)
        return;
    std::lock_guard<std::mutex> guard(m->lock);
    m->file.queue.push_back(record(value));
    // When the queue is full the oldest records go. Counting them lets run() avoid removing newer
    // records in their place.
    while (m->file.queue.size() > max_queued_records) {
        m->file.queue.pop_front();
        ++m->dropped;
    }
}

// The set is part of the saved file, so once means once per file and not once per run. While
// statistics are disabled the value is not marked, so it can still be recorded later.
void WebStatistics::add_event_once(const std::string& value)
{
    if (!m_enabled)
        return;
    {
        // The block ends the lock before add_event takes it again; std::mutex cannot be locked
        // twice by one thread.
        std::lock_guard<std::mutex> guard(m->lock);
        if (!m->file.sent_once.insert(value).second)
            return;
    }
    add_event(value);
}

// Meant to be called repeatedly. The "#hour" test passes on each call once the total is high
// enough, and add_event_once keeps it to one record.
void WebStatistics::update()
{
    if (!m_enabled || !m_started)
        return;
    if (snapshot_total_time() > hour_after_seconds)
        add_event_once("#hour");
    const std::int64_t now = now_ms();
    if (now - m_upload_watch_ms > upload_interval_ms) {
        m_upload_watch_ms = now;
        start_upload();
    }
    const std::int64_t seconds = (now - m_seconds_watch_ms) / 1000;
    if (seconds > 0) {
        add_seconds(static_cast<std::uint64_t>(seconds));
        // Moves by whole seconds, so the rest is kept: after 2700 ms, 2 seconds are added and 700
        // ms count towards the next call.
        m_seconds_watch_ms += seconds * 1000;
    }
}

// Reads one number under the lock, which spares update() a copy of the whole queue.
std::uint64_t WebStatistics::snapshot_total_time() const
{
    std::lock_guard<std::mutex> guard(m->lock);
    return m->file.total_time;
}

void WebStatistics::add_seconds(std::uint64_t seconds)
{
    m_session_time += seconds;
    // Game time stands still until the first on_new_game of the run.
    if (m_game != 0)
        m_game_time += seconds;
    std::lock_guard<std::mutex> guard(m->lock);
    m->file.total_time += seconds;
}

void WebStatistics::on_click(const std::string& group, const std::string& location, std::int32_t x, std::int32_t y)
{
    add_event("#heatmap&group=" + group + "&location=" + location + "&x=" + std::to_string(x) +
              "&y=" + std::to_string(y));
}

void WebStatistics::on_new_game()
{
    // The number and the time change before the event is added, so its record already belongs to
    // the new game.
    ++m_game;
    m_game_time = 0;
    add_event("#new_game");
}

bool WebStatistics::uploading() const
{
    std::lock_guard<std::mutex> guard(m->state_lock);
    return m->running;
}

// True when no upload is running, at once or within the time; false when the time runs out.
// Negative times count as 0.
bool WebStatistics::wait_for_upload(int ms)
{
    std::unique_lock<std::mutex> guard(m->state_lock);
    return m->state_changed.wait_for(guard, std::chrono::milliseconds(ms < 0 ? 0 : ms), [&] { return !m->running; });
}

// Does nothing without enabled settings, with an upload under way or with an empty queue. Testing
// and setting running under one lock keeps two callers from both starting an upload.
void WebStatistics::start_upload()
{
    if (!m->settings.enabled())
        return;
    {
        std::lock_guard<std::mutex> guard(m->state_lock);
        if (m->running)
            return;
        std::lock_guard<std::mutex> queue(m->lock);
        if (m->file.queue.empty())
            return;
        m->running = true;
    }
    // The last upload has ended (it cleared running): the worker lets its thread go first.
    std::shared_ptr<Shared> shared = m;
    m_upload.start([shared](const std::atomic<bool>& abort) { shared->run(abort); });
}

// Runs once, and only after start(). The "#exit" record is saved before the last upload begins, so
// it is on disk even if that transfer fails.
void WebStatistics::finish()
{
    if (m_finished || !m_started)
        return;
    ProfileScope scope("WebStatistics::finish()");
    m_finished = true;
    add_event("#exit");
    save();
    start_upload();
    // Without a thread there is no transfer to wait for, as when uploads are not enabled.
    if (!m_upload.has_thread())
        return;
    if (!wait_for_upload(m_exit_wait_ms)) {
        // The transfer polls the stop flag, so the thread ends within one poll step
        // after its last save; it is waited for, never left running into the exit.
        log_ws.entry() << "The statistics upload did not end in time; its records stay queued" << std::endl;
    }
    m_upload.stop_and_wait();
}

void WebStatistics::save()
{
    m->save();
}

UsageStatisticsFile WebStatistics::snapshot() const
{
    std::lock_guard<std::mutex> guard(m->lock);
    return m->file;
}

std::string WebStatistics::head() const
{
    return m->head();
}

// Shows what the next post would hold without taking records out of the queue.
std::string WebStatistics::next_body(int& records) const
{
    std::uint64_t dropped = 0;
    return m->body(records, dropped);
}

// Hashing the text of a new GUID gives the 32 characters that is_user_id asks for when the file is
// read back.
std::string WebStatistics::make_user_id()
{
    const std::string text = platform::os::to_string(platform::os::create_guid());
    return crypt::Md5::hex_digest(text);
}

WebStatistics& web_statistics()
{
    // Built on first use and destroyed at normal process exit, where the destructor calls finish()
    // if nobody did before.
    static WebStatistics instance;
    return instance;
}

} // namespace korvo::engine

// Log channels, the level records and the opening of entries.
#include "k/log.h"

#include "k/log_file.h"
#include "k/log_levels.h"
#include "k/recursive_mutex.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <mutex>
#include <unordered_map>

namespace korvo {
namespace {

constinit korvo::RecursiveMutex g_log_lock;
constinit LogLevels g_gate;
constinit LogLevels g_default;

// Never destroyed: channels of other units may log from their static destructors.
std::unordered_map<std::string, LogLevels>& name_table()
{
    static auto* table = new std::unordered_map<std::string, LogLevels>();
    return *table;
}

LogLevels* register_name(const char* name)
{
    std::lock_guard<korvo::RecursiveMutex> lock(g_log_lock);
    return &log_levels_for(name ? name : "");
}

// Set once the configuration is read, so that an entry tests one flag of its own unit.
constinit std::atomic<bool> g_settings_loaded{false};

void load_settings_once()
{
    if (!g_settings_loaded.load(std::memory_order_acquire) && ensure_log_settings_loaded())
        g_settings_loaded.store(true, std::memory_order_release);
}

} // namespace

// Initial-exec: the base library is linked into the program, never loaded later,
// so the pass test reads the slot directly instead of asking the loader for it.
__attribute__((tls_model("initial-exec"))) constinit thread_local int log_thread_suppression = 0;

korvo::RecursiveMutex& log_lock() { return g_log_lock; }
LogLevels& log_gate() { return g_gate; }
LogLevels& log_default_levels() { return g_default; }

LogLevels& log_levels_for(const std::string& name)
{
    std::lock_guard<korvo::RecursiveMutex> lock(g_log_lock);
    auto& table = name_table();
    auto it = table.find(name);
    if (it == table.end())
        it = table.emplace(name, g_default).first;
    return it->second;
}

LogLevels* find_log_levels(const std::string& name)
{
    std::lock_guard<korvo::RecursiveMutex> lock(g_log_lock);
    auto& table = name_table();
    auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
}

void copy_default_to_all_log_levels()
{
    std::lock_guard<korvo::RecursiveMutex> lock(g_log_lock);
    for (auto& [name, levels] : name_table())
        levels.copy_from(g_default);
}

void set_log_levels(int kinds, int limit)
{
    std::lock_guard<korvo::RecursiveMutex> lock(g_log_lock);
    const int lowered = static_cast<int>(std::max<long long>(INT_MIN, static_cast<long long>(limit) - 1));
    const int flags[3] = {log_kind_error, log_kind_warning, log_kind_info};
    for (int k = 0; k < 3; ++k) {
        if (!(kinds & flags[k]))
            continue;
        for (LogLevels* levels : {&g_gate, &g_default})
            levels->set_limit(k, std::min(levels->limit(k), lowered));
    }
}

namespace {
std::atomic<std::uint64_t> g_entries_opened{0};
} // namespace

LogEntry::LogEntry(LogStream* stream, std::shared_ptr<void> sentry)
    : m_out(stream), m_sentry(std::move(sentry))
{
    if (m_out)
        g_entries_opened.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t log_entries_opened()
{
    return g_entries_opened.load(std::memory_order_relaxed);
}

constinit LogChannel default_error_channel(LogChannel::Unnamed{}, log_kind_error);
constinit LogChannel default_warning_channel(LogChannel::Unnamed{}, log_kind_warning);
constinit LogChannel default_info_channel(LogChannel::Unnamed{}, log_kind_info);

LogChannel::LogChannel(const char* name, int kind, int verbosity)
    : m_getter(&main_log_stream), m_name(new std::string(name ? name : "")), m_levels(register_name(name)),
      m_kind_index(log_kind_index(kind)), m_verbosity(verbosity)
{
}

LogChannel::LogChannel(LogStream* stream, const char* name, int kind, int verbosity)
    : m_stream(stream), m_name(new std::string(name ? name : "")), m_levels(register_name(name)),
      m_kind_index(log_kind_index(kind)), m_verbosity(verbosity)
{
}

LogChannel::LogChannel(LogStream* stream, int kind, int verbosity)
    : m_stream(stream), m_kind_index(log_kind_index(kind)), m_verbosity(verbosity)
{
}

LogChannel::~LogChannel()
{
    delete m_name;
    m_name = nullptr; // a static destructor that logs later sees an unnamed channel
}

const std::string& LogChannel::name() const
{
    static const std::string unnamed;
    return m_name ? *m_name : unnamed;
}

bool LogChannel::enabled(int kind_index, int verbosity) const
{
    if (kind_index < 0 || kind_index > 2 || log_thread_suppression > 0)
        return false;
    if (!g_gate.passes(kind_index, verbosity))
        return false;
    const LogLevels& own = m_levels ? *m_levels : g_default;
    return own.passes(kind_index, verbosity);
}

LogEntry LogChannel::entry() const { return entry(m_verbosity); }

LogEntry LogChannel::entry(int verbosity) const
{
    load_settings_once();
    if (!enabled(m_kind_index, verbosity))
        return {};
    return open(name().c_str(), verbosity);
}

LogEntry LogChannel::open_entry(const char* tag) const
{
    load_settings_once();
    if (log_thread_suppression > 0 || !g_gate.passes(m_kind_index, m_verbosity))
        return {};
    const std::string name = tag ? tag : "";
    const LogLevels* own = find_log_levels(name);
    if (!(own ? *own : g_default).passes(m_kind_index, m_verbosity))
        return {};
    return open(name.c_str(), m_verbosity);
}

LogEntry LogChannel::open(const char* name, int verbosity) const
{
    LogStream* stream = nullptr;
    {
        std::lock_guard<korvo::RecursiveMutex> lock(g_log_lock);
        if (!m_stream && m_getter)
            m_stream = m_getter();
        stream = m_stream;
    }
    if (!stream)
        return {};
    // The buffer's lock is taken after the log lock is left: an entry that logs on
    // another channel while it is open must not wait for a thread that holds the log
    // lock while it waits for this entry's buffer.
    auto sentry = std::make_shared<LogStream::Sentry>(*stream, name, m_kind_index, verbosity);
    return LogEntry(stream, std::move(sentry));
}

// Internal access for the error box, which shows the default information stream's tail.
struct LogChannelAccess {
    static LogStream* stream(const LogChannel& channel)
    {
        std::lock_guard<korvo::RecursiveMutex> lock(g_log_lock);
        return channel.m_stream;
    }
};

LogStream* log_stream_of(const LogChannel& channel) { return LogChannelAccess::stream(channel); }

} // namespace korvo

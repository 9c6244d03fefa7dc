#pragma once
// Named log channels, log entries and the soft check EXPECT.
//
//   static korvo::LogChannel log_io("korvo.io", korvo::log_kind_warning);
//   log_io.entry() << "cannot open " << name << std::endl;
//
// An entry that does not pass costs one test per insertion and formats nothing.
// Whether a channel writes is decided by the ".log.ini" beside the executable
// (k/log_file.h); the level records themselves are in k/log_levels.h.
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace korvo {

// Kind flags; any value without the bits 1 and 2 is information.
enum LogKind : int { log_kind_error = 1, log_kind_warning = 2, log_kind_info = 4 };

// Index of a kind's level limit: 0 error, 1 warning, 2 information.
constexpr int log_kind_index(int kind) { return (kind & 1) ? 0 : (kind & 2) ? 1 : 2; }

class LogStream;
struct LogLevels;

class LogEntry {
public:
    LogEntry() = default;
    LogEntry(LogStream* stream, std::shared_ptr<void> sentry);

    bool writes() const { return m_out != nullptr; }
    explicit operator bool() const { return writes(); }
    // The stream itself, or null for an entry that does not write.
    std::ostream* stream() const { return m_out; }

    template <class T>
    const LogEntry& operator<<(const T& value) const
    {
        if (m_out)
            *m_out << value;
        return *this;
    }
    const LogEntry& operator<<(std::ostream& (*manip)(std::ostream&)) const
    {
        if (m_out)
            manip(*m_out);
        return *this;
    }

private:
    std::ostream* m_out = nullptr;
    std::shared_ptr<void> m_sentry; // keeps the stream's locks until the last copy goes
};

// How many entries that write have been opened so far, on any channel and thread: a
// reader can tell that a step of its own logged nothing.
std::uint64_t log_entries_opened();

// The default stream getter: the process's main log stream, made on first call.
LogStream* main_log_stream();

class LogChannel {
public:
    using StreamGetter = LogStream* (*)();

    LogChannel(const char* name, int kind, int verbosity = 0);
    LogChannel(LogStream* stream, const char* name, int kind, int verbosity = 0);
    LogChannel(LogStream* stream, int kind, int verbosity = 0);
    LogChannel(const LogChannel&) = delete;
    LogChannel& operator=(const LogChannel&) = delete;
    ~LogChannel();

    // An unnamed channel on the main stream without a record of its own (it answers
    // to the default record). Constant-initialised, so usable before any static
    // constructor runs; this is how the default channels are made.
    struct Unnamed {};
    constexpr LogChannel(Unnamed, int kind)
        : m_getter(&main_log_stream), m_kind_index(log_kind_index(kind))
    {
    }

    LogEntry entry() const;
    LogEntry entry(int verbosity) const;
    // An entry whose lines carry the tag in place of the channel name and which
    // passes by the tag's own record (the default record when it has none).
    LogEntry open_entry(const char* tag) const;
    bool enabled(int kind_index, int verbosity) const;

    const std::string& name() const;
    int kind_index() const { return m_kind_index; }
    int verbosity() const { return m_verbosity; }

private:
    friend struct LogChannelAccess;
    LogEntry open(const char* name, int verbosity) const;

    mutable LogStream* m_stream = nullptr;
    StreamGetter m_getter = nullptr;
    // Held by pointer: a string member would keep the unnamed constructor from being a
    // constant expression with every standard library (clang with libstdc++ 12).
    const std::string* m_name = nullptr;
    LogLevels* m_levels = nullptr;
    int m_kind_index = 2;
    int m_verbosity = 0;
};

// Unnamed default channels; usable from any static constructor.
extern LogChannel default_error_channel;
extern LogChannel default_warning_channel;
extern LogChannel default_info_channel;

// Lowers the limit of every selected kind to at most limit - 1 in the gate and the default.
void set_log_levels(int kinds, int limit);

// Soft checks: a condition that should hold but whose failure the program survives.
// A failed one writes "EXPECT: " and the condition's text (or the parts given, one
// after another) as one line on the default error channel, and execution goes on.
template <class... Parts>
void soft_check_failed(const Parts&... parts)
{
    const LogEntry entry = default_error_channel.entry();
    entry << "EXPECT: ";
    (entry << ... << parts);
    entry << std::endl;
}

// The condition, after the soft check's line when it is false.
inline bool soft_check(bool condition, std::string_view text)
{
    if (!condition)
        soft_check_failed(text);
    return condition;
}

} // namespace korvo

// Soft check of a condition with its own source text: EXPECT(ptr != nullptr) logs
// "EXPECT: ptr != nullptr" when it fails, and goes on.
#define EXPECT(condition) ((void)::korvo::soft_check(static_cast<bool>(condition), #condition))

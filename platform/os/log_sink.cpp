/*
 * Formats printf-style reports into text and passes them to one process-wide sink, a function
 * pointer held in an atomic so that it can be swapped while other threads log. The text belongs to
 * the reporting call and is gone once that call returns, so a sink that keeps it must copy it.
 */
#include "platform/os/log_sink.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace platform {
namespace {

void stderr_sink(LogLevel level, const char* channel, const char* text)
{
    if (level == LogLevel::info)
        return;
    std::fprintf(stderr, "[%s] %s: %s\n", channel, level == LogLevel::error ? "error" : "warning", text);
}

std::atomic<LogSink> g_sink{&stderr_sink};

} // namespace

// Null puts the stderr sink back, so g_sink always holds a callable function and log() need not
// test it.
void set_log_sink(LogSink sink) { g_sink.store(sink ? sink : &stderr_sink); }

LogSink log_sink() { return g_sink.load(); }

void log(LogLevel level, const char* channel, const char* format, ...)
{
    char small[512];
    va_list args;
    va_start(args, format);
    // The first vsnprintf uses up args; a second pass over the same arguments needs its own copy.
    va_list again;
    va_copy(again, args);
    const int needed = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (needed < 0) {
        va_end(again);
        return;
    }
    // The count leaves out the terminator: 511 characters still fit in small, 512 need the string.
    if (static_cast<size_t>(needed) < sizeof small) {
        va_end(again);
        g_sink.load()(level, channel, small);
        return;
    }
    std::string large(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(large.data(), large.size(), format, again);
    va_end(again);
    large.resize(static_cast<size_t>(needed));
    g_sink.load()(level, channel, large.c_str());
}

} // namespace platform

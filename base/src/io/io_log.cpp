/*
 * Builds the shared log channels on first use and gives the trace channel a stream of its own,
 * whose file set_stream_trace_file attaches or removes along with the flag that trace_on() tests.
 */
#include "io_log.h"

#include <atomic>

#include "k/exception.h"
#include "k/log_file.h"

namespace korvo::io::detail {

LogChannel& log_error()
{
    static LogChannel channel("korvo.io", log_kind_error);
    return channel;
}

LogChannel& log_warning()
{
    static LogChannel channel("korvo.io", log_kind_warning);
    return channel;
}

LogChannel& log_info()
{
    static LogChannel channel("korvo.io", log_kind_info);
    return channel;
}

namespace {
LogStream& trace_stream()
{
    // Neither object is ever deleted, so the channel's pointer to the stream stays valid while
    // other statics are destroyed at exit.
    static LogFileBuf* buffer = new LogFileBuf(); // no file until one is attached
    static LogStream* stream = new LogStream(buffer);
    return *stream;
}
} // namespace

LogChannel& log_trace()
{
    static LogChannel channel(&trace_stream(), "korvo.io", log_kind_info);
    return channel;
}

std::atomic<bool> trace_file_set{false};

} // namespace korvo::io::detail

namespace korvo::io {

// An existing file is emptied. An empty path switches the trace flag off.
void set_stream_trace_file(const std::string& path)
{
    detail::trace_stream().buffer()->set_file(path, std::ios_base::out | std::ios_base::trunc);
    detail::trace_file_set.store(!path.empty(), std::memory_order_relaxed);
}

} // namespace korvo::io

namespace korvo::io::detail {

std::string describe(const ErrorInfo& info)
{
    char buffer[1024];
    // The result may exceed what fits: 1500 is cut to 1023 below, leaving out the last byte.
    std::size_t n = info.format(buffer, sizeof buffer);
    if (n >= sizeof buffer)
        n = sizeof buffer - 1;
    return std::string(buffer, n);
}

} // namespace korvo::io::detail

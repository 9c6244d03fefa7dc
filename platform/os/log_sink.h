#pragma once
// The platform layers sit below the base library, so they cannot use its log
// channels directly. They report through this sink; the base library installs a
// sink that forwards to its channels ("platform.os", "platform.d3d9", ...).
// Until a sink is installed, errors and warnings go to stderr.
#include <cstdarg>

namespace platform {

enum class LogLevel { error = 1, warning = 2, info = 4 };

using LogSink = void (*)(LogLevel level, const char* channel, const char* text);

void set_log_sink(LogSink sink);
LogSink log_sink();

// printf-style report on a named platform channel.
void log(LogLevel level, const char* channel, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

} // namespace platform

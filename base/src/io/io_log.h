#pragma once
// The "korvo.io" channel at its three levels, shared by the file layer and the streams.
#include <atomic>
#include <string>

#include "k/exception.h"
#include "k/log.h"

namespace korvo::io::detail {

LogChannel& log_error();
LogChannel& log_warning();
LogChannel& log_info();
// Information-level trace of object records; quiet unless switched on by name.
// Its log stream has no file unless one is attached (set_stream_trace_file), so the
// trace costs one test per record while it is off.
LogChannel& log_trace();
// Whether a trace file is attached (asked once per record, so asked in place).
extern std::atomic<bool> trace_file_set;
inline bool trace_on()
{
    return trace_file_set.load(std::memory_order_relaxed);
}

// The text of an error description, for a log line.
std::string describe(const ErrorInfo& info);

} // namespace korvo::io::detail

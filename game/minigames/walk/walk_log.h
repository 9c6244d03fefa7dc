#pragma once
// One line on the default error channel for what the walk's files and data lack.
#include "k/log.h"

namespace korvo::walk {

template <class... Parts>
void log_walk_error(const Parts&... parts)
{
    const LogEntry entry = default_error_channel.entry();
    entry << "walk: ";
    (entry << ... << parts);
    entry << std::endl;
}

} // namespace korvo::walk

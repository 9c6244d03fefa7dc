#pragma once
// What the program reports about the machine it runs on.
#include <cstdint>
#include <string>

#include "platform/window/window.h"

namespace platform::os {

struct SystemVersion {
    int major = 0;      // kernel version numbers ("6.1.0-13-amd64" gives 6 and 1)
    int minor = 0;
    std::string name;   // e.g. "Linux 6.1.0-13-amd64"
};

// The primary display's size in pixels, and the part of it not covered by
// panels (the work area), in screen coordinates. Zero sizes when no display can
// be asked (the video subsystem is started for the question when it is not running).
Point display_size();
Rect work_area();

uint64_t total_memory_bytes(); // 0 when unknown
uint64_t available_memory_bytes(); // 0 when unknown
// The process's committed (virtual) memory and its peak; zeros when unknown.
struct ProcessMemory {
    uint64_t committed = 0, peak = 0;
};
ProcessMemory process_memory();
int processor_count();         // at least 1
SystemVersion system_version();

} // namespace platform::os

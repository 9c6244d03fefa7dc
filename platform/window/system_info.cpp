/*
 * Answers questions about the display, memory, processors and kernel, asking the system anew on
 * each call. Display questions go to SDL with its video subsystem held open for the moment; the
 * rest use sysconf, uname and /proc/self/status. A question that fails leaves the result at its
 * starting value or returns a fixed fallback.
 */
#include "platform/window/system_info.h"

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/utsname.h>
#include <unistd.h>

namespace platform::os {
namespace {

// Runs the question with the video subsystem running, starting it for the
// question only when nobody else has.
template <typename F>
bool with_video(F&& ask)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    const bool ok = ask();
    // SDL counts subsystem starts, so this undoes just the one above and leaves video running for
    // a window that had started it.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok;
}

} // namespace

Point display_size()
{
    Point size;
    with_video([&] {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
            return false;
        size = {mode.w, mode.h};
        return true;
    });
    return size;
}

Rect work_area()
{
    Rect area;
    with_video([&] {
        SDL_Rect r;
        // When the usable area is unknown or empty, the full display bounds stand in for it.
        if (SDL_GetDisplayUsableBounds(0, &r) != 0 || r.w <= 0 || r.h <= 0) {
            if (SDL_GetDisplayBounds(0, &r) != 0)
                return false;
        }
        area = {r.x, r.y, r.w, r.h};
        return true;
    });
    return area;
}

uint64_t total_memory_bytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page <= 0)
        return 0;
    // Widened before multiplying, so the product isn't limited to the width of long: 2097152 pages
    // of 4096 bytes give 8589934592.
    return uint64_t(pages) * uint64_t(page);
}

uint64_t available_memory_bytes()
{
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long page = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page <= 0)
        return 0;
    return uint64_t(pages) * uint64_t(page);
}

ProcessMemory process_memory()
{
    ProcessMemory memory;
    std::ifstream status("/proc/self/status");
    std::string line;
    // The field reads like "   12345 kB": strtoull skips the blanks and stops at the unit, giving
    // 12345 * 1024 = 12641280 bytes.
    const auto kib = [](const std::string& text) { return uint64_t(std::strtoull(text.c_str(), nullptr, 10)) * 1024u; };
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0)
            memory.committed = kib(line.substr(7));
        else if (line.rfind("VmPeak:", 0) == 0)
            memory.peak = kib(line.substr(7));
    }
    return memory;
}

int processor_count()
{
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? int(n) : 1;
}

SystemVersion system_version()
{
    SystemVersion version;
    utsname names{};
    if (uname(&names) != 0)
        return version;
    version.name = std::string(names.sysname) + " " + names.release;
    char* end = nullptr;
    version.major = int(std::strtol(names.release, &end, 10));
    // Without a dot right after the major number, minor keeps its default.
    if (end && *end == '.')
        version.minor = int(std::strtol(end + 1, nullptr, 10));
    return version;
}

} // namespace platform::os

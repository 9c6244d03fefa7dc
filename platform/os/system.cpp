#include "platform/os/system.h"

#include <cerrno>
#include <cstring>
#include <malloc.h>
#include <unistd.h>

namespace platform {
namespace {

// strerror_r comes in two shapes; both overloads make either one work.
[[maybe_unused]] const char* pick(int result, const char* buffer) { return result == 0 ? buffer : nullptr; }
[[maybe_unused]] const char* pick(const char* result, const char*) { return result; }

} // namespace

int last_error() { return errno; }

void set_last_error(int code) { errno = code; }

std::string error_text(int code)
{
    char buffer[256] = {};
    const char* text = pick(strerror_r(code, buffer, sizeof buffer), buffer);
    std::string out = text ? text : "Unknown error " + std::to_string(code);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

std::size_t page_size()
{
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::size_t>(size) : 4096;
}

void keep_freed_memory()
{
#if defined(__GLIBC__)
    // A fixed mmap threshold also stops glibc from adapting it, so it is set high enough
    // that image-sized blocks come from the heap and stay there once freed.
    constexpr int mapped_from = 32 * 1024 * 1024;
    constexpr int trimmed_from = 64 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, mapped_from);
    mallopt(M_TRIM_THRESHOLD, trimmed_from);
    // One heap for every thread: the resource loaders decode images too, and a heap of
    // their own each would keep its own freed image blocks besides the main one's.
    mallopt(M_ARENA_MAX, 1);
#endif
}

} // namespace platform

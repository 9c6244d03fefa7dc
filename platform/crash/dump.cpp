// The dump file: a text of our own format (docs/formats/crash-dump.md).
#include "platform/crash/crash.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace platform::crash {
namespace {

// True only once the whole text has been handed to the descriptor. The reporting child in
// handler.cpp sets its dump-done flag on this result, passed on by write_dump, so a partial write
// must not count as success.
bool write_all(int fd, const std::string& text)
{
    const char* p = text.data();
    std::size_t left = text.size();
    // One write may take fewer bytes than asked, so the pointer and the remaining count advance by
    // what was taken. A call interrupted by a signal is repeated, and a result of zero ends in
    // failure so that the loop cannot spin.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Pads to 16 digits, so 0x1c becomes 0x000000000000001c, the same width that write_hex gives in a
// bare dump of a 64-bit process.
std::string hex(std::uintptr_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%016" PRIxPTR, value);
    return text;
}

std::string one_line(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

// The general registers of the signal's context, and the stack pointer.
std::string registers(const void* context, std::uintptr_t* stack_pointer)
{
    std::string text;
    // Without a context, or on a processor handled by neither branch below, the text is empty and
    // *stack_pointer keeps the caller's value.
    if (!context)
        return text;
#if defined(__x86_64__)
    const auto* uc = static_cast<const ucontext_t*>(context);
    static constexpr struct {
        const char* name;
        int index;
    } regs[] = {{"rax", REG_RAX}, {"rbx", REG_RBX}, {"rcx", REG_RCX}, {"rdx", REG_RDX}, {"rsi", REG_RSI},
                {"rdi", REG_RDI}, {"rbp", REG_RBP}, {"rsp", REG_RSP}, {"r8", REG_R8},   {"r9", REG_R9},
                {"r10", REG_R10}, {"r11", REG_R11}, {"r12", REG_R12}, {"r13", REG_R13}, {"r14", REG_R14},
                {"r15", REG_R15}, {"rip", REG_RIP}, {"eflags", REG_EFL}};
    for (const auto& r : regs)
        text += std::string(r.name) + " " + hex(static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[r.index])) + "\n";
    *stack_pointer = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    const auto* uc = static_cast<const ucontext_t*>(context);
    for (int k = 0; k < 31; ++k)
        text += "x" + std::to_string(k) + " " + hex(uc->uc_mcontext.regs[k]) + "\n";
    text += "sp " + hex(uc->uc_mcontext.sp) + "\npc " + hex(uc->uc_mcontext.pc) + "\n";
    *stack_pointer = uc->uc_mcontext.sp;
#endif
    return text;
}

// Memory is read through /proc/self/mem, which answers an error for unmapped pages
// instead of faulting again.
std::string memory_lines(std::uintptr_t from, std::size_t length)
{
    std::string text;
    const int fd = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    unsigned char bytes[16];
    // Each line covers 16 bytes, so a length of 1024 gives at most 64 lines. The first address
    // that cannot be read ends the list, and the lines before it are kept.
    for (std::size_t at = 0; at < length; at += sizeof bytes) {
        const ssize_t n = pread(fd, bytes, sizeof bytes, static_cast<off_t>(from + at));
        if (n <= 0)
            break;
        std::string line = hex(from + at);
        // Exactly one space, two digits and the terminator; the bytes are unsigned, so %02x never
        // prints more than two digits.
        char two[4];
        for (ssize_t k = 0; k < n; ++k) {
            std::snprintf(two, sizeof two, " %02x", bytes[k]);
            line += two;
        }
        text += line + "\n";
    }
    close(fd);
    return text;
}

std::string modules()
{
    std::string text;
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    std::string all;
    char buffer[4096];
    // The kernel makes this text on demand, so its length is not known beforehand and it is read
    // until nothing more comes.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        all.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    // Only the mappings of code: enough to place every frame address.
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        const std::string line = all.substr(start, end - start);
        // A line begins like "7f10a000-7f10b000 r-xp": the four permission letters follow the
        // first space, which puts the execute letter at space + 3.
        const auto space = line.find(' ');
        if (space != std::string::npos && line.size() > space + 3 && line[space + 3] == 'x')
            text += line + "\n";
        start = end + 1;
    }
    return text;
}

std::string utc_now()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm {};
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

std::string executable()
{
    char exe[4096];
    // readlink adds no terminator, so the string is built from the returned length; a failure
    // gives an empty name.
    const ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
    return len > 0 ? std::string(exe, static_cast<std::size_t>(len)) : std::string();
}

std::string file_name(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

const char* signal_name(int signal)
{
    switch (signal) {
    case 0: return "none";
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
    default: return "signal";
    }
}

std::string previous_dump_path(const std::string& dump_path)
{
    // The suffix is tested on the file name alone and needs a stem before it: "logs/game.dmp"
    // gives "logs/game.prev.dmp", but "logs/.dmp" gives "logs/.dmp.prev.dmp".
    const std::string name = file_name(dump_path);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dmp") == 0)
        return dump_path.substr(0, dump_path.size() - 4) + ".prev.dmp";
    return dump_path + ".prev.dmp";
}

int open_dump(const Options& options, std::string* used_path)
{
    if (options.dump_path.empty())
        return -1;
    // The configured path is tried first, then its file name in each fallback folder:
    // "/opt/app/game.dmp" with the folder "/tmp" adds "/tmp/game.dmp".
    std::vector<std::string> candidates{options.dump_path};
    const std::string name = file_name(options.dump_path);
    for (const std::string& folder : options.fallback_folders)
        if (!folder.empty())
            candidates.push_back(folder + (folder.back() == '/' ? "" : "/") + name);
    for (const std::string& path : candidates) {
        // Keep the earlier crash's dump; a failed rename (none there) is fine.
        ::rename(path.c_str(), previous_dump_path(path).c_str());
        // No following of a planted link: the dump is ours alone.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
        // The first path that opens wins. The caller owns the descriptor and must close it;
        // used_path is left alone when every path fails.
        if (fd >= 0) {
            if (used_path)
                *used_path = path;
            return fd;
        }
    }
    return -1;
}

bool write_dump(int fd, const Report& report, const std::vector<Frame>& frames)
{
    std::string text = "KORVO CRASH DUMP 1\n";
    text += "executable: " + executable() + "\n";
    text += "time: " + utc_now() + "\n";
    // The crash handler passes the pid it took before forking, because getpid in the reporting
    // child would give the child's own. Zero means the calling process.
    text += "pid: " + std::to_string(report.pid ? report.pid : static_cast<long>(getpid())) + "\n";
    text += "tid: " + std::to_string(report.tid) + "\n";
    text += "signal: " + std::to_string(report.signal) + " " + signal_name(report.signal) + "\n";
    text += "code: " + std::to_string(report.code) + "\n";
    text += "address: " + hex(report.fault_address) + "\n";
    // Each field takes one line, so a line break inside the reason would split it.
    text += "reason: " + one_line(report.reason) + "\n";

    // Filled in by registers, which therefore has to run before the stack section; while it stays
    // 0 that section is left empty.
    std::uintptr_t sp = 0;
    text += "\n[registers]\n" + registers(report.context, &sp);

    text += "\n[frames]\n";
    for (std::size_t k = 0; k < frames.size() && k < static_cast<std::size_t>(max_frames); ++k) {
        const Frame& f = frames[k];
        // A "?" stands for an unknown module or function, so the columns keep their places, as in
        // the bare dump.
        text += "#" + std::to_string(k) + " " + hex(f.address) + " " + (f.module.empty() ? "?" : f.module) + " " +
                hex(f.module_offset) + " " + (f.function.empty() ? "?" : f.function + " + " + hex(f.function_offset)) +
                "\n";
    }

    text += "\n[stack]\n";
    // The reporting child is a forked copy, so the crashed thread's stack is found in its own
    // memory at the same addresses.
    if (sp)
        text += memory_lines(sp, 1024);

    text += "\n[modules]\n" + modules();
    text += "\n[end]\n";
    return write_all(fd, text);
}

} // namespace platform::crash

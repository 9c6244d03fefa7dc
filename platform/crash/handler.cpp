// The fatal-signal handler. Everything the handler itself does is async-signal-safe:
// it takes the frames, rotates and opens the files, forks a child that symbolises and
// writes the report, and waits for it a bounded time. Only the child, a one-thread copy
// of the crashed process, calls the allocator and the loader.
#include "platform/crash/crash.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

namespace platform::crash {
namespace {

constexpr int fatal_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};
constexpr std::size_t alt_stack_size = 256 * 1024;

// Written before the handlers are installed and read by the handler; never freed.
Options* g_options = nullptr;
std::atomic<bool> g_installed{false};
std::atomic<long> g_reporting_tid{0};
char g_reason[1024];
// Shared with the reporting child: it sets the flag once the dump is complete.
std::atomic<int>* g_dump_done = nullptr;
void* g_frames[max_frames + 8];
// The path of the dump being written; room is made at install, so the handler's copy allocates nothing.
std::string* g_dump_path = nullptr;

void write_text(int fd, const char* text)
{
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

// Hexadecimal without the C library's formatting.
void write_hex(int fd, std::uintptr_t value)
{
    char text[2 + 2 * sizeof value + 1];
    text[0] = '0';
    text[1] = 'x';
    for (std::size_t k = 0; k < 2 * sizeof value; ++k)
        text[2 + k] = "0123456789abcdef"[(value >> (4 * (2 * sizeof value - 1 - k))) & 15];
    text[sizeof text - 1] = '\0';
    write_text(fd, text);
}

void write_decimal(int fd, long value)
{
    char text[24];
    char* p = text + sizeof text;
    *--p = '\0';
    const bool negative = value < 0;
    unsigned long v = negative ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    if (negative)
        *--p = '-';
    write_text(fd, p);
}

// The dump that the handler writes itself when the child could not finish: the frames
// as bare addresses, in the same layout as the full one.
void write_bare_dump(int fd, int signal, const siginfo_t* info, long pid, long tid, int count)
{
    write_text(fd, "KORVO CRASH DUMP 1\nexecutable: \ntime: \npid: ");
    write_decimal(fd, pid);
    write_text(fd, "\ntid: ");
    write_decimal(fd, tid);
    write_text(fd, "\nsignal: ");
    write_decimal(fd, signal);
    write_text(fd, " signal\ncode: ");
    write_decimal(fd, info ? info->si_code : 0);
    write_text(fd, "\naddress: ");
    write_hex(fd, info ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0);
    write_text(fd, "\nreason: ");
    write_text(fd, g_reason);
    write_text(fd, "\n\n[registers]\n\n[frames]\n");
    for (int k = 0; k < count; ++k) {
        write_text(fd, "#");
        write_decimal(fd, k);
        write_text(fd, " ");
        write_hex(fd, reinterpret_cast<std::uintptr_t>(g_frames[k]));
        write_text(fd, " ? 0x0000000000000000 ?\n");
    }
    write_text(fd, "\n[stack]\n\n[modules]\n\n[end]\n");
}

std::uintptr_t context_pc(const void* context)
{
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<const ucontext_t*>(context)->uc_mcontext.pc;
#else
    return 0;
#endif
}

// A fork that runs no fork handlers: the crashed thread may hold the allocator's locks,
// which glibc's fork would try to take.
pid_t raw_fork()
{
    return static_cast<pid_t>(syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0));
}

int open_log(const Options& options)
{
    if (options.log_path.empty())
        return dup(STDERR_FILENO);
    const int fd = open(options.log_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    return fd >= 0 ? fd : dup(STDERR_FILENO);
}

void report(int signal, siginfo_t* info, void* context)
{
    const Options& options = *g_options;
    const long pid = static_cast<long>(getpid());
    const long tid = static_cast<long>(syscall(SYS_gettid));

    int count = backtrace(g_frames, max_frames + 8);
    // Start at the frame that faulted: the handler and the signal trampoline come first.
    int first = 0;
    bool found_pc = false;
    if (const std::uintptr_t pc = context ? context_pc(context) : 0) {
        for (int k = 0; k < count && k < 8; ++k)
            if (reinterpret_cast<std::uintptr_t>(g_frames[k]) == pc) {
                first = k;
                found_pc = true;
                break;
            }
    }
    if (first) {
        std::memmove(g_frames, g_frames + first, sizeof(void*) * static_cast<std::size_t>(count - first));
        count -= first;
    }
    if (count > max_frames)
        count = max_frames;

    const int log_fd = open_log(options);
    if (g_dump_path)
        g_dump_path->clear();
    const int dump_fd = open_dump(options, g_dump_path);
    if (g_dump_done)
        g_dump_done->store(0);

    const pid_t child = raw_fork();
    if (child == 0) {
        // The child: a copy of the process with only this thread.
        std::vector<void*> frames(g_frames, g_frames + count);
        const std::vector<Frame> resolved = resolve(frames, found_pc);
        // The dump first: the log may wait on a lock that a vanished thread holds.
        if (dump_fd >= 0) {
            Report r;
            r.signal = signal;
            r.code = info ? info->si_code : 0;
            r.fault_address = info ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0;
            r.context = context;
            r.pid = pid;
            r.tid = tid;
            r.reason = g_reason;
            if (write_dump(dump_fd, r, resolved) && g_dump_done)
                g_dump_done->store(1);
        }
        const std::string text = call_stack_text(resolved);
        const bool delivered = options.deliver_call_stack && options.deliver_call_stack(text.c_str());
        if (!delivered && log_fd >= 0)
            write_text(log_fd, text.c_str());
        if (options.after_report) {
            ReportedCrash crash;
            crash.signal = signal;
            crash.fault_address = info ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0;
            crash.reason = g_reason;
            crash.dump_path = dump_fd >= 0 && g_dump_path ? g_dump_path->c_str() : "";
            crash.call_stack = text.c_str();
            options.after_report(crash);
        }
        _exit(0);
    }

    bool done = false;
    if (child > 0) {
        const timespec step{0, 10 * 1000 * 1000};
        for (int waited = 0; waited <= options.timeout_ms; waited += 10) {
            int status = 0;
            const pid_t r = waitpid(child, &status, WNOHANG);
            if (r == child) {
                done = WIFEXITED(status) && WEXITSTATUS(status) == 0;
                break;
            }
            if (r < 0 && errno != EINTR)
                break;
            nanosleep(&step, nullptr);
        }
        if (!done) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }
    if (!done) {
        if (log_fd >= 0) {
            write_text(log_fd, "\nCallStack - log timeout error ( ");
            write_decimal(log_fd, options.timeout_ms);
            write_text(log_fd, " ms )\n");
        }
        const bool dump_done = g_dump_done && g_dump_done->load() == 1;
        if (!dump_done && dump_fd >= 0 && ftruncate(dump_fd, 0) == 0 && lseek(dump_fd, 0, SEEK_SET) == 0)
            write_bare_dump(dump_fd, signal, info, pid, tid, count);
    }
    if (log_fd >= 0)
        close(log_fd);
    if (dump_fd >= 0)
        close(dump_fd);
}

void on_fatal_signal(int signal, siginfo_t* info, void* context)
{
    // One report per process. A fault inside the report goes straight to the default
    // action; another thread that faults meanwhile waits for the report to end the process.
    const long me = static_cast<long>(syscall(SYS_gettid));
    long none = 0;
    if (g_reporting_tid.compare_exchange_strong(none, me)) {
        if (g_options)
            report(signal, info, context);
    } else if (none != me) {
        const timespec step{0, 10 * 1000 * 1000};
        const int limit = (g_options ? g_options->timeout_ms : 5000) + 2000;
        for (int waited = 0; waited < limit; waited += 10)
            nanosleep(&step, nullptr);
    }

    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(signal, &dfl, nullptr);
    // Raised again, the signal stays blocked until the handler returns; then its default
    // action ends the process before the faulting instruction could run again.
    raise(signal);
}

} // namespace

void prepare_thread()
{
    stack_t current {};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) && current.ss_size >= alt_stack_size)
        return;
    void* memory = mmap(nullptr, alt_stack_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return;
    stack_t stack {};
    stack.ss_sp = memory;
    stack.ss_size = alt_stack_size;
    if (sigaltstack(&stack, nullptr) != 0)
        munmap(memory, alt_stack_size); // kept for the thread's life otherwise
}

void install(const Options& options)
{
    if (!g_options)
        g_options = new Options(options);
    else
        *g_options = options; // main thread, before any crash
    if (g_installed.exchange(true))
        return;
    g_dump_path = new std::string;
    g_dump_path->reserve(4096);
    void* shared = mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared != MAP_FAILED)
        g_dump_done = new (shared) std::atomic<int>(0);
    // The first backtrace loads the unwinder; do it now, not in the handler.
    void* warm[4];
    backtrace(warm, 4);
    prepare_thread();
    for (int signal : fatal_signals) {
        struct sigaction action {};
        action.sa_sigaction = on_fatal_signal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

bool installed()
{
    return g_installed.load();
}

void set_reason(const char* text)
{
    std::size_t k = 0;
    for (; text && text[k] && k + 1 < sizeof g_reason; ++k)
        g_reason[k] = text[k] == '\n' || text[k] == '\r' ? ' ' : text[k];
    g_reason[k] = '\0';
}

__attribute__((noinline)) bool write_report_now(const Options& options, const std::string& reason,
                                               const void* return_address)
{
    const std::vector<Frame> frames =
        resolve(capture(return_address ? return_address : __builtin_return_address(0)));
    const std::string text = call_stack_text(frames);
    if (!options.deliver_call_stack || !options.deliver_call_stack(text.c_str())) {
        const int log_fd = open_log(options);
        if (log_fd >= 0) {
            write_text(log_fd, text.c_str());
            close(log_fd);
        }
    }
    const int dump_fd = open_dump(options);
    if (dump_fd < 0)
        return false;
    Report r;
    r.pid = static_cast<long>(getpid());
    r.tid = static_cast<long>(syscall(SYS_gettid));
    r.reason = reason;
    const bool ok = write_dump(dump_fd, r, frames);
    close(dump_fd);
    return ok;
}

} // namespace platform::crash

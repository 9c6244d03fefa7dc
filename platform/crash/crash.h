#pragma once
// Crash reports on Linux: fatal signals are caught on an alternate stack, the failing
// thread's call stack is written with symbols into the log file, and a dump file of our
// own text format (docs/formats/crash-dump.md) is written beside the executable.
//
// The symbolising and writing run in a child process forked from the signal handler,
// so that a crash inside the allocator or the loader cannot dead-lock the report: the
// handler waits for the child at most timeout_ms, then writes a timeout line into the
// log and, when the child had not completed the dump, a dump with the bare frame
// addresses itself, using only async-signal-safe calls. The child writes the dump
// before the log, so a log lock held by a vanished thread costs only the log text.
// After the report the signal is raised again with its default action.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::crash {

constexpr int max_frames = 512;

struct ReportedCrash;

struct Options {
    // The dump file. An existing one is renamed to the same stem with ".prev.dmp".
    std::string dump_path;
    // Folders tried, in order, with the dump's file name when its own folder cannot be written.
    std::vector<std::string> fallback_folders;
    // The file that the call-stack text is appended to when no deliverer takes it (and
    // the timeout line always); empty writes it to stderr.
    std::string log_path;
    // Runs in the reporting child, a copy of the crashed process with one thread: hands
    // the call-stack text to the program's log. False sends it to log_path instead.
    bool (*deliver_call_stack)(const char* text) = nullptr;
    // Runs in the reporting child after the dump and the call stack: the program's own
    // crash report (saving what it can, keeping a report to offer at the next start).
    void (*after_report)(const ReportedCrash& crash) = nullptr;
    int timeout_ms = 5000;
};

// What the reporting child hands to after_report.
struct ReportedCrash {
    int signal = 0;
    std::uintptr_t fault_address = 0;
    const char* reason = "";
    const char* dump_path = ""; // the dump written, empty when none could be
    const char* call_stack = "";
};

// Installs the handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT and SIGTRAP and an
// alternate stack for the calling thread. Later calls only replace the options.
void install(const Options& options);
bool installed();

// An alternate signal stack for the calling thread, so that a stack overflow on it can be
// reported. Threads without one still report every other fault.
void prepare_thread();

// A text kept for the next report's "reason" line (an uncaught exception's description).
// Copies at most 1023 bytes; async-signal-safe.
void set_reason(const char* text);

// One resolved frame.
struct Frame {
    std::uintptr_t address = 0;
    std::string module;               // the file the address lies in; empty when unknown
    std::uintptr_t module_offset = 0; // address minus the module's load address
    std::string function;             // demangled name, with its parameter types for C++
    std::uintptr_t function_offset = 0;
};

// Return addresses of the calling thread. With a return address (a caller's
// __builtin_return_address(0)) the list starts at that frame, so that inlining cannot
// shift it; without one it starts at capture's caller.
std::vector<void*> capture(const void* return_address = nullptr);
// Names from the symbol tables of the modules (static functions included) and the dynamic
// loader. Return addresses are looked up one byte earlier (the call lies before them);
// first_is_exact says the first frame is an instruction address (a signal's).
std::vector<Frame> resolve(const std::vector<void*>& frames, bool first_is_exact = false);

// "name(types) + 0x1c;  [module + 0x1234]", or "0x0000565A1B2C3D4E();  [module + 0x1234]"
// for a frame without a symbol.
std::string format_frame(const Frame& frame);
// A line break, "CallStack:", two line breaks, one line per frame (at most max_frames), a line break.
std::string call_stack_text(const std::vector<Frame>& frames);

// What a dump records besides the frames.
struct Report {
    int signal = 0;              // 0 for a report that the program asked for
    int code = 0;
    std::uintptr_t fault_address = 0;
    const void* context = nullptr; // the ucontext_t of the signal, or null
    long pid = 0;
    long tid = 0;
    std::string reason;
};

// "SIGSEGV", "SIGBUS", ... for the fatal signals, "none" for 0, "signal" for others.
const char* signal_name(int signal);

// Writes the whole dump (header, registers, frames, stack memory, modules) to an open file.
bool write_dump(int fd, const Report& report, const std::vector<Frame>& frames);
// Moves an existing dump to "<stem>.prev.dmp" and opens the path for writing, falling back
// to the fallback folders; answers the descriptor and the path used, or -1.
int open_dump(const Options& options, std::string* used_path = nullptr);
// "<stem>.prev.dmp" for "<stem>.dmp" (or "<path>.prev.dmp" for another name).
std::string previous_dump_path(const std::string& dump_path);

// Writes a report of the calling thread now, without a signal: the call stack into the
// log and the dump file. Used by the application's own crash report.
// The stack starts at return_address when given (see capture).
bool write_report_now(const Options& options, const std::string& reason, const void* return_address = nullptr);

} // namespace platform::crash

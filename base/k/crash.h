#pragma once
// Crash reports. After install_crash_handler, a fatal signal (and an exception that
// escapes every handler, which ends in std::terminate) writes the failing thread's
// call stack into the main log stream and a dump file (docs/formats/crash-dump.md)
// named after the executable: "<stem>.dmp" beside it, the previous one kept as
// "<stem>.prev.dmp". Then the process ends with the signal's default action.
//
// Call install_crash_handler early in main (it is not installed by merely linking the
// library, so test programs keep the sanitizers' own reports).
#include <ostream>
#include <string>
#include <vector>

namespace platform::crash {
struct ReportedCrash;
}

namespace korvo {

// Installs the handlers once; later calls are ignored.
void install_crash_handler();

// Runs in the reporting child of a crash, after the dump and the call stack are written
// (a copy of the crashed process with one thread); null removes it. Takes effect like
// set_crash_dump_path.
using CrashReportHook = void (*)(const platform::crash::ReportedCrash& crash);
void set_crash_report_hook(CrashReportHook hook);

// The process-wide dump path: empty unless set. When set, the dump is written under it.
std::string crash_dump_path();
// Takes effect for reports after the call (it re-reads the handler's options).
void set_crash_dump_path(const std::string& path);

// Writes a report of the calling thread now, without a crash: its call stack into the
// main log stream and a dump file with the reason. False when no dump file opened.
bool write_crash_dump(const char* reason = nullptr);

// The call stack of the thread that makes it, resolved at construction.
class CallStack {
public:
    // Starts at the function that makes it.
    CallStack();

    // One text per frame, innermost first, in the log's call-stack format.
    const std::vector<std::string>& lines() const { return m_lines; }

    // A line break, "CallStack:", two line breaks, the frames, a line break.
    std::ostream& write(std::ostream& out) const;

private:
    std::vector<std::string> m_lines;
};

} // namespace korvo

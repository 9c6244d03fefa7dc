#include "k/crash.h"

#include "k/exception.h"
#include "k/log.h"
#include "k/log_file.h"
#include "platform/crash/crash.h"
#include "platform/os/paths.h"

#include <atomic>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <mutex>

namespace korvo {
namespace {

std::mutex g_path_lock;
std::string g_dump_path;
std::atomic<bool> g_installed{false};
CrashReportHook g_report_hook = nullptr; // under g_path_lock

struct ExecutableName {
    std::string folder;
    std::string stem;
};

ExecutableName executable_name()
{
    const std::filesystem::path exe(platform::executable_path());
    ExecutableName name;
    name.folder = exe.has_parent_path() ? exe.parent_path().string() : std::string(".");
    name.stem = exe.stem().string();
    return name;
}

// Runs in the reporting child (a one-thread copy of the crashed process). A log lock
// held there belongs to a thread that no longer exists: never wait for it.
bool deliver_to_log(const char* text)
{
    LogStream* stream = main_log_stream();
    if (!stream || !stream->buffer())
        return false;
    korvo::RecursiveMutex& lock = stream->buffer()->mutex();
    if (!lock.try_lock())
        return false;
    *stream << text;
    stream->flush();
    const bool written = stream->buffer()->is_open() && !stream->fail();
    lock.unlock();
    return written;
}

platform::crash::Options make_options()
{
    const ExecutableName exe = executable_name();
    const std::string stem = exe.stem.empty() ? std::string("minidump") : exe.stem;
    platform::crash::Options options;
    {
        std::lock_guard<std::mutex> guard(g_path_lock);
        options.dump_path = !g_dump_path.empty() ? g_dump_path : exe.folder + "/" + stem + ".dmp";
        options.after_report = g_report_hook;
    }
    const std::string data = platform::app_data_folder();
    if (!data.empty())
        options.fallback_folders.push_back(data + "/" + stem);
    options.fallback_folders.push_back(platform::temp_folder());
    options.fallback_folders.push_back(".");
    // Where the log normally goes; the timeout line, and the call stack when the log
    // stream cannot take it, are appended there.
    options.log_path = exe.folder + "/" + log_file_path();
    options.deliver_call_stack = &deliver_to_log;
    return options;
}

[[noreturn]] void on_terminate()
{
    std::string reason = "std::terminate";
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            reason = "uncaught exception " + class_name(typeid(e)) + ": " + e.what();
        } catch (...) {
            reason = "uncaught exception of an unknown type";
        }
    }
    platform::crash::set_reason(reason.c_str());
    std::abort();
}

} // namespace

void install_crash_handler()
{
    if (g_installed.exchange(true))
        return;
    platform::crash::install(make_options());
    std::set_terminate(&on_terminate);
}

std::string crash_dump_path()
{
    std::lock_guard<std::mutex> guard(g_path_lock);
    return g_dump_path;
}

void set_crash_dump_path(const std::string& path)
{
    {
        std::lock_guard<std::mutex> guard(g_path_lock);
        g_dump_path = path;
    }
    if (g_installed.load())
        platform::crash::install(make_options());
}

void set_crash_report_hook(CrashReportHook hook)
{
    {
        std::lock_guard<std::mutex> guard(g_path_lock);
        g_report_hook = hook;
    }
    if (g_installed.load())
        platform::crash::install(make_options());
}

__attribute__((noinline)) bool write_crash_dump(const char* reason)
{
    return platform::crash::write_report_now(make_options(), reason ? reason : "", __builtin_return_address(0));
}

__attribute__((noinline)) CallStack::CallStack()
{
    const auto frames = platform::crash::capture(__builtin_return_address(0));
    for (const platform::crash::Frame& frame : platform::crash::resolve(frames))
        m_lines.push_back(platform::crash::format_frame(frame));
}

std::ostream& CallStack::write(std::ostream& out) const
{
    out << "\nCallStack:\n\n";
    for (const std::string& line : m_lines)
        out << line << '\n';
    out << '\n';
    out.flush();
    return out;
}

} // namespace korvo

/*
 * Crashes child processes on purpose and checks from the parent what their crash handlers left
 * behind. run_crashing_child forks, installs one of the handler setups in the child, runs a
 * failing function there and returns how the child ended. Parent and child share nothing but the
 * files in a TempDir, so a test reads the log and the dump after the child is gone. The remaining
 * tests call the report writer, the frame formatter and the call stack capture directly in the
 * test process.
 */
#include "k/crash.h"
#include "k/exception.h"
#include "k/log.h"
#include "k/log_file.h"
#include "platform/crash/crash.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

using korvo::test::TempDir;

// Returns an empty string for a missing file, so a report that was never written shows up as a
// failed search in the caller.
std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The failing functions: static, so that only the module's own symbol table names them.
// A low address that is never mapped (not null: the undefined-behaviour sanitizer would
// stop a null write before it faults).
__attribute__((noinline)) void crash_by_bad_write()
{
    // Both volatiles matter: one keeps the store from being dropped, the other keeps the compiler
    // from relying on the constant address. Address 16 is the 0x10 that the dump's address line
    // must show.
    volatile int* volatile target = reinterpret_cast<volatile int*>(std::uintptr_t(16));
    *target = 7;
}

__attribute__((noinline)) void crash_by_abort()
{
    std::abort();
}

__attribute__((noinline)) void throw_level_error()
{
    throw korvo::Exception("the level file is broken");
}

// No handler above it: the test framework's own must not catch it in the child.
void crash_by_uncaught_exception() noexcept
{
    // The exception cannot leave a noexcept function, so std::terminate runs and the process ends
    // by SIGABRT.
    throw_level_error();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
// The read of `room` after the recursive call keeps it from becoming a tail call, which could run
// as a loop and never use up the stack. The volatile array makes each frame take at least 512
// bytes. The index wraps within it: depth 600 writes room[88].
__attribute__((noinline)) int recurse_forever(int depth)
{
    volatile char room[512];
    room[depth % sizeof room] = static_cast<char>(depth);
    return recurse_forever(depth + 1) + room[(depth * 7) % sizeof room];
}
#pragma GCC diagnostic pop

void crash_by_stack_overflow()
{
    recurse_forever(0);
}

// A thread without an alternate stack of its own still reports.
void crash_on_worker_thread()
{
    // The signal ends the whole process, so join() is not expected to return.
    std::thread worker(crash_by_bad_write);
    worker.join();
}

// Stands in for a log that never finishes. pause() returns after a handled signal, hence the loop
// around it.
bool hang_forever(const char*)
{
    for (;;)
        pause();
}

// Chooses who reports in the child: the korvo handler writing through the main log stream, the
// platform handler writing to its own log path, or the platform handler with a log callback that
// never returns.
enum class ChildSetup { korvo_handler, platform_handler, hanging_log };

// Runs `crash` in a child process set up to report into `dir`; answers how the child ended.
int run_crashing_child(const TempDir& dir, void (*crash)(), ChildSetup setup)
{
    // Output still buffered at the fork would be copied into the child and could be printed twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // The children crash by design; a core limit of zero keeps them from leaving core files.
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        // Handlers are installed after the fork, so the signal handling of the test process itself
        // stays as it was.
        if (setup == ChildSetup::korvo_handler) {
            korvo::main_log_stream()->buffer()->set_file((dir / "game.log").string(),
                                                          std::ios_base::out | std::ios_base::trunc);
            korvo::set_crash_dump_path((dir / "game.dmp").string());
            korvo::install_crash_handler();
        } else {
            platform::crash::Options options;
            options.dump_path = (dir / "game.dmp").string();
            options.log_path = (dir / "game.log").string();
            if (setup == ChildSetup::hanging_log) {
                options.deliver_call_stack = &hang_forever;
                options.timeout_ms = 300;
            }
            platform::crash::install(options);
        }
        crash();
        // Reached only if `crash` returns. _exit skips the exit handlers inherited from the parent
        // and keeps the child from running on into the remaining tests.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Signals come back positive and exit codes negated: 11 for a SIGSEGV, -3 for an exit with 3.
    // A child that did not crash gives 0, which matches no expected signal.
    return WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
}

// Counts the lines that start with '#' between the two section marks, or returns -1 if either mark
// is missing. The search starts at the heading itself, because the newline that ends the heading
// also opens the first frame line: "\n[frames]\n#0 a\n#1 b\n[stack]\n" gives 2.
int count_frames(const std::string& dump)
{
    const auto from = dump.find("\n[frames]\n");
    const auto to = dump.find("\n[stack]\n");
    if (from == std::string::npos || to == std::string::npos)
        return -1;
    int count = 0;
    for (auto at = dump.find("\n#", from); at != std::string::npos && at < to; at = dump.find("\n#", at + 1))
        ++count;
    return count;
}

TEST(CrashReport, FatalEndsWriteTheStackToTheLogAndTheDump)
{
    struct Case {
        const char* name;
        void (*crash)();
        ChildSetup setup;
        int signal;
        const char* function;   // must be named in the log and the dump
        const char* dump_line;  // must appear in the dump
    };
    const Case cases[] = {
        {"bad write", crash_by_bad_write, ChildSetup::korvo_handler, SIGSEGV, "crash_by_bad_write",
         "signal: 11 SIGSEGV\ncode: 1\naddress: 0x0000000000000010\n"},
        {"abort", crash_by_abort, ChildSetup::platform_handler, SIGABRT, "crash_by_abort", "signal: 6 SIGABRT\n"},
        {"uncaught exception", crash_by_uncaught_exception, ChildSetup::korvo_handler, SIGABRT,
         "on_terminate",
         "reason: uncaught exception class korvo::Exception: the level file is broken\n"},
        {"worker thread", crash_on_worker_thread, ChildSetup::korvo_handler, SIGSEGV, "crash_by_bad_write",
         "signal: 11 SIGSEGV\n"},
        {"stack overflow", crash_by_stack_overflow, ChildSetup::platform_handler, SIGSEGV, "recurse_forever",
         "signal: 11 SIGSEGV\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so files of an earlier child cannot satisfy the checks of a
        // later one.
        TempDir dir;
        EXPECT_EQ(c.signal, run_crashing_child(dir, c.crash, c.setup)) << "the process must end by its signal";

        // Through the log stream the lines take the indentation of the last entry written.
        const std::string log = read_file(dir / "game.log");
        const auto stack = log.find("CallStack:\n");
        ASSERT_NE(std::string::npos, stack) << "log:\n" << log;
        // Searching from the heading on ignores a function name that appears earlier in the log.
        EXPECT_NE(std::string::npos, log.find(c.function, stack)) << "log:\n" << log;

        const std::string dump = read_file(dir / "game.dmp");
        EXPECT_EQ(0u, dump.find("KORVO CRASH DUMP 1\n")) << dump.substr(0, 200);
        EXPECT_NE(std::string::npos, dump.find(c.dump_line)) << dump.substr(0, 600);
        EXPECT_NE(std::string::npos, dump.find(c.function)) << dump.substr(0, 2000);
        EXPECT_NE(std::string::npos, dump.find("\n[end]\n")) << "the dump must be complete";
        const int frames = count_frames(dump);
        // This also rejects the -1 of a dump without its section marks.
        EXPECT_LT(0, frames);
        EXPECT_GE(platform::crash::max_frames, frames);
    }
}

TEST(CrashReport, TheFaultingFunctionIsTheFirstFrame)
{
    TempDir dir;
    ASSERT_EQ(SIGSEGV, run_crashing_child(dir, crash_by_bad_write, ChildSetup::platform_handler));
    const std::string log = read_file(dir / "game.log");
    const auto stack = log.find("\nCallStack:\n\n");
    ASSERT_NE(std::string::npos, stack) << "log:\n" << log;
    // 13 is the length of the heading searched for above: one newline, the ten characters of
    // "CallStack:" and two more newlines. The first frame line starts right after it.
    const auto first_line = stack + 13;
    const std::string line = log.substr(first_line, log.find('\n', first_line) - first_line);
    EXPECT_NE(std::string::npos, line.find("crash_by_bad_write()")) << "first frame: " << line;
}

TEST(CrashReport, StackOverflowStopsAtTheFrameLimit)
{
    TempDir dir;
    ASSERT_EQ(SIGSEGV, run_crashing_child(dir, crash_by_stack_overflow, ChildSetup::platform_handler));
    const std::string dump = read_file(dir / "game.dmp");
    // The recursion goes far deeper than the limit, so the count must hit it exactly; fewer frames
    // would mean the walk broke off early.
    EXPECT_EQ(platform::crash::max_frames, count_frames(dump));
}

TEST(CrashReport, SecondCrashKeepsThePreviousDump)
{
    TempDir dir;
    ASSERT_EQ(SIGSEGV, run_crashing_child(dir, crash_by_bad_write, ChildSetup::platform_handler));
    const std::string first = read_file(dir / "game.dmp");
    // Uses the same folder again, so the second child finds the first one's dump under the path it
    // wants to write.
    ASSERT_EQ(SIGABRT, run_crashing_child(dir, crash_by_abort, ChildSetup::platform_handler));
    EXPECT_EQ(first, read_file(dir / "game.prev.dmp"));
    EXPECT_NE(std::string::npos, read_file(dir / "game.dmp").find("signal: 6 SIGABRT"));
}

TEST(CrashReport, StuckLogEndsTheReportAfterTheTimeoutAndKeepsTheDump)
{
    TempDir dir;
    // If the timeout did not work, the child would never end and waitpid would block the whole
    // test run. The 300 ms in the expected line is the value run_crashing_child sets for this
    // setup.
    ASSERT_EQ(SIGSEGV, run_crashing_child(dir, crash_by_bad_write, ChildSetup::hanging_log));
    EXPECT_NE(std::string::npos, read_file(dir / "game.log").find("\nCallStack - log timeout error ( 300 ms )\n"));
    // The dump is written before the log is tried, so the stuck log does not cost it.
    const std::string dump = read_file(dir / "game.dmp");
    EXPECT_EQ(0u, dump.find("KORVO CRASH DUMP 1\n")) << dump.substr(0, 200);
    EXPECT_NE(std::string::npos, dump.find("crash_by_bad_write")) << dump.substr(0, 2000);
    EXPECT_NE(std::string::npos, dump.find("\n[end]\n"));
}

TEST(CrashReport, DumpGoesToAFallbackFolderWhenItsOwnIsMissing)
{
    TempDir dir;
    platform::crash::Options options;
    options.dump_path = (dir / "missing" / "game.dmp").string();
    // The first fallback is missing too, so the writer has to go on to the second. The dump keeps
    // its file name there.
    options.fallback_folders = {(dir / "also-missing").string(), dir.str()};
    options.log_path = (dir / "game.log").string();
    ASSERT_TRUE(platform::crash::write_report_now(options, "asked for"));
    const std::string dump = read_file(dir / "game.dmp");
    EXPECT_NE(std::string::npos, dump.find("signal: 0 none\n")) << dump.substr(0, 400);
    EXPECT_NE(std::string::npos, dump.find("reason: asked for\n")) << dump.substr(0, 400);
    EXPECT_NE(std::string::npos, read_file(dir / "game.log").find("CallStack:"));

    // With the fallbacks gone, only the missing folder is left and the call has to report failure.
    options.fallback_folders.clear();
    EXPECT_FALSE(platform::crash::write_report_now(options, "nowhere to go"));
}

TEST(CrashReport, FramesAreWrittenWithOrWithoutSymbols)
{
    struct Case {
        platform::crash::Frame frame;
        std::string expected;
    };
    // From the least known to the most: a bare address is padded to eight hex digits, a module is
    // cut to its file name, and a function name takes the place of the address. A name without a
    // parameter list gets "()", so "abort" becomes "abort()".
    const Case cases[] = {
        {{0x1234, "", 0, "", 0}, "0x00001234();"},
        {{0x7f0000001234, "/usr/lib/libgame.so", 0x1234, "", 0}, "0x7F0000001234();  [libgame.so + 0x1234]"},
        {{0x5000, "/opt/game/game", 0x5000, "korvo::Game::create_level_objs(int)", 0x1c},
         "korvo::Game::create_level_objs(int) + 0x1c;  [game + 0x5000]"},
        {{0x6000, "/lib/libc.so.6", 0x29d90, "abort", 0x20}, "abort() + 0x20;  [libc.so.6 + 0x29d90]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, platform::crash::format_frame(c.frame));
}

// Must stay out of line: the test expects this function's own frame on the first line of the
// stack.
__attribute__((noinline)) korvo::CallStack stack_from_here()
{
    return korvo::CallStack();
}

TEST(CrashReport, CallStackNamesTheCallers)
{
    const korvo::CallStack stack = stack_from_here();
    ASSERT_FALSE(stack.lines().empty());
    EXPECT_NE(std::string::npos, stack.lines()[0].find("stack_from_here")) << stack.lines()[0];
    std::ostringstream out;
    stack.write(out);
    EXPECT_EQ(0u, out.str().find("\nCallStack:\n\n"));
    EXPECT_NE(std::string::npos, out.str().find("CallStackNamesTheCallers")) << out.str();
}

} // namespace

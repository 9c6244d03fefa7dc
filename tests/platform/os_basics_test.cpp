/*
 * Runs the platform layer's error texts, folder lookups, folder creation and thread pinning
 * against the real system. The folder cases feed environment variables in and compare the paths
 * that come out. The pinning cases read affinity masks straight from pthread, so the result is not
 * judged by the code under test, and they pin on a short-lived thread to leave the test runner's
 * own mask alone.
 */
#include "platform/os/debugger.h"
#include "platform/os/paths.h"
#include "platform/os/system.h"
#include "platform/os/thread.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/env_var.h"

namespace {

using korvo::test::EnvVar;

TEST(SystemErrors, TextsWithoutLineBreaks)
{
    EXPECT_EQ("No such file or directory", platform::error_text(ENOENT));
    EXPECT_EQ("Permission denied", platform::error_text(EACCES));
    const std::string unknown = platform::error_text(123456);
    EXPECT_FALSE(unknown.empty());
    EXPECT_EQ(std::string::npos, unknown.find('\n'));
    platform::set_last_error(ENOSPC);
    EXPECT_EQ(ENOSPC, platform::last_error());
}

TEST(Paths, ExecutableAndUserFolders)
{
    const std::string exe = platform::executable_path();
    EXPECT_EQ("test_platform", std::filesystem::path(exe).filename().string()) << exe;
    EXPECT_TRUE(std::filesystem::path(exe).is_absolute());

    // Row two shows that a trailing slash is dropped. Without a usable XDG value the data folder
    // is built from HOME, and "/home/p/" must still give a single slash before ".local".
    const struct {
        const char* xdg;
        const char* home;
        const char* tmpdir;
        std::string data, temp;
    } cases[] = {
        {"/data/xdg", "/home/p", "/var/tmp", "/data/xdg", "/var/tmp"},
        {"/data/xdg/", "/home/p", "/var/tmp/", "/data/xdg", "/var/tmp"},
        {nullptr, "/home/p", nullptr, "/home/p/.local/share", "/tmp"},
        {"relative/xdg", "/home/p/", "relative", "/home/p/.local/share", "/tmp"}, // only absolute values count
    };
    for (const auto& c : cases) {
        EnvVar xdg("XDG_DATA_HOME", c.xdg);
        EnvVar home("HOME", c.home);
        EnvVar tmp("TMPDIR", c.tmpdir);
        EXPECT_EQ(c.data, platform::app_data_folder()) << (c.xdg ? c.xdg : "-");
        EXPECT_EQ(c.temp, platform::temp_folder()) << (c.tmpdir ? c.tmpdir : "-");
    }
}

TEST(Paths, CreateFolderAnswersTrueOnlyWhenItMadeIt)
{
    // The process id keeps parallel runs apart, and the first remove_all clears what an earlier
    // run with the same id left behind.
    const auto base = std::filesystem::temp_directory_path() / ("korvo-folder-" + std::to_string(::getpid()));
    std::filesystem::remove_all(base);
    EXPECT_TRUE(platform::create_folder(base.string()));
    EXPECT_FALSE(platform::create_folder(base.string())) << "an existing folder was not made now";
    EXPECT_FALSE(platform::create_folder((base / "a" / "b").string())) << "parents are not made";
    std::filesystem::remove_all(base);
}

cpu_set_t own_processors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    pthread_getaffinity_np(pthread_self(), sizeof set, &set);
    return set;
}

bool same(const cpu_set_t& a, const cpu_set_t& b) { return CPU_EQUAL(&a, &b); }

// Runs the checks on a thread of their own, whose pin goes with it.
template <class Checks>
void on_own_thread(Checks checks)
{
    std::thread(checks).join();
}

TEST(Threads, APinnedThreadRunsOnItsOneProcessorAndLeavesTheOthersAlone)
{
    const cpu_set_t started = own_processors();
    // Takes the first processor this thread may use instead of 0: under a mask of 4 to 7, pinning
    // to 0 would be refused.
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &started))
        ++first;
    ASSERT_LT(first, 32) << "no processor the pin can name";
    // Capturing by reference works because the helper joins before it returns. A failed ASSERT
    // inside leaves the lambda, not the test.
    on_own_thread([&] {
        ASSERT_TRUE(platform::pin_current_thread(first));
        cpu_set_t pinned;
        CPU_ZERO(&pinned);
        CPU_SET(first, &pinned);
        EXPECT_TRUE(same(pinned, own_processors()));
    });
    EXPECT_TRUE(same(started, own_processors())) << "the pin holds only the thread that asked for it";
}

TEST(Threads, PinningRefusesBadProcessors)
{
    EXPECT_FALSE(platform::pin_current_thread(-1));
    EXPECT_GE(platform::processor_count(), 1);
}

} // namespace

// The stop watch over a clock the test reads, and over the precise clock; the background
// worker's stop and wait.
#include "k/stop_watch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

TEST(StopWatch, CountsWhileRunningAndKeepsTheCountWhileStopped)
{
    enum Op { start, stop, resume, read };
    struct Step {
        Op op;
        std::uint64_t now;
        std::uint64_t elapsed; // for read
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"running", {{start, 100}, {read, 100, 0}, {read, 350, 250}}},
        {"stopped: the count stays", {{start, 100}, {stop, 300}, {read, 900, 200}}},
        {"a second stop keeps the first count", {{start, 100}, {stop, 300}, {stop, 500}, {read, 900, 200}}},
        {"resumed: on from the count", {{start, 100}, {stop, 300}, {resume, 1000}, {read, 1050, 250}}},
        {"resuming a running watch changes nothing", {{start, 100}, {resume, 400}, {read, 500, 400}}},
        {"a new start forgets the count", {{start, 100}, {stop, 300}, {start, 1000}, {read, 1001, 1}}},
        {"a clock behind the start counts nothing", {{start, 100}, {read, 50, 0}}},
    };
    for (const Case& c : cases) {
        korvo::StopWatch watch;
        for (const Step& s : c.steps) {
            switch (s.op) {
            case start: watch.start(s.now); break;
            case stop: watch.stop(s.now); break;
            case resume: watch.resume(s.now); break;
            case read: EXPECT_EQ(watch.elapsed_ms(s.now), s.elapsed) << c.what << " at " << s.now; break;
            }
        }
    }
}

TEST(StopWatch, ThePreciseClockAdvances)
{
    korvo::StopWatch watch;
    watch.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::uint64_t first = watch.elapsed_ms();
    EXPECT_GE(first, 15u);
    EXPECT_LT(first, 5000u);
    watch.stop();
    const std::uint64_t kept = watch.elapsed_ms();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(watch.elapsed_ms(), kept);
    EXPECT_TRUE(watch.stopped());
}

// The work sees the flag set by stop_and_wait, which returns only once the work has
// ended; a new start runs with the flag clear; a worker that goes stops its work.
TEST(BackgroundWorker, StopAndWaitEndsTheWorkAndLetsTheThreadGo)
{
    std::atomic<int> rounds{0};
    std::atomic<bool> ended{false};
    auto work = [&](const std::atomic<bool>& stop) {
        while (!stop)
            ++rounds, std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ended = true;
    };
    korvo::BackgroundWorker worker;
    EXPECT_FALSE(worker.has_thread());
    worker.stop_and_wait(); // nothing to wait for
    worker.start(work);
    EXPECT_TRUE(worker.has_thread());
    EXPECT_FALSE(worker.stop_requested());
    while (rounds == 0)
        std::this_thread::yield();
    worker.stop_and_wait();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(worker.has_thread());
    EXPECT_TRUE(worker.stop_requested());

    ended = false;
    worker.start(work);
    EXPECT_FALSE(worker.stop_requested()) << "a new start clears the flag";
    {
        korvo::BackgroundWorker scoped;
        scoped.start(work);
    }
    EXPECT_TRUE(ended) << "the scoped worker's work ended with it";
    worker.stop_and_wait();
}

} // namespace

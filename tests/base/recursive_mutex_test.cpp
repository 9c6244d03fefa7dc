// The re-entrant lock of the logs and the crash handler.
#include "k/recursive_mutex.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(RecursiveMutex, ReentrantForTheOwnerExclusiveForOthers)
{
    static constinit korvo::RecursiveMutex mutex; // usable before static constructors
    mutex.lock();
    mutex.lock();
    EXPECT_TRUE(mutex.held_by_me());
    bool other_got_it = true;
    std::thread([&] { other_got_it = mutex.try_lock(); }).join();
    EXPECT_FALSE(other_got_it);
    mutex.unlock();
    std::thread([&] { other_got_it = mutex.try_lock(); }).join();
    EXPECT_FALSE(other_got_it) << "still held once";
    mutex.unlock();
    EXPECT_FALSE(mutex.held_by_me());

    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                std::lock_guard<korvo::RecursiveMutex> outer(mutex);
                std::lock_guard<korvo::RecursiveMutex> inner(mutex);
                ++counter;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(40000, counter);
}

} // namespace

/*
 * Checks a per-thread object reached through a static get, with one instance for each type and tag
 * on each thread. Short-lived threads show that instances are not shared, and their exit shows
 * that get answers null once the spare's destruction has begun. Destructors report what they saw
 * through pointers to flags in the test, which outlive the joined thread.
 */
#include "k/thread_spare.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

struct Rooms {
    std::vector<int> slots;
};

struct OtherRooms {
    std::vector<int> slots;
};

// What an object saw of the spare when the thread's exit destroyed it.
struct LateLook {
    bool* saw_spare;
    ~LateLook() { *saw_spare = korvo::ThreadSpare<Rooms>::get() != nullptr; }
};

// A spare whose own destructor hands something back, as a table parked in it would.
struct HandsBackOnDestruction {
    bool* saw_spare;
    ~HandsBackOnDestruction()
    {
        // The pointer stays null until a test sets it, so a spare that was only created writes
        // nowhere.
        if (saw_spare)
            *saw_spare = korvo::ThreadSpare<HandsBackOnDestruction>::get() != nullptr;
    }
};

TEST(ThreadSpare, EachThreadKeepsItsOwnAndEachTypeOrTagItsOwn)
{
    Rooms* mine = korvo::ThreadSpare<Rooms>::get();
    ASSERT_NE(mine, nullptr);
    mine->slots.assign(3, 7);
    EXPECT_EQ(korvo::ThreadSpare<Rooms>::get(), mine) << "a second get on the same thread must answer the same spare";
    EXPECT_NE(static_cast<void*>(korvo::ThreadSpare<Rooms, OtherRooms>::get()), static_cast<void*>(mine))
        << "a tag must give a spare of its own";
    EXPECT_TRUE((korvo::ThreadSpare<Rooms, OtherRooms>::get()->slots.empty()));

    // 99 remains if the thread never ran and 98 means get answered null, so neither can pass for
    // an empty spare.
    std::size_t seen_elsewhere = 99;
    std::thread([&] {
        Rooms* theirs = korvo::ThreadSpare<Rooms>::get();
        seen_elsewhere = theirs ? theirs->slots.size() : 98;
        if (theirs)
            theirs->slots.assign(5, 1);
    }).join();
    EXPECT_EQ(seen_elsewhere, 0u) << "another thread must start with an empty spare of its own";
    EXPECT_EQ(mine->slots.size(), 3u) << "another thread's use must leave this thread's spare alone";
    // The spare lives on with this thread, so it is emptied for whatever uses it next.
    mine->slots.clear();
}

TEST(ThreadSpare, WhatThreadExitDestroysAfterTheSpareFindsItGone)
{
    // Both flags start true, so false proves that the destructors ran and saw null.
    bool late_saw_spare = true;
    bool value_saw_spare = true;
    std::thread([&] {
        // Made before the spare, so destroyed after it.
        thread_local LateLook late{&late_saw_spare};
        (void)late;
        ASSERT_NE(korvo::ThreadSpare<Rooms>::get(), nullptr);
        korvo::ThreadSpare<HandsBackOnDestruction>::get()->saw_spare = &value_saw_spare;
        EXPECT_FALSE(korvo::ThreadSpare<Rooms>::gone());
    }).join();
    EXPECT_FALSE(late_saw_spare) << "an object destroyed after the spare must be told it is gone";
    EXPECT_FALSE(value_saw_spare) << "the spare's own destructor must already find it gone";
}

} // namespace

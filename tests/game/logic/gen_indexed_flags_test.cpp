/*
 * Tests a row of flags that also keeps the indices of its true and false entries as two sets, and
 * two vector helpers, one drawing a random subset and one erasing without keeping order. The flag
 * tests copy the index walks into vectors, so a comparison covers contents and order together, and
 * finish with a shared consistency check. Long rows are compared with a std::vector<bool> given
 * the same changes. The subset test replays the draws by hand from an equal seed, so it pins the
 * order of random calls as well as the result.
 */
#include "game/logic/gen/gen_helpers.h"
#include "support/random_guard.h"
#include "game/logic/level/indexed_flags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using korvo::game::logic::IndexedFlags;

std::vector<int> true_indices(const IndexedFlags& f) { return {f.true_begin(), f.true_end()}; }
std::vector<int> false_indices(const IndexedFlags& f) { return {f.false_begin(), f.false_end()}; }

// Every index in exactly the set its flag names, and the counts agree.
void expect_consistent(const IndexedFlags& f)
{
    // An index in both sets, or in neither, makes the two bools equal and fails the EXPECT_NE.
    for (std::size_t i = 0; i < f.num_elements(); ++i) {
        const bool in_true = f.indices(true).count(static_cast<int>(i)) == 1;
        const bool in_false = f.indices(false).count(static_cast<int>(i)) == 1;
        EXPECT_NE(in_true, in_false) << "index " << i;
        EXPECT_EQ(f.get(i), in_true) << "index " << i;
    }
    EXPECT_EQ(f.num_elements(), f.count(true) + f.count(false));
}

TEST(IndexedFlags, SetMovesAnIndexBetweenTheSets)
{
    IndexedFlags f(5, false);
    EXPECT_EQ(5u, f.count(false));
    EXPECT_TRUE(true_indices(f).empty());

    // Setting index 3 of five false flags must take it out of the false walk, leaving 0, 1, 2, 4,
    // and put it in the true one.
    f.set(3, true);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 4}), false_indices(f));
    EXPECT_EQ((std::vector<int>{3}), true_indices(f));
    f.set(3, true);
    EXPECT_EQ((std::vector<int>{3}), true_indices(f)) << "setting the same value again changes nothing";
    f.set(9, true);
    EXPECT_EQ(5u, f.num_elements()) << "an index outside the row is ignored";
    f.set(3, false);
    EXPECT_EQ(5u, f.count(false));
    expect_consistent(f);
}

TEST(IndexedFlags, ResizeKeepsBothSetsInStep)
{
    struct Case {
        std::size_t from;
        std::vector<int> set_true;
        std::size_t to;
        bool value;
        std::vector<int> want_true;
        std::vector<int> want_false;
    };
    // The value only reaches indices that the resize adds. Going from 3 to 6 with true makes 3, 4
    // and 5 true, while going from 5 to 3 with true leaves 0 and 2 false. Cut indices must leave
    // whichever set held them.
    const Case cases[] = {
        {5, {3, 4}, 3, false, {}, {0, 1, 2}},
        {5, {1}, 3, true, {1}, {0, 2}},
        {3, {}, 6, true, {3, 4, 5}, {0, 1, 2}},
        {3, {0}, 5, false, {0}, {1, 2, 3, 4}},
        {4, {2}, 0, true, {}, {}},
    };
    for (const Case& c : cases) {
        IndexedFlags f(c.from, false);
        for (int i : c.set_true)
            f.set(static_cast<std::size_t>(i), true);
        f.resize(c.to, c.value);
        EXPECT_EQ(c.to, f.num_elements());
        EXPECT_EQ(c.want_true, true_indices(f)) << c.from << " -> " << c.to;
        EXPECT_EQ(c.want_false, false_indices(f)) << c.from << " -> " << c.to;
        expect_consistent(f);
    }
}

// Rows longer than a word of flags: a model row of bools, changed by the same random
// sets and resizes (growing with either value, shrinking across word edges), must give
// the same flags, counts and ascending walks after every step.
TEST(IndexedFlags, RowsAcrossWordEdgesWalkAsAModelRow)
{
    // The fixed seed repeats the same steps on each run, so the step number in a failure message
    // is enough to find the change that caused it.
    korvo::Random rng(5);
    IndexedFlags f;
    std::vector<bool> model;
    for (int step = 0; step < 400; ++step) {
        const int roll = rng.next() % 10;
        // Rolls 0 and 1 resize and the rest set one flag. While the model is empty those other
        // rolls change nothing, which also keeps the modulo below from working on an unsized row.
        if (roll < 2) {
            const std::size_t to = static_cast<std::size_t>(rng.next() % 200);
            const bool value = rng.next() % 2 == 0;
            f.resize(to, value);
            model.resize(to, value);
        } else if (!model.empty()) {
            const std::size_t at = static_cast<std::size_t>(rng.next()) % (model.size() + 2); // now and then past the end
            const bool value = rng.next() % 2 == 0;
            f.set(at, value);
            // With 10 flags, at can be 10 or 11. The row must ignore those, but operator[] on the
            // model has no bounds check, so the test has to skip the write itself.
            if (at < model.size())
                model[at] = value;
        }
        std::vector<int> want_true, want_false;
        for (std::size_t i = 0; i < model.size(); ++i)
            (model[i] ? want_true : want_false).push_back(static_cast<int>(i));
        // ASSERT ends the test at the first difference, since later steps would only repeat it.
        ASSERT_EQ(model.size(), f.num_elements()) << "step " << step;
        ASSERT_EQ(want_true, true_indices(f)) << "step " << step;
        ASSERT_EQ(want_false, false_indices(f)) << "step " << step;
        ASSERT_EQ(want_true.size(), f.count(true)) << "step " << step;
        ASSERT_EQ(want_true.size(), f.indices(true).size()) << "step " << step;
        ASSERT_EQ(want_false.size(), f.count(false)) << "step " << step;
    }
    expect_consistent(f);
}

TEST(RandomSubset, DrawsDistinctEntriesInTheFixedDrawOrder)
{
    const std::vector<int> values{10, 20, 30, 40, 50};
    struct Case {
        long long k;
        std::size_t want_size;
    };
    // A zero or negative k draws nothing, and k = 7 is capped at the five entries there are.
    for (const Case c : {Case{0, 0}, Case{-1, 0}, Case{3, 3}, Case{5, 5}, Case{7, 5}}) {
        korvo::test::RandomStateGuard seeded(7);
        std::vector<int> drawn = korvo::game::logic::random_subset(values, c.k);
        ASSERT_EQ(c.want_size, drawn.size()) << "k = " << c.k;
        std::vector<int> sorted = drawn;
        std::sort(sorted.begin(), sorted.end());
        // Sorting brings equal entries together, so adjacent_find sees a repeat. This works
        // because the source values are themselves distinct.
        EXPECT_EQ(sorted.end(), std::adjacent_find(sorted.begin(), sorted.end())) << "repeated entry, k = " << c.k;
        for (int v : drawn)
            EXPECT_NE(values.end(), std::find(values.begin(), values.end(), v));
    }

    // The same draws by hand: pool[rand() % size], the last entry moving into the slot.
    korvo::Random expected_rng(11);
    std::vector<int> pool = values;
    std::vector<int> expected;
    for (int i = 0; i < 3; ++i) {
        const std::size_t r = static_cast<std::size_t>(expected_rng.next()) % pool.size();
        expected.push_back(pool[r]);
        // With r = 1 on the full pool, 20 is drawn and 50 moves into slot 1, leaving 10, 50, 30,
        // 40. The copy must come before pop_back, which destroys the last entry.
        pool[r] = pool.back();
        pool.pop_back();
    }
    korvo::test::RandomStateGuard seeded(11);
    EXPECT_EQ(expected, korvo::game::logic::random_subset(values, 3));
    EXPECT_TRUE(korvo::game::logic::random_subset(std::vector<int>{}, 3).empty());
}

TEST(EraseUnordered, MovesTheLastEntryIntoTheSlot)
{
    std::vector<int> v{1, 2, 3, 4};
    korvo::game::logic::erase_unordered(v, 1);
    EXPECT_EQ((std::vector<int>{1, 4, 3}), v);
    korvo::game::logic::erase_unordered(v, 2);
    EXPECT_EQ((std::vector<int>{1, 4}), v) << "erasing the last entry just drops it";
    // The list is built once from the size of 2, so the loop tries 2, the first index out of
    // range, and 5.
    for (std::size_t past_end : {v.size(), v.size() + 3}) {
        korvo::game::logic::erase_unordered(v, past_end);
        EXPECT_EQ((std::vector<int>{1, 4}), v) << "an index past the end changes nothing: " << past_end;
    }
}

} // namespace

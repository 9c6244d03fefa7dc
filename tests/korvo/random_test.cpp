/*
 * Pins korvo::Random to known sequences, checks how its values spread over the range from 0 to
 * max, and shows that instances do not share state. The last test also draws from the global
 * generator and reseeds it before checking a value, so earlier draws do not matter.
 */
#include "k/random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The first values of the C standard's example rand() after srand(seed).
TEST(Random, SequencesMatchTheReferenceGenerator)
{
    struct Case {
        std::uint32_t seed;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {1, {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419}},
        {0, {0, 21468, 9988, 22117, 3498, 16927, 16045, 19741}},
        {42, {19081, 17033, 15269, 25461, 13856, 1093, 13677, 26500}},
    };
    for (const Case& c : cases) {
        korvo::Random random(c.seed);
        std::vector<int> got;
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            got.push_back(random.next());
        EXPECT_EQ(c.expected, got) << "seed " << c.seed;
    }
}

TEST(Random, StaysInRangeAndCoversIt)
{
    korvo::Random random(7);
    int low = korvo::Random::max, high = 0;
    // Eight buckets of 4096 values cover 0 to 32767, so 200000 draws should put about 25000 in
    // each.
    std::vector<int> buckets(8);
    for (int i = 0; i < 200000; ++i) {
        const int v = random.next();
        // These are assertions so that a value out of range ends the test before it is used as a
        // bucket index.
        ASSERT_LE(0, v);
        ASSERT_GE(korvo::Random::max, v);
        low = std::min(low, v);
        high = std::max(high, v);
        ++buckets[v / 4096];
    }
    EXPECT_EQ(0, low);
    EXPECT_EQ(korvo::Random::max, high);
    for (int count : buckets)
        EXPECT_NEAR(25000, count, 1000) << "values are not spread evenly";
}

TEST(Random, InstancesAreIndependentAndReseedable)
{
    korvo::Random a(99), b(99);
    const int first = a.next();
    korvo::Random::global().seed(1);
    korvo::rand();
    EXPECT_EQ(first, b.next()) << "drawing from another instance must not disturb this one";

    // The state is saved before the draw, so restoring it must repeat that same draw.
    const std::uint32_t saved = a.state();
    const int after = a.next();
    a.set_state(saved);
    EXPECT_EQ(after, a.next());

    korvo::srand(1);
    EXPECT_EQ(16838, korvo::rand());
    korvo::srand(1);
    EXPECT_EQ(16838, korvo::rand());

    // A bound of zero or less gives 0.
    EXPECT_EQ(0, a.below(0));
    EXPECT_EQ(0, a.below(-3));
    for (int i = 0; i < 100; ++i)
        EXPECT_GT(3, a.below(3));
}

} // namespace

#include "k/random.h"
#include "support/random_guard.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The first values of the run-time library's rand() after srand(seed): the levels
// shipped with the game were drawn from this sequence.
TEST(Random, SequencesMatchTheReferenceGenerator)
{
    struct Case {
        std::uint32_t seed;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {1, {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358}},
        {0, {38, 7719, 21238, 2437, 8855, 11797, 8365, 32285}},
        {42, {175, 400, 17869, 30056, 16083, 12879, 8016, 7644}},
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
    std::vector<int> buckets(8);
    for (int i = 0; i < 200000; ++i) {
        const int v = random.next();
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
    korvo::test::RandomStateGuard process_generator; // srand below reseeds it
    korvo::Random a(99), b(99);
    const int first = a.next();
    korvo::Random::global().seed(1);
    korvo::rand();
    EXPECT_EQ(first, b.next()) << "drawing from another instance must not disturb this one";

    const std::uint32_t saved = a.state();
    const int after = a.next();
    a.set_state(saved);
    EXPECT_EQ(after, a.next());

    korvo::srand(1);
    EXPECT_EQ(41, korvo::rand());
    korvo::srand(1);
    EXPECT_EQ(41, korvo::rand());

    EXPECT_EQ(0, a.below(0));
    EXPECT_EQ(0, a.below(-3));
    for (int i = 0; i < 100; ++i)
        EXPECT_GT(3, a.below(3));
}

} // namespace

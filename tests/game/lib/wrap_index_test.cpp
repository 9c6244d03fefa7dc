/*
 * Checks wrap_index against a table: a negative value wraps to the upper end, so -6 round 5 gives
 * 4, while an n of zero or less returns the value unchanged.
 */
#include "game/lib/wrap_index.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(WrapIndex, TakesTheIndexRoundTheRingAndLeavesItWithoutPlaces)
{
    struct Case {
        int value, n, wrapped;
    };
    const Case cases[] = {
        {-1, 5, 4}, {12, 5, 2}, {7, 0, 7}, {0, 5, 0}, {4, 5, 4}, {5, 5, 0}, {-5, 5, 0}, {-6, 5, 4},
        {-7, -3, -7}, {INT_MIN, 7, INT_MIN % 7 + 7}, {INT_MAX, 7, INT_MAX % 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.wrapped, korvo::game::lib::wrap_index(c.value, c.n)) << c.value << " round " << c.n;
}

} // namespace

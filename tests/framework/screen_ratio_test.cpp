/*
 * Checks that reducing a width and height to lowest terms changes the object in place and returns
 * that same object.
 */
#include "framework/screen_ratio.h"

#include <gtest/gtest.h>

TEST(ScreenRatio, ReducesToLowestTerms)
{
    struct Case {
        int width, height, x, y;
    };
    // 800 and 480 share the divisor 160, giving 5 by 3; two zeros have none and become 1 by 1.
    const Case cases[] = {
        {1024, 768, 4, 3}, {800, 480, 5, 3}, {1920, 1080, 16, 9}, {640, 640, 1, 1},
        {0, 768, 0, 1},    {1024, 0, 1, 0},  {0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        fw::ScreenRatio ratio;
        const fw::ScreenRatio& same = ratio.reduce_ratio(c.width, c.height);
        EXPECT_EQ(&same, &ratio);
        EXPECT_EQ(ratio, (fw::ScreenRatio{c.x, c.y})) << c.width << " by " << c.height;
    }
    EXPECT_EQ(fw::ScreenRatio{}, (fw::ScreenRatio{1, 1}));
}

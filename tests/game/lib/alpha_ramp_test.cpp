#include "game/lib/alpha_ramp.h"

#include <gtest/gtest.h>

namespace {

using korvo::game::lib::AlphaRamp;

TEST(AlphaRamp, RisesAtItsSpeedStopsAt255AndFinishesAtItsGoal)
{
    struct Case {
        float start, dst, speed, dt;
        int steps;
        float alpha;
        bool finished;
    };
    const Case cases[] = {
        {0.f, 255.f, 255.f, 0.5f, 1, 127.5f, false}, // half way after half a second
        {0.f, 255.f, 255.f, 0.5f, 2, 255.f, true},   // at its goal
        {0.f, 255.f, 255.f, 0.5f, 5, 255.f, true},   // never past 255
        {100.f, 150.f, 100.f, 0.25f, 2, 150.f, true},
        {100.f, 150.f, 100.f, 0.25f, 3, 175.f, true}, // a goal below 255 is passed, not held
        {200.f, 100.f, 10.f, 0.f, 0, 200.f, true},    // already above its goal
        {0.f, 255.f, 0.f, 1.f, 10, 0.f, false},       // no speed: never there
    };
    for (const Case& c : cases) {
        AlphaRamp ramp;
        ramp.start(c.start, {c.dst, c.speed});
        for (int i = 0; i < c.steps; ++i)
            ramp.update(c.dt);
        EXPECT_FLOAT_EQ(c.alpha, ramp.alpha()) << c.start << " to " << c.dst << " after " << c.steps;
        EXPECT_EQ(c.finished, ramp.finished()) << c.start << " to " << c.dst << " after " << c.steps;
    }
}

} // namespace

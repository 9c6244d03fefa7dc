// The mover reaches its goal from either side without passing it.
#include "game/minigames/frame/accel_mover.h"

#include <gtest/gtest.h>

#include <cmath>

namespace minigames = korvo::game::minigames;

namespace {

TEST(AccelMover, ReachesTheGoalWithoutOvershoot)
{
    struct Case {
        const char* what;
        float start, goal, speed, speed_max, accel, path;
    };
    const std::vector<Case> cases = {
        {"forward", 0, 100, 0, 200, 400, 20},
        {"backward", 100, -50, 0, 200, -400, 20},
        {"starting fast", 0, 10, 300, 300, 100, 5},
        {"progress bar", 0, 1, 0, 1, 2, 0.25f},
        {"already there", 5, 5, 0, 10, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        minigames::AccelMover mover;
        mover.init(c.speed, c.speed_max, c.accel, c.path);
        float x = c.start;
        // Makes a distance past the goal positive in either direction: for the move from 100 down
        // to -50 side is -1, so a step to -51 would give (-51 + 50) * -1 = 1 and fail.
        const float side = c.goal >= c.start ? 1.0f : -1.0f;
        int steps = 0;
        // The exact comparison asks the mover to land on the goal value itself, since coming close
        // is not enough. The step limit turns an endless approach into a failure.
        while (x != c.goal && steps < 100000) {
            const float next = mover.update(0.01f, x, c.goal);
            EXPECT_LE((next - c.goal) * side, 0.0f) << "passed the goal at step " << steps;
            EXPECT_LE(std::fabs(mover.speed()), c.speed_max + 1e-3f);
            x = next;
            ++steps;
        }
        EXPECT_EQ(x, c.goal);
        EXPECT_LT(steps, 100000);
    }
}

TEST(AccelMover, BrakeStopsTheTopSpeedWithinThePath)
{
    minigames::AccelMover mover;
    mover.init(0, 10, -3, 2);
    // The size is speed_max squared over twice the path, 100 / (2 * 2) = 25, with the sign of
    // accel; zero accel gives zero.
    EXPECT_FLOAT_EQ(mover.brake(), -25.0f);
    mover.init(0, 10, 0, 2);
    EXPECT_FLOAT_EQ(mover.brake(), 0.0f);
}

} // namespace

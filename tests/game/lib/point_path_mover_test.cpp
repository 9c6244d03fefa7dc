// The point-path mover: random points inside the area and away from its edges, paths
// timed by their length, renewal, and the last leg to a target.
#include "game/lib/point_path_mover.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lib = korvo::game::lib;
using korvo::math::Point2F;

namespace {

TEST(PointPathMover, RandomPointsStayInsideWithTheirMargins)
{
    korvo::Random random(99);
    lib::PointPathMover mover(1.0f / 60, &random);
    EXPECT_EQ(Point2F(0, 0), mover.random_point(10, 10)) << "no area yet";

    mover.set_area(100, 50, 160, 450); // 60 wide, 400 high
    for (int i = 0; i < 500; ++i) {
        const Point2F p = mover.random_point(100, 50);
        EXPECT_EQ(130.f, p.x) << "too wide for the sprite: the middle";
        EXPECT_GE(p.y, 75.f);
        EXPECT_LE(p.y, 425.f);
    }
    // A turned area: points keep inside the parallelogram.
    mover.set_area({0, 0}, {100, 100}, {0, 200}, {-100, 100});
    for (int i = 0; i < 500; ++i) {
        const Point2F p = mover.random_point(0, 0);
        const float along1 = (p.x + p.y) / std::sqrt(2.f), along2 = (p.y - p.x) / std::sqrt(2.f);
        EXPECT_GE(along1, -1e-3f);
        EXPECT_LE(along1, 141.43f);
        EXPECT_GE(along2, -1e-3f);
        EXPECT_LE(along2, 141.43f);
    }
}

TEST(PointPathMover, MovesAtItsSpeedAlongPathsTimedByLength)
{
    korvo::Random random(5);
    lib::PointPathMover mover(1.0f / 60, &random);
    mover.set_area(0, 0, 1024, 768);
    mover.set_position({512, 384});
    mover.set_speed(200, 6);
    mover.update(1.0f / 60);
    const auto& keys = mover.path().keys();
    ASSERT_EQ(6u, keys.size());
    EXPECT_EQ(Point2F(512, 384), keys[0].value);
    for (std::size_t k = 1; k < keys.size(); ++k) {
        const float chord = korvo::math::length(keys[k].value - keys[k - 1].value);
        const float segment = keys[k].time - keys[k - 1].time;
        EXPECT_GE(segment, chord * 0.999f) << "a curve is no shorter than its chord";
        EXPECT_LE(segment, chord * 3.f + 1.f);
    }
    // Every step covers about speed x dt along the curve; paths are renewed on the way.
    Point2F last = mover.position();
    int renewals = 0;
    float previous_travelled = mover.travelled();
    for (int i = 0; i < 3000; ++i) {
        mover.update(1.0f / 60);
        if (mover.travelled() < previous_travelled)
            ++renewals;
        previous_travelled = mover.travelled();
        const float step = korvo::math::length(mover.position() - last);
        // The key times follow the curve's length, the speed inside a segment only roughly.
        EXPECT_LE(step, 200.f / 60 * 2.5f) << i;
        EXPECT_GE(mover.position().x, -300.f);
        last = mover.position();
    }
    EXPECT_GT(renewals, 0);
    EXPECT_FALSE(mover.finished());
}

TEST(PointPathMover, WithoutAnAreaOrWithOnePointItStays)
{
    lib::PointPathMover lost(0.02f);
    lost.set_position({300, 40});
    lost.set_speed(50, 3);
    for (int i = 0; i < 400; ++i)
        lost.update(0.05f);
    // Every random waypoint is (0, 0): it ends within a step of it and stays.
    const Point2F there = lost.position();
    EXPECT_LE(korvo::math::length(there), 2.5f + 1e-3f);
    lost.update(0.05f);
    EXPECT_EQ(there, lost.position());

    lib::PointPathMover still(0.02f);
    still.set_area(0, 0, 100, 100);
    still.set_position({20, 30});
    still.set_speed(50, 1);
    for (int i = 0; i < 10; ++i) {
        still.update(0.05f);
        EXPECT_EQ(1u, still.path().size());
        EXPECT_EQ(Point2F(20, 30), still.position());
        EXPECT_EQ(2.5f, still.travelled()) << "rebuilt on every call";
    }
}

TEST(PointPathMover, TheLastLegReachesTheTarget)
{
    korvo::Random random(3);
    lib::PointPathMover mover(1.0f / 60, &random);
    mover.set_area(0, 0, 800, 600);
    mover.set_position({100, 100});
    mover.set_speed(300, 4);
    for (int i = 0; i < 100; ++i)
        mover.update(1.0f / 60);
    mover.move_to({700, 500});
    EXPECT_TRUE(mover.last_leg());
    EXPECT_EQ(2u, mover.path().size());
    int steps = 0;
    while (!mover.finished() && steps < 10000) {
        mover.update(1.0f / 60);
        ++steps;
    }
    ASSERT_TRUE(mover.finished());
    EXPECT_LT(korvo::math::length(mover.position() - Point2F(700, 500)), 300.f / 60 + 0.01f);
    const Point2F stopped = mover.position();
    mover.update(1.0f / 60);
    EXPECT_EQ(stopped, mover.position()) << "not moved further";
}

} // namespace

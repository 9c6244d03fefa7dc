// Walk collisions: the segment crossing and box, the walls grown into pieces once per
// radius, the box index against a plain search, steps that stop on a wall, slide along
// it, around its end or into a corner, a person that never ends up inside or across a
// wall over many random steps, the sight test, the editing operations and the walls file.
#include "game/minigames/walk/walk_collisions.h"

#include "base/log_capture.h"
#include "data_access/config.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "game/minigames/walk/walk_geometry.h"
#include "k/io/stream.h"
#include "support/temp_dir.h"
#include "support/cheating_switch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace walk = korvo::walk;
using korvo::math::Point2F;
using korvo::math::RectF;
using korvo::math::SegmentF;
using korvo::math::Vector2F;

namespace {

// Radius handed to position_dst and create_obstacles. The expected points below are worked out
// from it: beside a wall at y 50 a person stops at 50 - 5 = 45 or 50 + 5 = 55, so another value
// would shift those tables.
constexpr float person = 5.f;

walk::WalkSegment wall(float x0, float y0, float x1, float y1, std::uint8_t blocks_sight = 1)
{
    return walk::WalkSegment{SegmentF{{x0, y0}, {x1, y1}}, blocks_sight};
}

// Walls keep the order of the list, so the tests can address them by index. No pieces are built
// here, and the result already counts as changed because add_segment was used.
walk::WalkCollisions with_walls(const std::vector<walk::WalkSegment>& walls)
{
    walk::WalkCollisions collisions;
    for (const walk::WalkSegment& w : walls)
        collisions.add_segment(w);
    return collisions;
}

float distance_to(const SegmentF& s, const Point2F& p) { return korvo::math::length(p - s.closest_point(p)); }

// The tolerance applies to each axis separately, and both checks run even if the first fails, so a
// wrong point is reported in full.
void expect_near(const Point2F& expected, const Point2F& actual, float tolerance, const std::string& what)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
}

TEST(WalkSegments, CrossingIncludesTheEndsButNeverParallels)
{
    struct Case {
        SegmentF a, b;
        bool expected;
        const char* what;
    };
    // The gap of 0.1 in the parted T rules out a crossing test with a tolerance that wide. In the
    // last case the lines would meet at (5, 5), but the first segment ends at (4, 4). Segments on
    // one line count as not crossing even where they share points.
    const Case cases[] = {
        {{{0.f, 0.f}, {10.f, 10.f}}, {{0.f, 10.f}, {10.f, 0.f}}, true, "an X"},
        {{{0.f, 0.f}, {10.f, 0.f}}, {{10.f, 0.f}, {10.f, 10.f}}, true, "touching at an end"},
        {{{0.f, 0.f}, {10.f, 0.f}}, {{5.f, 0.f}, {5.f, 10.f}}, true, "a T"},
        {{{0.f, 0.f}, {10.f, 0.f}}, {{5.f, 0.1f}, {5.f, 10.f}}, false, "a T just apart"},
        {{{0.f, 0.f}, {10.f, 0.f}}, {{0.f, 1.f}, {10.f, 1.f}}, false, "parallel"},
        {{{0.f, 0.f}, {10.f, 0.f}}, {{5.f, 0.f}, {15.f, 0.f}}, false, "overlapping on one line"},
        {{{0.f, 0.f}, {0.f, 10.f}}, {{0.f, 5.f}, {0.f, 15.f}}, false, "overlapping upright"},
        {{{0.f, 0.f}, {0.f, 10.f}}, {{0.f, 15.f}, {0.f, 5.f}}, false, "overlapping upright, one reversed"},
        {{{5.f, 5.f}, {5.f, 5.f}}, {{0.f, 0.f}, {10.f, 10.f}}, false, "a segment of zero length"},
        {{{0.f, 0.f}, {4.f, 4.f}}, {{0.f, 10.f}, {10.f, 0.f}}, false, "short of the other"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, korvo::math::segments_intersect(c.a, c.b)) << c.what;
        // The answer must not depend on which segment comes first, since callers pass a step and a
        // wall in either role.
        EXPECT_EQ(c.expected, korvo::math::segments_intersect(c.b, c.a)) << c.what << ", swapped";
    }
}

TEST(WalkSegments, BoxGrowsByOneEachWay)
{
    // The ends are given in descending order on purpose: the box has to sort them, giving left 2
    // and top 3, then right 6 + 1 and bottom 8 + 1. Thanks to the added one, a level or upright
    // wall, or a point, still has a box with some area.
    EXPECT_EQ(RectF(2.f, 3.f, 7.f, 9.f), (SegmentF{{6.f, 8.f}, {2.f, 3.f}}).box());
    EXPECT_EQ(RectF(2.f, 3.f, 3.f, 4.f), (SegmentF{{2.f, 3.f}, {2.f, 3.f}}).box()) << "a point";
}

TEST(WalkCollisions, WallsGrowOncePerRadius)
{
    // The captured text accumulates over the whole test, so the check that a message is absent has
    // to come before the change of radius that produces it.
    korvo::test::LogCapture log;
    walk::WalkCollisions collisions = with_walls({wall(0, 0, 100, 0), wall(0, 0, 0, 100)});
    collisions.create_obstacles(person);
    ASSERT_EQ(8u, collisions.obstacles().size()) << "two sides and two end circles per wall";
    EXPECT_EQ(8u, collisions.index().size());
    // This is a copy rather than a reference; otherwise the comparison below would set the list
    // against itself. The pieces are held by pointer, so equality means the very same objects and
    // not merely equal ones.
    const auto first = collisions.obstacles();

    collisions.create_obstacles(person);
    EXPECT_EQ(first, collisions.obstacles()) << "the same radius builds nothing";
    EXPECT_EQ(std::string::npos, log.text().find("m_obj_radius_hack == obj_radius"));

    // Changing the radius while pieces exist logs a failed check but still rebuilds. A count of 8
    // rather than 16 shows that the old pieces have left the index.
    collisions.create_obstacles(7.f);
    EXPECT_EQ(7.f, collisions.obstacles_radius());
    EXPECT_EQ(8u, collisions.index().size()) << "the index is built anew";
    EXPECT_NE(std::string::npos, log.text().find("m_obstacles.empty() || m_obj_radius_hack == obj_radius"));

    // With no length there is no direction to set the two sides off from, so only circles may
    // remain.
    walk::WalkCollisions dot = with_walls({wall(5, 5, 5, 5)});
    dot.create_obstacles(person);
    for (const auto& piece : dot.obstacles())
        EXPECT_EQ(walk::Obstacle::circle_type, piece->type()) << "a wall of zero length is its end circles";
}

TEST(WalkCollisions, IndexFindsWhatAPlainSearchFinds)
{
    // The fixed seed makes a failure repeatable with the same toolchain. The distributions are not
    // specified bit for bit by the standard, so other libraries may lay out other walls; the
    // checks hold for any layout.
    std::mt19937 random(20261231u);
    std::uniform_real_distribution<float> place(-50.f, 400.f), length(-120.f, 120.f);
    walk::WalkCollisions collisions;
    for (int i = 0; i < 60; ++i) {
        const float x = place(random), y = place(random);
        collisions.add_segment(wall(x, y, x + length(random), y + length(random)));
    }
    collisions.create_obstacles(person);
    std::vector<std::pair<const walk::Obstacle*, RectF>> all;
    // Flattens the levels of the index into one list for the plain search. The boxes are those the
    // index stores, so this test judges the lookup and not how the boxes were worked out.
    for (const auto& [height_class, level] : collisions.index().levels())
        for (const auto& [key, entry] : level.entries)
            all.emplace_back(entry.obstacle.get(), entry.box);
    // 60 walls with four pieces each.
    ASSERT_EQ(240u, all.size());

    std::uniform_real_distribution<float> size(0.f, 80.f);
    for (int q = 0; q < 300; ++q) {
        const float x = place(random), y = place(random);
        const RectF query(x, y, x + size(random), y + size(random));
        // A multiset ignores the order of the results but still notices a piece reported twice,
        // which a plain set would hide.
        std::multiset<const walk::Obstacle*> found;
        collisions.index().enum_intersected(query, [&](const std::shared_ptr<walk::Obstacle>& o) { found.insert(o.get()); });
        std::multiset<const walk::Obstacle*> expected;
        // The comparisons are strict, so boxes that merely share an edge do not intersect, and the
        // index has to agree.
        for (const auto& [piece, box] : all)
            if (query.left < box.right && query.right > box.left && query.top < box.bottom &&
                query.bottom > box.top)
                expected.insert(piece);
        EXPECT_EQ(expected, found) << "query " << q;
    }
}

TEST(WalkCollisions, StepsAmongWalls)
{
    const walk::WalkSegment floor = wall(0, 50, 100, 50);
    struct Case {
        std::vector<walk::WalkSegment> walls;
        Point2F from, to, expected;
        const char* what;
    };
    // In the oblique case the step from (20, 30) to (60, 60) reaches y 45 halfway, at x 40, and
    // then slides along to x 60. In the corner the limits are 100 - 5 and 50 - 5, hence (95, 45).
    // The walls at y 50 and 52 are listed both ways round to show that the nearest hit wins, not
    // the first one listed.
    const Case cases[] = {
        {{}, {0.f, 0.f}, {10.f, 3.f}, {10.f, 3.f}, "no walls"},
        {{floor}, {50.f, 10.f}, {60.f, 20.f}, {60.f, 20.f}, "touching nothing"},
        {{floor}, {50.f, 30.f}, {50.f, 60.f}, {50.f, 45.f}, "straight into a wall: stopped a radius off it"},
        {{floor}, {20.f, 30.f}, {60.f, 60.f}, {60.f, 45.f}, "obliquely: slid to the target's foot"},
        {{floor}, {50.f, 70.f}, {30.f, 40.f}, {30.f, 55.f}, "from the other side"},
        {{floor}, {60.f, 30.f}, {120.f, 60.f}, {120.f, 60.f}, "past the wall's end: around it and on"},
        {{floor, wall(100, 50, 100, -50)}, {50.f, 20.f}, {150.f, 70.f}, {95.f, 45.f}, "into a corner"},
        {{floor, wall(0, 52, 100, 52)}, {50.f, 30.f}, {50.f, 80.f}, {50.f, 45.f}, "the nearer of two walls"},
        {{wall(0, 52, 100, 52), floor}, {50.f, 30.f}, {50.f, 80.f}, {50.f, 45.f}, "the same, listed the other way"},
        {{wall(0, 50, 100, 50, 0)}, {50.f, 30.f}, {50.f, 60.f}, {50.f, 45.f}, "a wall that does not hide still blocks"},
    };
    for (const Case& c : cases) {
        walk::WalkCollisions collisions = with_walls(c.walls);
        // Nothing calls create_obstacles beforehand, so position_dst has to deal with walls that
        // have no pieces yet.
        expect_near(c.expected, collisions.position_dst(person, c.from, c.to), 2e-3f, c.what);
    }
}

// What is wrong with a step from one point to another: ending nearer than the radius to
// a wall (less a hair for rounding), or crossing one. A step may slide around a wall's
// end, so the straight line is a proof of crossing only for steps shorter than the
// disc's diameter: both ends lie a radius off every wall, so such a line cannot reach one.
std::string breach(const std::vector<walk::WalkSegment>& walls, const Point2F& from, const Point2F& to)
{
    // The limit comes to 2 * 4.99 = 9.98. The steps aimed for in the random walk are at most about
    // 4.5 long, 3 toward the goal plus a jitter of up to 1.05 on each axis.
    const bool short_step = korvo::math::length(to - from) < 2.f * (person - 0.01f);
    for (std::size_t i = 0; i < walls.size(); ++i) {
        // A person stopped by a wall stands almost exactly a radius from it, so without the slack
        // rounding alone would count as a breach.
        if (distance_to(walls[i].segment, to) < person - 0.01f)
            return "ended inside wall " + std::to_string(i);
        if (short_step && korvo::math::segments_intersect(SegmentF{from, to}, walls[i].segment))
            return "crossed wall " + std::to_string(i);
    }
    // An empty text means the step is fine; the caller tests for that.
    return {};
}

TEST(WalkCollisions, APersonNeverEndsInsideOrAcrossAWall)
{
    std::mt19937 random(7u);
    std::uniform_real_distribution<float> place(0.f, 300.f), length(-80.f, 80.f), stride(-3.5f, 3.5f);
    std::vector<walk::WalkSegment> walls;
    for (int i = 0; i < 25; ++i) {
        const float x = place(random), y = place(random);
        walls.push_back(wall(x, y, x + length(random), y + length(random)));
    }
    walls.push_back(wall(150, 150, 190, 150));
    walls.push_back(wall(190, 150, 190, 110)); // a corner
    walk::WalkCollisions collisions = with_walls(walls);

    // A step that comes back equal to its target counts as moved, any other as blocked. The totals
    // checked at the end keep the test from passing with walkers that never stirred or never met a
    // wall.
    int moved = 0, blocked = 0;
    for (int walker = 0; walker < 40; ++walker) {
        Point2F at(place(random), place(random));
        // A walker placed too near a wall would break the rule before its first step, so it is
        // left out. The margin of 0.1 keeps the start clear of the limit that breach applies.
        if (std::any_of(walls.begin(), walls.end(),
                        [&](const walk::WalkSegment& w) { return distance_to(w.segment, at) < person + 0.1f; }))
            continue;
        // Each walker heads for a goal of its own in short steps, so that it meets walls
        // and slides along them instead of jittering on the spot.
        const Point2F goal(place(random), place(random));
        for (int s = 0; s < 400; ++s) {
            const Vector2F ahead = goal - at;
            const float left = korvo::math::length(ahead);
            // Covers at most 3 units per step and only the remainder when closer. This also avoids
            // dividing by zero once the goal is reached.
            const Vector2F heading = left > 3.f ? ahead * (3.f / left) : ahead;
            const Point2F target = at + heading + Vector2F(stride(random), stride(random)) * 0.3f;
            const Point2F next = collisions.position_dst(person, at, target);
            // This has to precede breach: comparisons with NaN are false, so breach would find
            // nothing wrong with such a point.
            ASSERT_FALSE(std::isnan(next.x) || std::isnan(next.y)) << "walker " << walker << " step " << s;
            const std::string fault = breach(walls, at, next);
            ASSERT_TRUE(fault.empty()) << fault << ": walker " << walker << " step " << s << " from (" << at.x
                                       << ", " << at.y << ") toward (" << target.x << ", " << target.y << ") to ("
                                       << next.x << ", " << next.y << ")";
            (next == target ? moved : blocked) += 1;
            // The next step starts from the returned point, so whatever position_dst returns must
            // also serve as a valid start.
            at = next;
        }
    }
    EXPECT_GT(moved, 1000) << "the walkers got about";
    EXPECT_GT(blocked, 100) << "and met walls";
}

TEST(WalkCollisions, DegenerateWallsAndStepsEndWithoutNaN)
{
    struct Case {
        std::vector<walk::WalkSegment> walls;
        float radius;
        Point2F from, to, expected;
        const char* what;
    };
    // With radius 0 the stopping line is the wall itself, y 50. The post is a circle of radius 5
    // around (50, 50): the target (50, 60) lies outside it and is reached, while (50, 52) lies
    // inside and gives way to the rim point (50, 55). The doubled wall has coinciding pieces, and
    // the slide along one must not be stopped by its twin.
    const Case cases[] = {
        {{wall(0, 50, 100, 50)}, 0.f, {50.f, 30.f}, {50.f, 60.f}, {50.f, 50.f}, "a person of no size stops on the wall"},
        {{wall(0, 50, 100, 50)}, 0.f, {50.f, 50.f}, {50.f, 60.f}, {50.f, 50.f}, "and stays there"},
        {{wall(50, 50, 50, 50)}, person, {50.f, 30.f}, {50.f, 60.f}, {50.f, 60.f},
         "a wall of zero length is a post, slid around to a target behind it"},
        {{wall(50, 50, 50, 50)}, person, {50.f, 30.f}, {50.f, 52.f}, {50.f, 55.f},
         "a target inside it: round to the rim point nearest the target"},
        {{wall(0, 50, 100, 50)}, person, {50.f, 30.f}, {50.f, 30.f}, {50.f, 30.f}, "a step of zero length"},
        {{wall(0, 50, 100, 50), wall(0, 50, 100, 50)}, person, {50.f, 30.f}, {70.f, 60.f}, {70.f, 45.f},
         "a wall drawn twice"},
    };
    for (const Case& c : cases) {
        walk::WalkCollisions collisions = with_walls(c.walls);
        const Point2F at = collisions.position_dst(c.radius, c.from, c.to);
        ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y)) << c.what;
        expect_near(c.expected, at, 2e-3f, c.what);
    }
}

TEST(WalkCollisions, ALongSlideAroundManyWallsIsCutShortAndLogged)
{
    // A ring of short walls: a step into it from the left toward the far right slides
    // from wall to wall, one nesting level each, until the nesting limit stops it.
    std::vector<walk::WalkSegment> ring;
    constexpr int sides = 60;
    const Point2F centre(200.f, 200.f);
    for (int i = 0; i < sides; ++i) {
        // The end angle of one wall is computed just as the start angle of the next, so neighbours
        // share their corner and the ring has no gaps.
        const float a0 = walk::two_pi * static_cast<float>(i) / sides;
        const float a1 = walk::two_pi * static_cast<float>(i + 1) / sides;
        ring.push_back(wall(centre.x + 50.f * std::cos(a0), centre.y + 50.f * std::sin(a0),
                            centre.x + 50.f * std::cos(a1), centre.y + 50.f * std::sin(a1)));
    }
    walk::WalkCollisions collisions = with_walls(ring);
    korvo::test::LogCapture log;
    // The start is 70 left of the centre and the target 100 right of it, so the way round passes
    // about half of the 60 walls, far more than the limit of 10 named in the log. The small
    // offsets in y keep the step from running exactly through the centre.
    const Point2F from(130.f, 201.f), to(300.f, 203.f);
    const Point2F first = collisions.position_dst(person, from, to);
    ASSERT_TRUE(std::isfinite(first.x) && std::isfinite(first.y));
    EXPECT_GE(korvo::math::length(first - centre), 50.f + person - 0.01f) << "still outside the ring";
    EXPECT_NE(std::string::npos, log.text().find("stack_n < 10"));
    // Were a counter left raised by the first call, the second would be cut short sooner and end
    // elsewhere.
    EXPECT_EQ(first, collisions.position_dst(person, from, to)) << "the nesting counters came back down";
}

TEST(WalkCollisions, DebugDrawingShowsTheWallsByKindOnlyWhileCheating)
{
    const walk::WalkCollisions collisions = with_walls({wall(10, 10, 60, 10, 1), wall(10, 30, 60, 30, 0)});
    auto canvas = std::make_shared<fw::MemoryImage>(80, 40);
    // Opaque black differs from both wall colours, so an untouched pixel can be told from a drawn
    // one.
    canvas->Fill(0xFF000000u);
    fw::Graphics graphics(canvas.get());
    collisions.draw_debug(graphics);
    EXPECT_EQ(0xFF000000u, canvas->GetPixel(35, 10)) << "nothing without the developer's switch";

    // The same drawing call is repeated with the switch on, so the difference in pixels comes from
    // the switch alone.
    korvo::test::CheatingSwitch cheating(true);
    collisions.draw_debug(graphics);
    EXPECT_EQ(0xFFFFFFFFu, canvas->GetPixel(35, 10)) << "a wall that hides, in white";
    EXPECT_EQ(0xFF00FF00u, canvas->GetPixel(35, 30)) << "a wall that only blocks walking, in green";
    // This pixel is two away from the wall's end at (10, 10) on both axes, where the line itself
    // does not run.
    EXPECT_EQ(0xFFFFFFFFu, canvas->GetPixel(8, 8)) << "a marker on the end";
    EXPECT_EQ(0xFF000000u, canvas->GetPixel(35, 20));
}

TEST(WalkCollisions, OnlyWallsThatHideBlockSight)
{
    // Sight is tested against the bare walls, with no radius involved. The last line ends at x
    // 190, 10 short of the wall at 200, and so stays clear.
    const walk::WalkCollisions collisions = with_walls({wall(0, 50, 100, 50, 0), wall(200, 0, 200, 100, 1)});
    EXPECT_FALSE(collisions.collision_exists({{50.f, 0.f}, {50.f, 100.f}})) << "through a wall that does not hide";
    EXPECT_TRUE(collisions.collision_exists({{150.f, 50.f}, {250.f, 50.f}}));
    EXPECT_FALSE(collisions.collision_exists({{150.f, 50.f}, {190.f, 50.f}}));
}

TEST(WalkCollisions, EditingMarksTheWallsChangedAndDropsThePieces)
{
    korvo::test::LogCapture log;
    walk::WalkCollisions collisions = with_walls({wall(0, 0, 1, 1), wall(2, 2, 3, 3), wall(4, 4, 5, 5)});
    EXPECT_TRUE(collisions.changed());
    // Removal does not keep the order: wall 2 moves to index 0 while wall 1 stays put. An index
    // held for the last wall is therefore stale afterwards.
    collisions.remove_segment(0);
    ASSERT_EQ(2u, collisions.segments().size());
    EXPECT_EQ(wall(4, 4, 5, 5), collisions.segments()[0]) << "the last wall takes the removed one's place";
    EXPECT_EQ(wall(2, 2, 3, 3), collisions.segments()[1]);

    // The pieces have to exist first, or the checks that they are kept and then dropped would show
    // nothing.
    collisions.create_obstacles(person);
    collisions.set_segment(1, wall(2, 2, 3, 3));
    EXPECT_FALSE(collisions.obstacles().empty()) << "setting the same wall changes nothing";
    collisions.set_segment(1, wall(2, 2, 3, 3, 0));
    EXPECT_TRUE(collisions.obstacles().empty()) << "the flag alone is a change";
    // A radius of -1 stands for having no pieces, a value no real person's radius can equal.
    EXPECT_EQ(-1.f, collisions.obstacles_radius());
    EXPECT_EQ(0, collisions.segments()[1].blocks_sight);

    // Two walls remain, so index 2, equal to the size, is already out of range just as 5 is. Both
    // calls leave the list alone and log the failed check.
    collisions.remove_segment(5);
    collisions.set_segment(2, wall(0, 0, 0, 0));
    EXPECT_EQ(2u, collisions.segments().size()) << "indexes past the end are refused";
    EXPECT_NE(std::string::npos, log.text().find("index < m_segments.size()"));
}

class WalkObstaclesFile : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    // A file in the stream format with the given body after the header.
    void write_raw(const std::string& file, const std::function<void(korvo::io::OStream&)>& body) const
    {
        korvo::io::OFStream out;
        // A failed assertion here leaves only this helper; the calling test carries on.
        ASSERT_TRUE(out.open(file));
        body(out);
        // Closing before the return makes sure the whole file is on disk when the test reads it.
        out.close();
    }

    // Writes just the four coordinates, 16 bytes, which both forms of the record share. The
    // leading byte and the flag of the newer form are left to the caller.
    static void write_wall(korvo::io::OStream& out, const SegmentF& s)
    {
        out.write_pod(s.start.x);
        out.write_pod(s.start.y);
        out.write_pod(s.end.x);
        out.write_pod(s.end.y);
    }

    korvo::test::TempDir m_dir;
};

TEST_F(WalkObstaclesFile, BareSegmentsAllBlockSightAndAreSavedInTheNewForm)
{
    const std::string file = path("obstacles.dat");
    write_raw(file, [](korvo::io::OStream& out) {
        // Version 0 has no flag per wall, so each wall read from it must come out with
        // blocks_sight 1.
        out.write_byte(0);
        korvo::io::write_count(out, 2);
        write_wall(out, {{1.f, 2.f}, {3.f, 4.f}});
        write_wall(out, {{5.f, 6.f}, {7.f, 8.f}});
    });
    walk::WalkCollisions collisions;
    ASSERT_TRUE(collisions.read(file));
    ASSERT_EQ(2u, collisions.segments().size());
    EXPECT_EQ(wall(1, 2, 3, 4, 1), collisions.segments()[0]);
    EXPECT_EQ(wall(5, 6, 7, 8, 1), collisions.segments()[1]);
    EXPECT_FALSE(collisions.changed());

    // One flag is cleared so that both values make the trip through the saved file.
    collisions.set_segment(1, wall(5, 6, 7, 8, 0));
    const std::string saved = path("saved.dat");
    collisions.write(saved);
    EXPECT_FALSE(collisions.changed());
    walk::WalkCollisions again;
    ASSERT_TRUE(again.read(saved));
    EXPECT_EQ(collisions.segments(), again.segments());

    std::ifstream raw(saved, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 1u + 4u + 2u * 18u);
    // The body is found by counting back from the end, so the length of the header need not be
    // known. It takes one byte for the version, four for the count and 18 per wall: a leading
    // byte, 16 of coordinates and the flag. The size is asserted first because this unsigned
    // subtraction would wrap on a short file.
    const std::size_t body = bytes.size() - (1u + 4u + 2u * 18u);
    EXPECT_EQ(1, bytes[body]) << "the version";
    EXPECT_EQ(2, bytes[body + 1]) << "the count";
    EXPECT_EQ(0, bytes[body + 5]) << "the first wall's leading byte";
    EXPECT_EQ(1, bytes[body + 5 + 17]) << "the first wall's flag, last byte of its record";
    EXPECT_EQ(0, bytes[body + 5 + 18 + 17]) << "the second wall's flag";
}

TEST_F(WalkObstaclesFile, AMissingOrDamagedFileKeepsTheWalls)
{
    korvo::test::LogCapture log;
    walk::WalkCollisions collisions = with_walls({wall(1, 1, 2, 2)});
    EXPECT_FALSE(collisions.read(path("missing.dat")));
    EXPECT_EQ(1u, collisions.segments().size());
    EXPECT_TRUE(collisions.changed()) << "nothing was read";

    const std::string file = path("cut.dat");
    // The count promises three walls, but the data ends inside the first, just before its flag.
    // The old wall must survive whole, with no part of the new list mixed in.
    write_raw(file, [](korvo::io::OStream& out) {
        out.write_byte(1);
        korvo::io::write_count(out, 3);
        out.write_byte(0);
        write_wall(out, {{9.f, 9.f}, {8.f, 8.f}});
    });
    collisions.read(file);
    ASSERT_EQ(1u, collisions.segments().size()) << "a cut list is not taken";
    EXPECT_EQ(wall(1, 1, 2, 2), collisions.segments()[0]);
    EXPECT_NE(std::string::npos, log.text().find("damaged"));
}

} // namespace

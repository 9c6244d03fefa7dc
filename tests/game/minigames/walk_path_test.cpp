// Walk paths against obstacle pieces: a straight step against a grown wall side and an
// end circle, an arc around a corner against a wall side and another circle, each at its
// tolerance and just past it; the pieces' boxes, the ways along them and whether they
// leave room to start along a path.
#include "game/minigames/walk/walk_geometry.h"
#include "game/minigames/walk/walk_obstacle.h"
#include "game/minigames/walk/walk_path.h"

#include "base/log_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace walk = korvo::walk;
using korvo::math::CircleF;
using korvo::math::Point2F;
using korvo::math::RectF;
using korvo::math::SegmentF;
using korvo::math::Vector2F;

namespace {

// Checks how walking paths are stopped by obstacle pieces and led along them. intersect reports
// whether a piece blocks a path and, for walls and circles, pulls the path's end back to the
// contact while the start stays put. path_along gives the way onward from a contact, with a flag
// that tells whether it ends at the obstacle's point nearest to the target. allows_path asks
// whether a path may start at a contact, without changing it. Because intersect modifies its path,
// the tables build a new one per case. This radius is also the depth of wall_side's blocked band.
constexpr float person = 5.f;

// The first segment is the piece that gets cut, the second the line kept for the grazing test
// against circles. For a whole step they are the same.
walk::PathSegment step(Point2F from, Point2F to) { return walk::PathSegment({from, to}, {from, to}); }

// The side of a wall along y = 10 from x = 0 to 100 whose blocked band lies below it
// (toward +y), as deep as the person's radius.
const walk::ObstacleSegment wall_side({{0.f, 10.f}, {100.f, 10.f}}, {0.f, -1.f});

TEST(WalkPathSegment, AgainstAWallSide)
{
    struct Case {
        Point2F from, to;
        bool cut;
        Point2F end;
        const char* what;
    };
    // The band spans y from 10 to 15, and movement toward +y is what it blocks, so a step from
    // behind passes out freely. A start at 14.9985 is 0.0015 from the far edge, more than the
    // tolerance of 0.001, and is held; 14.9995 is 0.0005 from it and is let out. The same
    // tolerance applies at the side's ends: x = 0.0005 passes and x = 0.002 is cut. The oblique
    // step is halfway through at y = 10, hence x = 30.
    const Case cases[] = {
        {{50.f, 0.f}, {50.f, 20.f}, true, {50.f, 10.f}, "straight through: stopped on the side"},
        {{20.f, 0.f}, {40.f, 20.f}, true, {30.f, 10.f}, "obliquely through"},
        {{50.f, 10.f}, {50.f, 20.f}, true, {50.f, 10.f}, "from on the side into it: cut to nothing"},
        {{10.f, 10.f}, {90.f, 10.f}, false, {90.f, 10.f}, "along the side"},
        {{50.f, 10.f}, {50.f, 0.f}, false, {50.f, 0.f}, "from on the side away from it"},
        {{50.f, 0.f}, {50.f, 9.99f}, false, {50.f, 9.99f}, "short of the side"},
        {{50.f, 0.f}, {50.f, 10.f}, false, {50.f, 10.f}, "ending on the side"},
        {{50.f, 12.f}, {50.f, 30.f}, true, {50.f, 12.f}, "from inside the band"},
        {{50.f, 14.9985f}, {50.f, 30.f}, true, {50.f, 14.9985f}, "inside the band by more than the tolerance"},
        {{50.f, 14.9995f}, {50.f, 30.f}, false, {50.f, 30.f}, "in the band's last thousandth: let out"},
        {{50.f, 20.f}, {50.f, 0.f}, false, {50.f, 0.f}, "from behind the band, moving out"},
        {{0.f, 0.f}, {0.f, 20.f}, false, {0.f, 20.f}, "through the side's very end: the end circle's contact"},
        {{0.0005f, 0.f}, {0.0005f, 20.f}, false, {0.0005f, 20.f}, "within the tolerance of the end"},
        {{0.002f, 0.f}, {0.002f, 20.f}, true, {0.002f, 10.f}, "just past the tolerance of the end"},
        {{-5.f, 0.f}, {-5.f, 20.f}, false, {-5.f, 20.f}, "beside the side"},
        {{50.f, 0.f}, {50.f, 0.f}, false, {50.f, 0.f}, "a step of zero length"},
    };
    for (const Case& c : cases) {
        walk::PathSegment path = step(c.from, c.to);
        EXPECT_EQ(c.cut, path.intersect(wall_side, person)) << c.what;
        EXPECT_NEAR(c.end.x, path.end().x, 1e-4f) << c.what;
        EXPECT_NEAR(c.end.y, path.end().y, 1e-4f) << c.what;
        // A cut moves the end alone; the start is where the walker already stands.
        EXPECT_EQ(c.from, path.start()) << c.what;
    }
}

TEST(WalkPathSegment, AgainstAnEndCircle)
{
    // The radius already includes the person's: a step through the centre stops 10 away from it,
    // not 15, although person is passed along.
    const walk::ObstacleCircle end_circle(CircleF(0.f, 0.f, 10.f));
    struct Case {
        Point2F from, to;
        bool cut;
        Point2F end;
        const char* what;
    };
    // At y = 6 the rim is met at x = -sqrt(100 - 36) = -8. A line passing 9.9995 from the centre
    // dips 0.0005 into the circle, within the tolerance of 0.001, while 9.998 dips 0.002 and is
    // cut at -sqrt(100 - 99.96), about -0.2. From inside, the direction decides: inward is cut to
    // nothing, outward is let go so that a walker can get out.
    const Case cases[] = {
        {{-20.f, 0.f}, {20.f, 0.f}, true, {-10.f, 0.f}, "through the centre: stopped on the rim"},
        {{-20.f, 6.f}, {0.f, 6.f}, true, {-8.f, 6.f}, "off the centre"},
        {{-20.f, 9.9995f}, {20.f, 9.9995f}, false, {20.f, 9.9995f}, "grazing within the tolerance"},
        {{-20.f, 9.998f}, {20.f, 9.998f}, true, {-0.2f, 9.998f}, "grazing just past the tolerance"},
        {{-10.0005f, 0.f}, {0.f, 0.f}, true, {-10.0005f, 0.f}, "from just outside the rim inward"},
        {{-5.f, 0.f}, {5.f, 0.f}, true, {-5.f, 0.f}, "from inside inward"},
        {{-5.f, 0.f}, {-20.f, 0.f}, false, {-20.f, 0.f}, "from inside outward"},
        {{-20.f, 0.f}, {-15.f, 0.f}, false, {-15.f, 0.f}, "short of the circle"},
        {{20.f, 0.f}, {30.f, 0.f}, false, {30.f, 0.f}, "away from it"},
        {{-20.f, 0.f}, {-20.f, 0.f}, false, {-20.f, 0.f}, "a step of zero length"},
    };
    for (const Case& c : cases) {
        walk::PathSegment path = step(c.from, c.to);
        EXPECT_EQ(c.cut, path.intersect(end_circle, person)) << c.what;
        // Near grazing, x reacts strongly to small errors: moving y from 9.998 to 9.999 shifts the
        // contact from -0.2 to about -0.14. The steps are horizontal, so y must stay as it was and
        // gets the tighter bound.
        EXPECT_NEAR(c.end.x, path.end().x, 0.05f) << c.what;
        EXPECT_NEAR(c.end.y, path.end().y, 1e-4f) << c.what;
    }

    // A line through the centre has distance 0, which is not less than the radius 0, so the
    // grazing rule alone would let it pass. This case needs its own treatment.
    walk::PathSegment through_point = step({-20.f, 0.f}, {20.f, 0.f});
    EXPECT_TRUE(through_point.intersect(walk::ObstacleCircle(CircleF(0.f, 0.f, 0.f)), person))
        << "a circle of radius zero still stops a step through it";
    EXPECT_EQ(Point2F(0.f, 0.f), through_point.end());
}

TEST(WalkPathSegment, ALineKeptFromTheWholeStepDecidesTheGrazing)
{
    // A piece of a slide along a wall: the current piece is short, the line is the wall.
    const walk::ObstacleCircle end_circle(CircleF(0.f, 0.f, 10.f));
    // The kept line passes at distance 10, equal to the radius, and therefore counts as grazing.
    // Cuts can shorten the first segment, but the answer must not depend on how much of it is
    // left.
    walk::PathSegment slide({{-20.f, 10.f}, {-5.f, 10.f}}, {{-100.f, 10.f}, {100.f, 10.f}});
    EXPECT_FALSE(slide.intersect(end_circle, person)) << "a slide tangent to the circle passes";
}

TEST(WalkPathCircleArc, AgainstAnotherCircle)
{
    const CircleF corner(0.f, 0.f, 10.f);
    const walk::ObstacleCircle other(CircleF(0.f, 10.f, 3.f));
    // Subtracting x^2 + (y - 10)^2 = 9 from x^2 + y^2 = 100 leaves 20y - 100 = 91, so y = 9.55 and
    // x is about 2.97 on either side.
    const float meet_y = 191.f / 20.f;
    const float meet_x = std::sqrt(100.f - meet_y * meet_y);

    // The arguments are the circle, the start, the end and the direction of setting off. The
    // direction is needed because two arcs join the same ends; toward +y this one reaches the
    // other circle long before its end.
    walk::PathCircleArc forward(corner, {10.f, 0.f}, {0.f, -10.f}, {0.f, 1.f});
    EXPECT_TRUE(forward.intersect(other, person));
    EXPECT_NEAR(meet_x, forward.end().x, 1e-3f);
    EXPECT_NEAR(meet_y, forward.end().y, 1e-3f);

    // Going the other way round, the arc would meet the other circle at (-2.97, 9.55). It stops at
    // (-10, 0.05) before that, whereas the next one runs on to x = -1 and is cut there.
    walk::PathCircleArc backward(corner, {10.f, 0.f}, {-10.f, 0.05f}, {0.f, -1.f});
    EXPECT_FALSE(backward.intersect(other, person)) << "the arc ends before it reaches the other circle";
    walk::PathCircleArc backward_far(corner, {10.f, 0.f}, {-1.f, std::sqrt(99.f)}, {0.f, -1.f});
    EXPECT_TRUE(backward_far.intersect(other, person));
    EXPECT_NEAR(-meet_x, backward_far.end().x, 1e-3f);

    // Identical circles have no separate meeting points, and a walker on the rim must be able to
    // go around it.
    walk::PathCircleArc itself(corner, {10.f, 0.f}, {0.f, -10.f}, {0.f, 1.f});
    EXPECT_FALSE(itself.intersect(walk::ObstacleCircle(corner), person)) << "an arc never blocks itself";

    // The start lies on the corner's rim, 0.5 in x past the meeting point, about 2.5 from the
    // other centre and so inside its radius of 3. Setting off toward -x brings it closer still.
    walk::PathCircleArc from_inside(corner, {meet_x - 0.5f, std::sqrt(100.f - (meet_x - 0.5f) * (meet_x - 0.5f))},
                                    {-10.f, 0.f}, {-1.f, 0.f});
    EXPECT_TRUE(from_inside.intersect(other, person)) << "starting inside, moving in";
    EXPECT_EQ(from_inside.start(), from_inside.end());
    // Reusing the start works because the cut above moved the end alone. From the same point the
    // distance to the other centre now grows, so the arc is free.
    walk::PathCircleArc leaving(corner, from_inside.start(), {10.f, 0.f}, {1.f, 0.f});
    EXPECT_FALSE(leaving.intersect(other, person)) << "starting inside, moving out";
}

TEST(WalkPathCircleArc, AgainstAWallSide)
{
    const CircleF corner(0.f, 0.f, 10.f);
    // A side along y = 5 whose band 5 < y < 7 blocks an arc running down the right side.
    const walk::ObstacleSegment side({{-20.f, 5.f}, {20.f, 5.f}}, {0.f, -1.f});
    // Smaller than person, because the band is as deep as the radius passed in: 2 gives the band
    // from 5 to 7.
    const float radius = 2.f;

    walk::PathCircleArc down(corner, {10.f, 0.f}, {-10.f, 0.01f}, {0.f, 1.f});
    EXPECT_TRUE(down.intersect(side, radius));
    // The rim reaches y = 5 at x = sqrt(100 - 25), about 8.66, and the arc must stop at this first
    // contact on its way toward +y.
    EXPECT_NEAR(std::sqrt(75.f), down.end().x, 1e-3f);
    EXPECT_NEAR(5.f, down.end().y, 1e-3f);

    // The point (8, 6) lies on the rim, as 64 + 36 = 100, and inside the band. The direction (-6,
    // 8) is the tangent there and leads further toward +y, so the arc is cut to nothing.
    walk::PathCircleArc in_band(corner, {8.f, 6.f}, {-10.f, 0.01f}, {-6.f, 8.f});
    EXPECT_TRUE(in_band.intersect(side, radius)) << "starting inside the band";
    EXPECT_EQ(in_band.start(), in_band.end());

    // Toward -y this arc stays at y = 0 or below until its end, so it cannot reach the side at y =
    // 5.
    walk::PathCircleArc up(corner, {10.f, 0.f}, {-10.f, -0.01f}, {0.f, -1.f});
    EXPECT_FALSE(up.intersect(side, radius)) << "running away from the side";

    const walk::ObstacleSegment far_side({{-20.f, 15.f}, {20.f, 15.f}}, {0.f, -1.f});
    walk::PathCircleArc clear(corner, {10.f, 0.f}, {-10.f, 0.01f}, {0.f, 1.f});
    EXPECT_FALSE(clear.intersect(far_side, radius)) << "a side beyond the circle";
    EXPECT_EQ(Point2F(-10.f, 0.01f), clear.end());

    // The height would fit, but the side starts at x = 30 and the circle reaches no further than x
    // = 10.
    const walk::ObstacleSegment short_side({{30.f, 5.f}, {40.f, 5.f}}, {0.f, -1.f});
    walk::PathCircleArc beside(corner, {10.f, 0.f}, {-10.f, 0.01f}, {0.f, 1.f});
    EXPECT_FALSE(beside.intersect(short_side, radius)) << "a side off to the right";
}

TEST(WalkPath, BoxesOfPathsAndPieces)
{
    // The box grows on its right and bottom edges: the ends span 2 to 6 and 3 to 4, and the result
    // is 2 to 7 and 3 to 5.
    EXPECT_EQ(RectF(2.f, 3.f, 7.f, 5.f), step({6.f, 3.f}, {2.f, 4.f}).box()) << "a step's box grows by one";
    // An arc reports the box of its full circle, not of the quarter it covers, and without the
    // extra one.
    EXPECT_EQ(RectF(-3.f, 1.f, 3.f, 7.f),
              walk::PathCircleArc(CircleF(0.f, 4.f, 3.f), {3.f, 4.f}, {0.f, 7.f}, {0.f, 1.f}).box());
    // The large argument shows that the person's radius is not added to a circle's box.
    EXPECT_EQ(RectF(-3.f, 1.f, 3.f, 7.f), walk::ObstacleCircle(CircleF(0.f, 4.f, 3.f)).box(100.f))
        << "the circle is grown already";
    // The bottom is 10 + 5 for the band plus 1, the right edge 100 + 1.
    EXPECT_EQ(RectF(0.f, 10.f, 101.f, 16.f), wall_side.box(person)) << "the side and its band";
}

TEST(WalkPath, EmptyBelowTheTouchDistance)
{
    // Length decides, with the limit at 0.001: a path need not have equal ends to count as empty.
    EXPECT_TRUE(step({1.f, 1.f}, {1.f, 1.0009f}).empty());
    EXPECT_FALSE(step({1.f, 1.f}, {1.f, 1.0011f}).empty());
}

// Reports a type value that intersect does not handle, to reach its fallback. The other overrides
// return default values, as the test does not depend on them.
class UnknownObstacle : public walk::Obstacle {
public:
    std::int32_t type() const override { return 7; }
    walk::PathAlong path_along(const Point2F&, const Point2F&, float) const override { return {}; }
    RectF box(float) const override { return {}; }
};

TEST(WalkPath, AnUnknownObstacleIsLoggedAndBlocks)
{
    // The capture has to exist before the call, or the message would be logged unseen.
    korvo::test::LogCapture log;
    walk::PathSegment path = step({0.f, 0.f}, {10.f, 0.f});
    // Passing the base class sends the call through the lookup by type. The temporary lives until
    // the full expression ends, long enough for the call. Callers must heed the result, since the
    // end alone does not show the block.
    EXPECT_TRUE(path.intersect(static_cast<const walk::Obstacle&>(UnknownObstacle()), person));
    EXPECT_EQ(Point2F(10.f, 0.f), path.end()) << "reported, not cut";
    EXPECT_NE(std::string::npos, log.text().find("Path::intersect: unknown obstacle type"));
}

TEST(WalkPath, ClonesKeepTheirKindAndFields)
{
    const walk::PathCircleArc arc(CircleF(1.f, 2.f, 3.f), {4.f, 2.f}, {1.f, 5.f}, {0.f, 1.f});
    std::shared_ptr<walk::Path> copy = walk::clone_path(arc);
    // The clone comes back as a base pointer; the cast fails if the copy lost its derived kind and
    // with it the circle and direction.
    auto* arc_copy = dynamic_cast<walk::PathCircleArc*>(copy.get());
    ASSERT_NE(nullptr, arc_copy);
    EXPECT_EQ(arc.circle(), arc_copy->circle());
    EXPECT_EQ(arc.end(), arc_copy->end());
    EXPECT_EQ(arc.dir(), arc_copy->dir());
    // end() gives write access through the base, so a copy that shared its data with the original
    // would show up in the next check.
    copy->end() = {0.f, 0.f};
    EXPECT_EQ(Point2F(1.f, 5.f), arc.end()) << "cutting the copy leaves the original";
}

TEST(WalkObstacle, WaysAlongAWallSide)
{
    // The target's foot on the side is (60, 10), the side's nearest point to it, so going further
    // along would not help.
    const walk::PathAlong to_middle = wall_side.path_along({30.f, 10.f}, {60.f, 40.f}, person);
    ASSERT_TRUE(to_middle.path);
    EXPECT_NEAR(60.f, to_middle.path->end().x, 1e-4f) << "up to the target's foot";
    EXPECT_EQ(10.f, to_middle.path->end().y);
    EXPECT_TRUE(to_middle.ends_at_nearest);

    // The foot would be at x = 160, beyond the side, so the way is clamped to x = 100. The false
    // flag tells running out of side from arriving at the foot.
    const walk::PathAlong past_end = wall_side.path_along({30.f, 10.f}, {160.f, 40.f}, person);
    EXPECT_EQ(Point2F(100.f, 10.f), past_end.path->end()) << "up to the side's end";
    EXPECT_FALSE(past_end.ends_at_nearest);
    auto* slide = dynamic_cast<walk::PathSegment*>(past_end.path.get());
    ASSERT_NE(nullptr, slide);
    // The slide keeps the whole side as its line, not the part from 30 to 100; the grazing test
    // against the circles at the side's ends relies on that.
    EXPECT_EQ(wall_side.segment(), slide->line());
}

TEST(WalkObstacle, WaysAroundAnEndCircle)
{
    const walk::ObstacleCircle end_circle(CircleF(0.f, 0.f, 10.f));
    const Point2F contact(-10.f, 0.f);

    const walk::PathAlong to_centre = end_circle.path_along(contact, {0.f, 0.f}, person);
    EXPECT_TRUE(to_centre.path->empty()) << "toward the centre: standing still";
    EXPECT_TRUE(to_centre.ends_at_nearest);

    // The ray from the centre through (0, 5) leaves the circle at (0, 10), the rim's nearest point
    // to the target, a quarter turn from the contact.
    const walk::PathAlong to_inside = end_circle.path_along(contact, {0.f, 5.f}, person);
    EXPECT_NEAR(0.f, to_inside.path->end().x, 1e-4f);
    EXPECT_NEAR(10.f, to_inside.path->end().y, 1e-4f) << "to where the ray to the target leaves";
    EXPECT_TRUE(to_inside.ends_at_nearest);

    // The line from the centre to the target passes x = -10 at y = -0.5. The contact at y = 0 lies
    // on its +y side, so the way round goes through +y.
    const walk::PathAlong to_outside = end_circle.path_along(contact, {20.f, 1.f}, person);
    EXPECT_FALSE(to_outside.ends_at_nearest);
    const Point2F leave = to_outside.path->end();
    EXPECT_NEAR(10.f, korvo::math::length(leave), 1e-3f) << "on the circle";
    EXPECT_GT(leave.y, 0.f) << "around the side the contact lies on";
    auto* arc = dynamic_cast<walk::PathCircleArc*>(to_outside.path.get());
    ASSERT_NE(nullptr, arc);
    EXPECT_GT(arc->dir().y, 0.f) << "setting off toward that side";

    // The contact is already the rim's nearest point to the target, and the way there leads
    // straight off the circle. The path is empty as in the case toward the centre, so the flag is
    // what tells the two apart.
    const walk::PathAlong already_closer = end_circle.path_along(contact, {-30.f, 0.f}, person);
    EXPECT_TRUE(already_closer.path->empty());
    EXPECT_FALSE(already_closer.ends_at_nearest);
}

TEST(WalkObstacle, AllowsAPathThatLeavesIt)
{
    EXPECT_TRUE(wall_side.allows_path(step({50.f, 10.f}, {50.f, 0.f}), person)) << "away";
    EXPECT_TRUE(wall_side.allows_path(step({50.f, 10.f}, {80.f, 10.f}), person)) << "along";
    EXPECT_FALSE(wall_side.allows_path(step({50.f, 10.f}, {60.f, 20.f}), person)) << "back in";
    const walk::PathSegment probe = step({50.f, 10.f}, {60.f, 20.f});
    // Called for its side effects alone, the result being checked above. An intersect on the probe
    // itself would have pulled its end back to (50, 10).
    wall_side.allows_path(probe, person);
    EXPECT_EQ(Point2F(60.f, 20.f), probe.end()) << "the question cuts a copy";
}

} // namespace

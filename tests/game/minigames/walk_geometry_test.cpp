// Walk plane geometry: the tolerances of the squared-distance tests, the meeting points
// of circles with circles, lines and segments, the approach points of a circle, the
// centred arc's membership test and the blocked pieces of a circle inside a band.
#include "game/minigames/walk/walk_geometry.h"

#include "k/math/range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace walk = korvo::walk;
using korvo::math::CircleF;
using korvo::math::Line2F;
using korvo::math::Point2F;
using korvo::math::SegmentF;
using korvo::math::Vector2F;

namespace {

// Exercises the walk plane's geometry helpers with tables of hand-worked cases and a few single
// calls. Most tests stand alone: they build their inputs, call one function and compare counts,
// points or flags. The circle-circle test lets on_circle judge the points, so it does not fix
// their order, while the line and segment tests do fix it. The centred arc tests build their arcs
// with quarter and their probe vectors with at_degrees, both on the same circle of radius 10. The
// band test carries one vector through several calls, so the order of its steps matters.
bool on_circle(const CircleF& c, const Point2F& p, float tolerance = 0.001f)
{
    return std::fabs(korvo::math::length(p - c.centre) - c.radius) <= tolerance;
}

TEST(WalkGeometry, EqualWithEpsilonIsInclusiveAtBothBounds)
{
    struct Case {
        Vector2F v;
        float r, e;
        bool expected;
        const char* what;
    };
    // The vector has length 5, and a case holds when 5 lies in [r - e, r + e]: radius 5.5 gives
    // [5, 6] and 4.5 gives [4, 5], while 5.6 gives [5.1, 6.1]. The numbers in the two bound cases
    // are exact in binary, so rounding cannot decide them.
    const Case cases[] = {
        {{3.f, 4.f}, 5.f, 0.f, true, "exact length"},
        {{3.f, 4.f}, 5.5f, 0.5f, true, "at the lower bound"},
        {{3.f, 4.f}, 4.5f, 0.5f, true, "at the upper bound"},
        {{3.f, 4.f}, 5.6f, 0.5f, false, "short by more than epsilon"},
        {{3.f, 4.f}, 4.4f, 0.5f, false, "long by more than epsilon"},
        {{0.f, 0.f}, 0.f, 0.f, true, "zero vector of radius zero"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, walk::equal_with_epsilon(c.v, c.r, c.e)) << c.what;
}

TEST(WalkGeometry, SetLengthScalesAndLeavesTheZeroVectorAlone)
{
    Vector2F v(3.f, 4.f);
    // The vector is changed in place: its length is 5, so both components are doubled.
    walk::set_length(v, 10.f);
    EXPECT_FLOAT_EQ(6.f, v.x);
    EXPECT_FLOAT_EQ(8.f, v.y);
    Vector2F zero;
    // Plain scaling would multiply 0 by 10 / 0 and give NaN, so this input must be left as it is.
    walk::set_length(zero, 10.f);
    EXPECT_EQ(Vector2F(), zero) << "no direction to scale: no NaN either";
}

TEST(WalkGeometry, QuadraticRootsIncludingTheNegativeDiscriminantAndTheLinearCase)
{
    // The discriminant is 9 - 8 = 1, so the roots are (3 + 1) / 2 and (3 - 1) / 2, and the larger
    // one comes first here.
    const walk::QuadraticRoots two = walk::solve_quadratic(1.f, -3.f, 2.f);
    ASSERT_EQ(2, two.count);
    EXPECT_FLOAT_EQ(2.f, two.roots[0]);
    EXPECT_FLOAT_EQ(1.f, two.roots[1]);

    // The discriminant is 4 - 20 = -16 and the vertex is -2 / 2 = -1. A count of 1 therefore does
    // not prove that a real root exists.
    const walk::QuadraticRoots none_real = walk::solve_quadratic(1.f, 2.f, 5.f);
    ASSERT_EQ(1, none_real.count) << "a negative discriminant still gives the vertex";
    EXPECT_FLOAT_EQ(-1.f, none_real.roots[0]);

    // With a zero leading coefficient the usual formula would divide by zero; what is left, 2x - 4
    // = 0, gives 2.
    const walk::QuadraticRoots linear = walk::solve_quadratic(0.f, 2.f, -4.f);
    ASSERT_EQ(1, linear.count);
    EXPECT_FLOAT_EQ(2.f, linear.roots[0]);
    EXPECT_EQ(0, walk::solve_quadratic(0.f, 0.f, 1.f).count) << "no equation at all";
}

TEST(WalkGeometry, CirclesIntersectWhenTheirRimsMeet)
{
    struct Case {
        CircleF a, b;
        bool expected;
        const char* what;
    };
    // Rims meet when the centre distance lies between the difference and the sum of the radii,
    // both included. For radii 5 and 2 that is 3 to 7, so a distance of 1 fails and 3 just passes.
    const Case cases[] = {
        {{0.f, 0.f, 5.f}, {8.f, 0.f, 5.f}, true, "overlapping"},
        {{0.f, 0.f, 5.f}, {10.f, 0.f, 5.f}, true, "touching from outside"},
        {{0.f, 0.f, 5.f}, {10.5f, 0.f, 5.f}, false, "apart"},
        {{0.f, 0.f, 5.f}, {1.f, 0.f, 2.f}, false, "one inside the other"},
        {{0.f, 0.f, 5.f}, {3.f, 0.f, 2.f}, true, "touching from inside"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, walk::circles_intersect(c.a, c.b)) << c.what;
}

TEST(WalkGeometry, CircleCirclePointsLieOnBothRims)
{
    struct Case {
        CircleF a, b;
        int count;
        const char* what;
    };
    // The count of -1 keeps identical circles, which share their whole rim, apart from 0 for no
    // meeting point. Centres with equal y and centres with equal x both appear, because solving
    // for one coordinate by dividing by the centres' difference in the other breaks down in one of
    // the two. The askew pair lies sqrt(58), about 7.6, apart, between 4 and 16.
    const Case cases[] = {
        {{0.f, 0.f, 5.f}, {0.f, 0.f, 5.f}, -1, "the same circle"},
        {{0.f, 0.f, 5.f}, {0.f, 0.f, 3.f}, 0, "concentric"},
        {{0.f, 0.f, 5.f}, {8.f, 0.f, 5.f}, 2, "side by side"},
        {{0.f, 0.f, 5.f}, {10.f, 0.f, 5.f}, 1, "touching side by side"},
        {{0.f, 0.f, 5.f}, {20.f, 0.f, 5.f}, 0, "apart side by side"},
        {{1.f, 2.f, 10.f}, {4.f, 9.f, 6.f}, 2, "askew"},
        {{0.f, 0.f, 5.f}, {0.f, 8.f, 5.f}, 2, "one above the other"},
    };
    for (const Case& c : cases) {
        const walk::PlanePoints points = walk::circle_circle_points(c.a, c.b);
        // A wrong count ends the test before points are read. The expected -1 makes the loop below
        // run zero times, so identical circles need no branch.
        ASSERT_EQ(c.count, points.count) << c.what;
        for (int i = 0; i < points.count; ++i) {
            EXPECT_TRUE(on_circle(c.a, points.points[i])) << c.what << " point " << i;
            EXPECT_TRUE(on_circle(c.b, points.points[i])) << c.what << " point " << i;
        }
    }
}

TEST(WalkGeometry, ProjectionOnALineAndOnADegenerateOne)
{
    // The second member of the line is a direction, not a second point, and need not have unit
    // length: the parameter is 3 * 2 / 4 = 1.5, and 1.5 * 2 gives x = 3.
    EXPECT_EQ(Point2F(3.f, 0.f), walk::project_on_line({3.f, 7.f}, Line2F{{0.f, 0.f}, {2.f, 0.f}}));
    EXPECT_EQ(Point2F(1.f, 1.f), walk::project_on_line({3.f, 7.f}, Line2F{{1.f, 1.f}, {0.f, 0.f}}))
        << "a line without direction projects onto its point";
}

TEST(WalkGeometry, LineCirclePointsComeInTheLinesDirection)
{
    const CircleF c(0.f, 0.f, 5.f);
    EXPECT_EQ(0, walk::line_circle_points(c, Line2F{{-10.f, 6.f}, {1.f, 0.f}}).count) << "a miss";
    // The line passes at distance 5, exactly the radius, so the two meeting points fall together
    // and must be reported once.
    const walk::PlanePoints tangent = walk::line_circle_points(c, Line2F{{-10.f, 5.f}, {1.f, 0.f}});
    ASSERT_EQ(1, tangent.count);
    EXPECT_EQ(Point2F(0.f, 5.f), tangent.points[0]);
    // At height 3 the half chord is 4. Starting at x = 10 with direction -2, the line reaches x =
    // 4 at parameter 3 and x = -4 at parameter 7, hence this order.
    const walk::PlanePoints through = walk::line_circle_points(c, Line2F{{10.f, 3.f}, {-2.f, 0.f}});
    ASSERT_EQ(2, through.count);
    EXPECT_EQ(Point2F(4.f, 3.f), through.points[0]) << "the first point met going along the direction";
    EXPECT_EQ(Point2F(-4.f, 3.f), through.points[1]);
}

TEST(WalkGeometry, SegmentCirclePointsKeepOnlyThoseOnTheSegment)
{
    const CircleF circle(0.f, 0.f, 5.f);
    struct Case {
        SegmentF s;
        float e;
        std::vector<Point2F> expected;
        const char* what;
    };
    // The segments run along the x axis, where the rim is crossed at -5 and 5. In the last case
    // the segment stops 0.5 short and the widening lets the crossing count; the point returned is
    // still the one on the rim, not the segment's end.
    const Case cases[] = {
        {{{-10.f, 0.f}, {10.f, 0.f}}, 0.f, {{-5.f, 0.f}, {5.f, 0.f}}, "through"},
        {{{-10.f, 0.f}, {0.f, 0.f}}, 0.f, {{-5.f, 0.f}}, "entering only"},
        {{{0.f, 0.f}, {10.f, 0.f}}, 0.f, {{5.f, 0.f}}, "leaving only: it moves to the first place"},
        {{{-2.f, 0.f}, {2.f, 0.f}}, 0.f, {}, "inside"},
        {{{-10.f, 0.f}, {-6.f, 0.f}}, 0.f, {}, "short of the circle"},
        {{{-10.f, 0.f}, {-5.f, 0.f}}, 0.f, {{-5.f, 0.f}}, "ending on the rim"},
        {{{-10.f, 0.f}, {-5.5f, 0.f}}, 3.f, {{-5.f, 0.f}}, "short, within the widening"},
    };
    for (const Case& c : cases) {
        const walk::PlanePoints points = walk::segment_circle_points(circle, c.s, c.e);
        ASSERT_EQ(static_cast<int>(c.expected.size()), points.count) << c.what;
        for (int i = 0; i < points.count; ++i)
            EXPECT_EQ(c.expected[i], points.points[i]) << c.what;
    }
    // Equal ends give a zero direction and a possible division by zero. The number of points is
    // left open; what must hold is that no reported point contains NaN.
    const walk::PlanePoints dot = walk::segment_circle_points(circle, {{1.f, 1.f}, {1.f, 1.f}}, 0.f);
    for (int i = 0; i < dot.count; ++i)
        EXPECT_FALSE(std::isnan(dot.points[i].x) || std::isnan(dot.points[i].y)) << "a segment of zero length";
}

TEST(WalkGeometry, ApproachPointsAreMirroredNearTheTangentPoints)
{
    const CircleF c(0.f, 0.f, 5.f);
    // From distance 13 the tangent length is sqrt(169 - 25) = 12. With p on the x axis, mirrored
    // points share x and have opposite y.
    const Point2F p(13.f, 0.f);
    const walk::PlanePoints points = walk::approach_points(c, p);
    ASSERT_EQ(2, points.count);
    EXPECT_FLOAT_EQ(points.points[0].x, points.points[1].x);
    EXPECT_FLOAT_EQ(points.points[0].y, -points.points[1].y) << "mirrored about the line to the centre";
    // The exact tangent points of a 5-12-13 triangle lie at (25/13, +-60/13).
    EXPECT_NEAR(60.f / 13.f, std::fabs(points.points[0].y), 0.5f);
    // The approach points are just near the tangent points, so the bounds are wide. Along the rim
    // there x changes 12/5 times as fast as y, which fits the looser bound on x.
    EXPECT_NEAR(25.f / 13.f, points.points[0].x, 1.5f);

    // On the rim the tangent length is 0, so both approach points become the given point and one
    // is reported.
    const walk::PlanePoints on_rim = walk::approach_points(c, {5.f, 0.f});
    ASSERT_EQ(1, on_rim.count);
    EXPECT_EQ(Point2F(5.f, 0.f), on_rim.points[0]);
    EXPECT_EQ(0, walk::approach_points(c, {1.f, 0.f}).count) << "from inside";
}

// A quarter arc from (10, 0) to (0, 10) running toward +y, and the same arc's start
// with the other way round.
walk::CentredArc quarter(const Vector2F& dir)
{
    // Both arcs share their ends, and dir picks between them: (0, 1) gives the 90 degree way and
    // (0, -1) the 270 degree way.
    return walk::CentredArc(CircleF(0.f, 0.f, 10.f), {10.f, 0.f}, {0.f, 10.f}, dir);
}

// Gives the point of the radius 10 circle at an angle measured from +x toward +y, so the angles
// can be compared directly with the ends of quarter at 0 and 90 degrees.
Vector2F at_degrees(float degrees)
{
    const float a = degrees * walk::pi / 180.f;
    return Vector2F(10.f * std::cos(a), 10.f * std::sin(a));
}

TEST(WalkGeometry, CentredArcContainsItsStartButNotItsEnd)
{
    const walk::CentredArc short_way = quarter({0.f, 1.f});
    const walk::CentredArc long_way = quarter({0.f, -1.f});
    struct Case {
        Vector2F v;
        bool in_short, in_long;
        const char* what;
    };
    // Away from the ends a vector belongs to exactly one of the two arcs. The start belongs to
    // both and the end to neither. The vector (10, 0.0004) lies just behind the start of the long
    // way, so the tolerance alone lets it in there.
    const Case cases[] = {
        {{10.f, 0.f}, true, true, "the start"},
        {{0.f, 10.f}, false, false, "the end"},
        {{10.f, 0.0004f}, true, true, "within 0.0005 of the start"},
        {at_degrees(45.f), true, false, "between them the short way"},
        {at_degrees(80.f), true, false, "near the end the short way"},
        {at_degrees(135.f), false, true, "past the end the short way"},
        {at_degrees(200.f), false, true, "opposite"},
        {at_degrees(-30.f), false, true, "behind the start"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.in_short, short_way.contains(c.v)) << c.what;
        EXPECT_EQ(c.in_long, long_way.contains(c.v)) << c.what;
    }
}

TEST(WalkGeometry, CentredArcOrientationEmptinessAndMirroring)
{
    walk::CentredArc arc = quarter({0.f, 1.f});
    EXPECT_TRUE(arc.ccw());
    EXPECT_FALSE(quarter({0.f, -1.f}).ccw());
    EXPECT_FALSE(arc.empty());

    walk::CentredArc mirrored = arc;
    // The transform negates x and keeps y. Without the flipped orientation the arc from (-10, 0)
    // to (0, 10) would run the long way, 270 degrees instead of 90.
    mirrored.transform({-1.f, 0.f}, {0.f, 1.f});
    EXPECT_EQ(Vector2F(-10.f, 0.f), mirrored.v0());
    EXPECT_FALSE(mirrored.ccw()) << "a mirror turns the way round";

    arc.collapse();
    // Equal ends could also mean a full turn; after collapse they must read as no arc.
    EXPECT_TRUE(arc.empty());
    EXPECT_EQ(arc.v0(), arc.v1());

    // Given ends are scaled along their own direction: (20, 0) is halved and (0, 5) doubled to
    // reach radius 10.
    const walk::CentredArc off_rim(CircleF(0.f, 0.f, 10.f), {20.f, 0.f}, {0.f, 5.f}, {0.f, 1.f});
    EXPECT_EQ(Vector2F(10.f, 0.f), off_rim.v0()) << "start and end are brought onto the circle";
    EXPECT_EQ(Vector2F(0.f, 10.f), off_rim.v1());
}

TEST(WalkGeometry, ArcPiecesInABandAreClippedToIt)
{
    const CircleF c(0.f, 0.f, 10.f);
    std::vector<walk::CentredArc> pieces;
    // The arguments after the circle are the span's left and right x, the band's upper y and its
    // height. These two calls must leave the vector empty, as the next count relies on it.
    walk::arc_pieces_in_band(c, 1.f, 20.f, 5.f, 3.f, pieces);
    EXPECT_TRUE(pieces.empty()) << "a span wholly to the right of the centre";
    walk::arc_pieces_in_band(c, -20.f, 20.f, 15.f, 3.f, pieces);
    EXPECT_TRUE(pieces.empty()) << "a band wholly above the circle";

    // A span over the whole circle: one piece down the left side, cut to 2 < y < 5.
    walk::arc_pieces_in_band(c, -20.f, 20.f, 5.f, 3.f, pieces);
    ASSERT_EQ(1u, pieces.size());
    // At y = 5 the rim lies at x = -sqrt(100 - 25), at y = 2 at -sqrt(100 - 4). The piece starts
    // at the band's upper edge and ends at the lower one.
    EXPECT_NEAR(-std::sqrt(75.f), pieces[0].v0().x, 1e-4f);
    EXPECT_FLOAT_EQ(5.f, pieces[0].v0().y);
    EXPECT_NEAR(-std::sqrt(96.f), pieces[0].v1().x, 1e-4f);
    EXPECT_FLOAT_EQ(2.f, pieces[0].v1().y);

    // A span starting inside the circle: the pieces above and below the span's start.
    pieces.clear();
    // The band reaches from 10 to -10 and so covers the full height. The span's start x = -6 meets
    // the rim at y = 8 and -8; the rim between them lies left of the span and is dropped, which
    // leaves two pieces.
    walk::arc_pieces_in_band(c, -6.f, 20.f, 10.f, 20.f, pieces);
    ASSERT_EQ(2u, pieces.size());
    EXPECT_EQ(Vector2F(0.f, 10.f), pieces[0].v0());
    EXPECT_EQ(Vector2F(-6.f, 8.f), pieces[0].v1());
    EXPECT_EQ(Vector2F(-6.f, -8.f), pieces[1].v0());
    EXPECT_EQ(Vector2F(0.f, -10.f), pieces[1].v1());
    for (const walk::CentredArc& piece : pieces)
        EXPECT_TRUE(piece.contains(piece.v0()));
}

TEST(WalkGeometry, AnglesWrapIntoOneTurn)
{
    struct Case {
        float angle, expected;
        const char* what;
    };
    // The range includes 0 and excludes a whole turn. Adding a turn to -1e-9 rounds to exactly
    // two_pi in float, whose steps there are about 5e-7, so the result must be folded back to 0.
    const Case cases[] = {
        {0.f, 0.f, "zero"},
        {walk::two_pi, 0.f, "a whole turn"},
        {-0.5f, walk::two_pi - 0.5f, "just below zero"},
        {3.f * walk::two_pi + 1.f, 1.f, "several turns"},
        {-1e-9f, 0.f, "so little below zero that it rounds onto a whole turn"},
        {NAN, 0.f, "not a number"},
        {INFINITY, 0.f, "infinite"},
    };
    for (const Case& c : cases) {
        const float wrapped = korvo::math::wrap_to_range(c.angle, 0.f, walk::two_pi);
        EXPECT_NEAR(c.expected, wrapped, 1e-5f) << c.what;
        // The nearness check would accept a tiny negative value where 0 is expected, so the bounds
        // of the range are checked on their own.
        EXPECT_GE(wrapped, 0.f) << c.what;
        EXPECT_LT(wrapped, walk::two_pi) << c.what;
    }
}

} // namespace

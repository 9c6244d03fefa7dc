/*
 * Checks the geometry of ObjBox, a quad of four corners placed about a pivot: scaling, turning,
 * mapping relative points, moving edges and changing margins. A box needs its size and pivot from
 * set_size_pivot first; update_corners then derives the corners from them, or set_corners supplies
 * a quad directly, as box_with does. Corners run 0 to 3 from top-left through top-right and
 * bottom-right to bottom-left, with y growing downward, and the expected values depend on that
 * order. Where a call should complain, a LogCapture is created before it and its text is searched
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/logic/level/obj_box.h"
#include "base/log_capture.h"

namespace korvo::game::logic {
namespace {

using Corners = ObjBox::Corners;

// The tolerance applies to x and y separately, not to the distance between the points; a tolerance
// of 0 demands equal coordinates.
void expect_near(const Point2F& expected, const Point2F& actual, float tolerance, const std::string& what)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
}

// The corners are set last, so the box ends up with the quad c and not with one derived from the
// 100 by 100 size.
ObjBox box_with(const Corners& c)
{
    ObjBox box;
    box.set_size_pivot(Point2F(100, 100), Point2F(0.5f, 0.5f));
    box.set_corners(c);
    return box;
}

// A free quad: a trapezoid narrower at the top.
const Corners k_trapezoid{{{-30, -50}, {30, -50}, {60, 50}, {-60, 50}}};

TEST(LevelObjBox, NewBoxNeedsRealImageParamsBeforeReset)
{
    ObjBox box;
    EXPECT_EQ((Corners{{{-64, -64}, {64, -64}, {64, 64}, {-64, 64}}}), box.corners());
    EXPECT_EQ(1.f, box.scale());
    EXPECT_FALSE(box.image_params_inited());

    test::LogCapture log;
    box.update_corners();
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: m_image_params_inited")) << log.text();
    EXPECT_EQ(ObjBox(), box) << "update_corners without image params changes nothing";

    box.set_size_pivot(Point2F(200, 100), Point2F(0, 0));
    box.update_corners();
    // Corners run from -pivot * size to (1 - pivot) * size, so a pivot of (0, 0) gives x from 0 to
    // 200 and y from 0 to 100.
    EXPECT_EQ((Corners{{{0, 0}, {200, 0}, {200, 100}, {0, 100}}}), box.corners());
}

TEST(LevelObjBox, SameAngleAndScaleAreNoChange)
{
    ObjBox box;
    box.set_size_pivot(Point2F(200, 100), Point2F(0.5f, 0.5f));
    box.update_corners();
    const ObjBox before = box;
    test::LogCapture log;
    EXPECT_TRUE(box.set_angle(0));
    EXPECT_TRUE(box.set_scale(1));
    EXPECT_EQ(before, box);
    // A real change of scale logs this text, as the next test shows, so its absence tells that no
    // rescaling ran.
    EXPECT_EQ(std::string::npos, log.text().find("set_scale(")) << log.text();
}

TEST(LevelObjBox, ScaleAndRotateResizeAboutThePivot)
{
    ObjBox box;
    box.set_size_pivot(Point2F(200, 100), Point2F(0.5f, 0.5f));
    box.update_corners();
    test::LogCapture log;
    ASSERT_TRUE(box.set_scale(2));
    EXPECT_NE(std::string::npos, log.text().find("set_scale(2)")) << log.text();
    // Before scaling, corner 0 is (-100, -50), half the size away from the centred pivot; doubling
    // gives (-200, -100).
    expect_near(Point2F(-200, -100), box.corner(0), 1e-3f, "corner 0 after doubling");
    expect_near(Point2F(200, 100), box.corner(2), 1e-3f, "corner 2 after doubling");

    ObjBox turned;
    turned.set_size_pivot(Point2F(200, 100), Point2F(0.5f, 0.5f));
    turned.update_corners();
    ASSERT_TRUE(turned.set_angle(static_cast<float>(M_PI / 2)));
    // The quad is the bounding box of the rotated image: 100 wide, 200 high.
    expect_near(Point2F(-50, -100), turned.corner(0), 1e-2f, "corner 0 after a quarter turn");
    expect_near(Point2F(50, 100), turned.corner(2), 1e-2f, "corner 2 after a quarter turn");
}

TEST(LevelObjBox, PivotInRotatedImage)
{
    expect_near(Point2F(0.2f, 0.7f), ObjBox::pivot_in_rotated(Point2F(100, 50), 0, Point2F(0.2f, 0.7f)), 0,
                "angle 0 gives the pivot");
    expect_near(Point2F(0.5f, 0.5f),
                ObjBox::pivot_in_rotated(Point2F(64, 64), static_cast<float>(M_PI / 2), Point2F(0.5f, 0.5f)), 1e-6f,
                "the centre stays the centre");
    // A corner pivot of a square turned by a quarter lands on the neighbouring corner.
    expect_near(Point2F(0, 1), ObjBox::pivot_in_rotated(Point2F(64, 64), static_cast<float>(M_PI / 2), Point2F(0, 0)),
                1e-5f, "top-left pivot after a quarter turn");
}

TEST(LevelObjBox, RelativePointsMapToTheCorners)
{
    const Point2F units[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    ObjBox rect = box_with(Corners{{{-10, -20}, {30, -20}, {30, 40}, {-10, 40}}});
    ObjBox free = box_with(k_trapezoid);
    ASSERT_TRUE(rect.is_rectangle());
    ASSERT_FALSE(free.is_rectangle());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rect.corner(i), rect.relative_pos(units[i])) << "rectangle corner " << i;
        expect_near(free.corner(i), free.relative_pos(units[i]), 0.1f, "free quad corner " + std::to_string(i));
    }
    // The perspective centre of the trapezoid is where its diagonals meet, not its middle.
    Point2F centre = free.relative_pos(Point2F(0.5f, 0.5f));
    // The diagonals (-30, -50)-(60, 50) and (30, -50)-(-60, 50) cross a third of the way down, at
    // (0, -16.67); a plain average of the corners would give y = 0.
    EXPECT_NEAR(0, centre.x, 0.1f);
    EXPECT_NEAR(-50 + 100.f / 3, centre.y, 0.1f);

    test::LogCapture log;
    free.relative_pos(Point2F(1.5f, 0.5f));
    EXPECT_NE(std::string::npos, log.text().find("relative_pos")) << log.text();
}

TEST(LevelObjBox, EdgeMovesKeepTheEdgeLongEnough)
{
    // Edge 0 of a rectangle 2 long (corners 1 and 0): opposite edges are parallel, so only
    // the minimum length cuts the amounts (-1.5, 1.5) to (-0.75, 0.75).
    ObjBox box = box_with(Corners{{{0, 0}, {2, 0}, {2, 5}, {0, 5}}});
    box.stretch_edge(0, -1.5f);
    expect_near(Point2F(1.25f, 0), box.corner(1), 1e-5f, "first corner of edge 0");
    expect_near(Point2F(0.75f, 0), box.corner(0), 1e-5f, "second corner of edge 0");
    // The two ends together give up 2 * 0.75 = 1.5 of the length 2, which leaves the minimum of
    // 0.5.
    EXPECT_NEAR(0.5f, math::length(box.corner(1) - box.corner(0)), 1e-5f);

    // Sliding a converging edge toward the vanishing point stops 1 short of it.
    ObjBox trap = box_with(Corners{{{-30, -50}, {30, -50}, {60, 50}, {-60, 50}}});
    Point2F v;
    ASSERT_TRUE(math::intersect_lines(trap.edge_line(1), trap.edge_line(3), v));
    // The slanted sides meet at v = (0, -150), about 104 from corner 1 and 209 from corner 2.
    // Twenty slides of 40 ask for 800 in all, so the limit has to take effect.
    for (int i = 0; i < 20; ++i)
        trap.slide_edge(1, 40);
    for (int c : {1, 2})
        EXPECT_GE(math::length(trap.corner(c) - v), 0.99f) << "corner " << c << " must keep away from the vanishing point";
}

TEST(LevelObjBox, FailedMarginChangeLeavesCornersExactly)
{
    struct Case {
        const char* what;
        Corners corners;
        // The starting margins are 0.5 on each side, so a facing pair sums to 1. The targets leave
        // almost nothing of one pair: 0.001 + 0.001 = 0.002, or 2 - 1.999 = 0.001, where the first
        // margin alone would have enlarged the quad.
        ObjBox::Margins to;
    } cases[] = {
        {"rectangle shrunk to nothing", {{{-50, -50}, {50, -50}, {50, 50}, {-50, 50}}}, {0.001f, 0.001f, 0.5f, 0.5f}},
        {"free quad shrunk to nothing", k_trapezoid, {0.5f, 0.5f, 0.001f, 0.001f}},
        {"free quad grown and then collapsed", k_trapezoid, {2.f, -1.999f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        ObjBox box = box_with(c.corners);
        const Corners before = box.corners();
        EXPECT_FALSE(box.change_margins(ObjBox::Margins{0.5f, 0.5f, 0.5f, 0.5f}, c.to)) << c.what;
        // The comparison is exact on purpose: undoing a half-made change by reverse arithmetic
        // could leave rounding errors, which a tolerance would hide.
        EXPECT_EQ(before, box.corners()) << c.what;
    }
    // Growing a free quad in perspective works and keeps the old quad inside.
    ObjBox grown = box_with(Corners{{{-45, -50}, {45, -50}, {55, 50}, {-55, 50}}});
    ASSERT_TRUE(grown.change_margins(ObjBox::Margins{0.5f, 0.5f, 0.5f, 0.5f}, ObjBox::Margins{1, 1, 1, 1}));
    EXPECT_LT(grown.corner(0).x, -45);
    EXPECT_LT(grown.corner(0).y, -50);
    EXPECT_GT(grown.corner(2).y, 50);
}

} // namespace
} // namespace korvo::game::logic

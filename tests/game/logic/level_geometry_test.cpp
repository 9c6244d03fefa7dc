/*
 * Checks the geometry a level rests on: corner and edge numbering of quads, window boxes, and
 * planes that scroll at different speeds. A plane's position is its offset in the level, so
 * scrolling to the right makes x negative. The first plane takes the scroll step and is clamped,
 * and the others are placed in proportion to it. The last test writes planes and boxes to a stream
 * and reads them back in the same order.
 */
#include <gtest/gtest.h>

#include <array>

#include "game/logic/level/plane.h"
#include "k/io/stream.h"
#include "k/math/quad.h"

namespace korvo::game::logic {
namespace {

using math::Quad;
using math::Vector2F;

TEST(LevelQuad, EdgeBetweenNeighbours)
{
    struct Case {
        // Edge n joins corners n and n + 1, and edge 3 closes the quad from 3 back to 0. The order
        // of the two corners does not matter.
        int a, b, edge;
    } cases[] = {{0, 1, 0}, {1, 0, 0}, {2, 1, 1}, {2, 3, 2}, {3, 0, 3}, {0, 3, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(c.edge, Quad::edge_between(c.a, c.b)) << "corners " << c.a << ", " << c.b;
}

TEST(LevelQuad, EdgePartsName)
{
    // Checks the split by going back through opposite_edges instead of against a fixed table: the
    // member picks the edge out of its own pair, and the other pair must not contain it.
    for (int e = 0; e < 4; ++e) {
        auto parts = Quad::edge_parts(e);
        auto own = Quad::opposite_edges(parts.own_pair);
        int member = parts.member == 0 ? own.first : own.second;
        EXPECT_EQ(e, member) << "edge " << e << " must be found in its own pair";
        auto other = Quad::opposite_edges(parts.other_pair);
        EXPECT_NE(e, other.first);
        EXPECT_NE(e, other.second);
    }
}

TEST(LevelQuad, LongestEdgeAndCentre)
{
    const std::array<Vector2F, 4> square{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
    EXPECT_EQ(0, Quad::longest_edge(square.data())) << "of equal edges the first wins";
    const std::array<Vector2F, 4> tall{{{0, 0}, {4, 0}, {4, 10}, {0, 10}}};
    EXPECT_EQ(1, Quad::longest_edge(tall.data())) << "edges 1 and 3 equally longest";

    // The starting value differs from the centre (2, 5), so the test fails if center returns true
    // without writing its result.
    Vector2F c(-1, -1);
    ASSERT_TRUE(Quad::center(tall.data(), c));
    EXPECT_EQ(Vector2F(2, 5), c);

    // All four corners lie on one line, so the quad has no area and its diagonals give no single
    // crossing point.
    const std::array<Vector2F, 4> flat{{{0, 0}, {1, 0}, {2, 0}, {3, 0}}};
    Vector2F untouched(7, 7);
    EXPECT_FALSE(Quad::center(flat.data(), untouched));
    EXPECT_EQ(Vector2F(7, 7), untouched) << "a degenerate quad leaves the output alone";

    // An edge's start is not always its lower-numbered corner, so code that needs a direction must
    // not assume one.
    math::SegmentF e0 = Quad::edge(tall.data(), 0), e1 = Quad::edge(tall.data(), 1);
    EXPECT_EQ(tall[0], e0.start);
    EXPECT_EQ(tall[1], e0.end);
    EXPECT_EQ(tall[2], e1.start) << "edge 1 runs from corner 2 to corner 1";
    EXPECT_EQ(tall[1], e1.end);
}

TEST(LevelWindowBox, FindsFirstBoxWithInclusiveBounds)
{
    // The boxes are given as origin and size and overlap from x = 50 to 100. The point (75, 10)
    // lies in both and yields 0, the lower index; (150, 50) is the far corner of the second box
    // and still counts.
    WindowBoxes boxes{WindowBox({0, 0}, {100, 50}), WindowBox({50, 0}, {100, 50})};
    struct Case {
        Vector2F p;
        int expected;
    } cases[] = {{{100, 50}, 0}, {{75, 10}, 0}, {{150, 50}, 1}, {{151, 10}, -1}, {{-1, 0}, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, find_box_containing(boxes, c.p)) << "point " << c.p.x << ", " << c.p.y;
    EXPECT_EQ(-1, find_box_containing({}, Vector2F(0, 0)));
    // Window coordinates are relative to the box's origin: 75 - 50 = 25, and to_screen adds the 50
    // again.
    EXPECT_EQ(Vector2F(25, 5), boxes[1].to_window(Vector2F(75, 5)));
    EXPECT_EQ(Vector2F(75, 5), boxes[1].to_screen(Vector2F(25, 5)));
}

TEST(LevelPlane, PlaneAtPastTheEnd)
{
    Planes planes{std::make_shared<Plane>(), std::make_shared<Plane>()};
    EXPECT_EQ(planes[1], plane_at(planes, 1));
    EXPECT_EQ(nullptr, plane_at(planes, 2));
    // This is the largest index possible. A bounds check written as index + 1 would wrap to 0 and
    // let it through.
    EXPECT_EQ(nullptr, plane_at(planes, static_cast<std::size_t>(-1)));
}

TEST(LevelPlane, ScrollingClampsTheFirstPlane)
{
    // A plane of 2048 on a screen of 1024 may stand between 1024 - 2048 = -1024 and 0. The steps
    // add up on the same plane: -100, then -2100 held at -1024, then 3976 held at 0.
    Planes planes{std::make_shared<Plane>(Vector2F(0, 20), Vector2F(2048, 768))};
    struct Step {
        float x, expected;
    } steps[] = {{100, -100}, {2000, -1024}, {-5000, 0}};
    for (const Step& s : steps) {
        scroll_planes(planes, s.x, 1024);
        EXPECT_EQ(s.expected, planes[0]->position().x) << "after scrolling by " << s.x;
        EXPECT_EQ(20, planes[0]->position().y);
    }
}

TEST(LevelPlane, ParallaxOfFurtherPlanes)
{
    auto p0 = std::make_shared<Plane>(Vector2F(0, 0), Vector2F(2048, 768));
    auto same = std::make_shared<Plane>(Vector2F(0, 0), Vector2F(1024, 768));
    auto wide = std::make_shared<Plane>(Vector2F(0, 0), Vector2F(3072, 768));
    // Each further plane moves by its own overhang over that of the first: (3072 - 1024) / (2048 -
    // 1024) = 2, hence -200.
    scroll_planes({p0, same, wide}, 100, 1024);
    EXPECT_EQ(-100, p0->position().x);
    EXPECT_EQ(0, same->position().x) << "a plane as wide as the screen does not move";
    EXPECT_EQ(-200, wide->position().x) << "a plane twice as far beyond the screen moves twice as fast";

    // A first plane exactly as wide as the screen: nothing may become non-finite.
    auto screen = std::make_shared<Plane>(Vector2F(0, 0), Vector2F(1024, 768));
    // The first plane's overhang is the divisor and is 0 here. The start at x = 5 shows that the
    // other plane is left where it was.
    auto other = std::make_shared<Plane>(Vector2F(5, 0), Vector2F(2048, 768));
    scroll_planes({screen, other}, 50, 1024);
    EXPECT_EQ(0, screen->position().x);
    EXPECT_EQ(5, other->position().x);

    Plane centred = *make_centred_plane(Vector2F(2048, 868), 1024, 768);
    // Half of the difference on each axis: (1024 - 2048) / 2 = -512 and (768 - 868) / 2 = -50.
    // to_level adds this offset and to_plane takes it off.
    EXPECT_EQ(Vector2F(-512, -50), centred.position());
    EXPECT_EQ(Vector2F(-502, -40), centred.to_level(Vector2F(10, 10)));
    EXPECT_EQ(Vector2F(10, 10), centred.to_plane(Vector2F(-502, -40)));
}

TEST(LevelPlane, RecordsAndSharedLists)
{
    // A plane record of a later version reads like version 0.
    io::MemStream raw;
    raw.write_byte(7);
    for (float f : {1.f, 2.f, 3.f, 4.f})
        raw.write_pod(f);
    Plane read;
    read.load(raw);
    EXPECT_FALSE(raw.fail());
    EXPECT_EQ(Plane(Vector2F(1, 2), Vector2F(3, 4)), read);

    auto shared = std::make_shared<Plane>(Vector2F(5, 6), Vector2F(7, 8));
    // One plane is put in both lists, and both are saved to one stream, so the second list can
    // refer to an object already written.
    Planes first{shared, std::make_shared<Plane>(Vector2F(1, 1), Vector2F(2, 2))}, second{shared};
    WindowBoxes boxes{WindowBox({1, 2}, {3, 4}), WindowBox({5, 6}, {7, 8})};
    io::MemStream stream;
    save_planes(stream, first);
    save_planes(stream, second);
    save_window_boxes(stream, boxes);
    ASSERT_FALSE(stream.fail());

    io::MemStream in(stream.str()); // a reading stream of its own, with its own object ids
    Planes a, b;
    WindowBoxes boxes_back;
    load_planes(in, a);
    load_planes(in, b);
    load_window_boxes(in, boxes_back);
    ASSERT_FALSE(in.fail());
    ASSERT_EQ(2u, a.size());
    ASSERT_EQ(1u, b.size());
    ASSERT_TRUE(a[0] && a[1]);
    EXPECT_EQ(*shared, *a[0]);
    // Comparing shared pointers compares addresses, so two equal copies would fail here.
    EXPECT_EQ(a[0], b[0]) << "a plane in two lists comes back as one shared plane";
    EXPECT_EQ(boxes, boxes_back);
}

} // namespace
} // namespace korvo::game::logic

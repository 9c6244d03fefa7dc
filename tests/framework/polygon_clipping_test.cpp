// Vertex lists and the clipping of convex polygons along one coordinate at a time.
#include "framework/polygon_clipping.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace korvo::g::d3d;

// Positions count as already on the screen: z is 0 and rhw is 1, so the coordinates go unscaled.
// The second texture set and the specular colour stay 0. The default colour is opaque white.
_D3DTLVERTEX at(float x, float y, float u = 0, float v = 0, std::uint32_t colour = 0xFFFFFFFF)
{
    return _D3DTLVERTEX{x, y, 0, 1, colour, 0, u, v, 0, 0};
}

template <class V>
VertexList<V> list_of(const std::vector<V>& vertices)
{
    VertexList<V> list;
    for (const V& v : vertices)
        list.push_back(v);
    return list;
}

TEST(VertexList, keeps_a_hundred_vertices_inside_and_doubles_onto_the_heap)
{
    VertexList<_D3DTLVERTEX> list;
    for (int i = 0; i < 100; ++i)
        list.push_back(at(float(i), 0));
    EXPECT_FALSE(list.on_heap());
    // Vertex 101 is one past the room inside. The list moves to the heap and doubles its capacity
    // from 100 to 200 instead of growing by one.
    list.push_back(at(100, 0));
    EXPECT_TRUE(list.on_heap());
    EXPECT_EQ(200u, list.capacity());
    ASSERT_EQ(101u, list.size());
    for (int i = 0; i < 101; ++i)
        EXPECT_EQ(float(i), list[std::size_t(i)].x) << "copied in order";

    VertexList<_D3DTLVERTEX> reserved;
    reserved.push_back(at(7, 8));
    reserved.reserve(50);
    EXPECT_FALSE(reserved.on_heap()) << "room enough inside";
    // A reserve past the inner room takes the asked 333 as it is. Doubling would have given 400.
    // The vertex written before the move must survive it.
    reserved.reserve(333);
    EXPECT_EQ(333u, reserved.capacity()) << "exactly what was asked beyond the room";
    EXPECT_EQ(7.0f, reserved[0].x);
    // The copy is made from a list on the heap, so the last vertex, number 100, shows that its
    // whole content came over.
    VertexList<_D3DTLVERTEX> copy = list;
    EXPECT_EQ(101u, copy.size());
    EXPECT_EQ(100.0f, copy[100].x);
}

TEST(PolygonClipping, interpolated_colours_truncate_each_byte)
{
    // Halfway between blue 0x00 and 0xFF lies 127.5, which is cut to 0x7F; rounding would give
    // 0x80. The alpha is 0xFF at both ends and stays.
    const _D3DTLVERTEX black = at(0, 0, 0, 0, 0xFF000000), blue = at(10, 20, 1, 1, 0xFF0000FF);
    const _D3DTLVERTEX half = interpolate_vertex(black, blue, 0.5f);
    EXPECT_EQ(0xFF00007Fu, half.diffuse);
    EXPECT_EQ(5.0f, half.x);
    EXPECT_EQ(10.0f, half.y);
    EXPECT_EQ(0.5f, half.tu);
    // A blend of 255 with 255 could come out just under 255 in float and be cut to 254, so equal
    // colours have to come back exactly.
    const _D3DTLVERTEX same = interpolate_vertex(blue, at(0, 0, 0, 0, 0xFF0000FF), 0.3f);
    EXPECT_EQ(0xFF0000FFu, same.diffuse) << "equal colours stay";
}

TEST(PolygonClipping, the_unit_square_keeps_what_lies_in_it)
{
    struct Case {
        const char* name;
        std::vector<_D3DTLVERTEX> triangle;
        std::size_t vertices;
    };
    // A u of exactly 1 already lies outside, which is why the second triangle vanishes. In the
    // last case the corner at u 1.5 is cut off at u 1 and two crossings take its place, so three
    // vertices become four.
    const Case cases[] = {
        {"wholly inside", {at(0, 0, 0.1f, 0.1f), at(1, 0, 0.9f, 0.1f), at(0, 1, 0.1f, 0.9f)}, 3},
        {"wholly at u of 1 or more", {at(0, 0, 1.0f, 0.1f), at(1, 0, 1.5f, 0.1f), at(0, 1, 1.2f, 0.9f)}, 0},
        {"wholly above", {at(0, 0, 0.1f, -0.5f), at(1, 0, 0.9f, -0.1f), at(0, 1, 0.5f, -0.9f)}, 0},
        {"one corner out to the right", {at(0, 0, 0.5f, 0.2f), at(1, 0, 1.5f, 0.5f), at(0, 1, 0.5f, 0.8f)}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VertexList<_D3DTLVERTEX> list = list_of(c.triangle);
        clip_to_unit_square(list);
        ASSERT_EQ(c.vertices, list.size());
        // The upper bounds are inclusive here because crossings lie exactly on 1, although an
        // incoming vertex at 1 is dropped.
        for (const _D3DTLVERTEX& v : list) {
            EXPECT_GE(v.tu, 0.0f);
            EXPECT_LE(v.tu, 1.0f);
            EXPECT_GE(v.tv, 0.0f);
            EXPECT_LE(v.tv, 1.0f);
        }
        // An unclipped triangle must also keep its order and its first vertex, so the comparison
        // goes index by index.
        if (c.vertices == 3)
            for (std::size_t i = 0; i < 3; ++i) {
                EXPECT_EQ(c.triangle[i].tu, list[i].tu) << "unchanged";
                EXPECT_EQ(c.triangle[i].tv, list[i].tv);
            }
    }
}

TEST(PolygonClipping, an_edge_appends_its_crossing_and_its_inner_end)
{
    struct Case {
        const char* name;
        ClipKeep keep;
        float p, q;
        std::vector<float> out;
    };
    // The bound is 5. An edge from 1 to 7 gives the crossing 5 and then its end 7, while 7 to 1
    // gives just 5, as the start was appended by the edge before it. With below, 5 itself is
    // outside, so 5 to 1 enters and gives 5 and 1.
    const Case cases[] = {
        {"both out", ClipKeep::at_least, 1, 2, {}},
        {"entering", ClipKeep::at_least, 1, 7, {5, 7}},
        {"leaving", ClipKeep::at_least, 7, 1, {5}},
        {"both in", ClipKeep::at_least, 6, 7, {7}},
        {"below: entering", ClipKeep::below, 9, 1, {5, 1}},
        {"below: on the bound is out", ClipKeep::below, 5, 1, {5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VertexList<_D3DTLVERTEX> out;
        clip_edge(ClipCoordinate::x, c.keep, 5.0f, at(c.p, 0), at(c.q, 0), out);
        std::vector<float> xs;
        for (const _D3DTLVERTEX& v : out)
            xs.push_back(v.x);
        EXPECT_EQ(c.out, xs);
    }
}

} // namespace

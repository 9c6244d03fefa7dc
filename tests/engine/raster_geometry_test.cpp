// Exact pixel coverage: polygon areas inside pixel squares, segment crossings, the
// texture mapping of a triangle, and textured triangles added into memory images —
// coverage that neighbouring triangles share adds up to one, a whole-pixel mapping
// copies its texture, the destination is cut and saturates.
#include "imaging/images/memory_image.h"
#include "engine/gui/raster_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

namespace raster = korvo::engine::raster;
using raster::Point2F;
using raster::Polygon;
using raster::TriangleVertex;

TEST(RasterCoverage, area_inside_one_pixel)
{
    // A pixel (x, y) is the unit square from (x, y) to (x + 1, y + 1). The sloped-edge rows share
    // one triangle whose long side is y = 1 - x / 3. Over pixel 0 its height falls from 1 to 2/3,
    // an area of 5/6; pixel 1 gets 1/2 and pixel 2 gets 1/6, together 1.5, the area of the whole
    // triangle. The two half-pixel rows differ only in the order of their corners, so the area
    // must not change sign with the winding.
    struct Case {
        const char* name;
        Polygon polygon;
        Point2F pixel;
        double area;
    } cases[] = {
        {"square on the pixel", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 0}, 1.0},
        {"square beside it", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {1, 0}, 0.0},
        {"far away", {{5, 5}, {6, 5}, {5, 6}}, {0, 0}, 0.0},
        {"half-pixel triangle", {{0, 0}, {1, 0}, {0, 1}}, {0, 0}, 0.5},
        {"the same, turning the other way", {{0, 0}, {0, 1}, {1, 0}}, {0, 0}, 0.5},
        {"pixel inside a big triangle", {{-10, -10}, {10, -10}, {0, 10}}, {0, 0}, 1.0},
        {"shifted square, first quarter", {{0.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}}, {0, 0}, 0.25},
        {"shifted square, beside", {{0.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}}, {1, 0}, 0.25},
        {"shifted square, diagonal", {{0.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}}, {1, 1}, 0.25},
        {"sloped edge, first pixel", {{0, 0}, {3, 0}, {0, 1}}, {0, 0}, 5.0 / 6.0},
        {"sloped edge, middle pixel", {{0, 0}, {3, 0}, {0, 1}}, {1, 0}, 0.5},
        {"sloped edge, last pixel", {{0, 0}, {3, 0}, {0, 1}}, {2, 0}, 1.0 / 6.0},
        {"diamond over four pixels", {{1, 0}, {2, 1}, {1, 2}, {0, 1}}, {0, 0}, 0.5},
        {"diamond, opposite pixel", {{1, 0}, {2, 1}, {1, 2}, {0, 1}}, {1, 1}, 0.5},
        {"touching at a corner only", {{1, 1}, {2, 1}, {1, 2}}, {0, 0}, 0.0},
        {"inside, smaller than a pixel", {{3.25f, 4.25f}, {3.75f, 4.25f}, {3.25f, 4.75f}}, {3, 4}, 0.125},
        {"negative pixel", {{-2, -2}, {0, -2}, {-2, 0}}, {-2, -2}, 1.0},
        {"two points", {{0, 0}, {1, 1}}, {0, 0}, 0.0},
    };
    // Areas such as 5/6 have no exact binary form, so the comparison allows a small error instead
    // of asking for equality.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(raster::square_of_intersection(c.pixel, c.polygon), c.area, 1e-6);
    }
    // Fewer than three points, or three on one line, enclose nothing and must give exactly zero,
    // so these use EXPECT_EQ. The diamond has two diagonals of length 2, hence 2 * 2 / 2 = 2.
    EXPECT_EQ(raster::square({{0, 0}, {1, 1}}), 0.0f);
    EXPECT_NEAR(raster::square({{1, 0}, {2, 1}, {1, 2}, {0, 1}}), 2.0, 1e-6);
    EXPECT_NEAR(raster::triangle_area({0, 0}, {4, 0}, {0, 3}), 6.0, 1e-6);
    EXPECT_EQ(raster::triangle_area({0, 0}, {1, 1}, {2, 2}), 0.0f);
    EXPECT_EQ(raster::points_area({{3, 3}}), 0.0f);
}

// The coverage of every pixel in a box, in double.
std::vector<double> coverage_map(const Polygon& polygon, int w, int h)
{
    std::vector<double> out;
    // Rows are the outer loop, so pixel (x, y) lands at index y * w + x. Maps made with the same w
    // and h can then be compared index by index.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.push_back(raster::square_of_intersection({float(x), float(y)}, polygon));
    return out;
}

TEST(RasterCoverage, triangles_sharing_an_edge_cover_each_pixel_once)
{
    // The quads are convex, so the diagonal from q[0] to q[2] stays inside and cuts each into two
    // triangles that don't overlap. Their corners also lie within the 10 x 10 box mapped below; a
    // part sticking out would be missing from the total. The second quad has its sides on pixel
    // borders, the others cut through pixels.
    const std::vector<Polygon> quads = {
        {{1.3f, 0.7f}, {9.6f, 1.2f}, {8.9f, 7.4f}, {0.4f, 6.8f}},
        {{0, 0}, {8, 0}, {8, 8}, {0, 8}},
        {{4.5f, 0.1f}, {9.2f, 4.5f}, {4.5f, 8.9f}, {0.1f, 4.5f}},
        {{0.25f, 0.25f}, {7.75f, 2.0f}, {3.0f, 7.5f}, {0.5f, 5.0f}},
    };
    for (const Polygon& q : quads) {
        SCOPED_TRACE(std::to_string(q[0].x) + "," + std::to_string(q[0].y));
        const auto whole = coverage_map(q, 10, 10);
        // The shared diagonal is walked from q[2] to q[0] in the first triangle and from q[0] to
        // q[2] in the second, so the sum also checks that an edge cuts a pixel at the same place
        // in both directions.
        const auto first = coverage_map({q[0], q[1], q[2]}, 10, 10);
        const auto second = coverage_map({q[0], q[2], q[3]}, 10, 10);
        double total = 0;
        // Each pixel is checked by itself, because an error in one pixel could cancel another's in
        // the total.
        for (size_t i = 0; i < whole.size(); ++i) {
            EXPECT_NEAR(first[i] + second[i], whole[i], 1e-6) << "pixel " << i;
            EXPECT_LE(whole[i], 1.0 + 1e-6);
            total += whole[i];
        }
        // The limit is wider than for one pixel since the total gathers the rounding of 100
        // pixels.
        EXPECT_NEAR(total, raster::square(q), 1e-4);
    }
}

TEST(RasterCoverage, segments_cross_a_line_only_strictly_between_their_ends)
{
    // The line is a point and a direction: through (2, 0) along (0, 1), that is x = 2. The segment
    // from (0, 0) to (4, 2) meets it halfway, at (2, 1), whichever end comes first.
    const korvo::math::Line2F vertical{{2, 0}, {0, 1}};
    struct Case {
        const char* name;
        Point2F a, b;
        bool found;
        Point2F point;
    } cases[] = {
        {"crossing", {0, 0}, {4, 2}, true, {2, 1}},
        {"crossing backwards", {4, 2}, {0, 0}, true, {2, 1}},
        {"ending on the line", {0, 0}, {2, 1}, false, {}},
        {"starting on the line", {2, 1}, {4, 2}, false, {}},
        {"short of the line", {0, 0}, {1, 1}, false, {}},
        {"parallel", {0, 0}, {0, 5}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const raster::Crossing x = raster::interval_cross_line(c.a, c.b, vertical);
        EXPECT_EQ(x.found, c.found);
        // The point has a meaning only when a crossing was found, so the rows without one leave it
        // empty and it isn't compared.
        if (c.found) {
            EXPECT_NEAR(x.point.x, c.point.x, 1e-5);
            EXPECT_NEAR(x.point.y, c.point.y, 1e-5);
        }
    }
    // The borders don't belong to the pixel: x = 2.0 lies on the left side of pixel (2, 3) and y =
    // 4.0 on its far side, and both points count as outside.
    EXPECT_TRUE(raster::point_in_pixel({2, 3}, {2.5f, 3.5f}));
    EXPECT_FALSE(raster::point_in_pixel({2, 3}, {2.0f, 3.5f}));
    EXPECT_FALSE(raster::point_in_pixel({2, 3}, {2.5f, 4.0f}));
}

TEST(RasterCoverage, texture_mapping_interpolates_the_vertices)
{
    // Each pair is a vertex position followed by its texture coordinates. Three vertices fix a
    // linear mapping, so the two extra points below show that it is linear between them: the
    // centroid is ((1 + 9 + 2) / 3, (1 + 3 + 7) / 3) = (4, 11/3) and its texture point is the mean
    // of the three, (0.5, 1/3).
    const raster::UvFromXy uv({{1, 1}, {0, 0}}, {{9, 3}, {1, 0}}, {{2, 7}, {0.5f, 1}});
    struct Case {
        Point2F p, uv;
    } cases[] = {
        {{1, 1}, {0, 0}},
        {{9, 3}, {1, 0}},
        {{2, 7}, {0.5f, 1}},
        {{4, 11.0f / 3.0f}, {0.5f, 1.0f / 3.0f}}, // the centroid
        {{5, 2}, {0.5f, 0}},                      // middle of the first edge
    };
    for (const Case& c : cases) {
        const Point2F got = uv(c.p);
        EXPECT_NEAR(got.x, c.uv.x, 1e-5) << c.p.x << "," << c.p.y;
        EXPECT_NEAR(got.y, c.uv.y, 1e-5) << c.p.x << "," << c.p.y;
    }
}

fw::MemoryImage solid(int w, int h, uint32_t argb)
{
    fw::MemoryImage image(w, h);
    image.Fill(argb);
    return image;
}

// Two triangles of a quadrilateral given as (x, y, u, v) corners.
void draw_quad(fw::MemoryImage& to, const fw::MemoryImage& from, const TriangleVertex (&q)[4])
{
    // Corners must be given in order around the outline, since both triangles take q[0] to q[2] as
    // their common side. Drawing adds to the destination, so a pixel on that diagonal receives its
    // colour in two parts.
    raster::draw_triangle(to, from, q[0], q[1], q[2]);
    raster::draw_triangle(to, from, q[0], q[2], q[3]);
}

TEST(RasterTriangles, coverage_becomes_the_added_colour)
{
    // With every channel of the texture at 255, the texture lookup can't influence the result: a
    // channel of the output is 255 times the pixel's coverage.
    const fw::MemoryImage white = solid(2, 2, 0xFFFFFFFF);
    struct Case {
        const char* name;
        TriangleVertex a, b, c;
        std::vector<double> coverage; // 4 x 2 pixels, row by row
    } cases[] = {
        {"half-pixel triangle", {0, 0, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}, {0.5, 0, 0, 0, 0, 0, 0, 0}},
        {"sloped edge", {0, 0, 0, 0}, {3, 0, 1, 0}, {0, 1, 0, 1}, {5.0 / 6, 0.5, 1.0 / 6, 0, 0, 0, 0, 0}},
        {"two rows", {0, 0, 0, 0}, {2, 0, 1, 0}, {0, 2, 0, 1}, {1, 0.5, 0, 0, 0.5, 0, 0, 0}},
        {"small inside one pixel", {2.25f, 1.25f, 0, 0}, {2.75f, 1.25f, 1, 0}, {2.25f, 1.75f, 0, 1},
         {0, 0, 0, 0, 0, 0, 0.125, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drawing adds to what is there, so the expected values rely on a new image starting with
        // all channels zero.
        fw::MemoryImage out(4, 2);
        raster::draw_triangle(out, white, c.a, c.b, c.c);
        // Index i runs along the rows, so i = 6 is pixel (2, 1), the one that holds the small
        // triangle. Its coverage of 0.125 gives 31.875, and the limits below then accept only 31.
        for (int i = 0; i < 8; ++i) {
            const uint32_t p = out.GetPixel(i % 4, i / 4);
            // Truncated back to a pixel: at most one step below the exact colour.
            const double want = 255 * c.coverage[size_t(i)];
            for (int shift : {0, 8, 16, 24})
                EXPECT_NEAR(double(p >> shift & 255), want - 0.5, 0.5 + 1e-3) << "pixel " << i << " shift " << shift;
        }
    }
}

TEST(RasterTriangles, a_quad_split_in_two_leaves_no_seam)
{
    const fw::MemoryImage white = solid(4, 4, 0xFFFFFFFF);
    // The outline is slanted on all sides, so the border has partly covered pixels, while the
    // diagonal from q[0] to q[2] runs through the covered middle, where a seam would show.
    const TriangleVertex q[4] = {{1.3f, 0.7f, 0, 0}, {9.6f, 1.2f, 1, 0}, {8.9f, 7.4f, 1, 1}, {0.4f, 6.8f, 0, 1}};
    fw::MemoryImage out(12, 10);
    draw_quad(out, white, q);
    // The same corners without their texture coordinates. Coverage is taken from the undivided
    // outline, so it doesn't depend on the split being tested.
    const Polygon polygon = {{q[0].x, q[0].y}, {q[1].x, q[1].y}, {q[2].x, q[2].y}, {q[3].x, q[3].y}};
    int full = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            const double cover = raster::square_of_intersection({float(x), float(y)}, polygon);
            const uint32_t p = out.GetPixel(x, y);
            // Each triangle's part is truncated when written back, so a pixel the two
            // share may end one step below full; a seam would be far darker.
            if (cover > 1 - 1e-9) {
                // All four channels are checked, as the texture is opaque white. A pixel cut into
                // 0.3 and 0.7, for instance, receives 76.5 and 178.5; dropping the fraction after
                // the first leaves 76, and 76 + 178.5 ends at 254.
                for (int shift : {0, 8, 16, 24})
                    EXPECT_GE(p >> shift & 255, 254u) << x << "," << y; // the diagonal included
                ++full;
            } else {
                // Two truncations can lose almost two steps, so the accepted band runs from 255 *
                // cover - 2 to 255 * cover + 1.
                EXPECT_NEAR(double(p >> 24), 255 * cover - 0.5, 1.5) << x << "," << y;
            }
        }
    // Guards the test itself: without enough fully covered pixels the strict branch above would
    // hardly have been tried.
    EXPECT_GT(full, 30);
}

TEST(RasterTriangles, whole_pixel_mapping_copies_the_texture)
{
    // The second argument of the colour changes only with x and the third only with y, so no two
    // texels are alike and a shifted or mirrored copy shows. The values stay within a byte: 11 to
    // 131, 7 to 127 and 70 to 200.
    fw::MemoryImage texture(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            texture.SetPixel(x, y, fw::argb(255, 40 * x + 11, 60 * y + 7, 200 - 30 * x - 20 * y));
    // The rectangle is 4 x 3 pixels, the size of the texture, and its corners lie on pixel
    // borders. So one pixel takes exactly one texel: pixel (2, 3) takes texel (0, 0) and pixel (5,
    // 5) takes texel (3, 2).
    const TriangleVertex q[4] = {{2, 3, 0, 0}, {6, 3, 1, 0}, {6, 6, 1, 1}, {2, 6, 0, 1}};
    fw::MemoryImage out(9, 9);
    out.Fill(0x00000000);
    draw_quad(out, texture, q);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            const uint32_t got = out.GetPixel(x, y);
            const bool inside = x >= 2 && x < 6 && y >= 3 && y < 6;
            // Column 6 and row 6 only touch the rectangle's border, so they have no coverage and
            // must stay exactly zero.
            if (!inside) {
                EXPECT_EQ(got, 0u) << x << "," << y;
                continue;
            }
            const uint32_t want = texture.GetPixel(x - 2, y - 3);
            // The shared diagonal adds two halves, each rounded: at most one off.
            for (int shift : {0, 8, 16, 24})
                EXPECT_NEAR(double(got >> shift & 255), double(want >> shift & 255), 1.0) << x << "," << y;
        }
    // Off the diagonal every pixel is covered by one triangle alone: exact.
    EXPECT_EQ(out.GetPixel(5, 3), texture.GetPixel(3, 0));
    // Pixel (5, 3) is the top right corner, drawn by the first triangle; pixel (2, 5) is the
    // bottom left one, drawn by the second.
    EXPECT_EQ(out.GetPixel(2, 5), texture.GetPixel(0, 2));
}

TEST(RasterTriangles, cut_at_the_destination_untouched_outside_and_saturating)
{
    fw::MemoryImage texture(2, 2);
    texture.SetPixel(0, 0, 0xFF102030);
    texture.SetPixel(1, 0, 0xFF405060);
    texture.SetPixel(0, 1, 0xFF708090);
    texture.SetPixel(1, 1, 0xFFA0B0C0);
    // The triangle spans x from -3.5 to 9.5 and y from -2 to 11, so it sticks out of the 5 x 4
    // destination on all four sides. Moved by (4, 3) it spans 0.5 to 13.5 and 1 to 14 and fits
    // into the 20 x 20 one uncut.
    const TriangleVertex a{-3.5f, -2, 0, 0}, b{9.5f, 1, 1, 0}, c{2, 11, 0.5f, 1};

    // Into a small destination and into a larger one moved by (4, 3): the same pixels.
    constexpr uint32_t marker = 0x01020304;
    // Both images start from the same non-zero colour, so the added results can be compared
    // directly and a pixel that was cleared rather than left alone would show.
    fw::MemoryImage small = solid(5, 4, marker), large = solid(20, 20, marker);
    raster::draw_triangle(small, texture, a, b, c);
    // A shift by whole pixels keeps the fractions of the corners, and u and v are unchanged, so
    // coverage and colours should agree bit for bit.
    auto moved = [](TriangleVertex v) { return TriangleVertex{v.x + 4, v.y + 3, v.u, v.v}; };
    raster::draw_triangle(large, texture, moved(a), moved(b), moved(c));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(small.GetPixel(x, y), large.GetPixel(x + 4, y + 3)) << x << "," << y;
    EXPECT_EQ(large.GetPixel(19, 0), marker); // no coverage: not touched
    EXPECT_EQ(large.GetPixel(0, 19), marker);

    // Drawn twice over itself, a half-covered white pixel reaches full white, never past.
    const fw::MemoryImage white = solid(1, 1, 0xFFFFFFFF);
    fw::MemoryImage twice(2, 2);
    for (int i = 0; i < 3; ++i)
        raster::draw_triangle(twice, white, {0, 0, 0, 0}, {2, 0, 1, 0}, {0, 2, 0, 1});
    // Pixel (0, 0) is fully covered and full after the first pass, so the later ones would
    // overflow without the limit.
    EXPECT_EQ(twice.GetPixel(0, 0), 0xFFFFFFFFu);
    // The half-covered pixel gains 127.5 a pass and loses the fraction when stored: 127, then 254,
    // then the limit of 255.
    EXPECT_EQ(twice.GetPixel(1, 0), 0xFFFFFFFFu);
    // The long side passes through the corner (1, 1) only, so this pixel has no coverage and stays
    // clear however often the triangle is drawn.
    EXPECT_EQ(twice.GetPixel(1, 1), 0u);
}

TEST(RasterTriangles, flat_triangles_and_mappings)
{
    // Two opaque texels of different colours side by side, so a result tells which of them was
    // read and in what share.
    fw::MemoryImage texture(2, 1);
    texture.SetPixel(0, 0, 0xFF0000FF);
    texture.SetPixel(1, 0, 0xFFFF0000);
    fw::MemoryImage out(4, 4);
    raster::draw_triangle(out, texture, {0, 0, 0, 0}, {2, 2, 1, 0}, {4, 4, 1, 1}); // no area
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(out.GetPixel(x, y), 0u);
    // Every vertex on one texel: the triangle takes that texel's colour.
    raster::draw_triangle(out, texture, {0, 0, 0.75f, 0.5f}, {4, 0, 0.75f, 0.5f}, {0, 4, 0.75f, 0.5f});
    // u = 0.75 on a texture two texels wide is 1.5, the middle of the second texel. The footprint
    // of a pixel shrinks to that point, so its area can't be used as a divisor.
    EXPECT_EQ(out.GetPixel(0, 0), 0xFFFF0000u);
    // The corners here are in texels, not in the 0 to 1 range of u and v: x = 0.5 is the middle of
    // the first texel. Four equal corners have no area, and the texel under the point is the
    // answer.
    EXPECT_EQ(raster::average_color(texture, {{{0.5f, 0.25f}, {0.5f, 0.25f}, {0.5f, 0.25f}, {0.5f, 0.25f}}})
                  .to_pixel(),
              0xFF0000FFu);
    // A footprint half on each texel averages them; one half off the image counts as clear.
    EXPECT_EQ(raster::average_color(texture, {{{0.5f, 0}, {1.5f, 0}, {1.5f, 1}, {0.5f, 1}}}).to_pixel(),
              0xFF7F007Fu);
    // The footprint covers x from 1 to 3 on an image two texels wide. Half lies on the second
    // texel and half past the edge, so alpha and colour are both halved: 127.5 becomes 0x7F.
    EXPECT_EQ(raster::average_color(texture, {{{1, 0}, {3, 0}, {3, 1}, {1, 1}}}).to_pixel(), 0x7F7F0000u);
}

TEST(RasterColours, accumulate_clamp_and_print)
{
    // The channels keep the 0 to 255 scale of a pixel instead of being brought down to 0 to 1.
    raster::ColorF c = raster::ColorF::from_pixel(0x80FF4001);
    EXPECT_EQ(c.a, 128.0f);
    EXPECT_EQ(c.r, 255.0f);
    EXPECT_EQ(c.g, 64.0f);
    EXPECT_EQ(c.b, 1.0f);
    // Sums may pass 255 until clamp is called: the second channel becomes 382.5 here and is then
    // cut to 255, while 1.5 keeps its fraction.
    c += c * 0.5f;
    c.clamp();
    EXPECT_EQ(c.r, 255.0f);
    EXPECT_EQ(c.to_pixel(), 0xC0FF6001u); // 192, 255, 96, 1.5 truncated
    EXPECT_EQ((c / 2.0f).to_pixel(), 0x607F3000u); // 96, 127.5, 48, 0.75
    // Whole numbers print without decimals. The extra parentheses are needed because the macro
    // would otherwise split its arguments at the commas inside the braces.
    EXPECT_EQ((raster::PixelTexel{1.5f, 2, 0.25f, 1}.to_string()), "pixel = (1.5; 2)   texel = (0.25; 1)");
}

} // namespace

// The outlines that sparkles follow: one clockwise outline per 8-connected visible region,
// lengths and points along them, and where the stars go.
#include "game/scene/stars/contour_paths.h"

#include "game/fixtures/visible_alpha_scope.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using korvo::game::scene::build_contour_paths;
using korvo::game::scene::ContourPaths;
using korvo::game::scene::ContourScanRect;
using korvo::game::scene::place_along_contours;
using korvo::math::Point2F;
using korvo::math::Point2I;

using korvo::test::VisibleAlphaScope;

// '#' an opaque pixel, '+' alpha 100, anything else transparent.
fw::MemoryImage mask(const std::vector<std::string>& rows)
{
    // The width is taken from the first row, so there must be at least one row and all must be
    // equally long.
    fw::MemoryImage image(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    image.Fill(0);
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            // The faint pixel's alpha byte is 0x64, which is 100 and so below the threshold of 128
            // that the tests set.
            const char c = rows[y][x];
            if (c == '#')
                image.SetPixel(x, y, 0xFF808080u);
            else if (c == '+')
                image.SetPixel(x, y, 0x64808080u);
        }
    return image;
}

// The value k shifts the visibility threshold for one call. The outlines are listed in the order
// expected from the code, each from its own first pixel.
struct OutlineCase {
    const char* name;
    std::vector<std::string> rows;
    float k;
    std::vector<std::vector<Point2I>> outlines;
};

TEST(ContourPaths, OneClockwiseOutlinePerRegionFromItsLeftMostTopMostPixel)
{
    // Pins the threshold, so '#' with 255 counts as visible and '+' with 100 does not, whatever
    // the game's own setting is.
    VisibleAlphaScope alpha(128.f);
    // Regions are ordered by their left-most pixel, so the blob at (0, 1) comes before the one at
    // (2, 0) although it lies lower. The start is not repeated at the end of an outline. On a thin
    // line the walk has to come back over the same pixels, which is why (1, 1) appears twice in
    // the diagonal.
    const std::vector<OutlineCase> cases = {
        {"nothing visible", {"....", "...."}, 0.f, {}},
        {"faint pixels under the threshold", {"++", "++"}, 0.f, {}},
        {"faint pixels over a lowered threshold", {"+."}, -0.5f, {{{0, 0}}}},
        {"a single pixel", {"...", ".#.", "..."}, 0.f, {{{1, 1}}}},
        {"a square, clockwise", {"##", "##"}, 0.f, {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}},
        {"a ring gives its outer outline only",
         {"###", "#.#", "###"},
         0.f,
         {{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}}},
        {"two blobs, the left-most first", {"..#", "#..", "#.."}, 0.f, {{{0, 1}, {0, 2}}, {{2, 0}}}},
        {"a diagonal joins one region", {"#..", ".#.", "..#"}, 0.f, {{{0, 0}, {1, 1}, {2, 2}, {1, 1}}}},
    };
    for (const OutlineCase& c : cases) {
        const fw::MemoryImage image = mask(c.rows);
        const ContourPaths paths = build_contour_paths(image, c.k);
        // ASSERT and not EXPECT: with a wrong count the loops below would index past the end.
        ASSERT_EQ(paths.polylines().size(), c.outlines.size()) << c.name;
        for (std::size_t i = 0; i < c.outlines.size(); ++i) {
            ASSERT_EQ(paths.polylines()[i].size(), c.outlines[i].size()) << c.name << " polyline " << i;
            for (std::size_t j = 0; j < c.outlines[i].size(); ++j)
                EXPECT_EQ(paths.polylines()[i][j], c.outlines[i][j]) << c.name << " polyline " << i << " point " << j;
        }
    }
}

TEST(ContourPaths, AFilledDiscHasOneOutlineThatRunsRoundItsEdge)
{
    VisibleAlphaScope alpha(128.f);
    fw::MemoryImage image(41, 41);
    image.Fill(0);
    // The disc spans 2 to 38 in both directions, so a clear margin surrounds it and its outline
    // never runs along the image's edge.
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x)
            if ((x - 20) * (x - 20) + (y - 20) * (y - 20) <= 18 * 18)
                image.SetPixel(x, y, 0xFFFFFFFFu);
    const ContourPaths paths = build_contour_paths(image, 0.f);
    ASSERT_EQ(paths.count(), 1u);
    for (const Point2I& p : paths.polylines()[0]) {
        // The edge is stepped, so outline pixels may lie a little inside the radius of 18. A
        // distance below 16.5 would mean that the trace had cut through the interior.
        const float r = std::sqrt(float((p.x - 20) * (p.x - 20) + (p.y - 20) * (p.y - 20)));
        EXPECT_GT(r, 16.5f) << "inner pixel " << p.x << "," << p.y;
    }
    // A circle of radius 18 is about 113 long; the traced outline is close to it.
    EXPECT_NEAR(paths.length(0), 2 * 3.14159f * 18.f, 10.f);
}

TEST(ContourPaths, ScanningPartOfTheImageClipsTheRegionsAndOffsetsThePoints)
{
    VisibleAlphaScope alpha(128.f);
    const fw::MemoryImage image = mask({"####", "####"});
    // The 9 reaches beyond the 4 columns of the image and has to be clipped. Scanning starts at
    // column 2, so only the right half of the block is traced.
    const ContourPaths paths = build_contour_paths(image, 0.f, ContourScanRect{2, 0, 9, 2, {10.f, 20.f}});
    ASSERT_EQ(paths.count(), 1u);
    EXPECT_EQ(paths.polylines()[0].front(), (Point2I{2, 0}));
    // Points stay in image coordinates, and the offset moves them to the place asked for: 10 - 2 =
    // 8 and 20 - 0 = 20. The first point (2, 0) therefore comes out at (10, 20) below.
    EXPECT_EQ(paths.offset(), (Point2F{8.f, 20.f}));
    EXPECT_EQ(paths.point_at(0, 0.f), (Point2F{10.f, 20.f}));
}

TEST(ContourPaths, LengthsAndPointsAlongAPolyline)
{
    VisibleAlphaScope alpha(128.f);
    const fw::MemoryImage image = mask({"#..", ".#.", "..#"});
    const ContourPaths paths = build_contour_paths(image, 0.f);
    ASSERT_EQ(paths.count(), 1u);
    const float diagonal = std::sqrt(2.f);
    // Out along the diagonal and back to the middle: the outline of a line is open.
    EXPECT_FLOAT_EQ(paths.length(0), 3 * diagonal);
    // The line is 2 diagonals long one way, so a distance of 2.5 is half a step into the way back,
    // between (2, 2) and (1, 1).
    const std::vector<std::pair<float, Point2F>> points = {
        {0.f, {0.f, 0.f}},
        {diagonal / 2, {0.5f, 0.5f}},
        {diagonal, {1.f, 1.f}},
        {2.5f * diagonal, {1.5f, 1.5f}},
        {100.f, {1.f, 1.f}}, // beyond the end: the last point
    };
    for (const auto& [distance, expected] : points) {
        const Point2F p = paths.point_at(0, distance);
        EXPECT_NEAR(p.x, expected.x, 1e-5f) << distance;
        EXPECT_NEAR(p.y, expected.y, 1e-5f) << distance;
    }
    // One pixel has no segment to walk along, so the length is 0 and any distance gives the pixel
    // itself.
    const fw::MemoryImage single = mask({".#"});
    const ContourPaths one = build_contour_paths(single, 0.f);
    EXPECT_EQ(one.length(0), 0.f);
    EXPECT_EQ(one.point_at(0, 3.f), (Point2F{1.f, 0.f}));
}

// The limit only sets the spacing and is no hard cap, because each outline starts again at 0: in
// the first case below a limit of 11 gives 8 + 4 = 12 stars.
struct SpacingCase {
    const char* name;
    int limit;
    float min_interval;
    std::vector<std::size_t> stars_per_polyline;
};

TEST(ContourPaths, StarsGoEveryIntervalFromEachOutlinesStartAndNoneOnLonePixels)
{
    VisibleAlphaScope alpha(128.f);
    // A 1 x 9 bar, traced down and back up (length 15), a 1 x 5 bar (length 7) and a
    // lone pixel: total 22.
    const fw::MemoryImage image = mask({"#.#.#", "#.#..", "#.#..", "#.#..", "#.#..", "#....", "#....", "#....", "#...."});
    // An empty column separates the bars and the lone pixel, so they do not join even across
    // corners.
    const ContourPaths paths = build_contour_paths(image, 0.f);
    ASSERT_EQ(paths.count(), 3u);
    ASSERT_FLOAT_EQ(paths.total_length(), 22.f);
    // The interval is the total length over the limit, but never below the minimum: 22 / 11 = 2,
    // while 22 / 100 = 0.22 gives way to 3. With a limit of 1 it is 22, longer than either bar,
    // which leaves one star at each start. A limit of 0 must not be divided by.
    const std::vector<SpacingCase> cases = {
        {"interval from the limit", 11, 0.5f, {8, 4, 0}},    // every 2: 0 .. 14 | 0 .. 6
        {"the minimum interval wins", 100, 3.f, {5, 3, 0}},  // every 3: 0 .. 12 | 0 3 6
        {"a small limit spaces them out", 1, 0.5f, {1, 1, 0}},
        {"no limit uses the minimum", 0, 4.f, {4, 2, 0}},
    };
    for (const SpacingCase& c : cases) {
        // One counter per outline, so an outline that gets no star, like the lone pixel, still
        // shows up as 0.
        std::vector<std::size_t> counts(paths.count(), 0);
        place_along_contours(paths, c.limit, c.min_interval, [&](std::size_t i, float) { ++counts[i]; });
        EXPECT_EQ(counts, c.stars_per_polyline) << c.name;
    }
    int calls = 0;
    // Without outlines the total length is 0, and so is the interval here. A loop that advanced by
    // it would never end.
    place_along_contours(ContourPaths{}, 5, 0.f, [&](std::size_t, float) { ++calls; });
    EXPECT_EQ(calls, 0) << "no outlines and a zero interval make no stars and do not hang";
}

} // namespace

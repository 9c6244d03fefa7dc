// The mesh's geometry, its once-per-cycle colour queue and the triangle lookup at its
// edges.
#include "game/lib/image_regular_triangles.h"

#include "lib_test_support.h"

#include <gtest/gtest.h>

#include <set>

namespace lib = korvo::game::lib;
using korvo::math::Point2F;

namespace {

// The corners of every triangle that lie on the point's place.
int corners_at(const std::vector<fw::TriVertex>& v, float x, float y)
{
    int n = 0;
    for (const fw::TriVertex& c : v)
        n += c.x == x && c.y == y;
    return n;
}

TEST(ImageRegularTriangles, GridGeometry)
{
    lib::ImageRegularTriangles mesh;
    mesh.init({100, 100}, 3, 3);
    EXPECT_EQ(8, mesh.triangle_count());
    const auto& v = mesh.vertices();
    ASSERT_EQ(24u, v.size());
    EXPECT_EQ(6, corners_at(v, 50, 50)) << "an inner point is a corner of six triangles";
    EXPECT_EQ(1, corners_at(v, 0, 100));
    EXPECT_EQ(2, corners_at(v, 100, 100)) << "the last point: both triangles of the last cell";
    for (const fw::TriVertex& c : v) {
        EXPECT_EQ(c.x / 100, c.u);
        EXPECT_EQ(c.y / 100, c.v);
        EXPECT_EQ(0xFFFFFFFFu, c.color);
        EXPECT_EQ(1.f, c.rhw);
    }
    // Triangle 2c is P00, P11, P01; 2c + 1 is P00, P10, P11 (cell (1, 0): c = 1).
    const auto [lower, upper] = mesh.triangles_of_cell(1, 0);
    EXPECT_EQ(2, lower);
    EXPECT_EQ(3, upper);
    const Point2F lower_corners[] = {{50, 0}, {100, 50}, {50, 50}};
    const Point2F upper_corners[] = {{50, 0}, {100, 0}, {100, 50}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lower_corners[i], Point2F(v[6 + i].x, v[6 + i].y)) << i;
        EXPECT_EQ(upper_corners[i], Point2F(v[9 + i].x, v[9 + i].y)) << i;
    }

    mesh.set_origin({10, 20});
    EXPECT_EQ(6, corners_at(mesh.vertices(), 60, 70));

    korvo::test::LogCapture log;
    lib::ImageRegularTriangles thin;
    thin.init({30, 90}, 1, 4);
    EXPECT_EQ(2u, thin.points_by_x());
    EXPECT_EQ(6, thin.triangle_count()) << "one column of cells";
    thin.triangles_of_cell(1, 0);
    const std::string text = log.text();
    EXPECT_EQ(1, lib::test::count_of(text, "EXPECT: points_by_x >= 2 && points_by_y >= 2"));
    EXPECT_EQ(1, lib::test::count_of(text, "EXPECT: rect_x < points_by_x() - 1 && rect_y < points_by_y() - 1"));
}

TEST(ImageRegularTriangles, ColoursAreQueuedOncePerCycle)
{
    lib::ImageRegularTriangles mesh;
    mesh.init({40, 40}, 5, 5);
    mesh.set_color(0xFFFFFFFFu);
    EXPECT_EQ(0u, mesh.changed_count()) << "the colour they have";
    mesh.set_color(0x80FFFFFFu);
    EXPECT_EQ(25u, mesh.changed_count());
    mesh.set_color(0x40FFFFFFu);
    mesh.set_point_color(2, 2, 0x10FFFFFFu);
    EXPECT_EQ(25u, mesh.changed_count()) << "queued once however often changed";
    const auto& v = mesh.vertices();
    EXPECT_EQ(0u, mesh.changed_count());
    for (const fw::TriVertex& c : v)
        EXPECT_EQ((c.x == 20 && c.y == 20) ? 0x10FFFFFFu : 0x40FFFFFFu, c.color);
    mesh.set_color(0x40FFFFFFu);
    EXPECT_EQ(1u, mesh.changed_count()) << "only the point that differed";
    mesh.vertices();
    mesh.set_color(0x00FFFFFFu);
    EXPECT_EQ(25u, mesh.changed_count()) << "a new cycle queues every point again";
}

TEST(ImageRegularTriangles, TriangleLookupAtTheEdges)
{
    lib::ImageRegularTriangles mesh;
    mesh.init({90, 60}, 4, 3); // cells of 30 by 30
    mesh.set_origin({100, 200});
    struct Case {
        Point2F point;
        int triangle; // -1: none
    };
    const Case cases[] = {
        {{100, 200}, 1},   // the first corner lies on the first cell's diagonal
        {{101, 229}, 0},   // below the diagonal
        {{129, 201}, 1},
        {{115, 215}, 1},   // on the diagonal
        {{190, 260}, 11},  // the far corner: the last cell
        {{190, 230}, 11},  // the right edge at a row line: the upper half of the cell below it
        {{190, 215}, 5},   // right edge, upper row: cell (2, 0)
        {{145, 260}, 8},   // bottom edge: cell (1, 1), below its diagonal
        {{99.9f, 210}, -1}, {{190.1f, 210}, -1}, {{150, 199.9f}, -1}, {{150, 260.1f}, -1},
    };
    for (const Case& c : cases) {
        const std::optional<int> t = mesh.triangle_at(c.point);
        EXPECT_EQ(c.triangle, t ? *t : -1) << c.point.x << "," << c.point.y;
    }

    // The colour of a triangle is the mean of its corners'.
    mesh.set_point_color(0, 0, 0xFF000000u); // P00 of cell (0, 0)
    mesh.set_point_color(1, 1, 0x00FF0000u); // P11 of it
    const fw::Color lower = mesh.color_at({101, 229}); // corners P00, P11, P01 (white)
    EXPECT_EQ(fw::Color((0 + 255 + 255) / 3, (0 + 0 + 255) / 3, (0 + 0 + 255) / 3, (255 + 0 + 255) / 3), lower);
    EXPECT_EQ(fw::Color(0, 0, 0, 0), mesh.color_at({0, 0}));

    const auto range = mesh.points_in_rect({110, 190, 160, 231});
    EXPECT_EQ(1, range.x_begin);
    EXPECT_EQ(3, range.x_end);
    EXPECT_EQ(0, range.y_begin);
    EXPECT_EQ(2, range.y_end);
    const auto all = mesh.points_in_rect({0, 0, 1e6f, 1e6f});
    EXPECT_EQ(4, all.x_end);
    EXPECT_EQ(3, all.y_end);
}

} // namespace

// A torch-masked presentation takes each vertex's alpha from the torch's brightness over
// it, is lit only where the torch overlaps it, and sizes its grid by the mesh step.
#include "game/scene/presentations/presentation_drawer_masked.h"

#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

namespace {

namespace scene = korvo::game::scene;

TEST(PresentationMasked, VerticesTakeTheTorchsBrightnessAndTheLitRectangleIsTheOverlap)
{
    fw::MemoryImage image(40, 20);
    image.Fill(0xFFFFFFFFu);
    fw::MemoryImage torch(20, 20);
    torch.Fill(fw::argb(255, 128, 128, 128));
    // This pixel is white but fully transparent and lies under grid point (1, 0), so it tells
    // brightness from alpha.
    torch.SetPixel(0, 0, fw::argb(0, 255, 255, 255));
    scene::PresentationDrawerImageByMask drawer;
    drawer.light_from(torch, {10, 0}, image);
    const auto& mesh = drawer.mesh();
    // Points are 10 pixels apart and both edges have one: 40 / 10 + 1 = 5 across and 20 / 10 + 1 =
    // 3 down.
    ASSERT_EQ(mesh.points_by_x(), 5u);
    ASSERT_EQ(mesh.points_by_y(), 3u);
    EXPECT_EQ(mesh.point_color(0, 1) >> 24, 0u) << "outside the torch";
    EXPECT_EQ(mesh.point_color(1, 0) >> 24, 255u) << "brightness, not alpha, lights it";
    // Point (2, 1) is at (20, 10), which is (10, 10) in the torch, where the grey is 128. The
    // torch spans x 10 to 30, so points 0 and 4 miss it.
    EXPECT_EQ(mesh.point_color(2, 1) >> 24, 128u);
    EXPECT_EQ(mesh.point_color(4, 1) >> 24, 0u);
    const auto lit = drawer.rect({0, 0});
    EXPECT_FLOAT_EQ(lit.left, 10);
    EXPECT_FLOAT_EQ(lit.right, 30);

    // The same drawer is lit again, so the earlier overlap must not survive.
    drawer.light_from(torch, {500, 500}, image);
    const auto none = drawer.rect({0, 0});
    EXPECT_FLOAT_EQ(none.right - none.left, 0) << "a torch away from the object lights nothing";
}

TEST(PresentationMasked, TheGridFollowsTheImageWidthByTheStep)
{
    struct Case {
        int width;
        unsigned columns;
    };
    // The division rounds down but leaves at least one cell: 25 gives 2 cells and 3 points, 5
    // gives 1 cell and 2 points.
    for (const Case c : {Case{25, 3}, Case{5, 2}, Case{100, 11}}) {
        fw::MemoryImage image(c.width, 10);
        fw::MemoryImage torch(4, 4);
        scene::PresentationDrawerImageByMask drawer;
        drawer.light_from(torch, {0, 0}, image);
        EXPECT_EQ(drawer.mesh().points_by_x(), c.columns) << c.width;
    }
}

} // namespace

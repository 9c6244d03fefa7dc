// Images drawn through a matrix or a scale-turn-move transform land on the same pixels
// as the plain and mirrored blits when the transform is a whole-pixel move or flip.
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

std::shared_ptr<fw::MemoryImage> picture()
{
    // Colours depend on both column and row, so no two pixels are equal and a shifted or flipped
    // copy cannot match by chance.
    auto image = std::make_shared<fw::MemoryImage>(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image->SetPixel(x, y, fw::argb(255, 10 + x, 10 + y, 1));
    return image;
}

fw::MemoryImage render(const std::function<void(fw::Graphics&)>& draw)
{
    fw::MemoryImage target(16, 12);
    {
        // The inner scope ends the Graphics before the image is returned. The move by (1, 2)
        // applies to both drawings, so a transform that ignored the current translation would show
        // up as a difference.
        fw::Graphics g(&target);
        g.Translate(1, 2);
        draw(g);
    }
    return target;
}

TEST(TransformedImage, whole_pixel_transforms_match_the_blits)
{
    const auto image = picture();
    // Starts at column 1, so ignoring the source offset shows. Drawn at (3, 4), this 4 by 3 part
    // has its centre at (3 + 2, 4 + 1.5) = (5, 5.5), the point the scale-and-turn cases pass.
    const fw::Rect src{1, 0, 4, 3};
    struct Case {
        const char* name;
        std::function<void(fw::Graphics&)> transformed, reference;
    } cases[] = {
        {"matrix move",
         [&](fw::Graphics& g) {
             fw::Matrix4x4 m = fw::identity_matrix;
             m[12] = 3;
             m[13] = 4;
             g.DrawImageMatrix(image.get(), m, src);
         },
         [&](fw::Graphics& g) { g.DrawImage(image.get(), 3, 4, src); }},
        {"matrix flip", 
         [&](fw::Graphics& g) {
             fw::Matrix4x4 m = fw::identity_matrix;
             // x becomes 7 - x, so the left edge 0 lands on 7 and the right edge 4 on 3.
             m[0] = -1;
             m[12] = 7; // the flipped rectangle spans 3..7
             m[13] = 4;
             g.DrawImageMatrix(image.get(), m, src);
         },
         [&](fw::Graphics& g) { g.DrawImageMirror(image.get(), 3, 4, src); }},
        {"unit transform about the centre",
         [&](fw::Graphics& g) { g.DrawImageTransformed(image.get(), src, 1, 1, 0, 5, 5.5f); },
         [&](fw::Graphics& g) { g.DrawImage(image.get(), 3, 4, src); }},
        {"negative scale mirrors",
         [&](fw::Graphics& g) { g.DrawImageTransformed(image.get(), src, -1, 1, 0, 5, 5.5f); },
         [&](fw::Graphics& g) { g.DrawImageMirror(image.get(), 3, 4, src); }},
        {"half turn is a flip both ways",
         [&](fw::Graphics& g) { g.DrawImageTransformed(image.get(), src, 1, 1, std::numbers::pi, 5, 5.5f); },
         [&](fw::Graphics& g) {
             // Mirrors one source row at a time and stacks the rows upside down: row 0 lands at 6,
             // row 2 at 4.
             for (int y = 0; y < 3; ++y)
                 g.DrawImageMirror(image.get(), 3, float(4 + 2 - y), fw::Rect{1, y, 4, 1});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fw::MemoryImage got = render(c.transformed), want = render(c.reference);
        int drawn = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) {
                EXPECT_EQ(got.GetPixel(x, y), want.GetPixel(x, y)) << x << "," << y;
                drawn += want.GetPixel(x, y) != 0;
            }
        // The 4 by 3 source gives 12 pixels; without this count two empty drawings would compare
        // as equal.
        EXPECT_EQ(drawn, 12);
    }
}

} // namespace

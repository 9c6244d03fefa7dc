// Horizontal and vertical dashed lines and the general line, clipped to their rectangle.
#include "k/g/raster_ops.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "image_fixtures.h"
#include "k/exception.h"

namespace {

using namespace korvo::g;
using korvo::test::make_image;
using korvo::test::read_raw;
using Points = std::set<std::pair<int, int>>;

// Checks dashed horizontal and vertical lines and the general line by comparing the set of pixels
// they touch. Each line helper draws in colour 1 on a fresh zeroed image and collects the pixels
// that are no longer zero, so the order of drawing does not matter. The operation is made by the
// image's own context, given its image and optional clip, applied, and released to that context
// even when applying throws.
Points drawn(Image& image)
{
    Points out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (read_raw(image, x, y) != 0)
                out.insert({x, y});
    return out;
}

// Takes over op and releases it on both paths, so a caller must not use it afterwards. The
// operation holds plain pointers to the image and clip, which have to outlive this call.
void apply(Image& image, UOp* op, const Rect* clip = nullptr)
{
    op->image = &image;
    op->rect = clip;
    try {
        image.apply(*op);
    } catch (...) {
        image.image_context()->release_op(op);
        throw;
    }
    image.image_context()->release_op(op);
}

Points h_line(int x, int y, int length, std::uint32_t pattern, const Rect* clip = nullptr)
{
    auto image = make_image(code_rgb565, 32, 12, {0});
    apply(*image, image->image_context()->u_op_h_line_new(1, {x, y}, length, pattern), clip);
    return drawn(*image);
}

Points v_line(int x, int y, int length, std::uint32_t pattern, const Rect* clip = nullptr)
{
    auto image = make_image(code_rgb565, 12, 32, {0});
    apply(*image, image->image_context()->u_op_v_line_new(1, {x, y}, length, pattern), clip);
    return drawn(*image);
}

Points line(float x0, float y0, float x1, float y1, const Rect* clip = nullptr)
{
    auto image = make_image(code_rgba8888, 8, 8, {0});
    korvo::math::SegmentF s{{x0, y0}, {x1, y1}};
    apply(*image, image->image_context()->u_op_line_std_new(1, s, 0), clip);
    return drawn(*image);
}

TEST(Lines, DashPatternsStayAnchoredAtTheStartPoint)
{
    // Both ends are drawn, so length 4 gives five pixels and length 0 gives one.
    EXPECT_EQ(h_line(2, 3, 4, ~0u), (Points{{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}));
    EXPECT_EQ(h_line(2, 3, 0, ~0u), (Points{{2, 3}}));
    EXPECT_EQ(h_line(2, 3, 4, 0), Points{});
    EXPECT_EQ(h_line(2, 3, 4, 0x55555555), (Points{{2, 3}, {4, 3}, {6, 3}}));
    EXPECT_EQ(h_line(6, 3, -4, ~0u), (Points{{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}));
    EXPECT_EQ(h_line(6, 3, -4, 1), (Points{{6, 3}}));
    Rect from15(15, 0, 32, 12);
    // Pixel 15 is 5 steps from the start at 10 and so uses bit 5; clipping must not restart the
    // pattern at the clip's edge.
    EXPECT_EQ(*h_line(10, 0, 20, 1u << 5, &from15).begin(), (std::pair{15, 0}));
    // Going backwards, the step counts down through the bits: offset 0 uses bit 0 and offset -1
    // wraps to bit 31, giving y 10 and 9.
    EXPECT_EQ(v_line(4, 10, -3, 1u | 1u << 31), (Points{{4, 10}, {4, 9}}));
    Rect last_column(0, 5, 5, 8);
    EXPECT_EQ(v_line(4, 0, 20, ~0u, &last_column), (Points{{4, 5}, {4, 6}, {4, 7}}));
    // Lines reaching past the image are cut to it.
    EXPECT_EQ(h_line(-100, 11, 1000, ~0u).size(), 32u);
    EXPECT_EQ(v_line(11, -5, -100, ~0u), Points{});
}

TEST(Lines, ColourKeepsItsLowBytesPerPixelSize)
{
    for (auto [code, want] : {std::pair{code_rgb565, 0xCDEFu}, std::pair{code_rgb888, 0xABCDEFu},
                              std::pair{code_rgbx8888, 0x89ABCDEFu}, std::pair{code_rgba8888, 0x89ABCDEFu}}) {
        auto image = make_image(code, 2, 1, {0});
        // Length 0 draws one pixel, so the neighbour shows whether a write ran past the pixel's
        // own bytes.
        apply(*image, image->image_context()->u_op_h_line_new(std::int32_t(0x89ABCDEF), {0, 0}, 0, ~0u));
        EXPECT_EQ(read_raw(*image, 0, 0), want) << code;
        EXPECT_EQ(read_raw(*image, 1, 0), 0u) << code;
    }
    std::uint32_t entries[] = {0};
    Palette palette(code_rgbx8888, 1, entries);
    ImageRow indexed(2, 2, PelFmt(code_index8, &palette));
    EXPECT_THROW(apply(indexed, indexed.image_context()->u_op_h_line_new(1, {0, 0}, 1, ~0u)), korvo::Exception);
}

TEST(Lines, GeneralLineStepsAlongItsMajorAxis)
{
    // y is cut to a whole number at each x: 0.5 gives 0 and 1.5 gives 1. The same pixels are
    // expected from either end.
    const Points shallow{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}};
    EXPECT_EQ(line(0, 0, 4, 2), shallow);
    EXPECT_EQ(line(4, 2, 0, 0), shallow);
    EXPECT_EQ(line(0, 0, 2, 4), (Points{{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}));
    EXPECT_EQ(line(0, 0, 3, 3), (Points{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
    Rect clip(0, 0, 5, 5);
    // Clipping keeps the slope of the full line: at x = 0 it has already risen from 1 to 2, and
    // the clip's right edge 5 is not drawn.
    EXPECT_EQ(line(-2, 1, 6, 5, &clip), (Points{{0, 2}, {1, 2}, {2, 3}, {3, 3}, {4, 4}}));
    EXPECT_EQ(line(2, 1, 2, 1), (Points{{2, 1}}));
    // Along x when the whole parts of |dx| and |dy| tie: 2.5 and 2.9.
    Points tie = line(0, 0, 2.5f, 2.9f);
    // Stepping along x gives y = 1.16 at x = 1, so pixel (1, 1). Stepping along y would give x =
    // 0.86 at y = 1, so (0, 1) instead.
    EXPECT_TRUE(tie.count({1, 1}) && tie.count({2, 2})) << tie.size();
    EXPECT_EQ(line(-5, -5, -1, -1), Points{});
    EXPECT_EQ(line(-20, 3.5f, 40, 3.5f), (Points{{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}}));
}

} // namespace

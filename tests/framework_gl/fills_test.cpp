// Fills drawn through the renderer on the GL device: an opaque one may reach the window
// or a texture target as a clear or a copy rather than a drawn quad, and its pixels must
// be those the filled quad leaves; a clip or a translucent colour still limits or weighs
// what the fill writes.
#include "framework/d3d_image.h"
#include "framework/graphics.h"
#include "gl_renderer_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using korvo::test::H;
using korvo::test::W;

using Fills = korvo::test::GlRendererTest;

std::uint32_t at(const std::vector<std::uint32_t>& pixels, int x, int y)
{
    return pixels[std::size_t(y) * W + std::size_t(x)] & 0x00FFFFFFu;
}

TEST_F(Fills, an_opaque_fill_leaves_the_pixels_of_the_quad)
{
    struct Case {
        const char* what;
        void (*draw)(fw::Graphics& g);
        std::uint32_t inside, outside; // at (10, 10) and at (W - 10, H - 10)
    };
    const Case cases[] = {
        {"opaque over the screen",
         [](fw::Graphics& g) {
             g.SetColor(fw::Color::from_argb(0xFF336699));
             g.FillRect(0, 0, W, H);
         },
         0x336699, 0x336699},
        {"opaque beyond the edges, then a small fill on it",
         [](fw::Graphics& g) {
             g.SetColor(fw::Color::from_argb(0xFF102030));
             g.FillRect(-4, -4, W + 8, H + 8);
             g.SetColor(fw::Color::from_argb(0xFFFF0000));
             g.FillRect(5, 5, 10, 10);
         },
         0xFF0000, 0x102030},
        {"opaque under a clip of the left half",
         [](fw::Graphics& g) {
             g.SetClipRect(0, 0, W / 2, H);
             g.SetColor(fw::Color::from_argb(0xFF00FF00));
             g.FillRect(0, 0, W, H);
         },
         0x00FF00, 0x808080},
        {"opaque over a part of the screen",
         [](fw::Graphics& g) {
             g.SetColor(fw::Color::from_argb(0xFF0000FF));
             g.FillRect(0, 0, W - 20, H - 20);
         },
         0x0000FF, 0x808080},
        {"opaque, cut by a clip of a part",
         [](fw::Graphics& g) {
             g.SetClipRect(5, 5, W - 20, H - 20);
             g.SetColor(fw::Color::from_argb(0xFFFFFF00));
             g.FillRect(0, 0, W, H);
         },
         0xFFFF00, 0x808080},
        {"half transparent over the screen",
         [](fw::Graphics& g) {
             g.SetColor(fw::Color::from_argb(0x80000000));
             g.FillRect(0, 0, W, H);
         },
         0x404040, 0x404040},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint32_t> pixels = draw_frame(0xFF808080, c.draw);
        EXPECT_EQ(c.inside, at(pixels, 10, 10)) << c.what;
        EXPECT_EQ(c.outside, at(pixels, W - 10, H - 10)) << c.what;
    }
}

TEST_F(Fills, an_opaque_fill_of_a_render_target_makes_it_opaque)
{
    fw::RTImage target(m_renderer);
    ASSERT_TRUE(target.Create(16, 16));
    {
        fw::Graphics into(&target);
        into.SetColor(fw::Color::from_argb(0xFF4080C0));
        into.FillRect(0, 0, 16, 16);
    }
    EXPECT_EQ(0xFF4080C0u, target.do_get_pixel(3, 12).ToInt()) << "colour and full alpha";
    const std::vector<std::uint32_t> pixels =
        draw_frame(0xFF000000, [&](fw::Graphics& g) { g.DrawImage(&target, 20, 20); });
    EXPECT_EQ(0x4080C0u, at(pixels, 28, 28));
    EXPECT_EQ(0u, at(pixels, 10, 10)) << "outside the target";
}

} // namespace

// A render target drawn in opaque white composites its translucent content as it
// stands instead of weighing it by its alpha a second time.
#include "framework/graphics.h"
#include "framework/d3d_image.h"
#include "gl_renderer_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using korvo::test::W;

using RenderTargetSources = korvo::test::GlRendererTest;

int red_of(std::uint32_t pixel) { return int((pixel >> 16) & 0xFF); }

TEST_F(RenderTargetSources, a_render_target_in_opaque_white_keeps_its_translucent_content)
{
    fw::RTImage target(m_renderer);
    ASSERT_TRUE(target.Create(16, 16));
    {
        fw::Graphics into(&target);
        into.SetColor(fw::Color(255, 255, 255, 128));
        into.FillRect(0, 0, 16, 16);
    }
    const std::vector<std::uint32_t> pixels =
        draw_frame(0xFF000000, [&](fw::Graphics& g) { g.DrawImage(&target, 20, 20); });
    const int red = red_of(pixels[std::size_t(28) * W + 28]);
    EXPECT_NEAR(128, red, 3) << "half white over black";
    EXPECT_EQ(0, red_of(pixels[std::size_t(10) * W + 10])) << "outside the target";
}

} // namespace

// The closing picture on the GL device: at every progress it covers exactly the
// rectangle its frame places it in, whole pixels included: the last frame sits in the
// layout's box and nothing of the scene is left outside it.
#include "game/flow/scaling_game_screen.h"

#include "framework/d3d_image.h"
#include "framework/d3d_interface.h"
#include "framework/graphics.h"
#include "framework_gl/gl_renderer_fixture.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using korvo::test::H;
using korvo::test::W;

constexpr std::uint32_t background = 0xFF000000u;
constexpr std::uint32_t scene = 0xFF3080C0u;

std::uint32_t rgb(std::uint32_t argb) { return argb & 0xFFFFFFu; }

using ScalingFrameGl = korvo::test::GlRendererTest;

TEST_F(ScalingFrameGl, the_picture_covers_its_frame_and_nothing_else)
{
    const auto picture = std::make_shared<fw::MemoryImage>(W, H);
    picture->Fill(scene);
    // A box of the picture's proportions, half its size.
    const korvo::game::flow::ScalingBox box{20, 30, 20 + W / 2, 30 + H / 2};
    for (float progress : {0.0f, 0.5f, 1.0f}) {
        const auto frame = korvo::game::flow::scaling_frame(W, H, box, progress);
        const std::vector<std::uint32_t> gpu =
            draw_frame(background, [&](fw::Graphics& g) { korvo::game::flow::draw_scaling_frame(g, *picture, frame); });
        const int left = int(std::lround(frame.top_left.x)), top = int(std::lround(frame.top_left.y));
        const int right = int(std::lround(frame.top_left.x + W * frame.scale));
        const int bottom = int(std::lround(frame.top_left.y + H * frame.scale));
        if (progress == 1.0f) {
            EXPECT_EQ(box.left, left);
            EXPECT_EQ(box.top, top);
            EXPECT_EQ(box.right, right);
            EXPECT_EQ(box.bottom, bottom);
        }
        int wrong = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const bool inside = x >= left && x < right && y >= top && y < bottom;
                wrong += rgb(gpu[std::size_t(y) * W + std::size_t(x)]) != rgb(inside ? scene : background);
            }
        EXPECT_EQ(0, wrong) << "progress " << progress;
    }
}

} // namespace

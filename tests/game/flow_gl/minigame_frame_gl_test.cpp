// The mini-game screen's frame, made for a larger screen and drawn by its four corner
// quarters, comes out on the GL device as on the CPU path: each quarter cut from its own
// corner of the texture, the transparent middle letting the scene through.
#include "framework/d3d_image.h"
#include "framework/d3d_interface.h"
#include "framework/graphics.h"
#include "framework_gl/gl_renderer_fixture.h"
#include "game/gui/drawing_utils.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using korvo::test::H;
using korvo::test::W;

int channel_distance(std::uint32_t a, std::uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8)
        most = std::max(most, std::abs(int(a >> shift & 255) - int(b >> shift & 255)));
    return most;
}

// A border 12 pixels wide whose colour tells where in the image each pixel came from.
std::shared_ptr<fw::MemoryImage> frame_image(int w, int h)
{
    auto image = std::make_shared<fw::MemoryImage>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool border = x < 12 || y < 12 || x >= w - 12 || y >= h - 12;
            image->SetPixel(x, y, border ? fw::argb(255, unsigned(x * 255 / w), unsigned(y * 255 / h), 128) : 0u);
        }
    image->BitsChanged();
    return image;
}

using MiniGameFrameGl = korvo::test::GlRendererTest;

TEST_F(MiniGameFrameGl, TheFrameByItsCornersDrawsAsTheCpuPathDrawsIt)
{
    const auto frame = frame_image(W + 50, H + 30);
    const std::uint32_t scene = 0xFF203040u;
    const korvo::math::RectI screen{0, 0, W, H};
    auto draw = [&](fw::Graphics& g) { korvo::game::gui::draw_image_corners(g, frame.get(), screen); };
    const std::vector<std::uint32_t> gpu = draw_frame(scene, draw);
    fw::MemoryImage cpu(W, H);
    cpu.Fill(scene);
    {
        fw::Graphics g(&cpu);
        draw(g);
    }
    int border = 0, far = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const std::uint32_t a = gpu[std::size_t(y) * W + std::size_t(x)], b = cpu.GetPixel(x, y);
            border += b != scene;
            far += channel_distance(a, b) > 8;
        }
    EXPECT_EQ(border, W * H - (W - 24) * (H - 24)) << "a 12-pixel border all round, the middle untouched";
    EXPECT_EQ(far, 0) << "pixels that differ between the two paths";
    // The bottom-right corner shows the image's own bottom-right corner.
    EXPECT_EQ(cpu.GetPixel(W - 1, H - 1), frame->GetPixel(W + 49, H + 29));
}

} // namespace

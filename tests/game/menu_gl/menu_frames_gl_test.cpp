// The menu's paint board and the map's fading level buttons drawn on the OpenGL device,
// against the same drawing by the software path: the board's picture with the stroke
// under way and the lighting multiplied over both, a second stroke that must reach the
// device's copy of the picture, and a button's picture at the alphas of its fade-in.
#include "framework/d3d_image.h"
#include "framework/d3d_interface.h"
#include "framework/graphics.h"
#include "framework_gl/gl_renderer_fixture.h"
#include "game/gui/drawing_utils.h"
#include "game/menu/painter.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

namespace menu = korvo::game::menu;
using korvo::test::H;
using korvo::test::W;

constexpr std::uint32_t background = 0xFF203040u;

int worst_difference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    int worst = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8)
            worst = std::max(worst, std::abs(int(a[i] >> shift & 255) - int(b[i] >> shift & 255)));
    return worst;
}

class MenuFramesGl : public korvo::test::GlRendererTest {
protected:
    std::vector<std::uint32_t> software_frame(const std::function<void(fw::Graphics&)>& draw)
    {
        fw::MemoryImage frame(W, H);
        fw::Graphics g(&frame);
        g.SetColor(fw::Color::from_argb(background));
        g.FillRect(0, 0, W, H);
        draw(g);
        return std::vector<std::uint32_t>(frame.GetBits(), frame.GetBits() + std::size_t(W) * H);
    }
    static std::uint32_t at(const std::vector<std::uint32_t>& frame, int x, int y)
    {
        return frame[std::size_t(y) * W + std::size_t(x)] | 0xFF000000u;
    }
};

TEST_F(MenuFramesGl, ThePaintBoardShowsAsTheSoftwarePathShowsIt)
{
    constexpr int left = 20, top = 10, width = 100, height = 60;
    fw::MemoryImage board(width, height), stroke(width, height), lighting(width, height);
    board.Clear();
    stroke.Clear();
    // Lit from the left: full light there, half light at the right edge.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = 255 - std::uint32_t(x * 128 / width);
            lighting.SetPixel(x, y, 0xFF000000u | v << 16 | v << 8 | v);
        }
    lighting.BitsChanged();
    const korvo::game::lib::SoftEdgeParams brush{12, 255, 4};
    menu::lay_paint_segment(stroke, board, nullptr, {10, 30}, {90, 30}, brush, {false, 220, 40, 30});
    {
        fw::Graphics commit(&board);
        commit.DrawImage(&stroke, 0.f, 0.f);
    }
    stroke.Clear();
    // A second stroke under way, not yet committed.
    menu::lay_paint_segment(stroke, board, nullptr, {50, 5}, {50, 55}, brush, {false, 30, 60, 220});
    const auto draw = [&](fw::Graphics& g) { menu::draw_paint_board(g, left, top, board, &stroke, &lighting); };

    const auto device = draw_frame(background, draw);
    const auto software = software_frame(draw);
    EXPECT_LE(worst_difference(device, software), 3);
    const std::uint32_t red = at(software, left + 12, top + 30);
    EXPECT_TRUE((red >> 16 & 255) > 180 && (red >> 8 & 255) < 60) << std::hex << red << ": the red stroke, lit";
    EXPECT_NE(at(software, left + 88, top + 30), at(software, left + 12, top + 30)) << "darker to the right";

    // The stroke committed and a third laid: the device's copy of the board follows.
    {
        fw::Graphics commit(&board);
        commit.DrawImage(&stroke, 0.f, 0.f);
    }
    stroke.Clear();
    menu::lay_paint_segment(stroke, board, nullptr, {5, 50}, {95, 50}, brush, {false, 40, 200, 60});
    {
        fw::Graphics commit(&board);
        commit.DrawImage(&stroke, 0.f, 0.f);
    }
    stroke.Clear();
    const auto later_device = draw_frame(background, draw);
    const auto later_software = software_frame(draw);
    EXPECT_LE(worst_difference(later_device, later_software), 3);
    EXPECT_NE(at(software, left + 20, top + 50), at(later_software, left + 20, top + 50));
}

TEST_F(MenuFramesGl, AFadingLevelButtonShowsAsTheSoftwarePathShowsIt)
{
    auto picture = std::make_shared<fw::MemoryImage>(40, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x)
            picture->SetPixel(x, y, x < 8 ? 0x00000000u : 0xFFE0A020u); // a transparent edge
    picture->BitsChanged();
    for (const int alpha : {0, 64, 128, 255}) {
        SCOPED_TRACE(alpha);
        const auto draw = [&](fw::Graphics& g) {
            korvo::game::gui::draw_image_at(g, picture.get(), korvo::math::Point2I{30, 40}, alpha);
        };
        const auto device = draw_frame(background, draw);
        const auto software = software_frame(draw);
        EXPECT_LE(worst_difference(device, software), 3);
        EXPECT_EQ(background, at(software, 33, 50)) << "the transparent edge";
    }
}

} // namespace

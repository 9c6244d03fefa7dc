// The task list's contour cells on the GL device: an outlined picture fading in, fading
// out and crossed out by the pen draws as the CPU path draws it.
#include "game/level/tasks/element_effects.h"
#include "game/logic/level/contour.h"

#include "framework/d3d_image.h"
#include "framework/d3d_interface.h"
#include "framework/graphics.h"
#include "framework_gl/gl_renderer_fixture.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

namespace level = korvo::game::level;
using korvo::math::Point2;
using korvo::test::H;
using korvo::test::W;

// Red, green and blue differ from one another, so a frame read with red and blue swapped would
// show a gap of 32 instead of passing unnoticed.
constexpr std::uint32_t background = 0xFF203040u;

// A disc of 24 pixels outlined 3 pixels wide: the picture of a contour cell.
std::shared_ptr<fw::MemoryImage> contour_cell()
{
    // The test is strict, so the disc covers columns and rows 3 to 21 around (12, 12). The pixels
    // the loop skips keep what Clear left in them.
    fw::MemoryImage disc(24, 24);
    disc.Clear();
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            if ((x - 12) * (x - 12) + (y - 12) * (y - 12) < 100)
                disc.SetPixel(x, y, 0xFFC08040u);
    // Called after the last SetPixel and before the contour is taken, since pixels written by hand
    // have to be announced to the image.
    disc.BitsChanged();
    auto outline = korvo::game::logic::create_contour_smooth_accurate(&disc, {0, 0, 24, 24}, 0.0f, 0xFFFFF0C0u, 3, 255, 0);
    return outline;
}

// The largest difference in one colour channel, not the sum; the top byte, alpha, is left out. For
// 0xFF203040 and 0xFF233050 the gaps are 16, 0 and 3, so the result is 16.
int channel_gap(std::uint32_t a, std::uint32_t b)
{
    int gap = 0;
    for (int shift : {0, 8, 16})
        gap = std::max(gap, std::abs(int((a >> shift) & 255u) - int((b >> shift) & 255u)));
    return gap;
}

using TaskCellsGl = korvo::test::GlRendererTest;

TEST_F(TaskCellsGl, contour_cells_fade_and_cross_as_on_the_cpu)
{
    const std::shared_ptr<fw::MemoryImage> picture = contour_cell();
    ASSERT_TRUE(picture);
    ASSERT_EQ(30, picture->GetWidth()) << "the outline adds its width on each side";
    level::CrossParams cross_params;
    cross_params.cross_time = 1.0f;
    struct Row {
        const char* what;
        std::function<std::shared_ptr<level::ElementDisappearance>()> make;
        float dt;
    };
    // Each row holds a factory and not an effect, because update changes an effect and two equal
    // ones are needed. In the first row alpha climbs from 0 at 255 a second, so 0.5 seconds bring
    // it to 127.5, a half-transparent cell.
    const Row rows[] = {
        {"appearing",
         [&] {
             return std::make_shared<level::ElementAppearanceByAlpha>(picture, 0.0f, level::AlphaParams{255, 255});
         },
         0.5f},
        {"shown",
         [&] {
             return std::make_shared<level::DisappearanceByAlpha>(picture, 255.0f, level::AlphaParams{0, 255});
         },
         0.0f},
        {"fading",
         [&] {
             return std::make_shared<level::DisappearanceByAlpha>(picture, 255.0f, level::AlphaParams{0, 255});
         },
         0.3f},
        {"crossed half",
         [&] {
             // The pen strip is made anew on each call, so the two effects of this row share the
             // picture but not the strip. With cross_time at 1, the row's step of 0.5 stops the
             // crossing half way.
             auto cross = std::make_shared<fw::MemoryImage>(40, 4);
             cross->Fill(0xFFE02020u);
             cross->BitsChanged();
             return std::make_shared<level::DisappearanceByCross>(korvo::math::Dimensions2<int>{40, 40},
                 std::vector<std::shared_ptr<fw::Image>>{picture}, cross, nullptr, cross_params);
         },
         0.5f},
    };
    for (const Row& row : rows) {
        // Both effects get the same single step before either is drawn, so a difference between
        // the frames comes from the drawing path and not from the time.
        const auto gpu_effect = row.make(), cpu_effect = row.make();
        gpu_effect->update(row.dt);
        cpu_effect->update(row.dt);
        const std::vector<std::uint32_t> gpu =
            draw_frame(background, [&](fw::Graphics& g) { gpu_effect->draw(g, Point2<int>{8, 6}); });
        fw::MemoryImage cpu(W, H);
        cpu.Fill(background);
        {
            // The block ends the Graphics before the pixels of its target are read below.
            fw::Graphics g(&cpu);
            cpu_effect->draw(g, Point2<int>{8, 6});
        }
        // The second count compares the CPU frame with the bare background: without it, two frames
        // that both stayed blank would agree and pass. A gap of up to 3 in a channel is accepted
        // as equal in both counts.
        int far = 0, changed = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const std::uint32_t a = gpu[std::size_t(y) * W + std::size_t(x)];
                const std::uint32_t b = cpu.GetPixel(x, y);
                far += channel_gap(a, b) > 3;
                changed += channel_gap(b, background) > 3;
            }
        EXPECT_GT(changed, 50) << row.what << ": the cell shows";
        EXPECT_EQ(0, far) << row.what;
    }
}

} // namespace

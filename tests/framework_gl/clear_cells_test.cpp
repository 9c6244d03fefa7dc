// A large image with wholly transparent parts (a frame over the screen, a panel with an
// empty middle) is blitted around those parts where the blend leaves the target as it
// is under alpha 0: the frame must come out exactly as the whole quad draws it.
#include "framework/d3d_image.h"
#include "framework/d3d_interface.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "image_drawings.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

namespace dx = ::platform::d3d9;
using korvo::test::H;
using korvo::test::W;

// Puts the renderer's choice back when a test has changed it.
struct AroundClearCells {
    explicit AroundClearCells(bool on) { fw::D3DInterface::s_draw_around_clear_cells = on; }
    ~AroundClearCells() { fw::D3DInterface::s_draw_around_clear_cells = saved; }
    bool saved = fw::D3DInterface::s_draw_around_clear_cells;
};

// 300 x 230: a border of varied alpha, a translucent block inside whose edges lie on
// the edges of 32-texel cells (where a filtered pixel takes texels of two cells), and
// between them texels of alpha 0 that are not black (a drawing that wrongly showed
// them would tell).
std::shared_ptr<fw::MemoryImage> framed_picture()
{
    auto image = std::make_shared<fw::MemoryImage>(300, 230);
    for (int y = 0; y < 230; ++y)
        for (int x = 0; x < 300; ++x) {
            const bool border = x < 12 || y < 12 || x >= 288 || y >= 218;
            const bool block = x >= 128 && x < 192 && y >= 96 && y < 128;
            const uint32_t alpha = border  ? uint32_t(60 + (x * 7 + y * 3) % 196)
                                   : block ? uint32_t(1 + x - 128) * 3
                                           : 0;
            image->SetPixel(x, y, alpha << 24 | uint32_t(x & 255) << 16 | uint32_t(y & 255) << 8 | 0x5A);
        }
    image->BitsChanged();
    return image;
}

using ClearCells = korvo::test::GlRendererTest;

TEST_F(ClearCells, a_picture_drawn_around_its_clear_cells_shows_the_pixels_drawn_whole)
{
    auto image = framed_picture();
    const fw::Rect all{0, 0, 300, 230};
    struct Drawing {
        const char* name;
        std::function<void(fw::Graphics&)> draw;
    } drawings[] = {
        {"plain", [&](fw::Graphics& g) { g.DrawImage(image.get(), -130.0f, -100.0f); }},
        {"between pixels, filtered",
         [&](fw::Graphics& g) {
             g.SetLinearBlend(true);
             g.DrawImage(image.get(), -129.5f, -100.25f);
         }},
        {"mirrored", [&](fw::Graphics& g) { g.DrawImageMirror(image.get(), -10.0f, -100.0f, all); }},
        {"a part of it",
         [&](fw::Graphics& g) {
             g.DrawImage(image.get(), 4.0f, 3.0f, fw::Rect{140, 95, 150, 130});
         }},
        {"additive",
         [&](fw::Graphics& g) {
             g.SetDrawMode(fw::DRAWMODE_ADDITIVE);
             g.DrawImage(image.get(), -130.0f, -100.0f);
         }},
        {"tinted",
         [&](fw::Graphics& g) {
             g.SetColorizeImages(true);
             g.SetColor(fw::Color::from_argb(0xC080FF40));
             g.DrawImage(image.get(), -130.0f, -100.0f);
         }},
        {"multiplied (drawn whole either way)",
         [&](fw::Graphics& g) {
             g.SetDrawMode(fw::DRAWMODE_MULTIPLY);
             g.DrawImage(image.get(), -130.0f, -100.0f);
         }},
    };
    for (const Drawing& d : drawings) {
        SCOPED_TRACE(d.name);
        std::vector<uint32_t> frames[2];
        for (int around = 0; around < 2; ++around) {
            AroundClearCells choice(around != 0);
            frames[around] = draw_frame(0xFF3C5A78, [&](fw::Graphics& g) {
                // A pattern under the picture, so that any pixel it changes shows.
                for (int i = 0; i < 8; ++i) {
                    g.SetColor(fw::Color::from_argb(0xFF102030u + uint32_t(i) * 0x00171513u));
                    g.FillRect(i * 20, 0, 10, H);
                }
                d.draw(g);
            });
        }
        EXPECT_EQ(0, korvo::test::differing_pixels(frames[0], frames[1])) << "pixels that differ";
    }
}

// What the cut saves: a frame over the screen draws far fewer pixels around its middle,
// and the draws that must take it whole still do.
TEST_F(ClearCells, only_drawings_that_leave_the_target_under_alpha_0_are_cut)
{
    auto image = framed_picture();
    struct Case {
        const char* name;
        std::function<void(fw::Graphics&)> draw;
        bool cut;
    } cases[] = {
        {"plain", [&](fw::Graphics& g) { g.DrawImage(image.get(), 0.0f, 0.0f); }, true},
        {"additive",
         [&](fw::Graphics& g) {
             g.SetDrawMode(fw::DRAWMODE_ADDITIVE);
             g.DrawImage(image.get(), 0.0f, 0.0f);
         },
         true},
        {"multiplied",
         [&](fw::Graphics& g) {
             g.SetDrawMode(fw::DRAWMODE_MULTIPLY);
             g.DrawImage(image.get(), 0.0f, 0.0f);
         },
         false},
        {"premultiplied",
         [&](fw::Graphics& g) {
             g.src_blend = dx::D3DBLEND_ONE;
             g.DrawImage(image.get(), 0.0f, 0.0f);
         },
         false},
        {"stretched",
         [&](fw::Graphics& g) {
             g.DrawImage(image.get(), fw::Rect{0, 0, 310, 230}, fw::Rect{0, 0, 300, 230});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const korvo::g::d3d::FrameCounters counters = counted_frame([&](fw::Graphics& g) {
            // Not the frame's first drawing, whose alpha test would leave out alpha 0 whatever the blend.
            g.FillRect(0, 0, 4, 4);
            c.draw(g);
        });
        // Whole, the picture is at most two triangles for each of its two texture pieces;
        // cut, it is many more, each small.
        if (c.cut)
            EXPECT_GT(counters.triangles, 2u + 4u);
        else
            EXPECT_LE(counters.triangles, 2u + 4u);
    }
}

} // namespace

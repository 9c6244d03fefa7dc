// Images drawn with opaque white vertices: the first stage takes the texture
// alone rather than modulating it by the white, which must leave every pixel as
// modulating does, and a run that mixes tinted and untinted sprites of one image
// stays one draw.
#include "framework/d3d_image.h"
#include "framework/d3d_interface.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "image_drawings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

namespace dx = ::platform::d3d9;
using korvo::test::W;
using korvo::test::H;

// Each drawing is made twice over the same background, first in a frame of its own and then after
// a tinted image, and both the stage operations and the resulting pixels are checked. The shared
// blits are joined by a skewed quad of two triangles whose vertices are explicitly opaque white. A
// second test counts draw calls to show that changing the tint between sprites does not split a
// run.
std::vector<korvo::test::ImageDrawing> drawings()
{
    auto all = korvo::test::blits();
    all.insert(all.end(), {
        {"textured triangles",
         [](fw::Graphics& g, fw::Image* s, float x, float y) {
             auto v = [&](float px, float py, float u, float w) {
                 return fw::TriVertex{x + px - 0.5f, y + py - 0.5f, 0, 1, u, w, 0, 0, 0xFFFFFFFF};
             };
             const fw::TriVertex t[2][3] = {{v(0, 0, 0, 0), v(30, 3, 1, 0), v(27, 31, 1, 1)},
                                            {v(0, 0, 0, 0), v(27, 31, 1, 1), v(2, 24, 0, 1)}};
             g.DrawTrianglesTex(s, t, 2);
         }},
    });
    return all;
}

using WhiteVertices = korvo::test::GlRendererTest;

TEST_F(WhiteVertices, taking_the_texture_alone_draws_what_modulating_by_white_draws)
{
    auto image = korvo::test::every_alpha_image();
    auto tinted = [&](fw::Graphics& g) {
        g.SetColorizeImages(true);
        g.SetColor(fw::Color::from_argb(0xC080A0FF));
        g.DrawImage(image.get(), 110, 70);
        // Tinting is switched off again so that the drawing under test has white vertices; the
        // colour left behind is then not applied. The tinted image at (110, 70) lies outside the
        // 64 x 64 area compared later.
        g.SetColorizeImages(false);
    };
    for (const korvo::test::ImageDrawing& d : drawings()) {
        SCOPED_TRACE(d.name);
        std::vector<uint32_t> frames[2];
        for (int modulated = 0; modulated < 2; ++modulated) {
            frames[modulated] = draw_frame(0xFF3C5A78, [&](fw::Graphics& g) {
                g.SetFastStretch(false);
                // A tinted image first leaves the stage modulating, and white vertices keep it so.
                if (modulated)
                    tinted(g);
                d.draw(g, image.get(), 20, 20);
                // The stage is inspected right after the drawing. Equal pixels alone would not
                // show that the two frames took different routes.
                EXPECT_EQ(dx::DWORD(modulated ? dx::D3DTOP_MODULATE : dx::D3DTOP_SELECTARG1),
                          m_renderer->device()->texture_stage_state(0, dx::D3DTSS_COLOROP));
                EXPECT_EQ(dx::DWORD(modulated ? dx::D3DTOP_MODULATE : dx::D3DTOP_SELECTARG1),
                          m_renderer->device()->texture_stage_state(0, dx::D3DTSS_ALPHAOP));
            });
        }
        EXPECT_EQ(0, korvo::test::differing_pixels(frames[0], frames[1], 64, 64))
            << "pixels that differ where the white image was drawn";
        // This rules out two equal frames in which the image never appeared.
        EXPECT_NE(frames[0][size_t(30) * W + 30], 0xFF3C5A78u) << "the image was drawn";
    }
}

TEST_F(WhiteVertices, tinted_and_untinted_sprites_of_one_image_alternate_in_one_draw)
{
    auto image = korvo::test::every_alpha_image();
    auto frame_draws = [&](bool alternate) {
        return counted_frame([&](fw::Graphics& g) {
                   g.SetColor(fw::Color::from_argb(0xFF102030));
                   // The opaque fill is the same in both frames, so its cost cancels out in the
                   // comparison.
                   g.FillRect(0, 0, W, H);
                   g.SetColor(fw::Color::from_argb(0xFF80FF40));
                   for (int i = 0; i < 12; ++i) {
                       // Without alternation every sprite is tinted. With it the even ones are, so
                       // sprite 0 sets the stage to modulate and the white sprites after it can
                       // join the same run.
                       g.SetColorizeImages(!alternate || i % 2 == 0);
                       g.DrawImage(image.get(), float(i * 10), float(i * 7));
                   }
               })
            .draw_calls;
    };
    EXPECT_EQ(frame_draws(false), frame_draws(true)) << "draws of a frame of tinted sprites, then of a mixed one";
}

} // namespace

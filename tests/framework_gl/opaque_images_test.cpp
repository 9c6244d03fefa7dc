// Images whose texels all have alpha 255, drawn with vertices of full alpha under
// a blend that would take the source as it is, are written without blending: the
// same pixels as blending them, drawn where the rasteriser need not read the
// target. Everything else blends, and a frame that has blended a textured drawing
// keeps blending, so a mixed run stays one draw.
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

// Full alpha but for one texel of `alpha`.
std::shared_ptr<fw::MemoryImage> picture(uint32_t alpha = 255)
{
    // A single texel at (5, 9) carries the given alpha, so a test passing 254 or 0 shows that one
    // texel among otherwise opaque ones is enough to change how the whole image is drawn.
    return korvo::test::channel_image([alpha](int x, int y) { return x == 5 && y == 9 ? alpha : 255u; });
}

std::vector<korvo::test::ImageDrawing> drawings()
{
    // The shared blits are extended with cases in which opacity also depends on vertex colours,
    // the tint or the blend factors.
    auto all = korvo::test::blits();
    all.insert(all.end(), {
        {"textured triangles of full alpha",
         [](fw::Graphics& g, fw::Image* s, float x, float y) {
             auto v = [&](float px, float py, float u, float w, uint32_t c) {
                 return fw::TriVertex{x + px - 0.5f, y + py - 0.5f, 0, 1, u, w, 0, 0, c};
             };
             // Some vertices carry a colour of their own and others 0. The two triangles repeat
             // the same colours at both ends of their shared diagonal, so the shading meets there
             // without a seam.
             const fw::TriVertex t[2][3] = {{v(0, 0, 0, 0, 0xFFFF8040), v(30, 3, 1, 0, 0), v(27, 31, 1, 1, 0xFF40FF80)},
                                            {v(0, 0, 0, 0, 0xFFFF8040), v(27, 31, 1, 1, 0xFF40FF80), v(2, 24, 0, 1, 0)}};
             g.DrawTrianglesTex(s, t, 2);
         }},
        {"tinted, of full alpha",
         [](fw::Graphics& g, fw::Image* s, float x, float y) {
             g.SetColorizeImages(true);
             // The tint changes the colour channels but has alpha 255, so opaque texels stay
             // opaque.
             g.SetColor(fw::Color::from_argb(0xFF80C0FF));
             g.DrawImage(s, x, y);
         }},
        {"under a premultiplied blend",
         [](fw::Graphics& g, fw::Image* s, float x, float y) {
             // For a source alpha of 255 these factors give source * 1 + target * 0, which is the
             // source itself, just as the ordinary alpha blend does.
             g.src_blend = dx::D3DBLEND_ONE;
             g.dest_blend = dx::D3DBLEND_INVSRCALPHA;
             g.DrawImage(s, x, y);
         }},
    });
    return all;
}

using OpaqueImages = korvo::test::GlRendererTest;

TEST_F(OpaqueImages, are_written_unblended_with_the_pixels_blending_gives)
{
    auto image = picture();
    auto translucent = picture(128);
    for (const korvo::test::ImageDrawing& d : drawings()) {
        SCOPED_TRACE(d.name);
        std::vector<uint32_t> frames[2];
        // Pass 0 draws the opaque image alone and pass 1 draws it after a translucent one, so the
        // same drawing is captured both without and with blending.
        for (int blended = 0; blended < 2; ++blended) {
            frames[blended] = draw_frame(0xFF3C5A78, [&](fw::Graphics& g) {
                g.SetFastStretch(false);
                // A translucent image first leaves the frame blending, and the opaque one then blends too.
                if (blended)
                    g.DrawImage(translucent.get(), 130, 90);
                d.draw(g, image.get(), 20, 20);
                // The state is read while the context is still alive, straight after the drawing
                // it belongs to. Without this check two identical frames could both have been
                // blended.
                EXPECT_EQ(dx::DWORD(blended ? dx::TRUE : dx::FALSE),
                          m_renderer->device()->render_state(dx::D3DRS_ALPHABLENDENABLE));
            });
        }
        EXPECT_EQ(0, korvo::test::differing_pixels(frames[0], frames[1], 100, 80))
            << "pixels that differ where the opaque image was drawn";
        // Two frames in which nothing was drawn would also be equal, so a pixel inside the image
        // must differ from the background.
        EXPECT_NE(frames[0][size_t(30) * W + 30], 0xFF3C5A78u) << "the image was drawn";
    }
}

TEST_F(OpaqueImages, blend_where_a_fragment_may_be_translucent_or_the_blend_keeps_the_target)
{
    struct Case {
        const char* name;
        uint32_t alpha; // of the one texel
        std::function<void(fw::Graphics&)> set;
    };
    // Additive and multiply need the target even for an opaque source. Subtracting the vertex
    // alpha gives 255 - 255 = 0, so opaque texels under opaque vertices still yield clear
    // fragments.
    const Case cases[] = {
        {"a texel of alpha 254", 254, [](fw::Graphics&) {}},
        {"a texel of alpha 0", 0, [](fw::Graphics&) {}},
        {"tinted with alpha 192", 255,
         [](fw::Graphics& g) {
             g.SetColorizeImages(true);
             g.SetColor(fw::Color::from_argb(0xC0FFFFFF));
         }},
        {"additive", 255, [](fw::Graphics& g) { g.SetDrawMode(fw::DRAWMODE_ADDITIVE); }},
        {"multiply", 255, [](fw::Graphics& g) { g.SetDrawMode(fw::DRAWMODE_MULTIPLY); }},
        {"the stage subtracting the vertex alpha", 255, [](fw::Graphics& g) { g.alpha_op = dx::D3DTOP_SUBTRACT; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = picture(c.alpha);
        {
            // The inner scope ends the context before the frame is presented.
            fw::Graphics g(m_renderer->screen_image());
            c.set(g);
            // The second drawing: the first takes the frame defaults' stage operations.
            g.DrawImage(image.get(), 20, 20);
            g.DrawImage(image.get(), 50, 20);
            EXPECT_EQ(dx::DWORD(dx::TRUE), m_renderer->device()->render_state(dx::D3DRS_ALPHABLENDENABLE));
        }
        m_renderer->present();
    }
}

TEST_F(OpaqueImages, whose_bits_turn_translucent_blend_from_their_next_drawing)
{
    auto image = picture();
    auto blends_in_frame = [&] {
        bool blending = false;
        {
            fw::Graphics g(m_renderer->screen_image());
            g.DrawImage(image.get(), 20, 20);
            // The answer is stored before present(), so it describes this frame's drawing.
            blending = m_renderer->device()->render_state(dx::D3DRS_ALPHABLENDENABLE) != 0;
        }
        m_renderer->present();
        return blending;
    };
    // The image is first drawn while opaque, so an answer remembered from that drawing would make
    // the second check fail.
    EXPECT_FALSE(blends_in_frame());
    // One texel drops to alpha 128, and BitsChanged() is called after the write to announce it.
    image->SetPixel(3, 3, 0x80FFFFFF);
    image->BitsChanged();
    EXPECT_TRUE(blends_in_frame());
}

TEST_F(OpaqueImages, alternating_with_translucent_sprites_cost_one_draw_more_than_translucent_ones_alone)
{
    auto image = picture();
    auto frame_draws = [&](bool alternate) {
        return counted_frame([&](fw::Graphics& g) {
                   g.SetColor(fw::Color::from_argb(0x80FF8040));
                   for (int i = 0; i < 12; ++i) {
                       // Without alternation all 12 sprites are tinted with alpha 128. With it the
                       // even ones are untinted and opaque, starting with sprite 0.
                       g.SetColorizeImages(!alternate || i % 2 == 1);
                       g.DrawImage(image.get(), float(i * 10), float(i * 7));
                   }
               })
            .draw_calls;
    };
    const uint32_t translucent = frame_draws(false);
    // Sprite 0 is drawn unblended. Sprite 1 switches blending on, and sprites 2 to 11 keep it
    // whether opaque or not, so they join its run: one draw more in total.
    EXPECT_EQ(translucent + 1, frame_draws(true)) << "the opaque sprite first, then all the others in one run";
}

} // namespace

// The frame's first drawing leaves fully transparent texels out, whatever its
// context's own alpha test. Where the context's states draw the same pixels
// (its blend leaves the target as it is under alpha 0), they stay on the device,
// so a frame of sprites is one draw with no state set.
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

constexpr uint32_t background = 0xFF3C5A78;
constexpr int at_x = 20, at_y = 20;

struct Context {
    const char* name;
    std::function<void(fw::Graphics&)> set;
    bool keeps_states; // the first drawing needs none of its own
};

const Context contexts[] = {
    {"source alpha over the target", [](fw::Graphics&) {}, true},
    {"additive", [](fw::Graphics& g) { g.SetDrawMode(fw::DRAWMODE_ADDITIVE); }, true},
    {"multiply", [](fw::Graphics& g) { g.SetDrawMode(fw::DRAWMODE_MULTIPLY); }, false},
    {"premultiplied blend",
     [](fw::Graphics& g) {
         g.src_blend = dx::D3DBLEND_ONE;
         g.dest_blend = dx::D3DBLEND_INVSRCALPHA;
     },
     false},
    {"alpha test of its own",
     [](fw::Graphics& g) {
         g.alpha_test = true;
         g.alpha_ref = 128;
         g.alpha_func = dx::D3DCMP_GREATER;
     },
     false},
    {"vertex alpha alone, tinted",
     [](fw::Graphics& g) {
         g.alpha_op = dx::D3DTOP_SELECTARG2;
         g.SetColorizeImages(true);
         g.SetColor(fw::Color::from_argb(0xC0FFA040));
     },
     false},
};

using FirstDrawing = korvo::test::GlRendererTest;

TEST_F(FirstDrawing, draws_as_under_the_frame_default_alpha_test)
{
    auto image = korvo::test::every_alpha_image();
    for (const Context& c : contexts) {
        SCOPED_TRACE(c.name);
        // Once as the frame's first drawing; once after an invisible one, with the
        // default's alpha test and modulation set in the context itself.
        std::vector<uint32_t> frames[2];
        for (int second = 0; second < 2; ++second) {
            m_renderer->device()->clear(0, nullptr, dx::D3DCLEAR_TARGET, background, 0, 1.0f);
            {
                fw::Graphics g(m_renderer->screen_image());
                if (second) {
                    g.SetColor(fw::Color::from_argb(0x00FFFFFF));
                    g.FillRect(W - 1, H - 1, 1, 1);
                }
                c.set(g);
                if (second) {
                    g.alpha_test = true;
                    g.alpha_ref = 0;
                    g.alpha_func = dx::D3DCMP_GREATER;
                    g.alpha_op = dx::D3DTOP_MODULATE;
                }
                g.DrawImage(image.get(), float(at_x), float(at_y));
            }
            m_renderer->finish_frame();
            frames[second] = read_back_buffer();
            m_renderer->present();
        }
        EXPECT_EQ(0, korvo::test::differing_pixels(frames[0], frames[1]))
            << "pixels that differ from the drawing under the default's states";
        EXPECT_EQ(background, frames[0][size_t(at_y) * W + at_x]) << "the transparent texel left the target";
        // Alpha 100, which the context's own test of 128 would leave out.
        EXPECT_NE(background, frames[0][size_t(at_y + 6) * W + at_x + 4]) << "a translucent texel was drawn";
    }
}

TEST_F(FirstDrawing, keeps_the_context_states_where_they_draw_the_same)
{
    auto image = korvo::test::every_alpha_image();
    struct Sprites {
        const char* name;
        void (*draw)(fw::Graphics& g, fw::Image* image, float x, float y);
    };
    // Filtered sprites take their own filter, not the one a frame would start with.
    const Sprites kinds[] = {
        {"plain", [](fw::Graphics& g, fw::Image* s, float x, float y) { g.DrawImage(s, x, y); }},
        {"turned and filtered",
         [](fw::Graphics& g, fw::Image* s, float x, float y) { g.DrawImageRotated(s, x, y, 0.3, 8.0f, 8.0f); }},
    };
    for (const Sprites& k : kinds) {
        for (const Context& c : contexts) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(k.name);
            auto frame = [&] {
                return counted_frame([&](fw::Graphics& g) {
                    g.SetFastStretch(false);
                    c.set(g);
                    for (int i = 0; i < 12; ++i)
                        k.draw(g, image.get(), float(i * 10), float(i * 7));
                });
            };
            frame(); // the context's states are set once
            const korvo::g::d3d::FrameCounters steady = frame();
            const uint32_t states =
                steady.render_states + steady.texture_stage_states + steady.sampler_states + steady.textures;
            if (c.keeps_states) {
                EXPECT_EQ(1u, steady.draw_calls) << "draws of a frame of twelve sprites";
                EXPECT_EQ(0u, states) << "states set in a frame like the one before";
            } else {
                // The first sprite under the default's states, the others under the context's.
                EXPECT_EQ(2u, steady.draw_calls) << "draws of a frame of twelve sprites";
            }
        }
    }
}

} // namespace

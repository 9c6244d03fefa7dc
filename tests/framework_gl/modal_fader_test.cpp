// The fader behind a modal widget on the OpenGL device: the picture it keeps from
// frame to frame gives the same screen as a fader made for the frame, frame after
// frame, after the widgets below change and after a lost device was reset.
#include "framework/d3d_image.h"
#include "framework/graphics.h"
#include "framework/widget.h"
#include "framework/widget_manager.h"
#include "gl_renderer_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

using korvo::test::H;
using korvo::test::W;

struct Solid : fw::Widget {
    void Draw(fw::Graphics* g) override
    {
        g->SetColor(color);
        g->FillRect(0, 0, m_width, m_height);
    }
    fw::Color color{255, 255, 255};
};

class ModalFader : public korvo::test::GlRendererTest {
protected:
    std::vector<uint32_t> frame()
    {
        {
            fw::Graphics g(m_renderer->screen_image());
            g.SetColor(fw::Color(0, 0, 0));
            g.FillRect(0, 0, W, H);
            m_app->widget_manager()->DrawWidgets(&g);
        }
        m_renderer->flush();
        std::vector<uint32_t> pixels = read_back_buffer();
        m_renderer->present();
        return pixels;
    }
};

TEST_F(ModalFader, a_kept_picture_draws_what_a_fresh_one_draws_in_every_frame)
{
    Solid below, modal;
    below.Resize(0, 0, W, H);
    modal.Resize(60, 45, 40, 30);
    fw::WidgetManager& wm = *m_app->widget_manager();
    wm.AddWidget(&below);
    wm.AddWidget(&modal);
    auto kept = std::make_shared<fw::BlackWidgetsFaderEffect>();
    struct Frame {
        const char* name;
        fw::Color below;
        std::function<void()> before = [] {};
    } frames[] = {
        {"red below", fw::Color(200, 40, 40)},
        {"blue below", fw::Color(20, 60, 220)},
        {"green below after a lost device", fw::Color(30, 180, 60),
         [&] {
             platform::d3d9::force_device_lost(m_renderer->device()->d3d_device(), 0);
             m_renderer->present();
         }},
        {"a narrower widget below", fw::Color(220, 200, 30), [&] { below.Resize(0, 0, W / 2, H); }},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.name);
        f.before();
        below.color = f.below;
        wm.SetModal(&modal, kept);
        const std::vector<uint32_t> with_kept = frame();
        wm.SetModal(&modal, std::make_shared<fw::BlackWidgetsFaderEffect>());
        const std::vector<uint32_t> with_fresh = frame();
        EXPECT_TRUE(with_kept == with_fresh) << "the screens differ";
        // Below: darkened by black of alpha 128; the modal widget is drawn as it is.
        const uint32_t dimmed = with_kept[size_t(10) * W + 10];
        EXPECT_NEAR(f.below.m_red * 127 / 255, int(dimmed >> 16 & 0xFF), 2);
        EXPECT_NEAR(f.below.m_green * 127 / 255, int(dimmed >> 8 & 0xFF), 2);
        EXPECT_NEAR(f.below.m_blue * 127 / 255, int(dimmed & 0xFF), 2);
        EXPECT_EQ(0xFFFFFFu, with_kept[size_t(60) * W + 80] & 0xFFFFFF);
        // Right of a narrower widget lies the black screen, nothing of an earlier frame.
        const uint32_t right = with_kept[size_t(10) * W + W - 10] & 0xFFFFFF;
        EXPECT_EQ(below.m_width == W ? dimmed & 0xFFFFFF : 0u, right);
        EXPECT_EQ("", m_renderer->last_error());
    }
    wm.SetModal(nullptr, nullptr);
    wm.RemoveWidget(&modal);
    wm.RemoveWidget(&below);
}

} // namespace

#pragma once
// The renderer on the OpenGL device in a window of W x H, with the back
// buffer read back after a frame.
#include "framework/app_base.h"
#include "framework/d3d_interface.h"
#include "framework/graphics.h"
#include "k/g/d3d/d3d.h"
#include "k/g/d3d/device.h"
#include "platform/d3d9/backend.h"
#include "platform/window/window.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace korvo::test {

namespace dx = ::platform::d3d9;

constexpr int W = 160, H = 120;

class GlRendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::os::WindowOptions options;
        options.title = "renderer test";
        options.width = W;
        options.height = H;
        m_window = platform::os::Window::create(options);
        ASSERT_TRUE(m_window) << "no window";
        korvo::g::d3d::set_trace_file((m_dir / "d3d.log").string());
        dx::use_gl_backend();
        m_app = std::make_unique<fw::AppBase>();
        m_app->set_logical_size(W, H);
        auto renderer = std::make_shared<fw::D3DInterface>(m_app.get());
        m_renderer = renderer.get();
        m_app->set_renderer(renderer);
        ASSERT_TRUE(m_renderer->init_window(m_window->native(), true, W, H));
    }
    void TearDown() override
    {
        m_app.reset();
        m_window.reset();
        korvo::g::d3d::set_trace_file("d3d.log");
    }

    // The back buffer's pixels (colour bits only) after the frame was drawn.
    std::vector<uint32_t> read_back_buffer()
    {
        korvo::g::d3d::Device& d = *m_renderer->device();
        dx::IDirect3DSurface9* back = nullptr;
        d.d3d_device()->GetRenderTarget(0, &back);
        dx::IDirect3DSurface9* copy = nullptr;
        EXPECT_EQ(dx::D3D_OK, d.d3d_device()->CreateOffscreenPlainSurface(W, H, dx::D3DFMT_X8R8G8B8,
                                                                         dx::D3DPOOL_SYSTEMMEM, &copy, nullptr));
        EXPECT_EQ(dx::D3D_OK, d.d3d_device()->GetRenderTargetData(back, copy));
        dx::D3DLOCKED_RECT locked{};
        copy->LockRect(&locked, nullptr, dx::D3DLOCK_READONLY);
        std::vector<uint32_t> out(size_t(W) * H);
        for (int y = 0; y < H; ++y)
            std::memcpy(&out[size_t(y) * W], static_cast<uint8_t*>(locked.pBits) + ptrdiff_t(y) * locked.Pitch, W * 4);
        copy->UnlockRect();
        copy->Release();
        back->Release();
        return out;
    }

    // A frame drawn over a plain background by `draw`, which takes the frame's
    // context: the back buffer's pixels once the frame is finished. The frame is
    // then presented.
    std::vector<uint32_t> draw_frame(uint32_t background, const std::function<void(fw::Graphics&)>& draw)
    {
        {
            fw::Graphics g(m_renderer->screen_image());
            g.SetColor(fw::Color::from_argb(background));
            g.FillRect(0, 0, W, H);
            draw(g);
        }
        m_renderer->finish_frame();
        std::vector<uint32_t> pixels = read_back_buffer();
        m_renderer->present();
        return pixels;
    }

    // A frame drawn by `draw` alone: the device's counters once it is finished.
    // The frame is then presented.
    korvo::g::d3d::FrameCounters counted_frame(const std::function<void(fw::Graphics&)>& draw)
    {
        {
            fw::Graphics g(m_renderer->screen_image());
            draw(g);
        }
        m_renderer->finish_frame();
        const korvo::g::d3d::FrameCounters counters = m_renderer->device()->counters();
        m_renderer->present();
        return counters;
    }

    korvo::test::TempDir m_dir;
    std::unique_ptr<platform::os::Window> m_window;
    std::unique_ptr<fw::AppBase> m_app;
    fw::D3DInterface* m_renderer = nullptr;
};

} // namespace korvo::test

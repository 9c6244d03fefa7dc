// The renderer on the recording backend: device creation, texture data of
// images, frames, loss and reset, vertex runs, and the letterboxed screen.
#include "framework/app_base.h"
#include "framework/d3d_image.h"
#include "framework/d3d_interface.h"
#include "framework/graphics.h"
#include "framework/memory_image.h"
#include "k/g/d3d/d3d.h"
#include "k/g/d3d/device.h"
#include "k/g/d3d/surface.h"
#include "platform/d3d9/backend.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

namespace dx = ::platform::d3d9;
using fw::Rect;

// The renderer of a test application on the recording backend; puts the
// backend choice and the trace file back when it goes.
struct RecordingRenderer {
    explicit RecordingRenderer(int client_w = 1024, int client_h = 768,
                               dx::RecordingConfig config = dx::RecordingConfig::typical())
    {
        korvo::g::d3d::set_trace_file((dir / "d3d.log").string());
        dx::use_recording_backend(config);
        app = std::make_unique<fw::AppBase>();
        app->m_width = 1024;
        app->m_height = 768;
        auto r = std::make_shared<fw::D3DInterface>(app.get());
        renderer = r.get();
        app->set_renderer(r);
        ok = renderer->init_window(nullptr, true, client_w, client_h);
    }
    ~RecordingRenderer()
    {
        app.reset();
        korvo::g::d3d::set_trace_file("d3d.log");
        dx::use_recording_backend(dx::RecordingConfig::typical());
    }
    dx::CallLog* log() const { return dx::call_log(renderer->device()->d3d_device()); }

    korvo::test::TempDir dir;
    std::unique_ptr<fw::AppBase> app;
    fw::D3DInterface* renderer = nullptr;
    bool ok = false;
};

std::shared_ptr<fw::MemoryImage> picture(int w, int h)
{
    auto image = std::make_shared<fw::MemoryImage>(w, h);
    image->Fill(0xFF336699);
    return image;
}

TEST(Renderer, presentation_rectangles_stretch_or_letterbox)
{
    EXPECT_EQ((Rect{0, 0, 1280, 1024}), fw::presentation_rect(1024, 768, 1280, 1024));
    EXPECT_EQ((Rect{240, 0, 1440, 1080}), fw::presentation_rect(1024, 768, 1920, 1080));
    EXPECT_EQ((Rect{0, 0, 1024, 768}), fw::presentation_rect(1024, 768, 1024, 768));
}

TEST(Renderer, images_get_textures_on_first_draw_and_refresh_when_their_bits_change)
{
    RecordingRenderer rr;
    ASSERT_TRUE(rr.ok);
    auto image = picture(300, 100);
    image->m_purge_bits = true; // as a loaded picture
    {
        fw::Graphics g(rr.renderer->screen_image());
        g.DrawImage(image.get(), 10, 10);
    }
    ASSERT_NE(nullptr, image->texture_data());
    auto* data = static_cast<fw::TextureData*>(image->texture_data());
    EXPECT_EQ(300, data->m_made_width);
    EXPECT_GE(data->m_columns * data->m_piece_width, 300);
    EXPECT_FALSE(image->has_bits()) << "a loaded picture keeps its pixels packed once it has textures";
    EXPECT_EQ(1u, rr.renderer->image_count());
    rr.renderer->flush();
    EXPECT_EQ(data->m_pieces.size(), rr.renderer->device()->counters().draw_calls) << "one draw per piece";
    rr.renderer->present();

    // Blits that share texture and states go out as one draw.
    auto small = picture(16, 16);
    {
        fw::Graphics g(rr.renderer->screen_image());
        for (int i = 0; i < 50; ++i)
            g.DrawImage(small.get(), float(i * 3), 20);
    }
    rr.renderer->flush();
    EXPECT_EQ(1u, rr.renderer->device()->counters().draw_calls);
    EXPECT_EQ(100u, rr.renderer->device()->counters().triangles);
    rr.renderer->present();
    small.reset();
    const size_t creates = rr.log()->count("CreateTexture");

    {
        fw::Graphics g(rr.renderer->screen_image());
        g.DrawImage(image.get(), 10, 10);
    }
    EXPECT_EQ(creates, rr.log()->count("CreateTexture")) << "unchanged bits reuse the textures";
    image->Fill(0xFF000000);
    EXPECT_EQ(0xFF336699u, image->do_get_pixel(5, 5).ToInt()) << "pixels are read from the textures until a draw refreshes them";
    {
        fw::Graphics g(rr.renderer->screen_image());
        g.DrawImage(image.get(), 10, 10);
    }
    EXPECT_EQ(0xFF000000u, image->do_get_pixel(5, 5).ToInt());
    EXPECT_EQ(creates, rr.log()->count("CreateTexture")) << "new bits go into the same textures";
    rr.renderer->present();

    image.reset();
    EXPECT_EQ(0u, rr.renderer->image_count()) << "a destroyed image leaves the renderer's set";
}

TEST(Renderer, a_display_without_refresh_rate_counts_as_60_hz)
{
    dx::RecordingConfig config = dx::RecordingConfig::typical();
    config.adapters[0].display_mode.RefreshRate = 0;
    RecordingRenderer rr(1024, 768, config);
    ASSERT_TRUE(rr.ok);
    EXPECT_EQ(60, rr.renderer->refresh_rate());
    EXPECT_EQ(16, rr.renderer->frame_period());
}

TEST(Renderer, a_triangle_run_larger_than_the_buffer_is_drawn_in_whole_runs)
{
    RecordingRenderer rr;
    ASSERT_TRUE(rr.ok);
    auto image = picture(64, 64);
    const int count = 30000; // 90000 vertices: more than one lock of the shared buffer holds
    std::vector<std::array<fw::TriVertex, 3>> tris(count);
    for (int i = 0; i < count; ++i) {
        const float x = float(i % 1000), y = float(i / 1000);
        tris[i][0] = fw::TriVertex{x, y, 0, 1, 0, 0, 0, 0, 0xFFFFFFFF};
        tris[i][1] = fw::TriVertex{x + 1, y, 0, 1, 1, 0, 0, 0, 0xFFFFFFFF};
        tris[i][2] = fw::TriVertex{x, y + 1, 0, 1, 0, 1, 0, 0, 0xFFFFFFFF};
    }
    rr.log()->clear();
    {
        fw::Graphics g(rr.renderer->screen_image());
        g.DrawTrianglesTex(image.get(), reinterpret_cast<const fw::TriVertex(*)[3]>(tris.data()), count);
    }
    rr.renderer->flush();
    EXPECT_EQ(uint32_t(count), rr.renderer->device()->counters().triangles);
    EXPECT_GE(rr.log()->count("DrawPrimitive"), 2u);
    for (const auto& call : rr.log()->named("Lock"))
        EXPECT_EQ(dx::D3D_OK, call.result) << call.text();
    rr.renderer->present();
}

TEST(Renderer, device_loss_drops_textures_and_the_next_draw_makes_them_again)
{
    RecordingRenderer rr;
    ASSERT_TRUE(rr.ok);
    auto image = picture(32, 32);
    {
        fw::Graphics g(rr.renderer->screen_image());
        g.DrawImage(image.get(), 0, 0);
    }
    rr.renderer->present();
    dx::force_device_lost(rr.renderer->device()->d3d_device(), 0);
    rr.renderer->present(); // lost, then reset
    EXPECT_FALSE(rr.renderer->device()->is_lost());
    EXPECT_EQ(nullptr, image->texture_data());
    EXPECT_EQ(0u, rr.renderer->image_count());
    {
        fw::Graphics g(rr.renderer->screen_image());
        g.DrawImage(image.get(), 0, 0);
    }
    EXPECT_NE(nullptr, image->texture_data());
    rr.renderer->present();
}

TEST(Renderer, a_wider_window_draws_off_screen_and_stretches_with_bars)
{
    RecordingRenderer rr(1920, 1080);
    ASSERT_TRUE(rr.ok);
    EXPECT_EQ((Rect{240, 0, 1440, 1080}), rr.renderer->presentation_rect());
    auto image = picture(16, 16);
    {
        fw::Graphics g(rr.renderer->screen_image());
        g.DrawImage(image.get(), 0, 0);
    }
    EXPECT_TRUE(rr.renderer->screen_image()->has_off_screen());
    rr.log()->clear();
    rr.renderer->present();
    EXPECT_EQ(1u, rr.log()->count("StretchRect"));
    ASSERT_GE(rr.log()->count("Clear"), 1u);
    EXPECT_EQ("", rr.renderer->last_error());
}

} // namespace

namespace {

TEST(Renderer, render_targets_are_drawn_into_read_back_and_keep_lock_writes)
{
    RecordingRenderer rr;
    ASSERT_TRUE(rr.ok);
    fw::RTImage target(rr.renderer);
    ASSERT_TRUE(target.Create(8, 8));
    auto red = std::make_shared<fw::MemoryImage>(2, 2);
    red->Fill(0xFFFF0000);
    {
        fw::Graphics g(&target);
        g.DrawImage(red.get(), 0, 0);
    }
    {
        fw::Graphics g(&target);
        g.DrawImage(red.get(), 4, 4);
    }
    // (The recording backend does not rasterise: what the draws leave is checked on GL.)
    EXPECT_EQ(0u, target.do_get_pixel(0, 0).ToInt()) << "each drawing starts from a cleared target";
    std::shared_ptr<korvo::g::d3d::Surface> current = rr.renderer->device()->get_render_target(0);
    EXPECT_EQ(1024, current->width()) << "drawing into the target ends on the back buffer again";

    {
        const Rect one{6, 1, 1, 1};
        fw::Image::Lock lock(&target, &one, fw::Image::lock_read_write);
        ASSERT_NE(nullptr, lock.pixels);
        *lock.pixels = 0xFF00FF00;
    }
    EXPECT_EQ(0xFF00FF00u, target.do_get_pixel(6, 1).ToInt()) << "a write lock reaches the render target";
    EXPECT_EQ(0xFF00FF00u, target.read_back_bits()[1 * 8 + 6]);

    rr.renderer->present();
    dx::force_device_lost(rr.renderer->device()->d3d_device(), 0);
    rr.renderer->present();
    EXPECT_FALSE(target.is_ready()) << "the reset dropped the render texture";
    {
        fw::Graphics g(&target);
        g.DrawImage(red.get(), 1, 1);
    }
    EXPECT_TRUE(target.is_ready());
}

} // namespace

#include "framework/cursor_drawer.h"

namespace {

struct CountingCursor : fw::BaseCursorDrawer {
    void update(float seconds) override { total += seconds, ++updates; }
    void draw(fw::Graphics& g, int x, int y) override
    {
        ++draws;
        last_x = x, last_y = y;
        EXPECT_TRUE(g.screen_destination);
    }
    float total = 0;
    int updates = 0, draws = 0, last_x = 0, last_y = 0;
};

TEST(Renderer, the_cursor_is_drawn_last_in_every_presented_frame)
{
    RecordingRenderer rr;
    ASSERT_TRUE(rr.ok);
    auto cursor = std::make_shared<CountingCursor>();
    EXPECT_TRUE(rr.renderer->set_cursor_drawer(cursor));
    EXPECT_FALSE(rr.renderer->set_cursor_drawer(cursor)) << "the same drawer is not set again";
    rr.renderer->set_cursor_pos(30, 40);
    rr.renderer->present();
    rr.renderer->present();
    EXPECT_EQ(2, cursor->draws);
    EXPECT_EQ(30, cursor->last_x);
    EXPECT_EQ(40, cursor->last_y);
    EXPECT_GE(cursor->total, 0.0f);

    auto arrow = std::make_shared<fw::MemoryImage>(8, 8);
    EXPECT_TRUE(rr.renderer->set_cursor_image(arrow));
    rr.log()->clear();
    rr.renderer->present();
    EXPECT_GE(rr.log()->count("DrawPrimitive"), 1u) << "the image cursor is drawn";
    EXPECT_TRUE(rr.renderer->set_cursor_image(nullptr));
    rr.log()->clear();
    rr.renderer->present();
    EXPECT_EQ(0u, rr.log()->count("DrawPrimitive"));
}

} // namespace

// The stars of a sparkle effect on the GL device: 5,000 additive, turned and scaled
// stars of one animated picture drawn by the effect's star list in one sprite batch,
// against the same stars each drawn on its own: one drawing call a star (which the
// device may still gather), and one call and one device draw a star, in the same run.
// Run headless with SDL_VIDEODRIVER=offscreen.
#include "game/scene/game_interface.h"
#include "game/scene/stars/spot_renderer.h"
#include "game/scene/stars/star_effects.h"

#include "engine/gui/animation_data.h"
#include "framework/app_base.h"
#include "framework/d3d_image.h"
#include "framework/d3d_interface.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "k/g/d3d/d3d.h"
#include "k/g/d3d/device.h"
#include "platform/d3d9/backend.h"
#include "platform/window/window.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <vector>

namespace {

namespace gui = korvo::game::gui;
constexpr int screen_w = 800, screen_h = 600, stars = 5000, side = 16, rows = 4;

struct DeviceScreen {
    DeviceScreen()
    {
        platform::os::WindowOptions options;
        options.title = "bench star effects";
        options.width = screen_w;
        options.height = screen_h;
        options.depth_bits = 0;
        window = platform::os::Window::create(options);
        korvo::g::d3d::set_trace_file("/dev/null");
        platform::d3d9::use_gl_backend();
        app = std::make_unique<fw::AppBase>();
        app->m_width = screen_w;
        app->m_height = screen_h;
        auto r = std::make_shared<fw::D3DInterface>(app.get());
        renderer = r.get();
        app->set_renderer(r);
        ok = window && renderer->init_window(window->native(), true, screen_w, screen_h);
    }
    std::unique_ptr<platform::os::Window> window;
    std::unique_ptr<fw::AppBase> app;
    fw::D3DInterface* renderer = nullptr;
    bool ok = false;
};

// A star picture of four frames, soft towards its edge.
std::shared_ptr<fw::MemoryImage> star_picture()
{
    auto image = std::make_shared<fw::MemoryImage>(side, side * rows);
    for (int y = 0; y < side * rows; ++y)
        for (int x = 0; x < side; ++x) {
            const int dx = x - side / 2, dy = y % side - side / 2;
            const int a = std::max(0, 255 - (dx * dx + dy * dy) * 4);
            image->SetPixel(x, y, std::uint32_t(a) << 24 | 0xFFE080u);
        }
    image->BitsChanged();
    return image;
}

// The same stars for both ways of drawing: spread over the screen, turned, scaled, at
// different frames of their life.
gui::StarEntries make_stars()
{
    const auto picture = star_picture();
    const auto frames = std::make_shared<korvo::engine::AnimationRegularData>(
        korvo::engine::FrameSize{side, side}, 1, rows);
    gui::StarEntries entries;
    std::uint32_t s = 12345;
    auto next = [&s] { return (s = s * 1103515245u + 12345u) >> 16 & 0x7FFF; };
    for (int i = 0; i < stars; ++i) {
        gui::SpotRenderer::Motion motion;
        motion.position = {float(next() % (screen_w - side)), float(next() % (screen_h - side))};
        motion.rotation = float(next() % 628) / 100.f;
        auto star = gui::make_star(picture, frames, motion, 1000.f, 0.75f + float(next() % 50) / 100.f);
        star->update(float(next() % 100) / 10.f);
        entries.push_back({0.f, std::move(star)});
    }
    return entries;
}

// CPU time of every thread of the process (the software rasteriser's threads included).
double process_cpu_ms()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Frames of the drawing on the GL device, each finished before the next.
template <class Draw>
void frames_on_device(benchmark::State& state, Draw&& draw)
{
    DeviceScreen screen;
    if (!screen.ok) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    auto frame = [&] {
        {
            fw::Graphics g(screen.renderer->screen_image());
            draw(g, *screen.renderer);
        }
        screen.renderer->present();
        screen.renderer->device()->wait_idle();
    };
    for (int i = 0; i < 5; ++i)
        frame();
    const double start = process_cpu_ms();
    for (auto _ : state)
        frame();
    const double spent = process_cpu_ms() - start;
    state.counters["all_threads_cpu_ms"] = state.iterations() ? spent / double(state.iterations()) : 0.0;
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = screen.renderer->device()->frame_counters().draw_calls;
}

void BM_StarsBatched(benchmark::State& state)
{
    gui::GameInterfaceDummy desktop;
    gui::EffectRendererSimple effect(desktop, make_stars(), 0, 0);
    frames_on_device(state, [&](fw::Graphics& g, fw::D3DInterface&) { effect.draw_stars(g); });
}

// Every star its own drawing call; the device still gathers the quads of one texture
// into one draw of its own.
void BM_StarsOneCallEach(benchmark::State& state)
{
    const gui::StarEntries entries = make_stars();
    frames_on_device(state, [&](fw::Graphics& g, fw::D3DInterface&) {
        for (const gui::StarEntry& entry : entries)
            entry.star->draw(g);
    });
}

// Every star its own drawing call and its own draw on the device.
void BM_StarsOneDrawEach(benchmark::State& state)
{
    const gui::StarEntries entries = make_stars();
    frames_on_device(state, [&](fw::Graphics& g, fw::D3DInterface& renderer) {
        for (const gui::StarEntry& entry : entries) {
            entry.star->draw(g);
            renderer.flush();
        }
    });
}

} // namespace

BENCHMARK(BM_StarsBatched)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StarsOneCallEach)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StarsOneDrawEach)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

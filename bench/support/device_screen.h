#pragma once
// The framework's renderer on a window of the GL device, as the benchmarks that draw
// sprites, stars and scene effects set it up, and frames drawn through it one after
// another, each finished (or only handed over) before the next. Run headless with
// SDL_VIDEODRIVER=offscreen.
//
//   korvo::bench::DeviceScreen screen("bench stars", 800, 600);
//   korvo::bench::device_frames(state, screen, Until::completed, [&](fw::Graphics& g) { ... });
#include "framework/app_base.h"
#include "framework/d3d_image.h"
#include "framework/d3d_interface.h"
#include "framework/graphics.h"
#include "k/g/d3d/d3d.h"
#include "k/g/d3d/device.h"
#include "platform/d3d9/backend.h"
#include "platform/window/window.h"
#include "sdl_geometry.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <memory>

namespace korvo::bench {

// CPU time of every thread of the process (the software rasteriser's threads included).
inline double process_cpu_ms()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Times the frames of the loop and adds the CPU time all threads spent per frame.
template <class Frame> void timed_frames(benchmark::State& state, Frame&& frame)
{
    const double start = process_cpu_ms();
    for (auto _ : state)
        frame();
    const double spent = process_cpu_ms() - start;
    state.counters["all_threads_cpu_ms"] = state.iterations() ? spent / double(state.iterations()) : 0.0;
}

struct DeviceScreen {
    DeviceScreen(const char* title, int width, int height)
    {
        platform::os::WindowOptions options;
        options.title = title;
        options.width = width;
        options.height = height;
        options.depth_bits = 0; // as the application makes its window for the renderer
        window = platform::os::Window::create(options);
        korvo::g::d3d::set_trace_file("/dev/null");
        platform::d3d9::use_gl_backend();
        app = std::make_unique<fw::AppBase>();
        app->set_logical_size(width, height);
        auto r = std::make_shared<fw::D3DInterface>(app.get());
        renderer = r.get();
        app->set_renderer(r);
        ok = window && renderer->init_window(window->native(), true, width, height);
    }
    std::unique_ptr<platform::os::Window> window;
    std::unique_ptr<fw::AppBase> app;
    fw::D3DInterface* renderer = nullptr;
    bool ok = false;
};

// Frames of `draw` (given a context on the screen) on the device: five to warm up (the
// software rasteriser compiles its code per state combination on first use), then the
// timed ones, with the frame rate, the device's draws of the last frame and the GL
// draws a frame.
template <class Draw> void device_frames(benchmark::State& state, DeviceScreen& screen, Until until, Draw&& draw)
{
    if (!screen.ok) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    auto frame = [&] {
        {
            fw::Graphics g(screen.renderer->screen_image());
            draw(g);
        }
        screen.renderer->present();
        if (until == Until::completed)
            screen.renderer->device()->wait_idle();
    };
    for (int i = 0; i < 5; ++i)
        frame();
    platform::d3d9::IDirect3DDevice9* device = screen.renderer->device()->d3d_device();
    const std::uint64_t sent_before = platform::d3d9::renderer_draws(device);
    timed_frames(state, frame);
    const std::uint64_t sent = platform::d3d9::renderer_draws(device) - sent_before;
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // The device's draws, and the draws its backend sent to the GL (gathered ones once).
    state.counters["draw_calls"] = screen.renderer->device()->frame_counters().draw_calls;
    state.counters["gl_draws"] = state.iterations() ? double(sent) / double(state.iterations()) : 0.0;
}

} // namespace korvo::bench

// The cost of the application's frame against bare references in the same run:
//   - one main-loop turn of the application with an empty screen stack (messages,
//     the variable step, the logic step, drawing) against the bare platform message
//     pump of the same window;
//   - one frame of a widget tree of 500 widgets through the widget manager (update and
//     draw with translation and clipping) against a bare loop calling the same
//     widgets' update and draw;
//   - one frame on the GL device of a full-screen picture and 50 widgets under a modal
//     widget, drawn through its black fader, against the same frame without the modal
//     widget (both completed: drawn, presented and waited for).
#include "framework/d3d_image.h"
#include "framework/d3d_interface.h"
#include "framework/graphics.h"
#include "framework/widget.h"
#include "framework/widget_manager.h"
#include "engine/app.h"
#include "engine/gui/screen_system.h"
#include "k/g/d3d/d3d.h"
#include "k/g/d3d/device.h"
#include "platform/d3d9/backend.h"
#include "platform/window/window.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

struct Headless {
    Headless()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        folder = std::filesystem::temp_directory_path() / "korvo_bench_app_loop";
        std::filesystem::create_directories(folder / "home");
        setenv("XDG_DATA_HOME", (folder / "home").c_str(), 1);
    }
    std::filesystem::path folder;
};
const Headless& headless()
{
    static Headless h;
    return h;
}

struct BenchApp : korvo::engine::App {
    explicit BenchApp(const std::string& folder) : App(folder)
    {
        set_want_device(false);
        set_no_sound(true);
        set_product_name("BenchLoop");
        set_command_line({"-norecord"});
        set_clock([this] { return clock; }, [this](int ms) { clock += ms; });
    }
    bool should_quit() override { return false; }
    std::unique_ptr<korvo::screens::ScreenSystem> create_screen_system() override
    {
        return std::make_unique<korvo::screens::ScreenSystem>();
    }
    void AlreadyRunning() override {}
    uint64_t clock = 1000;
};

void BM_bare_message_pump(benchmark::State& state)
{
    headless();
    platform::os::WindowOptions options;
    options.width = 1024;
    options.height = 768;
    options.opengl = false;
    auto window = platform::os::Window::create(options);
    platform::os::Message message;
    for (auto _ : state) {
        while (window->peek_message(message))
            benchmark::DoNotOptimize(message);
    }
}
BENCHMARK(BM_bare_message_pump);

void BM_app_turn_empty_screen_stack(benchmark::State& state)
{
    std::filesystem::create_directories(headless().folder / "program");
    auto app = std::make_unique<BenchApp>((headless().folder / "program").string());
    if (!app->Init()) {
        state.SkipWithError("the application did not start");
        return;
    }
    for (auto _ : state) {
        app->clock += 16;
        app->UpdateApp();
    }
    state.counters["updates"] = double(app->update_count());
}
BENCHMARK(BM_app_turn_empty_screen_stack);

struct Leaf : fw::Widget {
    void Update() override { benchmark::DoNotOptimize(++ticks); }
    void Draw(fw::Graphics* g) override { benchmark::DoNotOptimize(g); }
    int ticks = 0;
};

// 50 top-level widgets with 9 children each: 500 widgets.
struct Tree {
    Tree()
    {
        for (int i = 0; i < 50; ++i) {
            auto top = std::make_unique<Leaf>();
            top->Resize(i * 20, i * 10, 100, 100);
            manager.AddWidget(top.get());
            for (int c = 0; c < 9; ++c) {
                auto child = std::make_unique<Leaf>();
                child->Resize(c * 5, c * 5, 20, 20);
                top->AddWidget(child.get());
                all.push_back(child.get());
                children.push_back(std::move(child));
            }
            all.push_back(top.get());
            tops.push_back(std::move(top));
        }
    }
    ~Tree()
    {
        children.clear();
        manager.RemoveAllWidgets();
    }
    fw::WidgetManager manager;
    std::vector<std::unique_ptr<Leaf>> tops, children;
    std::vector<Leaf*> all;
};

void BM_widget_tree_frame(benchmark::State& state)
{
    Tree tree;
    fw::Graphics g(nullptr);
    for (auto _ : state) {
        tree.manager.UpdateFrame();
        tree.manager.DrawWidgets(&g);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(tree.all.size()));
}
BENCHMARK(BM_widget_tree_frame);

void BM_bare_widget_loop(benchmark::State& state)
{
    Tree tree;
    fw::Graphics g(nullptr);
    for (auto _ : state) {
        for (Leaf* w : tree.all)
            w->Update();
        for (Leaf* w : tree.all)
            w->Draw(&g);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(tree.all.size()));
}
BENCHMARK(BM_bare_widget_loop);

struct Painted : fw::Widget {
    void Draw(fw::Graphics* g) override
    {
        g->SetColor(color);
        g->FillRect(0, 0, m_width, m_height);
    }
    fw::Color color{90, 120, 160};
};

// The widgets of a 1024 x 768 screen on the GL device: a full-screen picture, 50 small
// widgets over it and, when asked, a modal dialog-sized widget with the black fader.
struct DeviceScreen {
    explicit DeviceScreen(bool modal_shown)
    {
        headless();
        platform::os::WindowOptions options;
        options.title = "bench app loop";
        options.width = 1024;
        options.height = 768;
        window = platform::os::Window::create(options);
        korvo::g::d3d::set_trace_file("/dev/null");
        platform::d3d9::use_gl_backend();
        app = std::make_unique<fw::AppBase>();
        app->set_logical_size(1024, 768);
        auto r = std::make_shared<fw::D3DInterface>(app.get());
        renderer = r.get();
        app->set_renderer(r);
        ok = window && renderer->init_window(window->native(), true, 1024, 768);
        fw::WidgetManager& wm = *app->widget_manager();
        background.Resize(0, 0, 1024, 768);
        wm.AddWidget(&background);
        for (int i = 0; i < 50; ++i) {
            auto w = std::make_unique<Painted>();
            w->Resize((i % 10) * 100, (i / 10) * 100, 90, 90);
            w->color = fw::Color(40 + i * 4, 200 - i * 3, 90);
            wm.AddWidget(w.get());
            cells.push_back(std::move(w));
        }
        modal.Resize(362, 284, 300, 200);
        modal.color = fw::Color(230, 230, 230);
        wm.AddWidget(&modal);
        if (modal_shown)
            wm.SetModal(&modal, std::make_shared<fw::BlackWidgetsFaderEffect>());
    }
    ~DeviceScreen()
    {
        app->widget_manager()->SetModal(nullptr, nullptr);
        app->widget_manager()->RemoveAllWidgets();
        app.reset();
    }
    void frame()
    {
        {
            fw::Graphics g(renderer->screen_image());
            app->widget_manager()->DrawWidgets(&g);
        }
        renderer->present();
        renderer->device()->wait_idle();
    }
    std::unique_ptr<platform::os::Window> window;
    std::unique_ptr<fw::AppBase> app;
    fw::D3DInterface* renderer = nullptr;
    bool ok = false;
    Painted background, modal;
    std::vector<std::unique_ptr<Painted>> cells;
};

void device_frames(benchmark::State& state, bool modal_shown)
{
    DeviceScreen screen(modal_shown);
    if (!screen.ok) {
        state.SkipWithError("no GL device");
        return;
    }
    screen.frame();
    for (auto _ : state)
        screen.frame();
}

void BM_device_frame_under_modal_widget(benchmark::State& state) { device_frames(state, true); }
BENCHMARK(BM_device_frame_under_modal_widget)->Unit(benchmark::kMillisecond);

void BM_device_frame_without_modal_widget(benchmark::State& state) { device_frames(state, false); }
BENCHMARK(BM_device_frame_without_modal_widget)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

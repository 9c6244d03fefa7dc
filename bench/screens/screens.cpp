// The cost of the screen system's input and frame against bare loops in the same run:
//   - one mouse move over a screen of 200 controls that each hit-test the cursor
//     (widget manager, input processor, capture and event passes) against a bare loop
//     testing the same 200 rectangles;
//   - one frame of ten stacked screens of 50 controls each (the logic step, the
//     widget update and drawing) against a bare loop calling the same controls'
//     update and draw hooks;
//   - one frame of a screen of 50 controls under a modal screen, drawn through the
//     modal screen's fader, against the same frame with the dimming off.
#include "framework/app_base.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "framework/widget_manager.h"
#include "engine/gui/basic_screen.h"
#include "engine/gui/engine_screen_system.h"
#include "engine/gui/input_processor.h"
#include "engine/gui/screen_control.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace korvo::engine;

struct Cell : Control {
    EventResult on_pre_event(const events::Event& e) override
    {
        return EventResult(dynamic_cast<const PositionEvent*>(&e) != nullptr);
    }
    EventResult on_event(const events::Event& e) override
    {
        const auto& move = static_cast<const PositionEvent&>(e);
        hit = is_point_inside(move.position());
        return EventResult(hit);
    }
    void on_update(float seconds) override { time += seconds; }
    void on_draw(fw::Graphics&) override { ++draws; }
    bool hit = false;
    float time = 0;
    int draws = 0;
};

struct Scene {
    explicit Scene(int screens, int per_screen)
    {
        for (int s = 0; s < screens; ++s) {
            auto screen = std::make_shared<BasicScreen>();
            screen->control().set_dimensions({640, 480});
            for (int i = 0; i < per_screen; ++i) {
                auto cell = std::make_unique<Cell>();
                cell->set_position({(i % 20) * 32, (i / 20) * 24});
                cell->set_dimensions({30, 22});
                screen->control().add_child(cell.get());
                cells.push_back(std::move(cell));
            }
            if (s == 0)
                system.push(screen);
            else
                system.push_modal(screen);
            system.calculate();
            screens_.push_back(screen);
        }
    }
    ~Scene()
    {
        cells.clear();
        system.reset();
    }
    fw::WidgetManager widgets;
    ScreenSystem system{widgets};
    std::vector<std::shared_ptr<BasicScreen>> screens_;
    std::vector<std::unique_ptr<Cell>> cells;
};

void BM_MouseMoveOver200Controls(benchmark::State& state)
{
    Scene scene(1, 200);
    int x = 0;
    for (auto _ : state) {
        x = (x + 7) % 640;
        scene.widgets.MouseMove(x, 100);
    }
    benchmark::DoNotOptimize(scene.cells[0]->hit);
}
BENCHMARK(BM_MouseMoveOver200Controls);

void BM_BareRectangleTests200(benchmark::State& state)
{
    struct R {
        int x, y, w, h;
    };
    std::vector<R> rects;
    for (int i = 0; i < 200; ++i)
        rects.push_back({(i % 20) * 32, (i / 20) * 24, 30, 22});
    int x = 0, hits = 0;
    for (auto _ : state) {
        x = (x + 7) % 640;
        for (const R& r : rects) {
            benchmark::DoNotOptimize(r);
            hits += x >= r.x && x < r.x + r.w && 100 >= r.y && 100 < r.y + r.h;
        }
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_BareRectangleTests200);

void BM_FrameOfTenScreensOf50(benchmark::State& state)
{
    Scene scene(10, 50);
    fw::MemoryImage target(640, 480);
    fw::Graphics g(&target);
    for (auto _ : state) {
        scene.system.calculate();
        scene.widgets.UpdateFrame();
        scene.widgets.DrawWidgets(&g);
    }
    benchmark::DoNotOptimize(scene.cells[0]->draws);
}
BENCHMARK(BM_FrameOfTenScreensOf50);

void BM_BareLoopOver500Controls(benchmark::State& state)
{
    Scene scene(10, 50);
    fw::MemoryImage target(640, 480);
    fw::Graphics g(&target);
    for (auto _ : state) {
        for (auto& cell : scene.cells) {
            cell->on_update(0.01f);
            cell->on_draw(g);
        }
    }
    benchmark::DoNotOptimize(scene.cells[0]->draws);
}
BENCHMARK(BM_BareLoopOver500Controls);

// A screen of 50 controls under a small modal screen, on a 640 x 480 application.
struct ModalScene {
    explicit ModalScene(bool dimming)
    {
        app.set_logical_size(640, 480);
        lower->control().set_dimensions({640, 480});
        for (int i = 0; i < 50; ++i) {
            auto cell = std::make_unique<Cell>();
            cell->set_position({(i % 20) * 32, (i / 20) * 24});
            cell->set_dimensions({30, 22});
            lower->control().add_child(cell.get());
            cells.push_back(std::move(cell));
        }
        modal->control().set_dimensions({200, 100});
        modal->control().set_modal_dimming(dimming);
        system.push(lower);
        system.calculate();
        system.push_modal(modal);
        system.calculate();
    }
    ~ModalScene()
    {
        cells.clear();
        system.reset();
    }
    void frame(fw::Graphics& g)
    {
        system.calculate();
        app.widget_manager()->UpdateFrame();
        app.widget_manager()->DrawWidgets(&g);
    }
    fw::AppBase app;
    ScreenSystem system{*app.widget_manager()};
    std::shared_ptr<BasicScreen> lower = std::make_shared<BasicScreen>();
    std::shared_ptr<BasicScreen> modal = std::make_shared<BasicScreen>();
    std::vector<std::unique_ptr<Cell>> cells;
};

void BM_FrameUnderModalThroughFader(benchmark::State& state)
{
    ModalScene scene(true);
    fw::MemoryImage target(640, 480);
    fw::Graphics g(&target);
    scene.frame(g);
    if (!scene.app.widget_manager()->fader())
        state.SkipWithError("the modal screen set no fader");
    for (auto _ : state)
        scene.frame(g);
    benchmark::DoNotOptimize(scene.cells[0]->draws);
}
BENCHMARK(BM_FrameUnderModalThroughFader);

void BM_FrameUnderModalWithoutFader(benchmark::State& state)
{
    ModalScene scene(false);
    fw::MemoryImage target(640, 480);
    fw::Graphics g(&target);
    for (auto _ : state)
        scene.frame(g);
    benchmark::DoNotOptimize(scene.cells[0]->draws);
}
BENCHMARK(BM_FrameUnderModalWithoutFader);

} // namespace

BENCHMARK_MAIN();

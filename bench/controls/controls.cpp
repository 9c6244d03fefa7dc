// The cost of drawing a screen of 100 image push buttons (the control tree's widget
// walk, the buttons' state look-up and their stretched image drawing) against the same
// 100 images blitted directly in the same run. Each runs into a software image (the
// pixels dominate) and into a destination that draws nothing (what is left is the cost
// of the control tree and the drawing context's calls).
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "engine/gui/button.h"
#include "engine/gui/control.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace korvo::engine;

constexpr int columns = 10, rows = 10;
constexpr int cell_width = 60, cell_height = 40;
constexpr int button_width = 56, button_height = 36;

std::shared_ptr<fw::MemoryImage> solid(std::uint32_t argb)
{
    auto image = std::make_shared<fw::MemoryImage>(button_width, button_height);
    image->Fill(argb);
    return image;
}

struct Scene {
    Scene()
    {
        root.set_dimensions({columns * cell_width, rows * cell_height});
        for (int i = 0; i < columns * rows; ++i) {
            auto button = std::make_unique<ImagePushButton>();
            button->set_normal_image(normal);
            button->set_active_image(active);
            root.add_child(button.get());
            button->set_position({(i % columns) * cell_width, (i / columns) * cell_height});
            button->set_dimensions({button_width, button_height});
            buttons.push_back(std::move(button));
        }
    }
    ~Scene() { buttons.clear(); }

    fw::MemoryImage pixels{columns * cell_width, rows * cell_height};
    fw::Image nothing; // takes every drawing call and draws nothing
    fw::Image& target(const benchmark::State& state) { return state.range(0) ? nothing : pixels; }
    std::shared_ptr<fw::MemoryImage> normal = solid(0xFF3060A0u), active = solid(0xE040A0E0u);
    Control root;
    std::vector<std::unique_ptr<ImagePushButton>> buttons;
};

void BM_ScreenOf100Buttons(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        fw::Graphics g(&scene.target(state));
        scene.root.draw_to(g, 0, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * columns * rows);
}
BENCHMARK(BM_ScreenOf100Buttons)->ArgName("nothing_drawn")->Arg(0)->Arg(1);

void BM_Same100ImagesBlittedDirectly(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        fw::Graphics g(&scene.target(state));
        for (int i = 0; i < columns * rows; ++i)
            g.DrawImage(scene.normal, (i % columns) * cell_width, (i / columns) * cell_height, button_width,
                        button_height);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * columns * rows);
}
BENCHMARK(BM_Same100ImagesBlittedDirectly)->ArgName("nothing_drawn")->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();

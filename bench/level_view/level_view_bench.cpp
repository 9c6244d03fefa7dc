// A level's frame at the default screen size: an opaque background as large as the
// scene and a few hundred small objects over it, drawn by the desktop at the identity
// view and magnified two times (which draws the scene into a picture and stretches the
// visible part of it onto the screen). Both in the same run: what the zoom adds.
#include <benchmark/benchmark.h>

#include "framework/graphics.h"
#include "game/level/game_desktop.h"
#include "game/scene/renderers.h"
#include "game/scene/scene_desktop.h"
#include "game/level/desktop/desktop_view.h"
#include "imaging/images/memory_image.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

namespace level = korvo::game::level;
namespace scene = korvo::game::scene;
namespace shell = korvo::game::shell;
namespace fs = std::filesystem;

constexpr int width = 1024;
constexpr int height = 768;
constexpr int sprite_size = 24;

std::shared_ptr<fw::MemoryImage> filled(int w, int h, std::uint32_t argb)
{
    auto image = std::make_shared<fw::MemoryImage>(w, h);
    image->Fill(argb);
    image->BitsChanged();
    return image;
}

struct ImageRenderer : scene::BasicGameRenderer {
    ImageRenderer(scene::GameInterface& desktop, int plane, int level, int x, int y,
                  std::shared_ptr<fw::MemoryImage> image)
        : BasicGameRenderer(desktop, plane, level), x(x), y(y), image(std::move(image))
    {
    }
    bool expired() const override { return false; }
    void draw(fw::Graphics& g) override { g.DrawImage(image.get(), float(x), float(y)); }
    void draw_shadow(fw::Graphics&) override {}
    void update(float) override {}
    bool visible_while_paused() const override { return true; }
    int x, y;
    std::shared_ptr<fw::MemoryImage> image;
};

// A level file in a folder of its own, the desktop set up on it.
struct Level {
    Level()
    {
        fs::create_directories(folder / "levels");
        fs::current_path(folder);
        std::ofstream("levels/empty.xml") << "<root><level prize=\"1\"><results-default result_default=\"0\" "
                                             "result_default_delta=\"0\"/><play_params play_mode=\"by_title\"/>"
                                             "<window0 position=\"0;0\" dimensions=\"1024;768\"/></level></root>";
        desktop = std::make_unique<level::GameDesktop>(nullptr, data, nullptr);
        desktop->set_dimensions({width, height});
        desktop->set_sound_player([](const std::string&, bool) {});
        desktop->set_level(data);
        desktop->add_renderer(std::make_shared<ImageRenderer>(desktop->scene(), 2, 0, 0, 0, filled(width, height, 0xFF406080u)));
        const auto sprite = filled(sprite_size, sprite_size, 0xC0FF8040u);
        for (int i = 0; i < 400; ++i)
            desktop->add_renderer(std::make_shared<ImageRenderer>(desktop->scene(), i % 2, 1000 + i, (i * 37) % (width - sprite_size),
                                                                  (i * 91) % (height - sprite_size), sprite));
    }
    ~Level()
    {
        desktop.reset();
        fs::current_path(kept);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path kept = fs::current_path();
    fs::path folder = fs::temp_directory_path() / ("korvo_bench_level_view_" + std::to_string(::getpid()));
    shell::GameScreenData data{std::make_shared<const shell::LevelPath>(shell::LevelPath{{}, "levels/empty", ""})};
    std::unique_ptr<level::GameDesktop> desktop;
};

void LevelFrame(benchmark::State& state)
{
    Level level;
    const float zoom = float(state.range(0));
    // Magnified about the scene's middle, as a pinch there leaves it.
    level.desktop->desktop_view().set_view({-(zoom - 1.0f) * width * 0.5f, -(zoom - 1.0f) * height * 0.5f, zoom, zoom});
    fw::MemoryImage target(width, height);
    fw::Graphics g(&target);
    for (auto _ : state)
        level.desktop->draw_scene(g, false);
    state.SetLabel(zoom == 1.0f ? "identity view" : "magnified");
}

BENCHMARK(LevelFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

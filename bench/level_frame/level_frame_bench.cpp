// The desktop's drawing pass over N renderers that each blit one small image (the
// collection, the stable order by plane and level, the late lists), against the same N
// blits drawn in a plain loop, in the same run: what the desktop adds to a frame, and
// that it grows linearly with the number of renderers.
#include <benchmark/benchmark.h>

#include "framework/graphics.h"
#include "game/level/game_desktop.h"
#include "game/scene/renderers.h"
#include "game/scene/scene_desktop.h"
#include "imaging/images/memory_image.h"

#include <memory>
#include <vector>

namespace {

namespace level = korvo::game::level;
namespace scene = korvo::game::scene;
namespace shell = korvo::game::shell;

constexpr int target_size = 512;
constexpr int sprite_size = 16;

std::shared_ptr<fw::MemoryImage> sprite()
{
    static auto image = [] {
        auto i = std::make_shared<fw::MemoryImage>(sprite_size, sprite_size);
        i->Fill(0x80FF8040u);
        i->BitsChanged();
        return i;
    }();
    return image;
}

struct Blit {
    int x, y;
};

std::vector<Blit> blits(int count)
{
    std::vector<Blit> out;
    for (int i = 0; i < count; ++i)
        out.push_back({(i * 37) % (target_size - sprite_size), (i * 91) % (target_size - sprite_size)});
    return out;
}

struct BlitRenderer : scene::BasicGameRenderer {
    BlitRenderer(scene::GameInterface& desktop, int level, Blit at)
        : BasicGameRenderer(desktop, level % 3, level), at(at)
    {
    }
    bool expired() const override { return false; }
    void draw(fw::Graphics& g) override { g.DrawImage(sprite().get(), float(at.x), float(at.y)); }
    void draw_shadow(fw::Graphics&) override {}
    void update(float) override {}
    bool visible_while_paused() const override { return true; }
    Blit at;
};

void DesktopDrawPass(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    shell::GameScreenData data(std::make_shared<const shell::LevelPath>());
    level::GameDesktop desktop(nullptr, data, nullptr);
    const auto at = blits(count);
    for (int i = 0; i < count; ++i)
        desktop.add_renderer(std::make_shared<BlitRenderer>(desktop.scene(), (i * 7919) % 1000, at[static_cast<std::size_t>(i)]));
    fw::MemoryImage target(target_size, target_size);
    fw::Graphics g(&target);
    for (auto _ : state)
        desktop.draw_renderers(g);
    state.SetItemsProcessed(state.iterations() * count);
}

void DirectBlits(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const auto at = blits(count);
    fw::MemoryImage target(target_size, target_size);
    fw::Graphics g(&target);
    for (auto _ : state)
        for (const Blit& b : at)
            g.DrawImage(sprite().get(), float(b.x), float(b.y));
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(DesktopDrawPass)->Arg(150)->Arg(300)->Arg(600)->Arg(1200);
BENCHMARK(DirectBlits)->Arg(150)->Arg(300)->Arg(600)->Arg(1200);

} // namespace

BENCHMARK_MAIN();

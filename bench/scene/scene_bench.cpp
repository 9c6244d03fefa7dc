// The perspective warp of a 128 x 128 object image into a converging quad (mesh built
// and drawn, as every change of an object's box does) beside pixman's exact projective
// transform of the same image into an image of the same size; and the renderers'
// drawing order (plane descending, level ascending, stable) beside std::stable_sort of
// the same entries, for a level's 150 to 1,200 renderers, shuffled and as the previous
// frame left them (in order but for a few moved renderers); and a frame of 150 to 1,200
// object renderers (update, order, shadow and draw) beside the same images blitted
// directly at the same places.
#include "framework/graphics.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/perspective_drawer.h"
#include "game/scene/presentation_drawer_image.h"
#include "tests/game/scene/scene_fixture.h"
#include "game/scene/renderers.h"
#include "imaging/images/memory_image.h"
#include "tests/game/scene/pixman_warp.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

namespace scene = korvo::game::scene;
using korvo::math::Point2F;

std::shared_ptr<fw::MemoryImage> texture()
{
    auto image = std::make_shared<fw::MemoryImage>(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            image->SetPixel(x, y, fw::argb(255, unsigned(x * 2), unsigned(y * 2), unsigned((x ^ y) & 255)));
    return image;
}

const korvo::test::Quad quad{Point2F(40.3f, 0), Point2F(180.1f, 10.2f), Point2F(220.7f, 160.3f), Point2F(0, 150.3f)};

scene::MeshQuad mesh_quad()
{
    return {scene::MeshVertex{quad[0].x, quad[0].y, 0, 0}, scene::MeshVertex{quad[1].x, quad[1].y, 1, 0},
            scene::MeshVertex{quad[2].x, quad[2].y, 1, 1}, scene::MeshVertex{quad[3].x, quad[3].y, 0, 1}};
}

void warp_ours(benchmark::State& state)
{
    const auto source = texture();
    const scene::MeshQuad q = mesh_quad();
    for (auto _ : state) {
        auto out = scene::warp_image(source, q, 0.f);
        benchmark::DoNotOptimize(out->GetBits());
    }
}

void warp_pixman(benchmark::State& state)
{
    const auto source = texture();
    const auto probe = scene::warp_image(source, mesh_quad(), 0.f);
    for (auto _ : state) {
        auto out = korvo::test::pixman_warp(*source, quad, probe->GetWidth(), probe->GetHeight(), {0, 0});
        benchmark::DoNotOptimize(out->GetBits());
    }
}

// A level's renderers: objects on four planes at their own levels, then effects and the
// HUD on the foreground, each key shared by a few renderers.
std::vector<scene::DrawEntry> renderers(int n, bool shuffled)
{
    std::mt19937 random(11);
    std::vector<scene::DrawEntry> list;
    for (int i = 0; i < n; ++i) {
        const bool hud = i % 10 == 0;
        list.push_back({hud ? -1 : 3 - i % 4, hud ? 800'000'000 + i % 3 : (i * 7919) % 5000,
                        reinterpret_cast<scene::BasicRenderer*>(std::uintptr_t(i + 1))});
    }
    if (shuffled) {
        std::shuffle(list.begin(), list.end(), random);
    } else {
        scene::order_for_drawing_reference(list);
        // A few renderers changed level since the last frame.
        for (int k = 0; k < n / 50 + 1; ++k)
            list[random() % list.size()].level += 3;
    }
    return list;
}

template <void (*Order)(std::vector<scene::DrawEntry>&)>
void order(benchmark::State& state)
{
    const auto list = renderers(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        std::vector<scene::DrawEntry> copy = list;
        Order(copy);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (int shuffled : {1, 0})
        for (int n : {150, 300, 600, 1200})
            b->Args({n, shuffled});
}

// A level of n 32 x 32 objects in a 1024 x 768 scene, their renderers made and updated once.
struct Level {
    explicit Level(int n)
    {
        images.images["obj.png"] = korvo::test::image_of(32, 32, [](int x, int y) {
            return (x - 16) * (x - 16) + (y - 16) * (y - 16) < 256 ? 0xFF4080C0u : 0u;
        });
        desktop.add_presentation("obj", "obj.png", {16, 16});
        std::mt19937 random(5);
        for (int i = 0; i < n; ++i) {
            auto obj = desktop.add_static("kind", "obj", Point2F(float(random() % 990), float(random() % 740)), int(i % 50));
            obj->edit_position().image_box = korvo::test::box_for(32, 32, 16, 16);
            renderers.push_back(std::make_shared<scene::ObjRenderer>(desktop, obj));
            renderers.back()->update(0.f);
        }
    }
    korvo::test::ObjectImages images;
    korvo::test::SceneDesktop desktop;
    std::vector<std::shared_ptr<scene::ObjRenderer>> renderers;
};

void frame_renderers(benchmark::State& state)
{
    Level level(int(state.range(0)));
    fw::MemoryImage target(1024, 768);
    std::vector<scene::DrawEntry> entries;
    for (auto _ : state) {
        entries.clear();
        for (const auto& r : level.renderers) {
            r->update(0.016f);
            entries.push_back({r->plane, r->level, r.get()});
        }
        scene::order_for_drawing(entries);
        fw::Graphics g(&target);
        for (const scene::DrawEntry& e : entries) {
            e.renderer->draw_shadow(g);
            e.renderer->draw(g);
        }
        benchmark::DoNotOptimize(target.GetBits());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void frame_blits(benchmark::State& state)
{
    Level level(int(state.range(0)));
    fw::MemoryImage target(1024, 768);
    std::vector<std::pair<fw::Image*, Point2F>> blits;
    for (const auto& r : level.renderers) {
        const auto drawer =
            std::dynamic_pointer_cast<scene::PresentationDrawerImage>(r->drawer().presentation_drawer_curr());
        blits.push_back({drawer->image_cache()->image.get(), drawer->image_position(r->drawer().position())});
    }
    for (auto _ : state) {
        fw::Graphics g(&target);
        for (const auto& [image, at] : blits)
            g.DrawImage(image, at.x, at.y);
        benchmark::DoNotOptimize(target.GetBits());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(frame_renderers)->Arg(150)->Arg(600)->Arg(1200);
BENCHMARK(frame_blits)->Arg(150)->Arg(600)->Arg(1200);
BENCHMARK(warp_ours);
BENCHMARK(warp_pixman);
BENCHMARK(order<scene::order_for_drawing>)->Apply(sizes);
BENCHMARK(order<scene::order_for_drawing_reference>)->Apply(sizes);

} // namespace

BENCHMARK_MAIN();

// The stars of a sparkle effect on the GL device: 5,000 stars of the sample's taken-object
// star (16 × 16, one frame, additive, each turned its own way, as the taken-object effect
// makes them) drawn by the effect's star list in one sprite batch, against the same stars
// each drawn on its own, in the same run:
// - one drawing call, one device draw and one renderer draw a star: the backend's
//   gathering of draws that change no state is off, so every star reaches the GL as a
//   draw of its own, as a renderer without batching sends it (the reference);
// - one drawing call and one device draw a star, which the backend still gathers into
//   one GL draw (the reference of earlier rounds, kept beside);
// - one drawing call a star, which the framework gathers into one device draw.
// And what the rasteriser costs: the stars' pixels (their number of fragments, the same
// picture, additive) drawn as a few large quads in one draw, and the batch's own CPU
// work (sprites made from the stars, their triangles built) without a device.
// Run headless with SDL_VIDEODRIVER=offscreen.
#include "game/scene/game_interface.h"
#include "game/scene/sprites/sprite_batch.h"
#include "game/scene/stars/spot_renderer.h"
#include "game/scene/stars/star_effects.h"

#include "device_screen.h"
#include "tests/platform_gl/draw_gathering_guard.h"
#include "imaging/images/image_loader.h"
#include "imaging/images/memory_image.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

namespace scene = korvo::game::scene;
using korvo::bench::DeviceScreen;
using korvo::bench::Until;
constexpr int screen_w = 800, screen_h = 600, stars = 5000, side = 16;

// The sample's star of a taken object's outline, as the build makes it; a drawn star of
// the same size and look where the sample data is not built.
std::shared_ptr<fw::MemoryImage> star_picture()
{
    static const std::shared_ptr<fw::MemoryImage> picture = [] {
        auto image = std::make_shared<fw::MemoryImage>(side, side);
        const std::filesystem::path built =
            std::filesystem::path(SAMPLE_DATA_ROOT) / "data" / "Gui" / "Effects" / "star_take_obj.png";
        auto decoded =
            std::filesystem::exists(built) ? fw::read_image_file(fw::ImageFormat::png, built.string()) : nullptr;
        if (decoded && decoded->width == side && decoded->height == side) {
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    image->SetPixel(x, y, decoded->bits[std::size_t(y * side + x)]);
        } else {
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    const int d = std::abs(2 * x + 1 - side) + std::abs(2 * y + 1 - side);
                    image->SetPixel(x, y, std::uint32_t(std::max(0, 255 - d * 16)) << 24 | 0xFFE890u);
                }
        }
        image->BitsChanged();
        return image;
    }();
    return picture;
}

// The same stars for every way of drawing: spread over the screen, each turned its own
// way, at scale 1, living long enough not to die during the run.
scene::StarEntries make_stars()
{
    const auto picture = star_picture();
    scene::StarEntries entries;
    std::uint32_t s = 12345;
    auto next = [&s] { return (s = s * 1103515245u + 12345u) >> 16 & 0x7FFF; };
    for (int i = 0; i < stars; ++i) {
        scene::SpotRenderer::Motion motion;
        motion.position = {float(next() % (screen_w - side)), float(next() % (screen_h - side))};
        motion.rotation = float(next() % 628) / 100.f;
        auto star = scene::make_star(picture, nullptr, motion, 1e6f, 1.f);
        star->update(0.01f);
        entries.push_back({0.f, std::move(star)});
    }
    return entries;
}

// Frames of the drawing, each finished before the next, the framework's gathered quads
// sent at the end of each.
template <class Draw>
void star_frames(benchmark::State& state, DeviceScreen& screen, Draw&& draw)
{
    korvo::bench::device_frames(state, screen, Until::completed, [&](fw::Graphics& g) {
        draw(g);
        screen.renderer->flush();
    });
    state.counters["stars"] = stars;
}

void BM_StarsBatched(benchmark::State& state)
{
    scene::GameInterfaceDummy desktop;
    scene::EffectRendererSimple effect(desktop, make_stars(), 0, 0);
    DeviceScreen screen("bench star effects", screen_w, screen_h);
    star_frames(state, screen, [&](fw::Graphics& g) { effect.draw_stars(g); });
}

// Every star its own drawing call, its own device draw and its own GL draw.
void BM_StarsOneDrawEach(benchmark::State& state)
{
    const scene::StarEntries entries = make_stars();
    const d3d9_test::DrawGatheringGuard ungathered(false);
    DeviceScreen screen("bench star effects", screen_w, screen_h);
    star_frames(state, screen, [&](fw::Graphics& g) {
        for (const scene::StarEntry& entry : entries) {
            entry.star->draw(g);
            screen.renderer->flush();
        }
    });
}

// Every star its own drawing call and its own device draw; the backend gathers them.
void BM_StarsOneDeviceDrawEachGathered(benchmark::State& state)
{
    const scene::StarEntries entries = make_stars();
    DeviceScreen screen("bench star effects", screen_w, screen_h);
    star_frames(state, screen, [&](fw::Graphics& g) {
        for (const scene::StarEntry& entry : entries) {
            entry.star->draw(g);
            screen.renderer->flush();
        }
    });
}

// Every star its own drawing call; the framework gathers the quads of one texture.
void BM_StarsOneCallEach(benchmark::State& state)
{
    const scene::StarEntries entries = make_stars();
    DeviceScreen screen("bench star effects", screen_w, screen_h);
    star_frames(state, screen, [&](fw::Graphics& g) {
        for (const scene::StarEntry& entry : entries)
            entry.star->draw(g);
    });
}

// The stars' fragments (5,000 × 16 × 16) as whole-screen quads and one partial one of
// the star picture stretched, additive, in one draw: the rasteriser's filling of the
// same number of pixels, without the small triangles' set-up.
void BM_StarsPixelsAsLargeQuads(benchmark::State& state)
{
    const auto picture = star_picture();
    std::vector<fw::TriVertex> vertices;
    auto quad = [&](float w, float h) {
        fw::TriVertex v{};
        v.rhw = 1;
        v.color = 0;
        auto corner = [&](float x, float y) {
            v.x = x;
            v.y = y;
            v.u = x / w;
            v.v = y / h;
            vertices.push_back(v);
        };
        corner(0, 0), corner(w, 0), corner(0, h);
        corner(w, 0), corner(0, h), corner(w, h);
    };
    long fragments = long(stars) * side * side;
    for (; fragments >= long(screen_w) * screen_h; fragments -= long(screen_w) * screen_h)
        quad(float(screen_w), float(screen_h));
    if (fragments > 0)
        quad(float(screen_w), float(fragments) / float(screen_w));
    DeviceScreen screen("bench star effects", screen_w, screen_h);
    star_frames(state, screen, [&](fw::Graphics& g) {
        g.SetDrawMode(fw::DRAWMODE_ADDITIVE);
        g.DrawTrianglesTex(picture.get(), reinterpret_cast<const fw::TriVertex(*)[3]>(vertices.data()),
                           int(vertices.size() / 3));
    });
}

// The batch's own work on the CPU: a sprite made from each star and the packet's
// triangles built, as the effect's drawing does before it hands them to the device.
void BM_StarsBatchBuildOnly(benchmark::State& state)
{
    const scene::StarEntries entries = make_stars();
    const auto picture = star_picture();
    scene::SpriteBatch batch;
    for (auto _ : state) {
        batch.clear();
        batch.reserve(entries.size());
        for (const scene::StarEntry& entry : entries) {
            scene::SpriteBatch::Item item;
            scene::sprite_from_spot(item, entry.star->spot());
            batch.add(item);
        }
        scene::SpriteBatch::Packet packet{picture, batch.items()};
        benchmark::DoNotOptimize(scene::SpriteBatch::build_triangles(packet));
    }
    state.counters["stars"] = stars;
}

} // namespace

// The reference right after ours, so the pair sees the same load.
BENCHMARK(BM_StarsBatched)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_StarsOneDrawEach)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_StarsOneDeviceDrawEachGathered)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_StarsOneCallEach)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_StarsPixelsAsLargeQuads)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_StarsBatchBuildOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

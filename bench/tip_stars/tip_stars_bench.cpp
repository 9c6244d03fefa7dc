// A tip's star burst against the plain blits of its stars, in the same run:
// - a frame of a 200-star burst (update, then draw through its sprite batch) into a
//   1024 × 768 software target, against one sprite batch filled with the same 200
//   sprites and drawn into the same target;
// - making a burst round a 250 × 250 picture (tracing its outline, placing 200 stars),
//   against tracing the outline alone.
#include "game/scene/game_interface.h"
#include "game/scene/sprites/sprite_batch.h"
#include "game/scene/stars/contour_paths.h"
#include "game/scene/stars/spot_renderer.h"
#include "game/scene/stars/tip_stars.h"

#include "framework/graphics.h"
#include "game/logic/level/contour.h"
#include "imaging/images/memory_image.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

namespace scene = korvo::game::scene;
constexpr int W = 1024, H = 768;

std::shared_ptr<fw::MemoryImage> star_picture()
{
    auto star = std::make_shared<fw::MemoryImage>(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int d = std::abs(x - 8) + std::abs(y - 8);
            star->SetPixel(x, y, d < 8 ? fw::argb(unsigned(255 - d * 30), 255, 240, 160) : 0u);
        }
    star->BitsChanged();
    return star;
}

// A filled square of 250 pixels in a 260-pixel picture: an outline of about 1,000 pixels,
// which the configuration's 200 stars share.
std::shared_ptr<fw::MemoryImage> square_picture()
{
    auto image = std::make_shared<fw::MemoryImage>(260, 260);
    image->Fill(0);
    for (int y = 5; y < 255; ++y)
        for (int x = 5; x < 255; ++x)
            image->SetPixel(x, y, 0xFFFFFFFFu);
    image->BitsChanged();
    return image;
}

struct Alpha {
    Alpha() { korvo::game::logic::set_visible_pixel_alpha(128.f); }
    ~Alpha() { korvo::game::logic::set_visible_pixel_alpha(-1.f); }
};

// The burst's stars live long enough not to die during the run.
scene::TipStarsSettings lasting()
{
    scene::TipStarsSettings settings;
    settings.star_life_time = 1e6f;
    return settings;
}

struct Frame {
    Alpha alpha;
    scene::GameInterfaceDummy desktop;
    std::shared_ptr<fw::MemoryImage> star = star_picture();
    fw::MemoryImage target{W, H};
    // A place burst: no object to look up, so the frame is the stars' own work.
    scene::TipStarsByContourRenderer burst{
        desktop, scene::build_tip_stars(*square_picture(), 0.f, {380.f, 250.f}, star, lasting()), 0, 0, {380.f, 250.f}};
};

void BM_BurstFrame(benchmark::State& state)
{
    Frame frame;
    frame.target.Fill(0xFF000000u);
    fw::Graphics g(&frame.target);
    for (auto _ : state) {
        frame.burst.update(1.f / 60.f);
        frame.burst.draw(g);
        benchmark::DoNotOptimize(frame.target.GetBits());
    }
    state.counters["stars"] = double(frame.burst.star_count());
}

void BM_SpriteBatchBlits(benchmark::State& state)
{
    Frame frame;
    frame.target.Fill(0xFF000000u);
    std::vector<scene::SpriteBatch::Item> items;
    for (const scene::StarEntry& entry : frame.burst.entries()) {
        scene::SpriteBatch::Item item;
        scene::sprite_from_spot(item, entry.star->spot());
        items.push_back(item);
    }
    scene::SpriteBatch batch;
    fw::Graphics g(&frame.target);
    for (auto _ : state) {
        batch.clear();
        batch.reserve(items.size());
        for (const auto& item : items)
            batch.add(item);
        batch.draw(g);
        benchmark::DoNotOptimize(frame.target.GetBits());
    }
    state.counters["stars"] = double(items.size());
}

void BM_MakeBurst(benchmark::State& state)
{
    Alpha alpha;
    const auto picture = square_picture();
    const auto star = star_picture();
    const scene::TipStarsSettings settings;
    std::size_t stars = 0;
    for (auto _ : state) {
        const scene::StarEntries entries = scene::build_tip_stars(*picture, 0.f, {0.f, 0.f}, star, settings);
        stars = entries.size();
        benchmark::DoNotOptimize(stars);
    }
    state.counters["stars"] = double(stars);
}

void BM_TraceOutlineOnly(benchmark::State& state)
{
    Alpha alpha;
    const auto picture = square_picture();
    for (auto _ : state) {
        const scene::ContourPaths paths = scene::build_contour_paths(*picture, 0.f);
        benchmark::DoNotOptimize(paths.total_length());
    }
}

BENCHMARK(BM_BurstFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpriteBatchBlits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MakeBurst)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TraceOutlineOnly)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

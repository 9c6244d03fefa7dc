// The game library's costs beside references measured in the same run:
//   - a 1024 x 768 image copied into a grid of parts, against a row-by-row memcpy of
//     the same image into one buffer (the least any copy of it costs);
//   - the visibility of one pixel of a frame-animation spot and of a scene animation,
//     against reading a pixel of a plain image;
//   - one step of a point-path mover that renews its 32-point path, against stepping
//     along a path already built.
#include "a3d_source.h"
#include "engine/a3d/animation_render.h"
#include "engine/a3d/scene.h"
#include "engine/gui/animation_data.h"
#include "engine/gui/animation_spot.h"
#include "game/gui/image_parts_grid.h"
#include "game/gui/pixel_visibility.h"
#include "game/lib/image_pixels.h"
#include "game/lib/point_path_mover.h"
#include "imaging/images/memory_image.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

namespace lib = korvo::game::lib;
namespace gui = korvo::game::gui;

// Fills the three varying channels from the pixel's own place: at (3, 5) they are 3 ^ 5 = 6, 3 and
// 5. The masks keep each within a byte when the image is wider than 256, so column 1000 gives 232.
std::shared_ptr<fw::MemoryImage> picture(int w, int h)
{
    auto image = std::make_shared<fw::MemoryImage>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->SetPixel(x, y, fw::argb(unsigned(x ^ y) & 255, unsigned(x) & 255, unsigned(y) & 255, 128));
    image->BitsChanged();
    return image;
}

void parts_grid_copy(benchmark::State& state)
{
    const auto source = picture(1024, 768);
    gui::ImagePartsGrid grid;
    grid.init({1024, 768}, int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        grid.copy_from(*source);
        benchmark::ClobberMemory();
    }
    // The iteration count is 64-bit before the product is formed: at 3,145,728 bytes an iteration,
    // a 32-bit signed total would overflow at the 683rd.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 1024 * 768 * 4);
}
// Both pairs keep the image's 4:3 shape, 4 x 3 = 12 against 16 x 12 = 192, so the runs differ only
// in how finely the same pixels are divided.
BENCHMARK(parts_grid_copy)->Args({4, 3})->Args({16, 12})->Unit(benchmark::kMicrosecond);

void row_memcpy_reference(benchmark::State& state)
{
    const auto source = picture(1024, 768);
    // The vector zero-fills itself, so its memory has been written once before timing starts.
    std::vector<std::uint32_t> target(1024 * 768);
    const std::uint32_t* bits = source->GetBits();
    for (auto _ : state) {
        // Each row is 1024 * 4 = 4096 bytes, and rows follow one another without padding on both
        // sides.
        for (int y = 0; y < 768; ++y)
            std::memcpy(target.data() + std::size_t(y) * 1024, bits + std::size_t(y) * 1024, 1024 * 4);
        // Letting the pointer escape makes the buffer observable; with the clobber after it, the
        // compiler can't drop the copies as unused.
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 1024 * 768 * 4);
}
BENCHMARK(row_memcpy_reference)->Unit(benchmark::kMicrosecond);

void spot_visibility(benchmark::State& state)
{
    auto image = picture(256, 256);
    korvo::engine::AnimationSpot spot;
    spot.set_animation(image, std::make_shared<korvo::engine::AnimationRegularData>(*image));
    spot.set_position({100, 100});
    spot.set_additive(state.range(0) != 0);
    spot.play();
    float x = 0;
    for (auto _ : state) {
        // The test looks at the previous x, so x climbs just past 250 before it returns to 0. The
        // probe runs from near (100, 200) to about (350.7, 74.6), mostly at fractional
        // coordinates.
        x = x > 250 ? 0 : x + 1.37f;
        benchmark::DoNotOptimize(gui::pixel_visibility(spot, {100 + x, 200 - x / 2}));
    }
}
BENCHMARK(spot_visibility)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void a3d_visibility(benchmark::State& state)
{
    std::string error;
    auto animation = korvo::tools::animation_from_source(
        R"(<animation><object name="q" texture="t" width="256" height="256"/></animation>)", error);
    // The source only names its texture, so every object is handed generated pixels before the
    // render gets the animation.
    for (const korvo::engine::a3d::ObjectPtr& o : animation->objects())
        o->material().diffuse_map().set_texture("t", picture(256, 256));
    korvo::engine::a3d::AnimationRender render;
    render.set_animation(animation);
    render.set_position(300, 300);
    float x = 0;
    for (auto _ : state) {
        // Here the probe slides from (200, 300) to about (400, 233.3), around the render's
        // position.
        x = x > 200 ? 0 : x + 1.37f;
        benchmark::DoNotOptimize(gui::pixel_visibility(render, {200 + x, 300 - x / 3}));
    }
}
BENCHMARK(a3d_visibility)->Unit(benchmark::kMicrosecond);

void pixel_read_reference(benchmark::State& state)
{
    auto image = picture(256, 256);
    unsigned x = 0;
    for (auto _ : state) {
        // 37 is odd, so x visits all 256 columns before repeating, and 255 - x stays in range. The
        // first read is at (37, 218); along this diagonal x ^ y is 255 throughout.
        x = (x + 37) & 255;
        benchmark::DoNotOptimize(lib::pixel_value(*image, x, 255 - x, lib::pixel_alpha));
    }
}
BENCHMARK(pixel_read_reference)->Unit(benchmark::kMicrosecond);

void path_step_renewing(benchmark::State& state)
{
    korvo::Random random(11);
    lib::PointPathMover mover(1.0f / 60, &random);
    mover.set_area(0, 0, 1024, 768);
    mover.set_position({512, 384});
    mover.set_speed(150, 32);
    for (auto _ : state) {
        // Rebuilding inside the loop charges a whole new path to every step.
        mover.build_path();
        mover.update(1.0f / 60);
        benchmark::DoNotOptimize(mover.position());
    }
}
BENCHMARK(path_step_renewing)->Unit(benchmark::kMicrosecond);

void path_step_reference(benchmark::State& state)
{
    korvo::Random random(11);
    lib::PointPathMover mover(1.0f / 60, &random);
    mover.set_area(0, 0, 1024, 768);
    mover.set_position({512, 384});
    mover.set_speed(150, 32);
    // One untimed step comes first, so the setup a first update may need stays out of the
    // measurement. The seed, area and speed match the renewing run.
    mover.update(1.0f / 60);
    for (auto _ : state) {
        mover.update(1.0f / 60);
        benchmark::DoNotOptimize(mover.position());
    }
}
BENCHMARK(path_step_reference)->Unit(benchmark::kMicrosecond);

} // namespace

// Stands outside the unnamed namespace because it defines the program's main; the benchmarks above
// have registered themselves by the time it runs.
BENCHMARK_MAIN();

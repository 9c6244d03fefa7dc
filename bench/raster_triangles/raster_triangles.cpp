// Exact-coverage textured triangles into memory images, in destination pixels per second
// (items_per_second), beside the same area drawn in the same run by the framework's
// point-sampled software triangles and by a plain rectangle fill.
//   - a quad turned by 10 degrees, its texture at about one texel per pixel;
//   - the same quad minified from a texture four times larger on each axis.
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "engine/gui/raster_geometry.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

namespace raster = korvo::engine::raster;

constexpr int side = 256, canvas = 400;

std::unique_ptr<fw::MemoryImage> texture(int size)
{
    auto image = std::make_unique<fw::MemoryImage>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image->SetPixel(x, y, fw::argb(255, x * 7 & 255, y * 5 & 255, (x ^ y) & 255));
    return image;
}

// The corners of a side x side square turned by 10 degrees about the canvas centre.
struct Quad {
    raster::TriangleVertex v[4];
    Quad()
    {
        const float c = std::cos(0.1745f), s = std::sin(0.1745f), h = side * 0.5f, mid = canvas * 0.5f;
        const float corners[4][4] = {{-h, -h, 0, 0}, {h, -h, 1, 0}, {h, h, 1, 1}, {-h, h, 0, 1}};
        for (int i = 0; i < 4; ++i)
            v[i] = {mid + corners[i][0] * c - corners[i][1] * s, mid + corners[i][0] * s + corners[i][1] * c,
                    corners[i][2], corners[i][3]};
    }
};

void exact(benchmark::State& state, int texture_size)
{
    const auto source = texture(texture_size);
    const Quad q;
    fw::MemoryImage target(canvas, canvas);
    for (auto _ : state) {
        target.Clear();
        raster::draw_triangle(target, *source, q.v[0], q.v[1], q.v[2]);
        raster::draw_triangle(target, *source, q.v[0], q.v[2], q.v[3]);
        benchmark::DoNotOptimize(target.GetBits());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
}

void BM_ExactTriangles_OneTexelPerPixel(benchmark::State& state) { exact(state, side); }
void BM_ExactTriangles_Minified4x(benchmark::State& state) { exact(state, side * 4); }

void BM_PointSampledTriangles(benchmark::State& state)
{
    const auto source = texture(side);
    const Quad q;
    fw::MemoryImage target(canvas, canvas);
    auto tv = [](const raster::TriangleVertex& v) {
        fw::TriVertex t;
        t.x = v.x;
        t.y = v.y;
        t.u = v.u;
        t.v = v.v;
        return t;
    };
    const fw::TriVertex tris[2][3] = {{tv(q.v[0]), tv(q.v[1]), tv(q.v[2])}, {tv(q.v[0]), tv(q.v[2]), tv(q.v[3])}};
    for (auto _ : state) {
        target.Clear();
        fw::Graphics g(&target);
        g.DrawTrianglesTex(source.get(), tris, 2);
        benchmark::DoNotOptimize(target.GetBits());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
}

void BM_PlainFill(benchmark::State& state)
{
    fw::MemoryImage target(canvas, canvas);
    for (auto _ : state) {
        target.Clear();
        fw::Graphics g(&target);
        g.SetColor(fw::Color(10, 20, 30, 255));
        g.FillRect((canvas - side) / 2, (canvas - side) / 2, side, side);
        benchmark::DoNotOptimize(target.GetBits());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
}

BENCHMARK(BM_ExactTriangles_OneTexelPerPixel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExactTriangles_Minified4x)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointSampledTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFill)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// Loading a level marking and making object outlines, each against a raw copy of the
// same bytes in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/logic/level/contour.h"
#include "game/logic/level/level_marking_data.h"
#include "k/io/stream.h"

namespace {

using namespace korvo::game::logic;

std::string marking_bytes(int places)
{
    LevelMarkingData data;
    Places list;
    for (int i = 0; i < places; ++i) {
        // Places lie in rows of 40, 25 apart across and 50 apart down. For i = 85 the point is
        // (125, 100), from 85 % 40 = 5 and 85 / 40 = 2, and i % 3 is 1.
        Place p(i, Position(0, i % 3, Point2F(float(i % 40) * 25, float(i / 40) * 50), i, true));
        // Names and keys repeat: 500 places share 60 object names and 7 keys, so the data has many
        // equal strings.
        p.m_obj_creation_data.obj_name = korvo::StrDup("object_" + std::to_string(i % 60));
        p.keys.add("key" + std::to_string(i % 7));
        p.m_obj_creation_data.positions[0].image_box.set_size_pivot(Point2F(64, 96), Point2F(0.5f, 1));
        list.push_back(p);
    }
    data.set_places(list);
    // The ids used are 0 to places - 1, so the next free one equals the count.
    data.set_next_place_id(places);
    korvo::io::MemStream out;
    // The header goes before the marking, and BM_LoadMarking must read in the same order.
    out.write_header();
    data.write_user_marking(out);
    return out.str();
}

void BM_LoadMarking(benchmark::State& state)
{
    const std::string bytes = marking_bytes(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The stream and the data object are new in each pass, since reading uses up the stream;
        // constructing both is part of the measured time.
        korvo::io::MemStream in(bytes);
        in.read_header();
        LevelMarkingData data;
        data.load_user_marking(in);
        benchmark::DoNotOptimize(data.places().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_LoadMarking)->Arg(500);

void BM_LoadMarkingReference_RawCopy(benchmark::State& state)
{
    const std::string bytes = marking_bytes(static_cast<int>(state.range(0)));
    std::vector<char> target(bytes.size());
    for (auto _ : state) {
        // Copies the same serialized bytes that the loader parses, and both report bytes per
        // second, so the ratio of the rates is the cost of parsing.
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_LoadMarkingReference_RawCopy)->Arg(500);

// An opaque disc with a soft edge in the middle of a square image.
fw::MemoryImage disc(int size)
{
    fw::MemoryImage img(size, size);
    const float c = size / 2.f, r = size / 3.f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c));
            // Alpha falls linearly over the four pixels from r - 2 to r + 2. At d = r it is 255 *
            // 2 / 4 = 127.5, which the cast below cuts to 127.
            float a = d < r - 2 ? 255.f : (d < r + 2 ? 255.f * (r + 2 - d) / 4 : 0.f);
            img.SetPixel(x, y, fw::argb(static_cast<unsigned>(a), 200, 100, 50));
        }
    return img;
}

void BM_Contour(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0)), width = static_cast<int>(state.range(1));
    fw::MemoryImage img = disc(size);
    // Set before the loop, at about the middle of the disc's soft edge, where alpha is close to
    // 128.
    set_visible_pixel_alpha(128);
    for (auto _ : state) {
        auto out = create_contour(&img, ContourRect{0, 0, size, size}, 0, 0xFFFFFFFFu, width, 255, 0, true);
        benchmark::DoNotOptimize(out.get());
    }
    // Counts the pixels of the square source image for every outline width, the same measure as
    // the memcpy reference, so the two rates compare directly.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * size * size);
}
// The first argument is the image's side and the second the outline width, so each size is run
// with a thin and a thick outline.
BENCHMARK(BM_Contour)->Args({256, 3})->Args({256, 10})->Args({1024, 3})->Args({1024, 10})->Unit(benchmark::kMillisecond);

void BM_ContourReference_Memcpy(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    fw::MemoryImage img = disc(size);
    std::vector<std::uint32_t> target(img.PixelCount());
    for (auto _ : state) {
        std::memcpy(target.data(), img.GetBits(), target.size() * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * size * size);
}
BENCHMARK(BM_ContourReference_Memcpy)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

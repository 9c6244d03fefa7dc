// The mini-games' costs beside references measured in the same run:
//   - one frame of an 8 x 8 rotation puzzle drawn into a 512 x 512 picture on the CPU
//     path, against the 64 rotated blits of its tiles (and its background) drawn
//     straight through the same context;
//   - cutting a 1024 x 768 picture into 50 pieces along a mask, with and without
//     shadows, against a plain flood-fill labeller of the same mask that copies nothing;
//   - MaskImage::set of a 1024 x 768 grey mask, with the bytes its points hold.
#include "data_access/xml_attributes_reader.h"
#include "framework/graphics.h"
#include "game/gui/images_cache.h"
#include "game/minigames/frame/image_cutter_by_mask.h"
#include "game/minigames/frame/mask_image.h"
#include "game/minigames/puzzle_rotation/puzzle_rotation.h"
#include "imaging/images/memory_image.h"
#include "k/random.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

namespace {

namespace minigames = korvo::game::minigames;
namespace gui = korvo::game::gui;
namespace pr = korvo::puzzle_rotation;

// Red runs along x and green along y, each wrapped to a byte, so nearly every pixel differs from
// its neighbours: with seed 3, x = 100 gives 300 & 255 = 44. Alpha is 255 throughout, so every
// picture is opaque.
std::shared_ptr<fw::MemoryImage> picture(int w, int h, unsigned seed)
{
    auto image = std::make_shared<fw::MemoryImage>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->SetPixel(x, y, fw::argb(255, unsigned(x * seed) & 255, unsigned(y + seed) & 255, 128));
    image->BitsChanged();
    return image;
}

// The board side is 8 * 64 = 512. puzzle_settings() repeats both numbers as text in its XML, so a
// change here must be made there too.
constexpr int cells = 8, cell = 64;

// The puzzle's images by path, served to the images cache.
struct PuzzleImages {
    // Owns the images. rotated_tile_blits keeps raw pointers into this map, so it must outlive
    // them.
    std::map<std::string, std::shared_ptr<fw::Image>> images;
    PuzzleImages()
    {
        images["pr/background"] = picture(cells * cell, cells * cell, 3);
        // Keys name the column first, then the row: column 3 of row 2 is "pr/Elements/3_2_down".
        for (int c = 0; c < cells; ++c)
            for (int r = 0; r < cells; ++r) {
                const std::string base = "pr/Elements/" + std::to_string(c) + "_" + std::to_string(r);
                // The seeds run from 1 to 64, one for each tile, so no two tiles share a "_down"
                // picture. The "_up" picture is 80 x 80, 16 pixels larger than its cell each way.
                images[base + "_down"] = picture(cell, cell, unsigned(c * 8 + r + 1));
                images[base + "_down_active"] = picture(cell, cell, unsigned(c * 8 + r + 2));
                images[base + "_up"] = picture(cell + 16, cell + 16, unsigned(c * 8 + r + 3));
            }
        // The loader holds this, so the object must stay at its address while the loader is
        // installed. A path that is not in the map gives null.
        gui::ImagesCache::set_image_loader([this](const std::string& path, bool) {
            auto it = images.find(path);
            return it == images.end() ? nullptr : it->second;
        });
    }
    // Takes the loader away before the map it reads is destroyed.
    ~PuzzleImages() { gui::ImagesCache::set_image_loader(nullptr); }
};

// The graphics_dir 'pr' has to match the prefix of the keys in PuzzleImages.
std::shared_ptr<pr::PuzzleRotationSettings> puzzle_settings()
{
    korvo::engine::XmlReader reader;
    reader.load_from_text("<r><p graphics_dir='pr' board_pos='0;0' board_rows_cols='8;8' cell_size='64;64' "
                          "time_up='0.2' time_down='0.2'><rotation accel_abs='10' speed_max_abs='10' "
                          "back_accel_abs='10'/></p></r>");
    auto settings = std::make_shared<pr::PuzzleRotationSettings>();
    settings->load(reader, "p");
    // The point handed out lies off the board, which starts at 0;0 and spans 512 pixels. The other
    // two hooks do nothing.
    settings->set_host_hooks([] { return korvo::math::Vector2I{-100, -100}; }, [] {}, [] {});
    return settings;
}

void rotation_puzzle_frame(benchmark::State& state)
{
    // Declared before the game so that it is destroyed after it, and the loader stays in place for
    // the game's whole life.
    PuzzleImages images;
    korvo::srand(5);
    pr::PuzzleRotation game;
    game.create(puzzle_settings(), nullptr);
    fw::MemoryImage target(cells * cell, cells * cell);
    fw::Graphics g(&target);
    // Nothing updates the game between frames, so each iteration draws the same state.
    for (auto _ : state) {
        game.draw(g);
        benchmark::DoNotOptimize(target.GetBits()[17]);
    }
}
BENCHMARK(rotation_puzzle_frame)->Unit(benchmark::kMicrosecond);

void rotated_tile_blits(benchmark::State& state)
{
    PuzzleImages images;
    korvo::srand(5);
    // Each tile is a borrowed image and its number of quarter turns, 0 to 3.
    std::vector<std::pair<fw::Image*, int>> tiles;
    // Rows are the outer loop, so a tile's index is r * 8 + c, which the drawing loop takes apart
    // again.
    for (int r = 0; r < cells; ++r)
        for (int c = 0; c < cells; ++c)
            tiles.push_back({images.images["pr/Elements/" + std::to_string(c) + "_" + std::to_string(r) + "_down"].get(),
                             korvo::rand() % 4});
    fw::Image* background = images.images["pr/background"].get();
    fw::MemoryImage target(cells * cell, cells * cell);
    fw::Graphics g(&target);
    for (auto _ : state) {
        // Drawn inside the loop because the puzzle's frame is measured with its background too.
        g.DrawImage(background, 0, 0);
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            // Index 19 is column 3 of row 2, so its corner is at x = 192, y = 128.
            const float x = float(int(i) % cells * cell), y = float(int(i) / cells * cell);
            // The pivot is the middle of the tile, 32;32, so a quarter turn leaves the tile within
            // its own cell.
            g.DrawImageRotated(tiles[i].first, x, y, -tiles[i].second * std::numbers::pi / 2, cell / 2.0f,
                               cell / 2.0f);
        }
        benchmark::DoNotOptimize(target.GetBits()[17]);
    }
}
BENCHMARK(rotated_tile_blits)->Unit(benchmark::kMicrosecond);

constexpr int mask_w = 1024, mask_h = 768, pieces = 50;

// 50 regions, each the pixels nearest one of 50 fixed points, in 50 colours.
std::shared_ptr<fw::MemoryImage> voronoi_mask()
{
    // Built on the first call and then shared. It takes 1024 * 768 * 50, about 39 million,
    // distance tests, so callers fetch it before their timed loops, and none of them may write to
    // it.
    static const std::shared_ptr<fw::MemoryImage> mask = [] {
        korvo::Random random(11);
        std::vector<std::pair<int, int>> seeds;
        for (int i = 0; i < pieces; ++i)
            seeds.push_back({random.below(mask_w), random.below(mask_h)});
        auto image = std::make_shared<fw::MemoryImage>(mask_w, mask_h);
        for (int y = 0; y < mask_h; ++y)
            for (int x = 0; x < mask_w; ++x) {
                int best = 0;
                // A negative distance means that no point has been tried yet. The comparison below
                // is strict, so a pixel equally far from two points goes to the one with the lower
                // index.
                long long best_d = -1;
                for (int i = 0; i < pieces; ++i) {
                    const long long dx = x - seeds[i].first, dy = y - seeds[i].second;
                    if (best_d < 0 || dx * dx + dy * dy < best_d)
                        best_d = dx * dx + dy * dy, best = i;
                }
                // The channels stay within a byte up to the last index: 49 gives 245, 108, 49.
                // Blue is the index itself, so no two regions share a colour.
                image->SetPixel(x, y, fw::argb(255, unsigned(best * 5), unsigned(255 - best * 3), unsigned(best)));
            }
        return image;
    }();
    return mask;
}

void cut_into_pieces(benchmark::State& state)
{
    auto mask = voronoi_mask();
    auto image = picture(mask_w, mask_h, 7);
    std::size_t count = 0;
    for (auto _ : state) {
        // Built anew in each iteration, so the timing covers the construction and the release of
        // the pieces.
        minigames::ImageCutterByMask cutter(image, mask, int(state.range(0)));
        count = cutter.pieces().size();
        benchmark::DoNotOptimize(cutter.pieces().data());
    }
    // To be read beside the counter of the same name in flood_fill_labeller, which works on the
    // same mask.
    state.counters["pieces"] = double(count);
}
// Argument: the shadow alpha (0: no shadow images).
BENCHMARK(cut_into_pieces)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

// The plain labeller: a breadth-first fill of every unlabelled pixel, row by row.
void flood_fill_labeller(benchmark::State& state)
{
    auto mask = voronoi_mask();
    const std::uint32_t* bits = mask->GetBits();
    int regions = 0;
    for (auto _ : state) {
        // Zero means unlabelled, which is why region numbers start at 1. The allocation is part of
        // the measured time.
        std::vector<int> labels(std::size_t(mask_w) * mask_h, 0);
        std::vector<int> queue;
        // A pixel is queued at most once, so this capacity is enough and the queue never
        // reallocates during a fill.
        queue.reserve(labels.size());
        regions = 0;
        for (int start = 0; start < mask_w * mask_h; ++start) {
            if (labels[start])
                continue;
            ++regions;
            labels[start] = regions;
            queue.clear();
            queue.push_back(start);
            // The queue grows while it is walked, so the size is read again at each step and
            // elements are reached by index. Nothing is popped; head just moves on.
            for (std::size_t head = 0; head < queue.size(); ++head) {
                const int i = queue[head], x = i % mask_w, y = i / mask_w;
                // A neighbour outside the mask becomes -1. Without the test on x, pixel 1023 at
                // the end of the first row would pass on to 1024, the start of the second.
                const int next[4] = {x > 0 ? i - 1 : -1, x + 1 < mask_w ? i + 1 : -1, y > 0 ? i - mask_w : -1,
                                     y + 1 < mask_h ? i + mask_w : -1};
                for (int n : next)
                    if (n >= 0 && !labels[n] && bits[n] == bits[i]) {
                        // Labelled when queued, not when taken out; otherwise several neighbours
                        // could queue the same pixel.
                        labels[n] = regions;
                        queue.push_back(n);
                    }
            }
        }
        benchmark::DoNotOptimize(labels.data());
    }
    state.counters["pieces"] = double(regions);
}
BENCHMARK(flood_fill_labeller)->Unit(benchmark::kMillisecond);

void mask_image_set(benchmark::State& state)
{
    auto mask = picture(mask_w, mask_h, 9);
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A new object each time, so set() never starts from the points of the previous iteration.
        minigames::MaskImage points;
        points.set(*mask);
        bytes = points.memory_size();
        benchmark::DoNotOptimize(points.empty());
    }
    state.counters["MB"] = double(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(mask_image_set)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

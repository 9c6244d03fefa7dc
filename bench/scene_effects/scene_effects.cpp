// The scene's effects against references measured in the same run:
// - one 1024 × 768 darkening layer multiplied in, ours against pixman's MULTIPLY;
// - a whole recomposition of a level's darkness (level image, a half-strength rain layer
//   lightened by its inverse, three lights), into full-size images and into the mesh;
// - 10,000 sprites of one texture through the sprite batch on the GL device, against
//   SDL's renderer drawing the same quads in one SDL_RenderGeometry;
// - one brush stroke on a 1024 × 768 image cut into parts.
// Run headless with SDL_VIDEODRIVER=offscreen.
#include "game/gui/images_cache.h"
#include "game/scene/brush/brush_effect.h"
#include "game/scene/lighting/darkening.h"
#include "game/scene/lighting/layer_blend.h"
#include "game/scene/lighting/lighting.h"
#include "game/scene/sprites/sprite_batch.h"

#include "device_screen.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace scene = korvo::game::scene;
constexpr int W = 1024, H = 768;

// Each seed repeats the same pixels on every run, so two benchmarks that pass equal seeds start
// from identical images.
std::shared_ptr<fw::MemoryImage> noise(int w, int h, std::uint32_t seed)
{
    auto image = std::make_shared<fw::MemoryImage>(w, h);
    std::uint32_t s = seed;
    std::uint32_t* bits = image->GetBits();
    for (std::size_t i = 0; i < image->PixelCount(); ++i) {
        // Unsigned arithmetic wraps modulo 2^32, which this generator relies on.
        s = s * 1103515245u + 12345u;
        // The lowest eight bits of the state are dropped because they repeat after at most 256
        // steps; the next 24 become the colour and the alpha is forced to 255.
        bits[i] = 0xFF000000u | (s >> 8 & 0xFFFFFFu);
    }
    return image;
}

// The target is not restored between iterations: each pass multiplies the layer into the result of
// the pass before, and the pixman benchmark does likewise, from the same two seeds.
void BM_MultiplyLayerOurs(benchmark::State& state)
{
    auto target = noise(W, H, 1);
    const auto layer = noise(W, H, 2);
    for (auto _ : state) {
        scene::lighting::blend_layer(*target, *layer, 0, 0, 0xFFFFFFFFu, false, scene::lighting::Blend::multiply);
        benchmark::DoNotOptimize(target->GetBits());
    }
    state.SetItemsProcessed(state.iterations() * W * H);
}

void BM_MultiplyLayerPixman(benchmark::State& state)
{
    auto target = noise(W, H, 1);
    const auto layer = noise(W, H, 2);
    // Pixman wraps the pixels without copying them, so target and layer must outlive both handles.
    // The stride is in bytes: 1024 pixels of 4 bytes make 4096.
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, target->GetBits(), W * 4);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, layer->GetBits(), W * 4);
    for (auto _ : state) {
        // With source and destination both opaque, pixman's MULTIPLY reduces to the plain product
        // of the colours. The null argument means no mask.
        pixman_image_composite32(PIXMAN_OP_MULTIPLY, src, nullptr, dst, 0, 0, 0, 0, 0, 0, W, H);
        benchmark::DoNotOptimize(target->GetBits());
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    state.SetItemsProcessed(state.iterations() * W * H);
}

// A level of the desktop's size with its darkness served by path.
struct DarkLevel {
    DarkLevel()
    {
        // The loader below finds images by exact string, so the doubled slashes are part of the
        // key and must match the requested path character for character.
        add("data//Gui//Images//darkening_software", noise(W, H, 3));
        add("data/gui/Lightings/night", noise(W, H, 4));
        add("rain", noise(W, H, 5));
        lamp = noise(256, 256, 6);
        add("lamp", lamp);
        // The loader is shared by the whole cache and captures this object's address, so a
        // DarkLevel must stay where it was built while the loader is installed. An unknown path
        // gives a null image.
        korvo::game::gui::ImagesCache::set_image_loader([this](const std::string& path, bool) {
            auto it = images.find(path);
            return it == images.end() ? nullptr : std::shared_ptr<fw::Image>(it->second);
        });
    }
    // Removes the loader before the map it reads is destroyed.
    ~DarkLevel() { korvo::game::gui::ImagesCache::set_image_loader(nullptr); }
    void add(const std::string& path, std::shared_ptr<fw::MemoryImage> image)
    {
        // The path must be written first, since the next line moves the pointer away.
        image->m_file_path = path;
        images[path] = std::move(image);
    }
    // The light callbacks capture this level, so it must outlive the lighting returned.
    std::unique_ptr<scene::Lighting> make(bool by_mesh)
    {
        scene::Lighting::Scene scene;
        scene.dimensions = {W, H};
        scene.cursor = [] { return korvo::math::Point2I{0, 0}; };
        scene.torch_held = [] { return false; };
        auto lighting = std::make_unique<scene::Lighting>(scene, by_mesh);
        lighting->set_level_darkening("night", false);
        rain->set_intensity(0.5f);
        lighting->add_darkening(rain);
        // The three lights share one 256 x 256 lamp image and sit at (100, 200), (350, 300) and
        // (600, 400).
        for (int i = 0; i < 3; ++i)
            lighting->add_light_source(owners[std::size_t(i)], [this, i] {
                scene::Lighting::LightState s;
                s.exists = s.on = true;
                s.image = lamp;
                s.position = {100 + 250 * i, 200 + 100 * i};
                s.intensity = 1.5f;
                return s;
            });
        return lighting;
    }
    std::map<std::string, std::shared_ptr<fw::MemoryImage>> images;
    std::shared_ptr<fw::MemoryImage> lamp;
    // Member initialisers run before the constructor's body, so this layer is created before its
    // image is registered and the loader installed.
    std::shared_ptr<scene::lighting::Darkening> rain = std::make_shared<scene::lighting::Darkening>("rain");
    std::vector<std::shared_ptr<int>> owners{std::make_shared<int>(0), std::make_shared<int>(1), std::make_shared<int>(2)};
};

void recompose(benchmark::State& state, bool by_mesh)
{
    // Declared before the lighting, so it is destroyed after it.
    DarkLevel level;
    auto lighting = level.make(by_mesh);
    // One untimed rebuild keeps first-time work out of the measurement.
    lighting->rebuild();
    for (auto _ : state)
        lighting->rebuild();
    state.counters["compositions"] = lighting->compositions();
}

void BM_RecomposeFullSize(benchmark::State& state) { recompose(state, false); }
void BM_RecomposeMesh(benchmark::State& state) { recompose(state, true); }

void BM_StrokeFromParts(benchmark::State& state)
{
    scene::BrushEffect effect;
    effect.init(noise(W, H, 7), scene::image_type_from_parts, 10);
    effect.start_manual({100, 100}, {60, 255, 20}, scene::BrushEffect::reveal);
    int x = 100;
    for (auto _ : state) {
        effect.apply_stroke({x, 300}, {x + 40, 330});
        // The stroke start steps through 100, 140 and so on to 820, then returns to 100. After 19
        // iterations the strokes therefore go over places already brushed; the furthest ends at x
        // = 860, inside the image.
        x = x > 800 ? 100 : x + 40;
    }
}

constexpr int screen_w = 800, screen_h = 600, sprites = 10000, side = 16;

struct Placement {
    float x, y;
};

// Built on the first call and kept, so both sprite benchmarks draw at the same places and neither
// times the generation beyond that call.
const std::vector<Placement>& placements()
{
    static const std::vector<Placement> list = [] {
        std::vector<Placement> v;
        std::uint32_t s = 12345;
        auto next = [&s] { return (s = s * 1103515245u + 12345u) >> 16 & 0x7FFF; };
        // Braced initialisers evaluate left to right, which fixes x as the first draw and y as the
        // second. The remainders keep x within 0 to 783 and y within 0 to 583, so a 16-pixel
        // sprite never crosses the screen's edge.
        for (int i = 0; i < sprites; ++i)
            v.push_back({float(next() % (screen_w - side)), float(next() % (screen_h - side))});
        return v;
    }();
    return list;
}

void BM_SpriteBatchDevice(benchmark::State& state)
{
    korvo::bench::DeviceScreen screen("bench scene effects", screen_w, screen_h);
    auto texture = noise(side, side, 8);
    scene::SpriteBatch batch;
    // The batch is emptied and refilled inside the frame, so the cost of adding the sprites is
    // measured along with drawing them. The end point passed here is the one the SDL benchmark
    // uses too.
    korvo::bench::device_frames(state, screen, korvo::bench::Until::completed, [&](fw::Graphics& g) {
        batch.clear();
        batch.reserve(sprites);
        for (const Placement& p : placements()) {
            scene::SpriteBatch::Item item;
            item.texture = texture;
            item.source = {0, 0, float(side), float(side)};
            item.position = {p.x, p.y};
            batch.add(item);
        }
        batch.draw(g);
    });
}

void BM_SpritesSdlRenderer(benchmark::State& state)
{
    const korvo::bench::SdlGeometry sdl(state, screen_w, screen_h);
    if (!sdl.ok())
        return;
    auto pixels = noise(side, side, 8);
    SDL_Texture* texture =
        SDL_CreateTexture(sdl.renderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, side, side);
    SDL_UpdateTexture(texture, nullptr, pixels->GetBits(), side * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    auto frame = [&] {
        // The quads are made every frame, as the batch makes its sprites every frame.
        vertices.clear();
        indices.clear();
        const SDL_Color white{255, 255, 255, 255};
        for (const Placement& p : placements()) {
            // Taken before the four corners are added, so the indices point at this quad: the
            // second sprite has base 4 and gets the triangles 4, 5, 6 and 4, 6, 7.
            const int base = int(vertices.size());
            vertices.push_back({{p.x, p.y}, white, {0, 0}});
            vertices.push_back({{p.x + side, p.y}, white, {1, 0}});
            vertices.push_back({{p.x + side, p.y + side}, white, {1, 1}});
            vertices.push_back({{p.x, p.y + side}, white, {0, 1}});
            for (int k : {0, 1, 2, 0, 2, 3})
                indices.push_back(base + k);
        }
        sdl.frame(texture, vertices, indices, korvo::bench::Until::completed);
    };
    // Untimed warm-up frames. The first also grows the vectors to 40,000 vertices and 60,000
    // indices; clearing keeps that capacity, so timed frames do not reallocate.
    for (int i = 0; i < 5; ++i)
        frame();
    for (auto _ : state)
        frame();
    // A rate counter is divided by the measured time: 120 iterations in 2 seconds report 60.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Destroyed here while the renderer it was created with still exists, as sdl leaves scope only
    // afterwards.
    SDL_DestroyTexture(texture);
}

} // namespace

BENCHMARK(BM_MultiplyLayerOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiplyLayerPixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecomposeFullSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecomposeMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrokeFromParts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpriteBatchDevice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpritesSdlRenderer)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

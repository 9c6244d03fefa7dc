// 10,000 sprites a frame from one atlas through fw::Graphics on the device
// (plain, stretched, rotated), against SDL's renderer drawing the same sprites
// with SDL_RenderGeometry in the same run; texture upload of a 1024 × 768
// picture (32-bit, and opaque into 16 bits) and the first-draw stall of a packed
// one; LZ4 packing of image bits and the alpha scan after decoding against a plain
// copy. Run headless with SDL_VIDEODRIVER=offscreen.
#include "device_screen.h"
#include "imaging/images/memory_image.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <lz4.h>

#include <cmath>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

namespace {

// A sprite is 16 × 16 pixels as plain or rotated and 32 × 32 as stretched. Both renderers use
// these constants, so a change here alters both sides of each pair alike.
constexpr int screen_w = 800, screen_h = 600, sprites = 10000, size = 16;

// The unturned sprite's top left corner, and the atlas cell, 0 to 15, that it shows.
struct Placement {
    float x, y;
    int cell;
};

const std::vector<Placement>& placements()
{
    // Built on the first call and then shared by every benchmark, so both renderers draw the same
    // sprites in the same order and no timed frame pays for building them.
    static const std::vector<Placement> list = [] {
        std::vector<Placement> v;
        uint32_t s = 12345;
        // A fixed seed gives the same layout on every run. The multiplication wraps modulo 2^32,
        // and since >> binds tighter than &, bits 16 to 30 are kept, giving 0 to 32767.
        auto next = [&s] { return (s = s * 1103515245u + 12345u) >> 16 & 0x7FFF; };
        // The braces evaluate left to right, so x, y and cell take successive numbers in that
        // order. Leaving out 2 * size keeps even a stretched sprite on the screen: x is at most
        // 767, and 767 + 32 = 799.
        for (int i = 0; i < sprites; ++i)
            v.push_back({float(next() % (screen_w - 2 * size)), float(next() % (screen_h - 2 * size)), int(next() % 16)});
        return v;
    }();
    return list;
}

std::shared_ptr<fw::MemoryImage> atlas()
{
    auto a = std::make_shared<fw::MemoryImage>(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            a->SetPixel(x, y, 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t((x ^ y) & 255));
    a->BitsChanged();
    return a;
}

// Chooses both the drawing call (or corner geometry) and the texture filter; the two renderers
// must treat each value alike for their times to compare.
enum Kind { plain, stretched, rotated };

using korvo::bench::DeviceScreen;
using korvo::bench::Until;

void sprites_frame(benchmark::State& state, Kind kind, Until until)
{
    DeviceScreen screen("bench sprites", screen_w, screen_h);
    auto sheet = atlas();
    std::vector<std::shared_ptr<fw::MemoryImage>> cells;
    // Each cell is a view into the one sheet, not a picture of its own. Cells lie 64 texels apart
    // in a 4 × 4 grid and only the top left 16 × 16 of each is used: cell 6 starts at (2 * 64, 1 *
    // 64) = (128, 64). The u0 and v0 in sdl_frames must follow the same layout.
    for (int i = 0; i < 16; ++i) {
        auto view = std::make_shared<fw::MemoryImage>();
        view->set_atlas_rect(sheet, fw::Rect{(i % 4) * 64, (i / 4) * 64, size, size});
        cells.push_back(view);
    }
    korvo::bench::device_frames(state, screen, until, [&](fw::Graphics& g) {
        // Nearest texels for plain and stretched sprites; turned ones are filtered,
        // as on SDL's side.
        g.SetFastStretch(kind != rotated);
        // Positions were made from whole numbers, so the int casts for stretched sprites lose
        // nothing. The angle is in radians and grows with x, up to 7.67, so the turns cover more
        // than a full circle; the pivot (8, 8) is the sprite's centre.
        for (const Placement& p : placements()) {
            fw::Image* image = cells[size_t(p.cell)].get();
            if (kind == plain)
                g.DrawImage(image, p.x, p.y);
            else if (kind == stretched)
                g.DrawImage(image, fw::Rect{int(p.x), int(p.y), 2 * size, 2 * size}, fw::Rect{0, 0, size, size});
            else
                g.DrawImageRotated(image, p.x, p.y, p.x * 0.01, size / 2.0f, size / 2.0f);
        }
    });
    // device_frames has already reported the missing device; returning here keeps the counters
    // below from reaching through a renderer that was not set up.
    if (!screen.ok)
        return;
    const auto& c = screen.renderer->device()->frame_counters();
    // One sum of four kinds of state change, read once after the loop and not divided by the
    // iterations.
    state.counters["state_changes"] = c.render_states + c.texture_stage_states + c.sampler_states + c.textures;
    state.counters["sprites"] = sprites;
}

// With Until::submitted a frame ends when present() returns; the Completed variants also wait for
// the device to go idle, so they include drawing still queued at that point.
void BM_GraphicsPlain(benchmark::State& s) { sprites_frame(s, plain, Until::submitted); }
void BM_GraphicsPlainCompleted(benchmark::State& s) { sprites_frame(s, plain, Until::completed); }
void BM_GraphicsStretched(benchmark::State& s) { sprites_frame(s, stretched, Until::submitted); }
void BM_GraphicsStretchedCompleted(benchmark::State& s) { sprites_frame(s, stretched, Until::completed); }
void BM_GraphicsRotated(benchmark::State& s) { sprites_frame(s, rotated, Until::submitted); }
void BM_GraphicsRotatedCompleted(benchmark::State& s) { sprites_frame(s, rotated, Until::completed); }

// The same sprites through SDL's renderer, one SDL_RenderGeometry per frame: the
// same corners, the same texels, nearest texels for plain and stretched sprites and
// filtered ones for rotated sprites, as the renderer draws them.
void sdl_frames(benchmark::State& state, Kind kind, Until until)
{
    const korvo::bench::SdlGeometry sdl(state, screen_w, screen_h);
    if (!sdl.ok())
        return;
    SDL_Renderer* renderer = sdl.renderer();
    auto sheet = atlas();
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 256, 256);
    // The pitch is 1024 bytes, rows without padding. ARGB8888 matches the 0xAARRGGBB values that
    // atlas() writes, so no channel needs swapping.
    SDL_UpdateTexture(texture, nullptr, sheet->GetBits(), 256 * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, kind == rotated ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    for (const Placement& p : placements()) {
        // The cell's corner is worked out in whole texels and then divided by the atlas side: cell
        // 6 gives u0 = 128 / 256 = 0.5 and v0 = 64 / 256 = 0.25, with u1 = 0.5625 and v1 = 0.3125.
        const float u0 = float((p.cell % 4) * 64) / 256, v0 = float((p.cell / 4) * 64) / 256;
        const float u1 = u0 + float(size) / 256, v1 = v0 + float(size) / 256;
        // Must be read before the four corners are added: it is the index of this sprite's first
        // vertex, 0, 4, 8 and so on.
        const int base = int(vertices.size());
        const SDL_Color white{255, 255, 255, 255};
        const float side = kind == stretched ? 2.0f * size : float(size);
        // Corners about the sprite's centre, turned as Graphics::DrawImageRotated turns them.
        const double turn = kind == rotated ? p.x * 0.01 : 0.0;
        const float c = float(std::cos(turn)), s = float(std::sin(turn)), half = side / 2;
        // Moves the corner to be relative to the centre, turns it and moves it back. A quarter
        // turn (c = 0, s = 1) of a 16-pixel sprite takes the top left offset (-8, -8) to (8, -8),
        // the top right, so positive angles run clockwise with y pointing down. With no turn it
        // comes to p.x + dx, p.y + dy.
        auto corner = [&](float dx, float dy, float u, float v) {
            const float ox = dx - half, oy = dy - half;
            vertices.push_back({{p.x + half + ox * c - oy * s, p.y + half + ox * s + oy * c}, white, {u, v}});
        };
        corner(0, 0, u0, v0);
        corner(side, 0, u1, v0);
        corner(side, side, u1, v1);
        corner(0, side, u0, v1);
        // Two triangles share the diagonal from corner 0 to corner 2, so the second sprite adds 4,
        // 5, 6, 4, 6, 7. In all there are 40,000 vertices and 60,000 indices.
        for (int k : {0, 1, 2, 0, 2, 3})
            indices.push_back(base + k);
    }
    // The geometry was built once above, so the timed frames cover handing it over and drawing it,
    // not the sines, cosines and corners.
    auto frame = [&] { sdl.frame(texture, vertices, indices, until); };
    // Five untimed frames, as many as device_frames runs, so both sides start timing equally
    // warmed up.
    for (int i = 0; i < 5; ++i)
        frame();
    korvo::bench::timed_frames(state, frame);
    // kIsRate divides the count by the elapsed time, which is wall time because the benchmarks are
    // registered with UseRealTime.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = 1;
    state.counters["sprites"] = sprites;
    // The texture belongs to the renderer that sdl supplies, so it is destroyed while sdl is still
    // in scope.
    SDL_DestroyTexture(texture);
}

void BM_SdlPlain(benchmark::State& s) { sdl_frames(s, plain, Until::submitted); }
void BM_SdlPlainCompleted(benchmark::State& s) { sdl_frames(s, plain, Until::completed); }
void BM_SdlStretched(benchmark::State& s) { sdl_frames(s, stretched, Until::submitted); }
void BM_SdlStretchedCompleted(benchmark::State& s) { sdl_frames(s, stretched, Until::completed); }
void BM_SdlRotated(benchmark::State& s) { sdl_frames(s, rotated, Until::submitted); }
void BM_SdlRotatedCompleted(benchmark::State& s) { sdl_frames(s, rotated, Until::completed); }

std::shared_ptr<fw::MemoryImage> picture_1024()
{
    auto image = std::make_shared<fw::MemoryImage>(1024, 768);
    // Every channel fits its byte without wrapping: the last pixel (1023, 767) gives 255, 255 and
    // 1790 / 8 = 223, or 0xFFFFFFDF. Alpha is 255 throughout, which the opaque upload and the
    // alpha scan rely on.
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
            image->SetPixel(x, y, 0xFF000000u | uint32_t(x / 4) << 16 | uint32_t(y / 3) << 8 | uint32_t((x + y) / 8 & 255));
    image->BitsChanged();
    return image;
}

// A frame over the screen: a border of 96 pixels of varied alpha round a wholly clear
// middle, which its blits leave out.
std::shared_ptr<fw::MemoryImage> frame_1024()
{
    auto image = picture_1024();
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            const bool border = x < 96 || y < 96 || x >= 1024 - 96 || y >= 768 - 96;
            // Border alpha runs from 40 to 255 and is never 0, so only the 832 × 576 middle is
            // wholly clear. Along the top row x = 215 gives 255 and x = 216 starts again at 40.
            const uint32_t alpha = border ? uint32_t(40 + (x + y) % 216) : 0u;
            // Only alpha is replaced; the colour is read back from the same pixel before it is
            // overwritten, so the clear middle still holds varied colours.
            image->SetPixel(x, y, alpha << 24 | (image->GetBits()[y * 1024 + x] & 0xFFFFFFu));
        }
    // The flags are set by hand because time_texture_uploads calls CommitBits only for
    // Upload::committed.
    image->SetHasAlpha(true);
    image->SetHasTransparency(true);
    image->BitsChanged();
    return image;
}

// Uploads of a changed 1024 × 768 picture into its existing textures: as made (32-bit,
// with alpha), committed first, which finds it opaque and sends it into 16-bit textures
// without alpha, or a frame whose clear middle is found while it is copied.
enum class Upload { as_made, committed, frame };

void time_texture_uploads(benchmark::State& state, Upload upload)
{
    DeviceScreen screen("bench sprites", screen_w, screen_h);
    // This check is needed here because the loop calls the renderer directly and not through
    // device_frames, which makes its own.
    if (!screen.ok) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    auto image = upload == Upload::frame ? frame_1024() : picture_1024();
    // Done before the loop, so the scan for alpha stays out of the upload's time;
    // BM_CommitOpaqueImageBits measures it separately.
    if (upload == Upload::committed)
        image->CommitBits();
    for (auto _ : state) {
        // Marks the picture as changed on each pass, so that every iteration has something to
        // upload and not just the first.
        image->BitsChanged();
        screen.renderer->create_image_texture(image.get());
    }
    // Counts the 32-bit source, 3,145,728 bytes a pass, even when the textures are 16-bit, so the
    // three rates compare pictures per second and not bytes sent.
    state.SetBytesProcessed(int64_t(state.iterations()) * 1024 * 768 * 4);
}

void BM_TextureUpload1024x768(benchmark::State& state) { time_texture_uploads(state, Upload::as_made); }
void BM_TextureUploadOpaque16Bit1024x768(benchmark::State& state) { time_texture_uploads(state, Upload::committed); }
void BM_TextureUploadFrame1024x768(benchmark::State& state) { time_texture_uploads(state, Upload::frame); }

// The first draw of a packed picture: unpack, cut into textures, upload, pack again.
void BM_FirstDrawOfPackedImage(benchmark::State& state)
{
    DeviceScreen screen("bench sprites", screen_w, screen_h);
    if (!screen.ok) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    auto source = picture_1024();
    for (auto _ : state) {
        state.PauseTiming();
        // A new image each time makes every pass a first draw; copying it and purging its bits
        // happen with the clock stopped.
        auto image = std::make_shared<fw::MemoryImage>(*source);
        image->PurgeBits();
        state.ResumeTiming();
        screen.renderer->create_image_texture(image.get());
        state.PauseTiming();
        // Destroyed while the clock is stopped, so releasing the image is not counted. Timing must
        // be running again before the loop goes round.
        image.reset();
        state.ResumeTiming();
    }
}

void BM_Lz4PackImageBits(benchmark::State& state)
{
    auto image = picture_1024();
    const int n = int(image->PixelCount() * 4);
    // LZ4_compressBound gives the worst-case packed size, so compression cannot fail for want of
    // room even on bits that do not shrink.
    std::vector<char> packed(size_t(LZ4_compressBound(n)));
    // Declared outside the loop because the ratio needs it afterwards; it hides the sprite
    // constant of the same name.
    int size = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(size = LZ4_compress_default(reinterpret_cast<const char*>(image->GetBits()),
                                                             packed.data(), n, int(packed.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * n);
    // Packed size over unpacked, so smaller is better: 0.25 would mean a quarter of the bytes.
    state.counters["ratio"] = double(size) / n;
}

void BM_Lz4UnpackImageBits(benchmark::State& state)
{
    auto image = picture_1024();
    const int n = int(image->PixelCount() * 4);
    std::vector<char> packed(size_t(LZ4_compressBound(n)));
    // Packed once before timing. The unpacker needs this exact packed length as well as the room
    // in the output.
    const int size = LZ4_compress_default(reinterpret_cast<const char*>(image->GetBits()), packed.data(), n,
                                          int(packed.size()));
    // Filling the buffer touches its memory before the loop, so first-use page faults do not count
    // as unpacking time.
    std::vector<char> out(static_cast<size_t>(n), 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(LZ4_decompress_safe(packed.data(), out.data(), size, n));
    state.SetBytesProcessed(int64_t(state.iterations()) * n);
}

// The scan of an opaque picture's alpha that follows its decoding (every pixel read).
void BM_CommitOpaqueImageBits(benchmark::State& state)
{
    auto image = picture_1024();
    for (auto _ : state) {
        image->CommitBits();
        benchmark::DoNotOptimize(image->HasTransparency());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image->PixelCount() * 4));
}

// The baseline for the scan and the LZ4 benchmarks: the same picture and the same byte count, so
// their bytes per second can be set side by side.
void BM_RawCopyImageBits(benchmark::State& state)
{
    auto image = picture_1024();
    const size_t n = image->PixelCount() * 4;
    std::vector<char> out(n);
    for (auto _ : state) {
        std::memcpy(out.data(), image->GetBits(), n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}

} // namespace

// Each of ours right after SDL's drawing the same sprites, so the pair sees the same load.
BENCHMARK(BM_SdlPlain)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
// Wall time is used because drawing may run on threads other than the one the library times. At
// least two seconds a benchmark evens out short disturbances.
BENCHMARK(BM_GraphicsPlain)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SdlPlainCompleted)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_GraphicsPlainCompleted)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SdlStretched)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_GraphicsStretched)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SdlStretchedCompleted)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_GraphicsStretchedCompleted)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SdlRotated)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_GraphicsRotated)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SdlRotatedCompleted)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_GraphicsRotatedCompleted)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TextureUpload1024x768)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextureUploadOpaque16Bit1024x768)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextureUploadFrame1024x768)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstDrawOfPackedImage)->Unit(benchmark::kMillisecond)->UseRealTime();
// These four work on the CPU in the calling thread, so they keep the library's default CPU timing,
// and microseconds suit their shorter passes.
BENCHMARK(BM_RawCopyImageBits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommitOpaqueImageBits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lz4PackImageBits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lz4UnpackImageBits)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

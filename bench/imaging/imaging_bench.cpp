// Raster operations and resampling of a 1024 x 768 image, each beside the peer that does
// the same job (pixman's composite, stb_image_resize's box filter) and memcpy of the same
// bytes. Items are pixels: items_per_second reads as pixels per second.
#include <benchmark/benchmark.h>

#include <pixman.h>

#include <cstring>
#include <memory>
#include <vector>

#include "k/g/image.h"
#include "k/g/raster_ops.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop

namespace {

using namespace korvo::g;

constexpr int width = 1024, height = 768;

// Translates the image library's pixel codes so that pixman works on the same bits in place. A
// code without its own case is treated as a8r8g8b8, so a new format needs a case before it is used
// with PixmanView.
pixman_format_code_t pixman_format(int code)
{
    switch (code) {
    case code_rgba8888: return PIXMAN_a8r8g8b8;
    case code_rgbx8888: return PIXMAN_x8r8g8b8;
    case code_rgb565: return PIXMAN_r5g6b5;
    case code_rgba4444: return PIXMAN_a4r4g4b4;
    default: return PIXMAN_a8r8g8b8;
    }
}

std::unique_ptr<ImageRow> noise_image(int code, int w = width, int h = height)
{
    auto image = std::make_unique<ImageRow>(w, h, PelFmt(code));
    // The seed is the same for each call, so a source and a destination of one format and size
    // start with identical bytes.
    std::uint32_t seed = 12345;
    std::uint8_t* p = image->block();
    // Fills whole rows by pitch, including any padding, so there is no uninitialized memory for
    // BM_Memcpy to copy.
    for (std::size_t i = 0; i < std::size_t(image->pitch()) * std::size_t(h); ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The top byte is used because the low bits of a generator modulo 2^32 have short periods.
        // Alpha is noise as well, so blends cannot run mostly on shortcuts for opaque or
        // transparent pixels.
        p[i] = std::uint8_t(seed >> 24);
    }
    return image;
}

// Wraps an image's own pixels in a pixman handle without copying them. The image must outlive the
// view and keep its block, and the destructor drops only the handle.
struct PixmanView {
    explicit PixmanView(ImageRow& image)
        : handle(pixman_image_create_bits(pixman_format(image.format().code()), image.width(), image.height(),
                                          reinterpret_cast<std::uint32_t*>(image.block()), image.pitch()))
    {
    }
    ~PixmanView() { pixman_image_unref(handle); }
    pixman_image_t* handle;
};

void count_pixels(benchmark::State& state, int w = width, int h = height)
{
    state.SetItemsProcessed(state.iterations() * std::int64_t(w) * h);
}

template <class Make>
void run_op(Image& dst, Image& src, Make make)
{
    // The operation comes from the destination's context and is handed back to the same one. Both
    // steps sit inside the timed loop, so the figures include the cost of obtaining an operation.
    ImageContext* c = dst.image_context();
    BOp* op = make(*c);
    Rect to(0, 0, src.width(), src.height());
    dst.apply_with_source(&to, src, nullptr, *op);
    c->release_op(op);
}

// --- ours ------------------------------------------------------------------------------------

template <int D, int S>
void BM_Assign(benchmark::State& state)
{
    auto src = noise_image(S), dst = noise_image(D);
    for (auto _ : state) {
        dst->assign(0, 0, *src);
        benchmark::ClobberMemory();
    }
    count_pixels(state);
}

template <int D, int S>
void BM_KeyedDraw(benchmark::State& state)
{
    auto src = noise_image(S), dst = noise_image(D);
    // In 32-bit noise a given key value hardly ever occurs, so this measures the per-pixel key
    // test with nearly all pixels drawn.
    src->set_color_key(0x12345678);
    for (auto _ : state) {
        run_op(*dst, *src, [](ImageContext& c) { return c.op_draw_std_new(); });
        benchmark::ClobberMemory();
    }
    count_pixels(state);
}

template <int D, int S>
void BM_Blend(benchmark::State& state)
{
    auto src = noise_image(S), dst = noise_image(D);
    for (auto _ : state) {
        run_op(*dst, *src, [](ImageContext& c) { return c.b_op_alpha_k_new(128); });
        benchmark::ClobberMemory();
    }
    count_pixels(state);
}

template <int D>
void BM_Fill(benchmark::State& state)
{
    auto dst = noise_image(D);
    for (auto _ : state) {
        dst->fill(0x12345678);
        benchmark::ClobberMemory();
    }
    count_pixels(state);
}

template <int Code>
void BM_Resample(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    auto src = noise_image(Code);
    // Kept outside the loop so that passes after the first work on an image already resampled to w
    // x h.
    ImageRow dst;
    for (auto _ : state) {
        dst.resample_from(src.get(), w, h, resample_clamp);
        benchmark::ClobberMemory();
    }
    // Counts the 1024 x 768 source pixels whatever the target size, as BM_StbBoxResize does, so
    // rates for 512 x 384 and 1280 x 960 are per source pixel.
    count_pixels(state);
}

// --- peers -----------------------------------------------------------------------------------

template <int D, int S>
void BM_PixmanComposite(benchmark::State& state, pixman_op_t op, bool constant_mask)
{
    auto src = noise_image(S), dst = noise_image(D);
    PixmanView ps(*src), pd(*dst);
    // pixman colours have 16 bits per channel: 128 widened to 16 bits is 128 * 257 = 0x8080, the
    // counterpart of the 128 given to BM_Blend. Only the alpha of the mask is used.
    pixman_color_t half{0, 0, 0, 0x8080};
    pixman_image_t* mask = constant_mask ? pixman_image_create_solid_fill(&half) : nullptr;
    for (auto _ : state) {
        pixman_image_composite32(op, ps.handle, mask, pd.handle, 0, 0, 0, 0, 0, 0, width, height);
        benchmark::ClobberMemory();
    }
    if (mask)
        pixman_image_unref(mask);
    count_pixels(state);
}

// These wrappers fix the operator and the mask, leaving functions that take only the state, the
// form BENCHMARK registers.
template <int D, int S>
void BM_PixmanSrc(benchmark::State& state) { BM_PixmanComposite<D, S>(state, PIXMAN_OP_SRC, false); }
template <int D, int S>
void BM_PixmanOver(benchmark::State& state) { BM_PixmanComposite<D, S>(state, PIXMAN_OP_OVER, false); }
template <int D, int S>
void BM_PixmanOverConstantMask(benchmark::State& state) { BM_PixmanComposite<D, S>(state, PIXMAN_OP_OVER, true); }

template <int D>
void BM_PixmanFill(benchmark::State& state)
{
    auto dst = noise_image(D);
    const int bpp = bytes_per_pixel(D) * 8;
    for (auto _ : state) {
        // pixman_fill() takes its stride in 32-bit units, hence pitch / 4, and the depth in bits.
        // At 16 bits per pixel only the low half of the filler, 0x5678, is written.
        pixman_fill(reinterpret_cast<std::uint32_t*>(dst->block()), dst->pitch() / 4, bpp, 0, 0, width, height,
                    0x12345678);
        benchmark::ClobberMemory();
    }
    count_pixels(state);
}

// memcpy of the source's bytes: the least any pass over the image could cost.
template <int S>
void BM_Memcpy(benchmark::State& state)
{
    auto src = noise_image(S);
    // Sized by pitch, so any row padding is copied too, while the rate still counts only width *
    // height pixels.
    std::vector<std::uint8_t> out(std::size_t(src->pitch()) * height);
    for (auto _ : state) {
        std::memcpy(out.data(), src->block(), out.size());
        benchmark::ClobberMemory();
    }
    count_pixels(state);
}

void BM_StbBoxResize(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    auto src = noise_image(code_rgba8888);
    std::vector<std::uint8_t> out(std::size_t(w) * h * 4);
    for (auto _ : state) {
        // No alpha channel is named and the colour space is linear, so all four channels are
        // averaged alike, with no alpha weighting or gamma conversion.
        stbir_resize_uint8_generic(src->block(), width, height, src->pitch(), out.data(), w, h, w * 4, 4,
                                   STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_BOX,
                                   STBIR_COLORSPACE_LINEAR, nullptr);
        benchmark::ClobberMemory();
    }
    count_pixels(state);
}

constexpr int a8888 = code_rgba8888, p565 = code_rgb565, a4444 = code_rgba4444;

// The comma in bm<d, s> splits the text into two macro arguments, which works because BENCHMARK is
// variadic. The semicolon is part of this macro, so uses of KORVO_PAIRS carry none.
#define KORVO_PAIR(bm, d, s) BENCHMARK(bm<d, s>)->Unit(benchmark::kMillisecond);
// The destination comes first in each pair: (p565, a8888) goes from 32-bit pixels into a 16-bit
// image.
#define KORVO_PAIRS(bm)           \
    KORVO_PAIR(bm, a8888, a8888)  \
    KORVO_PAIR(bm, p565, a8888)   \
    KORVO_PAIR(bm, a8888, p565)   \
    KORVO_PAIR(bm, a8888, a4444)

KORVO_PAIRS(BM_Assign)
KORVO_PAIRS(BM_PixmanSrc)
KORVO_PAIRS(BM_KeyedDraw)
KORVO_PAIRS(BM_PixmanOver)
KORVO_PAIRS(BM_Blend)
KORVO_PAIRS(BM_PixmanOverConstantMask)
BENCHMARK(BM_Fill<a8888>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanFill<a8888>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fill<p565>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanFill<p565>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy<a8888>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy<p565>)->Unit(benchmark::kMillisecond);
// Halving (the mipmap step), a ratio that is no whole factor, and enlarging.
BENCHMARK(BM_Resample<a8888>)->Args({512, 384})->Args({800, 600})->Args({1280, 960})->Unit(benchmark::kMillisecond);
// The sizes match those of the a8888 resample so the rows can be compared; the 16-bit formats have
// no stb run, since it works on 8-bit channels.
BENCHMARK(BM_StbBoxResize)->Args({512, 384})->Args({800, 600})->Args({1280, 960})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resample<p565>)->Args({512, 384})->Args({800, 600})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resample<a4444>)->Args({512, 384})->Args({800, 600})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

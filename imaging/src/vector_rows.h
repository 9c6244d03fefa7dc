#pragma once
// Row loops for the most common format pairs, written on the compiler's vector types so that
// each step handles several pixels with no branch and no table. Each loop does the leading
// multiple of its step and answers how many pixels that was; the caller finishes the row with
// its per-pixel loop. The results are those of the per-pixel rules, bit for bit.
#include <cstdint>
#include <cstring>

#include "k/g/pixel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvo::g::detail {

#if defined(__GNUC__)
#define KORVO_G_VECTOR_ROWS 1

using U8x16 = std::uint8_t __attribute__((vector_size(16)));
using U16x8 = std::uint16_t __attribute__((vector_size(16)));
using U32x4 = std::uint32_t __attribute__((vector_size(16)));

inline U32x4 load_x4(const std::uint8_t* p)
{
    U32x4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store_x4(std::uint8_t* p, U32x4 v) { std::memcpy(p, &v, sizeof v); }

// A lane value the compiler must treat as unknown, so that it multiplies with a single
// instruction instead of a chain of shifts and adds for the constant.
inline U16x8 opaque_lanes(std::uint32_t v)
{
    U16x8 lanes = U16x8{} + std::uint16_t(v);
#if defined(__SSE2__)
    __asm__("" : "+x"(lanes));
#endif
    return lanes;
}

// The low 16-bit halves of eight pixels' lanes, and their high halves, each gathered in order.
inline void gather_halves(U32x4 a, U32x4 b, U16x8& low, U16x8& high)
{
#if defined(__SSE2__)
    // Each word order 0 2 1 3 within both 64-bit halves, then 0 2 1 3 of the double words:
    // the four low halves come first, the four high halves last.
    auto split = [](U32x4 v) {
        __m128i x = __m128i(v);
        x = _mm_shufflelo_epi16(x, _MM_SHUFFLE(3, 1, 2, 0));
        x = _mm_shufflehi_epi16(x, _MM_SHUFFLE(3, 1, 2, 0));
        return _mm_shuffle_epi32(x, _MM_SHUFFLE(3, 1, 2, 0));
    };
    const __m128i x = split(a), y = split(b);
    low = U16x8(_mm_unpacklo_epi64(x, y));
    high = U16x8(_mm_unpackhi_epi64(x, y));
#else
    low = __builtin_shufflevector(U16x8(a), U16x8(b), 0, 2, 4, 6, 8, 10, 12, 14);
    high = __builtin_shufflevector(U16x8(a), U16x8(b), 1, 3, 5, 7, 9, 11, 13, 15);
#endif
}

// 8888 (Rgba8888 or Rgbx8888, whose colour fields lie alike) into Rgb565, eight pixels a step:
// the low and high 16-bit halves of the pixels are gathered apart (blue beside green, red
// beside alpha), so that every channel is scaled in a 16-bit lane of its own.
inline int assign_565_from_8888(std::uint8_t* d, const std::uint8_t* s, int w)
{
    constexpr ScaleSteps k5 = scale_steps<8, 5>();
    constexpr ScaleSteps k6 = scale_steps<8, 6>();
    static_assert(255 * k5.multiplier + k5.addend <= 0xFFFF && 255 * k6.multiplier + k6.addend <= 0xFFFF,
                  "the scaled channels fit their 16-bit lanes");
    const U16x8 m5 = opaque_lanes(k5.multiplier), m6 = opaque_lanes(k6.multiplier);
    // Red is scaled and shifted down by k5.shift, then up into place: a mask does both.
    static_assert(Rgb565::red_shift == k5.shift);
    auto step = [&](std::uint8_t* to, const std::uint8_t* from) {
        U16x8 blue_green, red_alpha;
        gather_halves(load_x4(from), load_x4(from + 16), blue_green, red_alpha);
        const U16x8 blue = ((blue_green & 0xFF) * m5 + std::uint16_t(k5.addend)) >> k5.shift;
        const U16x8 green = ((blue_green >> 8) * m6 + std::uint16_t(k6.addend)) >> k6.shift;
        const U16x8 red = ((red_alpha & 0xFF) * m5 + std::uint16_t(k5.addend)) & std::uint16_t(0xF800);
        const U16x8 out = blue << Rgb565::blue_shift | green << Rgb565::green_shift | red;
        std::memcpy(to, &out, sizeof out);
    };
    int i = 0;
    for (; i + 16 <= w; i += 16, d += 32, s += 64) {
        step(d, s);
        step(d + 16, s + 32);
    }
    if (i + 8 <= w) {
        step(d, s);
        i += 8;
    }
    return i;
}

// Two pixels' bytes (the low or high half of four) widened to 16-bit lanes.
inline U16x8 widen_low(U8x16 v)
{
    const U8x16 z{};
    return U16x8(__builtin_shufflevector(v, z, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
}
inline U16x8 widen_high(U8x16 v)
{
    const U8x16 z{};
    return U16x8(__builtin_shufflevector(v, z, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31));
}

// floor(s_c x a / 256) + floor(d_c x (256 - a) / 256) on the colour lanes of two pixels, a
// being each source pixel's alpha; the fourth lane keeps d (weighted 256 against 0).
inline U16x8 mix_x2(U16x8 d, U16x8 s)
{
    const U16x8 alpha = __builtin_shufflevector(s, s, 3, 3, 3, 3, 7, 7, 7, 7);
    const U16x8 colour_lanes{0xFFFF, 0xFFFF, 0xFFFF, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0};
    const U16x8 ws = alpha & colour_lanes;
    const U16x8 wd = std::uint16_t(256) - ws;
    return U16x8((d * wd) >> 8) + U16x8((s * ws) >> 8);
}

// Sixteen 16-bit lanes holding bytes back to bytes.
inline U32x4 narrow(U16x8 lo, U16x8 hi)
{
#if defined(__SSE2__)
    return U32x4(_mm_packus_epi16(__m128i(lo), __m128i(hi))); // no lane passes 255: nothing saturates
#else
    return U32x4(__builtin_shufflevector(U8x16(lo), U8x16(hi), 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26,
                                         28, 30));
#endif
}

// Rgba8888 drawn by its own alpha over a 32-bit destination of 8-bit channels (Rgba8888 or
// Rgbx8888, whose fourth byte is kept), four pixels a step. An opaque source pixel is copied
// whole; keyed, a source pixel equal to the key leaves its destination pixel as it was.
template <bool Keyed>
int draw_8888_over_8888(std::uint8_t* d, const std::uint8_t* s, int w, std::uint32_t key)
{
    int i = 0;
    for (; i + 4 <= w; i += 4, d += 16, s += 16) {
        const U32x4 sv = load_x4(s), dv = load_x4(d);
        const U16x8 lo = mix_x2(widen_low(U8x16(dv)), widen_low(U8x16(sv)));
        const U16x8 hi = mix_x2(widen_high(U8x16(dv)), widen_high(U8x16(sv)));
        const U32x4 mixed = narrow(lo, hi);
        const U32x4 opaque = U32x4((sv & 0xFF000000u) == 0xFF000000u); // all ones where the source is opaque
        U32x4 out = (sv & opaque) | (mixed & ~opaque);
        if constexpr (Keyed) {
            const U32x4 matches = U32x4(sv == key);
            out = (dv & matches) | (out & ~matches);
        }
        store_x4(d, out);
    }
    return i;
}
#endif

} // namespace korvo::g::detail

#pragma once
// Pixel formats of the software image model: their codes and bit layouts, the
// channel-width tables and the per-pixel conversion between any two colour formats.
//
// A pixel value is an unsigned 32-bit number holding the pixel's bytes little-endian in
// its low bytes. Colours handed between parts are 0xAARRGGBB values (the Rgba8888 layout).
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace korvo::g {

// Format codes. Codes 1 to 8 are the colour formats; 9 is a palette index; 10 to 12 only
// carry raw values.
enum FormatCode : int {
    code_none = 0,
    code_rgb888 = 1,
    code_rgbx8888 = 2,
    code_rgba8888 = 3,
    code_rgb565 = 4,
    code_rgbx5551 = 5,
    code_rgba5551 = 6,
    code_rgbx4444 = 7,
    code_rgba4444 = 8,
    code_index8 = 9,
    code_raw16a = 10,
    code_raw32 = 11,
    code_raw16b = 12,
};

inline constexpr int format_code_count = 13;

// Bytes per pixel by code 0 to 12; 0 for codes outside that range.
constexpr int bytes_per_pixel(int code)
{
    constexpr int table[format_code_count] = {4, 3, 4, 4, 2, 2, 2, 2, 2, 1, 2, 4, 2};
    return code >= 0 && code < format_code_count ? table[code] : 0;
}

constexpr bool is_colour_code(int code) { return code >= code_rgb888 && code <= code_rgba4444; }

// The layout of one colour format. Alpha or spare bits, when the format has them, sit
// above red.
template <int Code, int Bytes, int RedBits, int GreenBits, int BlueBits, int AlphaBits, int SpareBits>
struct PixelLayout {
    static constexpr int code = Code;
    static constexpr int bytes = Bytes;
    static constexpr int blue_bits = BlueBits;
    static constexpr int green_bits = GreenBits;
    static constexpr int red_bits = RedBits;
    static constexpr int alpha_bits = AlphaBits;
    static constexpr int spare_bits = SpareBits;
    static constexpr int blue_shift = 0;
    static constexpr int green_shift = BlueBits;
    static constexpr int red_shift = BlueBits + GreenBits;
    static constexpr int top_shift = BlueBits + GreenBits + RedBits;
    static constexpr int alpha_shift = top_shift;

    static constexpr std::uint32_t field(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u; }
    static constexpr std::uint32_t blue_max = field(BlueBits);
    static constexpr std::uint32_t green_max = field(GreenBits);
    static constexpr std::uint32_t red_max = field(RedBits);
    static constexpr std::uint32_t alpha_max = field(AlphaBits);
    static constexpr std::uint32_t colour_mask = field(top_shift);
    static constexpr std::uint32_t alpha_mask = alpha_max << top_shift;
    static constexpr std::uint32_t spare_mask = field(SpareBits) << top_shift;
    static constexpr std::uint32_t value_mask = field(Bytes * 8);
    // The bits a colour key is compared on: every channel, spare bits left out.
    static constexpr std::uint32_t key_mask = colour_mask | alpha_mask;
};

struct Rgb888 : PixelLayout<code_rgb888, 3, 8, 8, 8, 0, 0> {};
struct Rgbx8888 : PixelLayout<code_rgbx8888, 4, 8, 8, 8, 0, 8> {};
struct Rgba8888 : PixelLayout<code_rgba8888, 4, 8, 8, 8, 8, 0> {};
struct Rgb565 : PixelLayout<code_rgb565, 2, 5, 6, 5, 0, 0> {};
struct Rgbx5551 : PixelLayout<code_rgbx5551, 2, 5, 5, 5, 0, 1> {};
struct Rgba5551 : PixelLayout<code_rgba5551, 2, 5, 5, 5, 1, 0> {};
struct Rgbx4444 : PixelLayout<code_rgbx4444, 2, 4, 4, 4, 0, 4> {};
struct Rgba4444 : PixelLayout<code_rgba4444, 2, 4, 4, 4, 4, 0> {};

// Calls f.template operator()<F>() with the colour format of a code; answers false for
// any other code.
template <class Fn>
bool with_colour_format(int code, Fn&& f)
{
    switch (code) {
    case code_rgb888: f.template operator()<Rgb888>(); return true;
    case code_rgbx8888: f.template operator()<Rgbx8888>(); return true;
    case code_rgba8888: f.template operator()<Rgba8888>(); return true;
    case code_rgb565: f.template operator()<Rgb565>(); return true;
    case code_rgbx5551: f.template operator()<Rgbx5551>(); return true;
    case code_rgba5551: f.template operator()<Rgba5551>(); return true;
    case code_rgbx4444: f.template operator()<Rgbx4444>(); return true;
    case code_rgba4444: f.template operator()<Rgba4444>(); return true;
    default: return false;
    }
}

// --- raw pixel access -------------------------------------------------------------------

template <int Bytes>
inline std::uint32_t load_bytes(const std::uint8_t* p)
{
    if constexpr (Bytes == 4) {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    } else if constexpr (Bytes == 3) {
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
    } else if constexpr (Bytes == 2) {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    } else {
        static_assert(Bytes == 1);
        return p[0];
    }
}

template <int Bytes>
inline void store_bytes(std::uint8_t* p, std::uint32_t v)
{
    if constexpr (Bytes == 4) {
        std::memcpy(p, &v, 4);
    } else if constexpr (Bytes == 3) {
        p[0] = std::uint8_t(v);
        p[1] = std::uint8_t(v >> 8);
        p[2] = std::uint8_t(v >> 16);
    } else if constexpr (Bytes == 2) {
        std::uint16_t s = std::uint16_t(v);
        std::memcpy(p, &s, 2);
    } else {
        static_assert(Bytes == 1);
        p[0] = std::uint8_t(v);
    }
}

template <class F>
inline std::uint32_t load(const std::uint8_t* p) { return load_bytes<F::bytes>(p); }
template <class F>
inline void store(std::uint8_t* p, std::uint32_t v) { store_bytes<F::bytes>(p, v); }

// --- channel widths ------------------------------------------------------------------------

namespace detail {
template <int N, int M>
constexpr std::array<std::uint8_t, (1 << N)> make_scale_table()
{
    std::array<std::uint8_t, (1 << N)> t{};
    constexpr unsigned from = (1u << N) - 1u;
    constexpr unsigned to = (1u << M) - 1u;
    for (unsigned v = 0; v <= from; ++v)
        t[v] = std::uint8_t((v * to * 2 + from) / (from * 2)); // nearest; the odd divisor leaves no ties
    return t;
}

template <int N, int M>
struct ScaleTable {
    static constexpr std::array<std::uint8_t, (1 << N)> values = make_scale_table<N, M>();
};
} // namespace detail

namespace detail {
// (v x multiplier + addend) >> shift equals the nearest-value table for every v of the
// pair; the products stay below 2^16.
struct ScaleSteps {
    std::uint32_t multiplier, addend, shift;
};
template <int N, int M>
constexpr ScaleSteps scale_steps()
{
    if constexpr (N == 1 && M == 4) return {15, 0, 0};
    else if constexpr (N == 1 && M == 8) return {255, 0, 0};
    else if constexpr (N == 4 && M == 1) return {1, 0, 3};
    else if constexpr (N == 4 && M == 5) return {17, 0, 3};
    else if constexpr (N == 4 && M == 6) return {67, 9, 4};
    else if constexpr (N == 4 && M == 8) return {17, 0, 0};
    else if constexpr (N == 5 && M == 4) return {1, 0, 1};
    else if constexpr (N == 5 && M == 6) return {33, 0, 4};
    else if constexpr (N == 5 && M == 8) return {527, 23, 6};
    else if constexpr (N == 6 && M == 4) return {61, 121, 8};
    else if constexpr (N == 6 && M == 5) return {1, 0, 1};
    else if constexpr (N == 6 && M == 8) return {259, 33, 6};
    else if constexpr (N == 8 && M == 1) return {1, 0, 7};
    else if constexpr (N == 8 && M == 4) return {15, 135, 8};
    else if constexpr (N == 8 && M == 5) return {249, 1014, 11};
    else if constexpr (N == 8 && M == 6) return {253, 505, 10};
    else static_assert(N == M, "no conversion between these channel widths");
    return {1, 0, 0};
}

template <int N, int M>
constexpr bool steps_match_table()
{
    constexpr ScaleSteps k = scale_steps<N, M>();
    for (std::uint32_t v = 0; v < (1u << N); ++v)
        if (((v * k.multiplier + k.addend) >> k.shift) != ScaleTable<N, M>::values[v])
            return false;
    return true;
}
} // namespace detail

// A channel of N bits as a channel of M bits: v x (2^M - 1) / (2^N - 1) to the nearest
// integer; equal widths keep the value. The pixel loops compute it with a multiply, an add
// and a shift, which vectorise where table reads would not; the compiler checks that the
// result equals the table for every value.
template <int N, int M>
constexpr std::uint32_t scale(std::uint32_t v)
{
    if constexpr (N == M) {
        return v;
    } else {
        static_assert(detail::steps_match_table<N, M>());
        constexpr detail::ScaleSteps k = detail::scale_steps<N, M>();
        return (v * k.multiplier + k.addend) >> k.shift;
    }
}

// The table for one of the sixteen width pairs (1,4) (1,8) (4,1) (4,5) (4,6) (4,8) (5,4)
// (5,6) (5,8) (6,4) (6,5) (6,8) (8,1) (8,4) (8,5) (8,6); null for any other pair.
const std::uint8_t* scale_table(int from_bits, int to_bits);

// --- channels of a value ----------------------------------------------------------------------

template <class F>
constexpr std::uint32_t red_of(std::uint32_t v) { return (v >> F::red_shift) & F::red_max; }
template <class F>
constexpr std::uint32_t green_of(std::uint32_t v) { return (v >> F::green_shift) & F::green_max; }
template <class F>
constexpr std::uint32_t blue_of(std::uint32_t v) { return (v >> F::blue_shift) & F::blue_max; }
template <class F>
constexpr std::uint32_t alpha_of(std::uint32_t v) { return (v >> F::alpha_shift) & F::alpha_max; }

// The source pixel's colour as the destination pixel d receives it (the rule every raster
// operation shares): equal formats, and Rgba8888 into Rgbx8888, take the source value
// whole; otherwise each colour channel is scaled from its own field, alpha comes from the
// source's alpha or is set to its maximum, and the destination's spare bits are kept.
template <class D, class S>
constexpr std::uint32_t assign_value(std::uint32_t d, std::uint32_t s)
{
    if constexpr (std::is_same_v<D, S> || (std::is_same_v<D, Rgbx8888> && std::is_same_v<S, Rgba8888>)) {
        return s & D::value_mask;
    } else {
        std::uint32_t out = scale<S::red_bits, D::red_bits>(red_of<S>(s)) << D::red_shift |
                            scale<S::green_bits, D::green_bits>(green_of<S>(s)) << D::green_shift |
                            scale<S::blue_bits, D::blue_bits>(blue_of<S>(s)) << D::blue_shift;
        if constexpr (D::alpha_bits > 0) {
            if constexpr (S::alpha_bits > 0)
                out |= scale<S::alpha_bits, D::alpha_bits>(alpha_of<S>(s)) << D::alpha_shift;
            else
                out |= D::alpha_mask;
        } else if constexpr (D::spare_bits > 0) {
            out |= d & D::spare_mask;
        }
        return out;
    }
}

// The per-pixel conversion: writes the source pixel's colour into the destination pixel
// in place (an Rgb888 destination has three bytes written, the others their whole pixel).
template <class D, class S>
inline void assign_pixel(std::uint8_t* d, const std::uint8_t* s)
{
    std::uint32_t dv = 0;
    if constexpr (D::spare_bits > 0)
        dv = load<D>(d);
    store<D>(d, assign_value<D, S>(dv, load<S>(s)));
}

// A source value converted to a value of another colour format. Spare bits come out 0,
// except that a format converted to itself keeps its value (Rgbx8888 clears its spare
// byte); Rgba8888 to Rgbx8888 drops alpha.
template <class D, class S>
constexpr std::uint32_t convert_value(std::uint32_t s)
{
    if constexpr (std::is_same_v<D, Rgbx8888> && (std::is_same_v<S, Rgbx8888> || std::is_same_v<S, Rgba8888>))
        return s & 0x00FFFFFFu;
    else if constexpr (std::is_same_v<D, S>)
        return s & D::value_mask;
    else
        return assign_value<D, S>(0, s);
}

// The pixel at src (of format S) as a value of the destination code; 0 for a code that is
// not a colour format.
template <class S>
std::uint32_t convert_pixel(const std::uint8_t* src, int code);

// The same for a value of a runtime source code; 0 when either code is not a colour format.
std::uint32_t convert_value(std::uint32_t value, int from_code, int to_code);

// Whether a raw source value matches a colour key on the bits its format compares.
template <class F>
constexpr bool key_matches(std::uint32_t value, std::uint32_t key)
{
    return ((value ^ key) & F::key_mask) == 0;
}

} // namespace korvo::g

/*
 * Turns format codes known only at run time into calls of the conversion templates. The source
 * format is fixed first, by the template argument or by convert_value's own dispatch, and
 * convert_from then picks the destination.
 */
#include "k/g/pixel.h"

namespace korvo::g {

// Null for any pair not listed, equal widths and 1 to 5 among them, so callers must allow for it.
const std::uint8_t* scale_table(int from_bits, int to_bits)
{
#define KORVO_SCALE_CASE(n, m) \
    if (from_bits == n && to_bits == m) return detail::ScaleTable<n, m>::values.data();
    KORVO_SCALE_CASE(1, 4)
    KORVO_SCALE_CASE(1, 8)
    KORVO_SCALE_CASE(4, 1)
    KORVO_SCALE_CASE(4, 5)
    KORVO_SCALE_CASE(4, 6)
    KORVO_SCALE_CASE(4, 8)
    KORVO_SCALE_CASE(5, 4)
    KORVO_SCALE_CASE(5, 6)
    KORVO_SCALE_CASE(5, 8)
    KORVO_SCALE_CASE(6, 4)
    KORVO_SCALE_CASE(6, 5)
    KORVO_SCALE_CASE(6, 8)
    KORVO_SCALE_CASE(8, 1)
    KORVO_SCALE_CASE(8, 4)
    KORVO_SCALE_CASE(8, 5)
    KORVO_SCALE_CASE(8, 6)
#undef KORVO_SCALE_CASE
    return nullptr;
}

namespace {
template <class S>
std::uint32_t convert_from(std::uint32_t s, int code)
{
    std::uint32_t out = 0;
    with_colour_format(code, [&]<class D>() { out = convert_value<D, S>(s); });
    return out;
}
} // namespace

template <class S>
std::uint32_t convert_pixel(const std::uint8_t* src, int code)
{
    return convert_from<S>(load<S>(src), code);
}

// The template's body is visible only here, so other sources link against these instances; a
// further source format needs its own line.
template std::uint32_t convert_pixel<Rgb888>(const std::uint8_t*, int);
template std::uint32_t convert_pixel<Rgbx8888>(const std::uint8_t*, int);
template std::uint32_t convert_pixel<Rgba8888>(const std::uint8_t*, int);
template std::uint32_t convert_pixel<Rgb565>(const std::uint8_t*, int);
template std::uint32_t convert_pixel<Rgbx5551>(const std::uint8_t*, int);
template std::uint32_t convert_pixel<Rgba5551>(const std::uint8_t*, int);
template std::uint32_t convert_pixel<Rgbx4444>(const std::uint8_t*, int);
template std::uint32_t convert_pixel<Rgba4444>(const std::uint8_t*, int);

std::uint32_t convert_value(std::uint32_t value, int from_code, int to_code)
{
    std::uint32_t out = 0;
    // Bits outside the source format are dropped before conversion, so stray high bits cannot
    // reach a channel.
    with_colour_format(from_code, [&]<class S>() { out = convert_from<S>(value & S::value_mask, to_code); });
    return out;
}

} // namespace korvo::g

// The fill operation: one raw pixel value into every pixel of a rectangle.
#include "k/exception.h"
#include "k/g/raster_ops.h"
#include "raster_walk.h"

namespace korvo::g {

// Shared by operations that lack a version for some pixel format; it throws, so the visits that
// call it never return.
[[noreturn]] void op_not_implemented() { KORVO_THROW(Exception("NOT IMPLEMENTED")); }

void UOpColourOnly::visit_palettised(int) { op_not_implemented(); }
void UOpColourOnly::visit_fmt12(int) { op_not_implemented(); }
void UOpColourOnly::visit_fmt9(int) { op_not_implemented(); }
void UOpColourOnly::visit_fmt10(int) { op_not_implemented(); }
void UOpColourOnly::visit_fmt11(int) { op_not_implemented(); }

namespace detail {
// Bytes is the pixel size. The lock yields a null pointer or the size is not positive when there
// is nothing to fill.
template <int Bytes>
void fill_pixels(Image& image, const Rect& rect, std::uint32_t value)
{
    Image::Lock lock(image, &rect, lock_read_write);
    const int w = rect.width(), h = rect.height();
    if (!lock.first || w <= 0 || h <= 0)
        return;
    std::uint8_t* row = lock.first;
    // Rows advance by the pitch, not by w * Bytes, since a row in memory may be longer than the
    // rectangle is wide.
    for (int y = 0; y < h; ++y, row += lock.pitch) {
        std::uint8_t* p = row;
        for (int x = 0; x < w; ++x, p += Bytes)
            store_bytes<Bytes>(p, value);
    }
}
} // namespace detail

template <class F>
struct UOpFillStdImplementation : UOpFillStd {
    explicit UOpFillStdImplementation(const UOpFillStd& op) : UOpFillStd(op) {}
    // Bits of the colour outside the format's value mask are dropped before anything is stored.
    void fill() { detail::fill_pixels<F::bytes>(*image, *rect, colour & F::value_mask); }
    KORVO_G_EVERY_FORMAT_CALLS(fill)
};

KORVO_G_GENERIC_VISITS(UOpFillStd, UOpFillStdImplementation, run_on_image)

} // namespace korvo::g

// The fill operation: one raw pixel value into every pixel of a rectangle.
#include <algorithm>
#include <cstring>

#include "k/exception.h"
#include "k/g/raster_ops.h"
#include "raster_walk.h"

namespace korvo::g {

[[noreturn]] void op_not_implemented() { KORVO_THROW(Exception("NOT IMPLEMENTED")); }

void UOpColourOnly::visit_palettised(int) { op_not_implemented(); }
void UOpColourOnly::visit_fmt12(int) { op_not_implemented(); }
void UOpColourOnly::visit_fmt9(int) { op_not_implemented(); }
void UOpColourOnly::visit_fmt10(int) { op_not_implemented(); }
void UOpColourOnly::visit_fmt11(int) { op_not_implemented(); }

namespace detail {
template <int Bytes>
void fill_pixels(Image& image, const Rect& rect, std::uint32_t value)
{
    Image::Lock lock(image, &rect, lock_read_write);
    const int w = rect.width(), h = rect.height();
    if (!lock.first || w <= 0 || h <= 0)
        return;
    // The first row by doubling copies of its first pixel, then every row from the first.
    std::uint8_t* first = lock.first;
    const std::size_t row_bytes = std::size_t(w) * Bytes;
    store_bytes<Bytes>(first, value);
    for (std::size_t done = Bytes; done < row_bytes;) {
        const std::size_t n = std::min(done, row_bytes - done);
        std::memcpy(first + done, first, n);
        done += n;
    }
    std::uint8_t* row = first;
    for (int y = 1; y < h; ++y) {
        row += lock.pitch;
        std::memcpy(row, first, row_bytes);
    }
}
} // namespace detail

template <class F>
struct UOpFillStdImplementation : UOpFillStd {
    explicit UOpFillStdImplementation(const UOpFillStd& op) : UOpFillStd(op) {}
    void fill() { detail::fill_pixels<F::bytes>(*image, *rect, colour & F::value_mask); }
    KORVO_G_EVERY_FORMAT_CALLS(fill)
};

KORVO_G_GENERIC_VISITS(UOpFillStd, UOpFillStdImplementation, run_on_image)

} // namespace korvo::g

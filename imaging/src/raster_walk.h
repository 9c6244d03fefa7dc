#pragma once
// The walk that every raster operation with a source shares, and the helpers that build an
// operation's per-format implementation and apply it to the source.
#include <algorithm>
#include <cstdint>

#include "k/g/image.h"
#include "k/g/pixel.h"
#include "k/g/raster_ops.h"

namespace korvo::g::detail {

// Locks the destination at (x, y) (read and write) and then src_rect of the source (read
// only), and hands each row to row(destination row, source row, width). Both locks are
// taken even when there is nothing to walk; the destination's is released last.
template <class Row>
void walk_pair(Image& dst, int x, int y, Image& src, const Rect& src_rect, Row&& row)
{
    const int w = std::max(0, src_rect.width());
    const int h = std::max(0, src_rect.height());
    Rect dst_rect(x, y, x + w, y + h);
    Image::Lock dst_lock(dst, &dst_rect, lock_read_write);
    Image::Lock src_lock(src, &src_rect, lock_read);
    if (w == 0 || h == 0)
        return;
    std::uint8_t* d = dst_lock.first;
    const std::uint8_t* s = src_lock.first;
    for (int i = 0; i < h; ++i, d += dst_lock.pitch, s += src_lock.pitch)
        row(d, s, w);
}

// A palettised source: entries of its palette converted to the destination's format once,
// then each index byte looked up. Indices past the palette leave their destination pixel
// alone, so a short palette is never read beyond its end.
template <class D, class Pixel>
void walk_palette(Image& dst, int x, int y, Image& src, const Rect& src_rect, Pixel&& pixel)
{
    Palette* palette = src.format().palette();
    const std::uint8_t* entries = palette->entries_as(D::code);
    const unsigned count = unsigned(palette->count());
    const bool keyed = src.key_on();
    const std::uint32_t key = src.key_pixel();
    walk_pair(dst, x, y, src, src_rect, [&](std::uint8_t* d, const std::uint8_t* s, int w) {
        for (int i = 0; i < w; ++i, d += D::bytes) {
            unsigned index = s[i];
            if ((keyed && index == key) || index >= count)
                continue;
            pixel(d, load<D>(entries + index * D::bytes));
        }
    });
}

// Index bytes copied as they are; keyed, bytes equal to the key's low byte are left out.
inline void copy_index_rect(Image& dst, int x, int y, Image& src, const Rect& src_rect, bool keyed)
{
    const std::uint8_t key = std::uint8_t(src.key_pixel());
    walk_pair(dst, x, y, src, src_rect, [&](std::uint8_t* d, const std::uint8_t* s, int w) {
        if (!keyed) {
            std::copy(s, s + w, d);
            return;
        }
        for (int i = 0; i < w; ++i)
            if (s[i] != key)
                d[i] = s[i];
    });
}

// floor(t_c x a / 256) + floor(d_c x (256 - a) / 256) on each colour channel of a
// destination D, the fourth field of d kept. Channels of 8 bits are mixed two lanes to a
// multiply (red and blue, then green): no product passes its lane.
template <class D>
inline std::uint32_t mix_channels(std::uint32_t d, std::uint32_t t, std::uint32_t a)
{
    const std::uint32_t rest = 256 - a;
    if constexpr (D::red_bits == 8) {
        auto part = [](std::uint32_t v, std::uint32_t w) {
            return ((((v & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu) | ((((v & 0x0000FF00u) * w) >> 8) & 0x0000FF00u);
        };
        return (part(d, rest) + part(t, a)) | (d & ~D::colour_mask & D::value_mask);
    } else {
        auto mix = [&](std::uint32_t dc, std::uint32_t tc) { return ((dc * rest) >> 8) + ((tc * a) >> 8); };
        return mix(red_of<D>(d), red_of<D>(t)) << D::red_shift |
               mix(green_of<D>(d), green_of<D>(t)) << D::green_shift |
               mix(blue_of<D>(d), blue_of<D>(t)) << D::blue_shift | (d & ~D::colour_mask & D::value_mask);
    }
}

// The assign routines, which the draw operation shares for sources without alpha (defined
// with the assign operation, for every pair of the eight formats).
template <class D, class S>
void assign_pair(BOp& op);
template <class D>
void assign_palette(BOp& op);
void index_copy(BOp& op);

// Builds Impl<D> from the generic operation and runs it on the source (the source's own
// format picks the routine).
template <template <class> class Impl, class D, class Generic>
void run_on_source(Generic& op)
{
    Impl<D> impl(op);
    op.src->dispatch(impl);
}

// The same on the operation's own image, for one-image operations.
template <template <class> class Impl, class D, class Generic>
void run_on_image(Generic& op)
{
    Impl<D> impl(op);
    op.image->dispatch(impl);
}

} // namespace korvo::g::detail

// The eight format entries of a generic operation, each building the implementation of its
// format and applying it through runner (run_on_source or run_on_image).
#define KORVO_G_GENERIC_VISITS(Generic, Impl, runner)                                                   \
    void Generic::visit_rgbx4444(int) { ::korvo::g::detail::runner<Impl, Rgbx4444>(*this); }            \
    void Generic::visit_rgba4444(int) { ::korvo::g::detail::runner<Impl, Rgba4444>(*this); }            \
    void Generic::visit_rgbx5551(int) { ::korvo::g::detail::runner<Impl, Rgbx5551>(*this); }            \
    void Generic::visit_rgba5551(int) { ::korvo::g::detail::runner<Impl, Rgba5551>(*this); }            \
    void Generic::visit_rgb565(int) { ::korvo::g::detail::runner<Impl, Rgb565>(*this); }                \
    void Generic::visit_rgb888(int) { ::korvo::g::detail::runner<Impl, Rgb888>(*this); }                \
    void Generic::visit_rgba8888(int) { ::korvo::g::detail::runner<Impl, Rgba8888>(*this); }            \
    void Generic::visit_rgbx8888(int) { ::korvo::g::detail::runner<Impl, Rgbx8888>(*this); }

// The eight source-format entries of an implementation, each calling run<S>().
#define KORVO_G_SOURCE_VISITS                                                  \
    void visit_rgbx4444(int) override { this->template run<Rgbx4444>(); }      \
    void visit_rgba4444(int) override { this->template run<Rgba4444>(); }      \
    void visit_rgbx5551(int) override { this->template run<Rgbx5551>(); }      \
    void visit_rgba5551(int) override { this->template run<Rgba5551>(); }      \
    void visit_rgb565(int) override { this->template run<Rgb565>(); }          \
    void visit_rgb888(int) override { this->template run<Rgb888>(); }          \
    void visit_rgba8888(int) override { this->template run<Rgba8888>(); }      \
    void visit_rgbx8888(int) override { this->template run<Rgbx8888>(); }      \
    void visit_fmt9(int) override { op_not_implemented(); }                    \
    void visit_fmt10(int) override { op_not_implemented(); }                   \
    void visit_fmt11(int) override { op_not_implemented(); }                   \
    void visit_fmt12(int) override { op_not_implemented(); }

// The eight format entries of a one-image implementation, all calling the same member
// (formats of one pixel size behave alike).
#define KORVO_G_EVERY_FORMAT_CALLS(member)                    \
    void visit_rgbx4444(int) override { member(); }           \
    void visit_rgba4444(int) override { member(); }           \
    void visit_rgbx5551(int) override { member(); }           \
    void visit_rgba5551(int) override { member(); }           \
    void visit_rgb565(int) override { member(); }             \
    void visit_rgb888(int) override { member(); }             \
    void visit_rgba8888(int) override { member(); }           \
    void visit_rgbx8888(int) override { member(); }

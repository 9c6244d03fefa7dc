// The assign operation: copy with format conversion, keyed or plain.
#include <cstring>
#include <type_traits>

#include "k/g/raster_ops.h"
#include "raster_walk.h"
#include "vector_rows.h"

namespace korvo::g {

namespace detail {
// One row of the (D, S) pair. Pairs that copy whole pixels copy the row's bytes.
template <class D, class S, bool Keyed>
void assign_row(std::uint8_t* d, const std::uint8_t* s, int w, std::uint32_t key)
{
    // These pairs can be copied as bytes. Rgba8888 to Rgbx8888 counts because the alpha byte just
    // lands in the spare one; the reverse pair is left out, since its spare byte would turn into
    // alpha.
    constexpr bool whole = std::is_same_v<D, S> || (std::is_same_v<D, Rgbx8888> && std::is_same_v<S, Rgba8888>);
    if constexpr (whole && !Keyed) {
        std::memcpy(d, s, std::size_t(w) * D::bytes);
    } else {
        int i = 0;
#ifdef KORVO_G_VECTOR_ROWS
        // The vector routine returns how many pixels it wrote, and the loop below finishes the
        // row. If it returns 16 for w = 21, both pointers move on 16 pixels and the loop does 5.
        if constexpr (std::is_same_v<D, Rgb565> && S::bytes == 4 && S::red_bits == 8 && !Keyed) {
            i = assign_565_from_8888(d, s, w);
            d += i * D::bytes;
            s += i * S::bytes;
        }
#endif
        for (; i < w; ++i, d += D::bytes, s += S::bytes) {
            const std::uint32_t sv = load<S>(s);
            if constexpr (Keyed) {
                // Without a branch per pixel: a matching pixel writes back what was there.
                const std::uint32_t dv = load<D>(d);
                const std::uint32_t nv = assign_value<D, S>(dv, sv);
                // The key is compared with the raw source value, not the converted one, because
                // distinct source pixels can become equal in a narrower format.
                store<D>(d, key_matches<S>(sv, key) ? dv : nv);
            } else {
                std::uint32_t dv = 0;
                // With spare bits in D the old pixel is read so that assign_value has them at
                // hand; otherwise the read is saved and 0 passed.
                if constexpr (D::spare_bits > 0 && !whole)
                    dv = load<D>(d);
                store<D>(d, assign_value<D, S>(dv, sv));
            }
        }
    }
}

template <class D, class S>
void assign_rect(Image& dst, int x, int y, Image& src, const Rect& src_rect)
{
    walk_pair(dst, x, y, src, src_rect,
              [](std::uint8_t* d, const std::uint8_t* s, int w) { assign_row<D, S, false>(d, s, w, 0); });
}

template <class D, class S>
void assign_rect_keyed(Image& dst, int x, int y, Image& src, const Rect& src_rect)
{
    const std::uint32_t key = src.key_pixel();
    walk_pair(dst, x, y, src, src_rect,
              [key](std::uint8_t* d, const std::uint8_t* s, int w) { assign_row<D, S, true>(d, s, w, key); });
}

// What assign, and draw for sources without alpha, run for a destination D.
template <class D, class S>
void assign_pair(BOp& op)
{
    // The source's key decides, once per call, so the row loops need no test of whether keying is
    // on.
    if (op.src->key_on())
        assign_rect_keyed<D, S>(*op.image, op.rect->left, op.rect->top, *op.src, *op.src_rect);
    else
        assign_rect<D, S>(*op.image, op.rect->left, op.rect->top, *op.src, *op.src_rect);
}

template <class D>
void assign_palette(BOp& op)
{
    // Entries arrive as pixels of D, so they are stored without assign_value.
    walk_palette<D>(*op.image, op.rect->left, op.rect->top, *op.src, *op.src_rect,
                    [](std::uint8_t* d, std::uint32_t entry) { store<D>(d, entry); });
}

void index_copy(BOp& op)
{
    // A source of another code leaves the destination as it was, with no error.
    if (op.src->format().code() == code_index8)
        copy_index_rect(*op.image, op.rect->left, op.rect->top, *op.src, *op.src_rect, op.src->key_on());
}

// Instances used by the draw operation as well.
#define KORVO_G_ASSIGN_FOR(D)                                              \
    template void assign_pair<D, Rgb888>(BOp&);                            \
    template void assign_pair<D, Rgbx8888>(BOp&);                          \
    template void assign_pair<D, Rgba8888>(BOp&);                          \
    template void assign_pair<D, Rgb565>(BOp&);                            \
    template void assign_pair<D, Rgbx5551>(BOp&);                          \
    template void assign_pair<D, Rgba5551>(BOp&);                          \
    template void assign_pair<D, Rgbx4444>(BOp&);                          \
    template void assign_pair<D, Rgba4444>(BOp&);                          \
    template void assign_palette<D>(BOp&);
// The template bodies are in this file, so op_draw.cpp depends on the pairs instantiated here. A
// new format needs a line in the macro as a source and one below as a destination.
KORVO_G_ASSIGN_FOR(Rgb888)
KORVO_G_ASSIGN_FOR(Rgbx8888)
KORVO_G_ASSIGN_FOR(Rgba8888)
KORVO_G_ASSIGN_FOR(Rgb565)
KORVO_G_ASSIGN_FOR(Rgbx5551)
KORVO_G_ASSIGN_FOR(Rgba5551)
KORVO_G_ASSIGN_FOR(Rgbx4444)
KORVO_G_ASSIGN_FOR(Rgba4444)
#undef KORVO_G_ASSIGN_FOR
} // namespace detail

template <class D>
struct OpAssignStdImplementation : OpAssignStd {
    // Copies the generic operation, so its rectangles and images are at hand in the typed one,
    // where D is fixed and run gets S.
    explicit OpAssignStdImplementation(const OpAssignStd& op) : OpAssignStd(op) {}
    template <class S>
    void run() { detail::assign_pair<D, S>(*this); }
    void visit_palettised(int) override { detail::assign_palette<D>(*this); }
    KORVO_G_SOURCE_VISITS
};

// These two serve indexed destinations, which take indices rather than colours, so no D is
// involved.
void OpAssignStd::visit_palettised(int) { detail::index_copy(*this); }
void OpAssignStd::visit_fmt9(int) { detail::index_copy(*this); }
KORVO_G_GENERIC_VISITS(OpAssignStd, OpAssignStdImplementation, run_on_source)

} // namespace korvo::g

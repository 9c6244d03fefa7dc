// The constant-alpha blend: the source mixed over the destination with one opacity k.
#include <type_traits>

#include "k/g/raster_ops.h"
#include "raster_walk.h"

namespace korvo::g {

namespace detail {
// One pixel at k from 1 to 254, for a source pixel s already read in format S.
template <class D, class S>
inline std::uint32_t blend_value(std::uint32_t d, std::uint32_t s, std::uint32_t k)
{
    if constexpr (std::is_same_v<D, S> && std::is_same_v<D, Rgb565>) {
        // Each field moves towards the source by the signed difference times k, the
        // quotient rounded towards minus infinity.
        auto move = [k](std::uint32_t dc, std::uint32_t sc) {
            return std::uint32_t(int(dc) + ((int(sc) - int(dc)) * int(k) >> 8));
        };
        return move(red_of<D>(d), red_of<D>(s)) << D::red_shift |
               move(green_of<D>(d), green_of<D>(s)) << D::green_shift |
               move(blue_of<D>(d), blue_of<D>(s)) << D::blue_shift;
    } else {
        return mix_channels<D>(d, assign_value<D, S>(d, s), k);
    }
}

// The whole pixel d becomes: unchanged at k = 0, what assign writes at k = 255 (every pair,
// so an opaque blend copies the source), the mix in between.
template <class D, class S>
inline void blend_pixel_k(std::uint8_t* dp, std::uint32_t s, std::uint32_t k)
{
    const std::uint32_t d = load<D>(dp);
    store<D>(dp, k >= 255 ? assign_value<D, S>(d, s) : blend_value<D, S>(d, s, k));
}

// One row at k from 1 to 254 (Opaque false) or at 255 (true); keyed pixels write back what
// was there, so the loop has no branch per pixel.
template <class D, class S, bool Keyed, bool Opaque>
void alpha_k_row(std::uint8_t* d, const std::uint8_t* s, int w, std::uint32_t key, std::uint32_t k)
{
    for (int i = 0; i < w; ++i, d += D::bytes, s += S::bytes) {
        const std::uint32_t sv = load<S>(s);
        const std::uint32_t dv = load<D>(d);
        std::uint32_t out;
        if constexpr (Opaque)
            out = assign_value<D, S>(dv, sv);
        else
            out = blend_value<D, S>(dv, sv, k);
        if constexpr (Keyed)
            out = key_matches<S>(sv, key) ? dv : out;
        store<D>(d, out);
    }
}

template <class D, class S, bool Keyed>
void alpha_k_rect(Image& dst, int x, int y, Image& src, const Rect& src_rect, std::uint32_t k)
{
    const std::uint32_t key = src.key_pixel();
    walk_pair(dst, x, y, src, src_rect, [key, k](std::uint8_t* d, const std::uint8_t* s, int w) {
        if (k >= 255)
            alpha_k_row<D, S, Keyed, true>(d, s, w, key, k);
        else
            alpha_k_row<D, S, Keyed, false>(d, s, w, key, k);
    });
}
} // namespace detail

template <class D>
struct BOpAlphaKImplementation : BOpAlphaK {
    explicit BOpAlphaKImplementation(const BOpAlphaK& op) : BOpAlphaK(op) {}
    template <class S>
    void run()
    {
        if (k == 0) // nothing moves; the images are still locked as for any other k
            return detail::walk_pair(*image, rect->left, rect->top, *src, *src_rect,
                                     [](std::uint8_t*, const std::uint8_t*, int) {});
        if (src->key_on())
            detail::alpha_k_rect<D, S, true>(*image, rect->left, rect->top, *src, *src_rect, k);
        else
            detail::alpha_k_rect<D, S, false>(*image, rect->left, rect->top, *src, *src_rect, k);
    }
    // Palette entries, converted to the destination's format, mix as pixels of that format.
    void visit_palettised(int) override
    {
        const std::uint32_t opacity = k;
        detail::walk_palette<D>(*image, rect->left, rect->top, *src, *src_rect,
                                [opacity](std::uint8_t* d, std::uint32_t entry) {
                                    if (opacity != 0)
                                        detail::blend_pixel_k<D, D>(d, entry, opacity);
                                });
    }
    KORVO_G_SOURCE_VISITS
};

void BOpAlphaK::visit_palettised(int) { op_not_implemented(); }
void BOpAlphaK::visit_fmt12(int) { op_not_implemented(); }
void BOpAlphaK::visit_fmt9(int) { op_not_implemented(); }
void BOpAlphaK::visit_fmt10(int) { op_not_implemented(); }
void BOpAlphaK::visit_fmt11(int) { op_not_implemented(); }
KORVO_G_GENERIC_VISITS(BOpAlphaK, BOpAlphaKImplementation, run_on_source)

} // namespace korvo::g

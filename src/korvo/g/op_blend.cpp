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
        const std::uint32_t t = assign_value<D, S>(d, s);
        const std::uint32_t rest = 256 - k;
        auto mix = [&](std::uint32_t dc, std::uint32_t tc) { return ((tc * k) >> 8) + ((dc * rest) >> 8); };
        return mix(red_of<D>(d), red_of<D>(t)) << D::red_shift |
               mix(green_of<D>(d), green_of<D>(t)) << D::green_shift |
               mix(blue_of<D>(d), blue_of<D>(t)) << D::blue_shift | (d & ~D::colour_mask & D::value_mask);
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

template <class D, class S, bool Keyed>
void alpha_k_rect(Image& dst, int x, int y, Image& src, const Rect& src_rect, std::uint32_t k)
{
    const std::uint32_t key = src.key_pixel();
    walk_pair(dst, x, y, src, src_rect, [key, k](std::uint8_t* d, const std::uint8_t* s, int w) {
        for (int i = 0; i < w; ++i, d += D::bytes, s += S::bytes) {
            const std::uint32_t sv = load<S>(s);
            if constexpr (Keyed)
                if (key_matches<S>(sv, key))
                    continue;
            blend_pixel_k<D, S>(d, sv, k);
        }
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

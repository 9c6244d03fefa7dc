// The draw operation: each source pixel laid over the destination by its own alpha, after
// the colour-key test. Sources without alpha are drawn as assign copies them.
#include "k/g/raster_ops.h"
#include "raster_walk.h"

namespace korvo::g {

namespace detail {
// Mixes the converted source t into d by a (1 to 254) on the destination's colour
// channels; the destination's fourth field keeps its value.
template <class D>
inline std::uint32_t mix_channels(std::uint32_t d, std::uint32_t t, std::uint32_t a)
{
    const std::uint32_t rest = 256 - a;
    auto mix = [&](std::uint32_t dc, std::uint32_t tc) { return ((dc * rest) >> 8) + ((tc * a) >> 8); };
    return mix(red_of<D>(d), red_of<D>(t)) << D::red_shift | mix(green_of<D>(d), green_of<D>(t)) << D::green_shift |
           mix(blue_of<D>(d), blue_of<D>(t)) << D::blue_shift | (d & ~D::colour_mask & D::value_mask);
}

template <class D, class S>
inline void draw_pixel(std::uint8_t* dp, std::uint32_t s)
{
    const std::uint32_t a = scale<S::alpha_bits, 8>(alpha_of<S>(s));
    if (a == 0)
        return;
    const std::uint32_t d = load<D>(dp);
    const std::uint32_t t = assign_value<D, S>(d, s);
    store<D>(dp, a == 255 ? t : mix_channels<D>(d, t, a));
}

template <class D, class S, bool Keyed>
void draw_rect(Image& dst, int x, int y, Image& src, const Rect& src_rect)
{
    const std::uint32_t key = src.key_pixel();
    walk_pair(dst, x, y, src, src_rect, [key](std::uint8_t* d, const std::uint8_t* s, int w) {
        for (int i = 0; i < w; ++i, d += D::bytes, s += S::bytes) {
            const std::uint32_t sv = load<S>(s);
            if constexpr (Keyed)
                if (key_matches<S>(sv, key))
                    continue;
            draw_pixel<D, S>(d, sv);
        }
    });
}
} // namespace detail

template <class D>
struct OpDrawStdImplementation : OpDrawStd {
    explicit OpDrawStdImplementation(const OpDrawStd& op) : OpDrawStd(op) {}
    template <class S>
    void run()
    {
        if constexpr (S::alpha_bits == 0) {
            detail::assign_pair<D, S>(*this);
        } else if (src->key_on()) {
            detail::draw_rect<D, S, true>(*image, rect->left, rect->top, *src, *src_rect);
        } else {
            detail::draw_rect<D, S, false>(*image, rect->left, rect->top, *src, *src_rect);
        }
    }
    void visit_palettised(int) override { detail::assign_palette<D>(*this); }
    KORVO_G_SOURCE_VISITS
};

void OpDrawStd::visit_palettised(int) { detail::index_copy(*this); }
void OpDrawStd::visit_fmt9(int) { detail::index_copy(*this); }
KORVO_G_GENERIC_VISITS(OpDrawStd, OpDrawStdImplementation, run_on_source)

} // namespace korvo::g

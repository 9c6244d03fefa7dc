// The draw operation: each source pixel laid over the destination by its own alpha, after
// the colour-key test. Sources without alpha are drawn as assign copies them.
#include <type_traits>

#include "k/g/raster_ops.h"
#include "raster_walk.h"
#include "vector_rows.h"

namespace korvo::g {

namespace detail {
// The pixel d becomes with the source pixel s over it. A mix by 0 gives d back, so only the
// opaque case needs its own value (chosen, not branched to).
template <class D, class S>
inline std::uint32_t draw_value(std::uint32_t d, std::uint32_t s)
{
    const std::uint32_t a = scale<S::alpha_bits, 8>(alpha_of<S>(s));
    const std::uint32_t t = assign_value<D, S>(d, s);
    const std::uint32_t m = mix_channels<D>(d, t, a);
    return a == 255 ? t : m;
}

template <class D, class S, bool Keyed>
void draw_rect(Image& dst, int x, int y, Image& src, const Rect& src_rect)
{
    const std::uint32_t key = src.key_pixel();
    walk_pair(dst, x, y, src, src_rect, [=](std::uint8_t* d, const std::uint8_t* s, int w) {
        int i = 0;
#ifdef KORVO_G_VECTOR_ROWS
        if constexpr (std::is_same_v<S, Rgba8888> && D::bytes == 4 && D::red_bits == 8) {
            i = draw_8888_over_8888<Keyed>(d, s, w, key);
            d += i * D::bytes;
            s += i * S::bytes;
        }
#endif
        for (; i < w; ++i, d += D::bytes, s += S::bytes) {
            const std::uint32_t sv = load<S>(s);
            const std::uint32_t dv = load<D>(d);
            const std::uint32_t out = draw_value<D, S>(dv, sv);
            if constexpr (Keyed)
                store<D>(d, key_matches<S>(sv, key) ? dv : out);
            else
                store<D>(d, out);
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

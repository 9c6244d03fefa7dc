#pragma once
// Pixel collectors: accumulate weighted samples of source pixels for one destination pixel
// and write their mean in the format's own channel widths. Weights are 16.16 fractions;
// sums are 64-bit. The keyed form leaves out pixels equal to the void (key) pixel and writes
// the void pixel where nothing else was collected.
#include <cstdint>

#include "k/g/pixel.h"

namespace korvo::g {

template <class F, bool Keyed>
class Collector {
public:
    static constexpr std::int64_t one = 0x10000;

    Collector() = default;
    explicit Collector(std::uint32_t void_pixel) : m_void(void_pixel & F::value_mask) {}

    void add(const std::uint8_t* p)
    {
        std::uint32_t v = load<F>(p);
        if constexpr (Keyed)
            if (is_void(v))
                return;
        m_red += std::int64_t(red_of<F>(v)) << 16;
        m_green += std::int64_t(green_of<F>(v)) << 16;
        m_blue += std::int64_t(blue_of<F>(v)) << 16;
        if constexpr (has_alpha)
            m_alpha += std::int64_t(alpha_of<F>(v)) << 16;
        ++m_count;
    }

    // p0 weighted 1 - f, p1 weighted f.
    void add_linear(const std::uint8_t* p0, const std::uint8_t* p1, std::uint32_t f)
    {
        std::uint32_t v0 = load<F>(p0), v1 = load<F>(p1);
        std::int64_t w1 = f;
        if constexpr (Keyed) {
            bool void0 = is_void(v0), void1 = is_void(v1);
            if (void0 && void1)
                return;
            if (void0)
                w1 = one;
            else if (void1)
                w1 = 0;
        }
        const std::int64_t w0 = one - w1;
        m_red += red_of<F>(v0) * w0 + red_of<F>(v1) * w1;
        m_green += green_of<F>(v0) * w0 + green_of<F>(v1) * w1;
        m_blue += blue_of<F>(v0) * w0 + blue_of<F>(v1) * w1;
        if constexpr (has_alpha)
            m_alpha += alpha_of<F>(v0) * w0 + alpha_of<F>(v1) * w1;
        ++m_count;
    }

    // The 2 x 2 neighbourhood blended by fx along the rows and fy down the columns.
    void add_bilinear(const std::uint8_t* tl, const std::uint8_t* tr, const std::uint8_t* bl,
                      const std::uint8_t* br, std::uint32_t fx, std::uint32_t fy)
    {
        std::uint32_t a = load<F>(tl), b = load<F>(tr), c = load<F>(bl), d = load<F>(br);
        std::int64_t fx_top = fx, fx_bottom = fx, wy = fy;
        if constexpr (Keyed) {
            bool va = is_void(a), vb = is_void(b), vc = is_void(c), vd = is_void(d);
            if (va)
                fx_top = one;
            else if (vb)
                fx_top = 0;
            if (vc)
                fx_bottom = one;
            else if (vd)
                fx_bottom = 0;
            if (va && vb)
                wy = one;
            if (vc && vd) {
                if (wy == one)
                    return;
                wy = 0;
            }
        }
        auto blend = [&](std::uint32_t (*channel)(std::uint32_t)) {
            std::int64_t top = channel(a) * (one - fx_top) + channel(b) * fx_top;
            std::int64_t bottom = channel(c) * (one - fx_bottom) + channel(d) * fx_bottom;
            return (top * (one - wy) + bottom * wy) >> 16;
        };
        m_red += blend(&red_of<F>);
        m_green += blend(&green_of<F>);
        m_blue += blend(&blue_of<F>);
        if constexpr (has_alpha)
            m_alpha += blend(&alpha_of<F>);
        ++m_count;
    }

    // Writes the truncated mean (the void pixel when a keyed collector saw nothing) and
    // starts again.
    void average(std::uint8_t* d)
    {
        if constexpr (Keyed) {
            if (m_count == 0) {
                store<F>(d, m_void);
                return;
            }
        }
        // Sums are never negative; one sample (every pixel of an enlargement) needs no division.
        const std::uint64_t n = m_count;
        auto mean = [n](std::int64_t sum) {
            return std::uint32_t((n == 1 ? std::uint64_t(sum) : std::uint64_t(sum) / n) >> 16);
        };
        std::uint32_t out = mean(m_red) << F::red_shift | mean(m_green) << F::green_shift |
                            mean(m_blue) << F::blue_shift;
        if constexpr (has_alpha)
            out |= mean(m_alpha) << F::alpha_shift;
        store<F>(d, out);
        m_red = m_green = m_blue = m_alpha = 0;
        m_count = 0;
    }

    std::uint32_t count() const { return m_count; }

private:
    static constexpr bool has_alpha = F::alpha_bits > 0;
    bool is_void(std::uint32_t v) const { return key_matches<F>(v, m_void); }

    std::int64_t m_red = 0;
    std::int64_t m_green = 0;
    std::int64_t m_blue = 0;
    std::int64_t m_alpha = 0;
    std::uint32_t m_count = 0;
    std::uint32_t m_void = 0;
};

// The names the resampler knows them by: plain and keyed, without and with alpha.
template <class F>
using RGBCollector = Collector<F, false>;
template <class F>
using RGBACollector = Collector<F, false>;
template <class F>
using RGBCollectorVoid = Collector<F, true>;
template <class F>
using RGBACollectorVoid = Collector<F, true>;

} // namespace korvo::g

// Resizing a software image: point sampling, and area averaging in 16.16 fixed point with
// clamped or wrapping edges, plain or keyed.
#include "resample.h"

#include <memory>

#include "collector.h"
#include "k/exception.h"

namespace korvo::g {

namespace {
constexpr int max_side = 32767; // a side shifted left by 16 must fit a signed 32-bit int

// The boundaries k = 0, 1, ... n of n equal spans over extent source pixels, in 16.16:
// floor(k x (extent << 16) / n), in 64 bits. Stepped by quotient and remainder, so each
// value is exactly the quotient of its own product (nothing is rounded along the way),
// without a division per pixel.
class Boundaries {
public:
    Boundaries(int extent, int n)
        : m_n(std::uint64_t(n)), m_step((std::uint64_t(extent) << 16) / m_n), m_rest((std::uint64_t(extent) << 16) % m_n)
    {
    }
    std::int64_t value() const { return std::int64_t(m_value); }
    std::int64_t next()
    {
        m_value += m_step;
        m_remainder += m_rest;
        if (m_remainder >= m_n) {
            m_remainder -= m_n;
            ++m_value;
        }
        return std::int64_t(m_value);
    }

private:
    std::uint64_t m_n, m_step, m_rest;
    std::uint64_t m_value = 0, m_remainder = 0;
};
} // namespace

template <int Bytes>
void point_resample(std::uint8_t* dst, int dst_pitch, int dst_width, int dst_height, const std::uint8_t* src,
                    int src_pitch, int src_width, int src_height)
{
    const std::int64_t xstep = (std::int64_t(src_width) << 16) / dst_width;
    const std::int64_t ystep = (std::int64_t(src_height) << 16) / dst_height;
    std::int64_t y = 0;
    for (int i = 0; i < dst_height; ++i, y += ystep) {
        const std::uint8_t* row = src + std::ptrdiff_t((y + ystep / 2) >> 16) * src_pitch;
        std::uint8_t* out = dst + std::ptrdiff_t(i) * dst_pitch;
        std::int64_t x = xstep / 2;
        for (int j = 0; j < dst_width; ++j, x += xstep, out += Bytes)
            store_bytes<Bytes>(out, load_bytes<Bytes>(row + std::ptrdiff_t(x >> 16) * Bytes));
    }
}

template <class F, bool WrapX, bool WrapY, bool Keyed>
void area_resample(std::uint8_t* dst, int dst_pitch, int dst_width, int dst_height, const std::uint8_t* src,
                   int src_pitch, int src_width, int src_height, std::uint32_t key)
{
    constexpr int B = F::bytes;
    Collector<F, Keyed> collector(key);
    const int W = src_width, H = src_height, w = dst_width, h = dst_height;
    const std::int32_t xstep = std::int32_t((std::int64_t(W) << 16) / w);
    const std::int32_t ystep = std::int32_t((std::int64_t(H) << 16) / h);
    auto pixel = [&](int x, int y) { return src + std::ptrdiff_t(y) * src_pitch + std::ptrdiff_t(x) * B; };

    if ((xstep & 0xFFFF) == 0 && (ystep & 0xFFFF) == 0 && W >= 2 && H >= 2) {
        // Whole factors on both axes: plain blocks of whole pixels.
        Boundaries rows(H, h);
        for (int i = 0; i < h; ++i) {
            const int r0 = int(rows.value() >> 16), r1 = int(rows.next() >> 16);
            std::uint8_t* out = dst + std::ptrdiff_t(i) * dst_pitch;
            Boundaries columns(W, w);
            int c0 = 0;
            for (int j = 0; j < w; ++j, out += B) {
                const int c1 = int(columns.next() >> 16);
                for (int r = r0; r < r1; ++r) {
                    const std::uint8_t* p = pixel(c0, r);
                    for (int c = c0; c < c1; ++c, p += B)
                        collector.add(p);
                }
                collector.average(out);
                c0 = c1;
            }
        }
        return;
    }

    // A clamped axis that keeps or grows its size spans one pixel less, so that the last
    // position's neighbour is still inside the image.
    const int ex = (!WrapX && xstep <= 0x10000) ? W - 1 : W;
    const int ey = (!WrapY && ystep <= 0x10000) ? H - 1 : H;
    // The neighbour after a column (row): the first one again on a wrapping axis; never
    // past the last one on a clamped axis (a 1-pixel side has weight 0 on it anyway).
    auto next_x = [W](int c) { return c + 1 < W ? c + 1 : (WrapX ? 0 : W - 1); };
    auto next_y = [H](int r) { return r + 1 < H ? r + 1 : (WrapY ? 0 : H - 1); };

    Boundaries rows(ey, h);
    for (int i = 0; i < h; ++i) {
        const std::int64_t y0 = rows.value(), y1 = rows.next();
        const int cy = int(y0 >> 16), ry = next_y(cy);
        const std::uint32_t fy = std::uint32_t(y0 & 0xFFFF);
        const int last_row = int((y1 - 1) >> 16);
        std::uint8_t* out = dst + std::ptrdiff_t(i) * dst_pitch;
        Boundaries columns(ex, w);
        for (int j = 0; j < w; ++j, out += B) {
            const std::int64_t x0 = columns.value(), x1 = columns.next();
            const int cx = int(x0 >> 16), rx = next_x(cx);
            const std::uint32_t fx = std::uint32_t(x0 & 0xFFFF);
            const int last_col = int((x1 - 1) >> 16);

            collector.add_bilinear(pixel(cx, cy), pixel(rx, cy), pixel(cx, ry), pixel(rx, ry), fx, fy);
            for (int c = cx + 1; c <= last_col; ++c)
                collector.add_linear(pixel(c, cy), pixel(c, ry), fy);
            for (int r = cy + 1; r <= last_row; ++r) {
                collector.add_linear(pixel(cx, r), pixel(rx, r), fx);
                const std::uint8_t* p = pixel(cx + 1, r);
                for (int c = cx + 1; c <= last_col; ++c, p += B)
                    collector.add(p);
            }
            collector.average(out);
        }
    }
}

namespace {
template <bool Keyed>
void dispatch(int width, int height, int mode, const Image::Lock& dst, const Image::Lock& src, std::uint32_t key,
              const PelFmt& format, const Image& source)
{
    const int W = source.width(), H = source.height();
    auto point = [&]<int Bytes>() {
        point_resample<Bytes>(dst.first, dst.pitch, width, height, src.first, src.pitch, W, H);
    };
    const int code = format.code();
    if (mode < resample_point || mode > resample_wrap)
        return;
    if (code == code_index8) {
        point.template operator()<1>();
        return;
    }
    if (mode == resample_point) {
        switch (bytes_per_pixel(code)) {
        case 4: if (is_colour_code(code)) point.template operator()<4>(); break;
        case 3: point.template operator()<3>(); break;
        case 2: if (is_colour_code(code)) point.template operator()<2>(); break;
        default: break;
        }
        return;
    }
    with_colour_format(code, [&]<class F>() {
        auto run = [&]<bool WrapX, bool WrapY>() {
            area_resample<F, WrapX, WrapY, Keyed>(dst.first, dst.pitch, width, height, src.first, src.pitch, W, H,
                                                  key);
        };
        switch (mode) {
        case resample_clamp: run.template operator()<false, false>(); break;
        case resample_wrap_x: run.template operator()<true, false>(); break;
        case resample_wrap_y: run.template operator()<false, true>(); break;
        case resample_wrap: run.template operator()<true, true>(); break;
        default: break;
        }
    });
}
} // namespace

void resample_dispatch(int width, int height, int mode, const Image::Lock& dst, const Image::Lock& src,
                       std::uint32_t key, const PelFmt& format, const Image& source)
{
    dispatch<false>(width, height, mode, dst, src, key, format, source);
}

void resample_dispatch_void(int width, int height, int mode, const Image::Lock& dst, const Image::Lock& src,
                            std::uint32_t key, const PelFmt& format, const Image& source)
{
    dispatch<true>(width, height, mode, dst, src, key, format, source);
}

namespace {
// D becomes a copy of S at S's size; a keyed S leaves its key pixel where it matched.
void copy_whole(Image& d, Image& s)
{
    d.create(s.width(), s.height(), s.format());
    if (s.key_on()) {
        d.fill(s.key_pixel());
        d.copy_color_key(s);
    }
    d.assign(0, 0, s);
}
} // namespace

void Image::resample_from(Image* source, int width, int height, int mode)
{
    if (!source)
        KORVO_THROW(Exception("resample from no image"));
    if (width < 1 || height < 1 || width > max_side || height > max_side)
        KORVO_THROW(Exception("resample size outside 1 to 32767"));
    if (source->width() < 1 || source->height() < 1 || source->width() > max_side || source->height() > max_side)
        KORVO_THROW(Exception("resample source size outside 1 to 32767"));

    if (source->width() == width && source->height() == height) {
        if (source != this)
            copy_whole(*this, *source);
        return;
    }
    std::unique_ptr<ImageRow> copy;
    Image* s = source;
    if (source == this) {
        copy = std::make_unique<ImageRow>();
        copy_whole(*copy, *source);
        s = copy.get();
    }
    create(width, height, s->format());
    {
        // The destination's lock is released first.
        auto dst_lock = std::make_unique<Lock>(*this, nullptr, lock_rewrite);
        Lock src_lock(*s, nullptr, lock_read);
        if (s->key_on()) {
            std::uint32_t key = s->key_pixel();
            if (s->format().code() == code_rgba8888 && mode == resample_wrap)
                key |= 0xFF000000u;
            resample_dispatch_void(width, height, mode, *dst_lock, src_lock, key, m_format, *s);
        } else {
            resample_dispatch(width, height, mode, *dst_lock, src_lock, 0, m_format, *s);
        }
        dst_lock.reset();
    }
}

} // namespace korvo::g

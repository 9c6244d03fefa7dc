// The software drawing path of memory images. The blend formulas are the
// device's: normal is (source alpha, inverse source alpha), additive (source
// alpha, one), multiply (zero, source colour), applied to all four channels.
#include "imaging/images/memory_image.h"

#include <algorithm>
#include <cmath>

namespace fw {

namespace {

inline uint32_t mul255(uint32_t a, uint32_t b) { return (a * b + 127) / 255; }

inline uint32_t channel(uint32_t p, int shift) { return (p >> shift) & 255; }

uint32_t modulate(uint32_t p, uint32_t c)
{
    return mul255(channel(p, 24), channel(c, 24)) << 24 | mul255(channel(p, 16), channel(c, 16)) << 16 |
           mul255(channel(p, 8), channel(c, 8)) << 8 | mul255(channel(p, 0), channel(c, 0));
}

uint32_t blend(uint32_t dst, uint32_t src, int32_t mode)
{
    const uint32_t a = src >> 24;
    // The normal blend of an opaque or a clear pixel is the source or the destination
    // as they are: the formula rounds to exactly those.
    if (mode != DRAWMODE_ADDITIVE && mode != DRAWMODE_MULTIPLY && (a == 255 || a == 0))
        return a ? src : dst;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t s = channel(src, shift), d = channel(dst, shift);
        uint32_t v;
        switch (mode) {
        case DRAWMODE_ADDITIVE: v = std::min<uint32_t>(255, mul255(s, a) + d); break;
        case DRAWMODE_MULTIPLY: v = mul255(d, s); break;
        default: v = (s * a + d * (255 - a) + 127) / 255; break;
        }
        out |= v << shift;
    }
    return out;
}

// The source's own pixels: a memory image's bits (an atlas view reads its root).
struct Source {
    const uint32_t* bits = nullptr;
    int width = 0, height = 0; // of the root
    int ox = 0, oy = 0;        // the view's place in the root

    explicit Source(Image* image)
    {
        if (!image)
            return;
        Rect place;
        const Image* root = image->root(&place);
        auto* memory = dynamic_cast<const MemoryImage*>(root);
        if (!memory || memory->PixelCount() == 0)
            return;
        bits = memory->GetBits();
        width = memory->GetWidth();
        height = memory->GetHeight();
        ox = place.x;
        oy = place.y;
    }
    uint32_t at(int x, int y) const
    {
        x = std::clamp(x + ox, 0, width - 1);
        y = std::clamp(y + oy, 0, height - 1);
        return bits[size_t(y) * width + x];
    }
    // The four texels around (x, y), texel centres on whole numbers, weighed in 256ths
    // and rounded, every channel alike, the edges of the root clamped: the device's
    // linear filter. fx and fy are the fractions, 0 to 255.
    uint32_t filtered(int x, int y, uint32_t fx, uint32_t fy) const
    {
        const uint32_t a = at(x, y), b = at(x + 1, y), c = at(x, y + 1), d = at(x + 1, y + 1);
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const uint32_t top = channel(a, shift) * (256 - fx) + channel(b, shift) * fx;
            const uint32_t bottom = channel(c, shift) * (256 - fx) + channel(d, shift) * fx;
            out |= ((top * (256 - fy) + bottom * fy + 32768) >> 16) << shift;
        }
        return out;
    }
};

// Where the device's linear filter samples along one axis for a destination pixel:
// the pixel's centre taken back into the source, less half a texel, as the whole
// texel before it and the fraction (in 256ths) towards the next.
struct Tap {
    int texel;
    uint32_t fraction;
};
Tap linear_tap(int offset, int src_size, int dest_size)
{
    const int64_t at = (int64_t(offset) * 2 + 1) * src_size * 256 / (int64_t(dest_size) * 2) - 128;
    const int64_t texel = at >= 0 ? at / 256 : -((-at + 255) / 256);
    return Tap{int(texel), uint32_t(at - texel * 256)};
}

} // namespace

void MemoryImage::FillRect(const Rect& rect, const DrawState& state)
{
    const Rect r = rect.intersection(state.clip).intersection(Rect{0, 0, m_width, m_height});
    if (r.empty())
        return;
    uint32_t* bits = GetBits();
    const uint32_t c = state.color.ToInt();
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            uint32_t& d = bits[size_t(y) * m_width + x];
            d = blend(d, c, state.mode);
        }
    BitsChanged();
}

void MemoryImage::FillScanLinesWithCoverage(const Span* spans, int count, const DrawState& state,
                                            const uint8_t* coverage, int cover_x, int cover_y, int cover_width,
                                            int cover_height)
{
    const Rect bounds = state.clip.intersection(Rect{0, 0, m_width, m_height});
    if (bounds.empty() || !coverage || count <= 0)
        return;
    uint32_t* bits = GetBits();
    const uint32_t c = state.color.ToInt();
    for (int i = 0; i < count; ++i) {
        const Span& s = spans[i];
        if (s.y < bounds.y || s.y >= bounds.y + bounds.height || s.y < cover_y || s.y >= cover_y + cover_height)
            continue;
        const int x0 = std::max({s.x, bounds.x, cover_x});
        const int x1 = std::min({s.x + s.width, bounds.x + bounds.width, cover_x + cover_width});
        const uint8_t* row = coverage + size_t(s.y - cover_y) * size_t(cover_width);
        for (int x = x0; x < x1; ++x) {
            const uint32_t a = mul255(c >> 24, row[x - cover_x]);
            if (a == 0)
                continue;
            uint32_t& d = bits[size_t(s.y) * m_width + x];
            d = blend(d, (c & 0x00FFFFFFu) | a << 24, state.mode);
        }
    }
    BitsChanged();
}

void MemoryImage::DrawLine(float x1, float y1, float x2, float y2, const DrawState& state)
{
    const Rect bounds = state.clip.intersection(Rect{0, 0, m_width, m_height});
    if (bounds.empty())
        return;
    uint32_t* bits = GetBits();
    const uint32_t c = state.color.ToInt();
    const float dx = x2 - x1, dy = y2 - y1;
    const int steps = int(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
    for (int i = 0; i <= steps; ++i) {
        const float t = steps ? float(i) / float(steps) : 0.0f;
        const int x = int(std::lround(x1 + dx * t)), y = int(std::lround(y1 + dy * t));
        if (x < bounds.x || y < bounds.y || x >= bounds.x + bounds.width || y >= bounds.y + bounds.height)
            continue;
        uint32_t& d = bits[size_t(y) * m_width + x];
        d = blend(d, c, state.mode);
    }
    BitsChanged();
}

void MemoryImage::Blt(Image* source, float fx, float fy, const Rect& src, const DrawState& state, bool mirror)
{
    StretchBlt(source, Rect{int32_t(std::lround(fx)), int32_t(std::lround(fy)), src.width, src.height}, src, state,
               mirror);
}

void MemoryImage::StretchBlt(Image* source, const Rect& dest, const Rect& src, const DrawState& state, bool mirror)
{
    if (source == this || dest.empty() || src.empty())
        return;
    const Source from(source);
    if (!from.bits)
        return;
    const Rect r = dest.intersection(state.clip).intersection(Rect{0, 0, m_width, m_height});
    if (r.empty())
        return;
    uint32_t* bits = GetBits();
    const uint32_t tint = state.colorize ? state.color.ToInt() : 0xFFFFFFFF;
    // A scaled image is filtered where the state asks for it, as the device filters it;
    // at its own size every pixel is a texel.
    if (state.linear && (dest.width != src.width || dest.height != src.height)) {
        for (int y = r.y; y < r.y + r.height; ++y) {
            const Tap ty = linear_tap(y - dest.y, src.height, dest.height);
            for (int x = r.x; x < r.x + r.width; ++x) {
                Tap tx = linear_tap(x - dest.x, src.width, dest.width);
                if (mirror) {
                    // The mirrored position src.width - 1 - p, the fraction then towards
                    // the texel before.
                    tx.texel = src.width - 1 - tx.texel - (tx.fraction ? 1 : 0);
                    tx.fraction = tx.fraction ? 256 - tx.fraction : 0;
                }
                uint32_t s = from.filtered(src.x + tx.texel, src.y + ty.texel, tx.fraction, ty.fraction);
                if (tint != 0xFFFFFFFF)
                    s = modulate(s, tint);
                uint32_t& d = bits[size_t(y) * m_width + x];
                d = blend(d, s, state.mode);
            }
        }
        BitsChanged();
        return;
    }
    // At its own width a destination pixel's centre falls on the source pixel of the same
    // column: no division for it.
    const bool same_width = dest.width == src.width;
    for (int y = r.y; y < r.y + r.height; ++y) {
        // Point sampling at the destination pixel's centre.
        const int sy = src.y + int((int64_t(y - dest.y) * 2 + 1) * src.height / (int64_t(dest.height) * 2));
        for (int x = r.x; x < r.x + r.width; ++x) {
            int sx = same_width ? x - dest.x : int((int64_t(x - dest.x) * 2 + 1) * src.width / (int64_t(dest.width) * 2));
            if (mirror)
                sx = src.width - 1 - sx;
            uint32_t s = from.at(src.x + sx, sy);
            if (tint != 0xFFFFFFFF)
                s = modulate(s, tint);
            uint32_t& d = bits[size_t(y) * m_width + x];
            d = blend(d, s, state.mode);
        }
    }
    BitsChanged();
}

namespace {
// The colour at barycentric weights of three ARGB colours, channel by channel, rounded.
uint32_t mix_colours(uint32_t ca, uint32_t cb, uint32_t cc, float w0, float w1, float w2)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float v = w0 * float(ca >> shift & 255) + w1 * float(cb >> shift & 255) + w2 * float(cc >> shift & 255);
        out |= uint32_t(std::clamp(int(v + 0.5f), 0, 255)) << shift;
    }
    return out;
}
} // namespace

void MemoryImage::BltTrianglesTex(Image* source, const TriVertex (*tris)[3], int count, const DrawState& state)
{
    const Source from(source);
    const Rect bounds = state.clip.intersection(Rect{0, 0, m_width, m_height});
    if (bounds.empty() || count <= 0)
        return;
    uint32_t* bits = GetBits();
    const int sw = source ? source->GetWidth() : 1, sh = source ? source->GetHeight() : 1;
    for (int t = 0; t < count; ++t) {
        const TriVertex& a = tris[t][0];
        const TriVertex& b = tris[t][1];
        const TriVertex& c = tris[t][2];
        const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (std::fabs(area) < 1e-12f)
            continue;
        const bool flat = a.color == b.color && a.color == c.color;
        const int x0 = std::max(bounds.x, int(std::ceil(std::min({a.x, b.x, c.x}))));
        const int x1 = std::min(bounds.x + bounds.width - 1, int(std::ceil(std::max({a.x, b.x, c.x}))) - 1);
        const int y0 = std::max(bounds.y, int(std::ceil(std::min({a.y, b.y, c.y}))));
        const int y1 = std::min(bounds.y + bounds.height - 1, int(std::ceil(std::max({a.y, b.y, c.y}))) - 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                // Sampled at the pixel's integer position, as the device does, nudged by a
                // hair so that a pixel on an edge two triangles share is drawn by one of them.
                const float px = float(x) + 1.0e-4f, py = float(y) + 1.3e-4f;
                const float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
                const float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
                const float w2 = 1.0f - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0)
                    continue;
                // The vertex colours are interpolated across the triangle (Gouraud
                // shading, the device's default); one colour needs no mixing.
                uint32_t s = flat ? a.color : mix_colours(a.color, b.color, c.color, w0, w1, w2);
                if (from.bits) {
                    const float u = w0 * a.u + w1 * b.u + w2 * c.u, v = w0 * a.v + w1 * b.v + w2 * c.v;
                    uint32_t texel;
                    if (state.linear) {
                        // Filtered as the device filters: texel centres lie half a texel in.
                        const float tu = u * float(sw) - 0.5f, tv = v * float(sh) - 0.5f;
                        const float fu = std::floor(tu), fv = std::floor(tv);
                        texel = from.filtered(int(fu), int(fv), uint32_t((tu - fu) * 256.0f) & 255u,
                                              uint32_t((tv - fv) * 256.0f) & 255u);
                    } else {
                        texel = from.at(int(std::floor(u * sw)), int(std::floor(v * sh)));
                    }
                    s = modulate(texel, s);
                }
                if (state.colorize)
                    s = modulate(s, state.color.ToInt());
                uint32_t& d = bits[size_t(y) * m_width + x];
                d = blend(d, s, state.mode);
            }
    }
    BitsChanged();
}

} // namespace fw

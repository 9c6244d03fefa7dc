/*
 * Blends one 32-bit image into another, pixel by pixel. blend_layer turns the mode and the tint
 * into a small function of target and source pixel, and run applies it over the part of the target
 * that the source covers. invert_into stands apart as a plain pass over a whole image.
 */
#include "game/scene/lighting/layer_blend.h"

#include "imaging/images/memory_image.h"

#include <algorithm>

namespace korvo::game::scene::lighting {

namespace {

// x * y / 255 rounded, exact for bytes.
inline std::uint32_t mul255(std::uint32_t x, std::uint32_t y)
{
    // Adding 128 rounds to nearest, and folding in t >> 8 turns a division by 256 into one by 255.
    // For 200 * 100, t is 20128 and the result is 20206 >> 8 = 78, where 20000 / 255 is 78.4.
    const std::uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

inline std::uint32_t tinted(std::uint32_t p, std::uint32_t tint)
{
    if (tint == 0xFFFFFFFFu)
        return p;
    return mul255(p >> 24, tint >> 24) << 24 | mul255(p >> 16 & 255, tint >> 16 & 255) << 16 |
           mul255(p >> 8 & 255, tint >> 8 & 255) << 8 | mul255(p & 255, tint & 255);
}

inline std::uint32_t multiply(std::uint32_t d, std::uint32_t s)
{
    return mul255(d >> 24, s >> 24) << 24 | mul255(d >> 16 & 255, s >> 16 & 255) << 16 |
           mul255(d >> 8 & 255, s >> 8 & 255) << 8 | mul255(d & 255, s & 255);
}

inline std::uint32_t add(std::uint32_t d, std::uint32_t s)
{
    const std::uint32_t a = s >> 24;
    // Alpha goes through the same formula as the colours. A target of 200 plus a source of 128 at
    // alpha 128 gives 200 + 64 = 264, held at 255 so that it can't spill into the next channel.
    auto ch = [&](int shift) { return std::min<std::uint32_t>(255, (d >> shift & 255) + mul255(s >> shift & 255, a)); };
    return ch(24) << 24 | ch(16) << 16 | ch(8) << 8 | ch(0);
}

template <class Op>
void run(fw::MemoryImage& target, const fw::MemoryImage& source, int x, int y, bool mirror, Op op)
{
    const int sw = source.GetWidth(), sh = source.GetHeight();
    const int tw = target.GetWidth(), th = target.GetHeight();
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(tw, x + sw), y1 = std::min(th, y + sh);
    if (x0 >= x1 || y0 >= y1)
        return;
    std::uint32_t* dst = target.GetBits();
    const std::uint32_t* src = source.GetBits();
    for (int ty = y0; ty < y1; ++ty) {
        std::uint32_t* d = dst + std::size_t(ty) * tw;
        const std::uint32_t* s = src + std::size_t(ty - y) * sw;
        // Mirroring is over the full source width, not the clipped part. A source 4 wide at x = -1
        // gives target column 0 its column 1, or 4 - 1 - 1 = 2 when mirrored.
        if (!mirror)
            for (int tx = x0; tx < x1; ++tx)
                d[tx] = op(d[tx], s[tx - x]);
        else
            for (int tx = x0; tx < x1; ++tx)
                d[tx] = op(d[tx], s[sw - 1 - (tx - x)]);
    }
}

} // namespace

void blend_layer(fw::MemoryImage& target, const fw::MemoryImage& source, int x, int y, std::uint32_t tint,
                 bool mirror, Blend mode)
{
    switch (mode) {
    case Blend::copy:
        run(target, source, x, y, mirror, [tint](std::uint32_t, std::uint32_t s) { return tinted(s, tint); });
        break;
    case Blend::multiply:
        if (tint == 0xFFFFFFFFu)
            run(target, source, x, y, mirror, [](std::uint32_t d, std::uint32_t s) { return multiply(d, s); });
        else
            run(target, source, x, y, mirror,
                [tint](std::uint32_t d, std::uint32_t s) { return multiply(d, tinted(s, tint)); });
        break;
    case Blend::add:
        run(target, source, x, y, mirror, [tint](std::uint32_t d, std::uint32_t s) { return add(d, tinted(s, tint)); });
        break;
    }
    target.BitsChanged();
}

void invert_into(fw::MemoryImage& target, const fw::MemoryImage& source)
{
    // The target is set up before the source is read, so the two must be different images.
    target.Create(source.GetWidth(), source.GetHeight());
    const std::uint32_t* s = source.GetBits();
    std::uint32_t* d = target.GetBits();
    const std::size_t n = source.PixelCount();
    for (std::size_t i = 0; i < n; ++i)
        d[i] = 0xFF000000u | (~s[i] & 0x00FFFFFFu);
    target.BitsChanged();
}

} // namespace korvo::game::scene::lighting

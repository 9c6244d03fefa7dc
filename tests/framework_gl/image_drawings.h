#pragma once
// Images and ways of drawing them that the renderer's pixel tests share: each
// test draws the same image two ways and compares the frames.
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "gl_renderer_fixture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace korvo::test {

// A 16 x 16 image whose colours differ in each channel, with alpha_at(x, y) for
// each texel's alpha.
template <class AlphaAt>
std::shared_ptr<fw::MemoryImage> channel_image(AlphaAt alpha_at)
{
    auto s = std::make_shared<fw::MemoryImage>(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            s->SetPixel(x, y, uint32_t(alpha_at(x, y)) << 24 | uint32_t(x * 17) << 16 | uint32_t(255 - y * 13) << 8 |
                                  uint32_t((x ^ y) * 16 + 7));
    s->BitsChanged();
    return s;
}

// Every alpha from 0 to 255, row by row: the texel at (0, 0) is fully transparent
// and not black.
inline std::shared_ptr<fw::MemoryImage> every_alpha_image()
{
    return channel_image([](int x, int y) { return y * 16 + x; });
}

struct ImageDrawing {
    const char* name;
    std::function<void(fw::Graphics&, fw::Image*, float x, float y)> draw;
};

// The image at (x, y) plain, stretched and turned (filtered, unless the context
// asks for fast stretching).
inline std::vector<ImageDrawing> blits()
{
    return {
        {"plain blit", [](fw::Graphics& g, fw::Image* s, float x, float y) { g.DrawImage(s, x, y); }},
        {"stretched and filtered",
         [](fw::Graphics& g, fw::Image* s, float x, float y) {
             g.DrawImage(s, fw::Rect{int(x), int(y), 37, 29}, fw::Rect{0, 0, 16, 16});
         }},
        {"turned and filtered",
         [](fw::Graphics& g, fw::Image* s, float x, float y) { g.DrawImageRotated(s, x + 8, y + 8, 0.7, 8.0f, 8.0f); }},
    };
}

// Pixels that differ between two frames read back from the W x H window, within
// the w x h at its top left.
inline int differing_pixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int w = W, int h = H)
{
    int differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            differing += a[size_t(y) * W + x] != b[size_t(y) * W + x];
    return differing;
}

} // namespace korvo::test

// Area-averaging resampling beside stb_image_resize's box filter on the same images.
#include "k/g/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "image_fixtures.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop

namespace {

using namespace korvo::g;

struct Size {
    int w, h;
};

std::vector<std::uint32_t> resample_ours(const std::vector<std::uint32_t>& pixels, Size from, Size to, int mode)
{
    auto src = korvo::test::make_image(code_rgba8888, from.w, from.h, pixels);
    ImageRow dst;
    dst.resample_from(src.get(), to.w, to.h, mode);
    return korvo::test::pixels_of(dst);
}

std::vector<std::uint32_t> resample_stb(const std::vector<std::uint32_t>& pixels, Size from, Size to, stbir_edge edge)
{
    std::vector<std::uint32_t> out(std::size_t(to.w * to.h));
    stbir_resize_uint8_generic(reinterpret_cast<const unsigned char*>(pixels.data()), from.w, from.h, from.w * 4,
                               reinterpret_cast<unsigned char*>(out.data()), to.w, to.h, to.w * 4, 4,
                               STBIR_ALPHA_CHANNEL_NONE, 0, edge, STBIR_FILTER_BOX, STBIR_COLORSPACE_LINEAR, nullptr);
    return out;
}

int largest_channel_difference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            worst = std::max(worst, std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
    return worst;
}

std::vector<std::uint32_t> noise(Size s, std::uint32_t seed)
{
    std::vector<std::uint32_t> out;
    for (int i = 0; i < s.w * s.h; ++i)
        out.push_back(seed = seed * 1664525u + 1013904223u);
    return out;
}

// Channels that change by at most step / 256 of a level per pixel, each channel along its
// own direction.
std::vector<std::uint32_t> gradient(Size s, int step)
{
    std::vector<std::uint32_t> out;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            std::uint32_t b = std::uint32_t(40 + x * step / 256), g = std::uint32_t(60 + y * step / 256);
            std::uint32_t r = std::uint32_t(200 - (x + y) * step / 512), a = std::uint32_t(255 - x * step / 512);
            out.push_back(a << 24 | r << 16 | g << 8 | b);
        }
    return out;
}

// Reductions by whole factors on both axes average whole blocks, which is what a box
// filter does: any image agrees within the rounding of the mean, in every mode.
TEST(ResamplePeer, WholeFactorReductionsMatchTheBoxFilter)
{
    const Size cases[][2] = {{{8, 8}, {4, 4}},   {{1, 12}, {1, 4}}, {{12, 1}, {3, 1}},  {{1, 7}, {1, 1}},
                             {{13, 7}, {13, 1}}, {{7, 13}, {1, 13}}, {{26, 39}, {2, 3}}, {{5, 5}, {1, 1}},
                             {{30, 17}, {10, 17}}, {{64, 48}, {32, 24}}, {{2, 31}, {1, 31}}};
    std::uint32_t seed = 1;
    for (const auto& c : cases) {
        std::vector<std::uint32_t> pixels = noise(c[0], seed++);
        std::vector<std::uint32_t> theirs = resample_stb(pixels, c[0], c[1], STBIR_EDGE_CLAMP);
        for (int mode : {resample_clamp, resample_wrap_x, resample_wrap_y, resample_wrap})
            EXPECT_LE(largest_channel_difference(resample_ours(pixels, c[0], c[1], mode), theirs), 1)
                << c[0].w << "x" << c[0].h << " to " << c[1].w << "x" << c[1].h << " mode " << mode;
    }
}

// Other ratios sample each span at its start and at every whole pixel inside it, where a
// box filter weighs by covered area; on images that change by at most half a level per
// pixel the two agree within 1 (at a level per pixel they part by 2).
TEST(ResamplePeer, OtherRatiosMatchTheBoxFilterOnSlowlyChangingImages)
{
    const Size cases[][2] = {{{5, 1}, {2, 1}},    {{7, 11}, {3, 5}},  {{13, 1}, {5, 1}},   {{1, 17}, {1, 6}},
                             {{11, 7}, {23, 17}}, {{1, 4}, {1, 9}},   {{3, 5}, {7, 11}},   {{97, 61}, {41, 29}},
                             {{61, 97}, {127, 131}}, {{301, 3}, {250, 2}}, {{31, 1}, {64, 1}}};
    for (const auto& c : cases) {
        std::vector<std::uint32_t> pixels = gradient(c[0], 128);
        int d = largest_channel_difference(resample_ours(pixels, c[0], c[1], resample_clamp),
                                           resample_stb(pixels, c[0], c[1], STBIR_EDGE_CLAMP));
        EXPECT_LE(d, 1) << c[0].w << "x" << c[0].h << " to " << c[1].w << "x" << c[1].h;
    }
}

} // namespace

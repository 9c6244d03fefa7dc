/*
 * Builds tiny images, draws contours around their visible pixels and checks the resulting pixels
 * by exact position and value. A contour image is larger than its source rectangle by the contour
 * width on each side, so with width 3 the source pixel (0, 0) is found at (3, 3). Expected alphas
 * follow from the two end alphas and the width. The remaining tests cover the choice of builder,
 * refused requests, the alpha factor and reading parameters from XML.
 */
#include <gtest/gtest.h>

#include "game/logic/level/contour.h"
#include "data_access/xml_attributes_reader.h"
#include "game/fixtures/visible_alpha_scope.h"

namespace korvo::game::logic {
namespace {

constexpr std::uint32_t red = 0xFFFF0000u;

// The pixels' own colour differs from the red of the contours, so a contour pixel that took its
// colour from the source would be noticed.
fw::MemoryImage image_with_pixels(int w, int h, std::initializer_list<std::pair<int, int>> opaque, unsigned alpha = 255)
{
    fw::MemoryImage img(w, h);
    for (auto [x, y] : opaque)
        img.SetPixel(x, y, fw::argb(alpha, 10, 20, 30));
    return img;
}

unsigned alpha_at(const fw::MemoryImage& img, int x, int y) { return fw::alpha_of(img.GetPixel(x, y)); }

TEST(LevelContour, TransparentRectangleGivesAnEmptyEnlargedImage)
{
    korvo::test::VisibleAlphaScope alpha(128);
    fw::MemoryImage img(8, 6);
    for (bool smooth : {false, true}) {
        // The rectangle holds left, top, right and bottom, with right and bottom exclusive: 7 - 1
        // + 2 * 3 = 12 wide and 5 - 1 + 2 * 3 = 10 high.
        auto out = create_contour(&img, ContourRect{1, 1, 7, 5}, 0, red, 3, 255, 0, smooth);
        ASSERT_TRUE(out);
        EXPECT_EQ(12, out->GetWidth());
        EXPECT_EQ(10, out->GetHeight());
        for (std::size_t i = 0; i < out->PixelCount(); ++i)
            ASSERT_EQ(0u, out->GetBits()[i]) << "pixel " << i << " smooth " << smooth;
    }
    auto wave = create_contour_smooth_one_wave(&img, ContourRect{0, 0, 8, 6}, 0, red, 2, 255, 0);
    ASSERT_TRUE(wave);
    EXPECT_EQ(0u, wave->GetBits()[0]);
}

TEST(LevelContour, PlainBandFallsOffWithDistance)
{
    korvo::test::VisibleAlphaScope alpha(128);
    fw::MemoryImage img = image_with_pixels(1, 1, {{0, 0}});
    auto out = create_contour(&img, ContourRect{0, 0, 1, 1}, 0, red, 3, 255, 0, false);
    ASSERT_TRUE(out);
    ASSERT_EQ(7, out->GetWidth());
    // The opaque pixel lies under (3, 3).
    EXPECT_EQ(0u, out->GetPixel(3, 3)) << "visible pixels get no outline";
    // Alpha runs evenly from 255 to 0 over the width: 255 * (1 - 1/3) = 170, then 85, then 0.
    struct Case {
        int x;
        unsigned alpha;
    } cases[] = {{4, 170}, {5, 85}, {6, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.alpha, alpha_at(*out, c.x, 3)) << "distance " << c.x - 3;
        EXPECT_EQ(0x00FF0000u, out->GetPixel(c.x, 3) & 0x00FFFFFFu) << "the band carries the colour";
    }
    // The corner is about 4.24 away in a straight line, so it stays wholly 0, while (6, 3) at
    // distance 3 still holds the colour with alpha 0.
    EXPECT_EQ(0u, out->GetPixel(6, 6)) << "beyond the width nothing is drawn";
}

TEST(LevelContour, AlphasClampIntoTheirRangeEitherWay)
{
    korvo::test::VisibleAlphaScope alpha(128);
    fw::MemoryImage img = image_with_pixels(1, 1, {{0, 0}});
    // The first alpha may be the larger or the smaller one; the limits are the same 100 and 200 in
    // both orders.
    for (auto [a0, a1] : {std::pair{200, 100}, std::pair{100, 200}}) {
        auto out = create_contour(&img, ContourRect{0, 0, 1, 1}, 0, red, 3, a0, a1, false);
        ASSERT_TRUE(out);
        for (int x = 4; x < 7; ++x) {
            unsigned a = alpha_at(*out, x, 3);
            EXPECT_GE(a, 100u) << a0 << ", " << a1 << " at " << x;
            EXPECT_LE(a, 200u) << a0 << ", " << a1 << " at " << x;
        }
    }
}

TEST(LevelContour, AccurateWidthOneWeightsBySourceOpacity)
{
    // A 3 x 1 strip: opaque, half-transparent, transparent.
    fw::MemoryImage img(3, 1);
    img.SetPixel(0, 0, fw::argb(255, 0, 0, 0));
    img.SetPixel(1, 0, fw::argb(128, 0, 0, 0));
    auto out = create_contour_smooth_accurate(&img, ContourRect{0, 0, 3, 1}, 0, red, 1, 200, 50);
    ASSERT_TRUE(out);
    EXPECT_EQ(0u, alpha_at(*out, 1, 1)) << "an opaque pixel gets none";
    // The missing opacity scales the first alpha: (255 - 128) / 255 * 200 = 99.6, cut to 99. The
    // second alpha, 50, does not show at width 1.
    EXPECT_EQ(static_cast<unsigned>(127.f / 255 * 200), alpha_at(*out, 2, 1)) << "under the half-transparent pixel";
    EXPECT_EQ(200u, alpha_at(*out, 0, 1)) << "beside the opaque pixel";
}

TEST(LevelContour, OneWaveFallsByOneStepPerRing)
{
    fw::MemoryImage img = image_with_pixels(1, 1, {{0, 0}});
    auto out = create_contour_smooth_one_wave(&img, ContourRect{0, 0, 1, 1}, 0, red, 3, 255, 0);
    ASSERT_TRUE(out);
    EXPECT_EQ(0u, alpha_at(*out, 3, 3)) << "the opaque pixel itself";
    // The step is 255 / 3 = 85 but the first ring is not lowered, so ring 3 ends at 85, where the
    // plain band ends at 0.
    EXPECT_EQ(255u, alpha_at(*out, 4, 3)) << "the first ring keeps the edge's alpha";
    EXPECT_EQ(170u, alpha_at(*out, 5, 3));
    EXPECT_EQ(85u, alpha_at(*out, 6, 3));
}

TEST(LevelContour, BuilderChoiceAndSizeProducts)
{
    // The measure is the area times the squared contour width: 1000 * 1000 * 1 stays at the limit,
    // while width 2 gives 4000000.
    EXPECT_FALSE(contour_uses_one_wave(ContourRect{0, 0, 1000, 1000}, 1)) << "1000000 is not above the limit";
    EXPECT_TRUE(contour_uses_one_wave(ContourRect{0, 0, 1000, 1000}, 2));
    // 65536 * 256 * 256 * 1 wraps to 0 in 32 bits; it must still be the fast builder.
    EXPECT_TRUE(contour_uses_one_wave(ContourRect{0, 0, 65536, 1}, 256));
}

TEST(LevelContour, BadRequestsAreRefused)
{
    fw::MemoryImage img(4, 4);
    // A null image, a rectangle one column wider than the image and a negative width are each
    // answered with null.
    EXPECT_EQ(nullptr, create_contour(nullptr, ContourRect{0, 0, 1, 1}, 0, red, 3, 255, 0, true));
    EXPECT_EQ(nullptr, create_contour(&img, ContourRect{0, 0, 5, 4}, 0, red, 3, 255, 0, false));
    EXPECT_EQ(nullptr, create_contour(&img, ContourRect{0, 0, 4, 4}, 0, red, -1, 255, 0, true));
}

TEST(LevelContour, AlphaFactorAndVisibility)
{
    fw::MemoryImage img = image_with_pixels(2, 1, {{0, 0}});
    img.SetPixel(1, 0, fw::argb(200, 0, 0, 0));
    // Factor 1 halves the alpha of 255 to 127.5, which the integer form rounds up to 128; factor 0
    // leaves it unchanged.
    EXPECT_EQ(128, pixel_alpha_orig_i(img, 0, 0, 1));
    EXPECT_EQ(255, pixel_alpha_orig_i(img, 0, 0, 0));
    EXPECT_FLOAT_EQ(127.5f, pixel_alpha_orig(img, 0, 0, 1));

    // A threshold above 255 is clamped: only the opaque pixel is visible.
    korvo::test::VisibleAlphaScope alpha(200);
    // Both end alphas are 255 because at width 1 a neighbour is already at the far end of the
    // fall-off, where a second alpha of 0 would hide the outline.
    auto out = create_contour(&img, ContourRect{0, 0, 2, 1}, 1, red, 1, 255, 255, false);
    ASSERT_TRUE(out);
    EXPECT_EQ(0u, out->GetPixel(1, 1)) << "the opaque pixel";
    EXPECT_EQ(255u, alpha_at(*out, 2, 1)) << "the alpha-200 pixel is not visible, so it is outlined";
}

TEST(LevelContour, ParamsFromSkinNode)
{
    engine::XmlAttributesReader skin;
    ASSERT_TRUE(skin.load_from_text(R"(<root><a color="10;20" width="5.7" smooth="0"/><b alpha_0="7"/></root>)"));
    ContourParams p;
    ASSERT_TRUE(p.load(skin, "a"));
    // The third colour component is absent and reads as 0, and the width 5.7 is cut to 5.
    EXPECT_EQ(fw::argb(255, 10, 20, 0), p.color);
    EXPECT_EQ(5, p.width);
    EXPECT_FALSE(p.smooth);
    ContourParams q;
    EXPECT_FALSE(q.load(skin, "b")) << "color and width are required";
    // The failed load leaves alpha_0 at its default although the node gives 7. With the third
    // argument true the same node loads, and the absent colour keeps its default.
    EXPECT_EQ(255, q.alpha_0);
    EXPECT_TRUE(q.load(skin, "b", true));
    EXPECT_EQ(7, q.alpha_0);
    EXPECT_EQ(0xFFFFFFFFu, q.color);
}

} // namespace
} // namespace korvo::game::logic

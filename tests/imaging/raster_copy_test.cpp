// Assign and fill: dispatch by format, colour keys, palettes, index copies and clipping.
#include "k/g/raster_ops.h"

#include <gtest/gtest.h>

#include "image_fixtures.h"
#include "k/exception.h"

#include <algorithm>

namespace {

using namespace korvo::g;
using korvo::test::make_image;
using korvo::test::pixels_of;
using korvo::test::read_raw;

TEST(Assign, KeyedSourceComparesItsFormatsKeyBits)
{
    struct Case {
        int code;
        std::uint32_t key, pixel;
        bool skipped;
    };
    const Case cases[] = {
        {code_rgbx8888, 0x00123456, 0xFF123456, true},  // spare byte ignored
        {code_rgba8888, 0x00123456, 0xFF123456, false}, // alpha compared
        {code_rgb565, 0xABCD5678, 0x5678, true},        // key bits above the pixel ignored
        {code_rgbx5551, 0x0123, 0x8123, true},
        {code_rgba5551, 0x0123, 0x8123, false},
        {code_rgbx4444, 0x0123, 0xF123, true},
        {code_rgba4444, 0x0123, 0xF123, false},
        {code_rgb888, 0xFF123456, 0x123456, true},
    };
    for (const Case& c : cases) {
        auto src = make_image(c.code, 2, 1, {c.pixel, c.key ^ 1});
        src->set_color_key(c.key);
        auto dst = make_image(code_rgba8888, 2, 1, {0xDEADBEEF});
        dst->assign(0, 0, *src);
        EXPECT_EQ(read_raw(*dst, 0, 0) == 0xDEADBEEF, c.skipped) << "code " << c.code;
        EXPECT_NE(read_raw(*dst, 1, 0), 0xDEADBEEFu) << "code " << c.code;
    }
}

TEST(Assign, RectanglesOutsideTheImagesAreClipped)
{
    auto src = make_image(code_rgb565, 4, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    auto dst = make_image(code_rgb565, 3, 3, {0});
    // Corner above and left of the destination: only the overlap lands, each pixel where
    // it would have landed.
    dst->assign(-2, -1, *src);
    EXPECT_EQ(pixels_of(*dst), (std::vector<std::uint32_t>{7, 8, 0, 11, 12, 0, 15, 16, 0}));

    auto dst2 = make_image(code_rgb565, 3, 3, {0});
    Rect part(-1, 2, 9, 9); // source rectangle partly outside the source
    dst2->assign(1, 0, *src, &part);
    EXPECT_EQ(pixels_of(*dst2), (std::vector<std::uint32_t>{0, 0, 9, 0, 0, 13, 0, 0, 0}));

    auto dst3 = make_image(code_rgb565, 3, 3, {0});
    dst3->assign(5, 5, *src); // wholly outside
    dst3->assign(-10, 1, *src);
    EXPECT_EQ(pixels_of(*dst3), std::vector<std::uint32_t>(9, 0));

    dst3->set_clip_rect(Rect(1, 1, 2, 3));
    dst3->assign(0, 0, *src);
    EXPECT_EQ(pixels_of(*dst3), (std::vector<std::uint32_t>{0, 0, 0, 0, 6, 0, 0, 10, 0}));
}

// Random placements, partly or wholly outside either image: each destination pixel holds
// its source pixel exactly where both lie inside their images, and is untouched elsewhere.
TEST(Assign, RandomPlacementsCopyExactlyTheOverlap)
{
    std::uint32_t seed = 99;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % std::uint32_t(range));
    };
    std::vector<std::uint32_t> values;
    for (std::uint32_t v = 1; v <= 35; ++v)
        values.push_back(v);
    auto src = make_image(code_rgb888, 7, 5, values);
    for (int round = 0; round < 400; ++round) {
        auto dst = make_image(code_rgb888, 6, 4, {0});
        Rect from(next(15) - 4, next(13) - 4, 0, 0);
        from.right = from.left + next(14) - 2;
        from.bottom = from.top + next(12) - 2;
        const int x = next(16) - 8, y = next(12) - 6;
        const bool whole = round % 5 == 0;
        if (whole)
            dst->assign(x, y, *src);
        else
            dst->assign(x, y, *src, &from);
        const Rect used = whole ? src->rect() : from;
        for (int dy = 0; dy < 4; ++dy)
            for (int dx = 0; dx < 6; ++dx) {
                const int sx = dx - x + used.left, sy = dy - y + used.top;
                const bool copied = sx >= std::max(0, used.left) && sx < std::min(7, used.right) &&
                                    sy >= std::max(0, used.top) && sy < std::min(5, used.bottom);
                ASSERT_EQ(read_raw(*dst, dx, dy), copied ? values[std::size_t(sy * 7 + sx)] : 0u)
                    << "round " << round << " at " << dx << "," << dy;
            }
    }
}

TEST(Assign, EmptySourceTakesAndReleasesBothLocks)
{
    korvo::test::CountingImage src(4, 4, PelFmt(code_rgb565));
    korvo::test::CountingImage dst(4, 4, PelFmt(code_rgb565));
    dst.fill(0x1111);
    int before = dst.locks;
    Rect none(1, 1, 1, 3);
    dst.assign(0, 0, src, &none);
    EXPECT_EQ(dst.locks - before, 1);
    EXPECT_EQ(src.locks, 1);
    EXPECT_EQ(dst.locks, dst.unlocks);
    EXPECT_EQ(src.locks, src.unlocks);
    EXPECT_EQ(pixels_of(dst), std::vector<std::uint32_t>(16, 0x1111));
}

TEST(Assign, PalettesIndicesAndFormatsWithoutChannels)
{
    std::uint32_t entries[] = {0xFF0000, 0x00FF00, 0x0000FF};
    Palette palette(code_rgbx8888, 3, entries);
    ImageRow indexed(4, 1, PelFmt(code_index8, &palette));
    for (int x = 0; x < 4; ++x)
        korvo::test::write_raw(indexed, x, 0, std::uint32_t(x == 3 ? 0x0F : x));

    auto dst = make_image(code_rgb565, 4, 1, {0x1234});
    dst->assign(0, 0, indexed);
    // Index 15 of the last pixel is past the palette: its destination pixel stays.
    EXPECT_EQ(pixels_of(*dst), (std::vector<std::uint32_t>{0xF800, 0x07E0, 0x001F, 0x1234}));

    indexed.set_color_key(1);
    auto keyed = make_image(code_rgb565, 4, 1, {0x1234});
    keyed->assign(0, 0, indexed);
    EXPECT_EQ(read_raw(*keyed, 1, 0), 0x1234u);
    indexed.set_color_key(257); // a key of 256 or more never matches
    keyed->assign(0, 0, indexed);
    EXPECT_EQ(read_raw(*keyed, 1, 0), 0x07E0u);

    // A palette wins over the format code.
    ImageRow coded(1, 1, PelFmt(code_rgb565, &palette));
    korvo::test::write_raw(coded, 0, 0, 2);
    dst->assign(0, 0, coded);
    EXPECT_EQ(read_raw(*dst, 0, 0), 0x001Fu);

    // Index bytes into a palettised destination: copied as they are, the key's low byte left out.
    auto index_src = make_image(code_index8, 3, 1, {0x05, 0xC8, 0x07});
    ImageRow index_dst(3, 1, PelFmt(code_index8, &palette));
    EXPECT_THROW(index_dst.fill(0), korvo::Exception);
    for (int x = 0; x < 3; ++x)
        korvo::test::write_raw(index_dst, x, 0, 0x01);
    index_src->set_color_key(0x1C8);
    index_dst.assign(0, 0, *index_src);
    EXPECT_EQ(pixels_of(index_dst), (std::vector<std::uint32_t>{0x05, 0x01, 0x07}));

    // An index source without a palette cannot be converted into colours.
    auto colours = make_image(code_rgbx8888, 3, 1, {0x42});
    EXPECT_THROW(colours->assign(0, 0, *index_src), korvo::Exception);
    EXPECT_EQ(pixels_of(*colours), std::vector<std::uint32_t>(3, 0x42));

    // Destinations without channels are left alone, silently.
    auto raw = make_image(code_raw16a, 3, 1, {0x77});
    raw->assign(0, 0, *colours);
    EXPECT_EQ(pixels_of(*raw), std::vector<std::uint32_t>(3, 0x77));
}

TEST(Fill, WritesTheRawValueCutToThePixelSize)
{
    auto p565 = make_image(code_rgb565, 4, 4, {0});
    Rect r(1, 1, 3, 3);
    p565->fill(0x1234ABCD, &r);
    EXPECT_EQ(pixels_of(*p565), (std::vector<std::uint32_t>{0, 0, 0, 0, 0, 0xABCD, 0xABCD, 0, 0, 0xABCD, 0xABCD,
                                                            0, 0, 0, 0, 0}));
    auto rgb = make_image(code_rgb888, 2, 1, {0});
    rgb->fill(0x1234ABCD);
    EXPECT_EQ(pixels_of(*rgb), (std::vector<std::uint32_t>{0x34ABCD, 0x34ABCD}));
    auto argb = make_image(code_rgba8888, 1, 1, {0xFF000000});
    argb->fill(0x00FFFFFF);
    EXPECT_EQ(read_raw(*argb, 0, 0), 0x00FFFFFFu);

    // Rectangles reaching past the image are cut to it; a backwards one writes nothing.
    Rect over(-5, 2, 100, 100);
    p565->fill(0x7777, &over);
    EXPECT_EQ(read_raw(*p565, 0, 1), 0u);
    EXPECT_EQ(read_raw(*p565, 3, 3), 0x7777u);
    EXPECT_EQ(read_raw(*p565, 0, 2), 0x7777u);
    Rect backwards(3, 3, 1, 1);
    p565->fill(0x1111, &backwards);
    EXPECT_EQ(read_raw(*p565, 2, 2), 0x7777u);

    auto raw = make_image(code_raw16b, 1, 1, {5});
    EXPECT_THROW(raw->fill(0), korvo::Exception);
    EXPECT_EQ(read_raw(*raw, 0, 0), 5u);
}

} // namespace

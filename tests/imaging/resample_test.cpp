// Collectors and resampling: the averaging rules, keyed sources, edges and in-place use.
#include "k/g/image.h"

#include <gtest/gtest.h>

#include "image_fixtures.h"
#include "k/exception.h"
#include "imaging/src/collector.h"

namespace {

using namespace korvo::g;
using korvo::test::make_image;
using korvo::test::pixels_of;
using korvo::test::read_raw;

const int averaging_modes[] = {resample_clamp, resample_wrap_x, resample_wrap_y, resample_wrap};

std::uint32_t collect_blue(std::initializer_list<std::uint32_t> values)
{
    RGBCollector<Rgbx8888> c;
    for (std::uint32_t v : values)
        c.add(reinterpret_cast<const std::uint8_t*>(&v));
    std::uint32_t out = 0;
    c.average(reinterpret_cast<std::uint8_t*>(&out));
    return out;
}

TEST(Collector, MeansAreTruncatedAndKeyedSamplesFallBackToTheirPartner)
{
    EXPECT_EQ(collect_blue({0, 255}), 127u);
    {
        RGBCollector<Rgbx4444> c;
        std::uint16_t a = 0x000F, b = 0x000E, out = 0;
        c.add(reinterpret_cast<const std::uint8_t*>(&a));
        c.add(reinterpret_cast<const std::uint8_t*>(&b));
        c.average(reinterpret_cast<std::uint8_t*>(&out));
        EXPECT_EQ(out, 0x000E);
    }
    auto bytes = [](const std::uint32_t& v) { return reinterpret_cast<const std::uint8_t*>(&v); };
    const std::uint32_t key = 0x00FF00FF, p100 = 100, p200 = 200, p10 = 10, p30 = 30;
    std::uint32_t out = 0;
    auto* o = reinterpret_cast<std::uint8_t*>(&out);

    RGBCollector<Rgbx8888> plain;
    plain.add_linear(bytes(p100), bytes(p200), 0x8000);
    plain.average(o);
    EXPECT_EQ(out, 150u);

    RGBCollectorVoid<Rgbx8888> keyed(key);
    for (std::uint32_t f : {0u, 0x4000u, 0xFFFFu}) {
        keyed.add_linear(bytes(key), bytes(p200), f);
        keyed.average(o);
        EXPECT_EQ(out, 200u) << f;
        keyed.add_bilinear(bytes(key), bytes(key), bytes(p10), bytes(p30), 0x8000, f);
        keyed.average(o);
        EXPECT_EQ(out, 20u) << f;
    }
    keyed.add_linear(bytes(key), bytes(key), 0x8000);
    keyed.add_bilinear(bytes(key), bytes(key), bytes(key), bytes(key), 0x1000, 0x2000);
    keyed.add(bytes(key));
    EXPECT_EQ(keyed.count(), 0u);
    const std::uint32_t key_with_spare = 0xAB000000u | key;
    RGBCollectorVoid<Rgbx8888> spare(key_with_spare);
    spare.add(bytes(key));       // differs from the void pixel in the spare byte only
    spare.average(o);            // nothing collected: the void pixel, spare bits included
    EXPECT_EQ(out, key_with_spare);
}

TEST(Resample, WholeFactorsAverageBlocksInEveryMode)
{
    std::vector<std::uint32_t> values(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            values[std::size_t(y * 8 + x)] = std::uint32_t((((x % 2) | (y % 2)) ? 11 : 10) << 16);
    auto src = make_image(code_rgbx8888, 8, 8, values);
    for (int mode : averaging_modes) {
        ImageRow dst;
        dst.resample_from(src.get(), 4, 4, mode);
        EXPECT_EQ(pixels_of(dst), std::vector<std::uint32_t>(16, 10u << 16)) << mode;
    }
}

TEST(Resample, SpansStartWithABlendAndCountEveryWholePixel)
{
    auto row = make_image(code_rgbx8888, 5, 1, {16, 32, 64, 128, 192});
    for (int mode : averaging_modes) {
        ImageRow dst;
        dst.resample_from(row.get(), 2, 1, mode);
        EXPECT_EQ(pixels_of(dst), (std::vector<std::uint32_t>{37, 138})) << mode;
    }
    // Enlarging two columns: a clamped edge spans one pixel less, a wrapping edge blends
    // the last column with the first.
    auto two = make_image(code_rgbx8888, 2, 1, {0, 100});
    ImageRow clamp, wrap;
    clamp.resample_from(two.get(), 4, 1, resample_clamp);
    EXPECT_EQ(pixels_of(clamp), (std::vector<std::uint32_t>{0, 25, 50, 75}));
    wrap.resample_from(two.get(), 4, 1, resample_wrap);
    EXPECT_EQ(pixels_of(wrap), (std::vector<std::uint32_t>{0, 50, 100, 50}));

    // 4 x 4 to 4 x 3: the unchanged width is sampled over an extent of 3 when clamped, from
    // x = 0, 3/4, 3/2 and 9/4, each span also counting the whole columns inside it.
    auto square = make_image(code_rgbx8888, 4, 4, {0, 100, 200, 40});
    ImageRow clamped, wrapped;
    clamped.resample_from(square.get(), 4, 3, resample_clamp);
    EXPECT_EQ(pixels_of(clamped), (std::vector<std::uint32_t>{0, 87, 175, 160, 0, 87, 175, 160, 0, 87, 175, 160}));
    wrapped.resample_from(square.get(), 4, 3, resample_wrap_x);
    EXPECT_EQ(pixels_of(wrapped), (std::vector<std::uint32_t>{0, 100, 200, 40, 0, 100, 200, 40, 0, 100, 200, 40}));
}

TEST(Resample, KeyedSourcesKeepTheirKeyedAreas)
{
    const std::uint32_t green = 0x07E0, key = 0xF81F;
    std::vector<std::uint32_t> values;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            values.push_back((x + y) % 3 == 0 ? key : green);
    auto src = make_image(code_rgb565, 4, 4, values);
    src->set_color_key(key);
    ImageRow dst;
    dst.resample_from(src.get(), 2, 2, resample_clamp);
    EXPECT_EQ(pixels_of(dst), std::vector<std::uint32_t>(4, green));
    src->resample_from(src.get(), 2, 2, resample_clamp); // in place, through a copy
    EXPECT_EQ(pixels_of(*src), std::vector<std::uint32_t>(4, green));
    EXPECT_FALSE(src->key_on());

    // An all-key block gives the key pixel itself; a key with alpha 0 is left out except
    // in resample_wrap, which compares the key with alpha 255.
    const std::uint32_t clear = 0x00FF00FF;
    auto argb = make_image(code_rgba8888, 4, 2, {clear, clear, clear, clear, clear, clear, 0xFF000010, 0xFF000030});
    argb->set_color_key(clear);
    for (int mode : {resample_clamp, resample_wrap_x, resample_wrap_y}) {
        ImageRow out;
        out.resample_from(argb.get(), 2, 1, mode);
        EXPECT_EQ(pixels_of(out), (std::vector<std::uint32_t>{clear, 0xFF000020})) << mode;
    }
    ImageRow out;
    out.resample_from(argb.get(), 2, 1, resample_wrap);
    EXPECT_EQ(pixels_of(out), (std::vector<std::uint32_t>{clear, 0x7F7F008F}));

    // Rgbx formats: a pixel differing from the key only in its spare bits is keyed.
    auto x5551 = make_image(code_rgbx5551, 2, 2, {0x8123, 0x0123, 0x0123, 0x0010});
    x5551->set_color_key(0x0123);
    ImageRow one;
    one.resample_from(x5551.get(), 1, 1, resample_clamp);
    EXPECT_EQ(read_raw(one, 0, 0) & 0x7FFF, 0x0010u);
}

TEST(Resample, AlphaOfOneBitSurvivesOnlyWhereEverySampleIsOpaque)
{
    auto src = make_image(code_rgba5551, 4, 2, {0x801F, 0x801F, 0x801F, 0x001F});
    ImageRow dst;
    dst.resample_from(src.get(), 2, 1, resample_clamp);
    EXPECT_EQ(pixels_of(dst), (std::vector<std::uint32_t>{0x801F, 0x001F}));
}

TEST(Resample, EdgesIndexImagesAndEqualSizes)
{
    // A 1-pixel-wide source on a clamped axis: every column shows it, nothing beside it is
    // read (the rows wrap, so they come out unblended).
    auto column = make_image(code_rgb888, 1, 3, {0x102030, 0x405060, 0x708090});
    ImageRow wide;
    wide.resample_from(column.get(), 3, 3, resample_wrap_y);
    EXPECT_EQ(pixels_of(wide), (std::vector<std::uint32_t>{0x102030, 0x102030, 0x102030, 0x405060, 0x405060,
                                                           0x405060, 0x708090, 0x708090, 0x708090}));
    // Index images are point sampled in every mode.
    auto index = make_image(code_index8, 4, 1, {1, 2, 3, 4});
    for (int mode : averaging_modes) {
        ImageRow half;
        half.resample_from(index.get(), 2, 1, mode);
        EXPECT_EQ(pixels_of(half), (std::vector<std::uint32_t>{2, 4})) << mode;
    }
    // Equal size: a copy with the source's key and its key pixel where the source matched.
    auto keyed = make_image(code_rgb565, 2, 1, {0xF81F, 0x1234});
    keyed->set_color_key_rgba(0x80FF00FF);
    ImageRow copy;
    copy.resample_from(keyed.get(), 2, 1, resample_point);
    EXPECT_EQ(pixels_of(copy), (std::vector<std::uint32_t>{0xF81F, 0x1234}));
    EXPECT_TRUE(copy.key_on());
    EXPECT_EQ(copy.key_colour(), 0x80FF00FFu);
    keyed->resample_from(keyed.get(), 2, 1, resample_clamp); // itself: unchanged
    EXPECT_TRUE(keyed->key_on());

    // Point sampling takes the pixel under the centre of each span.
    auto row = make_image(code_rgba8888, 6, 1, {0, 1, 2, 3, 4, 5});
    ImageRow points;
    points.resample_from(row.get(), 3, 1, resample_point);
    EXPECT_EQ(pixels_of(points), (std::vector<std::uint32_t>{1, 3, 5}));

    EXPECT_THROW(points.resample_from(row.get(), 0, 1, resample_clamp), korvo::Exception);
    EXPECT_THROW(points.resample_from(row.get(), 32768, 1, resample_clamp), korvo::Exception);
    ImageRow empty;
    EXPECT_THROW(points.resample_from(&empty, 2, 2, resample_clamp), korvo::Exception);
}

TEST(Resample, InPlaceGivesTheSameAsAnotherImage)
{
    std::vector<std::uint32_t> values;
    std::uint32_t v = 7;
    for (int i = 0; i < 7 * 5; ++i)
        values.push_back(v = v * 1103515245u + 12345u);
    for (int mode : averaging_modes) {
        auto a = make_image(code_rgba4444, 7, 5, values);
        ImageRow b;
        b.resample_from(a.get(), 3, 9, mode);
        a->resample_from(a.get(), 3, 9, mode);
        EXPECT_EQ(pixels_of(*a), pixels_of(b)) << mode;
    }
}

} // namespace

namespace {

// Sums and boundaries of the widest sources pass 32 bits: 32767 columns of 31 weigh
// 32767 x 31 x 65536, and the boundary 2 x 32767 << 16 is past 2^31.
TEST(Resample, WidestSourcesKeepTheirSumsAndBoundariesExact)
{
    std::vector<std::uint32_t> row;
    for (int x = 0; x < 32767; ++x)
        row.push_back(x < 16384 ? 0x0000 : 0x001F);
    auto wide = make_image(code_rgb565, 32767, 2, row);
    ImageRow three, one;
    three.resample_from(wide.get(), 3, 1, resample_clamp);
    std::vector<std::uint32_t> out = pixels_of(three);
    EXPECT_EQ(out[0], 0x0000u);
    EXPECT_GT(out[1], 0x0000u);
    EXPECT_LT(out[1], 0x001Fu);
    EXPECT_EQ(out[2], 0x001Fu);

    auto full = make_image(code_rgb565, 32767, 2, {0xFFFF});
    one.resample_from(full.get(), 1, 1, resample_wrap);
    EXPECT_EQ(read_raw(one, 0, 0), 0xFFFFu);
}

} // namespace

// Draw by per-pixel alpha and the constant-alpha blend.
#include "k/g/raster_ops.h"

#include <gtest/gtest.h>

#include <memory>

#include "image_fixtures.h"
#include "k/exception.h"

namespace {

using namespace korvo::g;
using korvo::test::make_image;
using korvo::test::pixels_of;
using korvo::test::read_raw;

// Checks the constant-alpha blend and the per-pixel draw on raw pixel values, against results
// worked out by hand or read from an image written by assign. One-pixel helpers build a source and
// a destination, send them through a shared runner and return the destination's raw value, so a
// case is only numbers. The runner takes the operation from the destination's context and gives it
// back there, whether or not applying it throws. Longer rows are then compared with their pixels
// taken singly, and a last test checks clipping and balanced locks.
const int colour_codes[] = {code_rgb888,   code_rgbx8888, code_rgba8888, code_rgb565,
                            code_rgbx5551, code_rgba5551, code_rgbx4444, code_rgba4444};

// Runs an operation with a source through the context, the way callers do.
template <class Make>
void run(Image& dst, Image& src, Make make, int x = 0, int y = 0)
{
    ImageContext* context = dst.image_context();
    BOp* op = make(*context);
    // The target takes the source's size, so nothing is scaled; x and y may put it partly or
    // wholly outside dst.
    Rect to(x, y, x + src.width(), y + src.height());
    try {
        dst.apply_with_source(&to, src, nullptr, *op);
    } catch (...) {
        // The release after the try block is not reached on this path, so the operation goes back
        // here before the exception travels on to EXPECT_THROW.
        context->release_op(op);
        throw;
    }
    context->release_op(op);
}

// The value returned is raw, with any alpha or spare bits included, so a case also shows whether
// the blend kept or replaced them.
std::uint32_t blend_one(int dst_code, std::uint32_t d, int src_code, std::uint32_t s, std::uint32_t k)
{
    auto dst = make_image(dst_code, 1, 1, {d});
    auto src = make_image(src_code, 1, 1, {s});
    run(*dst, *src, [k](ImageContext& c) { return c.b_op_alpha_k_new(k); });
    return read_raw(*dst, 0, 0);
}

// Takes no weight, unlike blend_one: how far the source covers the destination comes from the
// alpha in s.
std::uint32_t draw_one(int dst_code, std::uint32_t d, int src_code, std::uint32_t s)
{
    auto dst = make_image(dst_code, 1, 1, {d});
    auto src = make_image(src_code, 1, 1, {s});
    run(*dst, *src, [](ImageContext& c) { return c.op_draw_std_new(); });
    return read_raw(*dst, 0, 0);
}

TEST(Blend, MixesAtTheDestinationsPrecisionAndCopiesWhenOpaque)
{
    // d and want are raw in dst_code's format and s is raw in src_code's, so the same colour may
    // be written differently on the two sides.
    struct Case {
        int dst_code;
        std::uint32_t d;
        int src_code;
        std::uint32_t s, k, want;
    };
    // In the first case red is 255 * 128 / 256 = 127 plus 16 * 128 / 256 = 8, which is 135 or
    // 0x87, and the destination's alpha 0x40 stays. White over white in Rgb888 gives 127 + 127 =
    // 254, because each product is cut separately. Between equal 565 formats red 31 moves by -31 *
    // 128 / 256, rounded down to -16, and ends at 15, which is 0x7800. At 254 the 5551 destination
    // keeps its alpha bit; at 255 the source's clear bit replaces it.
    const Case cases[] = {
        {code_rgba8888, 0x40102030, code_rgb565, 0xFFFF, 128, 0x40878F97},
        {code_rgba8888, 0x40102030, code_rgb565, 0xFFFF, 255, 0xFFFFFFFF},
        {code_rgba8888, 0x11223344, code_rgba4444, 0x8F00, 255, 0x88FF0000},
        {code_rgba8888, 0x11223344, code_rgba4444, 0x8F00, 64, 0x11582633},
        {code_rgb888, 0xFFFFFF, code_rgb888, 0xFFFFFF, 128, 0xFEFEFE},
        {code_rgbx8888, 0x00000000, code_rgba8888, 0x80FFFFFF, 255, 0x80FFFFFF},
        {code_rgb565, 0x0000, code_rgbx8888, 0x00FFFFFF, 128, 0x7BEF},
        {code_rgba5551, 0x8000, code_rgba8888, 0x00FFFFFF, 255, 0x7FFF},
        {code_rgba5551, 0x8000, code_rgba8888, 0x00FFFFFF, 254, 0xFBDE},
        {code_rgbx5551, 0x8000, code_rgba5551, 0x7FFF, 255, 0xFFFF},
        // Equal formats move by the signed difference, so a pixel over itself stays.
        {code_rgb565, 0xFFFF, code_rgb565, 0xFFFF, 128, 0xFFFF},
        {code_rgb565, 0xF800, code_rgb565, 0x0000, 128, 0x7800},
        // An opaque blend is a copy, for equal formats as for the others.
        {code_rgbx8888, 0x00000000, code_rgbx8888, 0x00FFFFFF, 255, 0x00FFFFFF},
        {code_rgb565, 0x0000, code_rgb565, 0xF800, 255, 0xF800},
        {code_rgb565, 0xF800, code_rgb565, 0x0000, 255, 0x0000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(blend_one(c.dst_code, c.d, c.src_code, c.s, c.k), c.want)
            << c.dst_code << " from " << c.src_code << " k " << c.k;

    // k = 0 leaves every pair as it was; k = 255 writes what assign writes.
    for (int d : colour_codes)
        for (int s : colour_codes) {
            // The untouched pixel reads back cut to its size: 24 bits for Rgb888, 32 for the other
            // codes up to 3, and 16 above. A new format code would have to fit this split.
            EXPECT_EQ(blend_one(d, 0x5A5A5A5A, s, 0x12345678, 0), 0x5A5A5A5Au & (d == code_rgb888 ? 0xFFFFFF : d <= 3 ? 0xFFFFFFFF : 0xFFFF));
            auto expected = make_image(d, 1, 1, {0x5A5A5A5A});
            auto src = make_image(s, 1, 1, {0x12345678});
            // The expected image starts from the same old pixel, so bits that assign leaves alone
            // compare equal too.
            expected->assign(0, 0, *src);
            EXPECT_EQ(blend_one(d, 0x5A5A5A5A, s, 0x12345678, 255), read_raw(*expected, 0, 0)) << d << " " << s;
        }
}

TEST(Blend, KeysPalettesAndRefusedFormats)
{
    // The first pixel differs from the key only in the spare byte, which is not compared, so it is
    // skipped and its destination stays 0. The second blends to 255 * 128 / 256 = 127, or 0x7F,
    // per channel.
    auto src = make_image(code_rgbx8888, 2, 1, {0xFF123456, 0x00FFFFFF});
    src->set_color_key(0x00123456);
    auto dst = make_image(code_rgbx8888, 2, 1, {0});
    run(*dst, *src, [](ImageContext& c) { return c.b_op_alpha_k_new(128); });
    EXPECT_EQ(pixels_of(*dst), (std::vector<std::uint32_t>{0, 0x007F7F7F}));
    auto argb = make_image(code_rgba8888, 1, 1, {0xFF123456});
    argb->set_color_key(0x00123456); // alpha is compared for Rgba8888: not a match
    auto dst2 = make_image(code_rgbx8888, 1, 1, {0});
    run(*dst2, *argb, [](ImageContext& c) { return c.b_op_alpha_k_new(128); });
    // Each channel is halved over black: 0x12 to 0x09, 0x34 to 0x1A, 0x56 to 0x2B. A key match
    // would have left 0.
    EXPECT_EQ(read_raw(*dst2, 0, 0), 0x00091A2Bu);

    std::uint32_t entries[] = {0x00FFFFFF};
    Palette palette(code_rgbx8888, 1, entries);
    ImageRow indexed(1, 1, PelFmt(code_index8, &palette));
    korvo::test::write_raw(indexed, 0, 0, 0);
    // The low byte of 256 is 0, the very index stored in the pixel, so a key cut to a byte would
    // skip it and leave the destination black.
    indexed.set_color_key(256); // 256 or more never matches
    auto dst3 = make_image(code_rgb565, 1, 1, {0x0000});
    run(*dst3, indexed, [](ImageContext& c) { return c.b_op_alpha_k_new(255); });
    EXPECT_EQ(read_raw(*dst3, 0, 0), 0xFFFFu);

    auto raw_src = make_image(code_raw16a, 1, 1, {1});
    auto untouched = make_image(code_rgb565, 1, 1, {0x1234});
    EXPECT_THROW(run(*untouched, *raw_src, [](ImageContext& c) { return c.b_op_alpha_k_new(9); }), korvo::Exception);
    // The refusal must come before any write, so the old pixel is still there after the exception.
    EXPECT_EQ(read_raw(*untouched, 0, 0), 0x1234u);
    ImageRow indexed_dst(1, 1, PelFmt(code_index8, &palette));
    EXPECT_THROW(run(indexed_dst, *src, [](ImageContext& c) { return c.b_op_alpha_k_new(9); }), korvo::Exception);
}

TEST(Draw, LaysEachPixelOverByItsOwnAlpha)
{
    // Alpha 0x80 weighs 128 of 256: red 200 becomes 100 (0x64), green 100 becomes 50 (0x32), and
    // blue is 0 + 127 (0x7F). The spare byte 0x07 belongs to the destination and stays.
    EXPECT_EQ(draw_one(code_rgbx8888, 0x070000FF, code_rgba8888, 0x80C86400), 0x0764327Fu);
    EXPECT_EQ(draw_one(code_rgb888, 0x0000FF, code_rgba8888, 0x800000FF), 0x0000FEu);
    EXPECT_EQ(draw_one(code_rgba8888, 0x00336699, code_rgba8888, 0x00FFFFFF), 0x00336699u); // alpha 0
    EXPECT_EQ(draw_one(code_rgba8888, 0x00336699, code_rgba8888, 0x7FFFFFFF) >> 24, 0u);  // keeps its alpha
    EXPECT_EQ(draw_one(code_rgbx8888, 0x07000000, code_rgba8888, 0xFF102030), 0xFF102030u); // opaque: as assign
    // Alpha 8 of 15 widens to 8 * 17 = 136, so blue 15 keeps 15 * 120 / 256 = 7 under a black
    // source.
    EXPECT_EQ(draw_one(code_rgbx4444, 0xA00F, code_rgba4444, 0x8000), 0xA007u);             // A = 136
    // One alpha bit means all or nothing: clear leaves the destination, set copies the pixel.
    EXPECT_EQ(draw_one(code_rgba5551, 0x0000, code_rgba5551, 0x7FFF), 0x0000u);
    EXPECT_EQ(draw_one(code_rgba5551, 0x0000, code_rgba5551, 0xFFFF), 0xFFFFu);
    // Sources without alpha are copied as assign copies them.
    for (int d : colour_codes)
        for (int s : {code_rgb565, code_rgb888, code_rgbx8888, code_rgbx5551, code_rgbx4444}) {
            auto expected = make_image(d, 1, 1, {0xA5A5A5A5});
            auto src = make_image(s, 1, 1, {0x89ABCDEF});
            expected->assign(0, 0, *src);
            EXPECT_EQ(draw_one(d, 0xA5A5A5A5, s, 0x89ABCDEF), read_raw(*expected, 0, 0)) << d << " " << s;
        }

    // The pixels differ only in alpha, and the key matches just the first. The second is laid over
    // black with weight 127, so 0x11, 0x22 and 0x33 come out as 8, 16 and 25.
    auto keyed = make_image(code_rgba8888, 2, 1, {0xFF112233, 0x7F112233});
    keyed->set_color_key(0xFF112233);
    auto dst = make_image(code_rgb888, 2, 1, {0});
    run(*dst, *keyed, [](ImageContext& c) { return c.op_draw_std_new(); });
    EXPECT_EQ(pixels_of(*dst), (std::vector<std::uint32_t>{0, 0x081019}));

    auto raw = make_image(code_raw16a, 1, 1, {1});
    auto untouched = make_image(code_rgb565, 1, 1, {0x1234});
    EXPECT_THROW(run(*untouched, *raw, [](ImageContext& c) { return c.op_draw_std_new(); }), korvo::Exception);
    EXPECT_EQ(read_raw(*untouched, 0, 0), 0x1234u);
}

// Rows long enough for the loops that take several pixels a step, with a tail: every pixel
// of a row comes out as it does drawn (or assigned) alone. The sources hold opaque and fully
// transparent pixels and pixels equal to the key among the noise.
TEST(Draw, EveryPixelOfARowComesOutAsItDoesAlone)
{
    // 45 is no multiple of 2, 4, 8 or 16, so steps of any of these widths leave a tail.
    constexpr int n = 45;
    std::vector<std::uint32_t> src_values, dst_values;
    std::uint32_t seed = 2024;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        std::uint32_t v = seed;
        // The mask sets the top byte and also bits 12 to 15, so the pixel is opaque in the 32-bit
        // and the 16-bit alpha formats alike. The next mask clears the same bits, and wins where
        // both apply, as at i = 16.
        if (i % 5 == 1)
            v |= 0xFF00F000u;
        if (i % 7 == 2)
            v &= 0x00FF0FFFu;
        // Pixels 14, 25 and 36 repeat pixel 3, which gives the key below; at i = 3 itself the list
        // holds just three values, so v is used.
        src_values.push_back(i % 11 == 3 ? src_values.size() > 3 ? src_values[3] : v : v);
        dst_values.push_back(seed * 2654435761u);
    }
    using Apply = void (*)(Image&, Image&);
    const std::pair<const char*, Apply> ops[] = {
        {"draw", [](Image& d, Image& s) { run(d, s, [](ImageContext& c) { return c.op_draw_std_new(); }); }},
        {"assign", [](Image& d, Image& s) { d.assign(0, 0, s); }},
    };
    for (const auto& [name, apply] : ops)
        for (int d : colour_codes)
            for (int s : colour_codes)
                for (bool keyed : {false, true}) {
                    auto src = make_image(s, n, 1, src_values);
                    // Read back from the image, so the key is in the source's own format and not
                    // the 32-bit noise value.
                    const std::uint32_t key = read_raw(*src, 3, 0);
                    if (keyed)
                        src->set_color_key(key);
                    auto dst = make_image(d, n, 1, dst_values);
                    apply(*dst, *src);
                    for (int i = 0; i < n; ++i) {
                        auto one_src = make_image(s, 1, 1, {read_raw(*src, i, 0)});
                        if (keyed)
                            one_src->set_color_key(key);
                        // Starts from the original destination value, since dst has already been
                        // drawn on by now.
                        auto one_dst = make_image(d, 1, 1, {dst_values[std::size_t(i)]});
                        apply(*one_dst, *one_src);
                        ASSERT_EQ(read_raw(*dst, i, 0), read_raw(*one_dst, 0, 0))
                            << name << " code " << d << " from " << s << (keyed ? " keyed" : "") << " pixel " << i;
                    }
                }
}

TEST(Blend, LocksAreReleasedAndNothingIsWrittenOutsideTheImage)
{
    korvo::test::CountingImage dst(3, 3, PelFmt(code_rgba8888));
    dst.fill(0);
    auto src = make_image(code_rgba8888, 4, 4, {0xFFFFFFFF});
    // The 4 by 4 source covers the top left 2 by 2, then the bottom right pixel, then the two
    // lower rows, then nothing. Only the top right pixel is never reached and stays 0.
    for (auto [x, y] : {std::pair{-2, -2}, std::pair{2, 2}, std::pair{-1, 1}, std::pair{5, 0}})
        run(dst, *src, [](ImageContext& c) { return c.b_op_alpha_k_new(255); }, x, y);
    EXPECT_EQ(dst.locks, dst.unlocks);
    EXPECT_EQ(pixels_of(dst), (std::vector<std::uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0xFFFFFFFF,
                                                          0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}));
}

} // namespace

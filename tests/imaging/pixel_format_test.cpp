// Channel-width tables, per-pixel conversion between every pair of colour formats, palettes
// and the descriptor, checked against a reference built from the formats' bit layouts.
#include "k/g/pel_fmt.h"
#include "k/g/pixel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "image_fixtures.h"
#include "k/g/image.h"

namespace {

using namespace korvo::g;

// The eight colour formats as plain data: bytes, then bits and position of red, green,
// blue, and the bits of the fourth field above them (alpha or spare).
struct LayoutRow {
    int code;
    int bytes;
    int red, red_at, green, green_at, blue, blue_at;
    // At most one of these is non-zero in a row. The field needs no position of its own, since it
    // starts right above red: at 10 + 5 = 15 for the 5551 formats.
    int alpha, spare;
};
const LayoutRow layouts[] = {
    {code_rgb888, 3, 8, 16, 8, 8, 8, 0, 0, 0},   {code_rgbx8888, 4, 8, 16, 8, 8, 8, 0, 0, 8},
    {code_rgba8888, 4, 8, 16, 8, 8, 8, 0, 8, 0}, {code_rgb565, 2, 5, 11, 6, 5, 5, 0, 0, 0},
    {code_rgbx5551, 2, 5, 10, 5, 5, 5, 0, 0, 1}, {code_rgba5551, 2, 5, 10, 5, 5, 5, 0, 1, 0},
    {code_rgbx4444, 2, 4, 8, 4, 4, 4, 0, 0, 4},  {code_rgba4444, 2, 4, 8, 4, 4, 4, 0, 4, 0},
};

// Takes a channel out of a pixel: for 0x8410 with 5 bits at 11 it gives 16. The width must stay
// below 32 for the shift to be defined; the table's widest is 8.
std::uint32_t field(std::uint32_t v, int bits, int at) { return (v >> at) & ((1u << bits) - 1u); }

// Rescales by the ratio of the largest values and rounds to the nearest: 3 of five bits becomes 3
// * 255 / 31 = 24.7, so 25. A width of zero would divide by zero, so callers check that an alpha
// field exists first.
std::uint32_t widen(std::uint32_t v, int from, int to)
{
    if (from == to)
        return v;
    return std::uint32_t(std::lround(double(v) * ((1 << to) - 1) / ((1 << from) - 1)));
}

// What the destination pixel d holds after the source value s is written into it.
std::uint32_t expected_assign(const LayoutRow& D, const LayoutRow& S, std::uint32_t d, std::uint32_t s)
{
    // Four bytes are a case of their own because shifting a 32-bit value by 32 is undefined.
    std::uint32_t d_mask = D.bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * D.bytes)) - 1u;
    // These pairs are plain copies, so here even the spare bits are overwritten: the source's
    // alpha byte lands in the spare byte of the destination.
    if (D.code == S.code || (D.code == code_rgbx8888 && S.code == code_rgba8888))
        return s & d_mask;
    int top = D.red_at + D.red;
    std::uint32_t out = widen(field(s, S.red, S.red_at), S.red, D.red) << D.red_at |
                        widen(field(s, S.green, S.green_at), S.green, D.green) << D.green_at |
                        widen(field(s, S.blue, S.blue_at), S.blue, D.blue) << D.blue_at;
    // A destination with alpha gets full alpha when the source has none. A destination with spare
    // bits keeps its own instead: 0xA5A5 in the 5551 format has bit 15 set, and it stays set
    // whatever colour is written.
    if (D.alpha) {
        std::uint32_t a = S.alpha ? widen(field(s, S.alpha, S.red_at + S.red), S.alpha, D.alpha)
                                  : (1u << D.alpha) - 1u;
        out |= a << top;
    } else if (D.spare) {
        out |= d & (((1u << D.spare) - 1u) << top);
    }
    return out;
}

// Source values: every value of a 16-bit format, a spread of the 24- and 32-bit ones.
std::vector<std::uint32_t> source_values(const LayoutRow& S)
{
    std::vector<std::uint32_t> out;
    if (S.bytes == 2) {
        for (std::uint32_t v = 0; v < 0x10000; ++v)
            out.push_back(v);
    } else {
        std::uint32_t v = 0x12345678;
        for (int i = 0; i < 20000; ++i) {
            // Unsigned arithmetic wraps by definition, and the start value is fixed, so each run
            // tests the same values and a failure can be repeated.
            v = v * 1664525u + 1013904223u;
            out.push_back(S.bytes == 3 ? v & 0xFFFFFF : v);
        }
        for (std::uint32_t c = 0; c < 256; ++c) // every channel value at least once
            out.push_back((c * 0x01010101u) & (S.bytes == 3 ? 0xFFFFFFu : 0xFFFFFFFFu));
    }
    return out;
}

TEST(PixelFormat, AssignOfEveryPairFollowsTheBitLayouts)
{
    for (const LayoutRow& D : layouts) {
        for (const LayoutRow& S : layouts) {
            std::vector<std::uint32_t> values = source_values(S);
            int n = int(values.size());
            // All source values lie in one row, so a single assign converts the whole set and
            // pixel i belongs to values[i].
            auto src = korvo::test::make_image(S.code, n, 1, values);
            // Destination spare bits set, so that "kept" and "written" differ.
            const std::uint32_t d_start = 0xA5A5A5A5u & (D.bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * D.bytes)) - 1u);
            auto dst = korvo::test::make_image(D.code, n, 1, {d_start});
            dst->assign(0, 0, *src);
            for (int i = 0; i < n; ++i) {
                std::uint32_t want = expected_assign(D, S, d_start, values[std::size_t(i)]);
                ASSERT_EQ(korvo::test::read_raw(*dst, i, 0), want)
                    << "code " << D.code << " from " << S.code << " value " << std::hex << values[std::size_t(i)];
            }
        }
    }
}

TEST(PixelFormat, ConversionToAValueClearsSpareBitsExceptIntoItself)
{
    for (const LayoutRow& D : layouts) {
        for (const LayoutRow& S : layouts) {
            for (std::uint32_t s : source_values(S)) {
                // A zero destination stands for "no earlier pixel", so spare bits that an assign
                // would keep come out as 0.
                std::uint32_t want = expected_assign(D, S, 0, s);
                if (D.code == S.code && D.code != code_rgbx8888)
                    want = s;
                // Converting to a value also clears the spare byte where an assign copies it, even
                // from the same format: 0x7F112233 gives 0x112233.
                if (D.code == code_rgbx8888 && (S.code == code_rgbx8888 || S.code == code_rgba8888))
                    want = s & 0xFFFFFF;
                ASSERT_EQ(convert_value(s, S.code, D.code), want) << D.code << " from " << S.code << " " << s;
            }
        }
    }
    // Codes that are no possible target for a colour give 0 instead of an error.
    for (int code : {0, 9, 10, 11, 12})
        EXPECT_EQ(convert_value(0x1234, code_rgb565, code), 0u);
}

TEST(PixelFormat, WideningThenNarrowingGivesTheValueBack)
{
    // Formats whose every channel is at least as wide in the middle format.
    struct Trip { int code, via; };
    for (Trip t : {Trip{code_rgb565, code_rgba8888}, Trip{code_rgba5551, code_rgba8888},
                   Trip{code_rgba4444, code_rgba8888}, Trip{code_rgbx4444, code_rgbx5551},
                   Trip{code_rgba4444, code_rgb888}, Trip{code_rgbx5551, code_rgb565}}) {
        // Leaves out the bits that cannot make the trip: spare bits, and the alpha of the 4444
        // format when the middle one has none. 0x7123 by way of rgb888 returns as 0xF123, so only
        // 0x123 is compared.
        std::uint32_t colour_mask = t.code == code_rgba4444 && t.via == code_rgb888 ? 0x0FFF
                                    : t.code == code_rgbx4444                         ? 0x0FFF
                                    : t.code == code_rgbx5551                         ? 0x7FFF
                                                                                      : 0xFFFF;
        for (std::uint32_t v = 0; v < 0x10000; ++v) {
            std::uint32_t back = convert_value(convert_value(v, t.code, t.via), t.via, t.code);
            ASSERT_EQ(back & colour_mask, v & colour_mask) << t.code << " via " << t.via << " " << v;
        }
    }
}

TEST(PixelFormat, ScaleTablesHoldTheNearestValue)
{
    // Colour channels are 4, 5, 6 or 8 bits wide and alpha fields 1, 4 or 8, which makes these
    // sixteen changes of width. One bit never meets five or six.
    const int pairs[][2] = {{1, 4}, {1, 8}, {4, 1}, {4, 5}, {4, 6}, {4, 8}, {5, 4}, {5, 6},
                            {5, 8}, {6, 4}, {6, 5}, {6, 8}, {8, 1}, {8, 4}, {8, 5}, {8, 6}};
    for (auto [n, m] : pairs) {
        const std::uint8_t* t = scale_table(n, m);
        ASSERT_NE(t, nullptr) << n << " to " << m;
        for (std::uint32_t v = 0; v < (1u << n); ++v)
            EXPECT_EQ(t[v], widen(v, n, m)) << n << " to " << m << " of " << v;
    }
    // Equal widths have no table, so a caller must test for that before indexing the result.
    EXPECT_EQ(scale_table(5, 5), nullptr);
    // High bits are not replicated into low ones.
    EXPECT_EQ(scale_table(5, 8)[3], 25);
    // The step lies between 8 and 9 because 8 * 15 / 255 is 0.47 and 9 * 15 / 255 is 0.53.
    // Dropping the low four bits would give 0 for both.
    EXPECT_EQ(scale_table(8, 4)[8], 0);
    EXPECT_EQ(scale_table(8, 4)[9], 1);
}

TEST(PixelFormat, NamedConversions)
{
    struct Case { int from; std::uint32_t value; int to; std::uint32_t want; };
    // Each channel is rounded by itself. For 0x040404 into 565, red and blue are 4 * 31 / 255 =
    // 0.49 and become 0, but green is 4 * 63 / 255 = 0.99 and becomes 1, which gives 0x0020.
    // One-bit alpha turns on at the upper half: 0x80 of 255, or 8 of 15.
    const Case cases[] = {
        {code_rgb565, 0xFFFF, code_rgb888, 0xFFFFFF},
        {code_rgb888, 0x040404, code_rgb565, 0x0020},
        {code_rgba8888, 0x7F000000, code_rgba5551, 0x0000},
        {code_rgba8888, 0x80000000, code_rgba5551, 0x8000},
        {code_rgba4444, 0x7000, code_rgba5551, 0x0000},
        {code_rgba4444, 0x8000, code_rgba5551, 0x8000},
        {code_rgba5551, 0x8000, code_rgba4444, 0xF000},
        {code_rgb565, 0x0000, code_rgba4444, 0xF000},
        {code_rgb888, 0x000000, code_rgba5551, 0x8000},
        {code_rgbx8888, 0x00000000, code_rgba8888, 0xFF000000},
        {code_rgbx5551, 0x8000, code_rgbx5551, 0x8000},
        {code_rgbx5551, 0x8000, code_rgbx4444, 0x0000},
        {code_rgb565, 0x8410, code_rgba8888, 0xFF848284},
        {code_rgba4444, 0x8F00, code_rgba8888, 0x88FF0000},
        {code_rgba8888, 0x80102030, code_rgba5551, 0x8886},
        {code_rgba8888, 0x7F102030, code_rgba5551, 0x0886},
        {code_rgba4444, 0x7123, code_rgba5551, 0x0886},
        {code_rgba4444, 0x8123, code_rgba5551, 0x8886},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convert_value(c.value, c.from, c.to), c.want) << c.from << " " << std::hex << c.value;
}

// The vector ends with this call, so the helper relies on the palette keeping its own copy of the
// entries.
Palette grey_palette(std::vector<std::uint32_t> rgb)
{
    return Palette(code_rgbx8888, int(rgb.size()), rgb.data());
}

TEST(Palette, NearestEntryStartsFromAFixedBestDistance)
{
    // An empty palette answers 0 as well, so a result of 0 does not prove that a close entry was
    // found. The white case below shows the same: entry 1 is nearer, but neither beats the
    // starting distance.
    EXPECT_EQ(Palette().nearest(0x123456), 0);
    EXPECT_EQ(grey_palette({0xC8C8C8, 0x000000}).nearest(0x0A0A0A), 1);
    EXPECT_EQ(grey_palette({0x000000, 0x646464}).nearest(0xFFFFFF), 0); // nothing within 10000
    EXPECT_EQ(grey_palette({0x101010, 0x303030}).nearest(0x202020), 0); // ties go to the lower index
    std::uint16_t entries565[] = {0x0000, 0xF800};                       // 16-bit entries widened
    EXPECT_EQ(Palette(code_rgb565, 2, entries565).nearest(0xFFF00000), 1);
}

TEST(Palette, ConvertedCopyFollowsTheRequestedFormat)
{
    std::uint32_t entries[] = {0x80FF0000, 0x0000FF00};
    Palette p(code_rgba8888, 2, entries);
    // The entries come packed at the target's pixel size, so the second one is two bytes on. They
    // are read before another format is requested, because converted_code follows the latest
    // request.
    const std::uint8_t* as565 = p.entries_as(code_rgb565);
    EXPECT_EQ(load_bytes<2>(as565), 0xF800u);
    EXPECT_EQ(load_bytes<2>(as565 + 2), 0x07E0u);
    EXPECT_EQ(p.converted_code(), code_rgb565);
    const std::uint8_t* as4444 = p.entries_as(code_rgba4444);
    EXPECT_EQ(load_bytes<2>(as4444), 0x8F00u);
    EXPECT_EQ(p.convert_entry(5, code_rgb565), 0u); // outside the palette

    // Filled with a value that none of the expected bytes has, so a byte left unwritten shows up.
    // The order is red, green, blue, alpha.
    std::uint8_t rgba[4] = {9, 9, 9, 9};
    p.entry_rgba(rgba, 0);
    EXPECT_EQ(rgba[0], 0xFF);
    EXPECT_EQ(rgba[1], 0);
    EXPECT_EQ(rgba[2], 0);
    EXPECT_EQ(rgba[3], 0x80);
    std::uint16_t e565[] = {0xFFFF};
    // For a palette of 16-bit entries this call writes four zeros, even though the entry is white.
    // Joining the bytes with "or" checks them all at once.
    Palette(code_rgb565, 1, e565).entry_rgba(rgba, 0);
    EXPECT_EQ(rgba[0] | rgba[1] | rgba[2] | rgba[3], 0);
}

TEST(PelFmt, AssignmentOwnsACopyOfThePaletteAndDropsIt)
{
    std::uint32_t entries[] = {0x112233};
    Palette borrowed(code_rgbx8888, 1, entries);
    // Built from a pointer, the descriptor only borrows the palette, which must therefore outlive
    // it. Assignment below makes a separate palette that the target owns, so the copy does not
    // depend on this one.
    PelFmt with(code_index8, &borrowed);
    EXPECT_FALSE(with.owns_palette());

    PelFmt copy;
    copy = with;
    ASSERT_TRUE(copy.has_palette());
    EXPECT_TRUE(copy.owns_palette());
    EXPECT_NE(copy.palette(), &borrowed);
    EXPECT_EQ(copy.convert(0, code_rgbx8888), 0x112233u);
    // With a single entry, index 0 is the nearest for this slightly different colour.
    EXPECT_EQ(copy.from_rgba(0xFF112234), 0u);

    copy = copy; // itself: nothing changes
    EXPECT_TRUE(copy.has_palette());
    // Assigning a format without a palette drops the owned one, and from_rgba then packs channel
    // bits instead of searching for an index.
    copy = PelFmt(code_rgb565);
    EXPECT_FALSE(copy.has_palette());
    EXPECT_EQ(copy.from_rgba(0xFFFF0000), 0xF800u);
}

} // namespace

// Measuring with a face: the advances and kerning kept for quick measuring agree with
// what FreeType gives for the glyphs, after a change of size and on many threads.
#include "k/g/d3d/face.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using korvo::g::d3d::Face;

// Pairs that kern in most faces, characters past the kept ranges (Latin-1, Cyrillic, the
// euro sign) and the first character after each range.
const std::u32string sample = U"AVATAR To Wa yo. L'\u00e9t\u00e9 \u00c5\u00ff \u0416\u0416 \u20ac7 \u0080\u00ff\u0100 \u007f";

// The width of the sample as a fresh face of that size measures it: every lookup the first.
long fresh_width(const char* name, long em)
{
    long width = 0;
    char32_t previous = 0;
    for (char32_t c : sample) {
        Face face(name, false, false);
        face.set_pixel_size(em);
        width += face.glyph(c).advance + (previous ? face.kerning(previous, c) : 0);
        previous = c;
    }
    return width;
}

long measured_width(const Face& face)
{
    long width = 0;
    char32_t previous = 0;
    for (char32_t c : sample) {
        width += face.kerned_advance(previous, c);
        previous = c;
    }
    return width;
}

TEST(FaceTest, KeptAdvancesAgreeWithTheGlyphsAtEverySize)
{
    for (const char* name : {"Arial", "Courier New", "Tahoma"}) {
        Face face(name, false, false);
        ASSERT_TRUE(face.valid()) << name;
        // The second size must not be measured with what the first one kept.
        for (long em : {16L * 64, 40L * 64, 16L * 64 + 32}) {
            face.set_pixel_size(em);
            for (int pass = 0; pass < 2; ++pass) { // filling the tables, then reading them
                EXPECT_EQ(fresh_width(name, em), measured_width(face)) << name << " em " << em << " pass " << pass;
                char32_t previous = 0;
                for (char32_t c : sample) {
                    EXPECT_EQ(face.glyph(c).advance, face.advance(c)) << name << " U+" << std::hex << unsigned(c);
                    EXPECT_EQ(face.advance(c) + (previous ? face.kerning(previous, c) : 0),
                              face.kerned_advance(previous, c))
                        << name << " U+" << std::hex << unsigned(previous) << " U+" << unsigned(c);
                    previous = c;
                }
            }
        }
    }
}

TEST(FaceTest, ThreadsMeasuringAtOnceAgree)
{
    Face face("Arial", false, false);
    face.set_pixel_size(21 * 64);
    const long expected = fresh_width("Arial", 21 * 64);
    std::vector<long> widths(8, 0);
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < widths.size(); ++i)
            threads.emplace_back([&face, &widths, i] {
                for (int k = 0; k < 50; ++k)
                    if (const long w = measured_width(face); k == 0 || w != widths[i])
                        widths[i] = k == 0 ? w : -1;
            });
    }
    for (long w : widths)
        EXPECT_EQ(expected, w);
}

} // namespace

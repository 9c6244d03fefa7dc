/*
 * Checks font lookup, measuring and drawing through relations between metrics rather than exact
 * pixel values, since the face that answers a name depends on the fonts installed. The drawing
 * tests start from a zero-filled buffer, let the font write ARGB pixels into it and look for those
 * that are no longer zero. The vertical position given to draw_string is the baseline, so text
 * whose top belongs at row 2 is drawn at 2 + ascent().
 */
#include "framework/sys_font.h"

#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(SysFontTest, FaceNamesOfTheDataMapToInstalledFaces)
{
    // The last name matches no face, yet it must still give a valid font with a file and usable
    // metrics.
    for (const char* name : {"Arial", "Courier New", "Tahoma", "SansSerif", "No Such Face 42"}) {
        fw::SysFont font(name, 12);
        EXPECT_TRUE(font.is_valid()) << name;
        EXPECT_FALSE(font.file_path().empty()) << name;
        EXPECT_GT(font.ascent(), 0) << name;
        EXPECT_GT(font.descent(), 0) << name;
        EXPECT_EQ(font.ascent() + font.descent(), font.height()) << name;
        EXPECT_GE(font.line_spacing(), font.height()) << name;
    }
}

TEST(SysFontTest, MonospacedAndProportionalFacesMeasureAsSuch)
{
    fw::SysFont mono("Courier New", 10);
    fw::SysFont sans("Arial", 10);
    EXPECT_EQ(mono.char_width(L'i'), mono.char_width(L'W')) << mono.matched_family();
    EXPECT_LT(sans.char_width(L'i'), sans.char_width(L'W')) << sans.matched_family();
    // Ten equal letters measure ten times one letter, so string_width adds no rounding or kerning
    // of its own here.
    EXPECT_EQ(10 * mono.char_width(L'x'), mono.string_width(L"xxxxxxxxxx"));
    EXPECT_EQ(0, mono.string_width(L""));
    EXPECT_GT(sans.string_width(L"\x416\x416"), 0) << "Cyrillic is covered";
}

TEST(SysFontTest, SizeAndStyleChangeTheMetrics)
{
    fw::SysFont small("Arial", 8);
    fw::SysFont large("Arial", 24);
    EXPECT_LT(small.height(), large.height());
    EXPECT_LT(small.string_width(L"Level"), large.string_width(L"Level"));
    // 12 points at 96 dots per inch are 16 pixels of em: the height lies near that.
    fw::SysFont twelve("Arial", 12);
    EXPECT_GE(twelve.height(), 14);
    EXPECT_LE(twelve.height(), 22);
    fw::SysFont bold("Arial", 12, fw::ANSI_CHARSET, true);
    EXPECT_GT(bold.string_width(L"Bold text here"), twelve.string_width(L"Bold text here"));
}

TEST(SysFontTest, DrawingStaysInsideTheClipAndUsesTheColour)
{
    fw::SysFont font("Arial", 16);
    const int w = 120, h = 40;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, 0);
    fw::FontSurface surface{pixels.data(), w, h, w, 0, 0, 60, h};
    // Ten W at 16 points, about 21 pixels of em, reach well past column 60, so missing clipping
    // would leave ink on the right.
    font.draw_string(surface, 2, 2 + font.ascent(), L"WWWWWWWWWW", 0xFFFF0000);
    int inside = 0, outside = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
            if (p == 0)
                continue;
            (x < 60 ? inside : outside)++;
            // The mask covers green and blue; partly covered edge pixels may differ in the other
            // channels.
            EXPECT_EQ(0u, p & 0x0000FFFFu) << "only red is drawn, at " << x << "," << y;
        }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(0, outside) << "pixels right of the clip rectangle";
}

TEST(SysFontTest, UnderlineDrawsBelowTheBaseline)
{
    fw::SysFont plain("Arial", 16);
    fw::SysFont underlined("Arial", 16, fw::ANSI_CHARSET, false, false, true);
    const int w = 100, h = 40, baseline = 24;
    auto row_ink = [&](const fw::SysFont& font) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, 0);
        font.draw_string(fw::FontSurface{pixels.data(), w, h, w}, 0, baseline, L"ooo", 0xFFFFFFFF);
        int ink = 0;
        // Counting starts at row 25, just under the baseline, where "ooo" leaves hardly any ink
        // without an underline.
        for (int y = baseline + 1; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ink += pixels[static_cast<std::size_t>(y) * w + x] != 0;
        return ink;
    };
    // Half the text width in extra pixels is enough for a line one pixel thick to pass, but not
    // for stray edge pixels.
    EXPECT_GT(row_ink(underlined), row_ink(plain) + plain.string_width(L"ooo") / 2);
}

TEST(SysFontTest, DrawsIntoMemoryImages)
{
    fw::SysFont font("Tahoma", 8);
    fw::MemoryImage image(64, 16);
    const auto version = image.BitsVersion();
    font.draw_string(image, 1, font.ascent(), L"Tahoma", 0xFF00FF00);
    EXPECT_NE(version, image.BitsVersion()) << "the image is told its pixels changed";
    const std::uint32_t* bits = image.GetBits();
    EXPECT_TRUE(std::any_of(bits, bits + image.PixelCount(), [](std::uint32_t p) { return p != 0; }));
    fw::MemoryImage empty;
    font.draw_string(empty, 0, 0, L"x", 0xFFFFFFFF); // nothing to draw into, nothing happens
}

} // namespace

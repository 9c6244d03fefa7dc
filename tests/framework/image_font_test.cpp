// Image fonts from descriptors: paged character tables, the descriptor's checks,
// kerning, the image cache, and drawing (a character of a missing page draws nothing).
#include "framework/graphics.h"
#include "framework/image_font.h"
#include "framework/memory_image.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct Fixture {
    Fixture()
    {
        sheet = std::make_shared<fw::MemoryImage>(32, 16);
        sheet->Fill(0xFFFFFFFF); // every glyph a white block
        data = std::make_shared<fw::FontData>();
        data->set_image_loader([this](const std::string& path) {
            ++loads;
            last_path = path;
            return path == "fonts/sheet.png" ? std::static_pointer_cast<fw::Image>(sheet) : nullptr;
        });
    }
    std::shared_ptr<fw::MemoryImage> sheet;
    std::shared_ptr<fw::FontData> data;
    int loads = 0;
    std::string last_path;
};

const char* descriptor = R"(# a small font
SetDefaultPointSize 12
CreateLayer Main
LayerSetImage Main "sheet.png"
LayerSetAscent Main 10
LayerSetCharWidths Main ["A" "V" "一"] [8 9 10]
LayerSetImageMap Main ["A" "V" "一"] [[0 0 8 12] [8 0 8 12] [16 0 10 14]]
LayerSetCharOffsets Main ["A" "V" "一"] [[0 -10] [0 -10] [0 -12]]
LayerSetKerningPairs Main ["AV"] [-2]
CreateLayer Shadow
LayerSetImage Shadow "sheet.png"
)";

TEST(ImageFont, descriptors_build_paged_layers_with_kerning_and_one_image_load)
{
    Fixture f;
    ASSERT_TRUE(f.data->load_text(descriptor, "fonts/")) << f.data->error();
    EXPECT_EQ(1, f.loads) << "two layers naming one image load it once";
    EXPECT_EQ("fonts/sheet.png", f.last_path);
    fw::FontLayer* main = f.data->layer(L"Main");
    ASSERT_NE(nullptr, main);
    int pages = 0;
    for (const auto& p : main->pages)
        pages += p != nullptr;
    EXPECT_EQ(2, pages) << "page 0 and page 78 (U+4E00) only";
    EXPECT_NE(nullptr, main->pages[0x4E]);
    EXPECT_EQ(14, main->default_height) << "tallest image rectangle plus offset";

    fw::ImageFont font(f.data);
    EXPECT_EQ(12, font.m_point_size);
    EXPECT_EQ(10, font.ascent());
    EXPECT_EQ(8 + 9 - 2, font.string_width(L"AV"));
    EXPECT_EQ(9, font.char_width(L'V'));
}

TEST(ImageFont, descriptor_errors)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"CreateLayer L\nLayerSetImageMap L [\"A\"] [[0 0 1 1]]\n", "Layer image not set"},
        {"CreateLayer L\nLayerSetImage L \"sheet.png\"\nLayerSetImageMap L [\"A\"] [[25 0 8 8]]\n",
         "Image rectangle out of bounds"},
        {"CreateLayer L\nLayerSetCharWidths L [\"A\" \"B\"] [1]\n", "List Size Mismatch"},
        {"CreateLayer L\nCreateLayer L\n", "Layer Already Exists"},
        {"CreateLayer L\nLayerSetImage L \"missing.png\"\n", "Failed to Load Image"},
        {"CreateLayer L\nLayerSetCharWidths L [\"AB\"] [1]\n", "Invalid Paramater Type"},
        {"SetDefaultPointSize\n", "Invalid Number of Parameters"},
        {"Frobnicate 1\n", "Unknown Command"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Fixture f;
        EXPECT_FALSE(f.data->load_text(c.text, "fonts/"));
        EXPECT_EQ(c.error, f.data->error());
    }
}

int inked(const fw::MemoryImage& image)
{
    int n = 0;
    for (size_t i = 0; i < image.PixelCount(); ++i)
        n += image.GetBits()[i] != 0;
    return n;
}

TEST(ImageFont, draws_glyphs_and_nothing_for_a_page_the_font_lacks)
{
    Fixture f;
    ASSERT_TRUE(f.data->load_text(descriptor, "fonts/"));
    auto font = std::make_shared<fw::ImageFont>(f.data);
    fw::MemoryImage dest(64, 32);
    fw::Graphics g(&dest);
    g.SetFont(font);
    g.SetColor(fw::Color(255, 0, 0));
    g.DrawString(L"A", 2, 20);
    EXPECT_EQ(8 * 12, inked(dest));
    EXPECT_EQ(0xFFFF0000u, dest.GetPixel(2, 10)) << "the glyph takes the drawing colour";
    dest.Clear();
    // U+3041 is entry 0x41 ("A") of page 48, which the font does not have.
    g.DrawString(L"\x3041", 2, 20);
    EXPECT_EQ(0, inked(dest)) << "a missing page draws nothing, not page 0's glyph";
    g.DrawString(L"\x4E00", 2, 20);
    EXPECT_EQ(10 * 14, inked(dest));
}

} // namespace

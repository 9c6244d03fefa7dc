// Image fonts from descriptors: paged character tables, the descriptor's checks,
// kerning, the image cache, and drawing (a character of a missing page draws nothing).
#include "framework/graphics.h"
#include "framework/image_font.h"
#include "imaging/images/memory_image.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

#include <memory>
#include <string>

namespace {

// Shared set-up for the tests below: a 32 × 16 sheet and font data whose image loader is a lambda
// instead of the disk. The lambda keeps a pointer to this fixture, so a fixture must not be copied
// or moved and has to outlive any load made through its data.
struct Fixture {
    Fixture()
    {
        sheet = std::make_shared<fw::MemoryImage>(32, 16);
        sheet->Fill(0xFFFFFFFF); // every glyph a white block
        data = std::make_shared<fw::FontData>();
        data->set_image_loader([this](const std::string& path) {
            ++loads;
            last_path = path;
            // The single accepted path is the folder given to load_text joined to the name in the
            // descriptor. Any other path yields null, which is how "missing.png" below comes to
            // fail; a descriptor with a LayerSetImage line therefore has to be loaded with
            // "fonts/".
            return path == "fonts/sheet.png" ? std::static_pointer_cast<fw::Image>(sheet) : nullptr;
        });
    }
    std::shared_ptr<fw::MemoryImage> sheet;
    std::shared_ptr<fw::FontData> data;
    int loads = 0;
    std::string last_path;
};

// The rectangles stay inside the sheet: the widest reach is 16 + 10 = 26 of 32 columns, the
// tallest 14 of 16 rows. Shadow has an image but no characters, so what is measured or drawn comes
// from Main. The text ends with a line feed because several tests append further commands to it.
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
    // The page is the high byte of the character: "A" (0x41) and "V" (0x56) share page 0, while
    // U+4E00 falls on page 0x4E = 78. A page without characters stays null, so code that indexes
    // this table has to check the entry first.
    for (const auto& p : main->pages)
        pages += p != nullptr;
    EXPECT_EQ(2, pages) << "page 0 and page 78 (U+4E00) only";
    EXPECT_NE(nullptr, main->pages[0x4E]);
    EXPECT_EQ(14, main->default_height) << "tallest image rectangle plus offset";

    fw::ImageFont font(f.data);
    EXPECT_EQ(12, font.m_point_size);
    EXPECT_EQ(10, font.ascent());
    // The pair's kerning is added between the two advances: 8 + 9 - 2 = 15.
    EXPECT_EQ(8 + 9 - 2, font.string_width(L"AV"));
    EXPECT_EQ(9, font.char_width(L'V'));
}

TEST(ImageFont, descriptor_errors)
{
    struct Case {
        const char* text;
        const char* error;
    };
    // Each text breaks one rule. The first maps a character before its layer has an image; the
    // second has a rectangle ending at 25 + 8 = 33, one column past the 32-wide sheet; the third
    // pairs two characters with one width. The messages are compared letter for letter.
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

TEST(ImageFont, every_command_names_a_parameter_of_the_wrong_type_or_number)
{
    const char* const type = "Invalid Paramater Type";
    const char* const number = "Invalid Number of Parameters";
    struct Case {
        const char* command;
        const char* error;
    };
    // A number error is about the count of parameters after the command, while a type error covers
    // everything about their content: a list of three where a colour needs four, a text in a list
    // of numbers, or a layer name that does not exist. The last case sets an image first, so that
    // the short rectangle is what fails and not the absent image.
    const Case cases[] = {
        {"Define 1 \"x\"", type},
        {"Define \"a\" 1", type},
        {"Define \"a\"", number},
        {"SetDefaultPointSize \"x\"", type},
        {"CreateLayer 1", type},
        {"CreateLayer", number},
        {"CreateLayerFrom \"M\" 1", type},
        {"CreateLayerFrom \"M\" \"none\"", type},
        {"CreateLayerFrom \"M\"", number},
        {"LayerSetAscent", number},
        {"LayerSetAscent 1 2", type},
        {"LayerSetAscent \"none\" 2", type},
        {"LayerSetAscent L \"x\"", type},
        {"LayerSetAscent L", number},
        {"LayerSetAscentPadding L \"x\"", type},
        {"LayerSetLineSpacingOffset L \"x\"", type},
        {"LayerSetPointSize L \"x\"", type},
        {"LayerSetDefaultHeight L \"x\"", type},
        {"LayerSetSpacing L \"x\"", type},
        {"LayerSetBaseOrder L \"x\"", type},
        {"LayerSetDrawMode L \"x\"", type},
        {"LayerSetDrawMode L 1 2", number},
        {"LayerSetImage L 1", type},
        {"LayerSetImage L", number},
        {"LayerSetOffset L \"x\" 1", type},
        {"LayerSetOffset L 1 \"x\"", type},
        {"LayerSetOffset L 1", number},
        {"LayerPointRange L 1 \"x\"", type},
        {"LayerSetColorMult L [1 2 3]", type},
        {"LayerSetColorAdd L \"x\"", type},
        {"LayerSetColorAdd L [1 2 3 4] 5", number},
        {"LayerRequireTags L \"x\"", type},
        {"LayerExcludeTags L [1]", type},
        {"LayerExcludeTags L", number},
        {"LayerSetCharWidths L \"A\" [1]", type},
        {"LayerSetCharWidths L [\"A\"] \"x\"", type},
        {"LayerSetCharWidths L [\"A\"] [\"x\"]", type},
        {"LayerSetCharWidths L [\"A\"]", number},
        {"LayerSetCharOrders L [1] [1]", type},
        {"LayerSetCharOffsets L [\"A\"] [1]", type},
        {"LayerSetKerningPairs L [\"A\"] [1]", type},
        {"LayerSetKerningPairs L [\"AV\"] [\"x\"]", type},
        {"LayerSetImage L \"sheet.png\"\nLayerSetImageMap L [\"A\"] [[0 0 1]]", type},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Fixture f;
        // Layer L is created ahead of the command under test, so cases naming L get past the layer
        // look-up and fail at the parameter they are about.
        EXPECT_FALSE(f.data->load_text(std::string("CreateLayer L\n") + c.command + "\n", "fonts/"));
        EXPECT_EQ(c.error, f.data->error());
    }
}

// A bare word is an integer when the whole of it spells one in range, otherwise a text;
// lines end at a line feed (a carriage return before it is white space) or at the end.
TEST(ImageFont, bare_words_read_as_integers_only_when_wholly_numbers)
{
    struct Case {
        const char* word;
        bool integer;
        int32_t value;
    };
    // The two ends of the 64-bit range show the narrowing: 9223372036854775807 is
    // 0x7FFFFFFFFFFFFFFF, whose low 32 bits are all ones, hence -1; -9223372036854775808 is
    // 0x8000000000000000, whose low 32 bits are 0. One step further either way no longer reads as
    // an integer. The value is not compared for words that are texts.
    const Case cases[] = {
        {"12", true, 12},
        {"+7", true, 7},
        {"-3", true, -3},
        {"007", true, 7},
        {"0", true, 0},
        {"9223372036854775807", true, -1}, // in range; the field keeps its low 32 bits
        {"-9223372036854775808", true, 0},
        {"9223372036854775808", false, 0}, // out of range: a text
        {"-9223372036854775809", false, 0},
        {"12x", false, 0},
        {"x12", false, 0},
        {"1-2", false, 0},
        {"-", false, 0},
        {"+", false, 0},
        {"--1", false, 0},
        {"0x10", false, 0},
        {"Main", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        Fixture f;
        // LayerSetAscent takes only an integer, so whether the load succeeds tells how the word
        // was read.
        const bool loaded = f.data->load_text(std::string("CreateLayer L\nLayerSetAscent L ") + c.word + "\n", "");
        EXPECT_EQ(c.integer, loaded) << f.data->error();
        // The expectation above does not stop the test when it fails, so loaded is checked again
        // before the layer is dereferenced.
        if (c.integer && loaded) {
            EXPECT_EQ(c.value, f.data->layer(L"L")->ascent);
        }
        if (!c.integer) {
            EXPECT_EQ("Invalid Paramater Type", f.data->error());
        }
    }

    const char* const endings[] = {"CreateLayer L\r\nLayerSetAscent L 5\r\n", "CreateLayer L\nLayerSetAscent L 5",
                                   "\n\nCreateLayer L\n# a comment\n\nLayerSetAscent L 5 # and another\n"};
    for (const char* text : endings) {
        SCOPED_TRACE(text);
        Fixture f;
        ASSERT_TRUE(f.data->load_text(text, "")) << f.data->error();
        EXPECT_EQ(5, f.data->layer(L"L")->ascent);
    }
}

// Counts the pixels that are not zero as whole ARGB words, so opaque black would count as ink too.
// The tests draw on images that start out as zero and compare the count with a glyph's full area,
// which also catches clipped or doubled drawing.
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
    // The white sheet pixel is multiplied by the drawing colour, so white times red gives exactly
    // red.
    EXPECT_EQ(0xFFFF0000u, dest.GetPixel(2, 10)) << "the glyph takes the drawing colour";
    // The count runs over the whole image, so the first glyph has to go before the next one is
    // measured.
    dest.Clear();
    // U+3041 is entry 0x41 ("A") of page 48, which the font does not have.
    g.DrawString(L"\x3041", 2, 20);
    EXPECT_EQ(0, inked(dest)) << "a missing page draws nothing, not page 0's glyph";
    // No clearing is needed before this draw, as the previous one left the image empty. The
    // character's own rectangle is 10 × 14.
    g.DrawString(L"\x4E00", 2, 20);
    EXPECT_EQ(10 * 14, inked(dest));
}

TEST(ImageFont, a_scaled_font_stretches_each_layer_into_an_image_of_its_own)
{
    Fixture f;
    // With the layer's point size equal to the default of 12, the scale is 12 / 12 = 1 and no
    // stretched sheet is needed.
    ASSERT_TRUE(f.data->load_text(std::string(descriptor) + "LayerSetPointSize Main 12\n", "fonts/"));
    {
        fw::ImageFont plain(f.data);
        ASSERT_FALSE(plain.active_layers().empty());
        for (const fw::ActiveFontLayer& a : plain.active_layers()) {
            EXPECT_FALSE(a.owns_image) << "scale 1 at the layer's size shares the layer image";
            EXPECT_EQ(f.sheet, a.scaled_image);
        }
    }
    fw::ImageFont font(f.data);
    font.m_scale = 1.5;
    // Setting the scale changes just the field; this call rebuilds the active layers from it, so
    // it has to come before the images and metrics are read.
    font.GenerateActiveFontLayers();
    const fw::ActiveFontLayer& main = font.active_layers()[0];
    ASSERT_TRUE(main.owns_image);
    // Every character of the existing pages, scaled and laid side by side: 512 entries,
    // of which A (8), V (8) and U+4E00 (10) have width.
    EXPECT_EQ(12 + 12 + 15, main.scaled_image->GetWidth());
    EXPECT_EQ(21, main.scaled_image->GetHeight()) << "the tallest scaled glyph: 14 x 1.5";
    EXPECT_EQ(15, font.ascent()) << "10 x 1.5";
    // "V" is 9 × 1.5 = 13.5, cut to 13; "A" gives 12 and the kerning -2 × 1.5 = -3, so the total
    // is 22.
    EXPECT_EQ(12 + 13 - 3, font.string_width(L"AV")) << "widths and kerning scale, truncated";

    fw::MemoryImage dest(64, 40);
    fw::Graphics g(&dest);
    g.SetFont(std::make_shared<fw::ImageFont>(f.data));
    // The downcast holds because the font set on the line above is an ImageFont. The pointer does
    // not own it: the font lives as long as the context or another holder keeps it.
    auto* big = static_cast<fw::ImageFont*>(g.GetFont().get());
    big->m_point_size = 24; // twice the layer's point size
    big->GenerateActiveFontLayers();
    g.SetColor(fw::Color(255, 255, 255));
    g.DrawString(L"A", 0, 30);
    // The scale is 24 / 12 = 2, so the 8 × 12 block becomes 16 × 24.
    EXPECT_EQ(16 * 24, inked(dest)) << "the glyph block doubled";
}

TEST(ImageFont, a_point_size_far_past_the_layers_keeps_its_sheet_and_metrics_bounded)
{
    Fixture f;
    // 641 points from a layer of 2: the sheet at full scale would hold about 39 million
    // pixels; the ascent at full scale lies beyond the int range.
    ASSERT_TRUE(f.data->load_text(std::string(descriptor) + "SetDefaultPointSize 641\n"
                                                            "LayerSetPointSize Main 2\n"
                                                            "LayerSetPointSize Shadow 1\n"
                                                            "LayerSetAscent Shadow 2147483647\n",
                                  "fonts/"));
    fw::ImageFont font(f.data);
    // Asserted rather than expected, since the next line indexes the list.
    ASSERT_EQ(2u, font.active_layers().size());
    const fw::ActiveFontLayer& main = font.active_layers()[0];
    ASSERT_TRUE(main.owns_image);
    // Multiplied as doubles so that the product cannot overflow an int.
    const double pixels = double(main.scaled_image->GetWidth()) * double(main.scaled_image->GetHeight());
    EXPECT_LE(pixels, fw::ImageFont::max_scaled_sheet_pixels);
    EXPECT_GT(pixels, fw::ImageFont::max_scaled_sheet_pixels / 2) << "drawn as large as the sheet allows";
    // Shadow's factor is 641 / 1, so its ascent of 2147483647 would scale to more than a million
    // million.
    EXPECT_EQ(INT32_MAX, font.ascent()) << "a scaled value past the int range is held at its end";
    EXPECT_GT(font.string_width(L"AV"), 0);

    fw::MemoryImage dest(48, 24);
    fw::Graphics g(&dest);
    g.SetFont(std::make_shared<fw::ImageFont>(f.data));
    g.SetColor(fw::Color(255, 255, 255));
    g.DrawString(L"A", 0, 20);
    EXPECT_EQ(48 * 24, inked(dest)) << "the stretched glyph covers the whole target";
}

TEST(ImageFont, a_layer_made_from_another_copies_its_pages_and_shares_its_image)
{
    Fixture f;
    // The second command changes one width in the copy after it is made, which shows whether the
    // two layers share their character entries.
    ASSERT_TRUE(f.data->load_text(std::string(descriptor) + "CreateLayerFrom Copy Main\nLayerSetCharWidths Copy [\"A\"] [3]\n",
                                  "fonts/"))
        << f.data->error();
    const fw::FontLayer* main = f.data->layer(L"Main");
    const fw::FontLayer* copy = f.data->layer(L"Copy");
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(main->image, copy->image);
    ASSERT_NE(nullptr, copy->find(u'\x4E00'));
    EXPECT_EQ(10, copy->find(u'\x4E00')->width);
    EXPECT_EQ(-2, copy->find(u'A')->kerning.at(u'V'));
    EXPECT_EQ(3, copy->find(u'A')->width);
    EXPECT_EQ(8, main->find(u'A')->width) << "the copy is its own";

    // The first text copies onto a name already taken, the second from a layer that was never
    // created.
    for (const char* bad : {"CreateLayer A\nCreateLayerFrom A A\n", "CreateLayerFrom B Nowhere\n"}) {
        Fixture g;
        EXPECT_FALSE(g.data->load_text(bad, "fonts/")) << bad;
    }
}

TEST(ImageFont, reload_reads_the_changed_descriptor_in_place)
{
    korvo::test::TempDir dir;
    const std::string path = (dir / "font.txt").string();
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the next load. Binary mode keeps the line feeds as written.
    auto write = [&](const std::string& text) { std::ofstream(path, std::ios::binary) << text; };
    write(std::string(descriptor));
    Fixture f;
    // The fixture's own loader knows just "fonts/sheet.png", but here the path starts with the
    // temporary folder. No sheet is written there, so the image has to come from this loader, on
    // reload as well.
    f.data->set_image_loader([&](const std::string&) { return std::static_pointer_cast<fw::Image>(f.sheet); });
    ASSERT_TRUE(f.data->load(path)) << f.data->error();
    fw::ImageFont font(f.data);
    EXPECT_EQ(9, font.char_width(L'V'));
    write(std::string(descriptor) + "SetDefaultPointSize 20\nLayerSetCharWidths Main [\"V\"] [4]\n");
    ASSERT_TRUE(font.reload());
    // The appended command overrides the earlier width of 9. Main has no point size of its own, so
    // the new default of 20 does not scale the 4.
    EXPECT_EQ(4, font.char_width(L'V'));
    EXPECT_EQ(20, font.m_point_size);
    EXPECT_NE(f.data, font.data()) << "new font data; the old stays with whoever else holds it";
    write("Frobnicate\n");
    EXPECT_FALSE(font.reload());
    EXPECT_EQ(4, font.char_width(L'V')) << "a descriptor that no longer reads leaves the font as it was";
}

TEST(ImageFont, word_wrapped_height_counts_the_lines_of_the_column)
{
    Fixture f;
    ASSERT_TRUE(f.data->load_text(std::string(descriptor) + "LayerSetCharWidths Main [\" \"] [4]\n", "fonts/"));
    fw::Graphics g;
    g.SetFont(std::make_shared<fw::ImageFont>(f.data));
    const int h = g.GetFont()->height(), spacing = g.GetFont()->line_spacing();
    struct Case {
        const wchar_t* text;
        int width, lines, widest;
    };
    // "AV" is 15 wide and the space 4, so "AV AV" needs 34: it fits a column of 100 but breaks at
    // 20, where the space at the break adds nothing to the widest line. In "AVAVAV" the kerning
    // applies to the three "AV" pairs and not between "V" and "A", giving 45.
    const Case cases[] = {
        {L"AV", 100, 1, 15},
        {L"AV AV", 100, 1, 15 + 4 + 15},
        {L"AV AV", 20, 2, 15},
        {L"AV\nAV AV", 100, 2, 34},
        {L"AVAVAV", 5, 1, 3 * 15}, // one word wider than the column stays whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        // Starts at a value no line can have, so a call that never writes it fails the comparison.
        int widest = -1;
        // The first line counts with the font's full height and each later one adds the line
        // spacing; with -1 as the spacing argument the font's own value is expected.
        EXPECT_EQ(h + (c.lines - 1) * spacing, g.GetWordWrappedHeight(c.width, c.text, -1, &widest));
        EXPECT_EQ(c.widest, widest);
    }
    // An empty text has no lines at all, so its height is 0 and not that of one line.
    EXPECT_EQ(0, g.GetWordWrappedHeight(100, L""));
}

} // namespace

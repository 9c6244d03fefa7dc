// A font made by the image-font tool from DejaVu Sans draws each glyph exactly as
// FreeType renders the face at that size, lays strings out to within a pixel per
// kerned pair, and draws each character of a string where its advances put it.
#include "framework/graphics.h"
#include "framework/image_font.h"
#include "imaging/images/memory_image.h"
#include "framework/sys_font.h"
#include "image_font_writer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using korvo::tools::image_font::make_image_font;

std::shared_ptr<fw::ImageFont> load(const korvo::tools::image_font::MadeFont& made)
{
    auto data = std::make_shared<fw::FontData>();
    auto sheet = made.sheet;
    data->set_image_loader([sheet](const std::string&) { return std::static_pointer_cast<fw::Image>(sheet); });
    EXPECT_TRUE(data->load_text(made.descriptor, "")) << data->error();
    return std::make_shared<fw::ImageFont>(data);
}

int worst_colour_difference(const fw::MemoryImage& a, const fw::MemoryImage& b)
{
    int worst = 0;
    for (size_t i = 0; i < a.PixelCount(); ++i)
        for (int sh = 0; sh < 24; sh += 8)
            worst = std::max(worst, std::abs(int(a.GetBits()[i] >> sh & 255) - int(b.GetBits()[i] >> sh & 255)));
    return worst;
}

TEST(ImageFontTool, glyphs_match_freetype_and_strings_lay_out_alike)
{
    const int points = 14;
    const auto made = make_image_font("DejaVu Sans", points, u' ', u'~', "sheet.png");
    ASSERT_GT(made.sheet->PixelCount(), 0u) << "DejaVu Sans is installed by the dependency script";
    auto image_font = load(made);
    fw::SysFont reference("DejaVu Sans", points);
    ASSERT_TRUE(reference.is_valid());
    EXPECT_EQ(reference.ascent(), image_font->ascent());

    // Glyph by glyph: exact (the same rasteriser, whole-pixel placement).
    for (wchar_t c = L'!'; c <= L'~'; ++c) {
        SCOPED_TRACE(int(c));
        fw::MemoryImage ours(40, 40), theirs(40, 40);
        {
            fw::Graphics g(&ours);
            g.SetFont(image_font);
            g.SetColor(fw::Color(255, 255, 255));
            g.DrawString(std::wstring(1, c), 10, 28);
        }
        reference.draw_string(theirs, 10, 28, std::wstring(1, c), 0xFFFFFFFF);
        ASSERT_EQ(0, worst_colour_difference(ours, theirs));
        EXPECT_EQ(reference.char_width(c), image_font->char_width(c));
    }

    // Strings: FreeType keeps kerning in fractions of a pixel, the font in whole pixels.
    const std::wstring text = L"AVATAR Wave To";
    const int pairs = int(text.size()) - 1;
    EXPECT_LE(std::abs(reference.string_width(text) - image_font->string_width(text)), pairs);
}

TEST(ImageFontTool, a_string_draws_each_character_where_the_advances_before_it_end)
{
    const auto made = make_image_font("DejaVu Sans", 12, u' ', u'~', "sheet.png");
    ASSERT_GT(made.sheet->PixelCount(), 0u);
    auto font = load(made);
    fw::SysFont reference("DejaVu Sans", 12);
    ASSERT_TRUE(reference.is_valid());
    // Wide after narrow and narrow after wide, spaces among letters, kerned pairs.
    for (const std::wstring text : {L"The library", L"The music room", L"Kate", L"Wave To AVATAR", L"ill mum"}) {
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        fw::MemoryImage whole(200, 30), one_by_one(200, 30);
        {
            fw::Graphics g(&whole);
            g.SetFont(font);
            g.SetColor(fw::Color(255, 255, 255));
            g.DrawString(text, 4, 20);
        }
        for (std::size_t i = 0; i < text.size(); ++i) {
            const std::wstring up_to = text.substr(0, i + 1);
            // Where character i starts: the width of the text up to it, kerning with
            // the one before included, less its own advance.
            const int at = 4 + font->string_width(up_to) - font->char_width(text[i]);
            fw::Graphics g(&one_by_one);
            g.SetFont(font);
            g.SetColor(fw::Color(255, 255, 255));
            g.DrawString(text.substr(i, 1), at, 20);
            // FreeType keeps its advances in fractions of a pixel.
            EXPECT_LE(std::abs(reference.string_width(up_to) - font->string_width(up_to)), int(i)) << i;
        }
        EXPECT_EQ(0, worst_colour_difference(whole, one_by_one));
    }
}

// The no-break space comes after the range: as wide as a space and drawn as one, so a
// text can end in a space that trimming keeps ("Pairs left:" and the count after it).
TEST(ImageFontTool, extra_characters_follow_the_range_and_the_no_break_space_draws_as_a_space)
{
    const auto made = make_image_font("DejaVu Sans", 12, u' ', u'~', "sheet.png", u"\u00A0");
    ASSERT_GT(made.sheet->PixelCount(), 0u);
    auto font = load(made);
    EXPECT_GT(font->char_width(L' '), 0);
    EXPECT_EQ(font->char_width(L' '), font->char_width(L'\u00A0'));
    EXPECT_EQ(font->string_width(L"left: 4"), font->string_width(L"left:\u00A04"));
    fw::MemoryImage spaced(120, 30), no_break(120, 30);
    for (auto [image, text] : {std::pair{&spaced, L"left: 4"}, std::pair{&no_break, L"left:\u00A04"}}) {
        fw::Graphics g(image);
        g.SetFont(font);
        g.SetColor(fw::Color(255, 255, 255));
        g.DrawString(text, 4, 20);
    }
    EXPECT_EQ(0, worst_colour_difference(spaced, no_break));
}

// The game's fonts hold the players' alphabets: accented Latin, Cyrillic and the code
// page's marks draw as FreeType draws them, even though so many glyphs wrap the sheet
// into rows (a glyph in a later row must come from that row).
TEST(ImageFontTool, the_games_characters_draw_as_freetype_draws_them_from_a_sheet_of_rows)
{
    const int points = 28;
    const auto made = make_image_font("DejaVu Sans", points, u' ', u'~', "sheet.png",
                                      korvo::tools::image_font::game_extra_characters());
    ASSERT_GT(made.sheet->PixelCount(), 0u);
    EXPECT_LE(made.sheet->GetWidth(), korvo::tools::image_font::max_sheet_width);
    EXPECT_GT(made.sheet->GetHeight(), points) << "the glyphs go on in further rows";
    auto image_font = load(made);
    fw::SysFont reference("DejaVu Sans", points);
    ASSERT_TRUE(reference.is_valid());
    for (const wchar_t c : std::wstring(L"A\u00EB\u00DC\u00DF\u00FF\u0416\u044F\u0451\u0491\u2014\u201E\u20AC\u2116")) {
        SCOPED_TRACE(int(c));
        EXPECT_TRUE(image_font->has_char(c));
        fw::MemoryImage ours(60, 60), theirs(60, 60);
        {
            fw::Graphics g(&ours);
            g.SetFont(image_font);
            g.SetColor(fw::Color(255, 255, 255));
            g.DrawString(std::wstring(1, c), 10, 44);
        }
        reference.draw_string(theirs, 10, 44, std::wstring(1, c), 0xFFFFFFFF);
        EXPECT_EQ(0, worst_colour_difference(ours, theirs));
        EXPECT_EQ(reference.char_width(c), image_font->char_width(c));
    }
}

TEST(ImageFontTool, writes_the_descriptor_and_its_sheet)
{
    korvo::test::TempDir dir;
    const auto made = make_image_font("DejaVu Sans", 10, u'A', u'Z', "f.png");
    ASSERT_TRUE(korvo::tools::image_font::write_image_font(made, (dir / "f.txt").string(), (dir / "f.png").string()));
    const std::string text = dir.read_file("f.txt");
    EXPECT_EQ(made.descriptor, text);
    EXPECT_NE(std::string::npos, text.find("LayerSetImage Main \"f.png\""));
    EXPECT_GT(dir.read_file("f.png").size(), 8u);
}

} // namespace

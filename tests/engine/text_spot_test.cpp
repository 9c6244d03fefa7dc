// Text spots: wrapping, paragraphs and indents, alignment, escapes and the
// typewriter of the laid-out text; the cached one-line rendering of the string spot.
#include "engine/gui/text_spot.h"

#include "fake_font.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using korvo::engine::StringSpot;
using korvo::engine::TextSpot;
using korvo::math::Point2;
using korvo::test::FakeFont;

// A line as the layout gives it: its text, its shift to the right and the extra distance put above
// it, not its full height within the spot. The defaulted comparison lets whole vectors of lines be
// compared.
struct LaidOut {
    std::wstring text;
    int x_offset, y_extra;
    bool operator==(const LaidOut&) const = default;
};

std::ostream& operator<<(std::ostream& out, const LaidOut& l)
{
    // Narrows each wide character to one byte, which is enough for the plain ASCII texts of these
    // tables.
    return out << '"' << std::string(l.text.begin(), l.text.end()) << "\" (" << l.x_offset << ", " << l.y_extra
               << ")";
}

struct WrapCase {
    const char* name;
    std::wstring text;
    int width;
    bool break_words;
    // x shifts the first line of each paragraph to the right; y lowers each paragraph after the
    // first.
    Point2<int> indent;
    std::vector<LaidOut> lines;
    // The widest line, its indent included, by the height of all lines together.
    korvo::math::Dimensions2<int> extent;
};

TEST(TextSpotLayout, wraps_breaks_and_indents_as_the_table_says)
{
    // The numbers follow from the fake font: a letter advances 10 pixels, a space 5, one line is
    // 20 high and each further one adds 22. Four lines with one paragraph lowered by 6 give 20 + 3
    // * 22 + 6 = 92. In "AVAV" a V after an A moves 3 closer, so "AVA" is 10 + 7 + 10 = 27 wide
    // and the fourth letter would reach 34, past the 30 allowed.
    const std::vector<WrapCase> cases = {
        {"fits on one line, spaces kept", L"ab  cd", 100, true, {}, {{L"ab  cd", 0, 0}}, {50, 20}},
        {"second word wraps at the space, which belongs to neither line",
         L"abc defg", 50, true, {}, {{L"abc", 0, 0}, {L"defg", 0, 0}}, {40, 42}},
        {"an overlong word splits where it overflows", L"abcdefgh", 35, true, {},
         {{L"abc", 0, 0}, {L"def", 0, 0}, {L"gh", 0, 0}}, {30, 64}},
        {"without breaking words an overlong word runs past", L"abcdefgh", 35, false, {},
         {{L"abcdefgh", 0, 0}}, {80, 20}},
        {"the first piece is empty when no character fits after the indent", L"abcd", 35, true, {30, 0},
         {{L"", 30, 0}, {L"abc", 0, 0}, {L"d", 0, 0}}, {30, 64}},
        {"a line break indents and lowers its paragraph, a wrap neither", L"ab\ncd efgh ij", 60, true, {8, 6},
         {{L"ab", 8, 0}, {L"cd", 8, 6}, {L"efgh", 0, 0}, {L"ij", 0, 0}}, {40, 92}},
        {"kerned advances count, a new line's first letter unkerned", L"AVAV", 30, true, {},
         {{L"AVA", 0, 0}, {L"V", 0, 0}}, {27, 42}},
        {"a space that itself overflows is the break", L"abcd efg", 42, true, {},
         {{L"abcd", 0, 0}, {L"efg", 0, 0}}, {40, 42}},
        {"a line exactly as wide as the spot fits", L"abcde fg", 50, true, {}, {{L"abcde", 0, 0}, {L"fg", 0, 0}},
         {50, 42}},
        {"a closing line break adds no empty line", L"ab\n", 100, true, {}, {{L"ab", 0, 0}}, {20, 20}},
        {"empty paragraphs keep their place", L"a\n\nb", 100, true, {0, 5},
         {{L"a", 0, 0}, {L"", 0, 5}, {L"b", 0, 5}}, {10, 74}},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextSpot spot;
        spot.set_font(std::make_shared<FakeFont>());
        // The height stays 0 although the extents are larger: lines are laid out by the width
        // alone and are not dropped for lack of height.
        spot.set_dimensions({c.width, 0});
        spot.set_break_words(c.break_words);
        spot.set_indent(c.indent);
        spot.set_text(c.text);
        std::vector<LaidOut> lines;
        for (int i = 0; i < spot.line_count(); ++i)
            lines.push_back({spot.line_text(i), spot.line_position(i).x, spot.line_position(i).y});
        EXPECT_EQ(c.lines, lines);
        EXPECT_EQ(c.extent, spot.text_extent());
    }
}

TEST(TextSpotLayout, is_dropped_by_a_new_width_font_or_text_and_answers_without_a_font)
{
    TextSpot spot;
    spot.set_dimensions({50, 0});
    spot.set_text(L"abc defg");
    // Without a font nothing can be measured, so there are no lines and the extent is empty; a
    // line index outside the range, negative ones included, gives an empty answer.
    EXPECT_EQ(0, spot.line_count());
    EXPECT_EQ((korvo::math::Dimensions2<int>{0, 0}), spot.text_extent());
    EXPECT_EQ(L"", spot.line_text(3));
    EXPECT_EQ((Point2<int>{0, 0}), spot.line_position(-1));

    spot.set_font(std::make_shared<FakeFont>());
    // Asking for the count between the changes matters: each answer leaves a finished layout
    // behind, and the next change must drop it. "abc defg" is 30 + 5 + 40 = 75 wide, too much for
    // 50 but not for 200.
    EXPECT_EQ(2, spot.line_count());
    spot.set_dimensions({200, 0});
    EXPECT_EQ(1, spot.line_count());
    spot.set_text(L"a\nb\nc");
    EXPECT_EQ(3, spot.line_count());
    // Replaces the 200 by 0 set before with the extent: one letter wide, and 20 + 2 * 22 = 64
    // high.
    spot.fit_size();
    EXPECT_EQ((korvo::math::Dimensions2<int>{10, 64}), spot.dimensions());
}

TEST(TextSpotLayout, measures_each_line_once_and_no_prefix_again)
{
    // A long text of short words: the layout asks the font for whole-string widths only
    // once per line (for the extent), never per character.
    std::wstring text;
    for (int i = 0; i < 400; ++i)
        text += L"abcd ";
    // The test keeps its own pointer to the font, because the spot's calls are counted in the font
    // object.
    auto font = std::make_shared<FakeFont>();
    TextSpot spot;
    spot.set_font(font);
    spot.set_dimensions({200, 0});
    spot.set_text(text);
    const int lines = spot.line_count();
    // Four words with their spaces take 180 of the 200 pixels and a fifth would end at 220. The
    // space after the last word must not open another line.
    EXPECT_EQ(100, lines); // 45 pixels a word with its space: four words to a line
    // Equality also rules out a second layout of the same text, which would double the count.
    EXPECT_EQ(lines, font->string_width_calls);
}

TEST(TextSpotText, unfolds_escapes_shows_it_whole_and_reports_changes)
{
    TextSpot spot;
    int changes = 0;
    spot.set_on_text_changed([&] { ++changes; });
    // Unfolding turns the tab into four spaces, each quote entity into one character and the break
    // into a line feed. The held text is then 15 characters long, and the shown count is taken
    // from that, not from the longer stored form.
    spot.set_text(L"say\\t&quot;hi&quot;\\nbye");
    EXPECT_EQ(L"say    \"hi\"\nbye", spot.text());
    EXPECT_EQ(int(spot.text().size()), spot.shown_chars());
    EXPECT_EQ(1, changes);
    // A count other than the full length, so that a reset caused by the next call would be seen.
    spot.set_shown_chars(2);
    // The comparison is made with the unfolded text, so the unfolded form counts as unchanged
    // although it is not the string given first.
    spot.set_text(L"say    \"hi\"\nbye"); // the text it holds: nothing
    EXPECT_EQ(2, spot.shown_chars());
    EXPECT_EQ(1, changes);
}

// A string as the font was asked to draw it, in the coordinates of the target: the translation of
// the drawing context is already added.
struct DrawnAt {
    std::wstring text;
    int x, y;
    bool operator==(const DrawnAt&) const = default;
};

std::ostream& operator<<(std::ostream& out, const DrawnAt& d)
{
    return out << '"' << std::string(d.text.begin(), d.text.end()) << "\" at " << d.x << "," << d.y;
}

TEST(TextSpotDrawing, aligns_lines_and_the_block_in_the_translated_spot)
{
    struct Case {
        const char* name;
        // Each alignment runs from 0 for left or top through 1 for the centre to 2 for right or
        // bottom. The block's alignment counts only while the lines are at 0.
        int line, block, vertical;
        std::vector<DrawnAt> drawn;
    };
    // Lines "ab" (20) and "abcd" (40) in an 80 by 60 spot at (100, 50), drawn
    // through a context translated by (3, 4); the extent is 40 by 42.
    const std::vector<Case> cases = {
        {"left, top", 0, 0, 0, {{L"ab", 103, 70}, {L"abcd", 103, 92}}},
        {"block centred", 0, 1, 0, {{L"ab", 123, 70}, {L"abcd", 123, 92}}},
        {"block right", 0, 2, 0, {{L"ab", 143, 70}, {L"abcd", 143, 92}}},
        {"lines centred, the block's alignment unused", 1, 2, 0, {{L"ab", 133, 70}, {L"abcd", 123, 92}}},
        {"lines right", 2, 0, 0, {{L"ab", 163, 70}, {L"abcd", 143, 92}}},
        {"vertically centred", 0, 0, 1, {{L"ab", 103, 79}, {L"abcd", 103, 101}}},
        {"bottom", 0, 0, 2, {{L"ab", 103, 88}, {L"abcd", 103, 110}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto font = std::make_shared<FakeFont>();
        TextSpot spot;
        spot.set_font(font);
        spot.set_rect({100, 50}, {80, 60});
        spot.set_line_alignment(c.line);
        spot.set_horizontal_alignment(c.block);
        spot.set_vertical_alignment(c.vertical);
        spot.set_text(L"ab\nabcd");
        fw::Graphics g;
        g.Translate(3, 4);
        spot.draw(g);
        std::vector<DrawnAt> drawn;
        for (const auto& d : font->drawn) {
            drawn.push_back({d.text, d.x, d.y});
            // The clip moves with the translation and is one pixel larger each way than the 80 by
            // 60 spot.
            EXPECT_EQ((fw::Rect{103, 54, 81, 61}), d.clip);
        }
        EXPECT_EQ(c.drawn, drawn);
    }
}

TEST(TextSpotDrawing, the_typewriter_draws_shown_letters_whole_and_the_next_ones_faded)
{
    // The faded colour differs in its alpha alone: 200 times the 0.5 passed to set_fading_char
    // gives 100.
    const fw::Color full{10, 20, 30, 200}, faded{10, 20, 30, 100};
    struct Drawn {
        std::wstring text;
        int x, y;
        fw::Color color;
        bool operator==(const Drawn&) const = default;
    };
    struct Case {
        const char* name;
        std::wstring text;
        int shown, fading;
        std::vector<Drawn> drawn;
    };
    // The counts are of letters, and the line break between "ab" and "cde" uses up none: 5 is
    // everything, and with 1 shown and 2 fading the group is b and c, drawn as two pieces because
    // they lie on different lines. The V in "AVx" starts at 7, not 10, since its kerning with the
    // whole A before it still applies.
    const std::vector<Case> cases = {
        {"everything shown", L"ab\ncde", 5, 0, {{L"ab", 0, 16, full}, {L"cde", 0, 38, full}}},
        {"nothing shown, nothing fading", L"ab\ncde", 0, 0, {}},
        {"a negative count draws nothing", L"ab\ncde", -1, 3, {}},
        {"the fading group runs on to the next line", L"ab\ncde", 1, 2,
         {{L"a", 0, 16, full}, {L"b", 10, 16, faded}, {L"c", 0, 38, faded}}},
        {"a whole line shown, the group starts the next", L"ab\ncde", 2, 2,
         {{L"ab", 0, 16, full}, {L"cd", 0, 38, faded}}},
        {"only fading letters", L"abc", 0, 2, {{L"ab", 0, 16, faded}}},
        {"the faded letter starts at its kerned place", L"AVx", 1, 1, {{L"A", 0, 16, full}, {L"V", 7, 16, faded}}},
        {"more shown than there is", L"ab", 50, 4, {{L"ab", 0, 16, full}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto font = std::make_shared<FakeFont>();
        TextSpot spot;
        spot.set_font(font);
        spot.set_color(full);
        spot.set_dimensions({100, 100});
        spot.set_text(c.text);
        // Has to follow set_text, which shows the whole of a new text and would overwrite the
        // count.
        spot.set_shown_chars(c.shown);
        spot.set_fading_char(c.fading, 0.5f);
        fw::Graphics g;
        spot.draw(g);
        std::vector<Drawn> drawn;
        for (const auto& d : font->drawn)
            drawn.push_back({d.text, d.x, d.y, d.color});
        // Drawn has no output operator, so the sizes are compared first to give a readable number
        // when the pieces differ.
        EXPECT_EQ(c.drawn.size(), drawn.size());
        EXPECT_TRUE(c.drawn == drawn);
    }
}

TEST(TextSpotDrawing, draws_nothing_hidden_or_without_text_or_font)
{
    auto font = std::make_shared<FakeFont>();
    fw::Graphics g;
    TextSpot spot;
    spot.set_dimensions({100, 100});
    spot.set_text(L"abc");
    spot.draw(g); // no font
    spot.set_font(font);
    spot.hide();
    spot.draw(g);
    EXPECT_TRUE(font->drawn.empty());
    spot.set_visible(true);
    // The same spot draws once it has a font and is visible, which shows that the empty result
    // above came from those two conditions and not from the setup.
    spot.draw(g);
    EXPECT_EQ(1u, font->drawn.size());
}

// Columns of a memory image that hold any text pixel.
std::vector<int> inked_columns(fw::MemoryImage& image)
{
    std::vector<int> columns;
    for (int x = 0; x < image.GetWidth(); ++x)
        for (int y = 0; y < image.GetHeight(); ++y)
            if (image.GetPixel(x, y) >> 24) {
                // One pixel with any alpha, the top byte of its value, is enough. Leaving the
                // inner loop lists each column once and in rising order, so the first and last
                // entries bound the drawn text.
                columns.push_back(x);
                break;
            }
    return columns;
}

TEST(StringSpot, renders_once_with_a_margin_and_clips_a_narrow_spot_on_the_right)
{
    auto font = std::make_shared<FakeFont>();
    StringSpot spot;
    EXPECT_EQ((korvo::math::Dimensions2<int>{0, 0}), spot.text_size());
    spot.set_font(font);
    spot.set_text(L"abc");
    spot.set_color(fw::Color(255, 0, 0));
    // Three letters make 30, and a margin of 10 on each side makes 50.
    EXPECT_EQ((korvo::math::Dimensions2<int>{50, 20}), spot.text_size());

    struct Case {
        const char* name;
        // The left edge of the rendering, or the middle of its visible part when the spot is
        // centred.
        int x, width;
        bool centered;
        int first, last; // inked columns of the target
    };
    // Letters are 8-pixel boxes every 10 pixels, 10 pixels into the rendering.
    const std::vector<Case> cases = {
        {"wide: the whole text, its last letter too", 5, 100, false, 15, 42},
        {"narrow: cut at the spot's width", 5, 25, false, 15, 29},
        {"centred: x is the middle of the rendering", 30, 100, true, 15, 42},
        {"centred and narrow: the middle of what is shown", 30, 24, true, 28, 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fw::MemoryImage target(120, 40);
        // Moving, narrowing and centring the spot must all leave its rendering valid, as the count
        // of font calls after the loop requires.
        spot.set_rect({c.x, 3}, {c.width, 20});
        spot.set_centered(c.centered);
        fw::Graphics g(&target);
        spot.draw(g);
        const std::vector<int> columns = inked_columns(target);
        // Must stop here when nothing was drawn, because front() and back() need a vector that is
        // not empty.
        ASSERT_FALSE(columns.empty());
        EXPECT_EQ(c.first, columns.front());
        EXPECT_EQ(c.last, columns.back());
    }
    // One rendering for all three drawings; a new colour renders again.
    EXPECT_EQ(1u, font->drawn.size());
    // Setting the colour it already has keeps the rendering. A different one drops it at once, and
    // the pointer is null straight after the call, before any drawing.
    spot.set_color(fw::Color(255, 0, 0));
    EXPECT_NE(nullptr, spot.rendering());
    spot.set_color(fw::Color(0, 255, 0));
    EXPECT_EQ(nullptr, spot.rendering());
}

} // namespace

// The edit widget's caret places under the pointer: the nearest place between characters
// for any point, found in one pass over the text whatever its length.
#include "framework/edit_widget.h"
#include "framework/font.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Advances in quarter pixels that differ by character, with a kerned pair ("AV" closes
// up): a prefix's width is its rounded-down sum, as the font contract has it.
class QuarterPixelFont : public fw::Font {
public:
    int ascent() const override { return 10; }
    int descent() const override { return 3; }
    int height() const override { return 13; }
    int string_width(std::wstring_view text) const override
    {
        measured += text.size();
        std::int64_t units = 0;
        wchar_t previous = 0;
        for (wchar_t c : text) {
            units += quarter_advance(c, previous);
            previous = c;
        }
        return units_to_width(units);
    }
    int char_width(wchar_t c) const override { return units_to_width(quarter_advance(c, 0)); }
    int char_width_kern(wchar_t c, wchar_t previous) const override
    {
        return units_to_width(quarter_advance(c, previous));
    }
    std::int64_t advance_units(wchar_t c, wchar_t previous) const override
    {
        ++measured;
        return quarter_advance(c, previous);
    }
    int units_to_width(std::int64_t units) const override { return int(units / 4); }
    void DrawString(fw::Graphics*, int, int, std::wstring_view, const fw::Color&, const fw::Rect&) override {}

    mutable std::size_t measured = 0; // characters measured, by either way

private:
    static std::int64_t quarter_advance(wchar_t c, wchar_t previous)
    {
        const std::int64_t own = 12 + std::int64_t(std::uint32_t(c) % 13);
        return previous == L'A' && c == L'V' ? own - 9 : own;
    }
};

// The nearest caret place by each prefix measured on its own; the first of equals.
int nearest_place(const fw::EditWidget& edit, int x)
{
    int best = 0;
    for (int i = 1; i <= int(edit.GetText().size()); ++i)
        if (std::abs(x - edit.x_of(i)) < std::abs(x - edit.x_of(best)))
            best = i;
    return best;
}

struct PlacesCase {
    const char* what;
    const char* utf8;
    int width; // the widget's: a narrow one scrolls its text to the caret at the end
};

TEST(EditWidgetPlaces, EveryPointFindsTheNearestPlaceBetweenCharacters)
{
    const PlacesCase cases[] = {
        {"no text", "", 200},
        {"one character", "x", 200},
        {"a kerned pair among plain letters", "AVAVA wave", 200},
        {"Cyrillic and accents from UTF-8", "Привет, Zoë — café", 400},
        {"characters past the 16-bit range", "a😀b𝄞c", 200},
        {"a text scrolled off at the left", "the quick brown fox jumps over the lazy dog", 60},
    };
    auto font = std::make_shared<QuarterPixelFont>();
    for (const PlacesCase& c : cases) {
        SCOPED_TRACE(c.what);
        fw::EditWidget edit(1, nullptr);
        edit.Resize(0, 0, c.width, 20);
        edit.SetFont(font);
        edit.set_text_utf8(c.utf8);
        const int n = int(edit.GetText().size());
        std::vector<int> points = {-1000, edit.x_of(0) - 1, edit.x_of(n) + 1, edit.x_of(n) + 1000};
        for (int i = 0; i <= n; ++i) {
            const int x = edit.x_of(i);
            const int next = i < n ? edit.x_of(i + 1) : x + 10;
            // The place itself, either side of it, and either side of the middle to the next.
            for (int p : {x, x - 1, x + 1, (x + next) / 2, (x + next) / 2 + 1})
                points.push_back(p);
        }
        for (int x : points)
            EXPECT_EQ(nearest_place(edit, x), edit.index_at(x)) << "at x " << x;
        EXPECT_EQ(n, edit.index_at(edit.x_of(n) + 1000)) << "a point past the end goes to the end";
        EXPECT_EQ(0, edit.index_at(-1000)) << "a point before the start goes to the start";
    }
}

TEST(EditWidgetPlaces, ALongTextIsMeasuredOnceNotOncePerPrefix)
{
    constexpr std::size_t length = 2000;
    auto font = std::make_shared<QuarterPixelFont>();
    fw::EditWidget edit(1, nullptr);
    edit.Resize(0, 0, 300, 20);
    edit.SetFont(font);
    edit.SetText(std::wstring(length, L'm'), false);
    const int far_right = edit.x_of(int(length)) + 5;
    font->measured = 0;
    EXPECT_EQ(int(length), edit.index_at(far_right));
    // Each prefix measured afresh would be about length * length / 2 characters.
    EXPECT_LE(font->measured, 3 * length);
}

} // namespace

// The framework list's line lookup: a point above, below or past its lines names no line,
// so a click there selects nothing and a move there highlights nothing.
#include "framework/list_widget.h"

#include "framework/font.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Gives a list a font exactly 10 pixels high, so the line under any y can be worked out by hand,
// then checks that line_at, the highlight, the selection and the reported clicks agree. Each case
// builds a fresh list 25 pixels tall, scrolls it, and sends one move and one press at the same
// point.
class TenPixelFont : public fw::Font {
public:
    int ascent() const override { return 8; }
    int descent() const override { return 2; }
    int height() const override { return 10; }
    int string_width(std::wstring_view text) const override { return int(text.size()) * 6; }
    int char_width(wchar_t) const override { return 6; }
    int char_width_kern(wchar_t, wchar_t) const override { return 6; }
    void DrawString(fw::Graphics*, int, int, std::wstring_view, const fw::Color&, const fw::Rect&) override {}
};

struct Clicks : fw::ListListener {
    // Keeps every reported line in order, so a missing or repeated click shows up.
    void ListClicked(int, int line, int) override { lines.push_back(line); }
    std::vector<int> lines;
};

TEST(ListWidget, PointsOutsideTheLinesNameNoLine)
{
    const struct {
        int lines;
        double position;
        int y;
        int line;
    } cases[] = {
        {5, 0, -1, -1},  {5, 0, 0, 0},   {5, 0, 9, 0},     {5, 0, 10, 1},   {5, 0, 24, 2},
        {5, 0, 25, -1},  {5, 0, 400, -1}, {5, 2.5, 0, 2},  {5, 2.5, 4, 2},  {5, 2.5, 5, 3},
        {5, 2.5, 24, 4}, {2, 0, 19, 1},  {2, 0, 20, -1},   {0, 0, 0, -1},
    };
    for (const auto& c : cases) {
        Clicks clicks;
        fw::ListWidget list(1, std::make_shared<TenPixelFont>(), &clicks);
        list.Resize(0, 0, 100, 25);
        for (int i = 0; i < c.lines; ++i)
            list.AddLine(L"line " + std::to_wstring(i), false);
        list.set_position(c.position);
        // The expected lines hold only if the list accepted the position unchanged.
        ASSERT_EQ(c.position, list.position());
        const std::string where = std::to_string(c.lines) + " lines from " + std::to_string(c.position) + ", y " +
                                  std::to_string(c.y);
        EXPECT_EQ(c.line, list.line_at(c.y)) << where;

        if (c.lines > 0)
            list.SetSelect(0);
        list.MouseMove(10, c.y);
        EXPECT_EQ(c.line, list.hilited()) << where;
        list.MouseDown(10, c.y, 1);
        EXPECT_EQ(c.line >= 0 ? c.line : (c.lines > 0 ? 0 : -1), list.selected()) << where << ": the selection stays";
        EXPECT_EQ(c.line >= 0 ? std::vector<int>{c.line} : std::vector<int>{}, clicks.lines) << where;
    }
}

} // namespace

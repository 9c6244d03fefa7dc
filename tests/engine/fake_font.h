#pragma once
// A font of fixed metrics for the text tests: letters 10 pixels wide, a space 5,
// 'V' after 'A' kerned by -3; height 20, ascent 16, 2 pixels between lines. Every
// drawn string is written down, and each letter paints a box (its advance less 2,
// the font's height above the baseline less the descent) in the given colour within
// the clip, so drawings into memory images show where text landed.
#include "framework/font.h"
#include "framework/graphics.h"

#include <string>
#include <vector>

namespace korvo::test {

class FakeFont : public fw::Font {
public:
    struct Drawn {
        std::wstring text;
        int x = 0, y = 0;
        fw::Color color;
        fw::Rect clip;
    };

    int ascent() const override { return 16; }
    int descent() const override { return 4; }
    int height() const override { return 20; }
    int line_spacing_offset() const override { return 2; }
    int char_width(wchar_t c) const override { return c == L' ' ? 5 : 10; }
    int char_width_kern(wchar_t c, wchar_t previous) const override
    {
        return char_width(c) + (previous == L'A' && c == L'V' ? -3 : 0);
    }
    int string_width(std::wstring_view text) const override
    {
        int width = 0;
        wchar_t previous = 0;
        for (wchar_t c : text) {
            width += char_width_kern(c, previous);
            previous = c;
        }
        ++string_width_calls;
        return width;
    }
    void DrawString(fw::Graphics* g, int x, int y, std::wstring_view text, const fw::Color& color,
                    const fw::Rect& clip) override
    {
        drawn.push_back({std::wstring(text), x, y, color, clip});
        if (!g || !g->destination)
            return;
        fw::DrawState state = g->draw_state();
        state.color = color;
        state.clip = clip;
        int pen = x;
        wchar_t previous = 0;
        for (wchar_t c : text) {
            pen += char_width_kern(c, previous) - char_width(c);
            if (c != L' ')
                g->destination->FillRect(fw::Rect{pen, y - ascent(), char_width(c) - 2, height() - descent()}, state);
            pen += char_width(c);
            previous = c;
        }
    }

    std::vector<Drawn> drawn;
    mutable int string_width_calls = 0;
};

} // namespace korvo::test

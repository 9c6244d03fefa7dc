#pragma once
// The base of every framework font: metrics, widths and drawing a wide string
// at (x, baseline y) on a drawing context. Held by shared handles.
#include "imaging/images/color.h"
#include "imaging/images/image.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace fw {

class Graphics;

class Font {
public:
    virtual ~Font() = default;
    virtual int32_t memory_size() const { return int32_t(sizeof(*this)); }
    virtual int ascent() const = 0;
    virtual int ascent_padding() const { return 0; }
    virtual int descent() const = 0;
    virtual int height() const = 0;
    virtual int line_spacing_offset() const { return 0; }
    virtual int line_spacing() const { return height() + line_spacing_offset(); }
    virtual int string_width(std::wstring_view text) const = 0;
    virtual int char_width(wchar_t c) const = 0;
    // Whether the font draws the character (a font of the system's faces draws them all).
    virtual bool has_char(wchar_t c) const { return true; }
    // The advance of c when it follows previous, kerning included.
    virtual int char_width_kern(wchar_t c, wchar_t previous) const = 0;
    // A text's width grown one character at a time, so that a layout measuring every
    // prefix of a line stays linear: the sum of advance_units over the characters
    // (each after the one before it, the first after 0), turned into pixels by
    // units_to_width, is the text's string_width.
    virtual int64_t advance_units(wchar_t c, wchar_t previous) const { return char_width_kern(c, previous); }
    virtual int units_to_width(int64_t units) const { return int(units); }
    virtual void DrawString(Graphics* g, int x, int y, std::wstring_view text, const Color& color,
                            const Rect& clip) = 0;
};

using FontPtr = std::shared_ptr<Font>;

} // namespace fw

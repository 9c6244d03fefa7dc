#pragma once
// Spots that show text.
//
// StringSpot: one line rendered once into a cached image (10 pixels of margin on
// each side), redrawn only when its text, font or colour change; it may be centred
// on its x and rotated.
//
// TextSpot: text laid out in lines inside the spot's width — words wrap at spaces,
// a word wider than the spot is split where it overflows (unless breaking words is
// off), "\n" starts a paragraph (indent.x to its right, indent.y above it). Lines
// are aligned each on its own or as one block, the block vertically; the typewriter
// draws only the first shown characters and the next fading ones at a lowered
// alpha (the owner sets both every frame). Set texts unfold the escapes "\n" (the
// two characters), "&quot;" and "\t" (four spaces).
//
//   TextSpot text;
//   text.set_font(font);
//   text.set_rect({0, 0}, {200, 0});
//   text.set_text(L"Find the hidden objects\nbefore time runs out");
//   text.fit_size();                  // as high as its wrapped lines
//
// Laying out is linear in the text: each line's width grows one character at a
// time (Font::advance_units), so no prefix is measured twice.
#include "imaging/images/color.h"
#include "engine/gui/basic_spot.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fw {
class Font;
class MemoryImage;
} // namespace fw

namespace korvo::engine {

class StringSpot : public BasicSpot {
public:
    StringSpot();
    ~StringSpot() override;
    StringSpot(const StringSpot&) = delete;
    StringSpot& operator=(const StringSpot&) = delete;

    void set_text(const std::wstring& text);
    const std::wstring& text() const { return m_text; }
    void set_font(std::shared_ptr<fw::Font> font);
    const std::shared_ptr<fw::Font>& font() const { return m_font; }
    void set_color(const fw::Color& color);
    const fw::Color& color() const { return m_color; }
    // (string width + 20, font height); (0, 0) without text or font.
    const korvo::math::Dimensions2<int>& text_size() const { return m_text_size; }
    // Centred: the spot's x is the middle of the text.
    void set_centered(bool centered) { m_centered = centered; }
    bool is_centered() const { return m_centered; }
    // Radians about the rendering's centre.
    void set_rotation(float radians) { m_rotation = radians; }
    float rotation() const { return m_rotation; }
    // The cached rendering; none until drawn and after a change.
    const fw::MemoryImage* rendering() const { return m_rendering.get(); }

    void on_draw(fw::Graphics& graphics) override;

private:
    void remeasure();

    std::wstring m_text;
    std::shared_ptr<fw::Font> m_font;
    fw::Color m_color{0, 0, 0, 255};
    bool m_centered = false;
    float m_rotation = 0;
    std::unique_ptr<fw::MemoryImage> m_rendering;
    korvo::math::Dimensions2<int> m_text_size;
};

class TextSpot : public BasicSpot {
public:
    // Line and block alignment.
    enum { align_left = 0, align_center = 1, align_right = 2 };
    // Vertical alignment.
    enum { align_top = 0, align_middle = 1, align_bottom = 2 };

    struct Line {
        std::wstring text;
        int x_offset = 0; // the paragraph's indent on its first line
        int y_extra = 0;  // the space above a paragraph after a line break
    };

    TextSpot();
    ~TextSpot() override;

    // Unfolds the escapes, shows the whole text and calls the on-text-changed function;
    // nothing when the text is the one set.
    void set_text(const std::wstring& text);
    const std::wstring& text() const { return m_text; }
    void set_font(std::shared_ptr<fw::Font> font);
    const std::shared_ptr<fw::Font>& font() const { return m_font; }
    void set_color(const fw::Color& color);
    const fw::Color& color() const { return m_color; }

    // align_left: the block's alignment applies; align_center or align_right: each line's own.
    void set_line_alignment(int alignment) { m_line_alignment = alignment; }
    int line_alignment() const { return m_line_alignment; }
    void set_horizontal_alignment(int alignment) { m_block_alignment = alignment; }
    void set_vertical_alignment(int alignment) { m_vertical_alignment = alignment; }
    // These two take effect at the next layout.
    void set_break_words(bool on) { m_break_words = on; }
    bool break_words() const { return m_break_words; }
    void set_indent(const korvo::math::Point2<int>& indent) { m_indent = indent; }
    const korvo::math::Point2<int>& indent() const { return m_indent; }

    // ---- the typewriter (the owner advances it) ----
    void set_shown_chars(int count) { m_shown_chars = count; }
    int shown_chars() const { return m_shown_chars; }
    // The next count characters after the shown ones, their alpha scaled by fraction.
    void set_fading_char(int count, float fraction)
    {
        m_fading_chars = count;
        m_fading_alpha = fraction;
    }
    int fading_chars() const { return m_fading_chars; }
    float fading_alpha() const { return m_fading_alpha; }

    void set_on_text_changed(std::function<void()> callback) { m_on_text_changed = std::move(callback); }

    // The laid-out size (laying out when needed); (0, 0) without a font.
    korvo::math::Dimensions2<int> text_extent();
    // The spot takes the laid-out size.
    void fit_size();
    int line_count();
    // Empty for an index out of range.
    std::wstring line_text(int index);
    // (x offset, y extra); (0, 0) for an index out of range.
    korvo::math::Point2<int> line_position(int index);
    // Where a line of this text starts, alignment applied, in the spot's coordinates.
    int line_x(const std::wstring& line) const;

    void on_draw(fw::Graphics& graphics) override;
    void on_dimensions_changed() override { m_lines.clear(); }

private:
    void layout();
    void add_line(std::size_t begin, std::size_t end, int x_offset, int y_extra);

    std::wstring m_text;
    std::shared_ptr<fw::Font> m_font;
    fw::Color m_color{0, 0, 0, 255};
    int m_line_alignment = align_left;
    int m_block_alignment = align_left;
    int m_vertical_alignment = align_top;
    int m_shown_chars = 0;
    int m_fading_chars = 0;
    float m_fading_alpha = 0.5f;
    korvo::math::Dimensions2<int> m_extent;
    bool m_break_words = true;
    korvo::math::Point2<int> m_indent;
    std::function<void()> m_on_text_changed;
    std::vector<Line> m_lines; // empty: not laid out
};

} // namespace korvo::engine

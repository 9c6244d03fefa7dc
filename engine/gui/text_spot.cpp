// Single-line and laid-out text spots.
#include "engine/gui/text_spot.h"

#include "framework/font.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "k/profiler.h"

#include <algorithm>
#include <cstdint>

namespace korvo::engine {

namespace {

// Every occurrence of from becomes to, left to right.
void replace_all(std::wstring& text, std::wstring_view from, std::wstring_view to)
{
    // The search goes on behind each replaced occurrence in the source, so a replacement is not
    // searched again. The pattern must not be empty, as the position would then stop advancing.
    std::size_t at = text.find(from);
    if (at == std::wstring::npos)
        return;
    std::wstring out;
    out.reserve(text.size());
    std::size_t done = 0;
    for (; at != std::wstring::npos; at = text.find(from, done)) {
        out.append(text, done, at - done);
        out.append(to);
        done = at + from.size();
    }
    out.append(text, done, std::wstring::npos);
    text.swap(out);
}

} // namespace

// ---- StringSpot ----

StringSpot::StringSpot() = default;
// Defined here, where fw::MemoryImage is a complete type: the unique_ptr to the rendering needs
// that to delete it, and the header only declares the class.
StringSpot::~StringSpot() = default;

// Text and font both decide the size, so either change drops the cached image and measures again.
// A string 80 pixels wide in a font 16 high gives (100, 16).
void StringSpot::remeasure()
{
    m_rendering.reset();
    if (m_text.empty() || !m_font)
        m_text_size = {0, 0};
    else
        m_text_size = {m_font->string_width(m_text) + 20, m_font->height()};
}

void StringSpot::set_text(const std::wstring& text)
{
    if (text == m_text)
        return;
    m_text = text;
    remeasure();
}

void StringSpot::set_font(std::shared_ptr<fw::Font> font)
{
    if (font == m_font)
        return;
    m_font = std::move(font);
    remeasure();
}

void StringSpot::set_color(const fw::Color& color)
{
    if (color == m_color)
        return;
    m_color = color;
    // A colour leaves the measured size valid; only the pixels have to be drawn again.
    m_rendering.reset();
}

void StringSpot::on_draw(fw::Graphics& graphics)
{
    if (m_text.empty() || !m_font)
        return;
    // Rendered at the first draw after a change, so several setters in a row cost one rendering.
    if (!m_rendering) {
        m_rendering = std::make_unique<fw::MemoryImage>(m_text_size.x, m_text_size.y);
        fw::Graphics into(m_rendering.get());
        // The clip is the whole rendering: the text starts 10 pixels in, so a clip of
        // only the string's width would cut off its last 10 pixels.
        m_font->DrawString(&into, 10, m_font->ascent(), m_text, m_color, fw::Rect{0, 0, m_text_size.x, m_text_size.y});
    }
    // The rendering is cut at the spot's width, and centring goes by what is left of it. With a
    // rendering of 100 in a spot 60 wide at x 200, w is 60 and a centred text starts at 170.
    const int w = std::min(dimensions().x, m_rendering->GetWidth());
    const fw::Rect source{0, 0, w, m_rendering->GetHeight()};
    const int x = position().x - (m_centered ? w / 2 : 0);
    if (m_rotation != 0)
        graphics.DrawImageRotated(m_rendering.get(), float(x), float(position().y), m_rotation,
                                  float(m_rendering->GetWidth()) / 2, float(m_rendering->GetHeight()) / 2);
    else
        graphics.DrawImage(m_rendering.get(), float(x), float(position().y), source);
}

// ---- TextSpot ----

TextSpot::TextSpot() = default;
TextSpot::~TextSpot() = default;

void TextSpot::set_text(const std::wstring& text)
{
    if (text == m_text)
        return;
    m_text = text;
    replace_all(m_text, L"\\n", L"\n");
    replace_all(m_text, L"&quot;", L"\"");
    replace_all(m_text, L"\\t", L"    ");
    m_lines.clear();
    // Counted after unfolding, which changes the length: the four characters a\tb become six. The
    // count covers the whole text, so it stays fully visible until the owner lowers it.
    m_shown_chars = int(m_text.size());
    // Called last, so the function finds the new text in place and may set its own shown count
    // over the full one.
    if (m_on_text_changed)
        m_on_text_changed();
}

void TextSpot::set_font(std::shared_ptr<fw::Font> font)
{
    m_font = std::move(font);
    m_lines.clear();
}

void TextSpot::set_color(const fw::Color& color)
{
    korvo::ProfileScope scope("TextSpotProp::set_color");
    // The lines are kept, since layout does not depend on the colour.
    m_color = color;
}

void TextSpot::add_line(std::size_t begin, std::size_t end, int x_offset, int y_extra)
{
    m_lines.push_back(Line{m_text.substr(begin, end - begin), x_offset, y_extra});
}

// Lines break at the last space before the character that overflows the width (the
// space belongs to neither line), or at that character itself when the line has no
// space and words may break. The running width of the line grows by one character's
// advance per step; after a break at a space only the word carried to the next line
// is measured again, and it holds no space, so no character is measured more than
// twice.
void TextSpot::layout()
{
    // Lines and extent are reset together, before the font check: without a font the extent reads
    // (0, 0), and the empty line list makes the next query try again.
    m_lines.clear();
    m_extent = {0, 0};
    if (!m_font)
        return;
    const fw::Font& font = *m_font;
    const std::wstring& text = m_text;
    const std::size_t n = text.size();
    const int width = dimensions().x;
    constexpr std::size_t none = std::wstring::npos;

    // The first line gets the indent to its right but no space above; indent.y is applied only
    // after a line break.
    int x_offset = m_indent.x, y_extra = 0;
    std::size_t last_space = none, line_start = 0;
    int64_t units = 0; // of text[line_start, i)
    // Measures a range as the start of a line: its first character is given no predecessor,
    // because the one before it stands on another line.
    auto measure = [&](std::size_t from, std::size_t to) {
        int64_t sum = 0;
        for (std::size_t k = from; k < to; ++k)
            sum += font.advance_units(text[k], k > from ? text[k - 1] : 0);
        return sum;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const wchar_t c = text[i];
        // Noted before the width check, so a space that itself overflows becomes the break and the
        // next line starts empty behind it.
        if (c == L' ')
            last_space = i;
        if (c == L'\n') {
            // An empty paragraph keeps its line: "a\n\nb" gives three lines. "a\n" gives one, as
            // nothing is left after the break.
            add_line(line_start, i, x_offset, y_extra);
            line_start = i + 1;
            x_offset = m_indent.x;
            y_extra = m_indent.y;
            last_space = none;
            units = 0;
            continue;
        }
        const int64_t grown = units + font.advance_units(c, i > line_start ? text[i - 1] : 0);
        // The indent uses up part of the width, and a line that fills the width exactly still
        // fits.
        if (font.units_to_width(grown) + x_offset > width) {
            // With characters 10 wide and a width of 50, "ab cdef" overflows at e (60). The line
            // "ab" is closed, the next starts at c with c, d, e measured as 30, and f brings it to
            // 40.
            if (last_space != none) {
                add_line(line_start, last_space, x_offset, y_extra);
                line_start = last_space + 1;
                last_space = none;
                x_offset = y_extra = 0;
                units = measure(line_start, i + 1);
            } else if (m_break_words) {
                // With the same characters and a width of 30, "abcde" overflows at d: "abc" is
                // closed and d alone starts the next line with its own advance.
                add_line(line_start, i, x_offset, y_extra);
                line_start = i;
                x_offset = y_extra = 0;
                units = font.advance_units(c, 0);
            } else {
                // The line start stays, so the next space, which overflows as well, ends the line
                // there.
                units = grown; // the word runs past the width
            }
        } else {
            units = grown;
            if (i + 1 == n) {
                add_line(line_start, n, x_offset, y_extra);
                // Marks the text as used up, so that the tail below does not add the last line a
                // second time.
                line_start = n;
                x_offset = 0;
            }
        }
    }
    // The rest after a break on the last character, or an overlong last word.
    if (line_start < n)
        add_line(line_start, n, x_offset, y_extra);

    const int spacing = font.line_spacing_offset();
    for (const Line& line : m_lines) {
        m_extent.x = std::max(m_extent.x, line.x_offset + font.string_width(line.text));
        m_extent.y += font.height() + spacing + line.y_extra;
    }
    // Spacing counts only between lines: three lines of height 16 with spacing 4 and no indent
    // give 60 - 4 = 56.
    if (!m_lines.empty())
        m_extent.y -= spacing;
}

korvo::math::Dimensions2<int> TextSpot::text_extent()
{
    if (m_lines.empty())
        layout();
    return m_extent;
}

// The current width is the wrap width and must be set before. Afterwards the spot is as wide as
// its widest line: lines of 150 and 170 in a spot of 200 leave it 170 wide.
void TextSpot::fit_size() { set_dimensions(text_extent()); }

int TextSpot::line_count()
{
    if (m_lines.empty() && !m_text.empty())
        layout();
    return int(m_lines.size());
}

std::wstring TextSpot::line_text(int index)
{
    if (m_lines.empty() && !m_text.empty())
        layout();
    return index >= 0 && index < int(m_lines.size()) ? m_lines[std::size_t(index)].text : std::wstring();
}

korvo::math::Point2<int> TextSpot::line_position(int index)
{
    if (m_lines.empty() && !m_text.empty())
        layout();
    if (index < 0 || index >= int(m_lines.size()))
        return {0, 0};
    const Line& line = m_lines[std::size_t(index)];
    return {line.x_offset, line.y_extra};
}

int TextSpot::line_x(const std::wstring& line) const
{
    // A line alignment other than left wins over the block's. In a width of 200, a line of 60 in a
    // block of 120 starts 70 in when centred itself, 40 in when the block is centred. The block
    // cases read the extent, so the text must be laid out first.
    const int x = position().x, width = dimensions().x;
    if (m_line_alignment == align_center)
        return x + (width - (m_font ? m_font->string_width(line) : 0)) / 2;
    if (m_line_alignment == align_right)
        return x + width - (m_font ? m_font->string_width(line) : 0);
    if (m_block_alignment == align_center)
        return x + (width - m_extent.x) / 2;
    if (m_block_alignment == align_right)
        return x + width - m_extent.x;
    return x;
}

void TextSpot::on_draw(fw::Graphics& graphics)
{
    korvo::ProfileScope scope("TextSpot::on_draw");
    if (m_text.empty() || !m_font)
        return;
    if (m_lines.empty())
        layout();
    fw::Font& font = *m_font;
    const int height = dimensions().y;
    // Text is placed by its baseline, hence the ascent on top of the spot's upper edge.
    int y = position().y + font.ascent();
    if (m_vertical_alignment == align_middle)
        y += (height - m_extent.y) / 2;
    else if (m_vertical_alignment == align_bottom)
        y += height - m_extent.y;

    int shown = m_shown_chars, fading = m_fading_chars;
    fw::Color fading_color = m_color;
    fading_color.m_alpha = int32_t(m_fading_alpha * float(m_color.m_alpha));

    // The font draws in destination pixels: the context's translation goes in by hand.
    const int tx = int(graphics.trans_x), ty = int(graphics.trans_y);
    const fw::Rect clip{position().x + tx, position().y + ty, dimensions().x + 1, height + 1};
    auto draw = [&](std::wstring_view part, int x, const fw::Color& color) {
        if (!part.empty())
            font.DrawString(&graphics, x + tx, y + ty, part, color, clip);
    };

    std::wstring t;
    for (const Line& line : m_lines) {
        if (shown == 0 && fading == 0)
            break;
        t = line.text;
        if (t.find(L'\n') != std::wstring::npos)
            t.erase(std::remove(t.begin(), t.end(), L'\n'), t.end());
        int x = line_x(t) + line.x_offset;
        y += line.y_extra;
        std::wstring_view rest = t;
        // A negative shown count draws nothing, not even the fading characters; only y moves on.
        if (shown < 0) {
            y += font.height() + font.line_spacing_offset();
            continue;
        }
        // The counts run over the laid-out lines, without the spaces and breaks dropped between
        // them. For lines "ab" and "cdef" with 3 shown and 2 fading, "ab" and "c" are drawn full,
        // "de" fading, and f stays hidden.
        if (shown > 0 && std::size_t(shown) >= rest.size()) {
            draw(rest, x, m_color);
            shown -= int(rest.size());
            rest = {};
        } else if (shown > 0) {
            const std::wstring_view head = rest.substr(0, std::size_t(shown));
            draw(head, x, m_color);
            const wchar_t next = rest[head.size()];
            // The kerning between the last shown and the first fading character is added, so the
            // fading part starts where it would stand if the line were drawn in one piece.
            x += font.string_width(head) + font.char_width_kern(next, head.back()) - font.char_width(next);
            rest = rest.substr(head.size());
            shown = 0;
        }
        // A line that was just shown in full leaves nothing here, and the fading characters begin
        // on the next line.
        if (shown == 0 && fading > 0 && !rest.empty()) {
            if (std::size_t(fading) >= rest.size()) {
                draw(rest, x, fading_color);
                fading -= int(rest.size());
            } else {
                draw(rest.substr(0, std::size_t(fading)), x, fading_color);
                fading = 0;
            }
        }
        y += font.height() + font.line_spacing_offset();
    }
}

} // namespace korvo::engine

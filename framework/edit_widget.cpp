// The framework's one-line text input.
#include "framework/edit_widget.h"

#include "framework/font.h"
#include "framework/graphics.h"
#include "framework/tab_order.h"
#include "framework/widget_manager.h"
#include "platform/os/codepage.h"
#include "platform/window/keys.h"
#include "platform/window/window.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace fw {

namespace vk = platform::os::vk;

namespace {

// Updates between two changes of the caret's blink.
constexpr int blink_period = 50;

// Covers the codes below 32, 127 and 0x80 to 0x9F, so tabs and line breaks count too. SetText,
// insert_text and KeyChar all use it, which keeps such characters out of the one-line text.
bool is_control_character(wchar_t c) { return c < 32 || c == 127 || (c >= 0x80 && c < 0xA0); }

} // namespace

EditWidget::EditWidget(int id, EditListener* listener) : m_id(id), m_listener(listener)
{
    m_colors[COLOR_BKG] = Color(255, 255, 255);
    m_colors[COLOR_OUTLINE] = Color(0, 0, 0);
    m_colors[COLOR_TEXT] = Color(0, 0, 0);
    m_colors[COLOR_HILITE] = Color(0, 0, 128);
    m_colors[COLOR_HILITE_TEXT] = Color(255, 255, 255);
}

EditWidget::~EditWidget() = default;

std::wstring EditWidget::utf8_to_text(std::string_view text) { return platform::utf8_to_wide(text); }

// The scroll offset is in pixels of the font, so it has to be worked out again when the font
// changes.
void EditWidget::SetFont(std::shared_ptr<Font> font)
{
    m_font = std::move(font);
    scroll_to_cursor();
    MarkDirty();
}

// Each added font brings its own limit, and a text has to pass them all. A null font is ignored
// and a negative limit does not restrict. Text already in the widget is not measured again.
void EditWidget::AddWidthCheckFont(std::shared_ptr<Font> font, int max_pixels)
{
    if (font)
        m_width_check_fonts.emplace_back(std::move(font), max_pixels);
}

void EditWidget::SetColor(int slot, const Color& color)
{
    if (slot < 0 || slot >= NUM_COLORS)
        return;
    m_colors[slot] = color;
    MarkDirty();
}

// An out-of-range slot reads the nearest valid colour, whereas SetColor ignores such a slot.
const Color& EditWidget::color(int slot) const { return m_colors[std::clamp(slot, 0, NUM_COLORS - 1)]; }

// The one test for length limits, shared by SetText and insert_text. A negative limit means none,
// and the pixel limit is skipped while no font is set.
bool EditWidget::fits(const std::wstring& text) const
{
    if (m_max_chars >= 0 && text.size() > std::size_t(m_max_chars))
        return false;
    if (m_max_pixels >= 0 && m_font && m_font->string_width(text) > m_max_pixels)
        return false;
    for (const auto& [font, limit] : m_width_check_fonts)
        if (limit >= 0 && font->string_width(text) > limit)
            return false;
    return true;
}

// Removes control characters, then drops characters from the end until the rest fits. The
// listener's AllowChar is not asked here, unlike in insert_text. When the caret is not sent to the
// end it keeps its index as far as the new text reaches: index 7 in a text of 4 characters becomes
// 4.
void EditWidget::SetText(const std::wstring& text, bool leave_cursor_at_end)
{
    std::wstring kept = text;
    kept.erase(std::remove_if(kept.begin(), kept.end(), is_control_character), kept.end());
    while (!kept.empty() && !fits(kept))
        kept.pop_back();
    m_string = std::move(kept);
    const int size = int(m_string.size());
    m_cursor = leave_cursor_at_end ? size : std::min(m_cursor, size);
    m_anchor = m_cursor;
    m_scroll_x = 0;
    scroll_to_cursor();
    MarkDirty();
}

// ---- caret and selection ----

void EditWidget::set_cursor(int index, bool extend)
{
    // Clamping here lets callers pass m_cursor - 1 or m_cursor + 1 at the ends of the text.
    // Without extend the anchor follows the caret and the selection is gone; with it the anchor
    // stays and the selection grows or shrinks. The blink restarts so that the caret is visible
    // right after a move.
    m_cursor = std::clamp(index, 0, int(m_string.size()));
    if (!extend)
        m_anchor = m_cursor;
    m_blink_ticks = 0;
    m_show_cursor = true;
    scroll_to_cursor();
    MarkDirty();
}

// The selection runs from the first index up to, but not including, the second. The anchor may lie
// on either side of the caret: anchor 5 and caret 2 give {2, 5}.
std::pair<int, int> EditWidget::selection() const { return {std::min(m_anchor, m_cursor), std::max(m_anchor, m_cursor)}; }

// The caret is set with extend on, or set_cursor would overwrite the anchor just stored.
void EditWidget::select(int anchor, int cursor)
{
    m_anchor = std::clamp(anchor, 0, int(m_string.size()));
    set_cursor(cursor, true);
}

std::wstring EditWidget::selected_text() const
{
    const auto [first, last] = selection();
    return m_string.substr(std::size_t(first), std::size_t(last - first));
}

bool EditWidget::IsPartOfWord(wchar_t c) const
{
    if (c < 0x80)
        return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_';
    // Beyond ASCII: letters of every script, less the spaces and punctuation blocks.
    if (c < 0xC0 || c == 0xD7 || c == 0xF7)
        return false;
    return !(c >= 0x2000 && c <= 0x206F) && !(c >= 0x3000 && c <= 0x303F);
}

// In "ab, cd" index 2 stands just after the b and gives {0, 2}. Index 3 touches no word and gives
// the single character {3, 4}. At the end of a text without a word there the range is empty.
std::pair<int, int> EditWidget::word_at(int index) const
{
    const int size = int(m_string.size());
    index = std::clamp(index, 0, size);
    int first = index, last = index;
    // A click just after a word's last letter still means that word.
    if (last < size && IsPartOfWord(m_string[std::size_t(last)])) {
    } else if (first > 0 && IsPartOfWord(m_string[std::size_t(first - 1)])) {
    } else {
        return {index, std::min(index + 1, size)};
    }
    while (first > 0 && IsPartOfWord(m_string[std::size_t(first - 1)]))
        --first;
    while (last < size && IsPartOfWord(m_string[std::size_t(last)]))
        ++last;
    return {first, last};
}

// ---- editing ----

bool EditWidget::insert_text(std::wstring_view text)
{
    // The new characters replace the selection, or go in at the caret when there is none. Control
    // characters and those the listener refuses are filtered out first, so they do not use up room
    // under the limits.
    const auto [first, last] = selection();
    std::wstring run;
    run.reserve(text.size());
    for (wchar_t c : text)
        if (!is_control_character(c) && (!m_listener || m_listener->AllowChar(m_id, c)))
            run.push_back(c);
    // Both views point into m_string, so it must stay unchanged until with_run has built the new
    // text in a string of its own.
    const std::wstring_view before = std::wstring_view(m_string).substr(0, std::size_t(first));
    const std::wstring_view after = std::wstring_view(m_string).substr(std::size_t(last));
    const auto with_run = [&](std::size_t count) {
        std::wstring result;
        result.reserve(before.size() + count + after.size());
        result.append(before).append(run, 0, count).append(after);
        return result;
    };
    // The longest head of the run that still fits, found by halving (a text that does not
    // fit never fits with more characters), so a long paste is measured a few times
    // instead of once per character.
    std::size_t kept = run.size();
    if (kept > 0 && !fits(with_run(kept))) {
        std::size_t low = 0, high = kept - 1;
        while (low < high) {
            // Rounding up matters: with low and high one apart, rounding down would give low again
            // and the loop would not end. For 10 characters of which 3 fit, the middles tried are
            // 5, 2, 3 and 4, and the search ends at 3.
            const std::size_t middle = low + (high - low + 1) / 2;
            if (fits(with_run(middle)))
                low = middle;
            else
                high = middle - 1;
        }
        kept = low;
    }
    // False means that nothing changed: no character was kept and there was no selection to
    // replace.
    if (kept == 0 && first == last)
        return false;
    m_string = with_run(kept);
    const int at = first + int(kept);
    m_anchor = at;
    set_cursor(at);
    return true;
}

void EditWidget::delete_selection()
{
    if (!has_selection())
        return;
    const auto [first, last] = selection();
    m_string.erase(std::size_t(first), std::size_t(last - first));
    set_cursor(first);
}

// Without a selection the clipboard keeps what it had.
void EditWidget::copy() const
{
    if (has_selection())
        platform::os::set_clipboard_text(platform::wide_to_utf8(selected_text()));
}

void EditWidget::cut()
{
    if (!has_selection())
        return;
    copy();
    delete_selection();
}

void EditWidget::paste()
{
    // The cut at the line break comes before AllowText, so the listener judges the text that would
    // go in. "one\ntwo" is offered as "one", and a text that starts with a line break does
    // nothing. insert_text then still filters character by character and applies the limits.
    std::wstring text = platform::utf8_to_wide(platform::os::clipboard_text());
    // One line only: what follows the first line break stays out.
    text = text.substr(0, text.find_first_of(L"\r\n"));
    if (text.empty())
        return;
    if (m_listener && !m_listener->AllowText(m_id, text))
        return;
    insert_text(text);
}

// ---- geometry of the text ----

int EditWidget::x_of(int index) const
{
    // Turns a caret place into an x in the widget, with the scroll taken off; it is negative for
    // text scrolled far enough to the left. x_of(0) is where the whole string starts, and Draw and
    // index_at both rely on that. Without a font every place is at the same x.
    index = std::clamp(index, 0, int(m_string.size()));
    const int width = m_font ? m_font->string_width(std::wstring_view(m_string).substr(0, std::size_t(index))) : 0;
    return padding - m_scroll_x + width;
}

int EditWidget::index_at(int x) const
{
    // The caret places are walked in one pass of the font's advances, whose running sum
    // gives every prefix's width: measuring each prefix afresh would take time growing
    // with the square of the text's length.
    const int origin = x_of(0);
    int best = 0, best_distance = std::abs(x - origin);
    if (!m_font)
        return best;
    // The sum is kept in font units and converted at each step, so rounding errors do not add up
    // along the text.
    std::int64_t units = 0;
    wchar_t previous = 0;
    for (int i = 1; i <= int(m_string.size()); ++i) {
        const wchar_t c = m_string[std::size_t(i - 1)];
        units += m_font->advance_units(c, previous);
        previous = c;
        // With the origin at 4 and characters 10 wide, the places are 4, 14, 24 and so on. A click
        // at 18 is 4 away from index 1 and 6 from index 2, so it gives 1. On a tie the place
        // further left stays, since the comparison is strict.
        const int distance = std::abs(x - (origin + m_font->units_to_width(units)));
        if (distance < best_distance)
            best = i, best_distance = distance;
    }
    return best;
}

void EditWidget::scroll_to_cursor()
{
    if (!m_font) {
        m_scroll_x = 0;
        return;
    }
    // Moves the text as little as needed to show the caret. With 100 pixels of room and the caret
    // at 130, the scroll becomes 30. If deleting then leaves a text of 110 with the caret at its
    // end, the last step lowers the scroll to 10 to fill the room again.
    const int visible = std::max(0, m_width - 2 * padding);
    const std::wstring_view text(m_string);
    const int caret = m_font->string_width(text.substr(0, std::size_t(m_cursor)));
    const int total = m_font->string_width(text);
    if (caret - m_scroll_x > visible)
        m_scroll_x = caret - visible;
    if (caret < m_scroll_x)
        m_scroll_x = caret;
    // No empty room at the right while text is scrolled off at the left.
    if (total - m_scroll_x < visible)
        m_scroll_x = std::max(0, total - visible);
}

// ---- the widget ----

void EditWidget::Update()
{
    if (!m_has_focus)
        return;
    // The caret changes between shown and hidden every 50 updates while the widget has the focus.
    if (++m_blink_ticks >= blink_period) {
        m_blink_ticks = 0;
        m_show_cursor = !m_show_cursor;
        MarkDirty();
    }
}

void EditWidget::Draw(Graphics* g)
{
    if (m_colors[COLOR_BKG].m_alpha > 0) {
        g->SetColor(m_colors[COLOR_BKG]);
        g->FillRect(0, 0, m_width, m_height);
    }
    if (m_colors[COLOR_OUTLINE].m_alpha > 0) {
        g->SetColor(m_colors[COLOR_OUTLINE]);
        g->DrawRect(0, 0, m_width - 1, m_height - 1);
    }
    if (!m_font)
        return;
    g->PushState();
    // SetClipRect sets the inside of the outline as the clip, and the intersection with the
    // earlier clip keeps the text from showing outside the area the caller allowed.
    const Rect outer = g->clip;
    g->SetClipRect(1, 1, m_width - 2, m_height - 2);
    g->clip = g->clip.intersection(outer);
    g->SetFont(m_font);
    const int top = (m_height - m_font->height()) / 2;
    const int baseline = top + m_font->ascent();
    g->SetColor(m_colors[COLOR_TEXT]);
    g->DrawString(m_string, x_of(0), baseline);
    // The order matters here: the highlight covers the normal text, then the whole string is drawn
    // again from the same origin, so that the selected characters land exactly on their old
    // places. A selection is kept without the focus but not highlighted.
    if (m_has_focus && has_selection()) {
        const auto [first, last] = selection();
        const int left = x_of(first), right = x_of(last);
        g->SetColor(m_colors[COLOR_HILITE]);
        g->FillRect(left, top, right - left, m_font->height());
        // The selected characters again, in their own colour and only inside the highlight.
        const Rect text_clip = g->clip;
        g->SetClipRect(left, top, right - left, m_font->height());
        g->clip = g->clip.intersection(text_clip);
        g->SetColor(m_colors[COLOR_HILITE_TEXT]);
        g->DrawString(m_string, x_of(0), baseline);
        // Back to the wider clip, or the caret at the edge of the selection could be cut off.
        g->clip = text_clip;
    }
    if (m_has_focus && m_show_cursor) {
        g->SetColor(m_colors[COLOR_TEXT]);
        g->FillRect(x_of(m_cursor), top, 1, m_font->height());
    }
    g->PopState();
}

// Modifier keys are known just through the manager, so outside one Shift and Control count as not
// pressed.
bool EditWidget::is_key_down(int key) const
{
    const WidgetManager* manager = widget_manager();
    return manager && manager->is_key_down(key);
}

void EditWidget::MouseDown(int x, int y, int click_code)
{
    if (click_code != 1 && click_code != 2)
        return;
    if (WidgetManager* manager = widget_manager())
        manager->SetFocus(this);
    // Click code 2 selects the word and returns before m_dragging is set, so moving the mouse
    // afterwards does not change that selection.
    if (click_code == 2) {
        const auto [first, last] = word_at(index_at(x));
        select(first, last);
        return;
    }
    // With Shift the old anchor stays and the selection reaches to the click. A drag extends from
    // the same anchor.
    set_cursor(index_at(x), is_key_down(vk::shift));
    m_dragging = true;
}

void EditWidget::MouseDrag(int x, int y)
{
    if (m_dragging)
        set_cursor(index_at(x), true);
}

void EditWidget::MouseUp(int x, int y, int click_code) { m_dragging = false; }

void EditWidget::KeyDown(int key)
{
    // The listener can refuse a key before it has any effect, including Enter, Tab and the
    // clipboard keys.
    if (m_listener && !m_listener->AllowKey(m_id, key))
        return;
    const bool shift = is_key_down(vk::shift), control = is_key_down(vk::control);
    const int size = int(m_string.size());
    // Both word moves end at the start of a word where there is one. In "ab, cd" going left from
    // the end stops at 4 and then at 0, and going right from 0 skips "ab" and the ", " and stops
    // at 4.
    auto word_left = [&] {
        int i = m_cursor;
        while (i > 0 && !IsPartOfWord(m_string[std::size_t(i - 1)]))
            --i;
        while (i > 0 && IsPartOfWord(m_string[std::size_t(i - 1)]))
            --i;
        return i;
    };
    auto word_right = [&] {
        int i = m_cursor;
        while (i < size && IsPartOfWord(m_string[std::size_t(i)]))
            ++i;
        while (i < size && !IsPartOfWord(m_string[std::size_t(i)]))
            ++i;
        return i;
    };
    // Removes what lies between the caret and the given index, on either side. The clamp turns
    // Backspace at the start and Delete at the end into an empty range, which does nothing.
    auto erase_to = [&](int other) {
        other = std::clamp(other, 0, size);
        const int first = std::min(other, m_cursor), last = std::max(other, m_cursor);
        if (first == last)
            return;
        m_string.erase(std::size_t(first), std::size_t(last - first));
        set_cursor(first);
    };
    switch (key) {
    // A plain arrow with a selection just collapses it to the edge on that side; the caret does
    // not go a further character or word.
    case vk::left:
        if (has_selection() && !shift)
            set_cursor(selection().first);
        else
            set_cursor(control ? word_left() : m_cursor - 1, shift);
        break;
    case vk::right:
        if (has_selection() && !shift)
            set_cursor(selection().second);
        else
            set_cursor(control ? word_right() : m_cursor + 1, shift);
        break;
    case vk::home:
        set_cursor(0, shift);
        break;
    case vk::end:
        set_cursor(size, shift);
        break;
    case vk::back:
        if (has_selection())
            delete_selection();
        else
            erase_to(control ? word_left() : m_cursor - 1);
        break;
    case vk::del:
        // Shift+Delete cuts; with Control held as well, it deletes like the plain key.
        if (shift && !control)
            cut();
        else if (has_selection())
            delete_selection();
        else
            erase_to(control ? word_right() : m_cursor + 1);
        break;
    case vk::insert:
        if (control)
            copy();
        else if (shift)
            paste();
        break;
    case vk::enter:
        if (m_listener)
            m_listener->EditWidgetText(m_id, m_string);
        break;
    // Control+Tab is left alone. Otherwise Tab leaves the field, backwards with Shift.
    case vk::tab:
        if (!control)
            focus_next(this, shift);
        break;
    default:
        // AltGr arrives as Control and Alt together on Windows keyboards, so letters typed with it
        // must not run the shortcuts.
        if (!control || is_key_down(vk::alt))
            break;
        if (key == 'A')
            select_all();
        else if (key == 'C')
            copy();
        else if (key == 'X')
            cut();
        else if (key == 'V')
            paste();
        break;
    }
}

void EditWidget::KeyChar(uint16_t unit)
{
    wchar_t c = 0;
    // A character above 0xFFFF comes as two UTF-16 units in two calls. The first half is stored
    // until the second arrives.
    if (unit >= 0xD800 && unit < 0xDC00) {
        m_high_surrogate = unit;
        return;
    }
    if (unit >= 0xDC00 && unit < 0xE000) {
        if (!m_high_surrogate)
            return; // half a pair: nothing to make of it
        // The halves 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The result is held
        // in a single wchar_t, which has to be wide enough for it.
        c = wchar_t(0x10000 + ((m_high_surrogate - 0xD800) << 10) + (unit - 0xDC00));
    } else {
        c = wchar_t(unit);
    }
    // Also discards a first half that was followed by an ordinary character, so it cannot join a
    // later second half.
    m_high_surrogate = 0;
    // Backspace, Enter, Tab, Escape and Control+letter come with their keys.
    if (is_control_character(c))
        return;
    insert_text(std::wstring_view(&c, 1));
}

void EditWidget::GotFocus()
{
    m_show_cursor = true;
    m_blink_ticks = 0;
    MarkDirty();
}

void EditWidget::LostFocus()
{
    // The drag and the stored half character end with the focus, so neither carries over to the
    // next time the widget is used. The text, caret and selection stay.
    m_show_cursor = false;
    m_dragging = false;
    m_high_surrogate = 0;
    MarkDirty();
}

} // namespace fw

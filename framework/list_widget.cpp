// The framework's single-column list.
#include "framework/list_widget.h"

#include "framework/font.h"
#include "framework/graphics.h"
#include "framework/tab_order.h"
#include "framework/widget_manager.h"
#include "platform/window/keys.h"

#include <algorithm>
#include <cmath>

namespace fw {

// Sets the starting colours: black text on white inside a black outline, a pale blue highlight,
// and white text on dark blue for the selected line. The listener is held as a plain pointer and
// may be null; it is tested before each call.
ListWidget::ListWidget(int id, std::shared_ptr<Font> font, ListListener* listener)
    : m_id(id), m_listener(listener), m_font(std::move(font))
{
    m_colors[COLOR_BKG] = Color(255, 255, 255);
    m_colors[COLOR_OUTLINE] = Color(0, 0, 0);
    m_colors[COLOR_TEXT] = Color(0, 0, 0);
    m_colors[COLOR_HILITE] = Color(224, 224, 255);
    m_colors[COLOR_SELECT] = Color(0, 0, 128);
    m_colors[COLOR_SELECT_TEXT] = Color(255, 255, 255);
}

ListWidget::~ListWidget()
{
    // The member is cleared before the bar is told, so a call that comes back into this list
    // during ListGone finds no bar.
    if (ScrollbarWidget* bar = m_scrollbar) {
        m_scrollbar = nullptr;
        bar->ListGone(this);
    }
}

void ListWidget::SetFont(std::shared_ptr<Font> font)
{
    m_font = std::move(font);
    // A new font changes the line height and with it the page size, so the scroll range has to be
    // worked out again.
    fit_scroll();
    MarkDirty();
}

void ListWidget::SetColor(int slot, const Color& color)
{
    if (slot < 0 || slot >= NUM_COLORS)
        return;
    m_colors[slot] = color;
    MarkDirty();
}

// Unlike SetColor, which ignores a slot out of range, this holds it to the nearest one, so there
// is always an element to refer to: -1 reads slot 0 and 6 reads slot 5.
const Color& ListWidget::color(int slot) const { return m_colors[std::clamp(slot, 0, NUM_COLORS - 1)]; }

// ---- lines ----

int ListWidget::AddLine(const std::wstring& text, bool sorted)
{
    int index = int(m_lines.size());
    // The binary search needs the lines to be in ascending order already. A text equal to others
    // goes in after them.
    if (sorted)
        index = int(std::upper_bound(m_lines.begin(), m_lines.end(), text) - m_lines.begin());
    m_lines.insert(m_lines.begin() + index, text);
    if (m_select_idx >= index)
        ++m_select_idx;
    if (m_hilite_idx >= index)
        ++m_hilite_idx;
    fit_scroll();
    MarkDirty();
    return index;
}

void ListWidget::SetLine(int index, const std::wstring& text)
{
    if (index < 0 || index >= GetLineCount())
        return;
    m_lines[std::size_t(index)] = text;
    MarkDirty();
}

std::wstring ListWidget::GetStringAt(int index) const
{
    return index >= 0 && index < GetLineCount() ? m_lines[std::size_t(index)] : std::wstring();
}

void ListWidget::RemoveLine(int index)
{
    if (index < 0 || index >= GetLineCount())
        return;
    m_lines.erase(m_lines.begin() + index);
    // The selection stays on its line; a removed selected line passes it to the next.
    if (m_select_idx > index)
        --m_select_idx;
    m_select_idx = std::min(m_select_idx, GetLineCount() - 1);
    m_hilite_idx = -1;
    fit_scroll();
    MarkDirty();
}

void ListWidget::RemoveAll()
{
    m_lines.clear();
    m_select_idx = m_hilite_idx = -1;
    fit_scroll();
    MarkDirty();
}

// The selection is carried over by text, not by index, so among equal lines it lands on the first
// one. The highlight is dropped without telling the listener.
void ListWidget::Sort(bool ascending)
{
    const std::wstring selected = GetStringAt(m_select_idx);
    // Kept apart from the text, because GetStringAt answers an empty text when nothing is selected
    // and a blank line would match that.
    const bool had_selection = m_select_idx >= 0;
    if (ascending)
        std::stable_sort(m_lines.begin(), m_lines.end());
    else
        std::stable_sort(m_lines.begin(), m_lines.end(), std::greater<>());
    m_select_idx = had_selection ? GetLineIdx(selected) : -1;
    m_hilite_idx = -1;
    MarkDirty();
}

int ListWidget::GetLineIdx(const std::wstring& text) const
{
    auto it = std::find(m_lines.begin(), m_lines.end(), text);
    return it == m_lines.end() ? -1 : int(it - m_lines.begin());
}

// ---- selection and highlight ----

void ListWidget::SetSelect(int index)
{
    m_select_idx = index >= 0 && index < GetLineCount() ? index : -1;
    MarkDirty();
}

// Any index outside the lines counts as -1. The listener hears only of real changes, and after the
// new index is stored, so hilited() already agrees with what it is told.
void ListWidget::SetHilite(int index, bool notify)
{
    if (index < 0 || index >= GetLineCount())
        index = -1;
    if (index == m_hilite_idx)
        return;
    const int old = m_hilite_idx;
    m_hilite_idx = index;
    MarkDirty();
    if (notify && m_listener)
        m_listener->ListHiliteChanged(m_id, old, index);
}

// ---- geometry and scrolling ----

int ListWidget::line_height() const { return m_font ? std::max(1, m_font->height()) : 0; }

int ListWidget::GetOptimalHeight() const { return GetLineCount() * line_height(); }

int ListWidget::page_size() const
{
    const int h = line_height();
    return h > 0 ? m_height / h : 0;
}

int ListWidget::line_at(int y) const
{
    const int h = line_height();
    if (h <= 0 || y < 0 || y >= m_height)
        return -1;
    const int line = int(std::floor(m_position + double(y) / h));
    return line >= 0 && line < GetLineCount() ? line : -1;
}

// Must follow every change of line count or page size. With a bar, the bar's value is taken over
// after it has the new range; without one, the position is held so that the last page stays full:
// 10 lines at 4 a page allow 0 to 6.
void ListWidget::fit_scroll()
{
    if (m_scrollbar) {
        m_scrollbar->SetMaxValue(GetLineCount());
        m_scrollbar->SetPageSize(page_size());
        m_position = m_scrollbar->GetValue();
    } else {
        m_position = std::clamp(m_position, 0.0, double(std::max(0, GetLineCount() - page_size())));
    }
}

void ListWidget::set_position(double first_line)
{
    // A NaN would pass through std::clamp unchanged and later be converted to an int line number,
    // which is undefined.
    if (!std::isfinite(first_line))
        first_line = 0;
    if (m_scrollbar) {
        m_scrollbar->SetValue(first_line);
        m_position = m_scrollbar->GetValue();
    } else {
        m_position = std::clamp(first_line, 0.0, double(std::max(0, GetLineCount() - page_size())));
    }
    MarkDirty();
}

void ListWidget::ensure_visible(int index)
{
    if (index < 0 || index >= GetLineCount())
        return;
    const int page = std::max(1, page_size());
    if (index < m_position)
        set_position(index);
    else if (index + 1 > m_position + page)
        set_position(index + 1 - page);
}

void ListWidget::ScrollPosition(int id, double position)
{
    m_position = position;
    MarkDirty();
}

// ---- the widget ----

void ListWidget::Draw(Graphics* g)
{
    if (m_colors[COLOR_BKG].m_alpha > 0) {
        g->SetColor(m_colors[COLOR_BKG]);
        g->FillRect(0, 0, m_width, m_height);
    }
    const int h = line_height();
    if (h > 0) {
        // Only a visible bar that is a child of this list narrows the selection and highlight
        // bands; a bar placed elsewhere covers none of the list.
        const int text_width = m_width - (m_scrollbar && m_scrollbar->parent() == this && m_scrollbar->m_visible
                                              ? m_scrollbar->m_width
                                              : 0);
        g->SetFont(m_font);
        const int first = std::max(0, int(std::floor(m_position)));
        for (int line = first; line < GetLineCount(); ++line) {
            const int y = int(std::lround((line - m_position) * h));
            if (y >= m_height)
                break;
            Color text = m_colors[COLOR_TEXT];
            if (line == m_select_idx) {
                g->SetColor(m_colors[COLOR_SELECT]);
                g->FillRect(0, y, text_width, h);
                text = m_colors[COLOR_SELECT_TEXT];
            } else if (line == m_hilite_idx) {
                g->SetColor(m_colors[COLOR_HILITE]);
                g->FillRect(0, y, text_width, h);
            }
            g->SetColor(text);
            g->DrawString(m_lines[std::size_t(line)], indent, y + m_font->ascent());
        }
    }
    if (m_colors[COLOR_OUTLINE].m_alpha > 0) {
        g->SetColor(m_colors[COLOR_OUTLINE]);
        g->DrawRect(0, 0, m_width - 1, m_height - 1);
    }
}

void ListWidget::MouseMove(int x, int y) { SetHilite(line_at(y), true); }

void ListWidget::MouseLeave() { SetHilite(-1, true); }

void ListWidget::MouseDown(int x, int y, int click_code)
{
    if (click_code != 1 && click_code != 2)
        return;
    // Focus is taken before the line is looked up, so a click on the empty space under the lines
    // gives the keyboard too.
    if (WidgetManager* manager = widget_manager())
        manager->SetFocus(this);
    const int line = line_at(y);
    if (line < 0)
        return;
    if (click_code == 1)
        SetSelect(line);
    if (m_listener)
        m_listener->ListClicked(m_id, line, click_code);
}

void ListWidget::MouseWheel(int notches) { set_position(m_position - double(notches) * wheel_lines); }

void ListWidget::key_select(int index)
{
    // Needed before the clamp, whose upper bound would be -1 and below its lower bound, which
    // std::clamp does not allow.
    if (GetLineCount() == 0)
        return;
    index = std::clamp(index, 0, GetLineCount() - 1);
    // Comes before the test for an unchanged selection, so pressing Up on the first line still
    // scrolls it back into view after the wheel has moved away.
    ensure_visible(index);
    if (index == m_select_idx)
        return;
    SetSelect(index);
    if (m_listener)
        m_listener->ListClicked(m_id, index, 1);
}

void ListWidget::KeyDown(int key)
{
    namespace vk = platform::os::vk;
    const int page = std::max(1, page_size());
    const int sel = m_select_idx;
    switch (key) {
    case vk::up:
        key_select(sel < 0 ? 0 : sel - 1);
        break;
    case vk::down:
        key_select(sel < 0 ? 0 : sel + 1);
        break;
    case vk::home:
        key_select(0);
        break;
    case vk::end:
        key_select(GetLineCount() - 1);
        break;
    case vk::page_up:
        key_select(sel < 0 ? 0 : sel - page);
        break;
    case vk::page_down:
        key_select(sel < 0 ? 0 : sel + page);
        break;
    case vk::enter:
        if (sel >= 0 && m_listener)
            m_listener->ListClicked(m_id, sel, 2);
        break;
    case vk::tab:
        tab_pressed(this);
        break;
    default:
        break;
    }
}

} // namespace fw

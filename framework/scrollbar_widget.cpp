// The framework's vertical scroll bar and its arrow buttons.
#include "framework/scrollbar_widget.h"

#include "framework/graphics.h"

#include <algorithm>
#include <cmath>

namespace fw {

ScrollbarWidget::ScrollbarWidget(int id, ScrollListener* listener) : m_id(id), m_listener(listener) {}

ScrollbarWidget::~ScrollbarWidget() = default;

void ScrollbarWidget::SetButtons(ScrollbuttonWidget* up, ScrollbuttonWidget* down)
{
    m_up_button = up;
    m_down_button = down;
    layout_buttons();
}

namespace {

// A missing button takes no room; one without a height is taken as square, so a bar 16 wide gives
// it 16.
int button_height(const Widget* button, int width) { return !button ? 0 : button->m_height > 0 ? button->m_height : width; }

} // namespace

// Moves only buttons that are children of the bar. One placed elsewhere keeps its position, yet
// its height still counts in track_top() and track_height().
void ScrollbarWidget::layout_buttons()
{
    if (m_up_button && m_up_button->parent() == this)
        m_up_button->Resize(0, 0, m_width, button_height(m_up_button, m_width));
    if (m_down_button && m_down_button->parent() == this) {
        const int h = button_height(m_down_button, m_width);
        m_down_button->Resize(0, m_height - h, m_width, h);
    }
}

void ScrollbarWidget::SetMaxValue(double max_value)
{
    m_max_value = std::isfinite(max_value) ? std::max(0.0, max_value) : 0.0;
    // The range may have shrunk, so the value is clamped again and the listener hears if it moved.
    // With page 20 and value 70, a new maximum of 50 brings the value down to 30.
    SetValue(m_value);
    // Needed even when the value stays, because the thumb's size depends on the maximum.
    MarkDirty();
}

void ScrollbarWidget::SetPageSize(double page_size)
{
    m_page_size = std::isfinite(page_size) ? std::max(0.0, page_size) : 0.0;
    SetValue(m_value);
    MarkDirty();
}

double ScrollbarWidget::highest_value() const { return std::max(0.0, m_max_value - m_page_size); }

void ScrollbarWidget::SetValue(double value)
{
    if (!std::isfinite(value))
        value = 0;
    value = std::clamp(value, 0.0, highest_value());
    // Compared after clamping, so pushing against either end is silent. It also ends the recursion
    // when a listener sets the same value again from ScrollPosition.
    if (value == m_value)
        return;
    m_value = value;
    MarkDirty();
    if (m_listener)
        m_listener->ScrollPosition(m_id, m_value);
}

int ScrollbarWidget::track_top() const { return button_height(m_up_button, m_width); }

int ScrollbarWidget::track_height() const
{
    return std::max(0, m_height - track_top() - button_height(m_down_button, m_width));
}

// A track of 200 with page 20 of 100 gives a thumb of 40. With a maximum of 10000 it would round
// to 0 and is raised to 8, but never beyond the track. The early return also rules out dividing by
// a zero maximum.
int ScrollbarWidget::GetThumbSize() const
{
    const int track = track_height();
    if (!AtScrollable())
        return track;
    const int size = int(std::lround(track * m_page_size / m_max_value));
    return std::min(track, std::max(min_thumb_size, size));
}

// Spreads the value over the room the thumb leaves free. With track top 16, track 200 and thumb 40
// the room is 160, so value 20 of 80 puts the thumb at 16 + 40 = 56.
int ScrollbarWidget::GetThumbPosition() const
{
    const double highest = highest_value();
    const int room = std::max(0, track_height() - GetThumbSize());
    const double share = highest > 0 ? m_value / highest : 0.0;
    return track_top() + int(std::lround(room * share));
}

void ScrollbarWidget::Update() { layout_buttons(); }

void ScrollbarWidget::Draw(Graphics* g)
{
    // Buttons are placed first, since the track drawn next begins and ends at their heights.
    layout_buttons();
    g->SetColor(Color(212, 208, 200));
    g->FillRect(0, track_top(), m_width, track_height());
    if (AtScrollable())
        DrawThumb(g, 0, GetThumbPosition(), m_width, GetThumbSize());
}

void ScrollbarWidget::DrawThumb(Graphics* g, int x, int y, int width, int height)
{
    g->SetColor(Color(160, 160, 160));
    g->FillRect(x, y, width, height);
    g->SetColor(Color(64, 64, 64));
    g->DrawRect(x, y, width - 1, height - 1);
}

void ScrollbarWidget::MouseDown(int x, int y, int click_code)
{
    if (click_code != 1 && click_code != 2)
        return;
    if (!AtScrollable())
        return;
    const int thumb = GetThumbPosition();
    // Above the thumb goes back a page, below it goes on a page, and on it starts a drag. SetValue
    // stops the page steps at the ends.
    if (y < thumb) {
        SetValue(m_value - m_page_size);
    } else if (y >= thumb + GetThumbSize()) {
        SetValue(m_value + m_page_size);
    } else {
        m_dragging = true;
        // Keeps the grabbed point under the mouse; without it the thumb's top would jump to the
        // pointer.
        m_drag_offset = y - thumb;
    }
}

void ScrollbarWidget::MouseDrag(int x, int y)
{
    if (!m_dragging)
        return;
    // A thumb that fills the track has nowhere to go, and the division below would be by zero.
    const int room = track_height() - GetThumbSize();
    if (room <= 0)
        return;
    // The reverse of GetThumbPosition(). With track top 16, room 160 and offset 10, a mouse at y
    // 106 gives 80 / 160 = 0.5, which is value 40 when the highest is 80.
    const double share = double(y - m_drag_offset - track_top()) / room;
    SetValue(std::clamp(share, 0.0, 1.0) * highest_value());
}

void ScrollbarWidget::MouseUp(int x, int y, int click_code)
{
    if (m_dragging) {
        m_dragging = false;
        MarkDirty();
    }
}

void ScrollbarWidget::MouseWheel(int notches) { SetValue(m_value - double(notches) * wheel_lines); }

// Goes by the button's id, not its type, so arrows meant for this bar need ids from 1 to 4; other
// ids do nothing.
void ScrollbarWidget::ButtonPress(int id)
{
    if (id == 1 || id == 3)
        SetValue(m_value - 1);
    else if (id == 2 || id == 4)
        SetValue(m_value + 1);
}

// ---- the arrows ----

ScrollbuttonWidget::ScrollbuttonWidget(int id, ButtonListener* listener, int type)
    : m_id(id), m_listener(listener), m_type(type)
{
}

ScrollbuttonWidget::~ScrollbuttonWidget() = default;

void ScrollbuttonWidget::Update()
{
    // Moving off a held arrow pauses the count without resetting it, so coming back resumes the
    // repeat where it stopped.
    if (!m_is_down || !m_held_inside)
        return;
    ++m_held_ticks;
    if (m_listener)
        m_listener->ButtonDownTick(m_id);
    // MouseDown has already sent the first press. Repeats follow at ticks 40, 45, 50 and so on,
    // while ButtonDownTick goes out at every counted tick.
    if (m_held_ticks >= repeat_delay && (m_held_ticks - repeat_delay) % repeat_period == 0 && m_listener)
        m_listener->ButtonPress(m_id, 1);
}

void ScrollbuttonWidget::Draw(Graphics* g)
{
    g->SetColor(m_is_down && m_held_inside ? Color(160, 160, 160) : Color(212, 208, 200));
    g->FillRect(0, 0, m_width, m_height);
    g->SetColor(Color(64, 64, 64));
    g->DrawRect(0, 0, m_width - 1, m_height - 1);
    // The arrow: a triangle pointing the way the button scrolls.
    const float cx = m_width / 2.0f, cy = m_height / 2.0f;
    // A quarter of the shorter side, at least 1, so a 20 by 20 button of type 1 gets its tip at y
    // 5 and its base at y 15.
    const float r = std::max(1.0f, std::min(m_width, m_height) / 4.0f);
    const bool up = m_type == 1 || m_type == 3;
    float points[3][2];
    if (m_type <= 2) {
        const float tip = up ? cy - r : cy + r, base = up ? cy + r : cy - r;
        points[0][0] = cx, points[0][1] = tip;
        points[1][0] = cx + r, points[1][1] = base;
        points[2][0] = cx - r, points[2][1] = base;
    } else {
        const float tip = up ? cx - r : cx + r, base = up ? cx + r : cx - r;
        points[0][0] = tip, points[0][1] = cy;
        points[1][0] = base, points[1][1] = cy + r;
        points[2][0] = base, points[2][1] = cy - r;
    }
    g->FillPolygon(points, 3);
}

void ScrollbuttonWidget::MouseEnter()
{
    if (m_listener)
        m_listener->ButtonMouseEnter(m_id);
    MarkDirty();
}

void ScrollbuttonWidget::MouseLeave()
{
    if (m_listener)
        m_listener->ButtonMouseLeave(m_id);
    MarkDirty();
}

void ScrollbuttonWidget::MouseDown(int x, int y, int click_code)
{
    if (click_code != 1 && click_code != 2)
        return;
    // The state is set before the listener is called, so a listener that asks is_down() gets the
    // new answer.
    m_is_down = true;
    m_held_inside = true;
    m_held_ticks = 0;
    MarkDirty();
    if (m_listener)
        m_listener->ButtonPress(m_id, click_code);
}

void ScrollbuttonWidget::MouseDrag(int x, int y) { m_held_inside = Contains(x, y); }

void ScrollbuttonWidget::MouseUp(int x, int y, int click_code)
{
    if (!m_is_down)
        return;
    m_is_down = false;
    MarkDirty();
    // Letting go outside the arrow still ends the hold, but ButtonDepress is not sent.
    if (m_listener && Contains(x, y))
        m_listener->ButtonDepress(m_id);
}

void ScrollbuttonWidget::MouseWheel(int notches)
{
    // With a parent other than a scroll bar the wheel does nothing here.
    if (auto* bar = dynamic_cast<ScrollbarWidget*>(parent()))
        bar->MouseWheel(notches);
}

} // namespace fw

#pragma once
// The framework's vertical scroll bar and its arrow buttons.
//
// The bar keeps a value from 0 to (maximum value - page size), in lines, and
// tells its scroll listener every change. Its thumb lies in the track between the
// arrow buttons, as long as the page is of the whole, and is dragged with the mouse;
// a click in the track above or below the thumb moves a page, the wheel three
// lines a notch, an arrow one line per press (repeating while held).
#include "framework/button_listener.h"
#include "framework/widget.h"

namespace fw {

class ScrollbuttonWidget;

class ScrollListener {
public:
    virtual ~ScrollListener() = default;
    virtual void ScrollPosition(int id, double position) {}
};

class ScrollbarWidget : public Widget, public ButtonListener {
public:
    static constexpr int wheel_lines = 3;
    static constexpr int min_thumb_size = 8;

    ScrollbarWidget(int id, ScrollListener* listener);
    ~ScrollbarWidget() override;

    int id() const { return m_id; }
    void set_scroll_listener(ScrollListener* listener) { m_listener = listener; }

    // The arrow buttons (not owned; null for none): placed at the bar's ends, as
    // wide as the bar and as high as they are (as wide when they have no height).
    void SetButtons(ScrollbuttonWidget* up, ScrollbuttonWidget* down);
    ScrollbuttonWidget* up_button() const { return m_up_button; }

    void SetMaxValue(double max_value);
    void SetPageSize(double page_size);
    double max_value() const { return m_max_value; }
    double page_size() const { return m_page_size; }
    // The highest value: maximum less page, at least 0.
    double highest_value() const;
    // Clamped to [0, highest]; the listener hears a change.
    void SetValue(double value);
    double GetValue() const { return m_value; }
    // Whether the page is shorter than the whole (else the thumb fills the track).
    bool AtScrollable() const { return m_max_value > m_page_size; }

    // The track between the arrows, in the bar's coordinates.
    int track_top() const;
    int track_height() const;
    virtual int GetThumbSize() const;
    int GetThumbPosition() const;
    bool is_thumb_dragged() const { return m_dragging; }

    // ---- the widget ----
    // The arrows follow the bar's size at every update and draw.
    void Update() override;
    void Draw(Graphics* g) override;
    virtual void DrawThumb(Graphics* g, int x, int y, int width, int height);
    void MouseDown(int x, int y, int click_code) override;
    void MouseDrag(int x, int y) override;
    void MouseUp(int x, int y, int click_code) override;
    void MouseWheel(int notches) override;

    // A list the bar scrolls is going away.
    virtual void ListGone(Widget* list) {}

    // The arrows: types 1 and 3 go up a line, 2 and 4 down.
    using ButtonListener::ButtonPress;
    void ButtonPress(int id) override;

protected:
    void layout_buttons();

    int m_id;
    ScrollListener* m_listener;
    ScrollbuttonWidget* m_up_button = nullptr;
    ScrollbuttonWidget* m_down_button = nullptr;
    double m_max_value = 0;
    double m_page_size = 0;
    double m_value = 0;
    bool m_dragging = false;
    int m_drag_offset = 0; // the mouse's distance below the thumb's top when the drag began
};

class ScrollbuttonWidget : public Widget {
public:
    // Updates before a held arrow repeats, and between repeats.
    static constexpr int repeat_delay = 40, repeat_period = 5;

    // type 1 up, 2 down (3 and 4 are their left and right kin).
    ScrollbuttonWidget(int id, ButtonListener* listener, int type);
    ~ScrollbuttonWidget() override;

    int id() const { return m_id; }
    int type() const { return m_type; }
    void set_button_listener(ButtonListener* listener) { m_listener = listener; }
    ButtonListener* button_listener() const { return m_listener; }
    bool is_down() const { return m_is_down; }

    void Update() override;
    void Draw(Graphics* g) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(int x, int y, int click_code) override;
    // A held arrow repeats only while the mouse stays on it.
    void MouseDrag(int x, int y) override;
    void MouseUp(int x, int y, int click_code) override;
    // The wheel over an arrow scrolls its bar.
    void MouseWheel(int notches) override;

protected:
    int m_id;
    ButtonListener* m_listener;
    int m_type;
    bool m_is_down = false;
    bool m_held_inside = false;
    int m_held_ticks = 0;
};

} // namespace fw

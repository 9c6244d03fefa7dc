#pragma once
// Widgets: rectangles in a tree that the widget manager updates, draws and feeds
// with input. Positions are relative to the parent; the top-level widgets belong to
// the widget manager, whose coordinates are the logical screen's.
//
// The tree does not own its widgets: whoever made a widget removes and deletes it
// (a widget removes itself from its parent and its manager when it is destroyed).
//
// Mouse callbacks get widget coordinates; click codes are the framework's
// (1 left, 2 left double click, 3 middle, -1 right, -2 right double click).
#include "framework/widget_flags.h"

#include <cstdint>
#include <vector>

namespace fw {

class Graphics;
class WidgetManager;

class Widget {
public:
    Widget();
    virtual ~Widget();
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    // ---- the tree ----
    // Appends on top of the other children; a widget in another tree moves here.
    void AddWidget(Widget* child);
    void RemoveWidget(Widget* child);
    void RemoveAllWidgets();
    const std::vector<Widget*>& children() const { return m_children; }
    Widget* parent() const { return m_parent; }
    WidgetManager* widget_manager() const { return m_widget_manager; }
    // The topmost visible, mouse-visible widget of this subtree at a point in this
    // widget's coordinates (this widget itself when no child takes it), or null.
    Widget* widget_at(int x, int y);
    Widget* widget_at(int x, int y, int inherited_flags);

    // The flags in force for this widget: those it inherits, through its modifier.
    int flags() const;
    int inherited_flags() const;
    const FlagsMod& flags_mod() const { return m_flags_mod; }
    void set_flags_mod(const FlagsMod& mod);

    // ---- geometry ----
    void Resize(int x, int y, int width, int height);
    void Move(int x, int y) { Resize(x, y, m_width, m_height); }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    // The top-left corner on the logical screen.
    void absolute_position(int& x, int& y) const;

    void SetVisible(bool visible);
    void MarkDirty();

    // The application shows the hand cursor while the mouse is over a widget with
    // this flag (and back the pointer when it leaves).
    void set_hand_cursor(bool on);
    void clear_hand_cursor() { set_hand_cursor(false); }
    bool has_hand_cursor() const { return m_hand_cursor; }
    bool is_dirty() const { return m_dirty; }

    // ---- per frame ----
    // Update runs the own update and then the children's (UpdateAll); Draw draws only
    // the widget itself, DrawAll the widget and then its children, translated and
    // clipped to the widget when it clips.
    void UpdateAll();
    void UpdateFAll(float fraction);
    void DrawAll(Graphics* g);
    // Draws as if the widget inherited these flags (a picture of a widget the manager
    // does not draw now, say).
    void DrawAll(Graphics* g, int inherited_flags);
    virtual void Update() {}
    virtual void UpdateF(float fraction) {}
    virtual void Draw(Graphics* g) {}

    // ---- input ----
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    virtual void MouseMove(int x, int y) {}
    virtual void MouseDrag(int x, int y) {}
    virtual void MouseDown(int x, int y, int click_code) {}
    virtual void MouseUp(int x, int y, int click_code) {}
    // A widget that does not scroll passes the wheel to its parent, so the wheel over
    // a line, a button or any other child reaches the list or panel holding it.
    virtual void MouseWheel(int notches);
    virtual void KeyDown(int key) {}
    virtual void KeyUp(int key) {}
    virtual void KeyChar(uint16_t character) {}
    virtual void GotFocus() {}
    virtual void LostFocus() {}

    // ---- start and stop ----
    // Drawing a visible widget whose started flag is clear first sets the flag and
    // runs on_start, then on_start of each child, so a subtree starts once before it
    // is first drawn. The hooks do nothing here; widgets of the layers above use them.
    bool is_started() const { return m_started; }
    void set_started(bool started) { m_started = started; }
    virtual void on_start() {}
    virtual void on_stop() {}

    int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    bool m_visible = true;
    bool m_mouse_visible = true;   // takes the mouse (else the mouse passes through)
    bool m_clip = true;            // children are clipped to the widget
    bool m_disabled = false;       // takes no input
    bool m_do_update = true;
    bool m_has_focus = false;
    bool m_is_over = false;
    bool m_dirty = false;
    bool m_started = false;
    bool m_hand_cursor = false;

private:
    friend class WidgetManager;
    void set_manager(WidgetManager* manager);
    void UpdateAll(int inherited_flags);
    void UpdateFAll(float fraction, int inherited_flags);

    FlagsMod m_flags_mod;

    Widget* m_parent = nullptr;
    WidgetManager* m_widget_manager = nullptr;
    std::vector<Widget*> m_children;
};

} // namespace fw

#pragma once
// The layout-editing overlay: a developer layer over the whole window on which every
// rectangle holder is registered while it lives. Shown, it frames the holders of the
// groups selected in the property window, frames the holder under the cursor with its
// position, its group's last name and its size, lets the developer drag a holder
// (which writes its "position"), nudge and align the selected holders with the arrow
// keys (Shift moves by one, Ctrl aligns to the first), pick among overlapping holders
// with the wheel, change the property window's selection with right-clicks, and undo
// (Ctrl+Z) and redo (Ctrl+Shift+Z) moves. Keys and selection changes are passed on
// to listeners registered per holder.
//
//   korvo::engine::EngineVisualHoldersManager overlay;            // owned by the application
//   korvo::engine::EngineVisualHoldersManager::set_instance(&overlay);
//   overlay.is_editing() ? overlay.hide() : overlay.show();        // Ctrl+H
//
// While the process-wide instance is shown the screens get no input and no tooltips.
// Main thread only.
#include "k/math/vector2.h"

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace fw {
class Widget;
}

namespace korvo::engine {

class RectanglePropertyHolder;

// Hears the overlay's keys and selection changes for one holder. The overlay keeps
// the Ctrl and Shift flags up to date.
class EngineVisualHoldersEventListener {
public:
    virtual ~EngineVisualHoldersEventListener() = default;
    virtual void on_key_down(RectanglePropertyHolder* holder, int key) {}
    virtual void on_key_char(RectanglePropertyHolder* holder, int character) {}
    virtual void on_selected(RectanglePropertyHolder* holder) {}
    virtual void on_deselected(RectanglePropertyHolder* holder) {}

    bool ctrl() const { return m_ctrl; }
    void set_ctrl(bool on) { m_ctrl = on; }
    bool shift() const { return m_shift; }
    void set_shift(bool on) { m_shift = on; }

private:
    bool m_ctrl = false;
    bool m_shift = false;
};

// Where the three labels of a framed holder go, in overlay coordinates: each box is
// filled, its text drawn at (text_x, baseline).
struct HolderLabel {
    std::wstring text;
    int x = 0, y = 0, width = 0, height = 0;
    int text_x = 0, baseline = 0;
    bool shown = false;
};
struct HolderLabels {
    HolderLabel position, name, size;
};
// The labels of a rectangle at origin with the given size, named after the group's
// last name (no name label when empty), for a font of the given height and ascent and
// a text-width function, in an application app_height high. Labels that would leave
// the window at the top or the bottom move inside the rectangle.
HolderLabels layout_holder_labels(korvo::math::Point2<int> origin, korvo::math::Dimensions2<int> size,
                                  const std::wstring& name, int font_height, int font_ascent,
                                  const std::function<int(const std::wstring&)>& width_of, int app_height);

class EngineVisualHoldersManager {
public:
    EngineVisualHoldersManager();
    ~EngineVisualHoldersManager();
    EngineVisualHoldersManager(const EngineVisualHoldersManager&) = delete;
    EngineVisualHoldersManager& operator=(const EngineVisualHoldersManager&) = delete;

    // The process-wide overlay (the application's, when its configuration asks for one).
    static EngineVisualHoldersManager* instance();
    static void set_instance(EngineVisualHoldersManager* manager);
    // The instance exists and is shown: it takes the input.
    static bool is_active();

    bool is_editing() const;
    // Covers the window, takes the keyboard and shows the plain system pointer; hide
    // puts the cursor back as it was and forgets undo and redo.
    void show();
    void hide();

    // Appends on top of the stacking order (a registered holder moves there).
    void add_holder(RectanglePropertyHolder* holder);
    // Forgets the holder everywhere: hover, drag, its listeners, and undo and redo
    // records (a record left with no holder is dropped).
    void remove_holder(RectanglePropertyHolder* holder);
    void add_listener(RectanglePropertyHolder* holder, std::shared_ptr<EngineVisualHoldersEventListener> listener);

    // The holders bottom to top.
    const std::list<RectanglePropertyHolder*>& holders() const;
    // The topmost editable holder whose rectangle holds the point (overlay coordinates).
    RectanglePropertyHolder* holder_at(int x, int y) const;
    RectanglePropertyHolder* hovered() const;
    RectanglePropertyHolder* dragged() const;
    // The selected holders: those of the property window's selected groups, group by
    // group in the window's order, bottom to top within a group.
    std::vector<RectanglePropertyHolder*> selected_holders() const;
    // The offsets of the undo and redo steps, oldest first.
    std::vector<korvo::math::Point2<int>> undo_offsets() const;
    std::vector<korvo::math::Point2<int>> redo_offsets() const;
    fw::Widget* widget() const;

    class Impl;

private:
    Impl* m; // a widget, deleted with the manager
};

} // namespace korvo::engine

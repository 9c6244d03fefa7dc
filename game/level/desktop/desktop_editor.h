#pragma once
// The level editor on the level's desktop: the bridge to the editor's external dialog,
// always made (it loads its module on first use, so F5 can show the dialog before the
// editor is entered), and the editor overlay itself, made only for a developer. The
// desktop hands it the presses, keys and drawing of the editor mode through here.
//
//   DesktopEditor editor(host);            // host: the desktop, or a test's stand-in
//   editor.make_editor(services);          // under "debug/@cheating"
//   if (editor.press_on_level()) editor.editor()->select_place_at_cursor();
//   editor.context_click_at(point);        // the editor's right click on the scene
#include "k/math/vector2.h"

#include <cstdint>
#include <memory>

namespace fw {
class Graphics;
}

namespace korvo::game::logic {
class Game;
}

namespace korvo::game::editor {
class EditorDll;
class EditorInterface;
struct EditorHost;
} // namespace korvo::game::editor

namespace korvo::game::level {

// What the editor's side of the desktop is given.
class DesktopEditorHost {
public:
    virtual ~DesktopEditorHost() = default;
    virtual logic::Game& editor_game() = 0;
    // The mouse in screen coordinates, as the editor's panel control tests it.
    virtual math::Point2<int> editor_mouse() const = 0;
};

class DesktopEditor {
public:
    explicit DesktopEditor(DesktopEditorHost& host);
    ~DesktopEditor();

    // The overlay on the desktop's services, hidden and disabled until F4; the bridge
    // gets its callbacks.
    void make_editor(editor::EditorHost services);
    // None unless made.
    editor::EditorInterface* editor() const { return m_editor.get(); }
    editor::EditorDll& dll() const { return *m_dll; }
    // The level runs in the marking editor.
    bool editor_mode() const;

    // ---- drawing ----
    // In editor mode the places stand out against a plain grey, not the level's fill.
    void fill_background(fw::Graphics& graphics) const;
    void draw_debug(fw::Graphics& graphics);
    // In editor mode the editor's plane and those behind it are shown, and the
    // foreground (plane -1, the furthest by the unsigned order) with them.
    bool plane_drawn(std::int32_t plane) const;

    // ---- input ----
    // A press in editor mode is a pick on the level unless it lands on the editor's panel.
    bool press_on_level() const;
    // The editor's right click at a scene point: the dynamic objects under it, disabled
    // ones enabled for the moment, are offered to the editor's selection.
    void context_click_at(const math::Point2F& point);
    // The editor hears of every press and release, also one the level did not take.
    void on_select_press();
    void on_select_release();
    void on_context_press();
    void on_context_release();
    // The editor's keys: true when the key was the editor's.
    bool on_key(int key);
    // Whether one of the panel's own controls holds the keyboard.
    bool control_focused() const;
    // A change the developer made in the dialog reaches the editor through its commands.
    void update();

private:
    DesktopEditorHost& m_host;
    // The bridge outlives the editor: the table the editor owns holds the dialog's
    // function, whose code goes with the module.
    std::unique_ptr<editor::EditorDll> m_dll;
    std::unique_ptr<editor::EditorInterface> m_editor;
};

} // namespace korvo::game::level

#pragma once
// The level editor's overlay: a control on the level's desktop, made only while
// "debug/@cheating" is on, that edits the level's marking places. F4 switches the level
// between play and editor mode; in editor mode the places are copied into an undo
// document, shown by place renderers on the current plane, selected and dragged with the
// left button, and the selection's values are published to the external editing dialog
// through the callbacks table (editor_callbacks.h), the only face the dialog sees. The
// control draws nothing through the control tree: the desktop hands it keys, presses and
// a drawing call every frame.
//
// The editor owns its parts, each with its own header: the name lists, the selection and
// gestures, undo, the parameter commands, drawing levels and planes, adding places, the
// level files and the overlay's drawing. The operations below are what the desktop asks
// for; everything else is reached through the part that does it.
//
//   EditorInterface editor({desktop, desktop, send_action, refresh_hud});
//   dll.set_callbacks(editor.bind_callbacks());
//   handle_editor_key(key, &editor, dll);   // from the desktop's key handler
#include "engine/gui/control.h"
#include "game/editor/editor_context.h"
#include "game/scene/places/place_renderer.h"

#include <functional>
#include <memory>
#include <vector>

namespace fw {
class Graphics;
}

namespace korvo::game::logic {
class ObjBox;
}

namespace korvo::game::gui {
struct BrushMask;
}
namespace korvo::game::logic::objs_from_images {
class Maker;
}

namespace korvo::game::scene {
class PlaceRenderer;
} // namespace korvo::game::scene

namespace korvo::game::editor {

class EditorAdding;
class EditorDll;
class EditorFiles;
class EditorLevels;
class EditorLists;
class EditorOverlay;
class EditorParams;
class EditorSelection;
class EditorUndo;
class MoveablePoint;

class EditorInterface : public engine::Control {
public:
    using ObjEditMode = editor::ObjEditMode;
    using enum editor::ObjEditMode;
    using PlaceList = EditorContext::PlaceList;

    explicit EditorInterface(EditorHost host);
    ~EditorInterface() override;

    // ---- the table shared with the editing dialog ----
    // Binds every member the editor answers (the last one is the dialog's) and the fixed
    // name lists; returns the table, which lives as long as the editor.
    EditorCallbacks* bind_callbacks();
    EditorCallbacks& callbacks() { return m_context.callbacks; }

    // ---- the parts ----
    EditorLists& lists() { return *m_lists; }
    EditorSelection& selection() { return *m_selection; }
    EditorParams& params() { return *m_params; }
    EditorLevels& levels() { return *m_levels; }
    EditorAdding& adding() { return *m_adding; }
    EditorFiles& files() { return *m_files; }
    EditorOverlay& overlay() { return *m_overlay; }

    // ---- modes ----
    bool in_editor_mode() const { return m_context.in_editor_mode(); }
    // Whether one of the panel's own controls holds the keyboard (a text being typed):
    // then the editor's letters and the developer's restart are left to it.
    bool control_focused() const;
    // F4: leaves editor mode (the document's places go to the level marking) or enters
    // it (the marking's places come into the document); the dialog is hidden or shown.
    void toggle_editor_mode(EditorDll& dll);
    void enter_edit_mode();
    ObjEditMode obj_edit_mode() const { return m_context.obj_edit_mode; }
    void set_obj_edit_mode(ObjEditMode mode);
    int current_plane() const { return m_context.current_plane; }
    void next_plane();
    void prev_plane();

    // ---- the document and the selection ----
    PlacesWithUndo& document() { return m_context.places; }
    const PlacesWithUndo& document() const { return m_context.places; }
    // The selection made anew from the places as they stand (the right press on the level).
    void refresh_selection();
    void clear_selection();
    void select_place_by_id(int id);
    const logic::Place* selected_place() const;

    // ---- key operations on the document (each takes an undo snapshot first) ----
    void undo();
    void redo();
    void copy_box();
    void paste_box();
    void set_everpresent_for_all(bool everpresent);
    // Asks the developer first; on Yes clears obj_everpresent of every place.
    void confirm_clear_everpresent();
    void delete_selected_place();
    // The dialog's panels (F5 and F7): at the screen's left or right edge.
    void show_left();
    void show_right();

    // ---- the mouse over the level ----
    // A select press on the level in editor mode, not on the editor's own panel.
    void select_place_at_cursor();
    // Every press and release while the editor exists, after the desktop's own handling.
    void on_select_press();
    void on_select_release();
    void on_context_press();
    void on_context_release();
    const std::shared_ptr<MoveablePoint>& grabbed_handle() const;
    bool context_held() const { return m_context.context_held; }
    bool dragging_light_source() const;
    bool dragging_shadow() const;
    PlaceList::iterator place_near_cursor();
    PlaceList::iterator place_by_image_at_cursor();
    std::shared_ptr<scene::PlaceRenderer> renderer_of(const logic::Place& place) const;

    // ---- adding, files, lists ----
    PlaceList::iterator add_place(const logic::Place& place);
    void add_objects_made_from_images(const logic::objs_from_images::Maker& made);
    void save_level();
    // The levels behind level_names, in the same order.
    const std::vector<std::shared_ptr<const shell::LevelPath>>& level_list() const;

    // ---- the frame and the overlay ----
    void on_update(float seconds) override;
    void draw_debug(fw::Graphics& graphics);
    std::shared_ptr<gui::BrushMask> editor_brush() const;
    void paint_mask_stroke(const math::Point2F& from, const math::Point2F& to, bool raise, bool lower);

    // The half-size of a place's square and the pick radius ("editor/@place_radius").
    static float place_radius() { return editor_place_radius(); }
    // The box clipboard of copy and paste (one image box, or none), kept for the process.
    static const logic::ObjBox* box_clipboard();
    static void clear_box_clipboard();
    // The reaction commands of the table: they change the catalogue's state or reaction in place.
    static void remove_last_reaction(logic::ObjState& state);
    static void set_reaction_event(logic::ObjReaction& reaction, logic::ObjEventId id);
    static void set_reaction_action(logic::ObjReaction& reaction, logic::ObjActionId id);

private:
    struct Impl;
    void reload_places_from_marking();
    void sync_dyn_objs();
    void bind_editor_members();
    void bind_catalogue_members();

    EditorContext m_context;
    std::unique_ptr<EditorLists> m_lists;
    std::unique_ptr<EditorSelection> m_selection;
    std::unique_ptr<EditorUndo> m_undo;
    std::unique_ptr<EditorParams> m_params;
    std::unique_ptr<EditorLevels> m_levels;
    std::unique_ptr<EditorAdding> m_adding;
    std::unique_ptr<EditorFiles> m_files;
    std::unique_ptr<EditorOverlay> m_overlay;
    std::unique_ptr<Impl> m_impl;
    bool m_reload_places = false;
};

// The editor's keys (Windows virtual-key codes) as the desktop hands them on: true when
// the key was the editor's. F5 shows the dialog even without an editor.
bool handle_editor_key(int key, EditorInterface* editor, EditorDll& dll);

} // namespace korvo::game::editor

#pragma once
// The level editor's selection and the mouse gestures over the level: the one selected
// place (published to the dialog's data block whenever it changes), the place renderers
// of the edited places, the search for the place under the cursor, the handle the left
// button grabs and the shadow and light-source drags of the right button.
//
//   EditorSelection selection(context, lists);
//   selection.select(selection.place_near_cursor());
//   selection.on_select_press();    // grabs a handle of the selected place
//   selection.follow_cursor();      // every frame: the grabbed handle and the drags move
#include "game/editor/editor_context.h"
#include "game/scene/places/place_renderer.h"

#include <map>
#include <memory>

namespace korvo::game::scene {
class ObjDrawer;
} // namespace korvo::game::scene

namespace korvo::game::editor {

class EditorLists;
class MoveablePoint;

class EditorSelection : public scene::PlaceEditorView {
public:
    using PlaceList = EditorContext::PlaceList;

    EditorSelection(EditorContext& context, EditorLists& lists);
    ~EditorSelection() override;
    EditorSelection(const EditorSelection&) = delete;
    EditorSelection& operator=(const EditorSelection&) = delete;

    // ---- the selection ----
    // The one way the selection changes; the end of the list selects none. The values of
    // the selected place are published to the dialog.
    void select(PlaceList::iterator it);
    void refresh();
    void clear() { select(end()); }
    void select_by_id(int id);
    // Selects none without telling the dialog: after the document's places were replaced.
    void forget() { m_selected = end(); }
    PlaceList::iterator selected() const { return m_selected; }
    bool has_selection() const { return m_selected != end(); }
    const logic::Place* selected_place() const override;
    bool show_inactive_places() const override { return m_show_inactive_positions; }
    void set_show_inactive_positions(bool show) { m_show_inactive_positions = show; }
    // Takes an undo snapshot (also with nothing selected), then removes the selected place.
    void delete_selected_place();

    // ---- the renderers of the edited places ----
    // One renderer for every place of the document, in editor mode only.
    void rebuild_place_renderers();
    void drop_place_renderers();
    // A renderer for a place just added to the document.
    void add_place_renderer(logic::Place& place);
    // The live renderer of an edited place, or none.
    std::shared_ptr<scene::PlaceRenderer> renderer_of(const logic::Place& place) const;
    // The drawer of a place's renderer; none (logged) without a renderer.
    const scene::ObjDrawer* drawer_of_place(const logic::Place& place) const;
    // Logs every renderer that expired while its place is still edited.
    void check_renderers_alive() const;

    // ---- the place under the cursor ----
    // The place of the current plane whose point is nearest the cursor within the place
    // radius; the end of the list when none is that near.
    PlaceList::iterator place_near_cursor();
    // The topmost visible place of the current plane whose object image covers the cursor;
    // the end of the list when none does.
    PlaceList::iterator place_by_image_at_cursor();
    bool cursor_in_first_window() const;
    math::Point2F cursor_on_current_plane() const;

    // ---- the gestures ----
    // Changing the pointer tool drops the grabbed handle.
    void set_obj_edit_mode(ObjEditMode mode);
    // Every select press while the editor exists, after the desktop's own handling:
    // grabs a handle of the selected place when the press is near one.
    void on_select_press();
    void on_select_release();
    // The context button over the level: a press on the selected place's flame drags its
    // light source, a press on its shadow drags the shadow, until the release.
    void on_context_press();
    void on_context_release();
    // Every frame: the grabbed handle and the drags of the context button follow the cursor.
    void follow_cursor();
    const std::shared_ptr<MoveablePoint>& grabbed_handle() const { return m_grabbed; }
    void drop_grabbed_handle();
    bool dragging_light_source() const { return m_light_drag; }
    bool dragging_shadow() const { return m_shadow_drag; }

private:
    PlaceList::iterator end() const { return m_context.places.places().end(); }
    void fill_params_of_selection();
    void start_shadow_drag(logic::Place& place, const scene::PlaceRenderer* renderer);
    void carry_context_drags();

    EditorContext& m_context;
    EditorLists& m_lists;
    PlaceList::iterator m_selected;
    std::map<const logic::Place*, std::weak_ptr<scene::PlaceRenderer>> m_renderers;
    std::shared_ptr<MoveablePoint> m_grabbed;
    bool m_show_inactive_positions = true;
    // The shadow drag: the shadow's junction point and the cursor at the grab.
    bool m_shadow_drag = false;
    math::Point2F m_shadow_offset_at_grab{};
    math::Point2F m_cursor_at_shadow_grab{};
    // The light drag: the light source's point minus the cursor at the grab.
    bool m_light_drag = false;
    math::Point2F m_light_offset{};
};

} // namespace korvo::game::editor

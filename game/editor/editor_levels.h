#pragma once
// The level editor's drawing levels and planes: the plane being edited and its counter on
// the overlay, and the commands that move a position one drawing level up or down among
// the objects whose shapes overlap its own.
//
//   EditorLevels levels(context, selection);
//   levels.next_plane();     // the = key
//   levels.raise_level();    // the dialog's command, with an undo snapshot
#include "game/editor/editor_context.h"
#include "k/math/rect.h"

#include <functional>

namespace fw {
class Graphics;
}

namespace korvo::game::logic {
class DynamicObj;
}

namespace korvo::game::scene {
class ObjDrawer;
} // namespace korvo::game::scene

namespace korvo::game::editor {

class EditorSelection;

class EditorLevels {
public:
    EditorLevels(EditorContext& context, EditorSelection& selection) : m_context(context), m_selection(selection) {}

    // Binds the table's level commands.
    void bind(EditorCallbacks& table);

    // The plane edited, one up or down within the level's planes.
    void next_plane();
    void prev_plane();
    // The plane counter of the overlay.
    void draw_planes_info(fw::Graphics& graphics);
    // The highest drawing level among the current plane's positions, 0 when none is above 0.
    int top_level_on_plane() const;
    // The selected place's position in force, one step up or down among the objects whose
    // shapes overlap its own (each takes an undo snapshot of a place with an object).
    void raise_level();
    void lower_level();
    // The same for the position of the dialog's dynamic-object state (dyn_obj_id, dyn_obj_state).
    void raise_dyn_obj_state_level();
    void lower_dyn_obj_state_level();
    // The dialog's level kind for the selected place: an object on top of the plane, or
    // caustic lighting.
    void apply_level_kind();
    // Each position of a plane: the dynamic objects' states, then every place position.
    void for_each_position_on_plane(const std::function<void(logic::Position&)>& visit, int plane);
    // Each position of the current plane whose object's shape overlaps the rectangle.
    void for_each_overlapping_position(const math::RectF& rect, const std::function<void(logic::Position&)>& visit);

private:
    static math::RectF shape_rect(const scene::ObjDrawer* drawer);
    const scene::ObjDrawer* drawer_of_obj(const logic::DynamicObj* obj) const;
    math::RectF rect_of_place(const logic::Place& place);
    void move_position_level(logic::Position& position, const math::RectF& rect, bool up);
    void move_selected_place_level(bool up);
    void move_dyn_obj_state_level(bool up);
    void send_marking_changed();

    EditorContext& m_context;
    EditorSelection& m_selection;
};

} // namespace korvo::game::editor

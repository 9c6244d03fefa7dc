#pragma once
// Adding places and object kinds to the edited level: the select press that picks or
// makes a place, the objects and shadows made from image files, the object kind and the
// shadow chosen in the dialog, and the catalogue reread.
//
//   EditorAdding adding(context, selection, lists, levels);
//   adding.select_place_at_cursor();   // a select press on the level in editor mode
#include "game/editor/editor_context.h"

#include <string>
#include <vector>

namespace korvo::game::logic::objs_from_images {
class Maker;
}

namespace korvo::game::editor {

class EditorLevels;
class EditorLists;
class EditorSelection;

class EditorAdding {
public:
    using PlaceList = EditorContext::PlaceList;

    EditorAdding(EditorContext& context, EditorSelection& selection, EditorLists& lists, EditorLevels& levels)
        : m_context(context), m_selection(selection), m_lists(lists), m_levels(levels)
    {
    }

    // Binds the table's commands that add and reread.
    void bind(EditorCallbacks& table);

    // A select press on the level in editor mode (not on the editor's own panel): by the
    // pointer tool, picks a place, makes one on empty ground, or makes the selected
    // place's mask from the place clicked. The keyboard focus is cleared afterwards.
    void select_place_at_cursor();
    // Appends a copy of the place with its renderer. No snapshot, no selection.
    PlaceList::iterator add_place(const logic::Place& place);
    // A new place at a point of the current plane, one drawing level above the plane's
    // top, bound to the dynamic object under the cursor when there is one; selected.
    void add_place_at(const math::Point2F& plane_point);
    // Saves the result's images, adds its kinds, presentations and shadows to the level's
    // own lists and makes one place per placement. When an image could not be saved the
    // developer is asked whether to add the objects anyway.
    void add_objects_made_from_images(const logic::objs_from_images::Maker& made);
    // The dialog's commands: objects from image layers, an object from an a3d animation
    // among the files, a shadow for the selected place from one image.
    void add_objects_from_images(const std::vector<std::string>& files);
    void add_objects_from_a3d(const std::vector<std::string>& files);
    void add_shadow_from_image(const std::string& file);
    // The object kind (obj_index) and the shadow (shadow_index) chosen in the dialog go to
    // the selected place; "<empty>" clears the name.
    void apply_obj_name();
    void apply_shadow_name();
    // Reads the catalogue and the level's own objects again and fits the places' image
    // boxes to their pictures.
    void reload_objs_data();

private:
    // A new active position of window 0 on the current plane, above the plane's top level.
    logic::Position new_position_at(const math::Point2F& plane_point) const;
    // The level's name as the images tool takes it ("editor/@cut_level_path_for_add_objects_images").
    std::string level_name_for_images() const;
    void make_mask_from_place_at_cursor();

    EditorContext& m_context;
    EditorSelection& m_selection;
    EditorLists& m_lists;
    EditorLevels& m_levels;
};

} // namespace korvo::game::editor

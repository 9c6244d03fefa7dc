#pragma once
// The level editor's parameter commands: each copies one value the dialog wrote into the
// data block to the selected place or to its current position; with nothing selected none
// changes anything. The commands of the place's own values, of the position's point, name
// and flag and of the mirrors record the document first (even with nothing selected); the
// other image-box and shadow-box values, which a dialog slider sends many times a second,
// record nothing. The box clipboard (C and V) and the everpresent flag of every place
// (E) are here too.
//
//   EditorParams params(context, selection);
//   params.bind(context.callbacks);   // apply_point, apply_angle, ...
#include "game/editor/editor_context.h"

#include <functional>

namespace korvo::game::logic {
class ObjBox;
}

namespace korvo::game::editor {

class EditorSelection;

class EditorParams {
public:
    EditorParams(EditorContext& context, EditorSelection& selection) : m_context(context), m_selection(selection) {}

    // Binds the table's parameter commands.
    void bind(EditorCallbacks& table);

    void apply_parent_dyn_obj(); // records only when a place is selected
    void apply_point();
    void apply_position_name();
    void apply_position_active();
    void apply_place_data_flag();
    void apply_place_flag();
    void apply_everpresent();
    void apply_place_data_value();
    void apply_mirror_x();
    void apply_mirror_y();
    // Both retint the image box with the colour of the data block's hue.
    void apply_colourise();
    void apply_hue();
    void apply_brightness();
    void apply_contrast();
    void apply_saturation();
    void apply_alpha();
    // A geometry value the box refuses leaves the box as it was and is set back in the
    // data block to the box's own value.
    void apply_angle();
    void apply_scale();
    void apply_third_box_scale();
    void apply_shadow_angle();
    void apply_shadow_scale();
    void apply_shadow_alpha();
    // The image box, then the shadow box, back to the plain rectangle of their image.
    void update_box_corners();

    // ---- the keys (each but copy takes an undo snapshot first) ----
    void copy_box();
    void paste_box();
    void set_everpresent_for_all(bool everpresent);
    // Asks the developer first; on Yes clears obj_everpresent of every place.
    void confirm_clear_everpresent();

    // The box clipboard of copy and paste (one image box, or none), kept for the process.
    static const logic::ObjBox* box_clipboard();
    static void clear_box_clipboard();

private:
    enum class ParamSnapshot { first, none };
    // The selected place changed by `write`, after the snapshot when one is asked for.
    void edit_selected_place(ParamSnapshot snapshot, const std::function<void(logic::Place&)>& write);
    // The same for the selected place's current position.
    void edit_selected_position(ParamSnapshot snapshot, const std::function<void(logic::Position&)>& write);

    EditorContext& m_context;
    EditorSelection& m_selection;
};

} // namespace korvo::game::editor

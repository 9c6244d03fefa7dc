// The callbacks table as the editor binds it: the members the editor answers, the
// catalogue look-ups the dialog reads and changes in place, the fixed name lists, and
// stubs that log for the editing operations still to be built.
#include "game/editor/editor_interface.h"

#include "game/lib/cursor_type.h"
#include "game/logic/data/light_source_data.h"
#include "game/logic/data/obj_data.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/data/presentation_data.h"
#include "game/scene/scene_desktop.h"
#include "k/log.h"

namespace korvo::game::gui {

namespace {

LogChannel log_editor_table("game.editor", log_kind_info);

void log_not_built(const char* what)
{
    log_editor_table.entry() << "the level editor's " << what << " is not built yet" << std::endl;
}

// A member whose operation is still to be built: it says so when the dialog calls it.
EditorCallbacks::Action not_built_action(const char* what)
{
    return [what] { log_not_built(what); };
}

EditorCallbacks::NamesAction not_built_names_action(const char* what)
{
    return [what](const EditorCallbacks::Names&) { log_not_built(what); };
}

} // namespace

EditorCallbacks* EditorInterface::bind_callbacks()
{
    bind_editor_members();
    bind_catalogue_members();
    // The editing operations, each in its own file, bind what they build over the stubs.
    bind_list_members();
    bind_param_members();
    bind_select_members();
    bind_add_members();
    EditorCallbacks& c = m_callbacks;
    c.obj_index = -1;
    c.place_id = -1;
    c.level_kind_names = {"game_objs", "caustic_lighting"};
    c.cursor_type_names.clear();
    for (CursorType type = 0; type < cursor_type_count; ++type)
        c.cursor_type_names.emplace_back(cursor_type_name(type));
    return &m_callbacks;
}

void EditorInterface::bind_editor_members()
{
    EditorCallbacks& c = m_callbacks;
    c.switch_level = not_built_action("level switching");
    for (int mode = 0; mode < 5; ++mode)
        c.set_obj_edit_mode[mode] = [this, mode] { set_obj_edit_mode(ObjEditMode(mode)); };
    c.nothing = [] {};
    c.next_plane = [this] { next_plane(); };
    c.prev_plane = [this] { prev_plane(); };
    c.reload_objs_data = not_built_action("catalogue reload");
    c.save_level = not_built_action("level saving");
    c.add_objects_from_images = not_built_names_action("adding objects from images");
    c.add_objects_from_a3d = not_built_names_action("adding objects from animations");
    c.unused_names_action = [](const EditorCallbacks::Names&) { soft_check_failed("false"); };
    c.add_shadow_from_image = [](const std::string&) { log_not_built("adding a shadow from an image"); };
    c.select_place_by_id = [this] { select_place_by_id(m_callbacks.place_id); };
    c.set_show_inactive_positions = [this](bool show) { set_show_inactive_positions(show); };
    c.show_inactive_positions = [this] { return show_inactive_places(); };
    c.apply_obj_name = not_built_action("object name command");
    c.apply_parent_dyn_obj = not_built_action("parent dynamic object command");
    c.apply_point = not_built_action("point command");
    c.apply_level_kind = not_built_action("level kind command");
    c.apply_position_name = not_built_action("position name command");
    c.apply_position_active = not_built_action("position active command");
    c.apply_place_data_flag = not_built_action("place data flag command");
    c.apply_place_flag = not_built_action("place flag command");
    c.apply_everpresent = not_built_action("everpresent command");
    c.apply_place_data_value = not_built_action("place data value command");
    c.raise_level = not_built_action("drawing level raise");
    c.lower_level = not_built_action("drawing level lowering");
    c.delete_selected_place = [this] { delete_selected_place(); };
    for (EditorCallbacks::Action* box_value :
         {&c.apply_mirror_x, &c.apply_mirror_y, &c.apply_colourise, &c.apply_brightness, &c.apply_contrast,
          &c.apply_saturation, &c.apply_hue, &c.apply_alpha, &c.apply_angle, &c.apply_scale, &c.apply_third_box_scale,
          &c.update_box_corners, &c.apply_shadow_alpha, &c.apply_shadow_angle, &c.apply_shadow_scale})
        *box_value = not_built_action("image box commands");
    c.apply_shadow_name = not_built_action("shadow name command");
    c.raise_dyn_obj_state_level = not_built_action("dynamic-object state level raise");
    c.lower_dyn_obj_state_level = not_built_action("dynamic-object state level lowering");
    c.is_necessary_obj = [](const std::string&) {
        log_not_built("necessary-object check");
        return false;
    };
    c.mini_game_entry_exists = [](const std::string&) {
        log_not_built("mini-game entry check");
        return false;
    };
    c.remove_last_reaction = [](logic::ObjState&) { log_not_built("reaction removal"); };
    c.set_reaction_event = [](logic::ObjReaction&, logic::ObjEventId) { log_not_built("reaction events"); };
    c.set_reaction_action = [](logic::ObjReaction&, logic::ObjActionId) { log_not_built("reaction actions"); };
    c.save_level_objs = not_built_action("level objects saving");
    c.save_level_objs_again = c.save_level_objs;
}

void EditorInterface::bind_catalogue_members()
{
    EditorCallbacks& c = m_callbacks;
    // The catalogue the level plays with; the dialog changes its records in place.
    auto catalogue = [this]() -> const logic::ObjsDataManager* { return m_host.scene.objs_data_manager().get(); };
    c.find_obj_data = [catalogue](const std::string& name) -> EditorCallbacks::ObjDataPtr {
        const logic::ObjsDataManager* m = catalogue();
        return m && *m ? m->obj_data(StrDup(name.c_str())) : nullptr;
    };
    c.find_presentation_data = [catalogue](const std::string& id) -> std::shared_ptr<logic::PresentationData> {
        const logic::ObjsDataManager* m = catalogue();
        return m && *m ? m->presentation_data(StrDup(id.c_str())) : nullptr;
    };
    c.find_light_source_data =
        [catalogue](const std::string& id) -> std::shared_ptr<logic::LightSourcePresentationData> {
        const logic::ObjsDataManager* m = catalogue();
        return m && *m ? m->light_source_data(StrDup(id.c_str())) : nullptr;
    };
    c.make_str_dup = [](const std::string& text) { return StrDup(text.c_str()); };
    c.add_obj_state = [](EditorCallbacks::ObjDataPtr obj_data) {
        if (obj_data)
            obj_data->states.emplace_back();
    };
    c.remove_last_obj_state = [](EditorCallbacks::ObjDataPtr obj_data) {
        if (!soft_check(obj_data && !obj_data->states.empty(), "obj_data && !obj_data->states.empty()"))
            return;
        obj_data->states.pop_back();
    };
    c.add_reaction = [](logic::ObjState& state) { state.reactions.emplace_back(); };
}

} // namespace korvo::game::gui

// The callbacks table as the editor binds it: the members the editor answers, the
// catalogue look-ups the dialog reads and changes in place, and the fixed name lists;
// the editing operations bind their own members, each in its own file.
#include "game/editor/editor_interface.h"

#include "game/editor/editor_add.h"
#include "game/editor/editor_files.h"
#include "game/editor/editor_levels.h"
#include "game/editor/editor_params.h"
#include "game/editor/editor_select.h"

#include "data_access/xml_attributes_reader.h"
#include "game/flow/minigame_host/minigame_registry.h"
#include "game/lib/cursor_type.h"
#include "game/logic/data/light_source_data.h"
#include "game/logic/data/obj_data.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/data/presentation_data.h"
#include "game/scene/scene_desktop.h"

namespace korvo::game::editor {

using flow::mini_games_xml;

EditorCallbacks* EditorInterface::bind_callbacks()
{
    EditorCallbacks& c = m_context.callbacks;
    bind_editor_members();
    bind_catalogue_members();
    // The parts bind their own commands.
    m_files->bind(c);
    m_params->bind(c);
    m_levels->bind(c);
    m_adding->bind(c);
    c.obj_index = -1;
    c.place_id = -1;
    c.level_kind_names = {"game_objs", "caustic_lighting"};
    c.cursor_type_names.clear();
    for (lib::CursorType type = 0; type < lib::cursor_type_count; ++type)
        c.cursor_type_names.emplace_back(lib::cursor_type_name(type));
    return &c;
}

void EditorInterface::bind_editor_members()
{
    EditorCallbacks& c = m_context.callbacks;
    for (int mode = 0; mode < 5; ++mode)
        c.set_obj_edit_mode[mode] = [this, mode] { set_obj_edit_mode(ObjEditMode(mode)); };
    c.nothing = [] {};
    c.next_plane = [this] { next_plane(); };
    c.prev_plane = [this] { prev_plane(); };
    c.unused_names_action = [](const EditorCallbacks::Names&) { soft_check_failed("false"); };
    c.select_place_by_id = [this] { select_place_by_id(m_context.callbacks.place_id); };
    c.set_show_inactive_positions = [this](bool show) { m_selection->set_show_inactive_positions(show); };
    c.show_inactive_positions = [this] { return m_selection->show_inactive_places(); };
    c.delete_selected_place = [this] { delete_selected_place(); };
    // An entry of "mini_games.xml" exists when its node holds an attribute of its own.
    c.mini_game_entry_exists = [](const std::string& node_path) {
        engine::XmlReader attributes;
        mini_games_xml().attributes(node_path, attributes);
        return !attributes.values().empty();
    };
}

void EditorInterface::bind_catalogue_members()
{
    EditorCallbacks& c = m_context.callbacks;
    // The catalogue the level plays with; the dialog changes its records in place.
    auto catalogue = [this]() -> const logic::ObjsDataManager* { return m_context.host.scene.objs_data_manager().get(); };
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

} // namespace korvo::game::editor

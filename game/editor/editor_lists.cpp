// The name lists the editor keeps for the editing dialog in the callbacks table.
#include "game/editor/editor_interface.h"

#include "game/logic/data/objs_data_manager.h"
#include "game/scene/scene_desktop.h"

namespace korvo::game::gui {

void EditorInterface::rebuild_place_entries()
{
    m_callbacks.place_entries.clear();
    for (const logic::Place& place : m_places.places())
        m_callbacks.place_entries.push_back({place.id, place.obj_name().str()});
}

void EditorInterface::rebuild_shadow_names()
{
    m_callbacks.shadow_names = {"<empty>"};
    if (const auto& catalogue = m_host.scene.objs_data_manager(); catalogue && *catalogue)
        for (const StrDup& name : catalogue->shadow_names())
            m_callbacks.shadow_names.push_back(name.str());
}

void EditorInterface::rebuild_catalogue_lists() { not_built("catalogue lists"); }

void EditorInterface::bind_list_members() {}

} // namespace korvo::game::gui

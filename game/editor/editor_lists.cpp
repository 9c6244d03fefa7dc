// The name lists the editor keeps for the editing dialog in the callbacks table.
#include "game/editor/editor_interface.h"

namespace korvo::game::gui {

void EditorInterface::rebuild_place_entries()
{
    m_callbacks.place_entries.clear();
    for (const logic::Place& place : m_places.places())
        m_callbacks.place_entries.push_back({place.id, place.obj_name().str()});
}

void EditorInterface::bind_list_members() {}

} // namespace korvo::game::gui

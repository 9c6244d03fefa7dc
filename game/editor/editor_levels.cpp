// The drawing levels of positions and the depth planes the editor steps through.
#include "game/editor/editor_interface.h"

#include "game/editor/moveable_point.h"
#include "game/logic/game/game.h"
#include "game/logic/level/level_marking_data.h"

#include <algorithm>
namespace korvo::game::gui {

void EditorInterface::next_plane() { not_built("plane switching"); }

void EditorInterface::prev_plane() { not_built("plane switching"); }

void EditorInterface::draw_planes_info(fw::Graphics&) {}

int EditorInterface::top_level_on_plane() const
{
    int top = 0;
    for (const logic::Place& place : m_places.places())
        for (const logic::Position& position : place.m_obj_creation_data.positions)
            if (position.plane == m_current_plane)
                top = std::max(top, int(position.level()));
    return top;
}

} // namespace korvo::game::gui

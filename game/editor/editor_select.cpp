// Finding the place under the cursor, the place renderers of the edited places, and
// the mouse gestures over the level.
#include "game/editor/editor_interface.h"

#include "game/editor/moveable_point.h"
#include "game/scene/scene_desktop.h"

namespace korvo::game::gui {

EditorInterface::PlaceList::iterator EditorInterface::place_near_cursor()
{
    const math::Point2F c = cursor();
    const float radius = place_radius();
    PlaceList& places = m_places.places();
    PlaceList::iterator nearest = places.end();
    float nearest_sq = radius * radius;
    for (auto it = places.begin(); it != places.end(); ++it) {
        const logic::Position* position = current_position(*it, game());
        if (!position || position->plane != m_current_plane)
            continue;
        const float d = math::length_sq(position_scene_point(game(), *position) - c);
        if (d <= nearest_sq) {
            nearest_sq = d;
            nearest = it;
        }
    }
    return nearest;
}

void EditorInterface::on_select_release()
{
    m_select_held = false;
    m_grabbed.reset();
}

void EditorInterface::drop_place_renderers()
{
    for (auto& [place, renderer] : m_renderers)
        if (const auto living = renderer.lock())
            living->reset_editor_state();
    m_renderers.clear();
}

void EditorInterface::rebuild_place_renderers()
{
    drop_place_renderers();
    if (!in_editor_mode())
        return;
    for (logic::Place& place : m_places.places()) {
        const logic::Position* position = current_position(place, game());
        if (!position || position->plane != m_current_plane)
            continue;
        auto renderer = std::make_shared<PlaceRenderer>(m_host.scene, &place, this);
        m_renderers[&place] = renderer;
        m_host.scene.add_renderer(std::move(renderer));
    }
}

// ---- the mouse ----

void EditorInterface::bind_select_members() {}

EditorInterface::PlaceList::iterator EditorInterface::place_by_image_at_cursor() { return m_places.places().end(); }

std::shared_ptr<PlaceRenderer> EditorInterface::renderer_of(const logic::Place& place) const
{
    const auto found = m_renderers.find(&place);
    return found == m_renderers.end() ? nullptr : found->second.lock();
}

} // namespace korvo::game::gui

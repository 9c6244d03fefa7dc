// Finding the place under the cursor, the place renderers of the edited places, and
// the mouse gestures over the level.
#include "game/editor/editor_interface.h"

#include "game/editor/moveable_point.h"
#include "game/editor/place_search.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/game/game.h"
#include "game/logic/level/place.h"
#include "game/logic/level/plane.h"
#include "game/scene/fire/obj_fire.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/presentation_drawer.h"
#include "game/scene/scene_desktop.h"
#include "imaging/images/memory_image.h"
#include "k/exception.h"
#include "k/log.h"

#include <algorithm>
#include <limits>

namespace korvo::game::gui {

namespace {

const char* const light_source_check = "renderer->drawer().presentation_drawer_curr() && "
                                       "renderer->drawer().presentation_drawer_curr()->presentation_data && "
                                       "renderer->drawer().presentation_drawer_curr()->presentation_data->light_source";

// The plane of the position a place uses now, or none for a place without positions.
int plane_of(const logic::Place& place, const logic::Game& game)
{
    const logic::Position* position = current_position(place, game);
    return position ? position->plane : std::numeric_limits<int>::min();
}

// The light source of the presentation a drawer shows now, or none.
logic::presentation_data::LightSource* shown_light_source(const ObjDrawer& drawer)
{
    const std::shared_ptr<PresentationDrawer> shown = drawer.presentation_drawer_curr();
    return shown && shown->presentation_data ? shown->presentation_data->light_source.get() : nullptr;
}

// Where the flame of a light-source object is drawn; empty while it has no frame spot.
math::RectF light_source_box(const ObjDrawer& drawer)
{
    const std::shared_ptr<engine::AnimationSpot>& spot = drawer.light_source().fire().spot();
    if (!spot)
        return {};
    const math::Point2F at = spot->position_f();
    const fw::Rect& frame = spot->frame_rect();
    return {at.x, at.y, at.x + float(frame.width), at.y + float(frame.height)};
}

// A shadow follows the cursor by moving its junction point the other way (mirrored
// with its box): the junction point is the image's point that lands on the place.
math::Point2F shadow_travel_sign(const logic::ObjBox& shadow_box)
{
    return {shadow_box.mirror_x ? 1.f : -1.f, shadow_box.mirror_y ? 1.f : -1.f};
}

} // namespace

PlacesWithUndo::PlaceList::iterator nearest_place(PlacesWithUndo::PlaceList& places, const logic::Game& game, int plane,
                                                  const math::Point2F& point,
                                                  PlacesWithUndo::PlaceList::iterator selected, float radius)
{
    auto distance_sq = [&](const logic::Place& place) {
        return math::length_sq(current_position(place, game)->point - point);
    };
    // The selected place keeps the cursor within its own radius, so that a press on it
    // does not jump to a neighbour that lies a little nearer.
    if (selected != places.end() && plane_of(*selected, game) == plane && distance_sq(*selected) <= radius * radius)
        return selected;
    const float pick = std::max(radius, min_pick_radius);
    auto best = places.end();
    float best_sq = std::numeric_limits<float>::infinity();
    for (auto it = places.begin(); it != places.end(); ++it) {
        if (plane_of(*it, game) != plane)
            continue;
        const float d = distance_sq(*it);
        if (d <= pick * pick && d < best_sq) {
            best_sq = d;
            best = it;
        }
    }
    return best;
}

PlacesWithUndo::PlaceList::iterator topmost_place(PlacesWithUndo::PlaceList& places, const logic::Game& game, int plane,
                                                  const std::function<bool(const logic::Place&)>& covers)
{
    auto best = places.end();
    for (auto it = places.begin(); it != places.end(); ++it) {
        if (plane_of(*it, game) != plane)
            continue;
        if (best != places.end() && !(current_position(*best, game)->level() < current_position(*it, game)->level()))
            continue;
        if (covers(*it))
            best = it;
    }
    return best;
}

bool EditorInterface::cursor_in_first_window() const
{
    return logic::find_box_containing(game().windows(), cursor()) == 0;
}

math::Point2F EditorInterface::cursor_on_current_plane() const
{
    return scene_to_plane_point(game(), 0, m_current_plane, cursor());
}

EditorInterface::PlaceList::iterator EditorInterface::place_near_cursor()
{
    PlaceList& places = m_places.places();
    if (!cursor_in_first_window())
        return places.end();
    return nearest_place(places, game(), m_current_plane, cursor_on_current_plane(), m_it_sel_place, place_radius());
}

EditorInterface::PlaceList::iterator EditorInterface::place_by_image_at_cursor()
{
    PlaceList& places = m_places.places();
    if (!cursor_in_first_window())
        return places.end();
    const math::Point2F c = cursor();
    return topmost_place(places, game(), m_current_plane, [&](const logic::Place& place) {
        const auto found = m_renderers.find(&place);
        if (found == m_renderers.end())
            throw_runtime_error(KORVO_HERE, "Could not find renderer for place");
        const std::shared_ptr<PlaceRenderer> renderer = found->second.lock();
        if (!renderer)
            throw_runtime_error(KORVO_HERE, "PlaceRenderer expired");
        return renderer->visible() && renderer->drawer().contains(c);
    });
}

std::shared_ptr<PlaceRenderer> EditorInterface::renderer_of(const logic::Place& place) const
{
    const auto found = m_renderers.find(&place);
    return found == m_renderers.end() ? nullptr : found->second.lock();
}

// ---- the renderers of the edited places ----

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
    // Every place gets one, whatever its plane: the desktop draws the planes the editor
    // shows, and a switch of plane needs no new renderers.
    for (logic::Place& place : m_places.places()) {
        auto renderer = std::make_shared<PlaceRenderer>(m_host.scene, &place, this);
        m_renderers[&place] = renderer;
        m_host.scene.add_renderer(std::move(renderer));
    }
    if (m_host.update_renderers)
        m_host.update_renderers(0.0f);
}

// ---- the mouse ----

void EditorInterface::on_select_release()
{
    m_select_held = false;
    m_grabbed.reset();
}

void EditorInterface::on_context_press()
{
    m_context_held = true;
    m_shadow_drag = false;
    m_light_drag = false;
    if (!in_editor_mode() || m_it_sel_place == m_places.places().end())
        return;
    logic::Place& place = *m_it_sel_place;
    const std::shared_ptr<PlaceRenderer> renderer = renderer_of(place);
    const math::Point2F c = cursor();
    if (renderer && light_source_box(renderer->drawer()).contains(c)) {
        if (const logic::presentation_data::LightSource* light = shown_light_source(renderer->drawer())) {
            m_places.save_state();
            m_light_drag = true;
            m_light_offset = light->fire_point - c;
        } else {
            soft_check_failed(light_source_check);
        }
    }
    start_shadow_drag(place, renderer.get());
}

void EditorInterface::start_shadow_drag(logic::Place& place, const PlaceRenderer* renderer)
{
    const std::shared_ptr<logic::ObjsDataManager>& catalogue = m_host.scene.objs_data_manager();
    const logic::Position* position = current_position(place, game());
    if (!catalogue || !*catalogue || !position)
        return;
    const StrDup shadow_name(position->name().c_str());
    if (!catalogue->shadow_data_exists(shadow_name))
        return;
    if (!soft_check(renderer && renderer->drawer().shadow_image(), "renderer && renderer->drawer().shadow_image()"))
        return;
    // One snapshot whether the press lands on the shadow or not.
    m_places.save_state();
    const math::Point2F at =
        shadow_draw_point(&game(), *position, *catalogue, shadow_name, *renderer->drawer().shadow_image());
    const std::shared_ptr<fw::Image> image = m_host.scene.shadow_image(shadow_name);
    if (!image)
        return;
    const math::RectF box{at.x, at.y, at.x + float(image->GetWidth()), at.y + float(image->GetHeight())};
    const math::Point2F c = cursor();
    if (!box.contains(c))
        return;
    m_shadow_drag = true;
    m_shadow_offset_at_grab = catalogue->shadow_data(shadow_name)->junction_point;
    m_cursor_at_shadow_grab = c;
}

void EditorInterface::on_context_release()
{
    m_context_held = false;
    m_shadow_drag = false;
    m_light_drag = false;
}

void EditorInterface::carry_context_drags()
{
    if (game().paused() || m_it_sel_place == m_places.places().end())
        return;
    logic::Place& place = *m_it_sel_place;
    const math::Point2F c = cursor();
    if (m_shadow_drag) {
        const logic::Position* position = current_position(place, game());
        const std::shared_ptr<logic::ObjsDataManager>& catalogue = m_host.scene.objs_data_manager();
        const auto shadow =
            position && catalogue && *catalogue ? catalogue->shadow_data(StrDup(position->name().c_str())) : nullptr;
        if (shadow) {
            const math::Point2F travel = c - m_cursor_at_shadow_grab;
            const math::Point2F sign = shadow_travel_sign(position->shadow_box);
            shadow->junction_point = m_shadow_offset_at_grab + math::Point2F{travel.x * sign.x, travel.y * sign.y};
        }
    }
    if (m_light_drag) {
        const std::shared_ptr<PlaceRenderer> renderer = renderer_of(place);
        logic::presentation_data::LightSource* light = renderer ? shown_light_source(renderer->drawer()) : nullptr;
        if (soft_check(light != nullptr, std::string("renderer && ") + light_source_check))
            light->fire_point = c + m_light_offset;
    }
}

void EditorInterface::bind_select_members() { bind_level_members(); }

} // namespace korvo::game::gui

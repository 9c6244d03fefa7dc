/*
 * Turns a held drag into edits of a place's current position. The base class reduces each cursor
 * reading to two values, the target point and the movement since the last reading. The point
 * handle uses the first, and the box handle uses only the second. Both look the current position
 * up again on every move, so a change of the dynamic object's state during a drag sends later
 * moves to another position. A place without positions is left untouched.
 */
#include "game/editor/moveable_point.h"

#include "game/gui/level_points.h"
#include "game/logic/game/game.h"
#include "game/logic/level/place.h"
#include "game/logic/level/plane.h"
#include "game/scene/obj_renderer.h"
#include "k/log.h"

#include <cmath>

namespace korvo::game::editor {

namespace {

// The corner pairs of the box's edges, first then second, as the box moves them.
constexpr int edge_corners[4][2] = {{1, 0}, {1, 2}, {2, 3}, {0, 3}};

math::Point2F unit(const math::Point2F& v)
{
    const float length = math::length(v);
    // A collapsed edge gives a zero direction, so the dot products taken with it are 0 and no
    // division by zero occurs.
    return length > 0.f ? v / length : math::Point2F{0.f, 0.f};
}

// The edge that joins two neighbouring corners.
int edge_between(int a, int b)
{
    for (int e = 0; e < 4; ++e)
        if ((edge_corners[e][0] == a && edge_corners[e][1] == b) ||
            (edge_corners[e][0] == b && edge_corners[e][1] == a))
            return e;
    // Callers pass only neighbouring corners, so a row is found before this: corners 3 and 0 match
    // the last pair, {0, 3}, and give edge 3.
    return 0;
}

// The direction the box's edge moves its corners in: from its second corner to its first.
math::Point2F edge_direction(const logic::ObjBox& box, int edge)
{
    return unit(box.corner(edge_corners[edge][0]) - box.corner(edge_corners[edge][1]));
}

} // namespace

const logic::Position* current_position(const logic::Place& place, const logic::Game& game)
{
    const auto& positions = place.m_obj_creation_data.positions;
    // The lookup below hands back a reference, so there must be at least one position for it to
    // refer to.
    if (positions.empty())
        return nullptr;
    return &place.position_index_for([&](const std::string& id) { return game.dyn_obj_state(id); });
}

logic::Position* current_position(logic::Place& place, const logic::Game& game)
{
    return const_cast<logic::Position*>(current_position(static_cast<const logic::Place&>(place), game));
}

math::Point2F position_scene_point(const logic::Game& game, const logic::Position& position)
{
    return gui::to_level_point_of(&game, position);
}

math::Point2F scene_to_plane_point(const logic::Game& game, int window, int plane, const math::Point2F& scene_point)
{
    math::Point2F p = scene_point - game.window_origin(window);
    // A negative plane must be ruled out before the cast to an unsigned index. With no plane
    // found, the point stays relative to the window.
    if (plane >= 0)
        if (logic::PlanePtr found = logic::plane_at(game.planes(), std::size_t(plane)))
            p = found->to_plane(p);
    return p;
}

math::Point2F scene_to_position_point(const logic::Game& game, const logic::Position& position,
                                      const math::Point2F& scene_point)
{
    return scene_to_plane_point(game, position.window, position.plane, scene_point);
}

void MoveablePoint::move(const math::Point2F& cursor)
{
    // The movement needs the previous cursor, so m_last_cursor is replaced only afterwards. A
    // point at (100, 50) grabbed at (105, 52) has the offset (5, 2); a cursor at (115, 52) then
    // gives the point (110, 50) and the movement (10, 0).
    move_to(cursor - m_grab_offset, cursor - m_last_cursor);
    m_last_cursor = cursor;
}

namespace {

math::Point2F place_point(const logic::Game& game, const logic::Place& place)
{
    const logic::Position* position = current_position(place, game);
    return position ? position_scene_point(game, *position) : math::Point2F{};
}

math::Point2F corner_point(const logic::Game& game, const logic::Place& place, int index)
{
    const logic::Position* position = current_position(place, game);
    if (!position)
        return {};
    return position_scene_point(game, *position) + MoveablePoint_TextureCorner::handle_offset(*position, index);
}

} // namespace

MoveablePoint_Place::MoveablePoint_Place(const logic::Game& game, logic::Place& place, const math::Point2F& cursor)
    : MoveablePoint(place_point(game, place), cursor), m_game(game), m_place(place)
{
}

void MoveablePoint_Place::move_to(const math::Point2F& point, const math::Point2F&)
{
    if (logic::Position* position = current_position(m_place, m_game))
        position->point = scene_to_position_point(m_game, *position, point);
}

math::Point2F MoveablePoint_TextureCorner::handle_offset(const logic::Position& position, int index)
{
    const logic::ObjBox& box = position.image_box;
    if (index < corner_count)
        return box.corner(index);
    // Middles follow the corners in the numbering: handle 4 lies between corners 0 and 1, and
    // handle 7 wraps round to lie between corners 3 and 0.
    const int first = index - corner_count;
    return (box.corner(first) + box.corner((first + 1) % corner_count)) * 0.5f;
}

MoveablePoint_TextureCorner::MoveablePoint_TextureCorner(const logic::Game& game, logic::Place& place, int index,
                                                         const math::Point2F& cursor)
    : MoveablePoint(corner_point(game, place, index), cursor), m_game(game), m_place(place), m_index(index)
{
}

void MoveablePoint_TextureCorner::move_to(const math::Point2F&, const math::Point2F& movement)
{
    logic::Position* position = current_position(m_place, m_game);
    if (!position)
        return;
    logic::ObjBox& box = position->image_box;
    if (m_index >= corner_count) {
        // An edge middle slides its edge along itself.
        const int first = m_index - corner_count;
        const int edge = edge_between(first, (first + 1) % corner_count);
        box.slide_edge(edge, math::dot(movement, edge_direction(box, edge)));
        return;
    }
    if (m_neighbour < 0) {
        // The first clear movement along one of the corner's two edges says which edge
        // the drag stretches; until then the corner stays.
        const int prev = (m_index + corner_count - 1) % corner_count;
        const int next = (m_index + 1) % corner_count;
        // Each movement is judged alone, not summed over calls. With an edge along x, a movement
        // of (1, 0) gives 1 and passes; with both edges at 45 degrees it gives about 0.71, squared
        // 0.5, and the corner waits.
        const float a = std::fabs(math::dot(movement, unit(box.corner(m_index) - box.corner(prev))));
        const float b = std::fabs(math::dot(movement, unit(box.corner(m_index) - box.corner(next))));
        constexpr float clear_movement_sq = 0.97f;
        if (a * a < clear_movement_sq && b * b < clear_movement_sq)
            return;
        // A tie goes to the next corner. The choice holds for the rest of this handle's life, so
        // the drag cannot jump between edges.
        m_neighbour = b >= a ? next : prev;
    }
    // Both corners of the edge move apart by the movement along it (away from the
    // neighbour), so this corner follows the cursor along the edge.
    const int edge = edge_between(m_index, m_neighbour);
    const float d = math::dot(movement, unit(box.corner(m_index) - box.corner(m_neighbour)));
    box.stretch_edge(edge, d);
}

} // namespace korvo::game::editor

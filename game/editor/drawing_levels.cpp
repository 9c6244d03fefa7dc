#include "game/editor/drawing_levels.h"

#include "game/logic/level/position.h"
#include "k/log.h"

namespace korvo::game::editor::levels_drawing {

namespace {

// Where the searches for a neighbour start: beyond every level a position can have.
constexpr std::int32_t no_neighbour_above = 2000000000;
constexpr std::int32_t no_neighbour_below = -2000000000;

bool level_is_of_object(const logic::Position& position)
{
    return soft_check(position.level() <= scene::levels_drawing::obj_max,
                      "position.level() <= levels_drawing::obj_max");
}

void store_level(logic::Position& position, std::int32_t level)
{
    position.set_level(level);
    // A stack pushed past the objects' range is kept as it is, but the developer hears of it.
    level_is_of_object(position);
}

// Every level of the plane from `from` up goes one up, making room at `from`.
void make_room_from(std::int32_t from, const PositionSet& plane)
{
    plane([from](logic::Position& other) {
        if (other.level() >= from)
            store_level(other, other.level() + 1);
    });
}

} // namespace

int level_kind_of(std::int32_t level)
{
    return level == scene::levels_drawing::caustic_lighting ? caustic_lighting_kind : game_objs;
}

bool rects_overlap(const math::RectF& a, const math::RectF& b)
{
    return a.right > b.left && b.right > a.left && a.bottom > b.top && b.bottom > a.top;
}

bool raise_position_level(logic::Position& position, const PositionSet& overlapping, const PositionSet& plane)
{
    if (!level_is_of_object(position))
        return false;
    const std::int32_t own = position.level();
    std::int32_t next = no_neighbour_above;
    overlapping([&](logic::Position& other) {
        if (other.level() > own && other.level() < next)
            next = other.level();
    });
    if (next == no_neighbour_above)
        return false;
    make_room_from(next + 1, plane);
    store_level(position, next + 1);
    return true;
}

bool lower_position_level(logic::Position& position, const PositionSet& overlapping, const PositionSet& plane)
{
    if (!level_is_of_object(position))
        return false;
    const std::int32_t own = position.level();
    std::int32_t prev = no_neighbour_below;
    overlapping([&](logic::Position& other) {
        if (other.level() < own && other.level() > prev)
            prev = other.level();
    });
    if (prev == no_neighbour_below)
        return false;
    // The neighbour and everything above it, the position too, go up; the position then
    // takes the neighbour's old level, directly below it.
    make_room_from(prev, plane);
    store_level(position, prev);
    return true;
}

std::wstring planes_info_text(int current_plane, int plane_count)
{
    return L"Plane: " + std::to_wstring(current_plane + 1) + L" of " + std::to_wstring(plane_count);
}

} // namespace korvo::game::editor::levels_drawing

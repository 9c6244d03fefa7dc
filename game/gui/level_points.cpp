/*
 * Turns points of a plane into points of the level's picture and places anchored images there.
 * object_image_pos gets its level point from to_level_point_of, which unpacks a placement for
 * to_level_point.
 */
#include "game/gui/level_points.h"

#include <cstddef>

#include "game/logic/game/game.h"
#include "game/logic/level/obj_box.h"
#include "game/logic/level/plane.h"
#include "game/logic/level/position.h"

namespace korvo::game::gui {

math::Point2F to_level_point(const logic::Game* game, int location, int plane, const math::Point2F& point)
{
    if (!game)
        return point;
    math::Point2F p = point;
    // The sign is tested before the cast, since -1 as a size_t would be a huge index.
    if (plane >= 0)
        if (logic::PlanePtr on = logic::plane_at(game->planes(), std::size_t(plane)))
            p = on->to_level(p);
    return p + game->window_origin(location);
}

math::Point2F to_level_point_of(const logic::Game* game, const logic::Position& placement)
{
    return to_level_point(game, placement.window, placement.plane, placement.point);
}

math::Point2F object_image_pos(const logic::Game* game, const logic::Position& placement,
                               const logic::ObjBox& adjustment, int width, int height, const math::Point2F& anchor,
                               const math::Point2F& extra_offset)
{
    // With width 100 and anchor x 30, the mirrored anchor is 70, so the left edge stands 70 pixels
    // left of the point.
    const float ax = adjustment.mirror_x ? float(width) - anchor.x : anchor.x;
    const float ay = adjustment.mirror_y ? float(height) - anchor.y : anchor.y;
    return to_level_point_of(game, placement) + extra_offset - math::Point2F(ax, ay);
}

} // namespace korvo::game::gui

#pragma once
// Where things of a level stand on the level's picture: a point of a plane of one of the
// level's locations (its windows) moved by the plane and then by the location's offset,
// and where an image held at one of its own points (its anchor) goes.
//
//   const math::Point2F at = korvo::game::gui::to_level_point_of(&game, obj.position());
#include "k/math/vector2.h"

namespace korvo::game::logic {
class Game;
class ObjBox;
class Position;
} // namespace korvo::game::logic

namespace korvo::game::gui {

// The location's offset plus the plane's level transform of the point. Without a game
// the point as it is; a plane the level does not have leaves the point unmoved.
math::Point2F to_level_point(const logic::Game* game, int location, int plane, const math::Point2F& point);
// The same for a placement's location, plane and point.
math::Point2F to_level_point_of(const logic::Game* game, const logic::Position& placement);

// The level position of the top-left corner of an image (width by height) whose anchor
// (its own point that lands on the placement) is mirrored with the image (x becomes
// width - x, y becomes height - y): the placement's level point, plus the extra offset,
// less the anchor.
math::Point2F object_image_pos(const logic::Game* game, const logic::Position& placement,
                               const logic::ObjBox& adjustment, int width, int height, const math::Point2F& anchor,
                               const math::Point2F& extra_offset = {});

// Whether scenes may use the 3D device's drawing (always: every device this game runs on
// draws through it).
constexpr bool is_3d_allowed() { return true; }

} // namespace korvo::game::gui

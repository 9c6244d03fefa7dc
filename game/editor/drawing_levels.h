#pragma once
// The drawing levels of positions as the editor moves them: inside a plane lower levels
// are drawn first, objects stay below obj_max and caustic lighting has one level of its
// own above them. Raising a position puts it directly above the lowest overlapping
// position above it; lowering puts it directly below the highest overlapping one below
// it; the levels of the rest of the plane make room.
//
//   if (raise_position_level(position, overlapping, whole_plane))
//       send_packet(game_action_marking_changed);
#include "game/scene/renderers.h"
#include "k/math/rect.h"

#include <cstdint>
#include <functional>
#include <string>

namespace korvo::game::logic {
class Position;
}

namespace korvo::game::editor::levels_drawing {

// obj_max and caustic_lighting are the scene's (game/scene/renderers.h).

// The kinds of level the dialog offers, in the order of their names; the dialog holds
// no_kind while no place is selected.
enum LevelKind : int { game_objs = 0, caustic_lighting_kind = 1, no_kind = 2 };
int level_kind_of(std::int32_t level);

// Two shape rectangles overlap when they share an inner point; touching edges do not.
bool rects_overlap(const math::RectF& a, const math::RectF& b);

using PositionVisitor = std::function<void(logic::Position&)>;
// Calls the visitor for each position of a set.
using PositionSet = std::function<void(const PositionVisitor&)>;

// Each answers whether the position moved; a position above obj_max, or one without a
// neighbour on that side, stays (the first logged).
bool raise_position_level(logic::Position& position, const PositionSet& overlapping, const PositionSet& plane);
bool lower_position_level(logic::Position& position, const PositionSet& overlapping, const PositionSet& plane);

// The editor's plane counter: "Plane: 1 of 3" on the first of three planes.
std::wstring planes_info_text(int current_plane, int plane_count);

} // namespace korvo::game::editor::levels_drawing

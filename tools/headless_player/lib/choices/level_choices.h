#pragma once
// What a player of a level chooses, shared by the headless player and the tests that
// play the game through its window: the task list's elements on show, and a point that
// takes a given object.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "k/math/vector2.h"

namespace korvo::game::logic {
class Game;
class MaterialObj;
class TaskList;
} // namespace korvo::game::logic

namespace korvo::game::headless {

// The elements of the task list's output groups that have not expired, in group order.
std::vector<std::uint32_t> shown_elements(const logic::TaskList& list);

// A point on a visible pixel of the object where the lookup offers it, the object first
// under the point when there is such a point, nearest the middle of its box; none for a
// removed object or one without a shape.
std::optional<math::Point2F> click_point(logic::Game& game, const std::shared_ptr<logic::MaterialObj>& obj);

} // namespace korvo::game::headless

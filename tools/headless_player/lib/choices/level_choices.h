#pragma once
// What a player of a level chooses, shared by the headless player and the tests that
// play the game through its window: the task list's elements on show, the steps that
// complete one of them, a point that takes a given object and a point where a click
// takes nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "k/math/vector2.h"

namespace korvo {
class Random;
}
namespace korvo::game::logic {
class Game;
class MaterialObj;
class TaskList;
} // namespace korvo::game::logic

namespace korvo::game::headless {

// The elements of the task list's output groups that have not expired, in group order.
std::vector<std::uint32_t> shown_elements(const logic::TaskList& list);

// What the task list still asks for, in objects, over all its elements.
int objs_asked(const logic::TaskList& list);

// One step of a plan: the object and the kind of action on it (take, click or move, as
// the task analysis names them).
using PlanStep = std::pair<std::weak_ptr<logic::MaterialObj>, std::int32_t>;

// A scene point a player can click at; empty: every point.
using Reachable = std::function<bool(const math::Point2F&)>;

// The steps of one way to complete a shown element whose first object can be clicked,
// the shown elements tried in random order; empty when none can be.
std::vector<PlanStep> plan_for_shown_element(logic::Game& game, Random& random, const Reachable& reachable = {});

// A point on a visible pixel of the object where the lookup offers it, the object first
// under the point when there is such a point, nearest the middle of its box; none for a
// removed object or one without a shape. With reachable, only points it accepts count
// (a window's player cannot click where the HUD covers the scene).
std::optional<math::Point2F> click_point(logic::Game& game, const std::shared_ptr<logic::MaterialObj>& obj,
                                         const Reachable& reachable = {});

// A random point of the level's first window where a click takes nothing: no object the
// shown elements want, no item and no dynamic object is under it. None when 64 tries
// found no such point, or the level has no window.
std::optional<math::Point2F> free_point(logic::Game& game, Random& random, const Reachable& reachable = {});

} // namespace korvo::game::headless

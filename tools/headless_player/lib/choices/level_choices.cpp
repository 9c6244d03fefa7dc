/*
 * Turns the state of a running level into moves for a simulated player: the steps that complete a
 * shown element, or a single point to click. The planner shuffles the shown elements and relies on
 * click_point, which samples an object's box on a coarse grid and then on a finer one. free_point
 * searches the other way round, for a spot clear of anything to take. Nothing is kept between
 * calls; random numbers come from the caller's generator, so each draw here shifts the choices
 * made later.
 */
#include "choices/level_choices.h"

#include <algorithm>
#include <cmath>

#include "game/logic/game/game.h"
#include "game/logic/map/objs_map.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/logic/tasklist/task_list.h"
#include "game/logic/tasklist/task_list_analysis.h"
#include "game/logic/tasks/task_analysis.h"
#include "k/random.h"

namespace korvo::game::headless {

using logic::Game;
using logic::MaterialObj;

// An index listed by two output groups comes back twice, as duplicates are not filtered.
std::vector<std::uint32_t> shown_elements(const logic::TaskList& list)
{
    std::vector<std::uint32_t> shown;
    for (std::uint32_t g = 0; g < logic::output_groups_num; ++g)
        for (std::uint32_t index : list.output_group(g))
            if (!list.element_expired(index))
                shown.push_back(index);
    return shown;
}

int objs_asked(const logic::TaskList& list)
{
    // A negative count adds nothing instead of cancelling other elements: counts of 3, -1 and 2
    // give 5.
    int objs = 0;
    for (std::uint32_t i = 0; i < list.elements_num(); ++i)
        objs += std::max(0, list.element_objs_num(i));
    return objs;
}

// The steps hold weak pointers, so an object can be gone when its step is reached; lock it before
// use.
std::vector<PlanStep> plan_for_shown_element(Game& game, Random& random, const Reachable& reachable)
{
    std::vector<PlanStep> plan;
    if (!game.task_list())
        return plan;
    std::vector<std::uint32_t> shown = shown_elements(*game.task_list());
    // Shuffles from the back: four elements draw below 4, 3 and 2, while one or none uses up no
    // random number.
    for (std::size_t i = shown.size(); i > 1; --i)
        std::swap(shown[i - 1], shown[static_cast<std::size_t>(random.below(static_cast<int>(i)))]);
    const auto take = [&plan](const logic::ActionsVariant& variant) {
        for (const logic::TaskElementAction& action : variant)
            plan.emplace_back(action.first, action.second);
    };
    // Best a way that starts with a click the player can make; else one in which some
    // click can be made (a list of differences, some of whose objects are out of reach).
    std::vector<logic::ActionsVariant> partly;
    for (std::uint32_t index : shown) {
        for (const logic::ActionsVariant& variant : logic::objs_for_task_element(game, *game.task_list(), index, true)) {
            if (variant.empty())
                continue;
            // Only the first step has to be clickable now; the later ones are taken over
            // unchecked.
            if (click_point(game, variant.front().first, reachable)) {
                take(variant);
                return plan;
            }
            // Keeps the first such way only, used once every shown element has failed the test
            // above. Its opening step may not be clickable.
            if (partly.empty() && std::any_of(variant.begin(), variant.end(), [&](const logic::TaskElementAction& a) {
                    return a.second != logic::move_obj_action && click_point(game, a.first, reachable);
                }))
                partly.push_back(variant);
        }
    }
    if (!partly.empty())
        take(partly.front());
    return plan;
}

namespace {

// The best point of an n by n grid over the object's box, as click_point chooses.
std::optional<math::Point2F> best_grid_point(Game& game, const std::shared_ptr<MaterialObj>& obj, const math::RectF& r,
                                             int n, const Reachable& reachable)
{
    const math::Point2F middle{(r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f};
    std::optional<math::Point2F> best;
    float best_score = 0.0f;
    for (int iy = 0; iy < n; ++iy) {
        for (int ix = 0; ix < n; ++ix) {
            // Samples the cell centres, rounded down to whole coordinates: a box from 100 to 228
            // with n = 16 gives 104, 112 and so on up to 224.
            const math::Point2F p{std::floor(r.left + (static_cast<float>(ix) + 0.5f) * r.width() / float(n)),
                                  std::floor(r.top + (static_cast<float>(iy) + 0.5f) * r.height() / float(n))};
            if (!obj->shape()->hit_test(p) || (reachable && !reachable(p)))
                continue;
            const std::vector<std::weak_ptr<MaterialObj>> under = game.objs_map().find(game, p);
            std::size_t at = 0;
            // An expired entry locks to null and cannot match, because click_point has already
            // turned away a null object.
            while (at < under.size() && under[at].lock() != obj)
                ++at;
            if (at == under.size())
                continue;
            // The place in the lookup outweighs the distance: first in the list and 50 away from
            // the middle scores 50, second but right at the middle scores 1000000.
            const float score = static_cast<float>(at) * 1.0e6f + std::hypot(p.x - middle.x, p.y - middle.y);
            if (!best || score < best_score) {
                best = p;
                best_score = score;
            }
        }
    }
    return best;
}

} // namespace

std::optional<math::Point2F> click_point(Game& game, const std::shared_ptr<MaterialObj>& obj,
                                         const Reachable& reachable)
{
    if (!obj || game.is_removed(*obj) || !obj->shape())
        return std::nullopt;
    const math::RectF r = obj->shape()->bounding_rect();
    // The negated comparison turns away a NaN size as well as zero and negative ones.
    if (!(r.width() > 0.0f) || !(r.height() > 0.0f))
        return std::nullopt;
    // A coarse grid finds most objects; one that shows only a sliver (mostly covered, or
    // under the HUD) is looked for again pixel by pixel, at most 128 by 128 points.
    if (auto point = best_grid_point(game, obj, r, 16, reachable))
        return point;
    // A 40 by 20 box gets 40 by 40 points; one 300 wide gets 128 per side, about 2.3 apart. At 16
    // or less the first grid was already as dense, so a second pass would find nothing new.
    const int fine = static_cast<int>(std::min(128.0f, std::max(r.width(), r.height())));
    return fine > 16 ? best_grid_point(game, obj, r, fine, reachable) : std::nullopt;
}

std::optional<math::Point2F> free_point(Game& game, Random& random, const Reachable& reachable)
{
    if (game.windows().empty() || !game.task_list())
        return std::nullopt;
    const logic::WindowBox& window = game.windows().front();
    std::vector<std::shared_ptr<MaterialObj>> wanted;
    for (std::uint32_t index : shown_elements(*game.task_list()))
        for (const logic::ActionsVariant& v : logic::objs_for_task_element(game, *game.task_list(), index, false))
            for (const logic::TaskElementAction& a : v)
                wanted.push_back(a.first);
    for (int attempt = 0; attempt < 64; ++attempt) {
        const math::Point2F p{
            window.position().x + static_cast<float>(random.below(static_cast<int>(window.dimensions().x))),
            window.position().y + static_cast<float>(random.below(static_cast<int>(window.dimensions().y)))};
        // Every object under the point can veto it, not just the topmost; expired entries are
        // skipped.
        bool clear = !reachable || reachable(p);
        for (const std::weak_ptr<MaterialObj>& weak : game.objs_map().find(game, p))
            if (std::shared_ptr<MaterialObj> obj = weak.lock())
                clear = clear && std::find(wanted.begin(), wanted.end(), obj) == wanted.end() &&
                        !(obj->obj_data() && obj->obj_data()->item) &&
                        !std::dynamic_pointer_cast<logic::DynamicObj>(obj);
        if (clear)
            return p;
    }
    return std::nullopt;
}

} // namespace korvo::game::headless

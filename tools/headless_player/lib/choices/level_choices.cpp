#include "choices/level_choices.h"

#include <cmath>

#include "game/logic/game/game.h"
#include "game/logic/map/objs_map.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/tasklist/task_list.h"

namespace korvo::game::headless {

using logic::Game;
using logic::MaterialObj;

std::vector<std::uint32_t> shown_elements(const logic::TaskList& list)
{
    std::vector<std::uint32_t> shown;
    for (std::uint32_t g = 0; g < logic::output_groups_num; ++g)
        for (std::uint32_t index : list.output_group(g))
            if (!list.element_expired(index))
                shown.push_back(index);
    return shown;
}

std::optional<math::Point2F> click_point(Game& game, const std::shared_ptr<MaterialObj>& obj)
{
    if (!obj || game.is_removed(*obj) || !obj->shape())
        return std::nullopt;
    const math::RectF r = obj->shape()->bounding_rect();
    if (!(r.width() > 0.0f) || !(r.height() > 0.0f))
        return std::nullopt;
    constexpr int n = 16;
    const math::Point2F middle{(r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f};
    std::optional<math::Point2F> best;
    float best_score = 0.0f;
    for (int iy = 0; iy < n; ++iy) {
        for (int ix = 0; ix < n; ++ix) {
            const math::Point2F p{std::floor(r.left + (static_cast<float>(ix) + 0.5f) * r.width() / n),
                                  std::floor(r.top + (static_cast<float>(iy) + 0.5f) * r.height() / n)};
            if (!obj->shape()->hit_test(p))
                continue;
            const std::vector<std::weak_ptr<MaterialObj>> under = game.objs_map().find(game, p);
            std::size_t at = 0;
            while (at < under.size() && under[at].lock() != obj)
                ++at;
            if (at == under.size())
                continue;
            const float score = static_cast<float>(at) * 1.0e6f + std::hypot(p.x - middle.x, p.y - middle.y);
            if (!best || score < best_score) {
                best = p;
                best_score = score;
            }
        }
    }
    return best;
}


} // namespace korvo::game::headless

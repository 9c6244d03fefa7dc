// The developer check that every object a task asks for can be clicked somewhere.
#include "game/logic/game/game.h"
#include "game/logic/game/game_impl.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/tasklist/mission.h"
#include "game/logic/tasklist/task_list.h"
#include "game/logic/tasklist/task_list_analysis.h"
#include "k/log.h"
#include "k/profiler.h"
#include "data_access/config.h"

namespace korvo::game::logic {
namespace {

engine::ConfigValueReadOnly<bool> check_level_complete_ability_switch("debug/@check_level_complete_ability", false);
// Also sets the smallest box that can pass: with the default of 10, a 3 by 3 box offers at most 9
// sample points and is always reported.
engine::ConfigValueReadOnly<unsigned> pixels_for_take_min("debug/@check_level_complete_ability_pixels_for_take_min",
                                                          10u);

// The points of the shape's box at which the object is the topmost one, counted up to
// the threshold per column.
unsigned points_to_take(const Game& game, const MaterialObj& obj, unsigned threshold)
{
    // Samples the box in steps of one unit from its left top corner, asking the map which object a
    // click there would find. The count runs on across columns and stops at the threshold, since
    // only reaching it matters. With threshold 10 and a fully visible box 4 wide and 3 high, the
    // columns bring it to 3, 6, 9 and then 10.
    const math::RectF box = obj.shape()->bounding_rect();
    unsigned count = 0;
    for (float x = box.left; x < box.right; x += 1.0f) {
        for (float y = box.top; y < box.bottom && count < threshold; y += 1.0f)
            if (game.objs_map().find_obj(game, math::Point2F(x, y)).get() == &obj)
                ++count;
        if (count >= threshold)
            break;
    }
    return count;
}

} // namespace

void Game::Impl::check_complete_ability()
{
    if (!check_level_complete_ability_switch.get() || complete_ability_checked)
        return;
    ProfileScope scope("Game::Impl::check_complete_ability()");
    // Set before the work so the check runs once; the loop below clears it again if a shape is not
    // ready yet.
    complete_ability_checked = true;
    default_info_channel.entry() << "check_complete_ability start" << std::endl;
    const TaskListPtr& list = game.task_list();
    if (!soft_check(list != nullptr, "game.task_list()"))
        return;
    bool failed = false;
    const unsigned threshold = pixels_for_take_min.get();
    for (std::uint32_t index = 0; index < list->elements_num() && complete_ability_checked; ++index) {
        const ActionsVariants ways = objs_for_task_element(game, *list, index, false);
        // An element that no action can fulfil counts as a failure even though there is no object
        // to name in the log.
        if (ways.empty())
            failed = true;
        for (const ActionsVariant& way : ways) {
            for (const TaskElementAction& action : way) {
                const std::shared_ptr<MaterialObj>& obj = action.first;
                if (!obj)
                    continue;
                if (!obj->shape() || !obj->shape()->ready()) {
                    // Clearing the flag also ends the outer loop after the current element, and
                    // the function then returns without a verdict. The next run starts again from
                    // element 0, so objects already logged as failing are logged again.
                    complete_ability_checked = false; // again on a later frame
                    continue;
                }
                const unsigned count = points_to_take(game, *obj, threshold);
                // The count is capped at the threshold, so the number logged is exact only because
                // it fell short of it.
                if (count < threshold) {
                    failed = true;
                    default_error_channel.entry() << "Для объекта с obj_name = " << obj->obj_data_id().str()
                                                  << " кол-во точек взятия = " << count << std::endl;
                }
            }
        }
    }
    if (!complete_ability_checked)
        return;
    default_info_channel.entry() << "check_complete_ability finish" << std::endl;
    const std::string text =
        failed ? "Не все объекты задания можно взять. Смотрите log" : "Все объекты задания можно взять";
    if (const auto& box = level_marking_hooks().message_box)
        box("level_complete_ability_checked", text);
    else
        default_warning_channel.entry() << "level_complete_ability_checked: " << text << std::endl;
    // The mission is completed after a finished check whether or not it found failures.
    if (game.mission())
        game.mission()->do_complete();
}

} // namespace korvo::game::logic

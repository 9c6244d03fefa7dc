// The tips' pick for an entry of a task list: every kind of list, also those whose
// entries carry no element definition (pairs, differences, images, groups).
#include "game/logic/tasklist/task_list_choice.h"

#include "game/logic/tasklist/task_list_analysis.h"
#include "game/logic/tasklist/task_list_kinds.h"
#include "k/log.h"

namespace korvo::game::logic {

int task_list_choice_mode(const TaskList& task_list, std::uint32_t element_index)
{
    // A type read from a damaged record may lie outside the enumeration.
    switch (static_cast<std::int32_t>(task_list.type())) {
    case task_list_type_titles: {
        const auto* list = dynamic_cast<const TaskListTitles*>(&task_list);
        if (!soft_check(list != nullptr, "dynamic_cast<const TaskListTitles*>(&task_list)"))
            return choice_nothing;
        if (!soft_check(element_index < list->elements().size(), "task_element_id < elements.size()"))
            return choice_nothing;
        const std::shared_ptr<TaskElementBase>& data = list->elements()[element_index].data;
        return data ? task_element_choice_mode(*data) : choice_nothing;
    }
    // Both objects of a pair: one alone completes nothing.
    case task_list_type_pairs: return choice_all_actions;
    // Each variant lists alternatives; any one of them is progress.
    case task_list_type_differences:
    case task_list_type_images:
    case task_list_type_groups: return choice_one_action;
    case task_list_types_num: soft_check_failed("Wrong task_list.type"); return choice_nothing;
    default: return choice_nothing;
    }
}

ActionsVariant random_actions_for_task_list_element(LevelContext& game, const TaskList& task_list,
                                                    std::uint32_t element_index, Random& random)
{
    return choose_actions(objs_for_task_element(game, task_list, element_index, true),
                          task_list_choice_mode(task_list, element_index), random);
}

} // namespace korvo::game::logic

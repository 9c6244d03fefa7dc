#pragma once
// The tips' pick for an entry of a task list, for every kind of list.
#include "game/logic/tasks/task_analysis.h"

#include <cstdint>

namespace korvo::game::logic {

class LevelContext;
class TaskList;

// How the tips pick from the ways of completing entry element_index of the list: a
// pair shows both its objects, the other kinds one object; a title entry by its element.
int task_list_choice_mode(const TaskList& task_list, std::uint32_t element_index);
// The tips' pick for an entry of the list, among the objects in their current states.
ActionsVariant random_actions_for_task_list_element(LevelContext& game, const TaskList& task_list,
                                                    std::uint32_t element_index, Random& random = Random::global());

} // namespace korvo::game::logic

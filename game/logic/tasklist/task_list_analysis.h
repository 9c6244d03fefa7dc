#pragma once
// The task analysis over whole task lists: what completes an entry of each kind of
// list, and whether a compound object is wanted by a shown element.
#include <cstdint>

#include "game/logic/tasks/task_analysis.h"

namespace korvo::game::logic {

class LevelContext;
class MaterialObj;
class TaskList;

// The ways of completing entry element_index of the list, by the list's kind.
ActionsVariants objs_for_task_element(LevelContext& game, const TaskList& task_list, std::uint32_t element_index,
                                      bool current_state_only);
// A compound-complete element standing in an output group of the list shows the
// object's current presentation (no list: false).
bool is_compound_of_listed_task_element(const TaskList* task_list, const MaterialObj& obj);
// The objects the list still wants: the object counts of its elements not expired.
std::uint32_t objs_left_num(const TaskList& task_list);

} // namespace korvo::game::logic

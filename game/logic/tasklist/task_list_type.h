#pragma once
// The kinds of task list and their texts in level and person descriptions. The
// play modes themselves (PlayMode, play_mode_from_str) live with the play parameters.
#include <cstdint>
#include <string>

#include "game/logic/level/play_params.h"

namespace korvo::game::logic {

enum TaskListType : std::int32_t {
    task_list_type_titles = 0,
    task_list_type_pairs = 1,
    task_list_type_differences = 2,
    task_list_type_images = 3,
    task_list_type_groups = 4,
};
inline constexpr std::int32_t task_list_types_num = 5;

// Exact, case-sensitive match of "titles", "pairs", "differences", "images" or
// "groups"; anything else raises "Wrong task_list_type: " and the text.
TaskListType task_list_type_from_str(const std::string& text);
// The text of the type; a value outside the table logs and gives "".
std::string task_list_type_to_str(TaskListType type);
// Each play mode has the task list of the same number; an unknown mode gives -1.
TaskListType task_list_type_from_play_mode(PlayMode mode);

} // namespace korvo::game::logic

/*
 * Converts task list kinds between enum value, text and play mode. One table indexed by the enum
 * value serves both text directions, so its order must follow the enum.
 */
#include "game/logic/tasklist/task_list_type.h"

#include <string>

#include "k/exception.h"
#include "k/log.h"

namespace korvo::game::logic {

namespace {
const char* const k_task_list_types[task_list_types_num] = {"titles", "pairs", "differences", "images", "groups"};
} // namespace

TaskListType task_list_type_from_str(const std::string& text)
{
    for (int i = task_list_types_num - 1; i >= 0; --i)
        if (text == k_task_list_types[i])
            return static_cast<TaskListType>(i);
    const SourceLocation where{"logic\\TaskListType", 27, "korvo::game::logic::task_list_type_from_str"};
    throw_runtime_error(where, ("Wrong task_list_type: " + text).c_str());
}

std::string task_list_type_to_str(TaskListType type)
{
    // The unsigned cast covers both bounds in one test: -1 becomes 4294967295 and fails like 5
    // does.
    if (static_cast<std::uint32_t>(type) < static_cast<std::uint32_t>(task_list_types_num))
        return k_task_list_types[type];
    soft_check_failed("Not exists string for TaskListType = ", static_cast<std::int32_t>(type));
    return {};
}

TaskListType task_list_type_from_play_mode(PlayMode mode)
{
    if (mode >= play_mode_by_title && mode <= play_mode_by_keys)
        return static_cast<TaskListType>(static_cast<std::int32_t>(mode));
    // No enumerator has this value, so callers must test for it; task_list_type_to_str would log
    // it and give an empty text.
    return static_cast<TaskListType>(-1);
}

} // namespace korvo::game::logic

#pragma once
// game_action_get_task_element_interface: which cell of the task list shows an element.
// The desktop asks before a taken object flies to the list; the task-list panel answers
// about its own cells during the synchronous send. The manager pointer is valid during
// the send only; the answer is empty when no live cell shows the element.
#include "game/logic/objects/game_action.h"

#include <memory>

namespace korvo::game::logic {
class TaskElementManagerBase;
}

namespace korvo::game::level {

class TaskElementInterface;

class GameAction_GetTaskElementInterface : public logic::GameActionData {
public:
    explicit GameAction_GetTaskElementInterface(logic::TaskElementManagerBase* element) : task_element(element) {}
    logic::TaskElementManagerBase* task_element;
    std::weak_ptr<TaskElementInterface> element_interface;
};

} // namespace korvo::game::level

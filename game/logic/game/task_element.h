#pragma once
// The task elements as the level objects see them.
#include <memory>

#include "game/logic/objects/obj.h"
#include "k/str_dup.h"

namespace korvo::game::logic {

struct TaskElementData {
    StrDup id;
};

// The manager of one task element of the level's task list (an object of the game).
class TaskElementManagerBase : public Obj {
public:
    virtual std::shared_ptr<TaskElementData> element_data() const = 0;
};

} // namespace korvo::game::logic

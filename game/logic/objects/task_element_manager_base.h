#pragma once
// The task element managers as the level objects see them.
#include <memory>
#include <optional>

#include "game/logic/objects/obj.h"
#include "k/str_dup.h"

namespace korvo::game::logic {

class TaskElementBase;
class TaskElementStatsBase;

// The manager of one task element of the level's task list (an object of the game).
class TaskElementManagerBase : public Obj {
public:
    TaskElementManagerBase* as_task_element_manager() final { return this; }
    virtual std::shared_ptr<TaskElementBase> element_data() const = 0;
    // The id of the element; none for a manager without one.
    virtual std::optional<StrDup> element_id() const = 0;
    // The element's progress record; none for a manager that keeps none.
    virtual std::shared_ptr<TaskElementStatsBase> element_stats() const { return {}; }
};

} // namespace korvo::game::logic

#pragma once
// The task of one level: its elements in three output groups, the managers made
// for the shown ones and the set of finished ones.
namespace korvo::game::logic {

class DynamicObj;
class MaterialObj;

// What the level objects ask of the task list.
class TaskList {
public:
    virtual ~TaskList() = default;
    virtual void on_dyn_obj_changed(const DynamicObj& obj) {}
    // A compound-complete task element waits for this object.
    virtual bool wants_compound(const MaterialObj& obj) const { return false; }
};

} // namespace korvo::game::logic

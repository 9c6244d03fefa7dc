#pragma once
// The manager of a task list's element whose kind has no manager of its own.
#include <cstdint>
#include <memory>

#include "game/logic/tasks/task_element_managers.h"

namespace korvo::game::logic {

class TaskList;

// Stands in for the manager of an element whose kind has none (a type this program does
// not know): the element is done when its task list erases it. The completion still goes
// through the veto, message and dialog protocol of every manager.
class TaskElementManagerDummy : public TaskElementManager {
public:
    TaskElementManagerDummy() = default;
    TaskElementManagerDummy(std::weak_ptr<TaskList> task_list, std::int32_t element_index);

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    void subscribe_packets() override;

    // Action 45: the element at (group, index) of a list is about to be erased; null
    // when the action came without its payload.
    void on_before_erase_from_task(const GameActionData_EraseFromTask* data);

    std::shared_ptr<TaskList> task_list() const { return m_task_list.lock(); }
    std::int32_t element_index() const { return m_element_index; }

private:
    std::weak_ptr<TaskList> m_task_list;
    std::int32_t m_element_index = -1;
};

// The manager of the element's kind or, for a kind without one, a dummy bound to the
// element's place in the list; never null.
std::shared_ptr<TaskElementManager> create_task_element_manager_or_dummy(const std::weak_ptr<TaskList>& task_list,
                                                                         std::uint32_t element_index,
                                                                         const TaskElementPtr& element);

} // namespace korvo::game::logic

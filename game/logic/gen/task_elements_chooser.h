#pragma once
// Draws the task list of a level for search by titles out of the level's task
// elements while keeping every availability condition satisfiable: the chooser plays
// the task list forward, counting every drawn element as completed at once (a group
// element by the share of its members already drawn), and the elements whose
// conditions then hold join the candidates. The marking check walks the same play
// wave by wave.
#include "game/logic/level/indexed_flags.h"
#include "game/logic/tasks/availability_condition.h"

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

namespace korvo::game::logic {

using TaskElements = std::vector<TaskElementPtr>;

struct TaskElementsSelection {
    // The drawn elements, in drawing order.
    TaskElements task_elements;
    // One flag per drawn element: true for an entry of the task list itself, false
    // for a member of a drawn group element (placed, but not listed).
    IndexedFlags from_task_list;
};

class TaskElementsChooser : public ConditionByTaskElements_CheckingData {
public:
    // count: how many task-list entries are to be drawn (negative counts as 0).
    TaskElementsChooser(const TaskElements& elements, int count);

    // The current candidates: the available group members first, then, while the
    // task list is not full yet, the available task-list elements. Rebuilt on each
    // call; the reference stays valid until the next call.
    const TaskElements& available_elements();
    // Draws candidate index of the list that available_elements last described.
    void select_element(std::size_t index);
    // Draws every available element at once (members, then task-list elements).
    void select_all_available();
    // The selection so far, its flags cut to the number of drawn elements.
    TaskElementsSelection selection();

    // How many task-list entries were drawn so far.
    std::size_t task_list_drawn() const { return m_selection.from_task_list.count(true); }
    int count() const { return m_count; }

    std::vector<TaskElementProgress> task_elements_progress() const override { return m_progress; }
    TaskElementProgress task_element_progress(const TaskElementBase* element) const override;
    // Every element handed in (drawn or not) whose groups contain the id, from the
    // last of the list to the first.
    std::vector<TaskElementPtr> group_elements(StrDup group) const override;

    // The share of a group element's members drawn (and so complete); 1 when all are.
    float group_progress(const TaskElementBase& element) const;
    // Every progress condition holds against the simulated progress.
    bool is_available(const TaskElementBase& element) const;

private:
    void add_to_selection(const TaskElementPtr& element, bool from_task_list);
    void update_availability();

    TaskElements m_elements;
    int m_count = 0;
    std::map<bool, TaskElements> m_elements_unused;
    std::map<bool, TaskElements> m_elements_avail;
    std::vector<TaskElementProgress> m_groups_in_progress;
    std::vector<TaskElementProgress> m_progress;
    TaskElementsSelection m_selection;
    TaskElements m_candidates;
};

// Draws candidates uniformly (rand() % their number) until none is left; logs when
// fewer than count task-list entries could be drawn and hands the selection out all
// the same.
TaskElementsSelection choose_task_elements(const TaskElements& elements, int count);

} // namespace korvo::game::logic

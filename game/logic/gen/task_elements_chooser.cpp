/*
 * Draws task elements one by one so that the progress conditions of each hold through those drawn
 * before it. Elements move from the unused pool to the available one and then into the selection;
 * the pools are keyed by a flag, true for elements of the task list and false for members brought
 * in by a drawn group. A drawn element counts as completed at once, except a group, which waits
 * for its members. Since a draw can unlock others, update_availability must follow each change of
 * the selection. choose_task_elements repeats this until no candidate is left.
 */
#include "game/logic/gen/task_elements_chooser.h"

#include "game/logic/data/obj_data.h"
#include "game/logic/gen/gen_helpers.h"
#include "k/log.h"
#include "game/logic/tasks/task_element.h"
#include "game/logic/tasks/task_element_stats.h"
#include "k/profiler.h"
#include "k/random.h"

#include <algorithm>

namespace korvo::game::logic {

// A negative count becomes 0, in which case no element of the task list is ever offered.
TaskElementsChooser::TaskElementsChooser(const TaskElements& elements, int count)
    : m_elements(elements), m_count(std::max(count, 0))
{
    m_elements_unused[false];
    m_elements_avail[false];
    m_elements_unused[true].reserve(m_elements.size());
    m_elements_avail[true].reserve(m_elements.size());
    for (const TaskElementPtr& element : m_elements)
        m_elements_unused[true].push_back(element);
    m_selection.task_elements.reserve(static_cast<std::size_t>(m_count));
    m_selection.from_task_list.resize(static_cast<std::size_t>(m_count), false);
    // Fills the available pool for the first draw with the elements whose conditions hold before
    // anything is drawn.
    update_availability();
}

// Returns a buffer that the next call overwrites. Group members come first and task list elements
// after them, and select_element relies on that order.
const TaskElements& TaskElementsChooser::available_elements()
{
    m_candidates.clear();
    const TaskElements& members = m_elements_avail[false];
    m_candidates.insert(m_candidates.end(), members.begin(), members.end());
    // The count limits only the task list's own elements. With a count of 3, after the third one
    // only members of drawn groups are offered, so that those groups can be finished.
    if (task_list_drawn() != static_cast<std::size_t>(m_count)) {
        const TaskElements& listed = m_elements_avail[true];
        m_candidates.insert(m_candidates.end(), listed.begin(), listed.end());
    }
    return m_candidates;
}

void TaskElementsChooser::select_element(std::size_t index)
{
    bool from_task_list = false;
    // Splits the joint index of available_elements() back into the two pools: with two group
    // members available, index 3 means position 1 among the task list elements.
    if (index >= m_elements_avail[false].size()) {
        index -= m_elements_avail[false].size();
        from_task_list = true;
    }
    TaskElements& list = m_elements_avail[from_task_list];
    if (!soft_check(index < list.size(), "element_index < m_elements_avail[from_task_list].size()"))
        return;
    // Copied before the erase, which puts another element into this slot.
    const TaskElementPtr element = list[index];
    erase_unordered(list, index);
    add_to_selection(element, from_task_list);
    update_availability();
}

// Takes one wave: everything available now, regardless of the count. Elements unlocked by this
// wave wait for the next call.
void TaskElementsChooser::select_all_available()
{
    for (bool value : {false, true}) {
        TaskElements list;
        list.swap(m_elements_avail[value]);
        for (const TaskElementPtr& element : list)
            add_to_selection(element, value);
    }
    update_availability();
}

TaskElementsSelection TaskElementsChooser::selection()
{
    // By now the members of the drawn groups should all have been drawn; leftovers are logged and
    // the selection is still returned.
    soft_check(m_elements_avail[false].empty() && m_elements_unused[false].empty(),
               "(const_cast<map<bool, Elements>&>(m_elements_avail))[false].empty() && "
               "(const_cast<map<bool, Elements>&>(m_elements_unused))[false].empty()");
    soft_check(m_selection.from_task_list.num_elements() >= m_selection.task_elements.size(),
               "m_selection.from_task_list.num_elements() >= m_selection.task_elements.size()");
    // The flags were sized for the full count, so they are cut to what was drawn: a count of 5
    // with 3 elements drawn leaves 3 flags.
    m_selection.from_task_list.resize(m_selection.task_elements.size(), false);
    return m_selection;
}

TaskElementProgress TaskElementsChooser::task_element_progress(const TaskElementBase* element) const
{
    ProfileScope scope("TaskElementsChooser::element_progress()");
    for (const TaskElementProgress& record : m_progress) {
        if (!record.first || !record.second) {
            soft_check_failed("element_data && element_stats");
            continue;
        }
        if (record.first.get() == element)
            return record;
    }
    // An element not drawn yet has no record and gets a pair of null pointers.
    return {};
}

// Searches the whole task list, drawn or not, and returns the matches in reverse list order.
std::vector<TaskElementPtr> TaskElementsChooser::group_elements(StrDup group) const
{
    ProfileScope scope("TaskElementsChooser::group_elements()");
    std::vector<TaskElementPtr> result;
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
        if (!*it) {
            soft_check_failed("element_data_");
            continue;
        }
        if ((*it)->groups.count(group) != 0)
            result.push_back(*it);
    }
    return result;
}

// The share of members drawn and completed: 1 of 4 gives 0.25. A group without members counts as
// finished, and an element of another type is logged and gives 0.
float TaskElementsChooser::group_progress(const TaskElementBase& element) const
{
    if (!soft_check(element.type == task_element_group_elements, "element.type == task_element_group_elements"))
        return 0.0f;
    const auto* group = dynamic_cast<const TaskElementGroupElements*>(&element);
    if (!group || group->elements.empty())
        return 1.0f;
    std::size_t found = 0;
    for (const TaskElementPtr& member : group->elements) {
        for (const TaskElementProgress& record : m_progress) {
            if (!record.first || !record.second) {
                soft_check_failed("element_data && element_stats");
                continue;
            }
            if (record.first == member && record.second->completed()) {
                ++found;
                break;
            }
        }
    }
    if (found == group->elements.size())
        return 1.0f;
    return static_cast<float>(found) / static_cast<float>(group->elements.size());
}

// All conditions must hold. A null, mistyped or unknown condition is logged and does not block the
// element.
bool TaskElementsChooser::is_available(const TaskElementBase& element) const
{
    for (const AvailabilityConditionPtr& condition : element.availability_conditions) {
        if (!condition) {
            soft_check_failed("task_element.availability_conditions[i]");
            continue;
        }
        switch (condition->type) {
        case condition_by_element_progress:
        case condition_by_elements_group_progress: {
            const auto* progress = dynamic_cast<const ConditionByTaskElements*>(condition.get());
            if (!progress) {
                soft_check_failed("condition");
                continue;
            }
            // The condition reads progress from this chooser, so it is judged by what has been
            // drawn so far.
            if (!progress->satisfied(*this))
                return false;
            break;
        }
        case condition_by_take_obj_attempt:
            // Depends on the player's clicks: never blocks the draw.
            break;
        default:
            soft_check_failed("false");
            break;
        }
    }
    return true;
}

void TaskElementsChooser::add_to_selection(const TaskElementPtr& element, bool from_task_list)
{
    if (!element)
        return;
    const auto* group = element->type == task_element_group_elements
                            ? dynamic_cast<const TaskElementGroupElements*>(element.get())
                            : nullptr;
    if (group) {
        // The members only enter the unused pool here; the caller's update_availability makes them
        // available.
        for (const TaskElementPtr& member : group->elements)
            if (member)
                m_elements_unused[false].push_back(member);
    }
    m_selection.task_elements.push_back(element);
    if (m_selection.from_task_list.num_elements() < m_selection.task_elements.size())
        m_selection.from_task_list.resize(m_selection.task_elements.size(), false);
    m_selection.from_task_list.set(m_selection.task_elements.size() - 1, from_task_list);

    // The same stats object is shared by m_progress and m_groups_in_progress, so completing a
    // group through one list shows in the other.
    auto stats = std::make_shared<TaskElementStatsBase>();
    const TaskElementProgress record{element, stats};
    // The progress record goes in first, so that a group counts its own members only.
    m_progress.push_back(record);
    // A group without members already has progress 1 and is completed at once.
    if (group && group_progress(*element) != 1.0f)
        m_groups_in_progress.push_back(record);
    else
        stats->set_completed();
}

void TaskElementsChooser::update_availability()
{
    // Groups are brought up to date before the pools, because the conditions checked below read
    // their progress.
    for (std::size_t i = m_groups_in_progress.size(); i-- > 0;) {
        TaskElementProgress& record = m_groups_in_progress[i];
        const float progress = group_progress(*record.first);
        if (progress < 1.0f) {
            record.second->progress = progress;
        } else {
            record.second->set_completed();
            erase_unordered(m_groups_in_progress, i);
        }
    }
    for (bool value : {false, true}) {
        TaskElements& unused = m_elements_unused[value];
        // One pass is enough, as moving an element to the available pool changes no progress. Null
        // elements stay behind in the unused pool.
        for (std::size_t i = unused.size(); i-- > 0;) {
            if (unused[i] && is_available(*unused[i])) {
                m_elements_avail[value].push_back(unused[i]);
                erase_unordered(unused, i);
            }
        }
    }
}

TaskElementsSelection choose_task_elements(const TaskElements& elements, int count)
{
    TaskElementsChooser chooser(elements, count);
    for (;;) {
        // Fetched anew each round, because the previous draw changed the pools.
        const TaskElements& candidates = chooser.available_elements();
        if (candidates.empty())
            break;
        chooser.select_element(static_cast<std::size_t>(korvo::rand()) % candidates.size());
    }
    TaskElementsSelection selection = chooser.selection();
    // Falling short of the count is only logged, and the caller gets the shorter selection.
    soft_check(selection.from_task_list.count(true) == static_cast<std::size_t>(chooser.count()),
               "Не удалось выбрать нужное кол-во элементов для списка заданий");
    return selection;
}

} // namespace korvo::game::logic

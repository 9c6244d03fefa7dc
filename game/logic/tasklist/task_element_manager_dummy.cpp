/*
 * Lets an element without a manager of its own finish when its task list erases it. The list
 * announces the erase, the dummy recognises its own element and completes it, and the list then
 * learns of the completion as it does from other managers. The factory function here chooses
 * between a real manager and a dummy.
 */
#include "game/logic/tasklist/task_element_manager_dummy.h"

#include "game/logic/level/level_context.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/tasklist/task_list.h"
#include "k/factory.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "k/log.h"

namespace korvo::game::logic {

KORVO_REGISTER_FACTORY(TaskElementManagerDummy);

TaskElementManagerDummy::TaskElementManagerDummy(std::weak_ptr<TaskList> task_list, std::int32_t element_index)
    : m_task_list(std::move(task_list)), m_element_index(element_index)
{
}

void TaskElementManagerDummy::on_before_erase_from_task(const GameActionData_EraseFromTask* data)
{
    std::shared_ptr<TaskList> list = m_task_list.lock();
    soft_check(data && task_element_stats() && list, "data && task_element_stats() && !m_task_list.expired()");
    if (!data || !task_element_stats() || !list)
        return;
    // The announcement names an element only by its index, so the Game's current list and the
    // index must both match. An element already completed is left alone, which keeps a repeated
    // announcement from completing it twice.
    const LevelContext* g = game();
    if (!g || g->task_list() != list || data->element_index != m_element_index || task_element_stats()->completed())
        return;
    complete_now();
    // A veto or a completion message holds the completion back to a later frame.
    soft_check(task_element_stats()->completed(), "task_element_stats()->completed()");
}

void TaskElementManagerDummy::subscribe_packets()
{
    TaskElementManager::subscribe_packets();
    m_packet_client.subscribe(game_action_before_erase_from_task, [this](const GameAction& action) {
        on_before_erase_from_task(action.data<GameActionData_EraseFromTask>());
    });
}

void TaskElementManagerDummy::save(io::OStream& out) const
{
    TaskElementManager::save(out);
    io::write_version(out, 0);
    // An expired list is written as null; load must keep the same order: base record, version,
    // list, index.
    io::write_ptr(out, m_task_list.lock());
    out.write_pod(m_element_index);
}

void TaskElementManagerDummy::load(io::IStream& in)
{
    TaskElementManager::load(in);
    io::skip_version(in);
    // The stream keeps the list read for a weak pointer alive until it ends.
    io::read_ptr(in, m_task_list);
    in.read_pod(m_element_index);
}

std::shared_ptr<TaskElementManager> create_task_element_manager_or_dummy(const std::weak_ptr<TaskList>& task_list,
                                                                         std::uint32_t element_index,
                                                                         const TaskElementPtr& element)
{
    if (std::shared_ptr<TaskElementManager> manager = create_task_element_manager(element))
        return manager;
    auto dummy = std::make_shared<TaskElementManagerDummy>(task_list, static_cast<std::int32_t>(element_index));
    // The constructor takes only the place in the list, so the element itself has to be set before
    // the dummy is handed out.
    dummy->set_task_element(element);
    return dummy;
}

} // namespace korvo::game::logic

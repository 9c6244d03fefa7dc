/*
 * Carries a task element from full progress to its removal from the level. A frame update that
 * finds progress at 1 and a direct request from a kind's manager both end in the same completion
 * routine, which may stop early and is then run again by a later update. The element and its
 * progress record are held by shared pointer, so a copied manager works on the same counts. The
 * element has to be set before progress is tested, and the packet client needs its sender before a
 * kind subscribes.
 */
#include "game/logic/tasks/task_element_manager.h"

#include "game/logic/level/level_context.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/logic/objects/material_obj.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "k/log.h"

namespace korvo::game::logic {

namespace {
// A failed read leaves the value as it was, so the caller sets a default first.
void read_flag(io::IStream& in, bool& value)
{
    std::uint8_t byte = 0;
    if (in.read_byte(byte))
        value = byte != 0;
}
} // namespace

std::vector<TaskElementProgress> ConditionsCheckingDataByGame::task_elements_progress() const
{
    return m_game->task_elements_progress();
}

TaskElementProgress ConditionsCheckingDataByGame::task_element_progress(const TaskElementBase* element) const
{
    if (!element)
        return {};
    return m_game->task_element_progress(element);
}

std::vector<TaskElementPtr> ConditionsCheckingDataByGame::group_elements(StrDup group) const
{
    return m_game->task_group_elements(group);
}

// The packet client is left out of the list and starts empty: the copy hears no actions until its
// own subscribe_packets runs.
TaskElementManager::TaskElementManager(const TaskElementManager& other)
    : TaskElementManagerBase(other),
      m_task_element_data(other.m_task_element_data),
      m_task_element_stats(other.m_task_element_stats),
      m_complete_requested(other.m_complete_requested),
      m_completed(other.m_completed)
{
}

void TaskElementManager::set_task_element(TaskElementPtr element)
{
    // The element and the new record are in place before the hook runs, since the kinds derive
    // their starting counts from the element there.
    m_task_element_data = std::move(element);
    m_task_element_stats = std::make_shared<TaskElementStatsBase>();
    on_task_element_set();
}

std::optional<StrDup> TaskElementManager::element_id() const
{
    // No element gives nullopt, which stays distinct from an element whose id is empty.
    if (!m_task_element_data)
        return std::nullopt;
    return m_task_element_data->id;
}

bool TaskElementManager::task_completed() const
{
    if (!soft_check(m_task_element_stats != nullptr, "m_task_element_stats"))
        return false;
    // The exact comparison works because complete_now stores 1.0f itself, and a ratio with nothing
    // left, such as 1 - 0/3, also gives exactly 1.
    return m_task_element_stats->progress == 1.0f;
}

void TaskElementManager::on_update(float dt)
{
    TaskElementManagerBase::on_update(dt);
    // Progress stays at 1 after a veto or a shown message, so this test repeats the attempt on the
    // next update.
    if (task_completed())
        try_complete();
}

void TaskElementManager::complete_now()
{
    if (m_complete_requested)
        return;
    if (soft_check(m_task_element_stats != nullptr, "m_task_element_stats"))
        m_task_element_stats->progress = 1.0f;
    try_complete();
    // Closes this entry only. If the attempt above stopped early, the remaining ones come from
    // on_update.
    m_complete_requested = true;
}

void TaskElementManager::try_complete()
{
    soft_check(task_completed(), "task_completed()");
    if (m_completed)
        return;
    LevelContext* g = game();
    if (!soft_check(g != nullptr, "game()"))
        return;

    // The flag starts as true and a subscriber refuses by clearing it. It is read right after the
    // send, so answers have to be given during the send.
    auto may = std::make_shared<GameActionData_MayCompleteTaskElement>(std::make_pair(this, true));
    g->send_action(GameAction(game_action_may_complete_task_element, may));
    if (!may->value.second)
        return;

    if (!m_task_element_data || !m_task_element_stats) {
        soft_check_failed("element_data && element_stats");
        return;
    }
    // The message goes first; the completion itself comes with a later run.
    if (m_task_element_data->completion_message && !m_task_element_stats->completion_message_shown) {
        g->send_action(GameAction(game_action_show_message,
                                  std::make_shared<GameActionData_ShowMessage>(m_task_element_data->completion_message)));
        m_task_element_stats->completion_message_shown = true;
        return;
    }

    if (!m_task_element_data->dialog_after_disappear.empty())
        g->send_action(GameAction(game_action_start_dialog,
                                  std::make_shared<GameActionData_StartDialog>(
                                      m_task_element_data->dialog_after_disappear, std::function<void()>())));
    // Marked complete before game_action_task_element_complete, so that a manager hearing of the erasure
    // during that send does not complete the element a second time.
    m_task_element_stats->set_completed();
    g->keep_task_element_progress({m_task_element_data, m_task_element_stats});
    // The Game may drop its last hold on this manager while the actions below run.
    std::shared_ptr<Obj> self = g->shared_obj(*this);
    g->remove_obj(*this);
    g->send_action(
        GameAction(game_action_task_element_complete, std::make_shared<GameActionData_TaskElementManager>(*this)));

    // Completing the element also takes the objects named by its take-attempt conditions. An
    // object that is missing or cannot be taken is logged, and the loop goes on with the next
    // condition.
    for (const AvailabilityConditionPtr& condition : m_task_element_data->availability_conditions) {
        if (!condition || condition->type != condition_by_take_obj_attempt)
            continue;
        const auto* take = dynamic_cast<const ConditionByTakeObjAttempt*>(condition.get());
        if (!soft_check(take != nullptr, "condition"))
            continue;
        std::shared_ptr<MaterialObj> obj = g->obj_by_name(take->obj_data_id);
        const bool taken = obj && g->try_take_obj(obj);
        soft_check(taken, "obj_taken");
    }
    m_completed = true;
}

void TaskElementManager::subscribe_packets()
{
    TaskElementManagerBase::subscribe_packets();
    LevelContext* g = game();
    GamePacketSender* sender = g ? g->packet_sender() : nullptr;
    if (soft_check(sender != nullptr, "game_packet_sender_"))
        m_packet_client.set_sender(sender);
}

void TaskElementManager::save(io::OStream& out) const
{
    TaskElementManagerBase::save(out);
    io::write_version(out, 1);
    io::write_ptr(out, m_task_element_data);
    io::write_ptr(out, m_task_element_stats);
    out.write_byte(m_complete_requested ? 1 : 0);
    out.write_byte(m_completed ? 1 : 0);
}

void TaskElementManager::load(io::IStream& in)
{
    TaskElementManagerBase::load(in);
    std::uint8_t version = 0;
    in.read_byte(version);
    io::read_ptr(in, m_task_element_data);
    io::read_ptr(in, m_task_element_stats);
    m_complete_requested = false;
    m_completed = false;
    // Records of version 0 carry no flags, so both keep the false set above.
    if (version >= 1) {
        read_flag(in, m_complete_requested);
        read_flag(in, m_completed);
    }
}

} // namespace korvo::game::logic

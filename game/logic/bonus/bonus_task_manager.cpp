/*
 * Judges the order in which the elements of output group 1 are taken, working from two sets of the
 * task list: the group as it started and what is left of it. Their difference in size tells how
 * many are done and so which element is due. A take out of turn is refused and parked until the
 * player's answer, and a yes sends it through the normal take request again. Winning or losing is
 * decided later, when the erase is reported, not when the take is asked for.
 */
#include "game/logic/bonus/bonus_task_manager.h"

#include "game/logic/level/level_context.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/logic/objects/task_element_manager_base.h"
#include "game/logic/level/play_params.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/tasklist/task_list.h"
#include "k/factory.h"
#include "k/io/stream.h"
#include "k/log.h"

#include <iterator>

namespace korvo::game::logic {

KORVO_REGISTER_FACTORY(BonusTaskManager);

namespace {

// The element at a position of an ascending index set, or none past its end.
int element_at(const TaskList::OutputGroup& set, std::size_t position)
{
    if (position >= set.size())
        return task_element_id_none;
    // The set has no random access, so this walks from its start; the check above keeps std::next
    // from running past the end.
    return static_cast<int>(*std::next(set.begin(), static_cast<std::ptrdiff_t>(position)));
}

std::int32_t bonus_group_prize(const LevelContext& game)
{
    const PlayParams* params = game.play_params();
    if (!params || !params->bonus_group_params)
        return 0;
    return params->bonus_group_params->score_prize;
}

} // namespace

void BonusTaskManager::save(io::OStream& out) const
{
    Obj::save(out);
    io::write_version(out, 0);
}

void BonusTaskManager::load(io::IStream& in)
{
    Obj::load(in);
    std::uint8_t version = 0;
    in.read_byte(version); // no fields: the pending takes are never saved
    // Takes parked before the load refer to objects of the former state, so they must not survive
    // it.
    m_pending_takes.clear();
}

void BonusTaskManager::subscribe_packets()
{
    LevelContext* g = game();
    GamePacketSender* sender = g ? g->packet_sender() : nullptr;
    if (!soft_check(sender != nullptr, "game_packet_sender_"))
        return;
    // The client needs its sender before the subscriptions below. Without a sender the method has
    // already returned, and the manager hears no packets.
    m_packet_client.set_sender(sender);
    m_packet_client.subscribe(game_action_after_erase_from_task,
                              [this](const GameAction& action) { on_after_erase_from_task(action); });
    m_packet_client.subscribe(game_action_before_take_obj,
                              [this](const GameAction& action) { on_before_take_obj(action); });
    m_packet_client.subscribe(game_action_confirm_take_answer,
                              [this](const GameAction& action) { on_confirm_take_answer(action); });
}

bool BonusTaskManager::start_bonus_task(std::uint32_t bonus_task_size)
{
    TaskList* list = game() ? game()->task_list().get() : nullptr;
    if (!list)
        return false;
    if (!soft_check(bonus_task_size > 0 && list->output_group_1_cur().empty(),
                    "bonus_task_size > 0 && tasks_list->output_group_1_cur().empty()"))
        return false;
    const bool started = list->start_output_group_1(bonus_task_size);
    soft_check(started, "tasks_list не смог создать output_group_1");
    return started;
}

void BonusTaskManager::on_before_take_obj(const GameAction& action)
{
    // The confirmed takes ask game_action_before_take_obj again; they are this manager's own answer.
    if (m_rechecking)
        return;
    LevelContext* g = game();
    TaskList* list = g ? g->task_list().get() : nullptr;
    if (!list || list->output_group_1_cur().empty())
        return;
    auto* data = action.data<GameActionBeforeTakeObj>();
    if (!soft_check(data != nullptr, "data") || !data->obj)
        return;
    // Someone else has refused the take already: asking the player about it would
    // offer a take that cannot happen.
    if (!data->allowed)
        return;
    const int element = list->group1_element_for_obj(*data->obj);
    if (element == task_element_id_none)
        return;
    const TaskList::OutputGroup& src = list->output_group_1_src();
    const TaskList::OutputGroup& cur = list->output_group_1_cur();
    // The due element passes unhindered. With src {3, 7, 9} and cur {7, 9}, one is done, position
    // 1 gives 7, and a take of 9 goes on to be held back.
    if (element == element_at(src, src.size() - cur.size()))
        return;

    data->allowed = false;
    // One question covers all parked takes: while the map holds any, a further take joins it
    // without asking the player again.
    if (m_pending_takes.empty())
        g->send_action(GameAction(game_action_confirm_take_request));
    // The record holds weak references, so waiting for the player keeps neither the object nor its
    // manager alive.
    take_obj_info info;
    info.obj = g->shared_obj(*data->obj);
    if (data->manager)
        info.task_element_want_take_obj = g->shared_obj(*data->manager);
    info.task_element_want_take_obj_was_exists = data->manager != nullptr;
    // Keyed by the object, so asking again for the same one replaces its record instead of adding
    // a second.
    m_pending_takes[data->obj] = info;
}

void BonusTaskManager::on_confirm_take_answer(const GameAction& action)
{
    auto* answer = action.data<GameActionData_Bool>();
    if (!soft_check(answer != nullptr, "action.data<GameActionData_Bool>()"))
        return;
    // Taking may erase elements and end the bonus task, which empties nothing here:
    // the takes to do are moved out first.
    std::map<const MaterialObj*, take_obj_info> takes;
    takes.swap(m_pending_takes);
    LevelContext* g = game();
    // A no simply drops the takes. The map is already empty by now, so the next take out of turn
    // asks the player afresh.
    if (!answer->value || !g)
        return;
    for (auto& [key, info] : takes) {
        // The object may have gone while the player was deciding, or through an earlier take in
        // this loop; it is skipped and the rest go on.
        if (!soft_check(!info.obj.expired(), "!take_obj_info.obj.expired()"))
            continue;
        // True when the manager's reference is as it was recorded: given and still alive, or not
        // given at all. A manager that has died since is logged, and the take goes on with a null
        // one.
        soft_check(info.task_element_want_take_obj.expired() ^ info.task_element_want_take_obj_was_exists,
                   "take_obj_info.task_element_want_take_obj.expired() ^ "
                   "take_obj_info.task_element_want_take_obj_was_exists");
        auto obj = std::dynamic_pointer_cast<MaterialObj>(info.obj.lock());
        if (!obj)
            continue;
        auto manager = std::dynamic_pointer_cast<TaskElementManagerBase>(info.task_element_want_take_obj.lock());
        // The player's yes answers this manager only: the others (the task list, a
        // condition that holds the object back) are asked again, so that a take they
        // refuse meanwhile is not forced through.
        m_rechecking = true;
        // m_rechecking must be set around this call, or on_before_take_obj would park the same
        // take and ask the player once more.
        g->before_take_obj(obj, manager.get());
        m_rechecking = false;
    }
}

void BonusTaskManager::on_after_erase_from_task(const GameAction& action)
{
    LevelContext* g = game();
    TaskList* list = g ? g->task_list().get() : nullptr;
    if (!soft_check(list != nullptr, "tasks_list"))
        return;
    auto* data = action.data<GameActionData_EraseFromTask>();
    if (!soft_check(data != nullptr, "data"))
        return;
    const TaskList::OutputGroup& src = list->output_group_1_src();
    const TaskList::OutputGroup& cur = list->output_group_1_cur();
    if (data->output_group_index == 1) {
        // Tested before the order, since nothing is left to be taken out of turn once the group is
        // empty.
        if (cur.empty()) {
            g->send_action(GameAction(game_action_bonus_task_success,
                                      std::make_shared<GameActionData_BonusTaskComplete>(bonus_group_prize(*g))));
            return;
        }
        // The element is already out of cur here, hence the 1 less than in on_before_take_obj.
        // With src {3, 7, 9} and cur {7, 9}, position 3 - 2 - 1 = 0 gives 3, the one that was due.
        if (data->element_index != element_at(src, src.size() - cur.size() - 1))
            fail_bonus_task();
        return;
    }
    // An erase outside group 1 loses a bonus task that is running; with none running it means
    // nothing here.
    if (!cur.empty())
        fail_bonus_task();
}

void BonusTaskManager::fail_bonus_task()
{
    LevelContext* g = game();
    // Cleared before the fail action goes out, so that its receivers find the group already ended.
    if (TaskList* list = g ? g->task_list().get() : nullptr)
        list->clear_output_group_1();
    if (g)
        g->send_action(GameAction(game_action_bonus_task_fail));
}

} // namespace korvo::game::logic

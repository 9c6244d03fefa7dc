/*
 * Runs the sub-elements of a group: an entry turns available once its conditions hold, and
 * complete when its manager reports completion. Attaching to a level builds the entries, each
 * update tests the waiting ones again, and a completion packet moves the group's progress and
 * finishes the group with its last entry. Managers are handed to the level and kept here as weak
 * pointers. An entry's place in the list is also its index into the element data and in the
 * packets sent, so the order of entries must not change.
 */
#include "game/logic/tasks/group_elements_manager.h"

#include "game/logic/level/level_context.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/tasks/task_element_managers.h"
#include "k/factory.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "k/log.h"

namespace korvo::game::logic {

KORVO_REGISTER_FACTORY(TaskElementGroupElementsManager);

namespace {
// An entry takes at least its version, an empty checker, a null record and its state.
constexpr std::size_t min_entry_bytes = 1 + 5 + 1 + 4;
} // namespace

// Without a game or a packet sender the packet is dropped silently. The packet carries a raw
// pointer to this manager, so a receiver must not keep it longer than the manager lives.
void TaskElementGroupElementsManager::send_group_packet(int id, std::uint32_t index)
{
    GamePacketSender* sender = game() ? game()->packet_sender() : nullptr;
    if (sender)
        sender->send(GameAction(id, std::make_shared<GameActionData_GroupElement>(std::make_pair(this, index))));
}

void TaskElementGroupElementsManager::subscribe_packets()
{
    TaskElementManager::subscribe_packets();
    m_packet_client.subscribe(game_action_task_element_complete, [this](const GameAction& action) {
        auto* data = action.data<GameActionData_TaskElementManager>();
        if (!soft_check(data != nullptr, "data"))
            return;
        on_task_element_complete(data->value);
    });
    m_packet_client.subscribe(game_action_is_obj_takeable, [this](const GameAction& action) {
        auto* data = action.data<GameActionData_IsObjTakeable>();
        if (!task_element_stats()) {
            soft_check_failed("task_element_stats()");
            return;
        }
        // A finished group no longer guards its base object, so the answer is left as it came.
        if (task_element_stats()->completed())
            return;
        if (!soft_check(data && data->value.first, "data && data->value.first"))
            return;
        // The answer is only ever lowered to false here; writing true would overrule a refusal
        // given by another handler of the same packet.
        if (!may_take(*data->value.first))
            data->value.second = false;
    });

    LevelContext* g = game();
    auto element = task_element_data();
    if (!g || !element)
        return;
    // The flag is saved with the manager, so a base object shown before a save is not switched on
    // again after loading.
    if (!m_base_obj_shown && element->hide_base_obj_and_appear_with_task_element) {
        std::shared_ptr<MaterialObj> obj = g->obj_by_name(element->base_obj_data_id);
        if (soft_check(obj && !obj->position().active, "obj && !obj->position().visible()")) {
            obj->edit_position().active = true;
            m_base_obj_shown = true;
        }
    }
    if (!m_elements_managers.empty())
        return; // a restored manager keeps its entries
    ConditionsCheckingDataByGame data(*g);
    for (const TaskElementPtr& sub : element->elements) {
        if (!soft_check(sub != nullptr, "element_data"))
            continue;
        ElementInfo info;
        info.conditions.set_conditions(sub->availability_conditions);
        // New entries start with an infinite satisfaction time, so this update has to come before
        // the test below. A condition with a delay that first holds now leaves the entry waiting
        // for a later update. Entries started here send no availability packet.
        info.conditions.update(data, g->play_time());
        if (info.conditions.all_satisfied(g->play_time())) {
            std::shared_ptr<TaskElementManager> manager = create_task_element_manager(sub);
            if (soft_check(manager != nullptr, "manager")) {
                g->add_obj(manager);
                info.manager = manager;
                info.state = available;
            }
        }
        m_elements_managers.push_back(std::move(info));
    }
}

void TaskElementGroupElementsManager::on_update(float dt)
{
    TaskElementManager::on_update(dt);
    update_not_available_elements();
}

void TaskElementGroupElementsManager::update_not_available_elements()
{
    // The indices are collected first because starting a sub-element can change the entries while
    // the loop runs; each index is checked again before use.
    std::vector<std::size_t> waiting;
    for (std::size_t i = 0; i < m_elements_managers.size(); ++i)
        if (m_elements_managers[i].state == not_available)
            waiting.push_back(i);
    LevelContext* g = game();
    auto element = task_element_data();
    if (waiting.empty() || !g || !element)
        return;
    ConditionsCheckingDataByGame data(*g);
    for (std::size_t index : waiting) {
        if (!soft_check(index < m_elements_managers.size() && index < element->elements.size(),
                        "element_index < m_elements_managers.size() && element_index < "
                        "task_element_data().elements.size()"))
            continue;
        ElementInfo& info = m_elements_managers[index];
        const TaskElementPtr& sub = element->elements[index];
        if (!soft_check(info.manager.expired() && sub, "element_info.manager.expired() && element_data"))
            continue;
        info.conditions.update(data, g->play_time());
        if (!info.conditions.all_satisfied(g->play_time()))
            continue;
        std::shared_ptr<TaskElementManager> manager = create_task_element_manager(sub);
        if (!soft_check(manager != nullptr, "manager"))
            continue;
        g->add_obj(manager);
        // Adding may have run handlers that touched the entries: index again.
        m_elements_managers[index].manager = manager;
        // The state is set before the packet goes out, so handlers already see the entry as
        // available.
        m_elements_managers[index].state = available;
        send_group_packet(game_packet_group_element_available, static_cast<std::uint32_t>(index));
    }
}

// Finds the entry by the manager's address, marks it complete and recounts the group. With 1 of 4
// entries complete the progress becomes 0.25; with all 4 it is set to exactly 1 and the group
// completes.
void TaskElementGroupElementsManager::on_task_element_complete(const TaskElementManagerBase& manager)
{
    bool changed = false;
    for (std::size_t i = 0; i < m_elements_managers.size(); ++i) {
        ElementInfo& info = m_elements_managers[i];
        std::shared_ptr<TaskElementManager> live = info.manager.lock();
        if (!live || live.get() != &manager)
            continue;
        info.manager.reset();
        info.state = complete;
        changed = true;
        // This packet leaves before the progress below is recounted, so its handlers still read
        // the old value.
        send_group_packet(game_packet_group_element_complete, static_cast<std::uint32_t>(i));
    }
    // Completions of elements outside this group arrive here too. Without this exit, such a packet
    // would complete an already finished group a second time.
    if (!changed || m_elements_managers.empty())
        return;
    std::size_t done = 0;
    for (const ElementInfo& info : m_elements_managers)
        if (info.state == complete)
            ++done;
    if (task_element_stats())
        task_element_stats()->progress =
            done == m_elements_managers.size()
                ? 1.0f
                : static_cast<float>(done) / static_cast<float>(m_elements_managers.size());
    if (done == m_elements_managers.size())
        complete_now();
}

// Compares by data id, so any object sharing the base object's id is refused as well. Without
// element data nothing is refused.
bool TaskElementGroupElementsManager::may_take(const MaterialObj& obj) const
{
    auto element = task_element_data();
    return !element || obj.obj_data_id() != element->base_obj_data_id;
}

void TaskElementGroupElementsManager::save(io::OStream& out) const
{
    TaskElementManager::save(out);
    io::write_version(out, 0);
    io::write_count(out, m_elements_managers.size());
    for (const ElementInfo& info : m_elements_managers) {
        // Every entry has a version of its own, apart from the one of the list: version 1 stores
        // the conditions directly, while version 0 is still understood by load.
        io::write_version(out, 1);
        info.conditions.save(out);
        io::write_ptr(out, info.manager);
        out << info.state;
    }
    out.write_byte(m_base_obj_shown ? 1 : 0);
}

void TaskElementGroupElementsManager::load(io::IStream& in)
{
    TaskElementManager::load(in);
    std::uint8_t version = 0;
    in.read_byte(version);
    m_elements_managers.clear();
    std::int32_t count = 0;
    // If the count cannot be read the list stays empty, and a later attach builds the entries anew
    // from the element data.
    if (io::read_count(in, count, min_entry_bytes)) {
        m_elements_managers.reserve(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
            ElementInfo info;
            std::uint8_t entry_version = 0;
            in.read_byte(entry_version);
            if (entry_version >= 1) {
                info.conditions.load(in);
            } else {
                // In a version 0 entry the conditions sit inside a statistics record, so they are
                // copied out of it.
                TaskElementStatsPtr stats;
                io::read_ptr(in, stats);
                if (soft_check(stats != nullptr, "task_element_stats"))
                    info.conditions = stats->legacy_conditions;
            }
            io::read_ptr(in, info.manager);
            in >> info.state;
            // The old form may hold times without their conditions. The condition list comes from
            // the element of the entry's manager, which is why this step must follow the reading
            // of the manager pointer.
            if (entry_version == 0) {
                if (auto live = info.manager.lock()) {
                    if (soft_check(live->task_element_data_base() != nullptr,
                                   "obj.manager.lock()->task_element_data_base()"))
                        info.conditions.restore_old_times(live->task_element_data_base()->availability_conditions);
                }
            }
            m_elements_managers.push_back(std::move(info));
        }
    }
    // If this byte cannot be read, the flag keeps its earlier value.
    std::uint8_t shown = 0;
    if (in.read_byte(shown))
        m_base_obj_shown = shown != 0;
}

} // namespace korvo::game::logic

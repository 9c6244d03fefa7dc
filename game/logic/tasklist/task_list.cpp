/*
 * Moves the numbered elements of a level's task between waiting, three output groups and expired.
 * add_to_output_group and remove_from_output_group carry out the moves: they change the group set,
 * make or drop the element's manager and announce the group. Taken objects and completed managers
 * arrive as packets and lead to erase_element, which wraps expire_element in two announcements.
 * attach has to come before play, since managers, progress records and condition checks go through
 * the Game it stores. Expired elements are only marked, so the indexes of the others do not shift.
 */
#include "game/logic/tasklist/task_list.h"

#include <map>
#include <utility>

#include "game/logic/level/level_context.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/tasks/conditions_checker.h"
#include "game/logic/tasklist/task_list_analysis.h"
#include "game/logic/tasks/task_element_manager.h"
#include "game/logic/tasklist/task_element_manager_dummy.h"
#include "game/logic/tasks/task_element_managers.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "k/log.h"
#include "k/profiler.h"
#include "k/random.h"

namespace korvo::game::logic {

using ManagerWeak = std::weak_ptr<TaskElementManagerBase>;

// The two maps mirror each other and must change together. Managers are held weakly, since the
// Game keeps them; owner_less orders the keys by control block, so a key keeps its place and can
// still be found after its manager is gone.
struct TaskList::Impl {
    std::map<ManagerWeak, std::uint32_t, std::owner_less<ManagerWeak>> element_manager_to_element_index;
    std::map<std::uint32_t, ManagerWeak> element_index_to_element_manager;
};

namespace {

const TaskList::OutputGroup& empty_group()
{
    static const TaskList::OutputGroup group;
    return group;
}

void write_set(io::OStream& out, const TaskList::OutputGroup& set)
{
    io::write_count(out, set.size());
    for (std::uint32_t v : set)
        out.write_pod(v);
}

void read_set(io::IStream& in, TaskList::OutputGroup& set)
{
    set.clear();
    std::int32_t count = 0;
    if (!io::read_count(in, count, sizeof(std::uint32_t)))
        return;
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint32_t v = 0;
        if (!in.read_pod(v))
            return;
        set.insert(v);
    }
}

} // namespace

TaskList::TaskList(TaskListType type) : m(std::make_unique<Impl>()), m_type(type) {}

// The maps are copied, but their weak pointers still name the managers of the original.
// m_packet_sender is not taken over and stays null, so send_packet on the copy does nothing.
TaskList::TaskList(const TaskList& other)
    : io::Object(other),
      m(std::make_unique<Impl>(*other.m)),
      m_game(other.m_game),
      m_packet_client(other.m_packet_client),
      m_attached(other.m_attached),
      m_broken(other.m_broken),
      m_type(other.m_type),
      m_label(other.m_label),
      m_output_group_0_size(other.m_output_group_0_size),
      m_output_group_1_src(other.m_output_group_1_src),
      m_expired(other.m_expired),
      m_necessary_action(other.m_necessary_action)
{
    for (std::uint32_t g = 0; g < output_groups_num; ++g)
        m_output_groups[g] = other.m_output_groups[g];
}

// Defined here because unique_ptr needs the complete Impl to delete it.
TaskList::~TaskList() = default;

void TaskList::save(io::OStream& out) const
{
    io::write_version(out, 4);
    out.write_pod(m_output_group_0_size);
    for (const OutputGroup& group : m_output_groups)
        write_set(out, group);
    write_set(out, m_output_group_1_src);
    write_set(out, m_expired);
    // Fills the place of the byte that load reads and ignores; dropping it would shift the strings
    // after it.
    out.write_byte(0);
    out.write_string(m_necessary_action.title_key);
    out.write_string(m_necessary_action.dyn_obj_id);
    out.write_string(m_label);
    out.write_pod(static_cast<std::int32_t>(m_type));
    io::write_count(out, m->element_manager_to_element_index.size());
    for (const auto& [manager, index] : m->element_manager_to_element_index) {
        io::write_ptr(out, manager);
        out.write_pod(index);
    }
    io::write_count(out, m->element_index_to_element_manager.size());
    for (const auto& [index, manager] : m->element_index_to_element_manager) {
        out.write_pod(index);
        io::write_ptr(out, manager);
    }
}

// Older records differ in layout, and each version test covers one difference. A version 2 record,
// for example, has two groups instead of three, one ignored byte instead of the two of versions 0
// and 1, a type, and no manager tables. The Game, the packet link and the attached flag are left
// as they are.
void TaskList::load(io::IStream& in)
{
    std::uint8_t version = 0;
    if (!in.read_byte(version))
        return;
    in.read_pod(m_output_group_0_size);
    const std::uint32_t groups = version < 4 ? 2 : output_groups_num;
    // All three are cleared even when the record has two, so group 2 does not keep elements from
    // before the load.
    for (std::uint32_t g = 0; g < output_groups_num; ++g)
        m_output_groups[g].clear();
    for (std::uint32_t g = 0; g < groups; ++g)
        read_set(in, m_output_groups[g]);
    read_set(in, m_output_group_1_src);
    read_set(in, m_expired);
    std::uint8_t ignored = 0;
    if (version < 2)
        in.read_byte(ignored);
    in.read_byte(ignored);
    io::read_string(in, m_necessary_action.title_key);
    io::read_string(in, m_necessary_action.dyn_obj_id);
    io::read_string(in, m_label);
    if (version >= 1) {
        std::int32_t type = m_type;
        if (in.read_pod(type))
            m_type = static_cast<TaskListType>(type);
    }
    m->element_manager_to_element_index.clear();
    m->element_index_to_element_manager.clear();
    if (version < 3 || in.fail())
        return;
    std::int32_t count = 0;
    if (io::read_count(in, count, 4))
        for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
            ManagerWeak manager;
            std::uint32_t index = 0;
            io::read_ptr(in, manager);
            // An entry counts only when its index could be read; otherwise a cut stream would link
            // the manager to element 0.
            if (in.read_pod(index))
                m->element_manager_to_element_index[manager] = index;
        }
    if (io::read_count(in, count, 4))
        for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
            std::uint32_t index = 0;
            ManagerWeak manager;
            if (!in.read_pod(index))
                break;
            io::read_ptr(in, manager);
            m->element_index_to_element_manager[index] = manager;
        }
}

void TaskList::send_packet(const GameAction& action)
{
    if (m_packet_sender && m_packet_client.linked())
        m_packet_sender->send(action);
}

void TaskList::on_output_group_changed(std::uint32_t output_group_index)
{
    send_packet(GameAction(game_action_task_element_appeared,
                           std::make_shared<GameActionData_TaskElementIndex>(output_group_index)));
}

void TaskList::on_attach(LevelContext&) {}

void TaskList::attach(LevelContext& game, bool check_elements_complete_ability)
{
    if (m_attached)
        return;
    soft_check(!m_game, "!m_game && (&game)");
    // Stored before the check below, because expire_element needs the Game to keep the progress of
    // what it drops.
    m_game = &game;
    m_packet_sender = game.packet_sender();
    if (soft_check(m_packet_sender != nullptr, "game_packet_sender_")) {
        m_packet_client.set_sender(m_packet_sender);
        m_packet_client.subscribe(game_action_take_obj, [this](const GameAction& a) { on_action_take_obj(a); });
        m_packet_client.subscribe(game_action_task_element_complete,
                                  [this](const GameAction& a) { on_action_element_completed(a); });
        m_packet_client.subscribe(game_action_before_take_obj,
                                  [this](const GameAction& a) { on_action_before_take_obj(a); });
    }
    on_attach(game);
    if (check_elements_complete_ability) {
        ProfileScope scope("check_elements_complete_ability");
        // With three elements of which one can be completed, the other two expire and the list
        // stays playable. If none can, all three expire and num_not_expired_elements() falls to 0,
        // which would look like a win; m_broken tells Mission the difference. A list with nothing
        // left from the start is not broken.
        bool any_left = false;
        bool any_completable = false;
        for (std::uint32_t i = 0; i < elements_num(); ++i) {
            if (element_expired(i))
                continue;
            any_left = true;
            if (!objs_for_task_element(game, *this, i, false).empty()) {
                any_completable = true;
                continue;
            }
            std::string text = "Невозможно выполнить элемент задания";
            if (std::shared_ptr<TaskElementBase> data = element_data(i))
                text += " (" + data->dump() + ")";
            text += ".\nОн будет вытерт из задания";
            soft_check_failed(text);
            expire_element(i);
        }
        // A level where nothing at all can be completed is broken, not won: its task
        // must not end the level on the next frame.
        if (any_left && !any_completable) {
            m_broken = true;
            default_error_channel.entry()
                << "The task list has no element that the level's objects can complete: the level is broken"
                << std::endl;
        }
    }
    m_attached = true;
}

bool TaskList::necessary_action_pending() const
{
    return !m_necessary_action.title_key.empty() && !m_necessary_action.dyn_obj_id.empty();
}

void TaskList::on_dyn_obj_state_changed(const DynamicObj& obj)
{
    if (obj.id() == m_necessary_action.dyn_obj_id) {
        m_necessary_action.title_key.clear();
        m_necessary_action.dyn_obj_id.clear();
    }
}

bool TaskList::wants_compound(const MaterialObj& obj) const { return is_compound_of_listed_task_element(this, obj); }

std::uint32_t TaskList::num_not_expired_elements() const
{
    ProfileScope scope("TaskList::num_not_expired_elements()");
    return elements_num() - static_cast<std::uint32_t>(m_expired.size());
}

bool TaskList::element_expired(std::uint32_t element_index) const { return m_expired.count(element_index) != 0; }

const TaskList::OutputGroup& TaskList::output_group(std::uint32_t output_group_index) const
{
    if (!soft_check(output_group_index < output_groups_num, "output_group_index < output_groups_num"))
        return empty_group();
    return m_output_groups[output_group_index];
}

TaskList::OutputGroup* TaskList::mutable_output_group(std::uint32_t output_group_index)
{
    if (!soft_check(output_group_index < output_groups_num, "output_group_index < output_groups_num"))
        return nullptr;
    return &m_output_groups[output_group_index];
}

int TaskList::output_group_index(std::uint32_t element_index) const
{
    int res = -1;
    // The search goes on after a hit because an element should stand in one group at most, and a
    // double entry is logged. Counting down makes the lowest group win: an element in 2 and 0
    // gives 0.
    for (int g = static_cast<int>(output_groups_num) - 1; g >= 0; --g)
        if (m_output_groups[g].count(element_index)) {
            soft_check(res < 0, "res < 0");
            res = g;
        }
    return res;
}

std::shared_ptr<TaskElementManagerBase> TaskList::element_manager(std::uint32_t element_index) const
{
    auto it = m->element_index_to_element_manager.find(element_index);
    if (it == m->element_index_to_element_manager.end())
        return {};
    soft_check(!it->second.expired(), "!manager.expired()");
    return it->second.lock();
}

int TaskList::element_index_of(const TaskElementManagerBase& manager) const
{
    for (const auto& [index, weak] : m->element_index_to_element_manager)
        if (weak.lock().get() == &manager)
            return static_cast<int>(index);
    return task_element_id_none;
}

std::vector<std::shared_ptr<TaskElementBase>> TaskList::group_elements(StrDup group_id) const
{
    ProfileScope scope("TaskList::group_elements()");
    std::vector<std::shared_ptr<TaskElementBase>> out;
    const std::uint32_t n = elements_num();
    out.reserve(n);
    for (std::uint32_t i = n; i-- > 0;) {
        std::shared_ptr<TaskElementBase> data = element_data(i);
        if (!soft_check(data != nullptr, "element_data_"))
            continue;
        for (const StrDup& g : data->groups)
            if (g == group_id) {
                out.push_back(data);
                break;
            }
    }
    return out;
}

// The running bonus task has precedence. With served elements 7, 2, 4 and group 1 holding 4 and 9
// the answer is 4; with group 1 empty it is 7, the first in the order of elements_for_obj.
int TaskList::group1_element_for_obj(const MaterialObj& obj) const
{
    const std::vector<std::uint32_t> served = elements_for_obj(obj);
    for (std::uint32_t e : m_output_groups[1])
        for (std::uint32_t s : served)
            if (s == e)
                return static_cast<int>(e);
    return served.empty() ? task_element_id_none : static_cast<int>(served.front());
}

void TaskList::keep_progress(const std::shared_ptr<TaskElementBase>& element, bool completed)
{
    std::vector<TaskElementProgress> records;
    group_element_stats(records, element, completed);
    for (TaskElementProgress& record : records)
        m_game->keep_task_element_progress(std::move(record));
}

// The element enters the group, its manager joins the Game and both maps, and only then is the
// change announced, so a subscriber finds the link in place. Elements without a definition get no
// manager. Callers should pass a waiting element; for one already linked the checks log and the
// link is overwritten.
void TaskList::add_to_output_group(std::uint32_t output_group_index, std::uint32_t element_index)
{
    if (OutputGroup* group = mutable_output_group(output_group_index))
        group->insert(element_index);
    if (std::shared_ptr<TaskElementBase> data = element_data(element_index)) {
        if (soft_check(m_game != nullptr, "m_game")) {
            soft_check(m_game->task_list().get() == this, "m_game->task_list().get() == this");
            std::shared_ptr<TaskElementManagerBase> manager =
                create_task_element_manager_or_dummy(std::weak_ptr<TaskList>(m_game->task_list()), element_index, data);
            if (manager) {
                // The Game takes the manager before the local shared pointer ends; the maps hold
                // it only weakly.
                m_game->add_obj(manager);
                ManagerWeak weak = manager;
                soft_check(m->element_manager_to_element_index.find(weak) == m->element_manager_to_element_index.end(),
                           "m.element_manager_to_element_index.find(manager) == "
                           "m.element_manager_to_element_index.end()");
                soft_check(m->element_index_to_element_manager.find(element_index) ==
                               m->element_index_to_element_manager.end(),
                           "m.element_index_to_element_manager.find(element_index) == "
                           "m.element_index_to_element_manager.end()");
                m->element_manager_to_element_index[weak] = element_index;
                m->element_index_to_element_manager[element_index] = weak;
            } else {
                soft_check_failed("false");
                keep_progress(data, false);
            }
        }
    }
    on_output_group_changed(output_group_index);
}

// Leaves the element waiting, so it can be chosen again unless the caller expires it. An element
// in no group is ignored without an announcement.
void TaskList::remove_from_output_group(std::uint32_t element_index)
{
    const int g = output_group_index(element_index);
    if (g < 0)
        return;
    m_output_groups[g].erase(element_index);
    auto it = m->element_index_to_element_manager.find(element_index);
    if (it != m->element_index_to_element_manager.end()) {
        // Copied because erasing the entry destroys it, and the same pointer is the key in the
        // other map. Both links go before remove_obj, so the list no longer names a manager that
        // is leaving.
        ManagerWeak weak = it->second;
        soft_check(!weak.expired(), "!manager.expired()");
        m->element_index_to_element_manager.erase(it);
        m->element_manager_to_element_index.erase(weak);
        if (std::shared_ptr<TaskElementManagerBase> manager = weak.lock(); manager && m_game)
            m_game->remove_obj(*manager);
    }
    on_output_group_changed(static_cast<std::uint32_t>(g));
}

void TaskList::expire_element(std::uint32_t element_index)
{
    if (soft_check(m_game != nullptr, "m_game")) {
        // Only an element without a manager is recorded here, so this test must come before
        // remove_from_output_group, which drops the link and would make every element look
        // unmanaged.
        if (!m->element_index_to_element_manager.count(element_index))
            if (std::shared_ptr<TaskElementBase> data = element_data(element_index))
                keep_progress(data, true);
    }
    remove_from_output_group(element_index);
    m_expired.insert(element_index);
}

// Finishes a shown element. One in no group has g = -1, which as unsigned is 4294967295 and fails
// the test against 3, so a waiting or already expired element is logged and refused.
void TaskList::erase_element(std::uint32_t element_index)
{
    const int g = output_group_index(element_index);
    if (!soft_check(static_cast<std::uint32_t>(g) < output_groups_size(),
                    "(UInt)output_group_index_ < output_groups_size()"))
        return;
    const auto e = static_cast<std::int32_t>(element_index);
    send_packet(GameAction(game_action_before_erase_from_task, std::make_shared<GameActionData_EraseFromTask>(g, e)));
    // A subscriber may finish the element during the send (a dummy manager completes
    // it, and its game_action_task_element_complete erases it here once more): it is expired and announced
    // already, and a second expiry would record its progress twice.
    if (element_expired(element_index))
        return;
    expire_element(element_index);
    send_packet(GameAction(game_action_after_erase_from_task, std::make_shared<GameActionData_EraseFromTask>(g, e)));
}

// Handles only elements that are not drawn; drawn ones wait for fill_output_group_0. Each checker
// is brought up to date before it is asked, with the same play time for the whole pass.
void TaskList::update_availability()
{
    if (!soft_check(m_game != nullptr, "m_game"))
        return;
    ConditionsCheckingDataByGame data(*m_game);
    const float now = m_game->play_time();
    for (std::uint32_t i = 0; i < elements_num(); ++i) {
        if (element_expired(i) || in_output_group(i))
            continue;
        std::shared_ptr<TaskElementBase> definition = element_data(i);
        if (!definition || definition->draw_in_task_list)
            continue;
        ConditionsChecker* stats = element_availability_stats(i);
        if (!soft_check(stats != nullptr, "availability_stats"))
            continue;
        stats->update(data, now);
        if (stats->all_satisfied(now))
            add_to_output_group(2, i);
    }
}

void TaskList::fill_output_group_0()
{
    auto room = [this] {
        // Signed 64-bit on both sides, so a negative size means no room instead of a huge unsigned
        // limit.
        return static_cast<std::int64_t>(m_output_groups[0].size()) < static_cast<std::int64_t>(m_output_group_0_size);
    };
    if (!room() || num_not_expired_elements() == 0)
        return;
    if (!soft_check(m_game != nullptr, "m_game"))
        return;
    ConditionsCheckingDataByGame data(*m_game);
    const float now = m_game->play_time();
    std::vector<std::uint32_t> candidates;
    for (std::uint32_t i = 0; i < elements_num(); ++i) {
        if (element_expired(i) || in_output_group(i))
            continue;
        std::shared_ptr<TaskElementBase> definition = element_data(i);
        // Elements without a definition have no conditions to check and are always candidates. A
        // defined element without a checker is logged but still offered, whereas
        // update_availability leaves it out.
        if (!definition) {
            candidates.push_back(i);
            continue;
        }
        if (!definition->draw_in_task_list)
            continue;
        ConditionsChecker* stats = element_availability_stats(i);
        if (!soft_check(stats != nullptr, "availability_stats")) {
            candidates.push_back(i);
            continue;
        }
        stats->update(data, now);
        if (stats->all_satisfied(now))
            candidates.push_back(i);
    }
    // Draws without repetition: the last candidate takes the chosen one's slot. With size 4, two
    // shown and three candidates, two draws fill the group and one element stays waiting. Each
    // entry is announced on its own.
    while (room() && !candidates.empty()) {
        const std::size_t r = static_cast<std::size_t>(korvo::rand()) % candidates.size();
        const std::uint32_t chosen = candidates[r];
        candidates[r] = candidates.back();
        candidates.pop_back();
        add_to_output_group(0, chosen);
    }
}

void TaskList::empty_output_group_1()
{
    // begin() is asked for anew each round, since the removal erases that node; the index is
    // passed by value and outlives it.
    while (!m_output_groups[1].empty())
        remove_from_output_group(*m_output_groups[1].begin());
    m_output_group_1_src.clear();
}

// The argument must not be the list's own group 1, which is emptied before the argument is read.
// Elements that stay in the group pass through waiting and get new managers.
void TaskList::set_output_group_1(const OutputGroup& elements)
{
    const OutputGroup before = m_output_groups[1];
    empty_output_group_1();
    soft_check(m_output_groups[1].empty(), "output_group_1_cur().empty()");
    for (std::uint32_t e : elements)
        add_to_output_group(1, e);
    // Remembers the task as it started: group 1 shrinks as elements are finished, this set does
    // not.
    m_output_group_1_src = m_output_groups[1];
    if (m_output_groups[1] != before)
        on_output_group_changed(1);
}

// The old bonus task is cleared first, so its elements can be drawn again; it is gone even when
// the result is false. Availability conditions are not asked.
bool TaskList::start_output_group_1(std::uint32_t n)
{
    empty_output_group_1();
    // A quick test that ignores group 2; the count of candidates decides. With 6 elements left, 2
    // in group 0, 1 in group 2 and n = 4, this passes (4 > 4 is false), but only 3 candidates
    // remain and the result is false.
    if (n > num_not_expired_elements() - static_cast<std::uint32_t>(m_output_groups[0].size()))
        return false;
    std::vector<std::uint32_t> candidates;
    for (std::uint32_t i = 0; i < elements_num(); ++i)
        if (!element_expired(i) && !in_output_group(i))
            candidates.push_back(i);
    if (candidates.size() < n)
        return false;
    OutputGroup chosen;
    for (std::uint32_t k = 0; k < n; ++k) {
        const std::size_t r = static_cast<std::size_t>(korvo::rand()) % candidates.size();
        chosen.insert(candidates[r]);
        candidates[r] = candidates.back();
        candidates.pop_back();
    }
    set_output_group_1(chosen);
    return true;
}

void TaskList::clear_output_group_1() { empty_output_group_1(); }

void TaskList::on_action_take_obj(const GameAction& action)
{
    const auto* data = action.data<GameActionTakeObj>();
    if (!soft_check(data != nullptr && data->obj != nullptr, "action.data<GameActionTakeObj>()"))
        return;
    const int r = on_obj_taken(*data->obj);
    if (r >= 0)
        erase_element(static_cast<std::uint32_t>(r));
}

void TaskList::on_action_element_completed(const GameAction& action)
{
    const auto* data = action.data<GameActionData_TaskElementManager>();
    if (!soft_check(data != nullptr && m_game != nullptr, "data && m_game"))
        return;
    // The map is keyed by weak pointer, so the Game has to supply a shared one for the manager in
    // the payload. A manager that this list has not linked is not found and is ignored.
    std::shared_ptr<Obj> manager_sp = m_game->shared_obj(data->value);
    if (!soft_check(manager_sp != nullptr, "manager_sp"))
        return;
    auto manager = std::dynamic_pointer_cast<TaskElementManagerBase>(manager_sp);
    if (!manager)
        return;
    auto it = m->element_manager_to_element_index.find(ManagerWeak(manager));
    if (it != m->element_manager_to_element_index.end())
        erase_element(it->second);
}

void TaskList::on_action_before_take_obj(const GameAction& action)
{
    auto* data = action.data<GameActionBeforeTakeObj>();
    if (!soft_check(data != nullptr && data->obj != nullptr, "data"))
        return;
    for (std::uint32_t i = elements_num(); i-- > 0;) {
        if (in_output_group(i) || element_expired(i))
            continue;
        // on_take_attempt stands before the && so that the checker of every waiting element hears
        // of the attempt, even after another one refused. A refusal already in the flag is never
        // turned back into consent.
        if (ConditionsChecker* stats = element_availability_stats(i))
            data->allowed = stats->on_take_attempt(*data->obj) && data->allowed;
    }
}

} // namespace korvo::game::logic

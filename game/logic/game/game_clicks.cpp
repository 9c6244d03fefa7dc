// The Game's clicks, the taking of objects, the object list and its lookups, the
// separate window of a dynamic object, the outgoing channel and the task element
// progress lists.
#include <algorithm>

#include "game/logic/bonus/bonus_task_manager.h"
#include "game/logic/game/campaign_progress_data.h"
#include "game/logic/game/game.h"
#include "game/logic/game/game_impl.h"
#include "game/logic/objects/task_element_manager_base.h"
#include "game/logic/game/search_mode.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/tasklist/mission.h"
#include "game/logic/tasklist/task_list.h"
#include "game/logic/tasks/task_analysis.h"
#include "k/log.h"
#include "k/profiler.h"

namespace korvo::game::logic {

// ---- clicks -------------------------------------------------------------------------------------

bool Game::on_click()
{
    // The two search modes handle the click entirely on their own. Otherwise the order is: take
    // the first object under the cursor that can be taken, then close an open separate window if
    // the click fell outside it, and last pass the click to the top object. Whatever stays
    // unhandled becomes a bad click.
    ProfileScope scope("Game::on_click()");
    const math::Point2F at = cursor_position();
    bool handled = false;
    if (m_play_mode == search_differences || m_play_mode == search_pairs) {
        if (m_play_mode == search_differences) {
            if (soft_check(m_mode_search_differences != nullptr, "m_mode_search_differences"))
                handled = m_mode_search_differences->on_click(at);
        } else if (soft_check(m_mode_search_pairs != nullptr, "m_mode_search_pairs")) {
            handled = m_mode_search_pairs->on_click(at);
        }
    } else {
        std::vector<std::shared_ptr<MaterialObj>> under;
        for (const std::weak_ptr<MaterialObj>& weak : objs_map().find(*this, at))
            // One taken earlier in this frame is gone for the player, though still listed.
            if (std::shared_ptr<MaterialObj> obj = weak.lock(); obj && !is_removed(*obj))
                under.push_back(std::move(obj));
        if (!under.empty()) {
            const std::shared_ptr<MaterialObj> top = under.front();
            // Evaluated before the attempts to take, because those send actions whose receivers
            // may open or close a window. The top object gets the click only if it was reachable
            // both before and after.
            bool first_ok = is_obj_of_dyn_obj_in_separate_window(*top);
            for (const std::shared_ptr<MaterialObj>& obj : under) {
                // Tries every object in turn, not just the top one, so a wanted object lying under
                // an unwanted one can still be taken.
                if (try_take_obj(obj)) {
                    handled = true;
                    first_ok = false;
                    break;
                }
            }
            std::vector<std::weak_ptr<MaterialObj>> weak_under(under.begin(), under.end());
            if (!handled && dyn_obj_in_separate_window() && out_of_dyn_obj_in_separate_window(weak_under)) {
                if (std::shared_ptr<DynamicObj> open = dyn_obj_in_separate_window()) {
                    open->on_click_outside();
                    handled = true;
                } else {
                    soft_check_failed("!dyn_obj_in_separate_window().expired()");
                }
            } else if (!handled && first_ok && is_obj_of_dyn_obj_in_separate_window(*top)) {
                handled = top->on_click();
            }
        }
    }
    if (handled)
        return true;
    bad_click();
    return false;
}

void Game::bad_click()
{
    // The payload is kept in a local because receivers answer through it while send_action runs.
    // If they clear foul_allowed, the short circuit below skips add_click, so the click is not
    // counted at all.
    auto data = std::make_shared<GameActionData_BadClick>();
    send_action(GameAction(game_action_bad_click, data));
    if (data->foul_allowed && bad_clicks.add_click(m_play_time, data->reset_on_foul))
        commit_foul();
}

void Game::commit_foul() { send_action(GameAction(game_action_foul)); }

bool Game::try_take_obj(const std::shared_ptr<MaterialObj>& obj)
{
    if (!obj || is_removed(*obj))
        return false;
    // While a separate window is open, only its dynamic object and that object's direct children
    // can be taken.
    if (std::shared_ptr<DynamicObj> open = dyn_obj_in_separate_window())
        if (obj != open && obj->parent() != open)
            return false;
    if (!is_obj_in_takeable_state(*obj))
        return false;
    auto query = std::make_shared<GameActionData_ObjTaskManagerQuery>(std::make_pair(obj.get(), nullptr));
    send_action(GameAction(game_action_obj_task_manager_query, query));
    TaskElementManagerBase* manager = query->value.second;
    // An object is wanted if a receiver named a manager for it or the task list gives any result
    // other than -2. Objects whose kind is an item pass even when nothing wants them, because they
    // go to the inventory.
    const bool wanted = manager != nullptr || (m_task_list && m_task_list->group1_element_for_obj(*obj) != -2);
    const ObjData* kind = obj->obj_data();
    if (!wanted && !(kind && kind->item))
        return false;
    return before_take_obj(obj, manager);
}

bool Game::before_take_obj(const std::shared_ptr<MaterialObj>& obj, TaskElementManagerBase* manager)
{
    if (!soft_check(obj != nullptr, "obj"))
        return false;
    // Taken already (it leaves the list at the end of the frame): a second take would
    // count it twice.
    if (is_removed(*obj))
        return false;
    // Only reports: an object in the wrong state still goes on to the receivers. try_take_obj has
    // already filtered such objects, so this concerns direct callers.
    soft_check(is_obj_in_takeable_state(*obj), "is_obj_in_takeable_state(*obj)");
    auto data = std::make_shared<GameActionBeforeTakeObj>(obj.get(), manager);
    send_action(GameAction(game_action_before_take_obj, data));
    // Receivers can veto the take by clearing the flag during the call; nothing has been changed
    // up to this point.
    if (!data->allowed)
        return false;
    take_obj(obj, manager);
    return true;
}

void Game::take_obj(const std::shared_ptr<MaterialObj>& obj, TaskElementManagerBase* manager)
{
    if (!soft_check(obj != nullptr, "obj"))
        return;
    soft_check(is_obj_in_takeable_state(*obj), "is_obj_in_takeable_state(*obj)");
    const ObjData* kind = obj->obj_data();
    const bool item = kind && kind->item;
    // The inventory is filled before the action goes out, and the object is marked removed only
    // after it. Receivers of the take action therefore see the item in the inventory while
    // is_removed is still false.
    if (item)
        inventory_add(kind->name);
    send_action(GameAction(game_action_take_obj, std::make_shared<GameActionTakeObj>(obj.get(), manager, item)));
    remove_obj(*obj);
}

// ---- the object list ----------------------------------------------------------------------------

void Game::add_obj(ObjPtr obj)
{
    if (!soft_check(static_cast<bool>(obj), "obj"))
        return;
    m_objs.push_back(obj);
    // The aliasing shared_ptr points at the manager part but shares ownership with the object, so
    // the stored weak pointer expires together with the object.
    if (TaskElementManagerBase* manager = obj->as_task_element_manager())
        m_impl->managers.push_back(std::shared_ptr<TaskElementManagerBase>(obj, manager));
    // Runs when the object is already listed but before set_game below, so the handler must not
    // count on the object knowing its game.
    if (m_obj_added_handler)
        m_obj_added_handler(obj);
    obj->set_game(this);
}

Game::ObjPtr Game::shared_obj(const Obj& obj) const
{
    // Turns a plain reference into the owning pointer by address. Gives an empty pointer for an
    // object that is not in the list.
    for (const ObjPtr& p : m_objs)
        if (p.get() == &obj)
            return p;
    return {};
}

void Game::remove_obj(const Obj& obj)
{
    // Only marks the object; it stays in m_objs, so lookups that do not test is_removed still find
    // it. The mark is an address, so it must not outlive the object, or a new one at the same
    // address would look removed.
    m_removed.insert(&obj);
    if (dynamic_cast<const TaskElementManagerBase*>(&obj)) {
        auto& managers = m_impl->managers;
        // Going backwards makes swap and pop work: the entry moved in from the end has already
        // been tested. Removing A from [A, B, C] leaves [C, B], so the order of managers is not
        // stable.
        for (std::size_t i = managers.size(); i-- > 0;) {
            if (managers[i].lock().get() == &obj) {
                managers[i] = managers.back();
                managers.pop_back();
            }
        }
    }
    // Taken objects are recorded in the campaign data only while the mission is in progress, so
    // removals before or after it leave no trace there.
    if (m_settings.remove_taken_objs_from_location && m_mission && m_mission->state() == Mission::in_progress)
        if (const auto* material = dynamic_cast<const MaterialObj*>(&obj))
            if (CampaignProgressData* data = campaign_data())
                data->taken_objs_info_curr_location().push_back(TakenObjInfo(*material));
}

bool Game::is_removed(const Obj& obj) const { return m_removed.count(&obj) != 0; }

std::shared_ptr<MaterialObj> Game::obj_by_name(StrDup obj_data_id) const
{
    std::shared_ptr<MaterialObj> found;
    for (const ObjPtr& p : m_objs) {
        auto obj = std::dynamic_pointer_cast<MaterialObj>(p);
        if (!obj || obj->obj_data_id() != obj_data_id)
            continue;
        if (found)
            soft_check_failed("find_obj(obj_name): найдено неск-ко объектов с obj_name = " + obj_data_id.str());
        // With duplicate names each further match is reported and the last one in the list is
        // returned.
        found = obj;
    }
    return found;
}

std::shared_ptr<DynamicObj> Game::dyn_obj(std::string_view id) const
{
    ProfileScope scope("Game::dyn_obj(const std::string& id)");
    for (const ObjPtr& p : m_objs) {
        auto dyn = std::dynamic_pointer_cast<DynamicObj>(p);
        if (dyn && dyn->id() == id)
            return dyn;
    }
    return {};
}

int Game::dyn_obj_state(std::string_view id) const
{
    const std::shared_ptr<DynamicObj> obj = dyn_obj(id);
    // -1 stands for no object with this id.
    return obj ? obj->dyn_state_index() : -1;
}

std::shared_ptr<DynamicObj> Game::dyn_obj(std::uint32_t index) const
{
    ProfileScope scope("Game::dyn_obj(UInt index)");
    std::uint32_t seen = 0;
    for (const ObjPtr& p : m_objs)
        if (auto dyn = std::dynamic_pointer_cast<DynamicObj>(p))
            if (seen++ == index)
                return dyn;
    return {};
}

std::vector<std::weak_ptr<MaterialObj>> Game::child_objs(std::string_view dyn_obj_id) const
{
    std::vector<std::weak_ptr<MaterialObj>> children;
    for (const ObjPtr& p : m_objs) {
        auto material = std::dynamic_pointer_cast<MaterialObj>(p);
        // Unlike the dyn_obj lookups, this one leaves out objects marked as removed.
        if (!material || is_removed(*material))
            continue;
        std::shared_ptr<DynamicObj> parent = material->parent();
        if (parent && parent->id() == dyn_obj_id)
            children.push_back(material);
    }
    return children;
}

std::shared_ptr<BonusTaskManager> Game::bonus_task_manager() const
{
    ProfileScope scope("Game::bonus_task_manager()");
    for (const ObjPtr& p : m_objs)
        if (auto manager = std::dynamic_pointer_cast<BonusTaskManager>(p))
            return manager;
    return {};
}

void Game::raise_levels_above(int level)
{
    for (const ObjPtr& p : m_objs) {
        if (auto* obj = dynamic_cast<MaterialObj*>(p.get())) {
            // Frees the level just above the given one: for level 3, positions at 4 and 5 move to
            // 5 and 6, while those at 3 stay. Every position of an object is shifted separately,
            // and removed objects still listed are shifted too.
            obj->for_each_position([level](Position& pos) {
                if (pos.level() > level)
                    pos.set_level(pos.level() + 1);
            });
        }
    }
}

// ---- separate window ----------------------------------------------------------------------------

bool Game::is_obj_of_dyn_obj_in_separate_window(const MaterialObj& obj) const
{
    std::shared_ptr<DynamicObj> open = m_separate_window.lock();
    // True for any object when no window is open, so the result means that the object is
    // reachable, not that a window exists.
    return !open || &obj == open.get() || obj.parent() == open;
}

bool Game::out_of_dyn_obj_in_separate_window(const std::vector<std::weak_ptr<MaterialObj>>& objs) const
{
    ProfileScope scope("Game::Impl::out_of_dyn_obj_in_separate_window(const ObjsMap::SearchResult&)");
    std::shared_ptr<DynamicObj> open = m_separate_window.lock();
    if (!open)
        return false;
    // An empty list counts as outside the window, and expired entries are ignored. Without an open
    // window the answer is false, so callers need no separate test.
    return std::none_of(objs.begin(), objs.end(), [&](const std::weak_ptr<MaterialObj>& weak) {
        std::shared_ptr<MaterialObj> obj = weak.lock();
        return obj && (obj == open || obj->parent() == open);
    });
}

void Game::set_dyn_obj_in_separate_window(DynamicObj& obj)
{
    soft_check(m_play_mode != search_differences, "play_mode() != search_differences");
    if (std::shared_ptr<DynamicObj> open = m_separate_window.lock())
        open->leave_separate_window();
    soft_check(m_separate_window.expired(), "m_dyn_obj_in_separate_window.expired()");
    // The object must already be in the list: otherwise shared_obj gives nothing and no window is
    // registered.
    m_separate_window = std::dynamic_pointer_cast<DynamicObj>(shared_obj(obj));
}

void Game::reset_dyn_obj_in_separate_window(DynamicObj& obj)
{
    // Only the object that currently holds the window may clear it, so a late call from a previous
    // one cannot close its successor.
    if (!soft_check(m_separate_window.lock().get() == &obj, "m_dyn_obj_in_separate_window.lock().get() == obj"))
        return;
    m_separate_window.reset();
}

// ---- the channel --------------------------------------------------------------------------------

void Game::send_action(const GameAction& action) const
{
    // Without a handler the action is dropped after the check reports it. With one, the call is
    // direct, so answers in the payload are ready when send_action returns.
    if (!soft_check(static_cast<bool>(m_action_handler), "m_action_handler"))
        return;
    m_action_handler(action);
}

GamePacketSender* Game::packet_sender()
{
    // Asked for on first use and then cached. If the receiver left the sender empty, the pointer
    // stays null and the next call asks again. The owner member keeps the sender alive behind the
    // raw pointer.
    if (!m_packet_sender && m_action_handler) {
        auto data = std::make_shared<GameActionData_GamePacketSender>();
        send_action(GameAction(game_action_get_packet_sender, data));
        m_packet_sender_owner = data->sender;
        m_packet_sender = data->sender.get();
    }
    return m_packet_sender;
}

// ---- task element progress ----------------------------------------------------------------------

const std::vector<TaskElementProgressPair>& Game::task_elements_progress() const
{
    ProfileScope scope("Game::task_elements_progress()");
    std::vector<TaskElementProgressPair>& list = m_impl->progress;
    // Kept entries come first, followed by those of the live managers. The returned reference is
    // to one shared buffer that each call overwrites, so a caller must copy what it needs before
    // anything calls this or task_element_progress again.
    list = m_impl->kept_progress;
    for (const std::weak_ptr<TaskElementManagerBase>& weak : m_impl->managers) {
        std::shared_ptr<TaskElementManagerBase> manager = weak.lock();
        if (!soft_check(manager != nullptr, "manager"))
            continue;
        TaskElementProgressPair pair(manager->element_data(), manager->element_stats());
        if (!soft_check(pair.first && pair.second, "element_data && element_stats"))
            continue;
        list.push_back(std::move(pair));
    }
    return list;
}

TaskElementProgressPair Game::task_element_progress(const TaskElementBase* element) const
{
    ProfileScope scope("Game::task_element_progress()");
    for (const TaskElementProgressPair& pair : task_elements_progress()) {
        if (!soft_check(pair.first && pair.second, "element_data && element_stats"))
            continue;
        // Matches by address and returns a copy of the first hit, so a kept entry wins over a live
        // manager's entry for the same element. An unknown element gives a pair of null pointers.
        if (pair.first.get() == element)
            return pair;
    }
    return {};
}

void Game::keep_task_element_progress(TaskElementProgressPair progress)
{
    // Adds without looking for duplicates; the entry then appears in every later progress list,
    // independent of any manager.
    m_impl->kept_progress.push_back(std::move(progress));
}

// Returns a copy, so the caller can add or remove objects while going through it, but has to lock
// each entry.
std::vector<std::weak_ptr<TaskElementManagerBase>> Game::managers() const { return m_impl->managers; }

} // namespace korvo::game::logic

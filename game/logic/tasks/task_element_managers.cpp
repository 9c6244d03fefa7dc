/*
 * Turns game actions into progress for each kind of task element, with one manager class per way
 * of playing: taking objects, placing them, completing a compound object or changing an object's
 * state. The factory at the end picks the class from the element's kind and hands it the element,
 * which sets the starting counts. Once subscribed, a manager filters the actions that concern its
 * element, updates the shared progress record where it counts in steps, and calls complete_now
 * when the goal is met. Taking and placing also shrink the shared element itself, so the initial
 * count is kept apart as the divisor for progress.
 */
#include "game/logic/tasks/task_element_managers.h"

#include "game/logic/data/presentation_data.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/level/level_context.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/sound.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/tasks/group_elements_manager.h"
#include "k/factory.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "k/log.h"

namespace korvo::game::logic {

KORVO_REGISTER_FACTORY(TaskElementTakeObjsManager);
KORVO_REGISTER_FACTORY(TaskElementPlaceObjectsManager);
KORVO_REGISTER_FACTORY(TaskElementCompoundCompleteManager);
KORVO_REGISTER_FACTORY(TaskElementChangeObjStateManager);

namespace {
// Relies on these two constants bounding the range of kinds; a kind added outside them would be
// logged as wrong and match nothing.
bool known_kind(int type)
{
    if (type >= task_element_obj_by_title && type <= task_element_change_obj_state)
        return true;
    soft_check_failed("Wrong task_element.type");
    return false;
}
} // namespace

// ---- what counts for an element -----------------------------------------------------------

bool task_element_matches_presentation(const TaskElementBase& element, StrDup presentation_id,
                                       const PresentationData* presentation)
{
    // The kinds need different inputs. A title needs the presentation and quietly fails without
    // it, an image compares ids alone, and keys treat a missing presentation as an error worth
    // logging. Kinds that are not about taking objects never match.
    if (!known_kind(element.type))
        return false;
    switch (element.type) {
    case task_element_obj_by_title: {
        const auto* e = dynamic_cast<const TaskElementObjByTitle*>(&element);
        return e && presentation && presentation->title_key.view() == e->title_key;
    }
    case task_element_obj_by_image: {
        const auto* e = dynamic_cast<const TaskElementObjByImage*>(&element);
        return e && presentation_id == e->presentation_data_id;
    }
    case task_element_objs_by_keys: {
        const auto* e = dynamic_cast<const TaskElementObjsByKeys*>(&element);
        if (!e)
            return false;
        if (!soft_check(presentation != nullptr, "presentation_data"))
            return false;
        return presentation->keys.matches(e->keys);
    }
    default: return false;
    }
}

bool task_element_matches_obj(const TaskElementBase& element, MaterialObj& obj)
{
    // Other kinds skip the presentation lookup. The call still goes through the common test, so an
    // unknown kind is logged there and the answer is false either way.
    if (element.type != task_element_obj_by_title && element.type != task_element_obj_by_image &&
        element.type != task_element_objs_by_keys)
        return task_element_matches_presentation(element, StrDup(), nullptr);
    const StrDup id = obj.presentation_curr_name();
    // An object outside a Game gets no presentation data. An image element can still match it by
    // id, while title and keys elements cannot.
    std::shared_ptr<PresentationData> data =
        obj.game() ? obj.game()->objs_data_manager().presentation_data(id) : std::shared_ptr<PresentationData>();
    return task_element_matches_presentation(element, id, data.get());
}

std::uint32_t task_element_num_objs(const TaskElementBase& element)
{
    if (!known_kind(element.type))
        return 0;
    switch (element.type) {
    case task_element_obj_by_title:
    case task_element_obj_by_image: return 1;
    case task_element_objs_by_keys: {
        const auto* e = dynamic_cast<const TaskElementObjsByKeys*>(&element);
        // A zero or negative count becomes 0 before the cast; a plain cast of -1 would ask for
        // 4294967295 objects.
        return e && e->num > 0 ? static_cast<std::uint32_t>(e->num) : 0;
    }
    default: return 0;
    }
}

// Lowers the count in the element itself, so everyone sharing the element sees how many objects
// remain. Title and image elements have no count to lower and are left alone.
void task_element_obj_taken(TaskElementBase& element)
{
    if (!known_kind(element.type) || element.type != task_element_objs_by_keys)
        return;
    auto* e = dynamic_cast<TaskElementObjsByKeys*>(&element);
    if (e && soft_check(e->num > 0, "task_element.num > 0"))
        --e->num;
}

// ---- taking objects -----------------------------------------------------------------------------

void TaskElementTakeObjsManager::on_task_element_set()
{
    // Read once, when the element is set. Later takes lower the element's own num, so it can no
    // longer tell the total: for num 3 after one take, the element says 2 while m_num_initial
    // stays 3.
    m_num_initial = task_element_data_base() ? task_element_num_objs(*task_element_data_base()) : 0;
    m_num_left = m_num_initial;
}

// Runs before a take to settle who will count the object. The claimer is a reference into the
// action's data, so the first matching manager to write itself there makes the later ones step
// back. A manager with nothing left to find makes no claim.
void TaskElementTakeObjsManager::on_obj_task_manager_query(MaterialObj* obj, TaskElementManagerBase*& claimer)
{
    if (!obj || m_num_left == 0 || claimer || !task_element_data_base())
        return;
    if (task_element_matches_obj(*task_element_data_base(), *obj))
        claimer = this;
}

void TaskElementTakeObjsManager::on_take_obj(bool matches, TaskElementManagerBase* claimer, bool& counted)
{
    // A take already counted, or claimed by another manager, is ignored. A take without a claimer
    // still passes and is counted, but the check below logs it.
    if (counted || (claimer && claimer != this) || !matches)
        return;
    if (m_num_left > 0) {
        if (task_element_data_base())
            task_element_obj_taken(*task_element_data_base());
        --m_num_left;
        soft_check(claimer == this, "data->task_element_want_take_obj == this");
        counted = true;
        // With 3 objects to find, the first take leaves 2 and gives 1 - 2/3, about 0.33; the third
        // leaves 0 and gives exactly 1, the value task_completed tests for.
        if (soft_check(task_element_stats() != nullptr, "task_element_stats()"))
            task_element_stats()->progress =
                m_num_initial == 0 ? 1.0f
                                   : 1.0f - static_cast<float>(m_num_left) / static_cast<float>(m_num_initial);
        if (m_num_left > 0)
            return;
    }
    // Reached after the last object, and also by a matching take when nothing was left to find; in
    // that case the take is not marked as counted.
    complete_now();
}

void TaskElementTakeObjsManager::subscribe_packets()
{
    // The base call gives the packet client its sender, so it has to come before the
    // subscriptions.
    TaskElementManager::subscribe_packets();
    m_packet_client.subscribe(game_action_obj_task_manager_query, [this](const GameAction& action) {
        auto* data = action.data<GameActionData_ObjTaskManagerQuery>();
        if (!soft_check(data && data->value.first, "data && data->value.first"))
            return;
        on_obj_task_manager_query(data->value.first, data->value.second);
    });
    m_packet_client.subscribe(game_action_take_obj, [this](const GameAction& action) {
        auto* data = action.data<GameActionTakeObj>();
        if (!soft_check(data != nullptr, "data"))
            return;
        // The claimer and the counted mark travel with the take, so that exactly one of
        // the managers that match the object counts it.
        if (data->counted || (data->manager && data->manager != this) || !data->obj || !task_element_data_base())
            return;
        const bool matches =
            task_element_matches_obj(*task_element_data_base(), const_cast<MaterialObj&>(*data->obj));
        // The counted mark is passed by reference, so setting it changes the action's data and the
        // managers that receive the same take afterwards skip it.
        on_take_obj(matches, data->manager, data->counted);
    });
}

void TaskElementTakeObjsManager::save(io::OStream& out) const
{
    TaskElementManager::save(out);
    io::write_version(out, 0);
    // Both counters are stored because the element's num holds only what remains. load reads the
    // parts in this same order: base state, version byte, counters.
    out << m_num_initial << m_num_left;
}

void TaskElementTakeObjsManager::load(io::IStream& in)
{
    TaskElementManager::load(in);
    std::uint8_t version = 0;
    in.read_byte(version);
    in >> m_num_initial >> m_num_left;
    // A damaged record must not give a progress below 0.
    if (!soft_check(m_num_left <= m_num_initial, "m_num_left <= m_num_initial"))
        m_num_left = m_num_initial;
}

// ---- placing objects ------------------------------------------------------------------------------

void TaskElementPlaceObjectsManager::on_task_element_set()
{
    auto element = task_element_data();
    // The item list shrinks with each placing, so its first size is kept as the divisor for
    // progress. An element without items is only logged here; no placing can match it later.
    m_num_initial = element ? static_cast<std::uint32_t>(element->items.size()) : 0;
    soft_check(m_num_initial > 0, "m_num_initial > 0");
}

void TaskElementPlaceObjectsManager::on_obj_placed(StrDup obj_moving_data_id, StrDup obj_appear_data_id)
{
    auto element = task_element_data();
    if (!element)
        return;
    // A reference, not a copy: the removal below changes the shared element, so its list always
    // holds the items still to be placed.
    auto& items = element->items;
    std::size_t index = 0;
    while (index < items.size() && items[index].obj_moving_data_id != obj_moving_data_id)
        ++index;
    if (index == items.size())
        return; // the placing belongs to another element
    // The moving object's id alone decides the match. A different target id is logged, yet the
    // placing still counts.
    soft_check(items[index].obj_appear_data_id == obj_appear_data_id,
               "task_element_.items[item_index].obj_appear_data_id == obj_appear_data_id");
    // Fills the gap with the last item instead of shifting the rest, so the order of items is not
    // kept: placing A from A, B, C leaves C, B and gives progress 1 - 2/3. If two items share a
    // moving id, one placing removes only the first of them.
    items[index] = items.back();
    items.pop_back();
    if (soft_check(task_element_stats() != nullptr, "task_element_stats()") && m_num_initial > 0)
        task_element_stats()->progress = 1.0f - static_cast<float>(items.size()) / static_cast<float>(m_num_initial);
    if (items.empty())
        complete_now();
}

void TaskElementPlaceObjectsManager::subscribe_packets()
{
    TaskElementManager::subscribe_packets();
    m_packet_client.subscribe(game_action_obj_placed, [this](const GameAction& action) {
        auto* data = action.data<GameActionData_ObjPlaced>();
        if (!soft_check(data != nullptr, "game_action.data<GameActionData_ObjPlaced>()"))
            return;
        // The action holds weak references. Both objects are locked for the length of the call,
        // because their data ids are read from the objects themselves.
        auto moving = data->obj_moving.lock();
        auto appear = data->obj_appear.lock();
        if (!soft_check(moving && appear, "!data->obj_appear.expired() && !data->obj_moving.expired()"))
            return;
        on_obj_placed(moving->obj_data_id(), appear->obj_data_id());
    });
}

void TaskElementPlaceObjectsManager::save(io::OStream& out) const
{
    TaskElementManager::save(out);
    io::write_version(out, 0);
    // The remaining items belong to the element, so the total is the only number this class has to
    // add.
    out << m_num_initial;
}

void TaskElementPlaceObjectsManager::load(io::IStream& in)
{
    TaskElementManager::load(in);
    std::uint8_t version = 0;
    in.read_byte(version);
    in >> m_num_initial;
}

// ---- compound objects ------------------------------------------------------------------------------

void TaskElementCompoundCompleteManager::on_compound_part_set(MaterialObj& compound)
{
    auto element = task_element_data();
    // Every part set on any compound arrives here, so the object must be whole and also show the
    // wanted presentation. No partial progress is written: the element goes straight to complete.
    if (element && compound.is_complete() && compound.presentation_curr_name() == element->presentation_data_id)
        complete_now();
}

void TaskElementCompoundCompleteManager::subscribe_packets()
{
    TaskElementManager::subscribe_packets();
    m_packet_client.subscribe(game_action_set_compound_part, [this](const GameAction& action) {
        auto* data = action.data<GameActionData_SetCompoundPart>();
        if (!soft_check(data != nullptr, "data"))
            return;
        auto compound = data->compound_obj.lock();
        if (!soft_check(compound != nullptr, "!data->obj_compound.expired()"))
            return;
        on_compound_part_set(*compound);
    });
}

void TaskElementCompoundCompleteManager::save(io::OStream& out) const
{
    TaskElementManager::save(out);
    // The version byte is written even though no fields follow, and load has to consume it, or
    // whatever comes next in the stream would be read one byte off.
    io::write_version(out, 0);
}

void TaskElementCompoundCompleteManager::load(io::IStream& in)
{
    TaskElementManager::load(in);
    std::uint8_t version = 0;
    in.read_byte(version);
}

// ---- object states ----------------------------------------------------------------------------------

void TaskElementChangeObjStateManager::subscribe_packets()
{
    TaskElementManager::subscribe_packets();
    m_packet_client.subscribe(game_action_obj_click, [this](const GameAction& action) {
        auto* data = action.data<GameActionData_ObjClick>();
        if (!soft_check(data && !m_obj.expired(), "data && !m_obj.expired()"))
            return;
        // The answer is only ever raised, never cleared, so a click this manager ignores keeps the
        // answer another subscriber gave.
        if (on_obj_click(data->obj))
            data->answer = true;
    });
    if (!soft_check(task_element_data_base() != nullptr, "task_element_data_base()"))
        return;
    auto element = task_element_data();
    if (!element || !game())
        return;
    // The lookup needs the Game, which is not yet available when the factory sets the element, so
    // it happens here. Without the object the manager stays subscribed, but its click handler and
    // its update stop at their own checks.
    m_obj = game()->obj_by_name(element->obj_data_id);
    std::shared_ptr<MaterialObj> obj = m_obj.lock();
    if (!soft_check(obj != nullptr, "!m_obj.expired()"))
        return;
    // The cast lets one comparison cover negative states too: -1 becomes 4294967295 and fails
    // against any real number of states. These three checks only log and do not stop the manager.
    soft_check(static_cast<unsigned>(element->state_src) < obj->states_num(),
               "task_element_data().state_src < m_obj.lock()->states_num()");
    soft_check(static_cast<unsigned>(element->state_dst) < obj->states_num(),
               "task_element_data().state_dst < m_obj.lock()->states_num()");
    soft_check(obj->state_index() == static_cast<unsigned>(element->state_src),
               "m_obj.lock()->state_index() == task_element_data().state_src");
}

bool TaskElementChangeObjStateManager::on_obj_click(const MaterialObj& clicked)
{
    std::shared_ptr<MaterialObj> obj = m_obj.lock();
    auto element = task_element_data();
    // Compares addresses, so only this very object counts, not another one with the same data.
    // Once it has left the source state, clicks on it no longer start the mini-game.
    if (!obj || !element || &clicked != obj.get() || obj->state_index() != static_cast<unsigned>(element->state_src))
        return false;
    if (LevelContext* g = game()) {
        // The callback may outlive this manager, so it holds a weak reference; a shared one would
        // keep a removed manager alive until the mini-game closes.
        std::weak_ptr<TaskElementChangeObjStateManager> self =
            std::dynamic_pointer_cast<TaskElementChangeObjStateManager>(g->shared_obj(*this));
        TaskElementChangeObjStateManager* raw = this;
        g->send_action(GameAction(
            game_action_run_mini_game,
            std::make_shared<GameActionRunMiniGame>(element->mini_game_type, std::string(element->mini_game_id.view()),
                                                    [self, raw](bool won) {
                                                        // The manager may be gone when the mini-game closes.
                                                        if (auto m = self.lock(); m && m.get() == raw)
                                                            m->on_mini_game_complete(won);
                                                    })));
        if (!element->mini_game_start_sound_file_path.empty())
            g->sound().play_sound_file(element->mini_game_start_sound_file_path, false, false);
    }
    return true;
}

void TaskElementChangeObjStateManager::on_mini_game_complete(bool won)
{
    // A lost game changes nothing: the object stays in its source state, so the next click can
    // start the mini-game again.
    if (!won)
        return;
    std::shared_ptr<MaterialObj> obj = m_obj.lock();
    auto element = task_element_data();
    if (!element)
        return;
    // The state is tested again because the object may have changed or gone between the click and
    // the end of the mini-game.
    if (!soft_check(obj && obj->state_index() == static_cast<unsigned>(element->state_src),
                    "!m_obj.expired() && m_obj.lock()->state_index() == task_element_data().state_src"))
        return;
    // Only the object's state changes here. The next on_update sees the target state and completes
    // the element.
    obj->set_state(static_cast<unsigned>(element->state_dst), false);
}

void TaskElementChangeObjStateManager::on_update(float dt)
{
    TaskElementManager::on_update(dt);
    std::shared_ptr<MaterialObj> obj = m_obj.lock();
    if (!soft_check(obj != nullptr, "!m_obj.expired()"))
        return;
    auto element = task_element_data();
    LevelContext* g = game();
    if (!element || !g)
        return;
    // The cursor name is set again on every update while the object is under the cursor, and only
    // as long as it can still be clicked for this task.
    if (obj->state_index() == static_cast<unsigned>(element->state_src) && !element->cursor_id.empty() &&
        g->obj_at_cursor() == obj)
        g->set_cursor_name(element->cursor_id);
    // Looks at the state alone, so reaching the target counts however it came about, with or
    // without the mini-game. Later updates may call this again, but complete_now acts only once.
    if (obj->state_index() == static_cast<unsigned>(element->state_dst))
        complete_now();
}

void TaskElementChangeObjStateManager::save(io::OStream& out) const
{
    TaskElementManager::save(out);
    io::write_version(out, 0);
    io::write_ptr(out, m_obj);
}

void TaskElementChangeObjStateManager::load(io::IStream& in)
{
    TaskElementManager::load(in);
    std::uint8_t version = 0;
    in.read_byte(version);
    io::read_ptr(in, m_obj);
}

// ---- the factory ------------------------------------------------------------------------------------

std::shared_ptr<TaskElementManager> create_task_element_manager(const TaskElementPtr& element)
{
    // No element quietly gives no manager, whereas an unknown kind is logged first.
    if (!element)
        return nullptr;
    std::shared_ptr<TaskElementManager> manager;
    switch (element->type) {
    case task_element_obj_by_title:
    case task_element_obj_by_image:
    case task_element_objs_by_keys: manager = std::make_shared<TaskElementTakeObjsManager>(); break;
    case task_element_place_objects: manager = std::make_shared<TaskElementPlaceObjectsManager>(); break;
    case task_element_group_elements: manager = std::make_shared<TaskElementGroupElementsManager>(); break;
    case task_element_compound_complete: manager = std::make_shared<TaskElementCompoundCompleteManager>(); break;
    case task_element_change_obj_state: manager = std::make_shared<TaskElementChangeObjStateManager>(); break;
    default: soft_check_failed("Wrong task_element.type"); return nullptr;
    }
    // Called on the finished object, so the virtual hook reaches the chosen class and sets its
    // counts. The manager is not subscribed to anything yet; that takes a later subscribe_packets,
    // once it has a Game.
    manager->set_task_element(element);
    return manager;
}

} // namespace korvo::game::logic

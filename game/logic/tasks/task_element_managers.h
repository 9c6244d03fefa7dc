#pragma once
// The managers of the single task elements that count objects: taking objects (by
// title, by image, by keys) and putting objects in their places; the functions
// that say which objects count for an element; the manager factory.
#include <cstdint>
#include <memory>

#include "game/logic/tasks/task_element_manager.h"

namespace korvo::game::logic {

class MaterialObj;
class PresentationData;

// Whether taking an object counts for the element, judged by the object's current
// presentation (its id and, when the catalogue has it, its data).
bool task_element_matches_presentation(const TaskElementBase& element, StrDup presentation_id,
                                       const PresentationData* presentation);
bool task_element_matches_obj(const TaskElementBase& element, MaterialObj& obj);
// How many objects the element needs (0 for the kinds that take none).
std::uint32_t task_element_num_objs(const TaskElementBase& element);
// One of the element's objects was taken: a key search needs one fewer.
void task_element_obj_taken(TaskElementBase& element);

// Action 35, which manager wants the object: answered by the first manager (in the
// channel's order) that still needs objects and matches it.
using GameActionData_ObjTaskManagerQuery = GameActionData_Value<std::pair<MaterialObj*, TaskElementManagerBase*>>;

class TaskElementTakeObjsManager : public TaskElementManager {
public:
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    void subscribe_packets() override;

    // Action 35: claims the object (writes itself as the claimer) when it matches and
    // still needs objects and nobody claimed it before.
    void on_obj_task_manager_query(MaterialObj* obj, TaskElementManagerBase*& claimer);
    // Action 9 after the match was judged: counts the take unless it was counted
    // already or another manager claimed it.
    void on_take_obj(bool matches, TaskElementManagerBase* claimer, bool& counted);

    std::uint32_t num_initial() const { return m_num_initial; }
    std::uint32_t num_left() const { return m_num_left; }

protected:
    void on_task_element_set() override;

private:
    std::uint32_t m_num_initial = 0;
    std::uint32_t m_num_left = 0;
};

class TaskElementPlaceObjectsManager : public TaskElementManagerBaseDataT<TaskElementPlaceObjects> {
public:
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    void subscribe_packets() override;

    // Action 77 by the ObjData ids of the moved object and of the one that shows up.
    void on_obj_placed(StrDup obj_moving_data_id, StrDup obj_appear_data_id);

    std::uint32_t num_initial() const { return m_num_initial; }

protected:
    void on_task_element_set() override;

private:
    std::uint32_t m_num_initial = 0;
};

// Completes when the compound object in the element's presentation has every part.
class TaskElementCompoundCompleteManager : public TaskElementManagerBaseDataT<TaskElementCompoundComplete> {
public:
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    void subscribe_packets() override;
    // Action 76, after a part was set into the object.
    void on_compound_part_set(MaterialObj& compound);
};

// Brings an object from one state to another through a mini-game started by a click
// on it; completes on the frame the object is in the wanted state.
class TaskElementChangeObjStateManager : public TaskElementManagerBaseDataT<TaskElementChangeObjState> {
public:
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    void on_update(float dt) override;
    // Looks the object up by name again, whatever a record held.
    void subscribe_packets() override;

    // Action 28: starts the mini-game for a click on the object in its start state;
    // answers whether it did.
    bool on_obj_click(const MaterialObj& obj);
    // The mini-game closed; true when it was won.
    void on_mini_game_complete(bool won);
    std::shared_ptr<MaterialObj> obj() const { return m_obj.lock(); }

private:
    std::weak_ptr<MaterialObj> m_obj;
};

// A new manager for the element's kind, already given the element; none for a kind
// that has no manager here.
std::shared_ptr<TaskElementManager> create_task_element_manager(const TaskElementPtr& element);

} // namespace korvo::game::logic

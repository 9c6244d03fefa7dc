#pragma once
// The run-time manager of one task element: a level object that counts the player's
// progress into the element's progress record and, once it reaches exactly 1,
// completes the element through the veto, message, dialog and completion actions.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/logic/game/game_action.h"
#include "game/logic/game/game_packets.h"
#include "game/logic/game/task_element.h"
#include "game/logic/tasks/task_element.h"
#include "game/logic/tasks/task_element_stats.h"

namespace korvo::game::logic {

class MaterialObj;

// Action ids the completion protocol sends besides those the Game already names.
namespace task_actions {
inline constexpr int may_complete_task_element = 38;
inline constexpr int start_dialog = 79;
inline constexpr int show_message = 81;
} // namespace task_actions

// Payload of action 38: the manager asking and the answer (any subscriber may clear it).
using GameActionData_MayCompleteTaskElement = GameActionData_Value<std::pair<const TaskElementManagerBase*, bool>>;
// Payload of action 81.
using GameActionData_ShowMessage = GameActionData_Value<std::shared_ptr<GameMessage>>;
// Payload of action 79: the dialog to start and what runs when it ends (may be empty).
class GameActionData_StartDialog : public GameActionData {
public:
    GameActionData_StartDialog(std::string id, std::function<void()> done)
        : dialog_id(std::move(id)), on_complete(std::move(done))
    {
    }
    std::string dialog_id;
    std::function<void()> on_complete;
};

// What the managers and conditions need of the Game that the Game does not offer
// yet: its kept-progress list, taking an object by the rules of a click, the pairs
// of every element the level has or had, and the task list's elements of a group.
struct TaskManagerGameHooks {
    std::function<void(Game&, TaskElementProgress)> keep_progress;
    std::function<bool(Game&, MaterialObj&)> take_obj;
    std::function<std::vector<TaskElementProgress>(const Game&)> task_elements_progress;
    std::function<std::vector<TaskElementPtr>(const Game&, StrDup group)> group_elements;
};
void set_task_manager_game_hooks(TaskManagerGameHooks hooks);
const TaskManagerGameHooks& task_manager_game_hooks();

// The progress tests' view of a running Game, made for one update.
class ConditionsCheckingDataByGame : public ConditionByTaskElements_CheckingData {
public:
    explicit ConditionsCheckingDataByGame(const Game& game) : m_game(&game) {}
    std::vector<TaskElementProgress> task_elements_progress() const override;
    TaskElementProgress task_element_progress(const TaskElementBase* element) const override;
    // Without a task list: "task_list" is logged and the group is empty.
    std::vector<TaskElementPtr> group_elements(StrDup group) const override;

private:
    const Game* m_game;
};

class TaskElementManager : public TaskElementManagerBase {
public:
    TaskElementManager() = default;
    // Same Game, element and record (shared), flags; a packet client of its own.
    TaskElementManager(const TaskElementManager& other);

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    void on_update(float dt) override;
    // Connects the packet client to the Game's sender; kinds subscribe after this.
    void subscribe_packets() override;

    std::shared_ptr<TaskElementBase> element_data() const override { return m_task_element_data; }

    // Stores the element, gives it a fresh progress record, then on_task_element_set.
    void set_task_element(TaskElementPtr element);
    const TaskElementPtr& task_element_data_base() const { return m_task_element_data; }
    const TaskElementStatsPtr& task_element_stats() const { return m_task_element_stats; }
    // Progress exactly 1.
    bool task_completed() const;
    // Sets the progress to 1 and tries to complete; only the first call does anything.
    void complete_now();
    // The completion protocol; stops where a subscriber vetoes, the next frame asks again.
    void try_complete();
    bool complete_requested() const { return m_complete_requested; }
    bool completed() const { return m_completed; }

protected:
    virtual void on_task_element_set() {}
    GamePacketClient m_packet_client;

private:
    TaskElementPtr m_task_element_data;
    TaskElementStatsPtr m_task_element_stats;
    bool m_complete_requested = false;
    bool m_completed = false;
};

// The element seen as the class a manager serves; logs and answers none for another.
template <class Element>
class TaskElementManagerBaseDataT : public TaskElementManager {
public:
    std::shared_ptr<Element> task_element_data() const
    {
        auto element = std::dynamic_pointer_cast<Element>(task_element_data_base());
        soft_check(element != nullptr, "dynamic_cast<TaskElementType*>(task_element_data_base().get())");
        return element;
    }
};

} // namespace korvo::game::logic

#pragma once
// The run-time manager of one task element: a level object that counts the player's
// progress into the element's progress record and, once it reaches exactly 1,
// completes the element through the veto, message, dialog and completion actions.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/logic/objects/task_element_manager_base.h"
#include "game/logic/tasks/task_element.h"
#include "game/logic/tasks/task_element_stats.h"
#include "k/log.h"

namespace korvo::game::logic {

class MaterialObj;

// The progress tests' view of a running Game, made for one update.
class ConditionsCheckingDataByGame : public ConditionByTaskElements_CheckingData {
public:
    explicit ConditionsCheckingDataByGame(const LevelContext& game) : m_game(&game) {}
    std::vector<TaskElementProgress> task_elements_progress() const override;
    TaskElementProgress task_element_progress(const TaskElementBase* element) const override;
    // Without a task list: "task_list" is logged and the group is empty.
    std::vector<TaskElementPtr> group_elements(StrDup group) const override;

private:
    const LevelContext* m_game;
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
    std::optional<StrDup> element_id() const override;
    std::shared_ptr<TaskElementStatsBase> element_stats() const override { return m_task_element_stats; }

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

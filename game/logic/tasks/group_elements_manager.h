#pragma once
// The manager of a group element: one entry per sub-element with its availability
// state, a manager of its own kind for each sub-element that became available, the
// group's progress as completed over all, and a base object that shows up with the
// group and cannot be taken while the group is unfinished.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "game/logic/tasks/conditions_checker.h"
#include "game/logic/tasks/task_element_manager.h"

namespace korvo::game::logic {

class TaskElementGroupElementsManager;

// Packets 37 (a sub-element became available) and 36 (a sub-element is complete),
// with the group manager and the sub-element's index.
inline constexpr int game_packet_group_element_complete = 36;
inline constexpr int game_packet_group_element_available = 37;
using GameActionData_GroupElement = GameActionData_Value<std::pair<TaskElementGroupElementsManager*, std::uint32_t>>;

class TaskElementGroupElementsManager : public TaskElementManagerBaseDataT<TaskElementGroupElements> {
public:
    enum State : std::int32_t { not_available = 0, available = 1, complete = 2 };
    struct ElementInfo {
        ConditionsChecker conditions;
        std::weak_ptr<TaskElementManager> manager;
        std::int32_t state = not_available;
    };

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    void on_update(float dt) override;
    // Subscribes, shows the base object, and on a first attach builds the entries,
    // starting the sub-elements that are available at once.
    void subscribe_packets() override;

    // Starts the sub-elements whose conditions are met now.
    void update_not_available_elements();
    const std::vector<ElementInfo>& elements_managers() const { return m_elements_managers; }
    bool base_obj_shown() const { return m_base_obj_shown; }

    // Action 39: a manager completed its element.
    void on_task_element_complete(const TaskElementManagerBase& manager);
    // Action 7: false for the base object while the group is unfinished.
    bool may_take(const MaterialObj& obj) const;

private:
    void send_group_packet(int id, std::uint32_t index);

    std::vector<ElementInfo> m_elements_managers;
    bool m_base_obj_shown = false;
};

} // namespace korvo::game::logic

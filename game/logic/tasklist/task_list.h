#pragma once
// The task of one level: a numbered list of elements that the player completes.
// Each element is waiting, shown in one of three output groups (0 the main list of
// the task panel, 1 the running bonus task, 2 active but never drawn) or expired
// for good. A shown element of a list with definitions has a run-time manager in
// the Game; the list keeps the two-way link and announces every entry into and exit
// from a group as game_action_task_element_appeared. The kinds (task_list_kinds.h) say what an element is.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/logic/objects/game_packets.h"
#include "game/logic/level/play_params.h"
#include "game/logic/tasklist/task_list_type.h"
#include "k/io/object.h"
#include "k/str_dup.h"

namespace korvo::game::logic {

class LevelContext;
class GameAction;
class MaterialObj;
class DynamicObj;
class TaskElementBase;
class TaskElementManagerBase;
class ConditionsChecker;

inline constexpr std::uint32_t task_element_id_begin = 0;
// The task panel's entry for the necessary action, which is no element.
inline constexpr int task_element_id_necessary_action = -1;
// "No element" in the answers of lookups.
inline constexpr int task_element_id_none = -2;
inline constexpr std::uint32_t output_groups_num = 3;

class TaskList : public io::Object {
public:
    using OutputGroup = std::set<std::uint32_t>;

    explicit TaskList(TaskListType type);
    // Every field, with maps of its own and an unlinked packet client.
    TaskList(const TaskList& other);
    TaskList& operator=(const TaskList&) = delete;
    // Frees the tables; the managers stay in the Game.
    ~TaskList() override;

    // Version 4; the kinds write their own version byte before this record.
    void save(io::OStream& out) const override;
    // Versions 0 to 4.
    void load(io::IStream& in) override;

    // ---- what the kinds say ----
    virtual std::uint32_t elements_num() const = 0;
    // Objects the element still asks for; 0 for an expired element.
    virtual int element_objs_num(std::uint32_t element_index) const = 0;
    // The element's definition; empty for the kinds whose elements are counts of objects.
    virtual std::shared_ptr<TaskElementBase> element_data(std::uint32_t) const { return {}; }
    // The element's availability checker; null when it has none.
    virtual ConditionsChecker* element_availability_stats(std::uint32_t) { return nullptr; }
    // The shown elements that the object serves: groups 2, 1, 0, each ascending.
    virtual std::vector<std::uint32_t> elements_for_obj(const MaterialObj& obj) const = 0;
    // Sends game_action_task_element_appeared with the group index.
    virtual void on_output_group_changed(std::uint32_t output_group_index);
    virtual void on_attach(LevelContext& game);
    // The element that taking this object finishes, or task_element_id_none.
    virtual int on_obj_taken(const MaterialObj& obj) = 0;
    // The element's id in the level description; empty for kinds without definitions.
    virtual StrDup element_id(std::uint32_t) const { return {}; }

    // ---- binding to the level ----
    // Binds once (game_action_take_obj, _task_element_complete, _before_take_obj); the flag expires every element
    // that no object of the level can complete. A second call does nothing.
    void attach(LevelContext& game, bool check_elements_complete_ability);
    bool attached() const { return m_attached; }
    LevelContext* game() const { return m_game; }
    // Set by attach when elements remained but none of them could be completed: the
    // level is broken, and its task must not count as done.
    bool broken() const { return m_broken; }

    TaskListType type() const { return m_type; }
    const std::string& label() const { return m_label; }
    void set_output_group_0_size(std::int32_t size) { m_output_group_0_size = size; }
    std::int32_t output_group_0_size() const { return m_output_group_0_size; }
    void set_necessary_action(const NecessaryAction& action) { m_necessary_action = action; }
    const NecessaryAction& necessary_action() const { return m_necessary_action; }
    // Both texts set: the mission waits for the dynamic object.
    bool necessary_action_pending() const;
    // The dynamic object named by the necessary action changed its state: it is done.
    void on_dyn_obj_state_changed(const DynamicObj& obj);
    // A compound-complete element of an output group waits for this object.
    bool wants_compound(const MaterialObj& obj) const;

    // ---- queries ----
    std::uint32_t num_not_expired_elements() const;
    bool element_expired(std::uint32_t element_index) const;
    std::uint32_t output_groups_size() const { return output_groups_num; }
    // An index of 3 or more logs and gives an empty set.
    const OutputGroup& output_group(std::uint32_t output_group_index) const;
    const OutputGroup& output_group_1_cur() const { return output_group(1); }
    const OutputGroup& output_group_1_src() const { return m_output_group_1_src; }
    const OutputGroup& expired() const { return m_expired; }
    // 0, 1 or 2, or -1 when the element stands in no group.
    int output_group_index(std::uint32_t element_index) const;
    bool in_output_group(std::uint32_t element_index) const { return output_group_index(element_index) >= 0; }
    std::shared_ptr<TaskElementManagerBase> element_manager(std::uint32_t element_index) const;
    // The element of a manager, or task_element_id_none.
    int element_index_of(const TaskElementManagerBase& manager) const;
    // Definitions whose groups hold the id, in descending element order.
    std::vector<std::shared_ptr<TaskElementBase>> group_elements(StrDup group_id) const;
    // The element of group 1 that the object serves, else the first it serves, else
    // task_element_id_none.
    int group1_element_for_obj(const MaterialObj& obj) const;

    // ---- changes of the elements' conditions ----
    void add_to_output_group(std::uint32_t output_group_index, std::uint32_t element_index);
    // Back to waiting (the task panel calls it for an element it has no cell for).
    void remove_from_output_group(std::uint32_t element_index);
    // Done without erase packets.
    void expire_element(std::uint32_t element_index);
    // Done: game_action_before_erase_from_task and _after_erase_from_task around the expiry; only for a shown one.
    void erase_element(std::uint32_t element_index);
    // Every frame: hidden elements whose conditions hold enter group 2.
    void update_availability();
    // From the task panel: drawn elements that are available fill group 0 at random.
    void fill_output_group_0();
    void set_output_group_1(const OutputGroup& elements);
    // The bonus task: n waiting elements at random; false when there are too few.
    bool start_output_group_1(std::uint32_t n);
    void clear_output_group_1();

    // ---- packet handlers ----
    void on_action_take_obj(const GameAction& action);
    void on_action_element_completed(const GameAction& action);
    void on_action_before_take_obj(const GameAction& action);

protected:
    // Sends a packet through the list's own client; nothing when it is not linked.
    void send_packet(const GameAction& action);

private:
    struct Impl;
    void empty_output_group_1();
    OutputGroup* mutable_output_group(std::uint32_t output_group_index);
    void keep_progress(const std::shared_ptr<TaskElementBase>& element, bool completed);

    std::unique_ptr<Impl> m;
    LevelContext* m_game = nullptr;
    GamePacketClient m_packet_client;
    GamePacketSender* m_packet_sender = nullptr;
    bool m_attached = false;
    bool m_broken = false;
    TaskListType m_type;
    std::string m_label;
    OutputGroup m_output_groups[output_groups_num];
    std::int32_t m_output_group_0_size = 0;
    OutputGroup m_output_group_1_src;
    OutputGroup m_expired;
    NecessaryAction m_necessary_action;
};

using TaskListPtr = std::shared_ptr<TaskList>;

} // namespace korvo::game::logic

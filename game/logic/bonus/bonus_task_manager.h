#pragma once
// The referee of the bonus task (the task list's output group 1): a few elements the
// player must find in the order of their indices. A take that would break the running
// bonus task is held back until the player confirms it (game_action_confirm_take_request and _answer); the
// end goes out as game_action_bonus_task_success (won, with the prize) or game_action_bonus_task_fail (lost).
#include <cstdint>
#include <map>
#include <memory>

#include "game/logic/objects/game_packets.h"
#include "game/logic/objects/obj.h"

namespace korvo::game::logic {

class GameAction;
class MaterialObj;
class TaskElementManagerBase;

class BonusTaskManager : public Obj {
public:
    // A take held back until the player answers.
    struct take_obj_info {
        std::weak_ptr<Obj> obj;
        std::weak_ptr<Obj> task_element_want_take_obj;
        bool task_element_want_take_obj_was_exists = false;
    };

    BonusTaskManager() = default;
    // Copies the pending takes; the packet client starts unlinked.
    BonusTaskManager(const BonusTaskManager& other) = default;

    // The Obj record, then u8 version 0; pending takes are not kept.
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    // Subscribes game_action_after_erase_from_task, _before_take_obj and _confirm_take_answer.
    void subscribe_packets() override;

    // Starts a bonus task of that many elements; false when none can start (no task
    // list, a size of 0, a bonus task already running, too few elements).
    bool start_bonus_task(std::uint32_t bonus_task_size);

    const std::map<const MaterialObj*, take_obj_info>& pending_takes() const { return m_pending_takes; }

private:
    void on_after_erase_from_task(const GameAction& action);
    void on_before_take_obj(const GameAction& action);
    void on_confirm_take_answer(const GameAction& action);
    void fail_bonus_task();

    GamePacketClient m_packet_client;
    std::map<const MaterialObj*, take_obj_info> m_pending_takes;
    bool m_rechecking = false; // while a confirmed take asks game_action_before_take_obj again
};

} // namespace korvo::game::logic

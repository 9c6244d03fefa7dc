#pragma once
// The prizes of a level beside the task: for using no tip, for few bad clicks, and
// the schedule that starts the level's bonus tasks at evenly spread points of its
// progress. Each removes itself on attachment when the level's play parameters do
// not enable it; the level-complete screen asks game_action_bonus_without_tips_result and _good_clicks_result.
#include <cstdint>

#include "game/logic/objects/game_packets.h"
#include "game/logic/objects/obj.h"

namespace korvo::game::logic {

class GameAction;

class BonusWithoutTips : public Obj {
public:
    BonusWithoutTips() = default;
    BonusWithoutTips(const BonusWithoutTips& other) = default;

    // The Obj record, u8 version 0, int32 tips used.
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    void on_attached() override;
    // Actions 16 and 49.
    void subscribe_packets() override;

    std::uint32_t tips_used() const { return m_tips_used; }

private:
    void on_result(const GameAction& action) const;

    GamePacketClient m_packet_client;
    std::uint32_t m_tips_used = 0;
};

class BonusGoodClicks : public Obj {
public:
    BonusGoodClicks() = default;
    BonusGoodClicks(const BonusGoodClicks& other) = default;

    // The Obj record, u8 version 0, int32 bad clicks.
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    void on_attached() override;
    // Actions 22 and 48.
    void subscribe_packets() override;

    std::uint32_t bad_clicks() const { return m_bad_clicks; }

private:
    void on_result(const GameAction& action) const;

    GamePacketClient m_packet_client;
    std::uint32_t m_bad_clicks = 0;
};

class BonusTasksScheduleManager : public Obj {
public:
    BonusTasksScheduleManager() = default;
    BonusTasksScheduleManager(const BonusTasksScheduleManager& other) = default;

    // The Obj record, u8 version 0, int32 bonus tasks started, int32 erased elements.
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    // Starts the next bonus task once enough elements have been erased.
    void on_update(float dt) override;
    void on_attached() override;
    // Action 46.
    void subscribe_packets() override;

    std::uint32_t bonus_tasks_started() const { return m_bonus_tasks_started; }
    std::uint32_t erased_elements() const { return m_erased_elements; }

private:
    GamePacketClient m_packet_client;
    std::uint32_t m_bonus_tasks_started = 0;
    std::uint32_t m_erased_elements = 0;
};

} // namespace korvo::game::logic

#include <memory>
#include <vector>

namespace korvo::game::logic {

// The bonus objects of every new level, in the order the Game adds them: the bonus
// task manager, the schedule, the good-clicks bonus, the without-tips bonus.
std::vector<std::shared_ptr<Obj>> make_level_bonus_objs();

} // namespace korvo::game::logic

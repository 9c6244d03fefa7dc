#pragma once
// Watches an ordered list of availability conditions over the play time of a level:
// per condition, the moment from which it counts as satisfied (unset, +infinity,
// until it first holds; then that moment plus its delay, for good).
#include <cstdint>
#include <limits>
#include <vector>

#include "game/logic/tasks/availability_condition.h"

namespace korvo::io {
class OStream;
class IStream;
} // namespace korvo::io

namespace korvo::game::logic {

class MaterialObj;

struct ConditionStats {
    static constexpr float never = std::numeric_limits<float>::infinity();

    AvailabilityConditionPtr m_condition;
    float m_satisfaction_time = never;
};

class ConditionsChecker {
public:
    // One entry per condition, in order, none satisfied yet.
    void set_conditions(const AvailabilityConditions& list);
    // Tests the progress conditions that have not held yet against data at play
    // time now. Take-attempt entries are fed by on_take_attempt only.
    void update(const ConditionByTaskElements_CheckingData& data, float now);
    // Every entry satisfied at now (an empty checker: true).
    bool all_satisfied(float now) const;
    // The player tries to take obj: entries waiting for its kind record the attempt
    // (the object's Game's play time plus the delay) and refuse the take, now and on
    // every later attempt. False when an entry refuses.
    bool on_take_attempt(const MaterialObj& obj);
    // The same for an object kind at a play time.
    bool on_take_attempt(StrDup obj_data_id, float play_time);

    // Form 1: the entries with their conditions (shared objects) and times.
    void save(io::OStream& out) const;
    // Both forms; the older one (form 0, times only) waits for restore_old_times.
    void load(io::IStream& in);
    void load_old_times(io::IStream& in);
    // Joins the older form's times with the owner's condition list.
    void restore_old_times(const AvailabilityConditions& list);

    const std::vector<ConditionStats>& stats() const { return m_conditions_stats; }
    const std::vector<float>& old_times() const { return m_satisfaction_times_old; }
    bool empty() const { return m_conditions_stats.empty(); }

private:
    std::vector<ConditionStats> m_conditions_stats;
    std::vector<float> m_satisfaction_times_old;
};

} // namespace korvo::game::logic

/*
 * Records, for each condition in a list, the play time from which it counts as satisfied.
 * set_conditions starts the entries at never; update fills in the progress kinds and
 * on_take_attempt the take kind, after which all_satisfied only compares times. A time once set
 * stays, even if the progress behind it falls again. Old saves hold bare times without conditions,
 * so after such a load restore_old_times has to supply the conditions.
 */
#include "game/logic/tasks/conditions_checker.h"

#include "game/logic/level/level_context.h"
#include "game/logic/objects/material_obj.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "k/log.h"

namespace korvo::game::logic {

namespace {
// The smallest entry record: version byte, a null object record, the time.
constexpr std::size_t min_entry_bytes = 1 + 4;
constexpr std::size_t old_time_bytes = 1 + 4;
} // namespace

void ConditionsChecker::set_conditions(const AvailabilityConditions& list)
{
    // Earlier times go with the old entries, so setting the same list again starts every condition
    // from the beginning.
    m_conditions_stats.clear();
    m_conditions_stats.reserve(list.size());
    for (const AvailabilityConditionPtr& condition : list)
        m_conditions_stats.push_back({condition, ConditionStats::never});
}

void ConditionsChecker::update(const ConditionByTaskElements_CheckingData& data, float now)
{
    for (ConditionStats& entry : m_conditions_stats) {
        if (entry.m_satisfaction_time != ConditionStats::never)
            continue; // once satisfied, always satisfied
        if (!entry.m_condition) {
            soft_check_failed("m_condition");
            continue;
        }
        switch (entry.m_condition->type) {
        case condition_by_element_progress:
        case condition_by_elements_group_progress: {
            const auto* condition = dynamic_cast<const ConditionByTaskElements*>(entry.m_condition.get());
            // A progress type on an object of another class cannot be tested. It is reported and
            // counted as satisfied at once, without a delay, so that it does not block its owner.
            if (!condition) {
                soft_check_failed("condition");
                entry.m_satisfaction_time = now;
            } else if (condition->satisfied(data)) {
                // The delay is built into the stored time: a condition that first holds at 10 with
                // a delay of 5 gets 15.
                entry.m_satisfaction_time = now + condition->delay_time;
            }
            break;
        }
        case task_element_availability_condition_types_num: soft_check_failed("false"); break;
        default: break; // take attempts come through on_take_attempt
        }
    }
}

bool ConditionsChecker::all_satisfied(float now) const
{
    // A stored time of 15 fails at 14.9 and passes at 15. An empty list is satisfied at once.
    // never has to lie beyond any play time, or untouched entries would pass here.
    for (const ConditionStats& entry : m_conditions_stats)
        if (entry.m_satisfaction_time > now)
            return false;
    return true;
}

bool ConditionsChecker::on_take_attempt(const MaterialObj& obj)
{
    float play_time = 0.0f;
    // Without a game the attempt still counts, at play time 0, so the stored time is then just the
    // delay.
    if (soft_check(obj.game() != nullptr, "obj.game()"))
        play_time = obj.game()->play_time();
    return on_take_attempt(obj.obj_data_id(), play_time);
}

bool ConditionsChecker::on_take_attempt(StrDup obj_data_id, float play_time)
{
    // Turns false as soon as a condition names this kind of object, even one whose time was set
    // earlier. The answer tells whether the list names the kind, not whether its conditions are
    // met.
    bool allowed = true;
    for (ConditionStats& entry : m_conditions_stats) {
        if (!entry.m_condition) {
            soft_check_failed("m_condition");
            continue;
        }
        if (entry.m_condition->type == task_element_availability_condition_types_num) {
            soft_check_failed("false");
            continue;
        }
        if (entry.m_condition->type != condition_by_take_obj_attempt)
            continue;
        const auto* condition = dynamic_cast<const ConditionByTakeObjAttempt*>(entry.m_condition.get());
        if (!condition) {
            soft_check_failed("condition");
            continue;
        }
        if (condition->obj_data_id != obj_data_id)
            continue;
        // Only the first attempt sets the time. With a delay of 3, a try at 20 stores 23, and
        // another at 22 leaves it there.
        if (entry.m_satisfaction_time == ConditionStats::never)
            entry.m_satisfaction_time = play_time + condition->delay_time;
        allowed = false;
    }
    return allowed;
}

void ConditionsChecker::save(io::OStream& out) const
{
    io::write_version(out, 1);
    io::write_count(out, m_conditions_stats.size());
    for (const ConditionStats& entry : m_conditions_stats) {
        // Each entry has its own version byte besides the one for the whole record; load reads it
        // but does not act on it.
        io::write_version(out, 0);
        io::write_ptr(out, entry.m_condition);
        out.write_pod(entry.m_satisfaction_time);
    }
}

void ConditionsChecker::load(io::IStream& in)
{
    std::uint8_t form = 0;
    in.read_byte(form);
    m_satisfaction_times_old.clear();
    // This form replaces only the old times and leaves the present entries alone, so it belongs in
    // a checker that has none; restore_old_times insists on that.
    if (form == 0) {
        load_old_times(in);
        return;
    }
    m_conditions_stats.clear();
    std::int32_t count = 0;
    if (in.fail() || !io::read_count(in, count, min_entry_bytes) || count == 0)
        return;
    m_conditions_stats.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
        m_conditions_stats.push_back({});
        ConditionStats& entry = m_conditions_stats.back();
        std::uint8_t version = 0;
        in.read_byte(version);
        io::read_ptr(in, entry.m_condition);
        in.read_pod(entry.m_satisfaction_time);
    }
}

void ConditionsChecker::load_old_times(io::IStream& in)
{
    m_satisfaction_times_old.clear();
    std::int32_t count = 0;
    if (in.fail() || !io::read_count(in, count, old_time_bytes))
        return;
    m_satisfaction_times_old.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
        std::uint8_t unused = 0;
        float time = ConditionStats::never;
        in.read_byte(unused);
        // A time cut off by the end of the stream is not kept. A list shortened this way then
        // fails the size test in restore_old_times.
        if (in.read_pod(time))
            m_satisfaction_times_old.push_back(time);
    }
}

// Completes the load of an old save. Times and conditions are matched by position alone, so the
// list must be in the order it had when saved. The old times are not cleared afterwards, so a
// second call stops at the check for empty entries.
void ConditionsChecker::restore_old_times(const AvailabilityConditions& list)
{
    if (m_satisfaction_times_old.empty())
        return;
    if (!soft_check(m_conditions_stats.empty(), "m_conditions_stats.empty()"))
        return;
    if (!soft_check(list.size() == m_satisfaction_times_old.size(),
                    "conditions.size() == m_satisfaction_times_old.size()"))
        return;
    for (std::size_t i = 0; i < list.size(); ++i)
        m_conditions_stats.push_back({list[i], m_satisfaction_times_old[i]});
}

} // namespace korvo::game::logic

#pragma once
// The level records that decide which log entries pass: the gate ("!") that every
// entry must pass, the default ("*"), and one record per channel name.
#include <atomic>
#include <climits>
#include <string>

namespace korvo {

class RecursiveMutex;

struct LogLevels {
    // Lets nothing through while above 0.
    std::atomic<int> suppression{0};
    // One limit per kind index; an entry of verbosity v passes when its limit >= v.
    std::atomic<int> limits[3] = {INT_MAX, INT_MAX, INT_MAX};

    constexpr LogLevels() = default;
    LogLevels(const LogLevels& other) { copy_from(other); }
    LogLevels& operator=(const LogLevels& other)
    {
        copy_from(other);
        return *this;
    }

    void copy_from(const LogLevels& other)
    {
        suppression.store(other.suppression.load(std::memory_order_relaxed), std::memory_order_relaxed);
        for (int k = 0; k < 3; ++k)
            limits[k].store(other.limits[k].load(std::memory_order_relaxed), std::memory_order_relaxed);
    }
    bool passes(int kind_index, int verbosity) const
    {
        return suppression.load(std::memory_order_relaxed) <= 0 &&
               limits[kind_index].load(std::memory_order_relaxed) >= verbosity;
    }
    int limit(int kind_index) const { return limits[kind_index].load(std::memory_order_relaxed); }
    void set_limit(int kind_index, int value) { limits[kind_index].store(value, std::memory_order_relaxed); }
};

// The process-wide log lock; re-entrant. Guards the records, the name table, the
// creation of the main log stream and the opening of entries.
RecursiveMutex& log_lock();

LogLevels& log_gate();
LogLevels& log_default_levels();
// The record of a name, created as a copy of the default when missing.
LogLevels& log_levels_for(const std::string& name);
// The record of a name, or null.
LogLevels* find_log_levels(const std::string& name);
// Copies the default record into every record of the name table.
void copy_default_to_all_log_levels();

// Entries of the calling thread are dropped while this is above 0. The log raises it
// while it opens its file or reads its configuration, so that the file layer's own
// lines about that work are not written; other threads keep logging meanwhile.
extern constinit thread_local int log_thread_suppression;

// Suppresses the calling thread's entries for its lifetime.
class LogSuppression {
public:
    LogSuppression() { ++log_thread_suppression; }
    ~LogSuppression() { --log_thread_suppression; }
    LogSuppression(const LogSuppression&) = delete;
    LogSuppression& operator=(const LogSuppression&) = delete;
};

} // namespace korvo

#pragma once
// The precise clock used for timing everywhere: the processor's time-stamp counter
// when it can be trusted, else the monotonic performance counter, else milliseconds.
#include <cstdint>

namespace korvo {

std::uint64_t ticks_now();
// Ticks per second of ticks_now().
std::uint64_t ticks_frequency();
// ticks * 1000 / ticks_frequency(), without wrapping for large tick values.
std::uint64_t ticks_to_ms(std::uint64_t ticks);

enum class ClockSource { cpu_counter, performance_counter, tick_count };

struct ClockChoice {
    ClockSource source;
    std::uint64_t frequency;
};

// The clock to use given what the machine offers (a performance-counter
// frequency of 0 means there is none).
ClockChoice choose_clock(bool cpu_counter_usable, std::uint64_t cpu_frequency, std::uint64_t performance_frequency);
// The process's choice, made at the first use of the clock.
ClockChoice clock_choice();
// Where that first use measures the time-stamp counter: the processor its caller runs on.
int clock_measurement_processor();

// The performance counter: a monotonic clock in nanoseconds.
std::uint64_t performance_counter();
constexpr std::uint64_t performance_frequency = 1000000000;

// Reads the time-stamp counter and measures its frequency.
class CpuTimer {
public:
    enum Flags { measure_frequency = 2 };

    // A negative processor measures on the calling thread; otherwise on a short-lived
    // thread pinned to that processor (not run when it cannot be pinned).
    CpuTimer(int processor, int flags);

    bool usable() const { return m_usable; }
    std::uint64_t frequency() const { return m_frequency; }

    // The counter itself; meaningful only when usable.
    static std::uint64_t read();
    // True when this processor has a time-stamp counter that runs at a constant rate
    // on every core.
    static bool counter_available();

private:
    void measure(int flags);

    bool m_usable = false;
    std::uint64_t m_frequency = 0;
};

} // namespace korvo

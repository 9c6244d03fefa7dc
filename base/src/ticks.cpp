// The precise clock and the one-time measurement of the time-stamp counter.
#include "k/ticks.h"

#include "platform/os/cpu_counter.h"
#include "platform/os/thread.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

namespace korvo {
namespace {

constexpr std::uint64_t fallback_frequency = 100000000;

std::uint64_t measure_frequency_now()
{
    if (!CpuTimer::counter_available())
        return fallback_frequency;
    const std::uint64_t q = performance_frequency;
    // The median of the rounds, not their mean: a thread preempted between its two
    // readings of one end makes that round's figure far off, and on a loaded machine
    // a single such round would pull a mean by several percent.
    std::array<std::uint64_t, 21> rounds{};
    for (std::uint64_t& estimate : rounds) {
        const std::uint64_t c0 = performance_counter();
        const std::uint64_t t0 = CpuTimer::read();
        std::uint64_t c1 = c0;
        for (int i = 0; i < 1000; ++i)
            c1 = performance_counter();
        const std::uint64_t t1 = CpuTimer::read();
        if (c1 <= c0 || t1 <= t0)
            return fallback_frequency;
        estimate = (t1 - t0) * q / (c1 - c0);
    }
    auto middle = rounds.begin() + rounds.size() / 2;
    std::nth_element(rounds.begin(), middle, rounds.end());
    return *middle;
}

struct Clock {
    ClockChoice choice;
    Clock()
    {
        const CpuTimer timer(clock_measurement_processor(), CpuTimer::measure_frequency);
        choice = choose_clock(timer.usable(), timer.frequency(), performance_frequency);
    }
};

const Clock& clock()
{
    static const Clock c; // the first caller waits for the measurement
    return c;
}

std::uint64_t tick_count_ms()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

std::uint64_t performance_counter()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}

bool CpuTimer::counter_available()
{
    return platform::cpu_counter_invariant();
}

std::uint64_t CpuTimer::read()
{
    return platform::read_cpu_counter();
}

CpuTimer::CpuTimer(int processor, int flags)
{
    if (processor < 0) {
        measure(flags);
        return;
    }
    std::thread worker([this, processor, flags] {
        if (!platform::pin_current_thread(processor))
            return; // an unpinned measurement could mix two cores' counters
        platform::set_current_thread_priority(platform::ThreadPriority::time_critical);
        measure(flags);
    });
    worker.join();
}

void CpuTimer::measure(int flags)
{
    m_usable = counter_available();
    if (flags & measure_frequency)
        m_frequency = measure_frequency_now();
}

ClockChoice choose_clock(bool cpu_counter_usable, std::uint64_t cpu_frequency, std::uint64_t performance_frequency_)
{
    if (cpu_counter_usable && cpu_frequency > 0)
        return {ClockSource::cpu_counter, cpu_frequency};
    if (performance_frequency_ > 0)
        return {ClockSource::performance_counter, performance_frequency_};
    return {ClockSource::tick_count, 1000};
}

int clock_measurement_processor()
{
    // The processor the caller already runs on rather than processor 0: the caller
    // waits for the measurement, and a start-up would otherwise queue behind whatever
    // else keeps processor 0 busy (or, held to other processors, lose the counter
    // because the pin is refused).
    const int here = platform::current_processor();
    return here >= 0 ? here : 0;
}

ClockChoice clock_choice() { return clock().choice; }

std::uint64_t ticks_now()
{
    switch (clock().choice.source) {
    case ClockSource::cpu_counter:
        return CpuTimer::read();
    case ClockSource::performance_counter:
        return performance_counter();
    case ClockSource::tick_count:
        break;
    }
    return tick_count_ms();
}

std::uint64_t ticks_frequency() { return clock().choice.frequency; }

std::uint64_t ticks_to_ms(std::uint64_t ticks)
{
    static const std::uint64_t frequency = ticks_frequency();
    // Wider than 64 bits in the middle: the counter's values from boot times 1000
    // would wrap after some weeks of uptime.
    return static_cast<std::uint64_t>(static_cast<unsigned __int128>(ticks) * 1000 / frequency);
}

} // namespace korvo

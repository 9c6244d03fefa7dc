#pragma once
// The processor's time-stamp counter, where the processor has one.
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define PLATFORM_HAS_CPU_COUNTER 1
#else
#define PLATFORM_HAS_CPU_COUNTER 0
#endif

namespace platform {

// True when the counter exists and runs at one rate on every core: without an invariant
// counter the rate follows the core's clock and the counters of different cores disagree.
inline bool cpu_counter_invariant()
{
#if PLATFORM_HAS_CPU_COUNTER
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(d & (1u << 4)))
        return false;
    if (!__get_cpuid(0x80000007, &a, &b, &c, &d))
        return false;
    return (d & (1u << 8)) != 0;
#else
    return false;
#endif
}

// The counter's value; 0 where there is none.
inline std::uint64_t read_cpu_counter()
{
#if PLATFORM_HAS_CPU_COUNTER
    return __rdtsc();
#else
    return 0;
#endif
}

} // namespace platform

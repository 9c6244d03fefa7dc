#pragma once
// The mains of the benchmark programs that need more than the library's own.
#include "platform/os/system.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace korvo::bench {

// The least of a benchmark's repetitions, reported beside the library's mean and median
// as "_min" when it is run with --benchmark_repetitions. Where other work on the machine
// slows a run down now and then (memory shared with other machines), the fastest
// repetition is the one least disturbed, for ours and the reference alike.
inline double least(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

inline void with_least(benchmark::internal::Benchmark* b)
{
    b->ComputeStatistics("min", least);
}

// Runs the benchmarks the command line picks; an argument the library does not know fails.
inline int run_benchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// For work the game does in its own process. The game sets its allocator policy as it
// starts (freed memory is kept rather than handed back to the system), and a benchmark run
// under the library's default policy would time page faults the player never waits for:
// its timings, ours and the reference's alike, are taken under the game's policy.
inline int run_under_game_heap(int argc, char** argv)
{
    platform::keep_freed_memory();
    return run_benchmarks(argc, argv);
}

} // namespace korvo::bench

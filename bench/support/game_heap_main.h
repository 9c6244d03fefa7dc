#pragma once
// The main of a benchmark of work the game does in its own process. The game sets its
// allocator policy as it starts (freed memory is kept rather than handed back to the
// system), and a benchmark run under the library's default policy would time page faults
// the player never waits for: its timings, ours and the reference's alike, are taken under
// the game's policy.
#include "platform/os/system.h"

#include <benchmark/benchmark.h>

namespace korvo::bench {

inline int run_under_game_heap(int argc, char** argv)
{
    platform::keep_freed_memory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace korvo::bench

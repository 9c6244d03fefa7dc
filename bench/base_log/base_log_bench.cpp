// What instrumenting hot code costs: opening and closing a profiling scope, and a
// log entry on a channel that is off, each next to an empty call that the compiler
// may not inline (the reference of the same run).
#include "k/log.h"
#include "k/log_levels.h"
#include "k/profiler.h"
#include "k/ticks.h"

#include <benchmark/benchmark.h>

namespace {

__attribute__((noinline)) void empty_call(int value) { benchmark::DoNotOptimize(value); }

void BM_EmptyCall(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state)
        empty_call(++i);
}
BENCHMARK(BM_EmptyCall);

void BM_TicksNow(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(korvo::ticks_now());
}
BENCHMARK(BM_TicksNow);

void BM_ProfileScopeOpenClose(benchmark::State& state)
{
    korvo::ProfileScope outer("bench"); // the scope under test has a parent, as in real code
    for (auto _ : state) {
        korvo::ProfileScope scope("BM_ProfileScopeOpenClose");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ProfileScopeOpenClose);

korvo::LogChannel g_off("Bench.Off", korvo::log_kind_info);

void BM_LogEntryOnChannelThatIsOff(benchmark::State& state)
{
    korvo::log_levels_for("Bench.Off").set_limit(2, -1);
    int i = 0;
    for (auto _ : state)
        g_off.entry() << "value " << ++i << " of " << 3.5 << std::endl;
}
BENCHMARK(BM_LogEntryOnChannelThatIsOff);

void BM_ExpectThatHolds(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        ++i;
        EXPECT(i != 0);
        benchmark::DoNotOptimize(i);
    }
}
BENCHMARK(BM_ExpectThatHolds);

} // namespace

BENCHMARK_MAIN();

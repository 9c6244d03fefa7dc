// What instrumenting hot code costs: opening and closing a profiling scope, and a
// log entry on a channel that is off, each next to an empty call that the compiler
// may not inline (the reference of the same run).
#include "k/log.h"
#include "k/log_levels.h"
#include "k/profiler.h"
#include "k/ticks.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <sstream>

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

// The reference of a scope: the two clock reads that bound any measured interval.
void BM_TwoClockReads(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(korvo::ticks_now());
        benchmark::DoNotOptimize(korvo::ticks_now());
    }
}
BENCHMARK(BM_TwoClockReads);

void BM_ProfileScopeOpenClose(benchmark::State& state)
{
    korvo::ProfileScope outer("bench"); // the scope under test has a parent, as in real code
    for (auto _ : state) {
        korvo::ProfileScope scope("BM_ProfileScopeOpenClose");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ProfileScopeOpenClose);

// A scope whose parent has several children opened in turn, as in a frame.
void BM_ProfileScopeAmongSiblings(benchmark::State& state)
{
    korvo::ProfileScope outer("bench siblings");
    for (auto _ : state) {
        { korvo::ProfileScope a("sibling a"); benchmark::ClobberMemory(); }
        { korvo::ProfileScope b("sibling b"); benchmark::ClobberMemory(); }
        { korvo::ProfileScope c("sibling c"); benchmark::ClobberMemory(); }
        { korvo::ProfileScope d("sibling d"); benchmark::ClobberMemory(); }
    }
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_ProfileScopeAmongSiblings);

__attribute__((noinline)) std::uint64_t some_work(std::uint64_t x)
{
    for (int i = 0; i < 40; ++i)
        x = x * 6364136223846793005ull + 1442695040888963407ull;
    return x;
}

// Whether the report's figures stay right: a parent runs a small piece of work many
// times, each in a child scope of its own, and the report's corrected times are set
// beside the same work timed without scopes. plain_ns, parent_ns and child_ns are
// per piece of work; lost_ns is the report's time lost on profile per child scope.
void BM_ProfileReportedTimes(benchmark::State& state)
{
    constexpr int pieces = 1000;
    const double ns_per_tick = 1e9 / static_cast<double>(korvo::ticks_frequency());
    korvo::ProfileThread& thread = korvo::Profiler::this_thread();
    double plain = 0, parent = 0, child = 0, lost = 0;
    std::uint64_t x = 1;
    for (auto _ : state) {
        korvo::Profiler::reset();
        const std::uint64_t t0 = korvo::ticks_now();
        for (int i = 0; i < pieces; ++i)
            x = some_work(x);
        const std::uint64_t t1 = korvo::ticks_now();
        const korvo::ProfileNode* node = nullptr;
        {
            korvo::ProfileScope scope("reported parent");
            node = scope.node();
            for (int i = 0; i < pieces; ++i) {
                korvo::ProfileScope piece("reported child");
                x = some_work(x);
            }
        }
        std::ostringstream report;
        korvo::Profiler::write_thread(report, thread, 0.0f);
        plain += static_cast<double>(t1 - t0);
        parent += static_cast<double>(node->elapsed);
        child += static_cast<double>(node->children.at(0)->elapsed);
        lost += static_cast<double>(thread.root.subtree_overhead);
    }
    benchmark::DoNotOptimize(x);
    const double per = ns_per_tick / (static_cast<double>(state.iterations()) * pieces);
    state.counters["plain_ns"] = plain * per;
    state.counters["parent_ns"] = parent * per;
    state.counters["child_ns"] = child * per;
    state.counters["lost_ns"] = lost * per;
    const korvo::Profiler::ScopeCost cost = korvo::Profiler::scope_cost();
    state.counters["cost_ns"] = static_cast<double>(cost.whole) * ns_per_tick;
    state.counters["cost_inside_ns"] = static_cast<double>(cost.inside) * ns_per_tick;
}
BENCHMARK(BM_ProfileReportedTimes);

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

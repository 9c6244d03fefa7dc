#pragma once
// The reference that stream benchmarks are read against: the same bytes copied into a
// buffer and back, the least any save and restore of them could cost.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace korvo::bench {

inline void copy_there_and_back(benchmark::State& state, const std::string& bytes)
{
    std::string there(bytes.size(), '\0');
    std::string back(bytes.size(), '\0');
    for (auto _ : state) {
        std::memcpy(there.data(), bytes.data(), bytes.size());
        std::memcpy(back.data(), there.data(), there.size());
        benchmark::DoNotOptimize(back.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

} // namespace korvo::bench

#pragma once
// What the paced-playback benchmarks report of a device's callbacks once playback has settled.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <vector>

// Sets the counters "callbacks", "worst_ms", "p99_ms" and "over_block_period" from the callback
// durations (seconds) from `steadyFrom` on; `period` is one block's time. False, with the benchmark
// marked as failed, when there are no callbacks after `steadyFrom`.
inline bool ReportSteadyCallbacks(benchmark::State& state, const std::vector<double>& durations, std::size_t steadyFrom,
                                  double period)
{
    if (durations.size() <= steadyFrom)
    {
        state.SkipWithError("too few callbacks");
        return false;
    }
    std::vector<double> steady(durations.begin() + static_cast<std::ptrdiff_t>(steadyFrom), durations.end());
    const auto over = std::count_if(steady.begin(), steady.end(), [period](double d) { return d > period; });
    std::sort(steady.begin(), steady.end());
    state.counters["callbacks"] = static_cast<double>(durations.size());
    state.counters["worst_ms"] = steady.back() * 1000.0;
    state.counters["p99_ms"] = steady[steady.size() * 99 / 100] * 1000.0;
    state.counters["over_block_period"] = static_cast<double>(over);
    return true;
}

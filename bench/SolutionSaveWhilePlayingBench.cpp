// Saving a solution while eight song tracks of the default voice play, paced through the test device
// at 48000 Hz in 512-sample blocks: the same playback first without saving, then with the solution
// tree written every 100 ms (--seconds=N per phase, default 10). Reports the worst callback and its
// 99th percentile of each phase after the first second, their difference, the saves made and the
// callbacks that found the controller lock taken. Goal: saving lengthens no callback by more than
// 1 ms.
#include "PacedSongTracks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace
{

double phaseSeconds = 10.0;

struct Phase
{
    double worst = 0.0;
    double p99 = 0.0;
};

Phase Measure(const std::vector<double>& durations, size_t from, size_t to)
{
    std::vector<double> part(durations.begin() + static_cast<std::ptrdiff_t>(std::min(from, durations.size())),
                             durations.begin() + static_cast<std::ptrdiff_t>(std::min(to, durations.size())));
    if (part.empty())
        return {};
    std::sort(part.begin(), part.end());
    return {part.back() * 1000.0, part[part.size() * 99 / 100] * 1000.0};
}

void SaveWhilePlaying(benchmark::State& state)
{
    constexpr int kSongTracks = 8;
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    for (auto _ : state)
    {
        PacedSongTracks paced;
        if (auto error = paced.AddTracks(kSongTracks, static_cast<int>(2.0 * phaseSeconds + 4.0) * 2); !error.empty())
        {
            state.SkipWithError(error.c_str());
            return;
        }
        if (auto error = paced.Open(kRate, kBlock); !error.empty())
        {
            state.SkipWithError(error.c_str());
            return;
        }
        auto& controller = paced.controller;
        auto& messages = paced.messages;
        auto* device = paced.device;
        const double period = kBlock / kRate;
        const int perSecond = static_cast<int>(std::ceil(1.0 / period));
        const int perPhase = static_cast<int>(std::ceil(phaseSeconds / period));
        const int atPlay = device->GetCallbackCount();
        controller->TransportPlay(true, false);
        messages.PumpUntil([&] { return device->GetCallbackCount() >= atPlay + perSecond + perPhase; },
                           static_cast<int>(phaseSeconds * 4000.0));
        const int atSaving = device->GetCallbackCount();
        const auto waitsBefore = controller->GetAudioLockWaits();
        int saves = 0;
        while (device->GetCallbackCount() < atSaving + perPhase)
        {
            juce::ValueTree root("HVSolution");
            controller->WriteSolutionTree(root, {});
            ++saves;
            messages.PumpFor(100);
        }
        const auto waits = controller->GetAudioLockWaits() - waitsBefore;
        const std::vector<double> durations = paced.Close();

        const Phase plain = Measure(durations, static_cast<size_t>(atPlay + perSecond), static_cast<size_t>(atSaving));
        const Phase saving = Measure(durations, static_cast<size_t>(atSaving), durations.size());
        state.counters["plain_worst_ms"] = plain.worst;
        state.counters["plain_p99_ms"] = plain.p99;
        state.counters["saving_worst_ms"] = saving.worst;
        state.counters["saving_p99_ms"] = saving.p99;
        state.counters["worst_lengthening_ms"] = saving.worst - plain.worst;
        state.counters["saves"] = saves;
        state.counters["lock_waits"] = static_cast<double>(waits);
    }
}

} // namespace

BENCHMARK(SaveWhilePlaying)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// --seconds=N sets the length of each phase; every other argument is Google Benchmark's.
int main(int argc, char** argv)
{
    return RunPacedBenchmarks(argc, argv, {{"--seconds=", &phaseSeconds, 2.0}});
}

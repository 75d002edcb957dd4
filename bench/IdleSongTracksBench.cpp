// Eight song tracks of the default voice, stopped and idle, in the audio controller driven by the paced
// test device at 48000 Hz in 512-sample blocks: the process's CPU time over 10 s (--seconds=N), as a
// share of one core, with everything a stopped track runs (the callbacks with their audition, the rings'
// and auditions' threads asleep, the message thread's timers). Also reports the wake-ups of the rings'
// threads per second. Goal: below 1 % of one core together.
#include "PacedSongTracks.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace
{

double runSeconds = 10.0;

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void EightIdleSongTracks(benchmark::State& state)
{
    constexpr int kSongTracks = 8;
    for (auto _ : state)
    {
        PacedSongTracks paced;
        if (auto error = paced.AddTracks(kSongTracks, 30 * 4); !error.empty())
        {
            state.SkipWithError(error.c_str());
            return;
        }
        if (auto error = paced.Open(48000.0, 512); !error.empty())
        {
            state.SkipWithError(error.c_str());
            return;
        }
        // Let every thread that starts with a track or a device settle into its sleep.
        paced.messages.PumpFor(2000);
        const auto wakes = [&paced]
        {
            std::uint64_t sum = 0;
            for (int t = 0; t < kSongTracks; ++t)
                sum += paced.controller->GetSingerProcessor(t)->GetSinger()->GetRenderAheadWakeCount();
            return sum;
        };
        const std::uint64_t wakesBefore = wakes();
        const double cpuBefore = ProcessCpuSeconds();
        const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
        paced.messages.PumpFor(static_cast<int>(runSeconds * 1000.0));
        const double wall = (juce::Time::getMillisecondCounterHiRes() - wallBefore) / 1000.0;
        const double cpu = ProcessCpuSeconds() - cpuBefore;
        const std::uint64_t wakesAfter = wakes();
        paced.Close();
        state.counters["cpu_percent_of_a_core"] = 100.0 * cpu / wall;
        state.counters["ring_wakes_per_second"] = static_cast<double>(wakesAfter - wakesBefore) / wall;
    }
}

} // namespace

BENCHMARK(EightIdleSongTracks)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// --seconds=N changes the measured time; every other argument is Google Benchmark's.
int main(int argc, char** argv)
{
    return RunPacedBenchmarks(argc, argv, {{"--seconds=", &runSeconds, 1.0}});
}

// Eight song tracks of the default voice (and, to compare, none), stopped and idle, in the audio
// controller driven by the paced test device at 48000 Hz in 512-sample blocks: the process's CPU time
// over 10 s (--seconds=N), as a share of one core, with everything a stopped track runs (the callbacks
// with their audition, the rings' and auditions' threads asleep, the message thread's timers). Also
// reports the wake-ups of the rings' threads per second and the wake-ups of the message thread (the
// messages and timer ticks it dispatched). The message loop blocks until an event, as the
// application's does: a test's pumping loop looks every millisecond, which would be the measurement's
// own cost. Goal: below 1 % of one core together.
#include "PacedSongTracks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>

// JUCE's own step of its Linux message loop: one message, sleeping until there is one.
namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{

double runSeconds = 10.0;

// Message thread: dispatches messages as the application's loop does, sleeping until each one, for
// `seconds` (a timer's tick at the end wakes it); returns how many it dispatched.
int DispatchBlockingFor(double seconds)
{
    struct EndTimer : juce::Timer
    {
        void timerCallback() override { stopTimer(); }
    } end;
    const double until = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    int dispatched = 0;
    for (double left = seconds * 1000.0; left > 0.0; left = until - juce::Time::getMillisecondCounterHiRes())
    {
        if (!end.isTimerRunning())
            end.startTimer(std::max(1, static_cast<int>(std::ceil(left))));
        juce::dispatchNextMessageOnSystemQueue(false);
        ++dispatched;
    }
    end.stopTimer();
    return dispatched;
}

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Argument: the song tracks (0 measures the controller, its graph and the paced device alone, what
// the tracks' own share is reckoned from).
void IdleSongTracks(benchmark::State& state)
{
    const auto songTracks = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        PacedSongTracks paced;
        if (auto error = paced.AddTracks(songTracks, 30 * 4); !error.empty())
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
        const auto wakes = [&paced, songTracks]
        {
            std::uint64_t sum = 0;
            for (int t = 0; t < songTracks; ++t)
                sum += paced.controller->GetSingerProcessor(t)->GetSinger()->GetRenderAheadWakeCount();
            return sum;
        };
        const std::uint64_t wakesBefore = wakes();
        const double cpuBefore = ProcessCpuSeconds();
        const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
        const int dispatched = DispatchBlockingFor(runSeconds);
        const double wall = (juce::Time::getMillisecondCounterHiRes() - wallBefore) / 1000.0;
        const double cpu = ProcessCpuSeconds() - cpuBefore;
        const std::uint64_t wakesAfter = wakes();
        paced.Close();
        state.counters["cpu_percent_of_a_core"] = 100.0 * cpu / wall;
        state.counters["ring_wakes_per_second"] = static_cast<double>(wakesAfter - wakesBefore) / wall;
        state.counters["messages_per_second"] = static_cast<double>(dispatched) / wall;
    }
}

} // namespace

BENCHMARK(IdleSongTracks)->Arg(0)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// --seconds=N changes the measured time; every other argument is Google Benchmark's.
int main(int argc, char** argv)
{
    return RunPacedBenchmarks(argc, argv, {{"--seconds=", &runSeconds, 1.0}});
}

// Conversions between clocks and seconds over a song's tempo track of 1,000 marks, as the curve
// panels, the symbol panel and the engine wrapper make them: per call, with the tempo map built.

#include "document/EventTrees.h"
#include "document/TempoTrack.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{

constexpr int kMarks = 1000;

// 1,000 marks 1 to 4,000 clocks apart, tempos from 20 to 400 BPM; returns the last clock used.
int FillTempoTrack(TempoTrack& track)
{
    std::mt19937 random(1000);
    std::uniform_real_distribution<double> tempos(20.0, 400.0);
    std::uniform_int_distribution<int> gaps(1, 4000);
    track.ChangeEvent(0, CreateTempoTree(0, tempos(random)), nullptr);
    int clock = 0;
    for (int i = 1; i < kMarks; ++i)
    {
        clock += gaps(random);
        track.AddEvent(CreateTempoTree(clock, tempos(random)), nullptr);
    }
    return clock + 4000;
}

// Positions in a fixed random order, so that the search does not run down one path.
std::vector<int> Clocks(int endClock)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> clocks(0, endClock);
    std::vector<int> list(4096);
    for (int& clock : list)
        clock = clocks(random);
    return list;
}

void BM_ClockToSeconds(benchmark::State& state)
{
    TempoTrack track;
    const std::vector<int> clocks = Clocks(FillTempoTrack(track));
    track.ClockToSeconds(Clock{1}); // builds the map
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(track.ClockToSeconds(Clock{clocks[i]}));
        i = (i + 1) & (clocks.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClockToSeconds);

void BM_SecondsToClock(benchmark::State& state)
{
    TempoTrack track;
    const std::vector<int> clocks = Clocks(FillTempoTrack(track));
    std::vector<double> seconds;
    for (int clock : clocks)
        seconds.push_back(track.ClockToSeconds(Clock{clock}).value);
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(track.SecondsToClock(Seconds{seconds[i]}));
        i = (i + 1) & (seconds.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SecondsToClock);

// The first conversion after an edit: rebuild of the map from the track's copy of its marks.
void BM_ClockToSecondsAfterAnEdit(benchmark::State& state)
{
    TempoTrack track;
    const std::vector<int> clocks = Clocks(FillTempoTrack(track));
    size_t i = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        track.GetTree().getChild(500).setProperty("Tempo", 100.0 + static_cast<double>(i & 1), nullptr);
        state.ResumeTiming();
        benchmark::DoNotOptimize(track.ClockToSeconds(Clock{clocks[i]}));
        i = (i + 1) & (clocks.size() - 1);
    }
}
BENCHMARK(BM_ClockToSecondsAfterAnEdit);

} // namespace

// Real-time factor of synchronous synthesis through HVSinger on one core: the 10.5 s song of the
// end-to-end test (18 notes with Japanese lyrics, analysed with the installed dictionaries) sung by
// the synthetic voice at 48 kHz into a waveform buffer, each run after a fresh SetScore, so that no
// cache of an earlier run helps. "real_time_factor" is seconds of work per second of song (below 1
// is faster than real time). The small voice shows the cost of the graph itself; the large one has
// networks of about 5 M weights and 60 mel-cepstral coefficients, the size of a real voice.

#include "engine/testing/OnnxTestModels.h"
#include "engine/testing/SyntheticSong.h"

#include <benchmark/benchmark.h>

#include <sched.h>

#include <stdexcept>
#include <vector>

namespace
{

using namespace hvsinger2;

// Every thread of the process from here on (the singer's worker, the task manager's workers and
// the runtime's) shares one core.
void PinToOneCore()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof(cores), &cores) != 0)
        throw std::runtime_error("sched_getaffinity failed");
    for (int core = 0; core < CPU_SETSIZE; ++core)
    {
        if (CPU_ISSET(core, &cores))
        {
            CPU_ZERO(&cores);
            CPU_SET(core, &cores);
            break;
        }
    }
    if (sched_setaffinity(0, sizeof(cores), &cores) != 0)
        throw std::runtime_error("sched_setaffinity failed");
}

void SingTheSong(benchmark::State& state)
{
    PinToOneCore();
    test::SyntheticVoiceOptions options;
    options.large = state.range(0) != 0;
    test::SyntheticSong song(test::OnnxTestModelFolder(), options);
    HVSinger& singer = song.GetSinger();
    std::vector<double> samples;
    HVSynthCondition condition;
    condition.SetWaveformBuffer(&samples);
    for (auto _ : state)
    {
        if (singer.SetScore(song.GetScore()) != 0 || singer.Synthesize(condition, false) != 0)
        {
            state.SkipWithError("the song was not sung");
            break;
        }
        benchmark::DoNotOptimize(samples.data());
    }
    const double seconds = static_cast<double>(samples.size()) / test::SyntheticSong::kSamplingFrequency;
    state.counters["song_s"] = seconds;
    state.counters["real_time_factor"] =
        benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(SingTheSong)->ArgName("large")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

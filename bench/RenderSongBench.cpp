// Real-time factor of singing the example song (resources/songs/sakura.musicxml, 30 s) with the
// default voice at 48 kHz, the way voxtrel-render does it, into a buffer. Two figures per run:
// rtf_wall, the elapsed time over the song's length, and rtf_cpu, the processor time of every
// thread of the process over the song's length: the share of one core the song needs (the goal is
// below 0.1). `taskset -c 0 build/release/bench/bench_RenderSongBench` makes both figures one core's.
// LoadDefaultVoice times what a render spends before it sings: reading the default voice, its
// networks' sessions included, and a singer initialised from it.

#include "engine/voice/HVNeuralVoice.h"
#include "engine/voice/HVSinger.h"
#include "engine/voice/HVSynthCondition.h"
#include "engine/voicebase/HVAnalyzedScore.h"
#include "engine/voicebase/HVAnalyzer.h"
#include "engine/voicebase/HVScore.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <vector>

namespace
{

using namespace hvsinger2;

double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

void RenderExampleSong(benchmark::State& state)
{
    HVScore score;
    HVAnalyzer analyzer;
    HVAnalyzedScore analyzed;
    HVNeuralVoice voice;
    HVSinger singer;
    if (score.ReadMusicXml(VOXTREL_EXAMPLE_SONG) != 0 || analyzer.Load("j", VOXTREL_DICTIONARY_FOLDER, "") != 0 ||
        analyzer.Analyze(score, analyzed) != 0 || voice.Load(VOXTREL_DEFAULT_VOICE, {}) != 0 ||
        singer.Initialize(voice, false) != 0 || singer.SetSamplingFrequency(48000) != 0 ||
        singer.SetScore(analyzed) != 0)
    {
        state.SkipWithError("the default voice cannot sing the example song");
        return;
    }
    std::vector<double> samples;
    double wall = 0.0;
    double cpu = 0.0;
    for (auto _ : state)
    {
        HVSynthCondition condition;
        condition.SetWaveformBuffer(&samples);
        const double cpuStart = ProcessSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        if (singer.Synthesize(condition, false) != 0)
        {
            state.SkipWithError("rendering failed");
            return;
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        cpu += ProcessSeconds() - cpuStart;
        benchmark::DoNotOptimize(samples.data());
    }
    const double song = static_cast<double>(samples.size()) / 48000.0 * static_cast<double>(state.iterations());
    state.counters["song_seconds"] = static_cast<double>(samples.size()) / 48000.0;
    state.counters["rtf_wall"] = wall / song;
    state.counters["rtf_cpu"] = cpu / song;
}

BENCHMARK(RenderExampleSong)->Unit(benchmark::kMillisecond)->UseRealTime();

void LoadDefaultVoice(benchmark::State& state)
{
    for (auto _ : state)
    {
        HVNeuralVoice voice;
        HVSinger singer;
        if (voice.Load(VOXTREL_DEFAULT_VOICE, {}) != 0 || singer.Initialize(voice, false) != 0)
        {
            state.SkipWithError("the default voice does not load");
            return;
        }
        benchmark::DoNotOptimize(&singer);
    }
}

BENCHMARK(LoadDefaultVoice)->Unit(benchmark::kMillisecond);

} // namespace

// Real-time factor of a whole synthesis graph on one core: a synthetic voice sized like a real one
// (FFNN, CNN1 and CNN2 of about 5 M weights together, 60 mel-cepstral coefficients, 22 bands), the
// DURNN timing, every feature chain and the classic vocoder with the mixed excitation, no worker
// threads. Each iteration opens a 12 s phrase of 24 notes (which empties every cache) and reads it to
// the end a frame at a time. "real_time_factor" is seconds of computing per second of audio.

#include "engine/stages/GeneratedParameters.h"
#include "engine/synthesis/DnnSynthesizer.h"
#include "engine/testing/OnnxTestModels.h"
#include "engine/testing/ScalePhrase.h"
#include "engine/testing/SyntheticVoice.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <vector>

namespace
{

using namespace hvsinger2;

void BM_WholeGraphClassicVocoder(benchmark::State& state)
{
    test::SyntheticVoiceOptions options;
    options.large = true;
    test::SyntheticVoice voice(test::OnnxTestModelFolder(), options);
    DnnSynthesizer synthesizer(voice.GetVoice(), nullptr, voice.GetNeuralVocoder(), voice.GetAnalyzer());
    if (!synthesizer.BuildGraph(voice.MakeConfiguration()).IsSuccess())
        throw std::runtime_error("the graph does not build");
    const AnalyzedLabel phrase = test::ScalePhrase();
    const uint64_t period = test::SyntheticVoice::kFramePeriod;
    GeneratedParameters<double> row(1, period);
    uint64_t frames = 0;
    for (auto _ : state)
    {
        if (!synthesizer.Open(phrase))
            throw std::runtime_error("the phrase does not open");
        frames = 0;
        while (synthesizer.Read(1, row) == 1)
            ++frames;
        benchmark::DoNotOptimize(row.GetVector(0)[0]);
    }
    const double seconds = static_cast<double>(frames * period) / test::SyntheticVoice::kSamplingFrequency;
    state.counters["audio_seconds"] = seconds;
    state.counters["real_time_factor"] =
        benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WholeGraphClassicVocoder)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

} // namespace

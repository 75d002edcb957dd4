// Construction of the spectrum changer, which every synthesizer build of a voice that smooths its
// spectrum pays once: the band and averaging transform over the 2048-bin warped axis folded into one
// D x D matrix at D = 60 (and 30, 120 to show how it grows), for linear and logarithmic steps at
// 48 kHz; and the per-frame cost of applying it.

#include "engine/signal/SpectrumChanger.h"
#include "engine/stages/ConstantParameterGenerator.h"
#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/SeekPosition.h"
#include "engine/testing/StageTestSupport.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using namespace hvsinger2;

constexpr double kSamplingFrequency = 48000.0;

void BM_SpectrumChangerConstruction(benchmark::State& state)
{
    const auto dimension = static_cast<uint64_t>(state.range(0));
    const bool logScale = state.range(1) != 0;
    ConstantParameterGenerator<double> source;
    source.SetConstant(std::vector<double>(dimension, 0.1));
    for (auto _ : state)
    {
        SpectrumChanger changer(&source, dimension, kSamplingFrequency, 20, logScale, 0.5);
        benchmark::DoNotOptimize(changer.GetTransform().GetRow(0));
    }
    state.SetLabel(logScale ? "log steps" : "linear steps");
}
BENCHMARK(BM_SpectrumChangerConstruction)->ArgsProduct({{30, 60, 120}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_SpectrumChangerFrames(benchmark::State& state)
{
    constexpr uint64_t kDimension = 60;
    constexpr uint64_t kFrames = 200;
    ConstantParameterGenerator<double> source;
    source.SetConstant(std::vector<double>(kDimension, 0.1));
    SpectrumChanger changer(&source, kDimension, kSamplingFrequency, 20, true, 0.5);
    test::TestLabels labels;
    changer.Open(labels);
    GeneratedParameters<double> frames(kFrames, kDimension);
    for (auto _ : state)
    {
        changer.Seek(0, FROM_BEGIN);
        benchmark::DoNotOptimize(changer.Read(kFrames, frames));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kFrames));
}
BENCHMARK(BM_SpectrumChangerFrames);

} // namespace

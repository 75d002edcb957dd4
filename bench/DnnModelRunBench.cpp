// Runs per second of a 5-million-parameter FFNN (600 inputs, four hidden layers of 1024, 1200 outputs)
// over 200 frames on one intra-op thread, through the model set, the model lock and the engine.

#include "engine/foundation/MemoryStream.h"
#include "engine/testing/OnnxTestModels.h"
#include "engine/voicemodel/DnnEngine.h"
#include "engine/voicemodel/DnnOnnxRuntimeManager.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace hvsinger2;

constexpr uint64_t kFrames = 200;
constexpr uint64_t kInputs = 600;
constexpr uint64_t kOutputs = 1200;
constexpr int64_t kParameters = 600 * 1024 + 3 * 1024 * 1024 + 1024 * 1200 + 4 * 1024 + 1200;

void FfnnOneThread200Frames(benchmark::State& state)
{
    MemoryStream section;
    test::WriteOnnxModelSet(section, test::OneThreadSettings(), {"mlp_200_600_1024_4_1200"});
    section.Rewind();
    OnnxRuntimeModelSet set;
    set.FromStream(section);
    DnnOnnxRuntimeManager::Processor processor(&set);
    Configuration settings;
    settings.Set("FFNN_NUM_INPUT_DIMENSIONS", std::to_string(kInputs));
    settings.Set("FFNN_NUM_OUTPUT_DIMENSIONS", std::to_string(kOutputs));
    settings.Set("FFNN_SEGMENT_LENGTH", std::to_string(kFrames));
    DnnModel model;
    if (!model.Set("FFNN", &processor, settings, true).IsSuccess())
        throw std::runtime_error("FFNN sizes refused");
    DnnEngine engine;
    engine.SetModel(&model);

    std::vector<float> input(kFrames * kInputs);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<float>(i % 17) / 17.0f;
    std::vector<float> output;
    for (auto _ : state)
    {
        if (!engine.Run(input, output).IsSuccess())
            state.SkipWithError("run failed");
        benchmark::DoNotOptimize(output.data());
    }
    state.counters["parameters"] = static_cast<double>(kParameters);
    state.counters["runs/s"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(FfnnOneThread200Frames)->Unit(benchmark::kMillisecond);

} // namespace

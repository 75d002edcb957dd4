// One run of each of the default voice's windowed networks (CNN1, CNN2: 512 frames a window) and of
// its per-phoneme context network, through the model runner on one intra-op thread, as a render runs
// them; and the session made from each image (what loading the voice spends per network).

#include "engine/voicemodel/OnnxRuntimeWrapper.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace hvsinger2;

std::vector<char> ReadImage(const std::string& name)
{
    std::ifstream file(std::string(VOXTREL_DEFAULT_VOICE_MODELS) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void RunModel(benchmark::State& state, const std::string& name)
{
    const std::vector<char> image = ReadImage(name);
    OnnxRuntimeWrapper model;
    if (image.empty() || !model.Load(image.data(), image.size(), 1))
    {
        state.SkipWithError("the default voice's model is missing");
        return;
    }
    // Label inputs are mostly 0 and 1 with a few positions in between.
    std::vector<float> input(model.GetInputElementCount(0));
    std::mt19937 random(7);
    for (float& value : input)
        value = random() % 8 == 0 ? 1.0f : (random() % 16 == 0 ? static_cast<float>(random() % 100) / 100.0f : 0.0f);
    std::vector<float> output(model.GetOutputElementCount(0));
    const float* const inputs[] = {input.data()};
    float* const outputs[] = {output.data()};
    for (auto _ : state)
    {
        model.Run(inputs, outputs);
        benchmark::DoNotOptimize(output.data());
    }
}

void LoadModel(benchmark::State& state, const std::string& name)
{
    const std::vector<char> image = ReadImage(name);
    OnnxRuntimeWrapper model;
    for (auto _ : state)
        if (image.empty() || !model.Load(image.data(), image.size(), 1))
        {
            state.SkipWithError("the default voice's model is missing");
            return;
        }
}

BENCHMARK_CAPTURE(RunModel, Cnn1, std::string("cnn1.onnx"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunModel, Cnn2, std::string("cnn2.onnx"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunModel, Context, std::string("common.onnx"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunModel, Ffnn, std::string("ffnn.onnx"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LoadModel, Cnn1, std::string("cnn1.onnx"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LoadModel, Cnn2, std::string("cnn2.onnx"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LoadModel, Context, std::string("common.onnx"))->Unit(benchmark::kMicrosecond);

} // namespace

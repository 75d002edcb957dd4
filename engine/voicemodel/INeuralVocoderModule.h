#pragma once
// What runs a voice's neural vocoder network: ONNX Runtime over a model of the voice file, or a
// library that the voice names. One segment per run; callers serialise the runs.

#include <cstdint>
#include <span>

namespace hvsinger2
{

class INeuralVocoderModule
{
public:
    virtual ~INeuralVocoderModule() = default;
    // Releases the network; nothing runs afterwards.
    virtual void Finalize() = 0;
    // The continuation flag is 0 on a stage's first segment and 1 on every later one; the network
    // reads the recurrent state and leaves its new state there for the next segment.
    virtual bool Run(int32_t continuation, std::span<const float> frameFeatures, std::span<const float> sampleFeatures,
                     std::span<float> recurrentFeatures, std::span<float> output) = 0;
};

} // namespace hvsinger2

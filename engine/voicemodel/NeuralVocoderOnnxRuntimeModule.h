#pragma once
// A neural vocoder network on ONNX Runtime: model 0 of a model set, with the sample features as its
// first input, the frame features as its second and the samples as its only output. It keeps no
// recurrent state.

#include "engine/foundation/Stream.h"
#include "engine/score/StatusCode.h"
#include "engine/voicemodel/INeuralVocoderModule.h"
#include "engine/voicemodel/OnnxRuntimeModelSet.h"

namespace hvsinger2
{

class NeuralVocoderOnnxRuntimeModule : public INeuralVocoderModule
{
public:
    ~NeuralVocoderOnnxRuntimeModule() override;

    // Reads the model set; 0 (stream and runtime failures throw).
    StatusCode Load(IInputStream& input);
    // Whether model 0 takes exactly these many sample and frame features and gives that many samples.
    bool Accepts(uint64_t sampleFeatures, uint64_t frameFeatures, uint64_t samples) const;

    void Finalize() override;
    // False for empty frame features or output, for recurrent features, and for arrays whose sizes
    // differ from the model's tensors.
    bool Run(int32_t continuation, std::span<const float> frameFeatures, std::span<const float> sampleFeatures,
             std::span<float> recurrentFeatures, std::span<float> output) override;

private:
    OnnxRuntimeModelSet modelSet_;
};

} // namespace hvsinger2

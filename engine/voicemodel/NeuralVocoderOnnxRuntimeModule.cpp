/*
 * Runs a vocoder whose network is the first model of a set read from a stream. Load fills the set
 * and Accepts compares element counts with the model's tensors. Run repeats that comparison,
 * because the model set receives bare pointers without sizes.
 */
#include "engine/voicemodel/NeuralVocoderOnnxRuntimeModule.h"

namespace hvsinger2
{

NeuralVocoderOnnxRuntimeModule::~NeuralVocoderOnnxRuntimeModule()
{
    NeuralVocoderOnnxRuntimeModule::Finalize();
}

StatusCode NeuralVocoderOnnxRuntimeModule::Load(IInputStream& input)
{
    modelSet_.FromStream(input);
    return StatusCode(StatusCode::kSuccess);
}

bool NeuralVocoderOnnxRuntimeModule::Accepts(uint64_t sampleFeatures, uint64_t frameFeatures, uint64_t samples) const
{
    // An empty set has no model 0 to ask about its tensors.
    if (modelSet_.GetSize() == 0)
        return false;
    const OnnxRuntimeWrapper& model = modelSet_.GetModel(0);
    return model.GetInputCount() == 2 && model.GetOutputCount() == 1 &&
           model.GetInputElementCount(0) == sampleFeatures && model.GetInputElementCount(1) == frameFeatures &&
           model.GetOutputElementCount(0) == samples;
}

void NeuralVocoderOnnxRuntimeModule::Finalize()
{
    modelSet_.Clear();
}

bool NeuralVocoderOnnxRuntimeModule::Run(int32_t, std::span<const float> frameFeatures,
                                         std::span<const float> sampleFeatures, std::span<float> recurrentFeatures,
                                         std::span<float> output)
{
    // The model has no tensor for recurrent state, so a non-empty array is refused rather than
    // left without an update.
    if (frameFeatures.empty() || output.empty() || !recurrentFeatures.empty())
        return false;
    if (!Accepts(sampleFeatures.size(), frameFeatures.size(), output.size()))
        return false;
    // The order follows the model's inputs, sample features first, and is the reverse of this
    // method's parameters.
    const float* const inputs[] = {sampleFeatures.data(), frameFeatures.data()};
    float* const outputs[] = {output.data()};
    return modelSet_.Run(0, inputs, outputs).IsSuccess();
}

} // namespace hvsinger2

/*
 * Couples a borrowed vocoder module with the sizes of one segment and holds each run to them. Set
 * and Clear replace the pointer and the sizes as a group, and Run only reads them. Runs may
 * therefore overlap each other, but not a call of Set or Clear.
 */
#include "engine/voicemodel/NeuralVocoderModel.h"

#include <stdexcept>

namespace hvsinger2
{

StatusCode NeuralVocoderModel::Set(INeuralVocoderModule* module, uint64_t frameFeatureDimension,
                                   uint64_t sampleFeatureDimension, uint64_t recurrentFeatureDimension,
                                   uint64_t samplingFrequency, uint64_t framePeriod, uint64_t segmentLength,
                                   uint64_t leftMarginLength, uint64_t rightMarginLength)
{
    module_ = module;
    frameFeatureDimension_ = frameFeatureDimension;
    sampleFeatureDimension_ = sampleFeatureDimension;
    recurrentFeatureDimension_ = recurrentFeatureDimension;
    samplingFrequency_ = samplingFrequency;
    framePeriod_ = framePeriod;
    segmentLength_ = segmentLength;
    leftMarginLength_ = leftMarginLength;
    rightMarginLength_ = rightMarginLength;
    return StatusCode(StatusCode::kSuccess);
}

void NeuralVocoderModel::Clear()
{
    Set(nullptr, 0, 0, 0, 0, 0, 0, 0, 0);
}

// With a segment length of 10, margins of 2 and 1 and a frame period of 80, output must hold
// exactly (10 - 2 - 1) * 80 = 560 samples.
StatusCode NeuralVocoderModel::Run(int32_t continuation, std::span<const float> frameFeatures,
                                   std::span<const float> sampleFeatures, std::span<float> recurrentFeatures,
                                   std::span<float> output) const
{
    // This has to come before the size check: a cleared model expects zero elements everywhere, so
    // empty arrays would pass and reach the null module.
    if (module_ == nullptr)
        throw std::logic_error("NeuralVocoderModel::Run() Not set.");
    // The network reads and writes whole segments: arrays of any other size are refused before it runs.
    if (frameFeatures.size() != GetFrameFeatureCount() || sampleFeatures.size() != GetSampleFeatureCount() ||
        recurrentFeatures.size() != recurrentFeatureDimension_ || output.size() != GetOutputCount())
        return StatusCode(StatusCode::kArgumentError);
    return StatusCode(module_->Run(continuation, frameFeatures, sampleFeatures, recurrentFeatures, output)
                          ? StatusCode::kSuccess
                          : StatusCode::kStreamError);
}

} // namespace hvsinger2

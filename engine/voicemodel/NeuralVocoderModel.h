#pragma once
// A voice's runnable neural vocoder: the module with the sizes of one segment. Shared by every
// synthesizer of the voice; runs may overlap, and the module keeps them apart where it must.

#include "engine/score/StatusCode.h"
#include "engine/voicemodel/INeuralVocoderModule.h"

#include <cstdint>
#include <span>

namespace hvsinger2
{

class NeuralVocoderModel
{
public:
    NeuralVocoderModel() = default;
    NeuralVocoderModel(const NeuralVocoderModel&) = delete;
    NeuralVocoderModel& operator=(const NeuralVocoderModel&) = delete;
    virtual ~NeuralVocoderModel() = default;

    // The module is not owned. Always 0.
    StatusCode Set(INeuralVocoderModule* module, uint64_t frameFeatureDimension, uint64_t sampleFeatureDimension,
                   uint64_t recurrentFeatureDimension, uint64_t samplingFrequency, uint64_t framePeriod,
                   uint64_t segmentLength, uint64_t leftMarginLength, uint64_t rightMarginLength);
    void Clear();

    // One segment: segment length x frame feature dimension frame features, segment length x frame
    // period x sample feature dimension sample features, recurrent feature dimension recurrent
    // features (read and updated: the state the next segment continues from) and room for
    // (segment length - both margins) x frame period samples. 0; 2 when the module fails; 5 for
    // arrays of other sizes (nothing runs). std::logic_error "NeuralVocoderModel::Run() Not set."
    // without a module. Callable from any thread.
    StatusCode Run(int32_t continuation, std::span<const float> frameFeatures, std::span<const float> sampleFeatures,
                   std::span<float> recurrentFeatures, std::span<float> output) const;

    INeuralVocoderModule* GetModule() const { return module_; }
    uint64_t GetFrameFeatureDimension() const { return frameFeatureDimension_; }
    uint64_t GetSampleFeatureDimension() const { return sampleFeatureDimension_; }
    uint64_t GetRecurrentFeatureDimension() const { return recurrentFeatureDimension_; }
    uint64_t GetSamplingFrequency() const { return samplingFrequency_; }
    uint64_t GetFramePeriod() const { return framePeriod_; }
    uint64_t GetSegmentLength() const { return segmentLength_; }
    uint64_t GetLeftMarginLength() const { return leftMarginLength_; }
    uint64_t GetRightMarginLength() const { return rightMarginLength_; }
    uint64_t GetFrameFeatureCount() const { return segmentLength_ * frameFeatureDimension_; }
    uint64_t GetSampleFeatureCount() const { return segmentLength_ * framePeriod_ * sampleFeatureDimension_; }
    uint64_t GetOutputCount() const { return (segmentLength_ - leftMarginLength_ - rightMarginLength_) * framePeriod_; }

private:
    INeuralVocoderModule* module_ = nullptr;
    uint64_t frameFeatureDimension_ = 0;
    uint64_t sampleFeatureDimension_ = 0;
    uint64_t recurrentFeatureDimension_ = 0;
    uint64_t samplingFrequency_ = 0;
    uint64_t framePeriod_ = 0;
    uint64_t segmentLength_ = 0;
    uint64_t leftMarginLength_ = 0;
    uint64_t rightMarginLength_ = 0;
};

} // namespace hvsinger2

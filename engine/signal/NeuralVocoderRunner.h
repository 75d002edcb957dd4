#pragma once
// The segment runner under both neural vocoder stages: it fills one segment of frame features and
// sample features from its two generators (missing left context at the start repeats the first
// frame, a short end repeats the last), runs the voice's neural vocoder model over it and serves the
// produced frames from a cache until the next run. Consecutive runs overlap by the model's margins
// and continue its recurrent state, also across a seek that lands right after the cache. Rows are
// one model frame period of samples.

#include "engine/signal/FrameCachedParameter.h"
#include "engine/voicemodel/NeuralVocoderModel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hvsinger2
{

class NeuralVocoderRunner : public FrameCachedParameter
{
public:
    bool Open(const ILabel& labels) override;
    void Close() override;
    uint64_t Read(uint64_t count, IParameters<double>& out) override;
    // The next run starts afresh: no continuation, zero recurrent state, sample features restarted.
    void ReleaseCache() override;

protected:
    // The generators belong to the derived stage and are not used before the first Open.
    NeuralVocoderRunner(const NeuralVocoderModel& model, const char* className,
                        IRandomAccessParameter<double>& frameFeatures, IRandomAccessParameter<double>& sampleFeatures,
                        IParameterCacheReleaser& sampleFeatureCache);

private:
    // Runs the model once at the position; false when no new frame can be made.
    bool RunSegment();
    void SeekGenerators(uint64_t frame);

    const NeuralVocoderModel& model_;
    IRandomAccessParameter<double>& frameFeatures_;
    IRandomAccessParameter<double>& sampleFeatures_;
    IParameterCacheReleaser& sampleFeatureCache_;
    std::string failedRun_;
    bool continuation_ = false;
    std::vector<double> frameBuffer_;
    std::vector<float> frameFloats_;
    std::vector<double> sampleBuffer_;
    std::vector<float> sampleFloats_;
    std::vector<float> recurrent_;
    std::vector<float> output_;
};

} // namespace hvsinger2

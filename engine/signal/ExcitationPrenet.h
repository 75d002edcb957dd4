#pragma once
// The excitation pre-network: the voice's vocoder network refines the classic excitation signal,
// segment by segment, from the latent features of each frame, before the MLSA vocoder filters it.

#include "engine/signal/NeuralVocoderRunner.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class ExcitationPrenet : public NeuralVocoderRunner
{
public:
    // The latent features of each frame; without a latent stage, rows of no values.
    class FrameFeatureGenerator : public IRandomAccessParameter<double>
    {
    public:
        FrameFeatureGenerator(IRandomAccessParameter<double>* latent, uint64_t latentDimension);

        bool Open(const ILabel& labels) override;
        void Close() override;
        int64_t Seek(int32_t offset, int32_t origin) override;
        int64_t GetPosition() override;
        uint64_t Read(uint64_t count, IParameters<double>& out) override;

    private:
        IRandomAccessParameter<double>* latent_;
        uint64_t latentDimension_;
        const ILabel* labels_ = nullptr;
        uint64_t position_ = 0;
    };

    // The excitation samples themselves, one feature per sample.
    class SampleFeatureGenerator : public IRandomAccessParameter<double>, public IParameterCacheReleaser
    {
    public:
        SampleFeatureGenerator(IRandomAccessParameter<double>* excitation, uint64_t framePeriod);

        bool Open(const ILabel& labels) override;
        void Close() override;
        int64_t Seek(int32_t offset, int32_t origin) override;
        int64_t GetPosition() override;
        uint64_t Read(uint64_t count, IParameters<double>& out) override;
        void ReleaseCache() override;

    private:
        IRandomAccessParameter<double>* excitation_;
        uint64_t framePeriod_;
        const ILabel* labels_ = nullptr;
        uint64_t position_ = 0;
        std::vector<double> cache_;
        uint64_t cacheFrames_ = 0;
        uint64_t cacheIndex_ = 0;
    };

    // Neither stage is owned; the latent stage may be null, the excitation may not
    // (std::invalid_argument).
    ExcitationPrenet(const NeuralVocoderModel& model, IRandomAccessParameter<double>* excitation,
                     IRandomAccessParameter<double>* latent, uint64_t latentDimension);

private:
    FrameFeatureGenerator frameFeatures_;
    SampleFeatureGenerator sampleFeatures_;
};

} // namespace hvsinger2

#pragma once
// The excitation pre-network: the voice's vocoder network refines the classic excitation signal,
// segment by segment, from the latent features of each frame, before the MLSA vocoder filters it.

#include "engine/signal/CachedSampleFeatures.h"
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
    class SampleFeatureGenerator : public CachedSampleFeatures
    {
    public:
        SampleFeatureGenerator(IRandomAccessParameter<double>* excitation, uint64_t framePeriod);

    private:
        bool Fill(uint64_t frames) override;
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

#pragma once
// The neural vocoder stage: the voice's vocoder network makes the waveform from per-frame acoustic
// features (voicing, log F0, mel-cepstrum, aperiodicity, latent features, all-pass constant) and
// per-sample features (noise, a sine at the pitch, voicing), segment by segment.

#include "engine/signal/CachedSampleFeatures.h"
#include "engine/signal/GaussianRandomGenerator.h"
#include "engine/signal/NeuralVocoderRunner.h"

#include <array>
#include <cstdint>
#include <vector>

namespace hvsinger2
{

class BasicNeuralVocoder : public NeuralVocoderRunner
{
public:
    // Rows of voicing (1 where log F0 is set), log F0 (the continuous one where it is not), the
    // mel-cepstrum, the aperiodicity, the latent features and the all-pass constant.
    class FrameFeatureGenerator : public IRandomAccessParameter<double>
    {
    public:
        // Only the latent stage may be null; std::invalid_argument for another.
        FrameFeatureGenerator(IRandomAccessParameter<double>* logF0, IRandomAccessParameter<double>* continuousLogF0,
                              IRandomAccessParameter<double>* mgc, IRandomAccessParameter<double>* bap,
                              IRandomAccessParameter<double>* alpha, IRandomAccessParameter<double>* latent,
                              uint64_t mgcDimension, uint64_t bapDimension, uint64_t latentDimension);

        bool Open(const ILabel& labels) override;
        void Close() override;
        int64_t Seek(int32_t offset, int32_t origin) override;
        int64_t GetPosition() override;
        uint64_t Read(uint64_t count, IParameters<double>& out) override;

        uint64_t GetRowLength() const;

    private:
        static constexpr size_t kSources = 6;
        std::array<IRandomAccessParameter<double>*, kSources> sources_;
        std::array<uint64_t, kSources> widths_;
        const ILabel* labels_ = nullptr;
        uint64_t position_ = 0;
        std::array<std::vector<double>, kSources> buffers_;
    };

    // Per sample: Gaussian noise, the sine of the running pitch phase (0 when unvoiced) and the
    // voicing. The phase and the noise run on across frames until the cache is released.
    class SampleFeatureGenerator : public CachedSampleFeatures
    {
    public:
        static constexpr uint64_t kFeatures = 3;

        SampleFeatureGenerator(IRandomAccessParameter<double>* logF0, uint64_t framePeriod, uint64_t samplingFrequency);

    private:
        // The next frames from the position into the cache; false at the end of the material.
        bool Fill(uint64_t frames) override;
        void OnReleaseCache() override;

        uint64_t framePeriod_;
        double phase_ = 0.0;
        double phaseStep_;
        GaussianRandomGenerator noise_;
        std::vector<double> logF0Buffer_;
    };

    // None of the stages is owned; only the latent stage may be null.
    BasicNeuralVocoder(const NeuralVocoderModel& model, IRandomAccessParameter<double>* logF0,
                       IRandomAccessParameter<double>* continuousLogF0, IRandomAccessParameter<double>* mgc,
                       IRandomAccessParameter<double>* bap, IRandomAccessParameter<double>* alpha,
                       IRandomAccessParameter<double>* latent, uint64_t mgcDimension, uint64_t bapDimension,
                       uint64_t latentDimension);

private:
    FrameFeatureGenerator frameFeatures_;
    SampleFeatureGenerator sampleFeatures_;
};

} // namespace hvsinger2

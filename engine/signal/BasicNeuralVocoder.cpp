#include "engine/signal/BasicNeuralVocoder.h"

#include "engine/stages/ParameterMarkers.h"
#include "engine/stages/SeekPosition.h"
#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/stages/VectorParameterWrapper.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace hvsinger2
{
namespace
{

enum Source : size_t
{
    kLogF0,
    kContinuousLogF0,
    kMgc,
    kBap,
    kAlpha,
    kLatent,
};

// The texts a failed seek of each source reports after a read, and after a seek.
constexpr const char* kReadSeekFailures[] = {
    "FrameFeatureGenerator::Seek() Failed to seek lf0 generator.",
    "FrameFeatureGenerator::Seek() Failed to seek continuous lf0 generator.",
    "FrameFeatureGenerator::Seek() Failed to seek mgc generator.",
    "FrameFeatureGenerator::Seek() Failed to seek bap generator.",
    "FrameFeatureGenerator::Seek() Failed to seek alpha generator.",
    "FrameFeatureGenerator::Seek() Failed to seek latent variable generator.",
};
constexpr const char* kSeekFailures[] = {
    "FrameFeatureGenerator::Seek() Failed to seek lf0 generator.",
    "FrameFeatureGenerator::Seek() Failed to seek continuous_lf0 generator.",
    "FrameFeatureGenerator::Seek() Failed to seek mgc generator.",
    "FrameFeatureGenerator::Seek() Failed to seek bap generator.",
    "FrameFeatureGenerator::Seek() Failed to seek alpha generator.",
    "FrameFeatureGenerator::Seek() Failed to seek latent variable generator.",
};

} // namespace

BasicNeuralVocoder::FrameFeatureGenerator::FrameFeatureGenerator(
    IRandomAccessParameter<double>* logF0, IRandomAccessParameter<double>* continuousLogF0,
    IRandomAccessParameter<double>* mgc, IRandomAccessParameter<double>* bap, IRandomAccessParameter<double>* alpha,
    IRandomAccessParameter<double>* latent, uint64_t mgcDimension, uint64_t bapDimension, uint64_t latentDimension)
    : sources_{logF0, continuousLogF0, mgc, bap, alpha, latent},
      widths_{1, 1, mgcDimension, bapDimension, 1, latent != nullptr ? latentDimension : 0}
{
    if (logF0 == nullptr || continuousLogF0 == nullptr || mgc == nullptr || bap == nullptr || alpha == nullptr)
        throw std::invalid_argument("BasicNeuralVocoder::FrameFeatureGenerator() Null pointer.");
}

uint64_t BasicNeuralVocoder::FrameFeatureGenerator::GetRowLength() const
{
    return 3 + widths_[kMgc] + widths_[kBap] + widths_[kLatent];
}

bool BasicNeuralVocoder::FrameFeatureGenerator::Open(const ILabel& labels)
{
    position_ = 0;
    labels_ = &labels;
    for (size_t s = 0; s < kSources; ++s)
    {
        if (sources_[s] != nullptr && !sources_[s]->Open(labels))
            return false;
    }
    return true;
}

void BasicNeuralVocoder::FrameFeatureGenerator::Close()
{
    for (size_t s = kSources; s-- > 0;)
    {
        if (sources_[s] != nullptr)
            sources_[s]->Close();
    }
    position_ = 0;
    labels_ = nullptr;
}

int64_t BasicNeuralVocoder::FrameFeatureGenerator::Seek(int32_t offset, int32_t origin)
{
    if (labels_ == nullptr)
        throw SynthesizerException("FrameFeatureGenerator::Seek() Not opened.");
    const uint64_t target = ComputeSeekPosition(position_, offset, origin);
    // Every source is moved, even to where this stage already stands: the sample features move the
    // log F0 stage they share.
    for (size_t s = 0; s < kSources; ++s)
    {
        if (sources_[s] != nullptr && static_cast<uint64_t>(sources_[s]->Seek(offset, origin)) != target)
            throw SynthesizerException(kSeekFailures[s]);
    }
    position_ = target;
    return static_cast<int64_t>(position_);
}

int64_t BasicNeuralVocoder::FrameFeatureGenerator::GetPosition()
{
    if (labels_ == nullptr)
        throw SynthesizerException("FrameFeatureGenerator::GetPosition() Not opened.");
    return static_cast<int64_t>(position_);
}

uint64_t BasicNeuralVocoder::FrameFeatureGenerator::Read(uint64_t count, IParameters<double>& out)
{
    if (labels_ == nullptr)
        throw SynthesizerException("FrameFeatureGenerator::Read() Not opened.");
    if (count == 0)
        return 0;
    // Rows of another length would be written past the model's frame features.
    if (out.GetVectorLength() != GetRowLength())
        throw SynthesizerException("FrameFeatureGenerator::Read() Dimension of parameters is wrong.");
    uint64_t frames = count;
    for (size_t s = 0; s < kSources; ++s)
    {
        if (sources_[s] == nullptr)
            continue;
        buffers_[s].resize(count * widths_[s] + 1);
        VectorParameterWrapper<double> buffer(buffers_[s].data(), widths_[s]);
        frames = std::min(frames, sources_[s]->Read(count, buffer));
    }
    for (uint64_t i = 0; i < frames; ++i)
    {
        double* row = out.GetVector(i);
        const double logF0 = buffers_[kLogF0][i];
        const bool voiced = logF0 != kUnsetValue;
        *row++ = voiced ? 1.0 : 0.0;
        *row++ = voiced ? logF0 : buffers_[kContinuousLogF0][i];
        for (const size_t s : {kMgc, kBap, kLatent})
        {
            if (sources_[s] == nullptr)
                continue;
            const double* values = buffers_[s].data() + i * widths_[s];
            row = std::copy(values, values + widths_[s], row);
        }
        *row = buffers_[kAlpha][i];
    }
    position_ += frames;
    for (size_t s = 0; s < kSources; ++s)
    {
        if (sources_[s] != nullptr && !SeekToFrame(*sources_[s], position_))
            throw SynthesizerException(kReadSeekFailures[s]);
    }
    return frames;
}

BasicNeuralVocoder::SampleFeatureGenerator::SampleFeatureGenerator(IRandomAccessParameter<double>* logF0,
                                                                   uint64_t framePeriod, uint64_t samplingFrequency)
    : CachedSampleFeatures(logF0, "BasicNeuralVocoder::SampleFeatureGenerator", framePeriod * kFeatures),
      framePeriod_(framePeriod),
      phaseStep_(samplingFrequency != 0 ? 2.0 * std::numbers::pi / static_cast<double>(samplingFrequency) : 0.0)
{
    if (logF0 == nullptr)
        throw std::invalid_argument("BasicNeuralVocoder::SampleFeatureGenerator() Null pointer.");
}

void BasicNeuralVocoder::SampleFeatureGenerator::OnReleaseCache()
{
    phase_ = 0.0;
    noise_.Reset();
}

bool BasicNeuralVocoder::SampleFeatureGenerator::Fill(uint64_t frames)
{
    if (!SeekToFrame(Source(), Position()))
        throw SynthesizerException("FrameFeatureGenerator::Seek() Failed to seek lf0 generator.");
    // One frame more than wanted: the pitch glides towards the next frame's.
    const uint64_t wanted = frames + 1;
    logF0Buffer_.resize(wanted);
    VectorParameterWrapper<double> logF0(logF0Buffer_.data(), 1);
    uint64_t got = Source().Read(wanted, logF0);
    // At the end the frames cached so far stay, so that a seek back still finds them.
    if (got == 0)
        return false;
    if (got == wanted)
        --got;
    else
        logF0Buffer_[got] = logF0Buffer_[got - 1];
    if (!SeekToFrame(Source(), Position() + got))
        throw SynthesizerException("FrameFeatureGenerator::Seek() Failed to seek lf0 generator.");

    const uint64_t width = Width();
    double* cache = CacheFor(got);
    for (uint64_t f = 0; f < got; ++f)
    {
        double* sample = cache + f * width;
        const double current = logF0Buffer_[f];
        if (current == kUnsetValue)
        {
            for (uint64_t s = 0; s < framePeriod_; ++s, sample += kFeatures)
            {
                sample[0] = noise_.Next();
                sample[1] = 0.0;
                sample[2] = 0.0;
            }
            continue;
        }
        const double next = logF0Buffer_[f + 1];
        const double f0 = std::exp(current);
        const double slope = next != kUnsetValue ? (std::exp(next) - f0) / static_cast<double>(framePeriod_) : 0.0;
        for (uint64_t s = 0; s < framePeriod_; ++s, sample += kFeatures)
        {
            sample[0] = noise_.Next();
            sample[1] = std::sin(phase_);
            sample[2] = 1.0;
            phase_ += (f0 + static_cast<double>(s) * slope) * phaseStep_;
        }
    }
    SetCached(got);
    return true;
}

BasicNeuralVocoder::BasicNeuralVocoder(const NeuralVocoderModel& model, IRandomAccessParameter<double>* logF0,
                                       IRandomAccessParameter<double>* continuousLogF0,
                                       IRandomAccessParameter<double>* mgc, IRandomAccessParameter<double>* bap,
                                       IRandomAccessParameter<double>* alpha, IRandomAccessParameter<double>* latent,
                                       uint64_t mgcDimension, uint64_t bapDimension, uint64_t latentDimension)
    : NeuralVocoderRunner(model, "BasicNeuralVocoder", frameFeatures_, sampleFeatures_, sampleFeatures_),
      frameFeatures_(logF0, continuousLogF0, mgc, bap, alpha, latent, mgcDimension, bapDimension, latentDimension),
      sampleFeatures_(logF0, model.GetFramePeriod(), model.GetSamplingFrequency())
{
}

} // namespace hvsinger2

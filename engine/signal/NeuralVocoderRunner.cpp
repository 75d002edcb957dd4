#include "engine/signal/NeuralVocoderRunner.h"

#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/stages/VectorParameterWrapper.h"

#include <algorithm>
#include <span>

namespace hvsinger2
{
namespace
{

// Both stages report generator seeks under one name, as the voices' logs have always shown them.
constexpr const char* kFrameSeekFailed = "ExcitationPrenet::Read() Failed to seek frame feature generator.";
constexpr const char* kSampleSeekFailed = "ExcitationPrenet::Read() Failed to seek sample feature generator.";

void ToFloats(const std::vector<double>& from, std::vector<float>& to)
{
    std::transform(from.begin(), from.end(), to.begin(), [](double v) { return static_cast<float>(v); });
}

} // namespace

NeuralVocoderRunner::NeuralVocoderRunner(const NeuralVocoderModel& model, const char* className,
                                         IRandomAccessParameter<double>& frameFeatures,
                                         IRandomAccessParameter<double>& sampleFeatures,
                                         IParameterCacheReleaser& sampleFeatureCache)
    : FrameCachedParameter(className), model_(model), frameFeatures_(frameFeatures), sampleFeatures_(sampleFeatures),
      sampleFeatureCache_(sampleFeatureCache), failedRun_(std::string(className) + "::Read() Failed to run DNN.")
{
}

bool NeuralVocoderRunner::Open(const ILabel& labels)
{
    OpenCache(labels);
    return frameFeatures_.Open(labels) && sampleFeatures_.Open(labels);
}

void NeuralVocoderRunner::Close()
{
    sampleFeatures_.Close();
    frameFeatures_.Close();
    CloseCache();
}

void NeuralVocoderRunner::ReleaseCache()
{
    sampleFeatureCache_.ReleaseCache();
    ClearCache();
    continuation_ = false;
    // Capacity is kept; the next read makes the state zeros again.
    recurrent_.clear();
}

uint64_t NeuralVocoderRunner::Read(uint64_t count, IParameters<double>& out)
{
    const uint64_t period = model_.GetFramePeriod();
    CheckRead(count, out, period);
    if (count == 0)
        return 0;

    frameBuffer_.resize(model_.GetFrameFeatureCount());
    frameFloats_.resize(frameBuffer_.size());
    sampleBuffer_.resize(model_.GetSampleFeatureCount());
    sampleFloats_.resize(sampleBuffer_.size());
    recurrent_.resize(model_.GetRecurrentFeatureDimension(), 0.0f);
    output_.resize(model_.GetOutputCount());
    CachedValues().resize(output_.size());

    const uint64_t start = Position();
    try
    {
        return Serve(count, out, period, [this](uint64_t) { return RunSegment(); });
    }
    catch (...)
    {
        // A failed read leaves the position where it was; what was cached is no longer in step with it.
        RestorePosition(start);
        ReleaseCache();
        throw;
    }
}

void NeuralVocoderRunner::SeekGenerators(uint64_t frame)
{
    if (!SeekToFrame(frameFeatures_, frame))
        throw SynthesizerException(kFrameSeekFailed);
    if (!SeekToFrame(sampleFeatures_, frame))
        throw SynthesizerException(kSampleSeekFailed);
}

bool NeuralVocoderRunner::RunSegment()
{
    const uint64_t position = Position();
    const uint64_t segment = model_.GetSegmentLength();
    const uint64_t left = model_.GetLeftMarginLength();
    const uint64_t right = model_.GetRightMarginLength();
    const uint64_t frameWidth = model_.GetFrameFeatureDimension();
    const uint64_t sampleWidth = model_.GetFramePeriod() * model_.GetSampleFeatureDimension();

    // At the start of the material the left context is short by padLeft frames.
    const uint64_t context = std::min(position, left);
    const uint64_t padLeft = left - context;
    const uint64_t wanted = segment - padLeft;

    if (!SeekToFrame(frameFeatures_, position - context))
        throw SynthesizerException(kFrameSeekFailed);
    VectorParameterWrapper<double> frames(frameBuffer_.data() + padLeft * frameWidth, frameWidth);
    uint64_t got = frameFeatures_.Read(wanted, frames);
    if (got <= context)
        return false;
    auto frameRow = [this, frameWidth](uint64_t row)
    { return frameBuffer_.begin() + static_cast<std::ptrdiff_t>(row * frameWidth); };
    for (uint64_t row = 0; row < padLeft; ++row)
        std::copy(frameRow(padLeft), frameRow(padLeft + 1), frameRow(row));
    for (uint64_t row = padLeft + got; row < segment; ++row)
        std::copy(frameRow(padLeft + got - 1), frameRow(padLeft + got), frameRow(row));
    ToFloats(frameBuffer_, frameFloats_);

    if (model_.GetSampleFeatureDimension() != 0)
    {
        if (!SeekToFrame(sampleFeatures_, position - context))
            throw SynthesizerException(kSampleSeekFailed);
        VectorParameterWrapper<double> samples(sampleBuffer_.data() + padLeft * sampleWidth, sampleWidth);
        const uint64_t gotSamples = sampleFeatures_.Read(wanted, samples);
        if (gotSamples <= context)
            return false;
        std::fill(sampleBuffer_.begin(), sampleBuffer_.begin() + static_cast<std::ptrdiff_t>(padLeft * sampleWidth),
                  0.0);
        std::fill(sampleBuffer_.begin() + static_cast<std::ptrdiff_t>((padLeft + gotSamples) * sampleWidth),
                  sampleBuffer_.end(), 0.0);
        ToFloats(sampleBuffer_, sampleFloats_);
        got = std::min(got, gotSamples);
    }

    // Frames past the real material are not produced, even where the right margin was filled up.
    const uint64_t padEnd = segment - got - padLeft;
    const uint64_t produced = got - (right - std::min(padEnd, right)) - context;
    SeekGenerators(position + produced);

    ClearCache();
    const StatusCode status = model_.Run(continuation_ ? 1 : 0, frameFloats_, sampleFloats_, recurrent_, output_);
    if (!status.IsSuccess())
        throw SynthesizerException(failedRun_);
    const uint64_t samples = produced * model_.GetFramePeriod();
    std::copy(output_.begin(), output_.begin() + static_cast<std::ptrdiff_t>(samples), CachedValues().begin());
    SetCached(produced);
    continuation_ = true;
    return true;
}

} // namespace hvsinger2

#include "engine/voice/SynthesizerEntity.h"

#include "engine/stages/SeekPosition.h"
#include "engine/stages/StageSeek.h"
#include "engine/stages/VectorParameterWrapper.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace hvsinger2
{

namespace
{

constexpr uint64_t kNoEnd = std::numeric_limits<uint64_t>::max();
// A look at a longer window probes it frame by frame instead of holding it.
constexpr uint64_t kMostHeldFrames = 256;

// rate x seconds + 0.5, truncated; times beyond what 64 bits hold are no end at all.
uint64_t SampleAt(uint64_t rate, double seconds)
{
    const double sample = static_cast<double>(rate) * seconds + 0.5;
    constexpr double kTwoTo64 = 18446744073709551616.0;
    return sample < kTwoTo64 ? static_cast<uint64_t>(sample) : kNoEnd;
}

} // namespace

void SynthesizerEntity::Condition::SetBeginTime(double seconds)
{
    if (!(seconds >= 0.0))
        throw std::invalid_argument("SynthesizerEntity::SetBeginTime() Given time has to be plus.");
    beginTime_ = seconds;
}

void SynthesizerEntity::Condition::SetEndTime(double seconds)
{
    if (!(seconds >= 0.0))
        throw std::invalid_argument("SynthesizerEntity::SetEndTime() Given time has to be plus.");
    endTime_ = seconds;
}

StatusCode SynthesizerEntity::Initialize(ISynthesizerCreator& creator, const Configuration& settings)
{
    Reset();
    std::unique_ptr<ISynthesizer> synthesizer = creator.CreateSynthesizer(settings);
    if (!synthesizer)
        return StatusCode(StatusCode::kFailure);
    auto converter = std::make_unique<SampleFrameConverter>(*synthesizer);
    auto resampler = std::make_unique<SynthesizerResampler>(*converter);
    const StatusCode status = resampler->Initialize(converter->GetSamplingFrequency());
    // A synthesizer whose output cannot be read is not kept.
    if (!status.IsSuccess())
        return status;
    synthesizer_ = std::move(synthesizer);
    converter_ = std::move(converter);
    resampler_ = std::move(resampler);
    return status;
}

void SynthesizerEntity::Reset()
{
    resampler_.reset();
    converter_.reset();
    synthesizer_.reset();
}

ISynthesizer& SynthesizerEntity::Synthesizer()
{
    if (!synthesizer_)
        throw std::logic_error("Synthesizer is not initialized.");
    return *synthesizer_;
}

uint64_t SynthesizerEntity::GetSamplingFrequency()
{
    if (!resampler_)
        throw std::logic_error("Resampler is not initialized.");
    return resampler_->GetSamplingFrequency();
}

SynthesizerEntity::Outcome SynthesizerEntity::Synthesize(const Condition& condition, INotifier& notifier)
{
    ISynthesizer& synthesizer = Synthesizer();
    const uint64_t rate = GetSamplingFrequency();
    uint64_t first = condition.GetBeginTime() >= 0.0 ? SampleAt(rate, condition.GetBeginTime()) : 0;
    uint64_t end = condition.GetEndTime() >= 0.0 ? SampleAt(rate, condition.GetEndTime()) : kNoEnd;
    synthesizer.SetPrefetchEnabled(condition.prefetch);
    uint64_t length = resampler_->GetBlockSize();
    if (synthesizer.IsBlockAligned() && length > 0)
    {
        first -= first % length;
        end -= end % length;
    }
    // The synthesizer seeks by frame with a signed 32-bit index: a first sample whose frame lies past
    // it cannot be reached, like any other failed seek, whatever the begin time.
    const uint64_t framePeriod = synthesizer.GetFramePeriod();
    const uint64_t synthesisRate = synthesizer.GetSamplingFrequency();
    const bool beyondFrames = framePeriod > 0 && rate > 0 &&
                              static_cast<long double>(first) * synthesisRate / rate / framePeriod >= 2147483648.0L;
    if (beyondFrames || first > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ||
        resampler_->Seek(static_cast<int64_t>(first), FROM_BEGIN) != first)
        return Outcome::SeekFailed;

    uint64_t position = first;
    uint64_t excitationUsed = 0;
    block_.clear();
    while (position < end)
    {
        const uint64_t count = std::min(end - position, length);
        block_.resize(count);
        uint64_t given = 0;
        if (condition.givenExcitation)
        {
            const std::vector<double>& excitation = *condition.givenExcitation;
            given = std::min(end - first - excitationUsed, length);
            for (uint64_t i = 0; i < count; ++i)
            {
                const uint64_t at = excitationUsed + i;
                block_[i] = at < excitation.size() ? excitation[at] : 0.0;
            }
        }
        const uint64_t read = resampler_->Read(count, block_.data(), given);
        if (read == 0)
            break;
        block_.resize(read);
        excitationUsed += given;
        length = notifier.NotifySamples(block_);
        if (length == 0)
            return Outcome::Stopped;
        if (read != count)
        {
            // One sample short is the resampler's rounding; anything shorter is the end of the score.
            if (read + 1 == count)
                ++length;
            else
                break;
        }
        position += read;
    }
    return Outcome::Finished;
}

bool SynthesizerEntity::IsRangeReady(const Condition& condition)
{
    ISynthesizer& synthesizer = Synthesizer();
    if (synthesizer.IsBlockAligned() || synthesizer.UsesGivenExcitation())
        return true;
    const uint64_t rate = GetSamplingFrequency();
    const uint64_t framePeriod = synthesizer.GetFramePeriod();
    const uint64_t synthesisRate = synthesizer.GetSamplingFrequency();
    if (rate == 0 || framePeriod == 0 || condition.GetEndTime() < 0.0)
        return true;
    const uint64_t first = condition.GetBeginTime() >= 0.0 ? SampleAt(synthesisRate, condition.GetBeginTime()) : 0;
    const uint64_t end = SampleAt(synthesisRate, condition.GetEndTime());
    if (end == kNoEnd || end <= first)
        return true;
    // The resampler reads ahead of its output by its delay, well under two frames; after a jump it
    // reads from its seek lead before the window.
    const uint64_t lead = resampler_->GetSeekLead();
    const uint64_t firstFrame = first / framePeriod;
    const uint64_t probeFrame = (first > lead ? first - lead : 0) / framePeriod;
    const uint64_t endFrame = end / framePeriod + 3;
    if (endFrame > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        return true;
    // A read that goes on where the last one ended asks only for the frames after those the
    // converter has, and keeps what it finds ready for the read: a look that sang and sought back
    // would leave the read sung as after a jump.
    const uint64_t outputFirst = condition.GetBeginTime() >= 0.0 ? SampleAt(rate, condition.GetBeginTime()) : 0;
    if (resampler_->GetPosition() == outputFirst && endFrame <= firstFrame + kMostHeldFrames)
        return converter_->HoldReadyFrames(endFrame);
    const int64_t resume = synthesizer.GetPosition();
    bool ready = true;
    if (synthesizer.SeekToLook(probeFrame, true))
    {
        probe_.resize(framePeriod);
        VectorParameterWrapper<double> row(probe_.data(), framePeriod);
        for (uint64_t frame = probeFrame; frame < endFrame; ++frame)
        {
            Availability availability = Availability::kDelivered;
            if (synthesizer.ReadAvailable(1, row, availability) == 1)
                continue;
            ready = availability == Availability::kEnded;
            break;
        }
    }
    if (resume >= 0)
        synthesizer.SeekToLook(static_cast<uint64_t>(resume), false);
    return ready;
}

bool SynthesizerEntity::Open(const ILabelWithTime& labels)
{
    Synthesizer();
    return resampler_->Open(labels);
}

bool SynthesizerEntity::SetSamplingFrequency(uint64_t rate)
{
    DropHeldFrames();
    if (Synthesizer().IsBlockAligned())
        return false;
    return resampler_->SetSamplingFrequency(rate);
}

bool SynthesizerEntity::GetTimingParameter(int32_t index, std::vector<double>& values)
{
    return Synthesizer().GetTimingParameter(index, values);
}

bool SynthesizerEntity::SetTimingParameter(int32_t index, const std::vector<double>& values)
{
    DropHeldFrames();
    return Synthesizer().SetTimingParameter(index, &values);
}

bool SynthesizerEntity::UnsetTimingParameter(int32_t index)
{
    DropHeldFrames();
    return Synthesizer().UnsetTimingParameter(index);
}

bool SynthesizerEntity::GetDurationParameter(int32_t index, std::vector<double>& values)
{
    return Synthesizer().GetDurationParameter(index, values);
}

bool SynthesizerEntity::SetDurationParameter(int32_t index, const std::vector<double>& values)
{
    DropHeldFrames();
    return Synthesizer().SetDurationParameter(index, &values);
}

bool SynthesizerEntity::UnsetDurationParameter(int32_t index)
{
    DropHeldFrames();
    return Synthesizer().UnsetDurationParameter(index);
}

bool SynthesizerEntity::GetFrameParameter(int32_t index, std::vector<double>& values, double begin, double end,
                                          bool complete)
{
    return Synthesizer().GetFrameParameter(index, values, begin, end, complete);
}

bool SynthesizerEntity::SetFrameParameter(int32_t index, const std::vector<double>& values)
{
    DropHeldFrames();
    return Synthesizer().SetFrameParameter(index, &values);
}

bool SynthesizerEntity::UnsetFrameParameter(int32_t index)
{
    DropHeldFrames();
    return Synthesizer().UnsetFrameParameter(index);
}

bool SynthesizerEntity::SetGlobalParameter(int32_t index, double value)
{
    DropHeldFrames();
    return Synthesizer().SetGlobalParameter(index, value);
}

double SynthesizerEntity::GetGlobalParameter(int32_t index)
{
    return Synthesizer().GetGlobalParameter(index);
}

bool SynthesizerEntity::SetVocoderParameter(int32_t index, double value)
{
    DropHeldFrames();
    return Synthesizer().SetVocoderParameter(index, value);
}

bool SynthesizerEntity::SetGlobalInterpolationRatio(const std::vector<double>& ratios, bool second)
{
    DropHeldFrames();
    return second ? Synthesizer().SetTimbreInterpolationRatio(ratios)
                  : Synthesizer().SetGlobalInterpolationRatio(ratios);
}

void SynthesizerEntity::DropHeldFrames()
{
    if (converter_)
        converter_->DropHeldFrames();
}

const std::vector<double>& SynthesizerEntity::GetGlobalInterpolationRatio(bool second)
{
    return second ? Synthesizer().GetTimbreInterpolationRatio() : Synthesizer().GetGlobalInterpolationRatio();
}

} // namespace hvsinger2

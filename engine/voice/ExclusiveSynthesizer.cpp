#include "engine/voice/ExclusiveSynthesizer.h"

#include "engine/foundation/Configuration.h"
#include "engine/voice/SynthesisProcess.h"
#include "engine/voicebase/ResultCode.h"
#include "engine/voicebase/SynthesisConfiguration.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace hvsinger2
{

namespace
{

// A NaN or an infinity in any setting would make every later sample NaN.
bool AllFinite(const std::vector<double>& values)
{
    return std::all_of(values.begin(), values.end(), [](double value) { return std::isfinite(value); });
}

} // namespace

std::unique_ptr<ISynthesisNotifier> ExclusiveSynthesizer::ICondition::ApplyTo(SynthesisCondition& target) const
{
    // A reused target starts over from a new one's span.
    target.timeSpan = SynthesizerEntity::Condition();
    target.timeSpan.prefetch = !GetNoPrefetch();
    const SynthesizerEntity::Condition& span = GetCondition();
    if (span.GetBeginTime() >= 0.0)
        target.timeSpan.SetBeginTime(span.GetBeginTime());
    if (span.GetEndTime() >= 0.0)
        target.timeSpan.SetEndTime(span.GetEndTime());
    SynthesisCondition::NotifierManager& manager = target.notifierManager;
    if (std::vector<double>* buffer = GetWaveformBuffer())
        manager.SetWaveformBuffer(buffer);
    else
        manager.ResetWaveformBuffer();
    target.timeSpan.givenExcitation = GetGivenExcitation();
    if (!GetSavingFilePath().empty())
        manager.SetSavingFile(GetSavingFilePath(), GetSavingFormat());
    else
        manager.ResetSavingFile();
    manager.SetVolume(GetVolume());
    std::unique_ptr<ISynthesisNotifier> notifier = CreateNotifier();
    if (notifier)
        manager.SetUserNotifier(notifier.get());
    else
        manager.ResetUserNotifier();
    return notifier;
}

ExclusiveSynthesizer::~ExclusiveSynthesizer()
{
    Shutdown();
    entity_.Reset();
}

template <typename Operation>
int64_t ExclusiveSynthesizer::Exclusively(Operation&& operation) noexcept
{
    return CallMappingExceptions(
        [&]() -> int64_t
        {
            std::unique_lock<std::mutex> lock(GetMutex());
            WaitUntilIdle(lock);
            return operation();
        });
}

int64_t ExclusiveSynthesizer::Initialize(ISynthesizerCreator& creator, bool useGivenExcitation)
{
    return Exclusively(
        [&]() -> int64_t
        {
            creator_ = nullptr;
            Configuration settings;
            SetDefaultSynthesizerSettings(settings);
            if (useGivenExcitation)
                settings.Set("SYNTHESIZER_USE_GIVEN_EXCITATION", "on");
            const int64_t result = ConvertStatusCode(entity_.Initialize(creator, settings));
            if (result == kResultSuccess)
                creator_ = &creator;
            return result;
        });
}

int64_t ExclusiveSynthesizer::Finalize()
{
    return Exclusively(
        [&]() -> int64_t
        {
            entity_.Reset();
            creator_ = nullptr;
            return kResultSuccess;
        });
}

ISynthesizerCreator* ExclusiveSynthesizer::GetCreator()
{
    std::lock_guard<std::mutex> lock(GetMutex());
    return creator_;
}

int64_t ExclusiveSynthesizer::SetSamplingFrequency(uint64_t rate)
{
    return Exclusively([&] { return entity_.SetSamplingFrequency(rate) ? kResultSuccess : kResultInvalidArgument; });
}

int64_t ExclusiveSynthesizer::SetScore(const ILabelWithTime& labels)
{
    return Exclusively([&] { return entity_.Open(labels) ? kResultSuccess : kResultInvalidArgument; });
}

int64_t ExclusiveSynthesizer::GetParameter(uint64_t kind, std::vector<double>& values, double begin, double end,
                                           bool flag)
{
    const auto [group, index] = ConvertParameterKind(kind);
    return Exclusively(
        [&, group = group, index = index]() -> int64_t
        {
            bool read = false;
            switch (group)
            {
            case kParameterGroupTiming:
            case kParameterGroupDuration:
                if (begin != kWholeRange || end != kWholeRange)
                    return kResultInvalidArgument;
                read = group == kParameterGroupTiming ? entity_.GetTimingParameter(index, values)
                                                      : entity_.GetDurationParameter(index, values);
                break;
            case kParameterGroupFrame:
                read = entity_.GetFrameParameter(index, values, begin, end, flag);
                break;
            default:
                return kResultInvalidArgument;
            }
            return read ? kResultSuccess : kResultFailure;
        });
}

int64_t ExclusiveSynthesizer::SetParameter(uint64_t kind, const std::vector<double>& values)
{
    const auto [group, index] = ConvertParameterKind(kind);
    return Exclusively(
        [&, group = group, index = index]() -> int64_t
        {
            if (!AllFinite(values))
                return kResultInvalidArgument;
            bool accepted = false;
            switch (group)
            {
            case kParameterGroupTiming:
                accepted = entity_.SetTimingParameter(index, values);
                break;
            case kParameterGroupDuration:
                accepted = entity_.SetDurationParameter(index, values);
                break;
            case kParameterGroupFrame:
                accepted = entity_.SetFrameParameter(index, values);
                break;
            default:
                return kResultInvalidArgument;
            }
            return accepted ? kResultSuccess : kResultInvalidArgument;
        });
}

int64_t ExclusiveSynthesizer::UnsetParameter(uint64_t kind)
{
    const auto [group, index] = ConvertParameterKind(kind);
    return Exclusively(
        [&, group = group, index = index]() -> int64_t
        {
            bool done = false;
            switch (group)
            {
            case kParameterGroupTiming:
                done = entity_.UnsetTimingParameter(index);
                break;
            case kParameterGroupDuration:
                done = entity_.UnsetDurationParameter(index);
                break;
            case kParameterGroupFrame:
                done = entity_.UnsetFrameParameter(index);
                break;
            default:
                return kResultInvalidArgument;
            }
            return done ? kResultSuccess : kResultFailure;
        });
}

int64_t ExclusiveSynthesizer::SetGlobalParameter(int32_t index, double value)
{
    if (std::isnan(value) || (index != kAlpha && !std::isfinite(value)))
        return Exclusively([] { return kResultInvalidArgument; });
    if (index == kAlpha)
        value = std::clamp(value, -1.0, 1.0);
    return Exclusively([&]
                       { return entity_.SetGlobalParameter(index, value) ? kResultSuccess : kResultInvalidArgument; });
}

double ExclusiveSynthesizer::GetGlobalParameter(int32_t index)
{
    // Waits like every other call, so that no getter reads while the worker synthesises.
    std::unique_lock<std::mutex> lock(GetMutex());
    WaitUntilIdle(lock);
    return entity_.GetGlobalParameter(index);
}

int64_t ExclusiveSynthesizer::SetVocoderLogF0Shift(double shift)
{
    if (!std::isfinite(shift))
        return Exclusively([] { return kResultInvalidArgument; });
    return Exclusively(
        [&]
        { return entity_.SetVocoderParameter(kVocoderLogF0Shift, shift) ? kResultSuccess : kResultInvalidArgument; });
}

int64_t ExclusiveSynthesizer::SetGlobalInterpolationRatio(const std::vector<double>& ratios, bool second)
{
    if (!AllFinite(ratios))
        return Exclusively([] { return kResultInvalidArgument; });
    return Exclusively(
        [&] { return entity_.SetGlobalInterpolationRatio(ratios, second) ? kResultSuccess : kResultFailure; });
}

int64_t ExclusiveSynthesizer::GetGlobalInterpolationRatio(std::vector<double>& ratios, bool second)
{
    return Exclusively(
        [&]
        {
            ratios = entity_.GetGlobalInterpolationRatio(second);
            return kResultSuccess;
        });
}

int64_t ExclusiveSynthesizer::Synthesize(const ICondition& condition, bool asynchronous)
{
    return CallMappingExceptions(
        [&]() -> int64_t
        {
            std::unique_lock<std::mutex> lock(GetMutex());
            WaitUntilIdle(lock);
            if (asynchronous)
            {
                Post(std::make_unique<SynthesisProcess>(entity_, condition, nullptr));
                return kResultSuccess;
            }
            SimpleNotifier result;
            {
                SynthesisProcess process(entity_, condition, &result, synchronousCondition_);
                process.Run();
            }
            return ConvertStatusCode(result.GetStatus());
        });
}

int64_t ExclusiveSynthesizer::SynthesizeIfReady(const ICondition& condition, bool& ready)
{
    ready = false;
    if (std::vector<double>* buffer = condition.GetWaveformBuffer())
        buffer->clear();
    return CallMappingExceptions(
        [&]() -> int64_t
        {
            std::unique_lock<std::mutex> lock(GetMutex(), std::try_to_lock);
            if (!lock.owns_lock() || HasPendingProcess())
                return kResultSuccess;
            // Without a synthesizer the run below fails as Synthesize would.
            if (entity_.IsInitialized() && !entity_.IsRangeReady(condition.GetCondition()))
                return kResultSuccess;
            ready = true;
            SimpleNotifier result;
            {
                SynthesisProcess process(entity_, condition, &result, synchronousCondition_);
                process.Run();
            }
            return ConvertStatusCode(result.GetStatus());
        });
}

} // namespace hvsinger2

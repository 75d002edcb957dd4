#include "engine/voice/SynthesisCondition.h"

#include <algorithm>
#include <cmath>

namespace hvsinger2
{

void SynthesisCondition::NotifierManager::SetSavingFile(const std::string& path, uint64_t format)
{
    saving_.reset();
    switch (format)
    {
    case kFormat16Bit:
        saving_ = std::make_unique<SavingNotifier>(path);
        break;
    case kFormat24Bit:
        saving_ = std::make_unique<SavingNotifier24>(path);
        break;
    case kFormatFloat:
        saving_ = std::make_unique<SavingNotifier32>(path);
        break;
    default:
        saving_ = std::make_unique<InvalidSavingNotifier>();
        break;
    }
}

void SynthesisCondition::NotifierManager::SetWaveformBuffer(std::vector<double>* buffer)
{
    buffer_.emplace(buffer);
}

void SynthesisCondition::NotifierManager::SetVolume(double decibels)
{
    const double clamped = std::clamp(decibels, -1000.0, 100.0);
    gain_ = std::exp(clamped * std::log(10.0) / 20.0);
}

void SynthesisCondition::NotifierManager::NotifyBegin(uint64_t samplingFrequency)
{
    if (user_)
        user_->NotifyBegin(samplingFrequency);
    if (saving_)
        saving_->NotifyBegin(samplingFrequency);
    if (buffer_)
        buffer_->NotifyBegin(samplingFrequency);
}

uint64_t SynthesisCondition::NotifierManager::NotifySamples(const std::vector<double>& samples)
{
    const std::vector<double>* block = &samples;
    // A NaN gain is not 1 either.
    if (!(gain_ == 1.0))
    {
        scaled_.resize(samples.size());
        std::transform(samples.begin(), samples.end(), scaled_.begin(), [this](double x) { return x * gain_; });
        block = &scaled_;
    }
    struct EmptyOnExit
    {
        std::vector<double>& scaled;
        ~EmptyOnExit() { scaled.clear(); }
    } emptyOnExit{scaled_};
    if (saving_)
        saving_->NotifySamples(*block);
    if (buffer_)
        buffer_->NotifySamples(*block);
    return user_ ? user_->NotifySamples(*block) : block->size();
}

StatusCode SynthesisCondition::NotifierManager::Finish(const StatusCode& status) noexcept
{
    StatusCode final = status;
    if (saving_)
    {
        bool saved = false;
        try
        {
            saved = saving_->Complete(status);
        }
        catch (...)
        {
        }
        if (!saved && status.IsSuccess())
            final = StatusCode(StatusCode::kStreamError);
    }
    for (ISynthesisNotifier* receiver : {static_cast<ISynthesisNotifier*>(buffer_ ? &*buffer_ : nullptr), user_})
    {
        if (!receiver)
            continue;
        try
        {
            receiver->NotifyEnd(final);
        }
        catch (...)
        {
        }
    }
    return final;
}

} // namespace hvsinger2

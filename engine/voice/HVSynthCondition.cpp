#include "engine/voice/HVSynthCondition.h"

#include "engine/voice/HVSynthConditionImpl.h"

namespace hvsinger2
{

HVSynthCondition::HVSynthCondition() : impl_(std::make_unique<HVSynthConditionImpl>()) {}

HVSynthCondition::~HVSynthCondition() = default;

void HVSynthCondition::SetBeginTime(double seconds)
{
    impl_->condition.GetTimeSpan().SetBeginTime(seconds);
}

void HVSynthCondition::SetEndTime(double seconds)
{
    impl_->condition.GetTimeSpan().SetEndTime(seconds);
}

void HVSynthCondition::SetNoPrefetch()
{
    impl_->condition.SetNoPrefetch();
}

void HVSynthCondition::SetWaveformBuffer(std::vector<double>* buffer)
{
    impl_->condition.SetWaveformBuffer(buffer);
}

void HVSynthCondition::SetGivenExcitation(const std::vector<double>* excitation)
{
    impl_->condition.SetGivenExcitation(excitation);
}

void HVSynthCondition::SetSavingFile(const std::string& path, uint64_t format)
{
    impl_->condition.SetSavingFile(path, format);
}

void HVSynthCondition::SetNotifier(IHVNotifier* notifier)
{
    impl_->condition.SetNotifier(notifier);
}

void HVSynthCondition::Reset()
{
    impl_->condition.Reset();
}

} // namespace hvsinger2

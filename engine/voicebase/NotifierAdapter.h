#pragma once
// Hands a run's notifications to the caller's IHVNotifier, with the status as a result code.

#include "engine/voicebase/IHVNotifier.h"
#include "engine/voicebase/SynthesisNotifier.h"

namespace hvsinger2
{

class NotifierAdapter : public ISynthesisNotifier
{
public:
    // `target` is not owned and must outlive the adapter.
    explicit NotifierAdapter(IHVNotifier* target) : target_(target) {}

    void NotifyBegin(uint64_t samplingFrequency) override { target_->NotifyBegin(samplingFrequency); }
    uint64_t NotifySamples(const std::vector<double>& samples) override { return target_->NotifySamples(samples); }
    void NotifyEnd(const StatusCode& status) override;

private:
    IHVNotifier* target_;
};

} // namespace hvsinger2

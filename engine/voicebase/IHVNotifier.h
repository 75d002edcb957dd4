#pragma once
// The caller's view of one synthesis run. The engine never owns a notifier.

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class IHVNotifier
{
public:
    virtual ~IHVNotifier() = default;
    // The output sampling frequency in hertz.
    virtual void NotifyBegin(uint64_t samplingFrequency) = 0;
    // One block of mono samples on a 16-bit scale; returns how many samples the next block should
    // hold, 0 to stop the run.
    virtual uint64_t NotifySamples(const std::vector<double>& samples) = 0;
    // The run's result code.
    virtual void NotifyEnd(int64_t result) = 0;
};

} // namespace hvsinger2

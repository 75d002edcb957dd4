#pragma once
// The receivers of a synthesis run's events inside the engine: its start with the sampling
// frequency, each block of samples, its end with a status.

#include <cstdint>
#include <vector>

#include "engine/score/StatusCode.h"

namespace hvsinger2
{

class ISynthesisBeginEndNotifier
{
public:
    virtual ~ISynthesisBeginEndNotifier() = default;
    virtual void NotifyBegin(uint64_t samplingFrequency) = 0;
    virtual void NotifyEnd(const StatusCode& status) = 0;
};

class ISynthesisNotifier : public ISynthesisBeginEndNotifier
{
public:
    // Returns the number of samples wanted in the next block; 0 asks the run to stop.
    virtual uint64_t NotifySamples(const std::vector<double>& samples) = 0;
};

} // namespace hvsinger2

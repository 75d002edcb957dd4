#pragma once
// The timing generator a synthesizer holds: it builds and owns the whole timing chain of one voice
// and answers the acoustic side's timing questions, and it carries the user's timing controls
// (speed, timing tune, fixed state ends).

#include "engine/score/StatusCode.h"
#include "engine/stages/IParameterCache.h"
#include "engine/stages/ITimingInfoGetter.h"
#include "engine/voicebase/SynthesisConfiguration.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class IAdvancedTimingGenerator : public ITimingGenerator, public IParameterCacheReleaser
{
public:
    virtual StatusCode Construct(const SynthesisConfiguration& configuration) = 0;
    virtual void SetSpeed(double speed) = 0;
    virtual double GetSpeed() = 0;
    virtual bool SetTimingTune(double tune) = 0;
    virtual double GetTimingTune() = 0;
    // User-fixed state end frames by state position (phoneme x N + state); all bits set: not fixed.
    virtual bool GetTimingParameters(std::vector<uint64_t>& out) = 0;
    virtual bool IsTimingParametersChanged(const std::vector<uint64_t>& timings) = 0;
    virtual bool SetTimingParameters(const std::vector<uint64_t>& timings) = 0;
    virtual void UnsetTimingParameters() = 0;

    // A new score keeps the duration network's rows of the labels it did not change: while held,
    // releasing and closing keep them; ReleaseModelRows then forgets the rows of every phoneme not
    // marked unchanged (and those past the list). A generator without such a cache keeps nothing.
    virtual void HoldModelCache(bool /*held*/) {}
    virtual void ReleaseModelRows(const std::vector<bool>& /*unchanged*/) {}
};

} // namespace hvsinger2

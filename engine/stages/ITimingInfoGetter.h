#pragma once
// What a stage asks to learn where a frame lies in the phoneme and state structure, and the timing
// generator that answers it for an opened label sequence.

#include "engine/score/TimingInfo.h"
#include "engine/stages/IRandomAccessParameter.h"

#include <cstdint>

namespace hvsinger2
{

class ITimingInfoGetter
{
public:
    using TimingInfo = hvsinger2::TimingInfo;

    virtual ~ITimingInfoGetter() = default;
    // Never null: a frame without timing gets the empty record. The record stays valid until the
    // getter is closed, released or destroyed.
    virtual const TimingInfo* GetTimingInfo(uint64_t frame) = 0;
    // Frames of one state.
    virtual uint64_t GetPdfDuration(uint64_t phoneme, uint64_t state) = 0;

    // All zeros, never written: what getters hand out for frames they cannot describe.
    static const TimingInfo* GetEmptyTimingInfo() { return &kEmptyTimingInfo; }

private:
    static inline const TimingInfo kEmptyTimingInfo{};
};

class ITimingGenerator : public IParameterOpener, public ITimingInfoGetter
{
};

} // namespace hvsinger2

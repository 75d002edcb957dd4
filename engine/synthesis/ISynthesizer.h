#pragma once
// What the engine's synthesizer holder drives: open on labels, pull rows of samples through the
// reader face, and read or override the parameters the user edits. One thread at a time.
//
// Parameter types: 1 style ratios (timing and frames), 2 phoneme durations, 3 "ALPHA", 4 "C0",
// 5 "LF0", 6 and 7 "VIB" (amplitude, frequency), 13 "HUSKY", 14 "PITCH_TUNE"; 4 and 5 are also the
// per-state values of durations; 8 to 12 and 15 to 21 are read-only curves. Vectors use
// kNoOverrideValue for "no user value here" and kUnsetValue for "no value".

#include "engine/analysis/AnalyzedLabel.h"
#include "engine/stages/IAvailableParameterReader.h"
#include "engine/stages/IRandomAccessParameter.h"
#include "engine/stages/StageSeek.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class ISynthesizer : public IRandomAccessParameter<double>
{
public:
    using IRandomAccessParameterReader<double>::Read;

    virtual void ReleaseCache() = 0;
    virtual bool UsesGivenExcitation() = 0;
    // Filters `count` caller-supplied samples of frame `frame` in place, from `first` within it.
    virtual uint64_t Read(uint64_t frame, uint64_t first, uint64_t count, double* samples) = 0;
    // Times in frames.
    virtual const AnalyzedLabel& GetLabel() = 0;
    virtual bool SetPrefetchEnabled(bool enabled) = 0;
    // The reader face's read that never waits (audio thread): rows from the position that are ready
    // now. A synthesizer that makes every row on the reading thread has them all ready.
    virtual uint64_t ReadAvailable(uint64_t count, IParameters<double>& rows, Availability& availability)
    {
        const uint64_t got = Read(count, rows);
        availability = got > 0 || count == 0 ? Availability::kDelivered : Availability::kEnded;
        return got;
    }
    // Moves the reader face to `frame` for a look at what ReadAvailable has ready (audio thread),
    // `ahead` on the way to the rows asked for, else on the way back. Unlike a Seek to frame 0 it never
    // starts the synthesis over, so a look neither drops nor waits for what the workers are making.
    virtual bool SeekToLook(uint64_t frame, bool /*ahead*/) { return SeekToFrame(*this, frame); }
    virtual uint64_t GetFramePeriod() = 0;
    virtual uint64_t GetSamplingFrequency() = 0;
    virtual void SetSpeed(double speed) = 0;
    virtual double GetSpeed() = 0;
    virtual void SetTimingTune(double tune) = 0;
    virtual double GetTimingTune() = 0;
    virtual bool SetGlobalInterpolationRatio(const std::vector<double>& ratios) = 0;
    virtual bool SetTimbreInterpolationRatio(const std::vector<double>& ratios) = 0;
    virtual const std::vector<double>& GetGlobalInterpolationRatio() = 0;
    virtual const std::vector<double>& GetTimbreInterpolationRatio() = 0;
    virtual bool SetGlobalParameter(int32_t type, double value) = 0;
    virtual double GetGlobalParameter(int32_t type) = 0;
    virtual bool SetVocoderParameter(int32_t type, double value) = 0;
    virtual double GetVocoderParameter(int32_t type) = 0;
    virtual bool GetTimingParameter(int32_t type, std::vector<double>& out) = 0;
    // Null: no user values.
    virtual bool SetTimingParameter(int32_t type, const std::vector<double>* values) = 0;
    virtual bool UnsetTimingParameter(int32_t type) = 0;
    virtual bool GetDurationParameter(int32_t type, std::vector<double>& out) = 0;
    virtual bool SetDurationParameter(int32_t type, const std::vector<double>* values) = 0;
    virtual bool UnsetDurationParameter(int32_t type) = 0;
    // Seconds; complete = false returns what is already generated and never waits for generation
    // while workers run.
    virtual bool GetFrameParameter(int32_t type, std::vector<double>& out, double begin, double end, bool complete) = 0;
    virtual bool SetFrameParameter(int32_t type, const std::vector<double>* values) = 0;
    virtual bool UnsetFrameParameter(int32_t type) = 0;
    virtual bool IsBlockAligned() = 0;
};

} // namespace hvsinger2

#pragma once
// The content of one song unit of an interchange project: a score, the global voice settings, the
// style interpolation weights and the edited parameter curves. A plain value holder.

#include "engine/voicebase/HVScore.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace hvsynthesisdata
{

class HVSingerDataImpl
{
public:
    // Curves by parameter type 0 to 10 and 12; there is no type 11.
    static constexpr size_t kCurveCount = 12;
    static constexpr size_t kGlobalCount = 8;

    HVSingerDataImpl();
    virtual ~HVSingerDataImpl() = default;

    hvsinger2::HVScore score;
    std::vector<double> interpolationRatio;
    // 0 alpha, 1 and 2 unused, 3 vibrato amplitude, 4 vibrato frequency, 5 huskiness, 6 pitch tune,
    // 7 vocoder log-F0 shift; -2e10 when not given.
    double globals[kGlobalCount];
    std::vector<double> curves[kCurveCount];
};

class HVSingerData
{
public:
    HVSingerData();
    virtual ~HVSingerData();
    HVSingerData(const HVSingerData&) = delete;
    HVSingerData& operator=(const HVSingerData&) = delete;

    // Makes `target` equal to this data; always 0.
    int CopyTo(HVSingerData& target) const;

    // Replaces the held score with a replay of `score`: 0, or the replay's failure code.
    int SetScore(hvsinger2::HVScore& score);
    hvsinger2::HVScore& GetScore();

    // 5 and no change for a type other than 0 to 10 and 12.
    int SetParameter(uint64_t type, const std::vector<double>& values);
    int GetParameter(uint64_t type, std::vector<double>& values) const;

    int SetInterpolationRatio(const std::vector<double>& ratio);
    int GetInterpolationRatio(std::vector<double>& ratio) const;

    int SetGlobalAlpha(double value);
    int SetGlobalVibratoAmplitude(double value);
    int SetGlobalVibratoFrequency(double value);
    int SetGlobalHusky(double value);
    int SetGlobalPitchTune(double value);
    // Natural log of a frequency ratio.
    int SetVocoderLogF0Shift(double value);
    double GetGlobalAlpha() const;
    double GetGlobalVibratoAmplitude() const;
    double GetGlobalVibratoFrequency() const;
    double GetGlobalHusky() const;
    double GetGlobalPitchTune() const;
    double GetVocoderLogF0Shift() const;

private:
    std::unique_ptr<HVSingerDataImpl> impl_;
};

} // namespace hvsynthesisdata

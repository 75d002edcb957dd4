#pragma once
// A synthesizer without a graph for the tests of the output path and the singer: frame f holds the
// samples SampleValue(f x period + i); `frames` frames long after Open. It records the parameter
// calls it receives and answers them with `accept`.

#include "engine/stages/SeekPosition.h"
#include "engine/synthesis/ISynthesizer.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace hvsinger2::test
{

inline double SampleValue(uint64_t sample)
{
    return static_cast<double>(sample % 1000) + 0.25;
}

class FakeSynthesizer : public ISynthesizer
{
public:
    FakeSynthesizer(uint64_t rate = 48000, uint64_t framePeriod = 240) : rate_(rate), framePeriod_(framePeriod) {}

    // Frames of output after Open; by default the end time of the last label in whole frames.
    int64_t framesAfterOpen = -1;
    bool blockAligned = false;
    bool givenExcitation = false;
    bool accept = true;
    bool prefetch = false;
    uint64_t seeks = 0;
    uint64_t reads = 0;
    uint64_t framesRead = 0;
    std::vector<std::string> calls;
    std::map<int32_t, double> globals;
    std::vector<double> ratio{1.0};
    std::vector<double> timbre{1.0};
    std::vector<double> parameterValues{1.0, 2.0};
    bool* destroyed = nullptr;

    ~FakeSynthesizer() override
    {
        if (destroyed)
            *destroyed = true;
    }

    uint64_t Frames() const { return frames_; }
    uint64_t FramePosition() const { return position_; }

    bool Open(const ILabel& labels) override
    {
        calls.push_back("Open");
        if (labels.GetSize() == 0)
            return false;
        const auto* timed = dynamic_cast<const ILabelWithTime*>(&labels);
        const double end = timed ? timed->GetEndTime(labels.GetSize() - 1) : 0.0;
        frames_ =
            framesAfterOpen >= 0
                ? static_cast<uint64_t>(framesAfterOpen)
                : static_cast<uint64_t>(end * static_cast<double>(rate_) / static_cast<double>(framePeriod_) + 0.5);
        position_ = 0;
        return accept;
    }
    void Close() override
    {
        calls.push_back("Close");
        frames_ = 0;
    }
    int64_t Seek(int32_t offset, int32_t origin) override
    {
        ++seeks;
        position_ = ComputeSeekPosition(position_, offset, origin);
        return static_cast<int64_t>(position_);
    }
    int64_t GetPosition() override { return static_cast<int64_t>(position_); }
    uint64_t Read(uint64_t count, IParameters<double>& rows) override
    {
        ++reads;
        uint64_t n = 0;
        for (; n < count && position_ < frames_; ++n, ++position_, ++framesRead)
        {
            double* row = rows.GetVector(n);
            for (uint64_t i = 0; i < rows.GetVectorLength(); ++i)
                row[i] = SampleValue(position_ * rows.GetVectorLength() + i);
        }
        return n;
    }
    void ReleaseCache() override {}
    bool UsesGivenExcitation() override { return givenExcitation; }
    // Sings the excitation doubled, up to the end of the last frame.
    uint64_t Read(uint64_t frameIndex, uint64_t firstSample, uint64_t count, double* buffer) override
    {
        const uint64_t first = frameIndex * framePeriod_ + firstSample;
        const uint64_t end = frames_ * framePeriod_;
        const uint64_t n = first < end ? std::min(count, end - first) : 0;
        for (uint64_t i = 0; i < n; ++i)
            buffer[i] *= 2.0;
        return n;
    }
    const AnalyzedLabel& GetLabel() override { return labels_; }
    bool SetPrefetchEnabled(bool enabled) override
    {
        prefetch = enabled;
        return true;
    }
    uint64_t GetFramePeriod() override { return framePeriod_; }
    uint64_t GetSamplingFrequency() override { return rate_; }
    void SetSpeed(double) override {}
    double GetSpeed() override { return 1.0; }
    void SetTimingTune(double) override {}
    double GetTimingTune() override { return 0.0; }
    bool SetGlobalInterpolationRatio(const std::vector<double>& ratios) override
    {
        calls.push_back("SetGlobalInterpolationRatio");
        if (accept)
            ratio = ratios;
        return accept;
    }
    bool SetTimbreInterpolationRatio(const std::vector<double>& ratios) override
    {
        calls.push_back("SetTimbreInterpolationRatio");
        if (accept)
            timbre = ratios;
        return accept;
    }
    const std::vector<double>& GetGlobalInterpolationRatio() override { return ratio; }
    const std::vector<double>& GetTimbreInterpolationRatio() override { return timbre; }
    bool SetGlobalParameter(int32_t type, double value) override
    {
        calls.push_back("SetGlobalParameter " + std::to_string(type));
        if (accept)
            globals[type] = value;
        return accept;
    }
    double GetGlobalParameter(int32_t type) override { return globals.count(type) ? globals[type] : 0.0; }
    bool SetVocoderParameter(int32_t type, double value) override
    {
        calls.push_back("SetVocoderParameter " + std::to_string(type));
        if (accept)
            globals[100 + type] = value;
        return accept;
    }
    double GetVocoderParameter(int32_t type) override { return globals.count(100 + type) ? globals[100 + type] : 0.0; }
    bool GetTimingParameter(int32_t type, std::vector<double>& values) override
    {
        return Get("GetTimingParameter " + std::to_string(type), values);
    }
    bool SetTimingParameter(int32_t type, const std::vector<double>*) override
    {
        return Record("SetTimingParameter " + std::to_string(type));
    }
    bool UnsetTimingParameter(int32_t type) override { return Record("UnsetTimingParameter " + std::to_string(type)); }
    bool GetDurationParameter(int32_t type, std::vector<double>& values) override
    {
        return Get("GetDurationParameter " + std::to_string(type), values);
    }
    bool SetDurationParameter(int32_t type, const std::vector<double>*) override
    {
        return Record("SetDurationParameter " + std::to_string(type));
    }
    bool UnsetDurationParameter(int32_t type) override
    {
        return Record("UnsetDurationParameter " + std::to_string(type));
    }
    bool GetFrameParameter(int32_t type, std::vector<double>& values, double begin, double end, bool complete) override
    {
        return Get("GetFrameParameter " + std::to_string(type) + " " + std::to_string(begin) + " " +
                       std::to_string(end) + (complete ? " complete" : ""),
                   values);
    }
    bool SetFrameParameter(int32_t type, const std::vector<double>*) override
    {
        return Record("SetFrameParameter " + std::to_string(type));
    }
    bool UnsetFrameParameter(int32_t type) override { return Record("UnsetFrameParameter " + std::to_string(type)); }
    bool IsBlockAligned() override { return blockAligned; }

private:
    bool Record(std::string call)
    {
        calls.push_back(std::move(call));
        return accept;
    }
    bool Get(std::string call, std::vector<double>& values)
    {
        values = parameterValues;
        return Record(std::move(call));
    }

    uint64_t rate_;
    uint64_t framePeriod_;
    uint64_t frames_ = 0;
    uint64_t position_ = 0;
    AnalyzedLabel labels_;
};

} // namespace hvsinger2::test

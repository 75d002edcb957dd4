#pragma once
// A synthesizer's timing generator over fixed state lengths (see FixedTiming), for tests that build
// parts of a graph by hand: it constructs at once, keeps the speed, tune and user timings it is
// given and decides nothing from them.

#include "engine/synthesis/IAdvancedTimingGenerator.h"
#include "engine/testing/StageTestSupport.h"

#include <cstdint>
#include <vector>

namespace hvsinger2::test
{

class FixedAdvancedTiming : public IAdvancedTimingGenerator
{
public:
    explicit FixedAdvancedTiming(const std::vector<std::vector<uint32_t>>& states) : timing_(states) {}

    bool Open(const ILabel&) override { return true; }
    void Close() override {}
    const TimingInfo* GetTimingInfo(uint64_t frame) override { return timing_.GetTimingInfo(frame); }
    uint64_t GetPdfDuration(uint64_t phoneme, uint64_t state) override
    {
        return timing_.GetPdfDuration(phoneme, state);
    }
    void ReleaseCache() override {}
    StatusCode Construct(const SynthesisConfiguration&) override { return StatusCode(); }
    void SetSpeed(double speed) override { speed_ = speed; }
    double GetSpeed() override { return speed_; }
    bool SetTimingTune(double tune) override
    {
        tune_ = tune;
        return true;
    }
    double GetTimingTune() override { return tune_; }
    bool GetTimingParameters(std::vector<uint64_t>& out) override
    {
        out = timings_;
        return true;
    }
    bool IsTimingParametersChanged(const std::vector<uint64_t>& timings) override { return timings != timings_; }
    bool SetTimingParameters(const std::vector<uint64_t>& timings) override
    {
        timings_ = timings;
        return true;
    }
    void UnsetTimingParameters() override { timings_.clear(); }
    uint64_t GetFrameCount() const { return timing_.GetFrameCount(); }

private:
    FixedTiming timing_;
    double speed_ = 1.0;
    double tune_ = 0.0;
    std::vector<uint64_t> timings_;
};

} // namespace hvsinger2::test

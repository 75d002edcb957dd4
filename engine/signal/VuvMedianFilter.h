#pragma once
// Smooths the voicing flag of each frame by a majority vote over a window of L frames before it, the
// frame and R frames after it; a tie keeps the frame's own state. The flags written are exactly 0.0
// or 1.0, the other values of a frame are the source's.

#include "engine/signal/ParametersWithSideBuffer.h"
#include "engine/stages/IRandomAccessParameter.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class IVuvThresholdSetter
{
public:
    virtual ~IVuvThresholdSetter() = default;
    virtual void SetThreshold(double threshold) = 0;
    virtual double GetThreshold() const = 0;
};

class VuvMedianFilter : public IRandomAccessParameter<double>, public IVuvThresholdSetter
{
public:
    // The source is not owned; std::invalid_argument for a null source. Threshold 0.5, no window.
    VuvMedianFilter(IRandomAccessParameter<double>* source, uint64_t vectorLength, uint64_t voicingIndex);

    // n frames in all: R = (n - 1) / 2 after, the rest before (one more before when n is even).
    void SetWindowLength(uint64_t length);
    uint64_t GetFramesBefore() const { return before_; }
    uint64_t GetFramesAfter() const { return after_; }
    // Kept within [0, 1]; a flag at or above it is voiced.
    void SetThreshold(double threshold) override;
    double GetThreshold() const override { return threshold_; }

    bool Open(const ILabel& labels) override;
    void Close() override;
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override { return static_cast<int64_t>(position_); }
    uint64_t Read(uint64_t count, IParameters<double>& out) override;

private:
    IRandomAccessParameter<double>* source_;
    uint64_t vectorLength_;
    uint64_t voicingIndex_;
    double threshold_ = 0.5;
    uint64_t before_ = 0;
    uint64_t after_ = 0;
    ParametersWithSideBuffer side_;
    std::vector<double> flags_;
    uint64_t position_ = 0;
};

} // namespace hvsinger2

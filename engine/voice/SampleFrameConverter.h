#pragma once
// Sample-wise reading with seeking over a synthesizer that produces one frame of samples per row:
// whole frames go through a one-frame buffer; a synthesizer that sings over a given excitation is
// read in parts of frames instead, and one whose output is block-aligned one row per read.

#include "engine/synthesis/ISynthesizer.h"
#include "engine/voice/SampleSynthesizer.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class SampleFrameConverter : public ISampleSynthesizer
{
public:
    // `synthesizer` is not owned and must outlive the converter.
    explicit SampleFrameConverter(ISynthesizer& synthesizer) : synthesizer_(synthesizer) {}

    bool Open(const ILabelWithTime& labels) override;
    void Close() override
    {
        DropHeldFrames();
        synthesizer_.Close();
    }
    // Raises SynthesizerException "SampleFrameConverter::Read() Failed to seek synthesizer." when the
    // synthesizer does not land on the frame that holds the position.
    uint64_t Read(uint64_t count, double* buffer) override;
    uint64_t Seek(int64_t offset, int32_t origin) override;
    uint64_t GetPosition() override;
    bool UsesGivenExcitation() override { return synthesizer_.UsesGivenExcitation(); }
    uint64_t GetSamplingFrequency() override { return synthesizer_.GetSamplingFrequency(); }
    uint64_t GetFramePeriod() override { return synthesizer_.GetFramePeriod(); }

    // The read that never waits asks here first, for a synthesizer read frame by frame: the frames
    // from the read position up to `endFrame` are made sure of without waiting, and those found ready
    // are held for the reads that follow, so that nothing is sung twice and the synthesizer is never
    // sought back. True when all are held or the output ends first. Never waits.
    bool HoldReadyFrames(uint64_t endFrame);
    // Held frames are what the synthesizer gave before a change: a change forgets them.
    void DropHeldFrames() { heldCount_ = 0; }

private:
    // Raises SynthesizerException for a synthesizer without samples per frame.
    uint64_t FramePeriod();

    // The first frame that is neither being read nor read.
    uint64_t NextFrame() const { return frameIndex_ + (frame_.empty() ? 0 : 1); }
    // Held frames before the next frame go; all go when the next frame is not among them or right after.
    void DropHeldBeforeNextFrame();

    ISynthesizer& synthesizer_;
    uint64_t frameIndex_ = 0;
    uint64_t offsetInFrame_ = 0;
    std::vector<double> frame_;
    // heldCount_ frames from heldFirst_ (the next frame), one after another; the synthesizer stands
    // after the last.
    std::vector<double> held_;
    uint64_t heldFirst_ = 0;
    uint64_t heldCount_ = 0;
};

} // namespace hvsinger2

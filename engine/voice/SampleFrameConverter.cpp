#include "engine/voice/SampleFrameConverter.h"

#include "engine/stages/SeekPosition.h"
#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/stages/VectorParameterWrapper.h"

#include <algorithm>

namespace hvsinger2
{

uint64_t SampleFrameConverter::FramePeriod()
{
    const uint64_t framePeriod = synthesizer_.GetFramePeriod();
    if (framePeriod == 0)
        throw SynthesizerException("SampleFrameConverter::Read() Frame period is zero.");
    return framePeriod;
}

bool SampleFrameConverter::Open(const ILabelWithTime& labels)
{
    frameIndex_ = 0;
    offsetInFrame_ = 0;
    frame_.clear();
    DropHeldFrames();
    return synthesizer_.Open(labels);
}

uint64_t SampleFrameConverter::Read(uint64_t count, double* buffer)
{
    if (synthesizer_.IsBlockAligned())
    {
        // One row of `count` samples per read; the synthesizer keeps its own place.
        VectorParameterWrapper<double> row(buffer, count);
        return synthesizer_.Read(1, row) == 1 ? count : 0;
    }
    if (count == 0)
        return 0;
    const uint64_t framePeriod = FramePeriod();
    uint64_t done = 0;
    if (synthesizer_.UsesGivenExcitation())
    {
        while (done < count)
        {
            const uint64_t part = std::min(count - done, framePeriod - offsetInFrame_);
            const uint64_t read = synthesizer_.Read(frameIndex_, offsetInFrame_, part, buffer + done);
            if (read == 0)
                break;
            offsetInFrame_ += read;
            done += read;
            if (offsetInFrame_ >= framePeriod)
            {
                offsetInFrame_ = 0;
                ++frameIndex_;
            }
        }
        return done;
    }
    while (done < count)
    {
        if (frame_.empty() && heldCount_ > 0 && heldFirst_ == frameIndex_)
        {
            frame_.assign(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(framePeriod));
            std::copy(held_.begin() + static_cast<std::ptrdiff_t>(framePeriod),
                      held_.begin() + static_cast<std::ptrdiff_t>(heldCount_ * framePeriod), held_.begin());
            --heldCount_;
            ++heldFirst_;
        }
        if (frame_.empty())
        {
            DropHeldFrames();
            frame_.resize(framePeriod);
            if (!SeekToFrame(synthesizer_, frameIndex_))
                throw SynthesizerException("SampleFrameConverter::Read() Failed to seek synthesizer.");
            VectorParameterWrapper<double> row(frame_.data(), framePeriod);
            if (synthesizer_.Read(1, row) != 1)
            {
                frame_.clear();
                return done;
            }
        }
        const uint64_t part = std::min(count - done, framePeriod - offsetInFrame_);
        std::copy_n(frame_.begin() + static_cast<std::ptrdiff_t>(offsetInFrame_), part, buffer + done);
        offsetInFrame_ += part;
        done += part;
        if (offsetInFrame_ == framePeriod)
        {
            frame_.clear();
            offsetInFrame_ = 0;
            ++frameIndex_;
        }
    }
    return done;
}

uint64_t SampleFrameConverter::Seek(int64_t offset, int32_t origin)
{
    const uint64_t framePeriod = FramePeriod();
    const uint64_t position = ComputeSeekPosition(GetPosition(), offset, origin);
    const uint64_t frameIndex = position / framePeriod;
    if (frameIndex != frameIndex_)
        frame_.clear();
    frameIndex_ = frameIndex;
    offsetInFrame_ = position % framePeriod;
    DropHeldBeforeNextFrame();
    return position;
}

void SampleFrameConverter::DropHeldBeforeNextFrame()
{
    if (heldCount_ == 0)
        return;
    const uint64_t next = NextFrame();
    if (next < heldFirst_ || next > heldFirst_ + heldCount_)
    {
        heldCount_ = 0;
        return;
    }
    const uint64_t dropped = next - heldFirst_;
    if (dropped == 0)
        return;
    const uint64_t framePeriod = FramePeriod();
    std::copy(held_.begin() + static_cast<std::ptrdiff_t>(dropped * framePeriod),
              held_.begin() + static_cast<std::ptrdiff_t>(heldCount_ * framePeriod), held_.begin());
    heldCount_ -= dropped;
    heldFirst_ = next;
}

bool SampleFrameConverter::HoldReadyFrames(uint64_t endFrame)
{
    const uint64_t framePeriod = FramePeriod();
    if (heldCount_ == 0)
        heldFirst_ = NextFrame();
    uint64_t next = heldFirst_ + heldCount_;
    if (next >= endFrame)
        return true;
    // A look, not a seek: a seek to the start would begin the synthesis over.
    if (!synthesizer_.SeekToLook(next, true))
        throw SynthesizerException("SampleFrameConverter::Read() Failed to seek synthesizer.");
    // Grows only: after the first blocks the check allocates nothing.
    held_.resize(std::max<size_t>(held_.size(), (heldCount_ + endFrame - next) * framePeriod));
    while (next < endFrame)
    {
        VectorParameterWrapper<double> rows(held_.data() + heldCount_ * framePeriod, framePeriod);
        Availability availability = Availability::kDelivered;
        const uint64_t got = synthesizer_.ReadAvailable(endFrame - next, rows, availability);
        heldCount_ += got;
        next += got;
        if (got == 0)
            return availability == Availability::kEnded;
    }
    return true;
}

uint64_t SampleFrameConverter::GetPosition()
{
    return synthesizer_.GetFramePeriod() * frameIndex_ + offsetInFrame_;
}

} // namespace hvsinger2

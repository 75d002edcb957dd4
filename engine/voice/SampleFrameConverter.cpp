#include "engine/voice/SampleFrameConverter.h"

#include "engine/synthesis/stages/SeekPosition.h"
#include "engine/synthesis/stages/StageSeek.h"
#include "engine/synthesis/stages/SynthesizerException.h"
#include "engine/synthesis/stages/VectorParameterWrapper.h"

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
        if (frame_.empty())
        {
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
    return position;
}

uint64_t SampleFrameConverter::GetPosition()
{
    return synthesizer_.GetFramePeriod() * frameIndex_ + offsetInFrame_;
}

} // namespace hvsinger2

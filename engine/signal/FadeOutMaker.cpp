/*
 * Reads a block from the source, adds up from the timing how many frames still follow it, and
 * scales the block's tail when the end is near. Position and seeking are the source's own, so the
 * timing lookup relies on the source standing just past the block after a read.
 */
#include "engine/signal/FadeOutMaker.h"

#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"

#include <limits>
#include <stdexcept>

namespace hvsinger2
{

FadeOutMaker::FadeOutMaker(IRandomAccessParameter<double>* source, ITimingInfoGetter* timing, uint64_t fadeFrames)
    : source_(source), timing_(timing), fadeFrames_(fadeFrames)
{
    if (source == nullptr || timing == nullptr)
    {
        throw std::invalid_argument("FadeOutMaker::FadeOutMaker() Null pointer.");
    }
}

bool FadeOutMaker::Open(const ILabel& labels)
{
    // Cleared first, so that Read throws after a refused Open.
    labels_ = nullptr;
    if (!source_->Open(labels))
    {
        return false;
    }
    labels_ = &labels;
    return true;
}

void FadeOutMaker::Close()
{
    source_->Close();
    labels_ = nullptr;
}

uint64_t FadeOutMaker::Read(uint64_t count, IParameters<double>& out)
{
    if (labels_ == nullptr)
    {
        throw SynthesizerException("FadeOutMaker::Read() Not opened.");
    }
    if (count == 0)
    {
        return 0;
    }
    const uint64_t n = source_->Read(count, out);
    if (n == 0 || fadeFrames_ == 0)
    {
        return n;
    }
    const uint64_t samplesPerFrame = out.GetVectorLength();
    if (samplesPerFrame == 0)
    {
        throw SynthesizerException("FadeOutMaker::Read() Dimension of vector is zero.");
    }

    // Frames from the first one not delivered to the end of the timing, up to just past the fade.
    const uint64_t length = fadeFrames_;
    uint64_t p = PositionOf(*source_);
    uint64_t d = 0;
    for (;;)
    {
        const TimingInfo* info = timing_->GetTimingInfo(p);
        if (info->phonemeLength == 0 || info->stateLength == 0)
        {
            break;
        }
        const uint64_t rest = info->phonemeLength - info->frameInPhoneme;
        d += rest;
        p += rest;
        // A rest of 0 would leave p in place and loop forever; it is handled like an end too far
        // away to matter, with no fade.
        if (d > length || rest == 0)
        {
            d = std::numeric_limits<uint64_t>::max();
            break;
        }
    }
    // Also keeps the unsigned length - d - 1 below from wrapping when d equals length.
    if (d >= length)
    {
        return n;
    }

    const double step = 1.0 / static_cast<double>(length);
    const double sampleStep = step / static_cast<double>(samplesPerFrame);
    // The number of fade frames before the block's last frame. With length 4, d 1 and n 3 it is 2:
    // frames 2, 1 and 0 start at gains 0.5, 0.75 and 1.0, and the loop ends at k 0, leaving
    // earlier frames alone.
    uint64_t k = length - d - 1;
    for (uint64_t i = n; i-- > 0;)
    {
        double gain = 1.0 - static_cast<double>(k) * step;
        double* frame = out.GetVector(i);
        for (uint64_t s = 0; s < samplesPerFrame; ++s)
        {
            frame[s] *= gain;
            gain -= sampleStep;
        }
        if (k == 0)
        {
            break;
        }
        --k;
    }
    return n;
}

} // namespace hvsinger2

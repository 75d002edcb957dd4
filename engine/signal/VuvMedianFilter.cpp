/*
 * Reads the source with extra frames on both sides of the requested ones, counts the voiced frames
 * in the window around each and overwrites the voicing value with the result. The filter keeps its
 * own position and moves the source before each read, because the previous read left the source
 * beyond the frames it returned.
 */
#include "engine/signal/VuvMedianFilter.h"

#include "engine/stages/SeekPosition.h"
#include "engine/stages/StageGuard.h"
#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"

#include <algorithm>
#include <stdexcept>

namespace hvsinger2
{

VuvMedianFilter::VuvMedianFilter(IRandomAccessParameter<double>* source, uint64_t vectorLength, uint64_t voicingIndex)
    : source_(source), vectorLength_(vectorLength), voicingIndex_(voicingIndex), side_(vectorLength)
{
    if (source == nullptr)
        throw std::invalid_argument("VuvMedianFilter::VuvMedianFilter() Null pointer.");
}

void VuvMedianFilter::SetWindowLength(uint64_t length)
{
    if (length == 0)
    {
        before_ = after_ = 0;
        return;
    }
    // Length 5 gives 2 before and 2 after, length 4 gives 2 before and 1 after, and length 1 votes
    // on the frame alone, just as 0 does.
    after_ = (length - 1) / 2;
    before_ = (length - 1) / 2 + (length % 2 == 0 ? 1 : 0);
}

void VuvMedianFilter::SetThreshold(double threshold)
{
    threshold_ = std::clamp(threshold, 0.0, 1.0);
}

bool VuvMedianFilter::Open(const ILabel& labels)
{
    if (!source_->Open(labels))
        return false;
    position_ = 0;
    return true;
}

void VuvMedianFilter::Close()
{
    source_->Close();
    position_ = 0;
}

int64_t VuvMedianFilter::Seek(int32_t offset, int32_t origin)
{
    return MovePosition(position_, offset, origin);
}

uint64_t VuvMedianFilter::Read(uint64_t count, IParameters<double>& out)
{
    if (count == 0)
        return 0;
    if (out.GetVectorLength() != vectorLength_)
        throw SynthesizerException("VuvMedianFilter::Read() Dimension of parameter is wrong.");
    if (voicingIndex_ >= vectorLength_)
        throw SynthesizerException("VuvMedianFilter::Read() VUV weight index is wrong.");

    // Near the start there are fewer than before_ frames to go back to.
    const uint64_t d = std::min(position_, before_);
    if (!SeekToFrame(*source_, position_ - d))
        throw SynthesizerException("VuvMedianFilter::Read() Failed to seek.");
    side_.Resize(d, after_);
    // The requested frames land directly in out; the ones around them go to the side buffer.
    side_.SetCenter(&out, count);
    const uint64_t f = source_->Read(d + count + after_, side_);
    if (f < d)
    {
        side_.SetCenter(nullptr, 0);
        return 0;
    }

    // A source that ends early shortens the result, and missing frames after it merely narrow the
    // window.
    const uint64_t r = std::min(count, f - d);
    flags_.resize(r);
    for (uint64_t i = d; i < d + r; ++i)
    {
        const uint64_t first = i > before_ ? i - before_ : 0;
        const uint64_t last = std::min(f, i + after_ + 1);
        uint64_t voiced = 0;
        for (uint64_t k = first; k < last; ++k)
            voiced += side_.GetVector(k)[voicingIndex_] >= threshold_ ? 1 : 0;
        // The share is of the frames that exist: with 2 before and 2 after, frame 0 votes over
        // frames 0 to 2.
        const double ratio = static_cast<double>(voiced) / static_cast<double>(last - first);
        const bool wasVoiced = side_.GetVector(i)[voicingIndex_] >= threshold_;
        flags_[i - d] = (wasVoiced ? ratio >= 0.5 : ratio > 0.5) ? 1.0 : 0.0;
    }
    side_.SetCenter(nullptr, 0);
    // Flags are written once all votes are counted, since changing them in place would feed
    // smoothed values into the votes of later frames.
    for (uint64_t i = 0; i < r; ++i)
        out.GetVector(i)[voicingIndex_] = flags_[i];
    position_ += r;
    return r;
}

} // namespace hvsinger2

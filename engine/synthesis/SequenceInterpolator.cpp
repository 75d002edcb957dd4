/*
 * Serves reads from a cached window of the upper stage, copying present frames and computing
 * missing ones from their neighbours. Read widens the requested range by the search length, has
 * the cache load it, and hands each gap frame to Interpolate. The bounds of the gap found last are
 * remembered between frames and reads, so a long gap is not scanned again for each of its frames.
 * Opening, closing and releasing the cache reset those bounds, as they hold only for unchanged
 * upper data.
 */
#include "engine/synthesis/SequenceInterpolator.h"

#include "engine/stages/ParameterMarkers.h"
#include "engine/stages/SeekPosition.h"
#include "engine/stages/SynthesizerException.h"

#include <algorithm>

namespace hvsinger2
{

template <typename T>
SequenceInterpolator<T>::SequenceInterpolator(IRandomAccessParameter<T>* upper, uint64_t width,
                                              const std::vector<T>* defaultValues, uint64_t searchLength)
    : upper_(upper), width_(width), default_(width, T{}), searchLength_(searchLength), cache_(upper, width)
{
    if (defaultValues != nullptr && !defaultValues->empty())
    {
        // A shorter default leaves the remaining values at zero, and a longer one is cut to the
        // width.
        std::copy_n(defaultValues->begin(), std::min<size_t>(width, defaultValues->size()), default_.begin());
    }
}

template <typename T>
bool SequenceInterpolator<T>::Open(const ILabel& labels)
{
    position_ = runBegin_ = runEnd_ = 0;
    return upper_->Open(labels);
}

template <typename T>
void SequenceInterpolator<T>::Close()
{
    upper_->Close();
    position_ = runBegin_ = runEnd_ = 0;
}

template <typename T>
int64_t SequenceInterpolator<T>::Seek(int32_t offset, int32_t origin)
{
    switch (origin)
    {
    case FROM_BEGIN:
        position_ = static_cast<uint64_t>(static_cast<int64_t>(offset));
        break;
    case FROM_CURRENT:
        position_ = static_cast<uint64_t>(static_cast<int64_t>(position_) + offset);
        break;
    case FROM_END:
        throw SynthesizerException("SequenceInterpolator::Seek() Seek from end is not supported.");
    default:
        break;
    }
    return static_cast<int64_t>(position_);
}

template <typename T>
bool SequenceInterpolator<T>::IsMissing(uint64_t frame)
{
    const T* values = cache_.GetCachedParameterVector(frame);
    // A frame outside the cached window counts as missing too, as does every frame when the width
    // is zero.
    return values == nullptr || width_ == 0 || values[0] == kUnsetValue;
}

template <typename T>
void SequenceInterpolator<T>::Interpolate(uint64_t frame, uint64_t lo, uint64_t top, T* target)
{
    const uint64_t w = searchLength_;
    // The left limit is inclusive and the right one exclusive: with W = 5, frame 10 looks at
    // frames 5 to 9 and 11 to 14. The inner minimum keeps the subtraction from going below frame
    // 0.
    const uint64_t low = std::max(lo, frame - std::min(frame, w));
    const uint64_t high = std::min(top, frame + w);
    // A frame outside the remembered gap starts a new one of a single frame, which the loops below
    // then grow.
    if (frame < runBegin_ || frame >= runEnd_)
    {
        runBegin_ = frame;
        runEnd_ = frame + 1;
    }
    // The gap may already extend past this frame's reach from an earlier call; then the loop does
    // nothing and the test below finds no neighbour on this side.
    while (low < runBegin_ && IsMissing(runBegin_ - 1))
        --runBegin_;
    while (runEnd_ < high && IsMissing(runEnd_))
        ++runEnd_;
    if (low < runBegin_ && runEnd_ < high)
    {
        const uint64_t a = runBegin_ - 1;
        // With W = 5 and neighbours at 2 and 10, left becomes 5 and right 7, so frame 6 gets
        // weight 1/2 and frame 7 the full right value. Both neighbours being in reach keeps the
        // gap between them below 2W, so the span stays positive.
        const uint64_t b = runEnd_;
        // Neighbours too far apart are weighted as if each stood W frames from the other side.
        const uint64_t left = b - a <= w ? a : b - w;
        const uint64_t right = b - a <= w ? b : a + w;
        const double t = static_cast<double>(frame) - static_cast<double>(left);
        const double span = static_cast<double>(right) - static_cast<double>(left);
        const T* before = cache_.GetCachedParameterVector(a);
        const T* after = cache_.GetCachedParameterVector(b);
        for (uint64_t k = 0; k < width_; ++k)
            target[k] = (after[k] - before[k]) * (t / span) + before[k];
        return;
    }
    const T* source = low < runBegin_  ? cache_.GetCachedParameterVector(runBegin_ - 1)
                      : runEnd_ < high ? cache_.GetCachedParameterVector(runEnd_)
                                       : default_.data();
    std::copy(source, source + width_, target);
}

template <typename T>
uint64_t SequenceInterpolator<T>::Read(uint64_t count, IParameters<T>& out)
{
    // The extra column takes the voicing flag, written at index D.
    if (out.GetVectorLength() != width_ + 1)
        throw SynthesizerException("SequenceInterpolator::Read() Vector length is wrong.");
    const uint64_t p = position_;
    const uint64_t w = searchLength_;
    uint64_t lo = p - std::min(p, w);
    uint64_t hi = p + w + count;
    if (count > 0)
    {
        // If the first frame is already cached and present, no gap in this read needs a neighbour
        // before it, so the left margin is dropped. The last frame is tested likewise for the
        // right margin. Frames not yet cached keep the full margin.
        if (cache_.GetBegin() <= p && p < cache_.GetEnd() && !IsMissing(p))
            lo = p;
        const uint64_t last = p + count - 1;
        if (cache_.GetBegin() <= last && last < cache_.GetEnd() && !IsMissing(last))
            hi = p + count;
    }
    const uint64_t got = cache_.CacheRange(lo, hi - lo);
    const uint64_t top = lo + got;
    // The upper stage ended before the position, so only margin frames, if any, were loaded.
    if (top <= p)
        return 0;
    // The right margin may be loaded beyond the request, but at most count rows are delivered and
    // the position moves by those alone.
    const uint64_t m = std::min(count, top - p);
    for (uint64_t i = 0; i < m; ++i)
    {
        const uint64_t f = p + i;
        T* target = out.GetVector(i);
        if (IsMissing(f))
        {
            Interpolate(f, lo, top, target);
            target[width_] = 0.0;
        }
        else
        {
            const T* values = cache_.GetCachedParameterVector(f);
            std::copy(values, values + width_, target);
            target[width_] = 1.0;
        }
    }
    position_ = p + m;
    return m;
}

template class SequenceInterpolator<double>;

} // namespace hvsinger2

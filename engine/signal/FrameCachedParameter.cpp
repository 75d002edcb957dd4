/*
 * Keeps the read position, the cached frame counts and the open state that derived stages share.
 * The cache always starts cacheIndex_ frames before the position, which is how Seek decides
 * whether a target still falls inside it.
 */
#include "engine/signal/FrameCachedParameter.h"

#include "engine/stages/SeekPosition.h"
#include "engine/stages/SynthesizerException.h"

namespace hvsinger2
{

FrameCachedParameter::FrameCachedParameter(const char* className)
    : notOpenedRead_(std::string(className) + "::Read() Not opened."),
      wrongDimension_(std::string(className) + "::Read() Dimension of parameters is wrong."),
      notOpenedSeek_(std::string(className) + "::Seek() Not opened."),
      notOpenedPosition_(std::string(className) + "::GetPosition() Not opened.")
{
}

void FrameCachedParameter::OpenCache(const ILabel& labels)
{
    labels_ = &labels;
    position_ = 0;
}

void FrameCachedParameter::CloseCache()
{
    position_ = 0;
    labels_ = nullptr;
}

int64_t FrameCachedParameter::Seek(int32_t offset, int32_t origin)
{
    if (labels_ == nullptr)
        throw SynthesizerException(notOpenedSeek_);
    const uint64_t target = ComputeSeekPosition(position_, offset, origin);
    if (target == position_)
        return static_cast<int64_t>(position_);
    // With position 12, index 2 and 8 cached frames, the cache holds frames 10 to 17. A target of
    // 18 keeps it with index 8, so the next Serve asks for more; 19 or 9 releases it.
    const uint64_t cacheStart = position_ - cacheIndex_;
    // Landing right after the cache keeps it: what the stage makes next may continue it.
    if (target < cacheStart || target > cacheStart + cacheFrames_)
        ReleaseCache();
    else
        cacheIndex_ = target - cacheStart;
    position_ = target;
    return static_cast<int64_t>(position_);
}

int64_t FrameCachedParameter::GetPosition()
{
    if (labels_ == nullptr)
        throw SynthesizerException(notOpenedPosition_);
    return static_cast<int64_t>(position_);
}

void FrameCachedParameter::CheckRead(uint64_t count, const IParameters<double>& out, uint64_t width) const
{
    if (labels_ == nullptr)
        throw SynthesizerException(notOpenedRead_);
    // Serve copies `width` values into each row unchecked, so a stage must call this first.
    if (count != 0 && out.GetVectorLength() != width)
        throw SynthesizerException(wrongDimension_);
}

void FrameCachedParameter::SetCached(uint64_t frames)
{
    cacheIndex_ = 0;
    cacheFrames_ = frames;
}

// Zeroes the counts only; the vector keeps its memory for the next fill.
void FrameCachedParameter::ClearCache()
{
    cacheIndex_ = 0;
    cacheFrames_ = 0;
}

} // namespace hvsinger2

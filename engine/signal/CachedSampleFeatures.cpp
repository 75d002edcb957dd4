#include "engine/signal/CachedSampleFeatures.h"

#include "engine/voice/base/SeekPosition.h"
#include "engine/voice/base/SynthesizerException.h"

#include <algorithm>
#include <string>

namespace hvsinger2
{

CachedSampleFeatures::CachedSampleFeatures(IRandomAccessParameter<double>* source, const char* className,
                                           uint64_t width)
    : source_(source), className_(className), width_(width)
{
}

void CachedSampleFeatures::Fail(const char* what) const
{
    throw SynthesizerException(std::string(className_) + what);
}

bool CachedSampleFeatures::Open(const ILabel& labels)
{
    position_ = 0;
    labels_ = &labels;
    return source_->Open(labels);
}

void CachedSampleFeatures::Close()
{
    source_->Close();
    position_ = 0;
    labels_ = nullptr;
}

int64_t CachedSampleFeatures::Seek(int32_t offset, int32_t origin)
{
    if (labels_ == nullptr)
        Fail("::Seek() Not opened.");
    const uint64_t target = ComputeSeekPosition(position_, offset, origin);
    if (target == position_)
        return static_cast<int64_t>(position_);
    const uint64_t cacheStart = position_ - cacheIndex_;
    if (target < cacheStart || target > cacheStart + cacheFrames_)
        ReleaseCache();
    else
        cacheIndex_ = target - cacheStart;
    position_ = target;
    return static_cast<int64_t>(position_);
}

int64_t CachedSampleFeatures::GetPosition()
{
    if (labels_ == nullptr)
        Fail("::GetPosition() Not opened.");
    return static_cast<int64_t>(position_);
}

void CachedSampleFeatures::ReleaseCache()
{
    cacheIndex_ = 0;
    cacheFrames_ = 0;
    OnReleaseCache();
}

double* CachedSampleFeatures::CacheFor(uint64_t frames, uint64_t extra)
{
    cache_.resize(frames * width_ + extra);
    return cache_.data();
}

void CachedSampleFeatures::SetCached(uint64_t frames)
{
    cacheIndex_ = 0;
    cacheFrames_ = frames;
}

uint64_t CachedSampleFeatures::Read(uint64_t count, IParameters<double>& out)
{
    if (labels_ == nullptr)
        Fail("::Read() Not opened.");
    if (count != 0 && out.GetVectorLength() != width_)
        Fail("::Read() Dimension of parameters is wrong.");
    uint64_t delivered = 0;
    while (delivered < count)
    {
        if (cacheIndex_ < cacheFrames_)
        {
            const double* frame = cache_.data() + cacheIndex_ * width_;
            std::copy(frame, frame + width_, out.GetVector(delivered));
            ++delivered;
            ++position_;
            ++cacheIndex_;
            continue;
        }
        if (!Fill(count - delivered))
            break;
    }
    return delivered;
}

} // namespace hvsinger2

#pragma once
// The thread-safe form of ParameterCache, embedded in the prefetcher: a worker fills the window
// while the reader copies from it. The fill lock serialises fills, releases and complete reads
// from the upper stage; the range lock guards the window and is held while frames are copied out.
// Lock order: fill lock, then range lock.

#include "engine/stages/RangedParameterCache.h"

#include <cstdint>
#include <mutex>

namespace hvsinger2
{

template <typename T>
class ExclusiveParameterCache : public RangedParameterCache<T>
{
public:
    ExclusiveParameterCache(IRandomAccessParameter<T>* upper, uint64_t width);

    void ReleaseCache() override;
    uint64_t CacheRange(uint64_t begin, uint64_t count) override;
    uint64_t Get(uint64_t begin, uint64_t count, IParameters<T>& out, bool complete) override;
    // Raises SynthesizerException: an unlocked look-up is not safe here.
    const T* GetCachedParameterVector(uint64_t frame) override;
    uint64_t GetBegin() override;
    uint64_t GetEnd() override;

private:
    std::mutex fillMutex_;
    std::mutex rangeMutex_;
};

extern template class ExclusiveParameterCache<double>;

} // namespace hvsinger2

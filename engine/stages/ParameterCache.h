#pragma once
// A single-threaded cache of one window of an upper stage's frames. CacheRange makes the window
// exactly the frames asked for, reading only the ones it does not hold (at most two upper reads).

#include "engine/stages/RangedParameterCache.h"

#include <cstdint>

namespace hvsinger2
{

template <typename T>
class ParameterCache : public RangedParameterCache<T>
{
public:
    ParameterCache(IRandomAccessParameter<T>* upper, uint64_t width);

    void ReleaseCache() override { this->ReleaseAll(); }
    uint64_t CacheRange(uint64_t begin, uint64_t count) override { return this->CacheRangeFilling(begin, count); }
    // Complete: frames outside the window are read from the upper stage and not kept.
    uint64_t Get(uint64_t begin, uint64_t count, IParameters<T>& out, bool complete) override;
    const T* GetCachedParameterVector(uint64_t frame) override;
    uint64_t GetBegin() override { return this->begin_; }
    uint64_t GetEnd() override { return this->end_; }
};

extern template class ParameterCache<double>;

} // namespace hvsinger2

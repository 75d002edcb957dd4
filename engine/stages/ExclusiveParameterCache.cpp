/*
 * Puts two locks around the window [begin_, end_) kept by the base class. A request is first tried
 * against the window under the range lock alone; only when that is not enough does it take the
 * fill lock and go to the upper stage.
 */
#include "engine/stages/ExclusiveParameterCache.h"

#include "engine/stages/SynthesizerException.h"

namespace hvsinger2
{

// The base receives the address of rangeMutex_ before that member is constructed, so its
// constructor may store the pointer but not lock it.
template <typename T>
ExclusiveParameterCache<T>::ExclusiveParameterCache(IRandomAccessParameter<T>* upper, uint64_t width)
    : RangedParameterCache<T>(upper, width,
                              {"ExclusiveParameterCache::AdjustParameterList() Cache exists in range.",
                               "ExclusiveParameterCache::Get() Failed to seek."},
                              &rangeMutex_, true)
{
}

template <typename T>
void ExclusiveParameterCache<T>::ReleaseCache()
{
    std::lock_guard fill(fillMutex_);
    this->ReleaseAll();
}

template <typename T>
uint64_t ExclusiveParameterCache<T>::CacheRange(uint64_t begin, uint64_t count)
{
    {
        std::lock_guard range(rangeMutex_);
        // With a window of [100, 200), 50 frames from 150 are a hit, as 150 + 50 does not pass
        // 200.
        if (this->begin_ <= begin && begin + count <= this->end_)
            return count;
    }
    // The range lock is released by now; taking the fill lock while holding it would reverse the
    // lock order.
    std::lock_guard fill(fillMutex_);
    return this->CacheRangeFilling(begin, count);
}

template <typename T>
uint64_t ExclusiveParameterCache<T>::Get(uint64_t begin, uint64_t count, IParameters<T>& out, bool complete)
{
    if (count == 0)
        return 0;
    uint64_t heldBegin = 0;
    uint64_t heldEnd = 0;
    const uint64_t copied = this->CopyHeld(begin, count, out, heldBegin, heldEnd);
    // A window that starts after begin leaves a gap at the front, and the result may only count
    // frames from begin on.
    if (!complete)
        return begin < heldBegin ? 0 : copied;
    if (heldBegin <= begin && begin + count <= heldEnd)
        return count;
    std::lock_guard fill(fillMutex_);
    return this->ReadMissing(begin, count, out, heldBegin, heldEnd);
}

template <typename T>
const T* ExclusiveParameterCache<T>::GetCachedParameterVector(uint64_t)
{
    throw SynthesizerException(
        "ExclusiveParameterCache::GetCachedParameterVector() This function is not thread safe. Dont call!");
}

template <typename T>
uint64_t ExclusiveParameterCache<T>::GetBegin()
{
    // Each getter locks on its own, so a fill may move the window between a GetBegin and a GetEnd.
    std::lock_guard range(rangeMutex_);
    return this->begin_;
}

template <typename T>
uint64_t ExclusiveParameterCache<T>::GetEnd()
{
    std::lock_guard range(rangeMutex_);
    return this->end_;
}

template class ExclusiveParameterCache<double>;

} // namespace hvsinger2

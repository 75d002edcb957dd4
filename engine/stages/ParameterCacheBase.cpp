/*
 * Fills runs of missing frames in place: empty list entries get pooled vectors, the upper stage
 * writes into them in one read, and vectors of undelivered frames go back to the pool.
 */
#include "engine/stages/ParameterCacheBase.h"

#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"

#include <stdexcept>

namespace hvsinger2
{

template <typename T>
ParameterCacheBase<T>::ParameterCacheBase(IRandomAccessParameter<T>* upper, uint64_t width)
    : upper_(upper), pool_(width)
{
    if (upper == nullptr)
        throw std::invalid_argument("ParameterCacheBase::ParameterCacheBase() Upper stage is nullptr.");
}

template <typename T>
uint64_t ParameterCacheBase<T>::CacheTargetRange(std::vector<T*>& list, uint64_t listBase, uint64_t s, uint64_t e)
{
    if (s >= e)
        return 0;
    // Sought before any vector is acquired, so a failed seek leaves the list as it was.
    if (!SeekToFrame(*upper_, s))
        throw SynthesizerException("ParameterCache::CacheTargetRange() Failed to seek.");
    for (uint64_t f = s; f < e; ++f)
    {
        if (list[f - listBase] == nullptr)
            list[f - listBase] = pool_.Acquire();
    }
    // With listBase 100 and s 104, index 0 of the view is list entry 4.
    Parameters view(list, pool_.GetWidth(), s - listBase);
    uint64_t got = 0;
    try
    {
        got = upper_->Read(e - s, view);
    }
    catch (...)
    {
        // Nothing half-read stays in the list.
        ReleaseRange(list, listBase, s, e);
        throw;
    }
    // For s 10, e 20 and 6 frames read, entries 16 .. 19 are released.
    if (got < e - s)
        ReleaseRange(list, listBase, s + got, e);
    return got;
}

template <typename T>
void ParameterCacheBase<T>::ReleaseRange(std::vector<T*>& list, uint64_t listBase, uint64_t from, uint64_t to)
{
    for (uint64_t f = from; f < to; ++f)
    {
        T*& entry = list[f - listBase];
        if (entry != nullptr)
        {
            pool_.Release(entry);
            // Nulled so that a repeated release skips it.
            entry = nullptr;
        }
    }
}

template class ParameterCacheBase<double>;

} // namespace hvsinger2

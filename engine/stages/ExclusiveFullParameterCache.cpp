/*
 * Holds frames in one flat array, frame f starting at f * width_, with one bit per frame that
 * tells whether it is valid. Reads copy the valid frames under the bit lock; what is missing is
 * generated run by run under the fill lock, by the reader or by a background chunk. A bit is set
 * only after its frame is written, which lets readers copy other frames while the upper stage is
 * still working.
 */
#include "engine/stages/ExclusiveFullParameterCache.h"

#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/stages/VectorParameterWrapper.h"

#include <algorithm>
#include <stdexcept>

namespace hvsinger2
{

template <typename T>
ExclusiveFullParameterCache<T>::ExclusiveFullParameterCache(IRandomAccessParameter<T>* upper, uint64_t width,
                                                            TaskManager* tasks)
    : BackgroundParameterCache<T>(tasks), upper_(upper), width_(width)
{
    if (upper == nullptr)
        throw std::invalid_argument(
            "ExclusiveFullParameterCache::ExclusiveFullParameterCache() Upper stage is nullptr.");
}

template <typename T>
ExclusiveFullParameterCache<T>::~ExclusiveFullParameterCache()
{
    // Before any member goes: a running task reads them.
    this->CancelTask();
}

// Counts the valid frames in an unbroken row from begin: bits 1 1 0 1 asked from 0 for 4 give 2. A
// begin past the end of the bits gives 0.
template <typename T>
uint64_t ExclusiveFullParameterCache<T>::ValidCount(uint64_t begin, uint64_t count)
{
    std::lock_guard bits(bitMutex_);
    const uint64_t end = std::min<uint64_t>(bits_.size(), begin + count);
    uint64_t f = begin;
    while (f < end && bits_[f])
        ++f;
    return f > begin ? f - begin : 0;
}

// The caller holds the fill lock and has made room for the run. The bit lock is taken only after
// the upper stage has delivered, so a slow read does not block readers of valid frames. After a
// short read, only the delivered frames become valid.
template <typename T>
uint64_t ExclusiveFullParameterCache<T>::FillRun(uint64_t begin, uint64_t count)
{
    if (!SeekToFrame(*upper_, begin))
        throw SynthesizerException("FullParameterCache::CacheParameters() Failed to seek upper layer.");
    // The storage does not move while the fill lock is held; readers copy only frames whose bits
    // are set, and these bits are not.
    VectorParameterWrapper<T> window(storage_.data() + begin * width_, width_);
    const uint64_t got = upper_->Read(count, window);
    std::lock_guard bits(bitMutex_);
    std::fill(bits_.begin() + static_cast<std::ptrdiff_t>(begin),
              bits_.begin() + static_cast<std::ptrdiff_t>(begin + std::min(got, count)), true);
    return got;
}

template <typename T>
uint64_t ExclusiveFullParameterCache<T>::CacheRange(uint64_t begin, uint64_t count)
{
    return Cache(begin, count, false);
}

template <typename T>
uint64_t ExclusiveFullParameterCache<T>::CacheChunk(uint64_t begin, uint64_t count)
{
    return Cache(begin, count, true);
}

template <typename T>
uint64_t ExclusiveFullParameterCache<T>::Cache(uint64_t begin, uint64_t count, bool chunk)
{
    // Valid frames are answered without the fill lock, so a hit does not wait for a fill in
    // progress.
    if (ValidCount(begin, count) == count)
        return count;
    if (chunk)
        fillMutex_.LockBehindReaders();
    else
        fillMutex_.lock();
    // Both branches leave the mutex locked; the guard takes it over and unlocks it on each return
    // or exception.
    std::lock_guard fill(fillMutex_, std::adopt_lock);
    const uint64_t end = begin + count;
    // The size may be read without the bit lock, because it changes only under the fill lock.
    // Growing does need the bit lock, since it can move the storage under a copying reader. With
    // 100 frames held and end at 120, room is made for 200, which keeps repeated small extensions
    // from copying the array each time.
    if (end > bits_.size())
    {
        std::lock_guard bits(bitMutex_);
        storage_.resize(std::max<uint64_t>(end * width_, 2 * storage_.size()));
        bits_.resize(std::max<uint64_t>(end, 2 * bits_.size()), false);
    }
    // Under the fill lock only this thread sets bits: the walk reads them without the bit lock.
    uint64_t f = begin;
    while (f < end)
    {
        if (bits_[f])
        {
            ++f;
            continue;
        }
        const uint64_t run = f;
        while (f < end && !bits_[f])
            ++f;
        const uint64_t got = FillRun(run, f - run);
        // A short read ends the walk, as the result must count frames without a gap from begin.
        // With begin 10, frame 10 valid and the run 11 to 13 yielding 2, the result is 11 + 2 - 10
        // = 3.
        if (got < f - run)
            return run + got - begin;
    }
    return count;
}

template <typename T>
uint64_t ExclusiveFullParameterCache<T>::Get(uint64_t begin, uint64_t count, IParameters<T>& out, bool complete)
{
    this->RethrowTaskFailure();
    uint64_t available = complete ? CacheRange(begin, count) : ValidCount(begin, count);
    if (available == 0 && complete)
        return 0;
    // The request is made for a complete read that fell short as well, but only an incomplete read
    // falls back to filling here.
    if (available < count && !this->RequestBackground(begin + available, begin + count) && !complete)
    {
        // Nobody would ever fill it: the reader does it now.
        available = CacheRange(begin, count);
    }
    // Held during the copy so that a background chunk cannot grow, and so move, the storage
    // meanwhile.
    std::lock_guard bits(bitMutex_);
    for (uint64_t i = 0; i < available; ++i)
    {
        const T* frame = storage_.data() + (begin + i) * width_;
        std::copy(frame, frame + width_, out.GetVector(i));
    }
    return available;
}

template <typename T>
void ExclusiveFullParameterCache<T>::ReleaseCache()
{
    // Comes before the fill lock is taken, since a running chunk needs that lock to finish.
    this->CancelForRelease();
    if (this->IsHeld())
        return;
    std::lock_guard fill(fillMutex_);
    std::lock_guard bits(bitMutex_);
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<bool>().swap(bits_);
    std::vector<T>().swap(storage_);
}

template <typename T>
void ExclusiveFullParameterCache<T>::ReleaseRows(uint64_t begin, uint64_t end)
{
    std::lock_guard fill(fillMutex_);
    std::lock_guard bits(bitMutex_);
    // Rows past the end were not cached, so they need no reset. The storage stays, and a later
    // fill overwrites the rows whose bits are cleared here.
    end = std::min<uint64_t>(end, bits_.size());
    if (begin < end)
        std::fill(bits_.begin() + static_cast<std::ptrdiff_t>(begin), bits_.begin() + static_cast<std::ptrdiff_t>(end),
                  false);
}

template <typename T>
const T* ExclusiveFullParameterCache<T>::GetCachedParameterVector(uint64_t)
{
    throw SynthesizerException(
        "ExclusiveFullParameterCache::GetCachedParameterVector() This function is not thread safe. Dont call!");
}

template class ExclusiveFullParameterCache<double>;

} // namespace hvsinger2

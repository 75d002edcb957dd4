/*
 * Holds a list with one vector pointer per frame, null where the frame is missing, and limits
 * memory by keeping a window around the latest fill. Reads copy present frames under the list
 * lock. Missing runs are generated under the fill lock into staged vectors that no reader can see,
 * then published in the list; at its end each successful fill moves the window and returns the
 * vectors that dropped out to the pool.
 */
#include "engine/stages/ExclusivePartialParameterCache.h"

#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"

#include <algorithm>
#include <stdexcept>

namespace hvsinger2
{

template <typename T>
ExclusivePartialParameterCache<T>::ExclusivePartialParameterCache(IRandomAccessParameter<T>* upper, uint64_t width,
                                                                  TaskManager* tasks, uint64_t keepBehind,
                                                                  uint64_t keepAhead)
    : BackgroundParameterCache<T>(tasks), upper_(upper), width_(width), pool_(width), keepBehind_(keepBehind),
      keepAhead_(keepAhead)
{
    if (upper == nullptr)
        throw std::invalid_argument(
            "ExclusivePartialParameterCache::ExclusivePartialParameterCache() Upper stage is nullptr.");
}

template <typename T>
ExclusivePartialParameterCache<T>::~ExclusivePartialParameterCache()
{
    // Before any member goes: a running task reads them.
    this->CancelTask();
}

// The caller holds the list lock. Counts present frames up to the first gap; a begin past the end
// of the list gives 0.
template <typename T>
uint64_t ExclusivePartialParameterCache<T>::PresentFrom(uint64_t begin, uint64_t count) const
{
    const uint64_t end = std::min<uint64_t>(frames_.size(), begin + count);
    uint64_t f = begin;
    while (f < end && frames_[f] != nullptr)
        ++f;
    return f > begin ? f - begin : 0;
}

template <typename T>
uint64_t ExclusivePartialParameterCache<T>::CacheRange(uint64_t begin, uint64_t count)
{
    {
        std::lock_guard list(listMutex_);
        if (PresentFrom(begin, count) == count)
            return count;
    }
    return Fill(begin, count, nullptr);
}

template <typename T>
uint64_t ExclusivePartialParameterCache<T>::CacheChunk(uint64_t begin, uint64_t count)
{
    {
        std::lock_guard list(listMutex_);
        if (PresentFrom(begin, count) == count)
            return count;
    }
    return Fill(begin, count, nullptr, true);
}

// The caller holds the fill lock, which guards the pool, and the list lock, which guards the
// entries. An empty or reversed range releases nothing, which the window arithmetic in Fill relies
// on.
template <typename T>
void ExclusivePartialParameterCache<T>::ReleaseFrames(uint64_t from, uint64_t to)
{
    to = std::min<uint64_t>(to, frames_.size());
    for (uint64_t f = from; f < to; ++f)
    {
        if (frames_[f] != nullptr)
        {
            pool_.Release(frames_[f]);
            frames_[f] = nullptr;
        }
    }
}

// Makes [begin, begin + count) present, copies it to out if given, and moves the kept window.
// Returns the number of frames present without a gap from begin, which is below count when the
// upper stage runs short.
template <typename T>
uint64_t ExclusivePartialParameterCache<T>::Fill(uint64_t begin, uint64_t count, IParameters<T>* out, bool chunk)
{
    const uint64_t end = begin + count;
    {
        std::lock_guard list(listMutex_);
        // Doubling keeps a steadily advancing reader from reallocating on each call. Only pointers
        // move, the frame vectors stay where they are.
        if (frames_.size() < end)
            frames_.resize(std::max<uint64_t>(end, 2 * frames_.size()), nullptr);
    }
    if (chunk)
        fillMutex_.LockBehindReaders();
    else
        fillMutex_.lock();
    std::lock_guard fill(fillMutex_, std::adopt_lock);
    // Only the fill-lock holder publishes frames, so the runs found here stay missing until filled.
    uint64_t result = count;
    uint64_t f = begin;
    while (f < end)
    {
        uint64_t run = 0;
        {
            // Held just to find the run; it is free again while the upper stage generates, so
            // readers can go on copying.
            std::lock_guard list(listMutex_);
            while (f < end && frames_[f] != nullptr)
                ++f;
            run = f;
            while (f < end && frames_[f] == nullptr)
                ++f;
        }
        // The walk reached end without finding another missing frame.
        if (run == f)
            break;
        const uint64_t got = CacheParameters(run, f - run);
        if (got < f - run)
        {
            // Asked from 8 with 8 and 9 present, a run at 10 that yields 3 frames gives 10 + 3 - 8
            // = 5.
            result = run + got - begin;
            break;
        }
    }

    std::lock_guard list(listMutex_);
    if (out != nullptr)
    {
        // Copied before the fill lock is given up: once it is free, another fill could move the
        // window and release these frames.
        for (uint64_t i = 0; i < result; ++i)
            std::copy(frames_[begin + i], frames_[begin + i] + width_, out->GetVector(i));
    }
    // With keepBehind_ 100, keepAhead_ 50, begin 500 and 200 frames reached, the window is [400,
    // 750). Both ends saturate: a begin of 40 gives 0 instead of wrapping, and a large keepAhead_
    // stops at kUnlimited.
    const uint64_t from = keepBehind_ < begin ? begin - keepBehind_ : 0;
    const uint64_t reached = begin + result;
    const uint64_t to = keepAhead_ > kUnlimited - reached ? kUnlimited : reached + keepAhead_;
    // Releases only what the old window has outside the new one. From [400, 750) to [600, 950)
    // this call drops 400 to 599 and the next nothing; back to [100, 350) this one drops nothing
    // and the next all of 400 to 749.
    ReleaseFrames(keepFrom_, std::min(keepTo_, from));
    ReleaseFrames(std::max(to, keepFrom_), keepTo_);
    keepFrom_ = from;
    keepTo_ = to;
    return result;
}

// The caller holds the fill lock, which guards the upper stage's position, staging_ and the pool,
// and has made the list long enough. Returns how many frames the upper stage delivered.
template <typename T>
uint64_t ExclusivePartialParameterCache<T>::CacheParameters(uint64_t begin, uint64_t count)
{
    if (!SeekToFrame(*upper_, begin))
        throw SynthesizerException("ExclusivePartialParameterCache::CacheParameters() Failed to seek upper layer.");
    // The list is normally empty here; vectors remain if an earlier call threw while preparing it,
    // and they are used again or returned.
    while (staging_.size() > count)
    {
        pool_.Release(staging_.back());
        staging_.pop_back();
    }
    while (staging_.size() < count)
        staging_.push_back(pool_.Acquire());
    Parameters view(staging_, width_);
    uint64_t got = 0;
    try
    {
        got = upper_->Read(count, view);
    }
    catch (...)
    {
        // The staged vectors go back to the pool before the exception goes on; clearing the list
        // alone would lose them.
        for (T* vector : staging_)
            pool_.Release(vector);
        staging_.clear();
        throw;
    }
    // Keeps the loops below inside staging_ if the upper stage reports more than was asked.
    got = std::min(got, count);
    {
        std::lock_guard list(listMutex_);
        for (uint64_t i = 0; i < got; ++i)
        {
            T*& entry = frames_[begin + i];
            // A frame that is already present keeps its vector; replacing the pointer would lose
            // the old one to the pool.
            if (entry == nullptr)
                entry = staging_[i];
            else
                pool_.Release(staging_[i]);
        }
    }
    // Vectors beyond the delivered frames hold nothing to publish.
    for (uint64_t i = got; i < staging_.size(); ++i)
        pool_.Release(staging_[i]);
    // The list keeps its room, so that the next fill allocates nothing.
    staging_.clear();
    return got;
}

template <typename T>
uint64_t ExclusivePartialParameterCache<T>::Get(uint64_t begin, uint64_t count, IParameters<T>& out, bool complete)
{
    this->RethrowTaskFailure();
    if (count == 0)
        return 0;
    uint64_t present = 0;
    {
        std::lock_guard list(listMutex_);
        present = PresentFrom(begin, count);
        // A complete read with gaps copies nothing yet, because Fill copies the whole range
        // itself.
        if (present == count || !complete)
        {
            for (uint64_t i = 0; i < present; ++i)
                std::copy(frames_[begin + i], frames_[begin + i] + width_, out.GetVector(i));
        }
        if (present == count)
            return count;
    }
    if (complete)
        return Fill(begin, count, &out);
    // Asks only for what follows the present frames, which are already in out.
    if (!this->RequestBackground(begin + present, begin + count))
    {
        // Nobody would ever fill it: the reader does it now.
        return Fill(begin, count, &out);
    }
    return present;
}

template <typename T>
void ExclusivePartialParameterCache<T>::ReleaseCache()
{
    // Comes before the fill lock, which a running chunk needs in order to finish.
    this->CancelForRelease();
    if (this->IsHeld())
        return;
    std::lock_guard fill(fillMutex_);
    std::lock_guard list(listMutex_);
    // The vectors return to the pool while the list still points to them, and the pool is cleared
    // last. The window becomes empty, so the next fill finds no old frames to drop.
    ReleaseFrames(0, frames_.size());
    std::vector<T*>().swap(frames_);
    keepFrom_ = keepTo_ = 0;
    std::vector<T*>().swap(staging_);
    pool_.Clear();
}

template <typename T>
void ExclusivePartialParameterCache<T>::ReleaseRows(uint64_t begin, uint64_t end)
{
    std::lock_guard fill(fillMutex_);
    std::lock_guard list(listMutex_);
    // The window stays as it is; the cleared entries count as missing and are generated again on
    // demand.
    ReleaseFrames(begin, end);
}

// A returned pointer would not be covered by the list lock, and a fill that moves the window could
// hand its vector to another frame.
template <typename T>
const T* ExclusivePartialParameterCache<T>::GetCachedParameterVector(uint64_t)
{
    throw SynthesizerException(
        "ExclusivePartialParameterCache::GetCachedParameterVector() This function is not thread safe. Dont call!");
}

template class ExclusivePartialParameterCache<double>;

} // namespace hvsinger2

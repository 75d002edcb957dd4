/*
 * Works through one wanted range with one task, both guarded by the mutex of pending_. A request
 * stores the range and starts the task; BackgroundFill caches a chunk from the front with that
 * mutex released, moves the front on and queues itself again. An exception ends the task and is
 * kept for the reader's thread to rethrow.
 */
#include "engine/stages/BackgroundParameterCache.h"

#include <limits>

#include <algorithm>

namespace hvsinger2
{

namespace
{

constexpr uint64_t kMinimumChunk = 50;
constexpr uint64_t kMaximumChunk = 200;

} // namespace

template <typename T>
bool BackgroundParameterCache<T>::RequestBackground(uint64_t begin, uint64_t end)
{
    PendingTask::Lock lock(pending_.GetMutex());
    // The range is in place before the task starts, and the lock keeps a running task from seeing
    // half of it.
    background_.begin = begin;
    background_.end = end;
    if (pending_.Start(lock, tasks_, this, &BackgroundParameterCache::BackgroundFill))
        return true;
    background_.Clear();
    return false;
}

template <typename T>
void BackgroundParameterCache<T>::FillInBackground(uint64_t begin, uint64_t count)
{
    // Saturates instead of wrapping: begin 10 with the largest count ends at the largest value,
    // not at 9.
    const uint64_t end =
        count > std::numeric_limits<uint64_t>::max() - begin ? std::numeric_limits<uint64_t>::max() : begin + count;
    if (begin < end)
        RequestBackground(begin, end);
}

template <typename T>
void BackgroundParameterCache<T>::BackgroundFill()
{
    try
    {
        uint64_t begin = 0;
        uint64_t length = 0;
        {
            PendingTask::Lock lock(pending_.GetMutex());
            if (!pending_.IsPending(lock) || background_.IsEmpty())
            {
                background_.Clear();
                pending_.Finish(lock);
                return;
            }
            begin = background_.begin;
            // 1000 missing frames give a chunk of 200; 20 give 50, so a chunk may run past the
            // requested end.
            length = std::clamp(background_.end - background_.begin, kMinimumChunk, kMaximumChunk);
        }
        const uint64_t got = CacheChunk(begin, length);
        PendingTask::Lock lock(pending_.GetMutex());
        if (pending_.IsPending(lock) && !background_.IsEmpty())
        {
            // A different begin means a reader replaced the range during the chunk; the new one
            // must not be advanced by the old chunk's count.
            if (background_.begin == begin)
                background_.begin = begin + got;
            // A chunk that got nothing ends the fill; queuing it again would repeat the same read
            // without progress.
            if (got > 0 && !background_.IsEmpty() &&
                pending_.Requeue(lock, tasks_, this, &BackgroundParameterCache::BackgroundFill))
                return;
        }
        background_.Clear();
        pending_.Finish(lock);
    }
    catch (...)
    {
        OnTaskFailure(std::current_exception());
    }
}

template <typename T>
void BackgroundParameterCache<T>::OnTaskFailure(std::exception_ptr failure)
{
    PendingTask::Lock lock(pending_.GetMutex());
    background_.Clear();
    pending_.Fail(lock, failure);
}

template <typename T>
void BackgroundParameterCache<T>::CancelTask()
{
    PendingTask::Lock lock(pending_.GetMutex());
    pending_.Cancel(lock, tasks_);
    background_.Clear();
}

template <typename T>
void BackgroundParameterCache<T>::RethrowTaskFailure()
{
    if (!pending_.MayHaveFailed())
        return;
    PendingTask::Lock lock(pending_.GetMutex());
    pending_.RethrowFailure(lock);
}

template <typename T>
void BackgroundParameterCache<T>::CancelForRelease()
{
    // Unlike CancelTask, this drops a kept failure too, so that a read after the release does not
    // raise an error from before it.
    PendingTask::Lock lock(pending_.GetMutex());
    pending_.Cancel(lock, tasks_);
    background_.Clear();
    pending_.ForgetFailure(lock);
}

template class BackgroundParameterCache<double>;

} // namespace hvsinger2

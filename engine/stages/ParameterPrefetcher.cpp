/*
 * Runs a reader and a worker task over one shared cache. The reader's calls move position_ and
 * recompute range_, the frames still to be made; the task repeats that computation on every pass,
 * so it follows the reader while running. step_ carries the reader's pace to the task, and
 * knownEnd_ carries the end of the stream between them. The task must be cancelled before the
 * upper stage is opened or closed or the reader generates frames itself.
 */
#include "engine/stages/ParameterPrefetcher.h"

#include "engine/stages/SeekPosition.h"
#include "engine/stages/SynthesizerException.h"

#include <algorithm>
#include <stdexcept>

namespace hvsinger2
{

namespace
{

constexpr uint64_t kMinimumStep = 10;
constexpr uint64_t kMaximumStep = 100;

uint64_t Ahead(uint64_t position, uint64_t length)
{
    // Saturates instead of wrapping, so a huge prefetch length means no limit rather than a range
    // that ends before it begins.
    return length > std::numeric_limits<uint64_t>::max() - position ? std::numeric_limits<uint64_t>::max()
                                                                    : position + length;
}

} // namespace

template <typename T>
ParameterPrefetcher<T>::ParameterPrefetcher(IRandomAccessParameter<T>* upper, TaskManager* tasks, uint64_t width,
                                            uint64_t prefetchLength, const std::string& name)
    : upper_(upper), tasks_(tasks), cache_(upper, width), prefetchLength_(prefetchLength), name_(name)
{
}

template <typename T>
ParameterPrefetcher<T>::~ParameterPrefetcher()
{
    // The task body works on this object's members, so it has to be stopped before they are
    // destroyed.
    CancelTask();
}

template <typename T>
void ParameterPrefetcher<T>::UpdateRange()
{
    const uint64_t ahead = Ahead(position_, prefetchLength_);
    if (position_ < cache_.GetBegin())
    {
        // The reader moved back before the cached frames.
        cache_.ReleaseCache();
        range_.begin = position_;
        range_.end = ahead;
    }
    else
    {
        const uint64_t cachedEnd = cache_.GetEnd();
        // At position 50 with a prefetch length of 100 and frames 40 .. 119 cached, the range
        // becomes 120 .. 150. If the cache already reaches 200, begin and end are both 200 and
        // nothing is left to do.
        range_.begin = std::max(position_, cachedEnd);
        range_.end = std::max(ahead, cachedEnd);
    }
    // An end behind the reader, as after a seek beyond it, would cut the range off before it
    // begins, so it is forgotten and has to be found again.
    if (knownEnd_ < position_)
        knownEnd_ = kUnknownEnd;
    range_.end = std::min(range_.end, knownEnd_);
}

template <typename T>
void ParameterPrefetcher<T>::StartTask(const PendingTask::Lock& lock)
{
    pending_.Start(lock, tasks_, this, &ParameterPrefetcher::Prefetch);
}

template <typename T>
void ParameterPrefetcher<T>::Prefetch()
{
    try
    {
        while (true)
        {
            {
                // Looked at before each pass, so a cancellation takes effect between two steps;
                // the braces release this lock before the state lock is taken.
                PendingTask::Lock lock(pending_.GetMutex());
                if (!pending_.IsPending(lock))
                    break;
            }
            uint64_t from = 0;
            uint64_t target = 0;
            {
                std::lock_guard state(stateMutex_);
                UpdateRange();
                if (range_.IsEmpty())
                    break;
                // For a range of 120 .. 150, step 10 and position 50, the target is 130: the cache
                // is asked for 50 .. 129 and makes only the last ten frames.
                target = std::min(Ahead(range_.begin, step_), range_.end);
                from = position_;
            }
            if (target <= from)
                break;
            // The window becomes [from, target): frames behind the reader go, only missing ones are made.
            const uint64_t length = target - from;
            const uint64_t got = cache_.CacheRange(from, length);
            if (got != length)
            {
                // The stream ends there; a reader that does not wait learns it from here.
                std::lock_guard state(stateMutex_);
                // The smaller value is kept because the reader may have found an earlier end in
                // the meantime.
                knownEnd_ = std::min(knownEnd_, from + got);
                break;
            }
        }
        PendingTask::Lock lock(pending_.GetMutex());
        pending_.Finish(lock);
    }
    catch (...)
    {
        // Kept for the reader's thread, where the next Read or ReadAvailable rethrows it.
        OnTaskFailure(std::current_exception());
    }
}

template <typename T>
void ParameterPrefetcher<T>::OnTaskFailure(std::exception_ptr failure)
{
    PendingTask::Lock lock(pending_.GetMutex());
    pending_.Fail(lock, failure);
}

template <typename T>
uint64_t ParameterPrefetcher<T>::Read(uint64_t count, IParameters<T>& out)
{
    if (count == 0)
        return 0;
    if (cache_.GetVectorLength() != out.GetVectorLength())
        throw SynthesizerException("ParameterPrefetcher::Read() Vector length is wrong.");
    uint64_t first = 0;
    {
        std::lock_guard state(stateMutex_);
        first = position_;
    }
    const uint64_t wanted = count;
    bool hit = false;
    {
        PendingTask::Lock lock(pending_.GetMutex());
        pending_.RethrowFailure(lock);
        if (pending_.IsPending(lock))
        {
            const uint64_t begin = cache_.GetBegin();
            const uint64_t end = cache_.GetEnd();
            // The whole request must be cached for the task to keep running; one missing frame is
            // enough to cancel it.
            if (begin <= first && first + count <= end)
            {
                hit = true;
            }
            else
            {
                // Whether prefetching is enabled or not, the frames are made here rather than the
                // read coming short: a short read means the end of the stream.
                pending_.Cancel(lock, tasks_);
                // Asked again because the task may have failed after the first check and before it
                // was cancelled.
                pending_.RethrowFailure(lock);
            }
        }
    }
    {
        std::lock_guard state(stateMutex_);
        const uint64_t ahead = hit && range_.begin > position_ ? range_.begin - position_ : 0;
        // After a hit with the range beginning 40 frames ahead, the step is 40. After a miss it
        // follows the request: 5 frames give 10, and 300 give 100.
        step_ = std::clamp(hit ? ahead : count, kMinimumStep, kMaximumStep);
    }
    // Called with neither lock held, since it may generate frames and take long.
    const uint64_t got = cache_.Get(first, wanted, out, true);
    {
        std::lock_guard state(stateMutex_);
        position_ += got;
        if (got < wanted)
        {
            // The stream ends here.
            knownEnd_ = position_;
            return got;
        }
        UpdateRange();
    }
    if (enabled_)
    {
        PendingTask::Lock lock(pending_.GetMutex());
        StartTask(lock);
    }
    return got;
}

template <typename T>
uint64_t ParameterPrefetcher<T>::ReadAvailable(uint64_t count, IParameters<T>& out, Availability& availability)
{
    if (cache_.GetVectorLength() != out.GetVectorLength())
        throw SynthesizerException("ParameterPrefetcher::Read() Vector length is wrong.");
    uint64_t first = 0;
    {
        std::lock_guard state(stateMutex_);
        first = position_;
    }
    {
        PendingTask::Lock lock(pending_.GetMutex());
        pending_.RethrowFailure(lock);
    }
    const uint64_t begin = cache_.GetBegin();
    const uint64_t end = cache_.GetEnd();
    // With 40 .. 59 cached and the reader at 55, a request for 10 frames is cut to the 5 that are
    // ready.
    const uint64_t ready = begin <= first && first < end ? std::min(end - first, count) : 0;
    const uint64_t got = ready > 0 ? cache_.Get(first, ready, out, false) : 0;
    bool ended = false;
    {
        std::lock_guard state(stateMutex_);
        position_ += got;
        ended = knownEnd_ != kUnknownEnd && position_ >= knownEnd_;
        const uint64_t ahead = range_.begin > position_ ? range_.begin - position_ : 0;
        step_ = std::clamp(ahead, kMinimumStep, kMaximumStep);
        if (!ended)
            UpdateRange();
    }
    if (!ended)
    {
        PendingTask::Lock lock(pending_.GetMutex());
        StartTask(lock);
    }
    // Delivered frames take precedence even when they reach the end; kEnded is then reported by
    // the next call.
    availability = got > 0 ? Availability::kDelivered : ended ? Availability::kEnded : Availability::kNotReady;
    return got;
}

template <typename T>
int64_t ParameterPrefetcher<T>::Seek(int32_t offset, int32_t origin)
{
    uint64_t position = 0;
    {
        std::lock_guard state(stateMutex_);
        position = ComputeSeekPosition(position_, offset, origin);
        // A seek to the current position leaves the range and the task alone.
        if (position == position_)
            return static_cast<int64_t>(position);
        position_ = position;
        UpdateRange();
    }
    if (enabled_)
    {
        PendingTask::Lock lock(pending_.GetMutex());
        StartTask(lock);
    }
    return static_cast<int64_t>(position);
}

template <typename T>
int64_t ParameterPrefetcher<T>::GetPosition()
{
    std::lock_guard state(stateMutex_);
    return static_cast<int64_t>(position_);
}

template <typename T>
bool ParameterPrefetcher<T>::Open(const ILabel& labels)
{
    CancelAndForget();
    if (!upper_->Open(labels))
        return false;
    std::lock_guard state(stateMutex_);
    // Sets the first range from position 0, ready for the task that a later read or seek starts.
    UpdateRange();
    return true;
}

template <typename T>
void ParameterPrefetcher<T>::Close()
{
    CancelAndForget();
    upper_->Close();
}

template <typename T>
void ParameterPrefetcher<T>::CancelTask()
{
    PendingTask::Lock lock(pending_.GetMutex());
    pending_.Cancel(lock, tasks_);
}

template <typename T>
void ParameterPrefetcher<T>::CancelAndForget()
{
    {
        PendingTask::Lock lock(pending_.GetMutex());
        // Comes before the resets below, because a running task could still write knownEnd_ or add
        // frames of the old stream to the cache.
        pending_.Cancel(lock, tasks_);
        // A failure from the old stream must not be thrown at a reader of the next one.
        pending_.ForgetFailure(lock);
    }
    {
        std::lock_guard state(stateMutex_);
        position_ = 0;
        knownEnd_ = kUnknownEnd;
        range_.Clear();
    }
    cache_.ReleaseCache();
}

template class ParameterPrefetcher<double>;

} // namespace hvsinger2

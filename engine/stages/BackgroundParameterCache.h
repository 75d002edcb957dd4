#pragma once
// The background fill that the full and the partial cache share: a non-waiting read leaves its
// missing frames as a range, and one task at a time caches them in chunks of 50 to 200 frames,
// re-queuing itself so that newer tasks can run in between.

#include "engine/stages/IParameterCache.h"
#include "engine/stages/PendingTask.h"
#include "engine/stages/TaskManager.h"

#include <cstdint>
#include <exception>

namespace hvsinger2
{

template <typename T>
class BackgroundParameterCache : public IParameterCache<T>, public IAsyncGenerator
{
public:
    // `tasks` may be null: work that a task would do then runs on the reader's thread.
    explicit BackgroundParameterCache(TaskManager* tasks) : tasks_(tasks) {}

    void CancelTask() override;
    // Owner's thread: queues the fill of `count` frames from `begin` (up to the end of the stream),
    // in the same chunks, as if a non-waiting read had asked for them; nothing without workers.
    void FillInBackground(uint64_t begin, uint64_t count);

    // Owner's thread, with no task running: a held cache keeps its frames through ReleaseCache (its
    // task is still cancelled), so that a new score keeps the frames it did not change; those it did
    // go by ReleaseRows.
    void HoldFrames(bool held) { held_ = held; }
    bool IsHeld() const { return held_; }
    // Owner's thread: forgets frames [begin, end).
    virtual void ReleaseRows(uint64_t begin, uint64_t end) = 0;

    // The task body, on a worker.
    void BackgroundFill();
    void OnTaskFailure(std::exception_ptr failure);

protected:
    // Queues the fill of [begin, end) unless one is pending (which then takes the new range);
    // false when no task can take it.
    bool RequestBackground(uint64_t begin, uint64_t end);
    // What the owner's read calls first: a failure of an earlier task, once.
    void RethrowTaskFailure();
    // Cancels and forgets a kept failure: what ReleaseCache starts with.
    void CancelForRelease();
    // One chunk of the fill, on a worker: CacheRange, but taking this cache's fill lock only once
    // no reader waits for it (what the chunk reads from the caches above is read as any reader's).
    virtual uint64_t CacheChunk(uint64_t begin, uint64_t count) = 0;

private:
    TaskManager* tasks_;
    ParameterRange background_;
    PendingTask pending_;
    bool held_ = false;
};

extern template class BackgroundParameterCache<double>;

} // namespace hvsinger2

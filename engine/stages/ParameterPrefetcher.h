#pragma once
// Keeps a window of W frames ahead of its reader cached: with prefetching enabled each read or seek
// starts a worker task that extends the cached window step by step (10 to 100 frames per pass,
// following how far ahead the cache already is) until it reaches W frames ahead, the stream ends,
// or it is cancelled. A read of frames the task has not reached cancels it and generates them
// itself, so a read comes short only at the end of the stream; disabled, no task is started and
// every read generates what is not cached. ReadAvailable is the read that never waits: it delivers
// only cached frames and keeps the task going toward the rest.
//
// Threads: the stage operations from the reader; the task body on a worker. The state lock and the
// task lock are never held together; either may be held while the embedded cache takes its own.

#include "engine/stages/ExclusiveParameterCache.h"
#include "engine/stages/IAvailableParameterReader.h"
#include "engine/stages/IParameterCache.h"
#include "engine/stages/IRandomAccessParameter.h"
#include "engine/stages/PendingTask.h"
#include "engine/stages/TaskManager.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <limits>
#include <mutex>
#include <string>

namespace hvsinger2
{

template <typename T>
class ParameterPrefetcher : public IRandomAccessParameter<T>,
                            public IAsyncGenerator,
                            public IParameterCacheReleaser,
                            public IAvailableParameterReader<T>
{
public:
    // `tasks` may be null: every read then generates on the reader's thread.
    ParameterPrefetcher(IRandomAccessParameter<T>* upper, TaskManager* tasks, uint64_t width, uint64_t prefetchLength,
                        const std::string& name);
    ~ParameterPrefetcher() override;

    // Starts no task; the first read or seek does.
    bool Open(const ILabel& labels) override;
    void Close() override;
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override;
    // Raises SynthesizerException when out's width differs from the prefetcher's; rethrows, once,
    // a failure of an earlier task.
    uint64_t Read(uint64_t count, IParameters<T>& out) override;
    // Starts the task whether prefetching is enabled or not: without it nothing would ever be ready.
    // kEnded once a read or the task has found the end of the stream at the position.
    uint64_t ReadAvailable(uint64_t count, IParameters<T>& out, Availability& availability) override;

    // Only cancels the task: position, window and cached frames stay.
    void CancelTask() override;
    void ReleaseCache() override { cache_.ReleaseCache(); }

    void SetPrefetchEnabled(bool enabled) { enabled_ = enabled; }
    bool IsPrefetchEnabled() const { return enabled_; }
    const std::string& GetName() const { return name_; }
    uint64_t GetPrefetchLength() const { return prefetchLength_; }
    uint64_t GetVectorLength() const { return cache_.GetVectorLength(); }

    void Prefetch();
    void OnTaskFailure(std::exception_ptr failure);

private:
    static constexpr uint64_t kUnknownEnd = std::numeric_limits<uint64_t>::max();

    // Under the state lock.
    void UpdateRange();
    // Under the task lock.
    void StartTask(const PendingTask::Lock& lock);
    // Cancels, then forgets position, known end, window and cache.
    void CancelAndForget();

    IRandomAccessParameter<T>* upper_;
    TaskManager* tasks_;
    ExclusiveParameterCache<T> cache_;
    uint64_t prefetchLength_;
    std::string name_;

    std::mutex stateMutex_;
    uint64_t position_ = 0;
    uint64_t knownEnd_ = kUnknownEnd;
    ParameterRange range_;
    uint64_t step_ = 10;

    PendingTask pending_;
    std::atomic<bool> enabled_{true};
};

extern template class ParameterPrefetcher<double>;

} // namespace hvsinger2

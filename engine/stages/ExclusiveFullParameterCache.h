#pragma once
// Keeps every frame of its upper stage from 0 on, once generated, in one flat storage; a worker task
// fills what a non-waiting read found missing, in chunks of 50 to 200 frames that re-queue
// themselves. Lock order: fill lock, then bit lock; the task lock is never held while filling, and a
// background chunk takes the fill lock only once no reader waits for it.
//
// Threads: Get, CacheRange and ReleaseCache from the reader; the background fill on a worker.

#include "engine/stages/BackgroundParameterCache.h"
#include "engine/stages/IRandomAccessParameter.h"
#include "engine/stages/ReaderFirstMutex.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace hvsinger2
{

template <typename T>
class ExclusiveFullParameterCache : public BackgroundParameterCache<T>
{
public:
    // `tasks` may be null: work that a task would do then runs on the reader's thread.
    ExclusiveFullParameterCache(IRandomAccessParameter<T>* upper, uint64_t width, TaskManager* tasks);
    ~ExclusiveFullParameterCache() override;

    // Keeps every frame while held.
    void ReleaseCache() override;
    void ReleaseRows(uint64_t begin, uint64_t end) override;
    uint64_t CacheRange(uint64_t begin, uint64_t count) override;
    // Not complete: the held frames from begin; the rest is left to a task. Rethrows, once, a
    // failure of an earlier task.
    uint64_t Get(uint64_t begin, uint64_t count, IParameters<T>& out, bool complete) override;
    // Raises SynthesizerException: an unlocked look-up is not safe here.
    const T* GetCachedParameterVector(uint64_t frame) override;
    uint64_t GetVectorLength() const override { return width_; }

protected:
    uint64_t CacheChunk(uint64_t begin, uint64_t count) override;

private:
    uint64_t ValidCount(uint64_t begin, uint64_t count);
    // `chunk`: a background chunk, which lets waiting readers have the fill lock first.
    uint64_t Cache(uint64_t begin, uint64_t count, bool chunk);
    uint64_t FillRun(uint64_t begin, uint64_t count);

    IRandomAccessParameter<T>* upper_;
    uint64_t width_;
    std::vector<bool> bits_;
    std::vector<T> storage_;
    ReaderFirstMutex fillMutex_;
    std::mutex bitMutex_;
};

extern template class ExclusiveFullParameterCache<double>;

} // namespace hvsinger2

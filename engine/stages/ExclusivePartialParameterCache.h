#pragma once
// Keeps any set of an upper stage's frames, each in its own pooled vector listed by absolute frame,
// so that frames far apart cost no storage in between; a worker task fills what a non-waiting read
// found missing. Frames are read into staging vectors without the list lock and published under
// it, so readers of other frames are not blocked. Lock order: fill lock, then list lock; a background chunk takes
// the fill lock only once no reader waits for it.
//
// Threads: Get, CacheRange and ReleaseCache from the reader; the background fill on a worker.

#include "engine/stages/BackgroundParameterCache.h"
#include "engine/stages/IRandomAccessParameter.h"
#include "engine/stages/ParameterVectorPool.h"
#include "engine/stages/ReaderFirstMutex.h"

#include <cstdint>
#include <limits>
#include <mutex>
#include <vector>

namespace hvsinger2
{

template <typename T>
class ExclusivePartialParameterCache : public BackgroundParameterCache<T>
{
public:
    static constexpr uint64_t kUnlimited = std::numeric_limits<uint64_t>::max();

    // The view a fill reads into: staging entry i is frame i.
    class Parameters : public IParameters<T>
    {
    public:
        Parameters(std::vector<T*>& staging, uint64_t width) : staging_(staging), width_(width) {}
        const T* GetVector(uint64_t index) const override { return staging_[index]; }
        uint64_t GetVectorLength() const override { return width_; }
        T* GetVector(uint64_t index) override { return staging_[index]; }

    private:
        std::vector<T*>& staging_;
        uint64_t width_;
    };

    // `tasks` may be null: work that a task would do then runs on the reader's thread. Frames more
    // than keepBehind before or keepAhead after the last fill are dropped.
    ExclusivePartialParameterCache(IRandomAccessParameter<T>* upper, uint64_t width, TaskManager* tasks,
                                   uint64_t keepBehind = kUnlimited, uint64_t keepAhead = kUnlimited);
    ~ExclusivePartialParameterCache() override;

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
    uint64_t PresentFrom(uint64_t begin, uint64_t count) const;
    // `chunk`: a background chunk, which lets waiting readers have the fill lock first.
    uint64_t Fill(uint64_t begin, uint64_t count, IParameters<T>* out, bool chunk = false);
    uint64_t CacheParameters(uint64_t begin, uint64_t count);
    void ReleaseFrames(uint64_t from, uint64_t to);

    IRandomAccessParameter<T>* upper_;
    uint64_t width_;
    // Entry f is frame f, or null.
    std::vector<T*> frames_;
    ParameterVectorPool<T> pool_;
    uint64_t keepBehind_;
    uint64_t keepAhead_;
    uint64_t keepFrom_ = 0;
    uint64_t keepTo_ = 0;
    std::mutex listMutex_;
    std::vector<T*> staging_;
    ReaderFirstMutex fillMutex_;
};

extern template class ExclusivePartialParameterCache<double>;

} // namespace hvsinger2

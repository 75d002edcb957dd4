#pragma once
// The window logic of the two ranged caches: one window [B, E) of held frames in a vector list
// based at frame L, which slides lazily (re-based only when the window starts before its base or
// more than 256 frames after it). With a range mutex, B, E, L and the list change only under it and
// frames are copied out under it, while upper reads happen outside it; the caller then serialises
// fills itself (the thread-safe cache's fill lock).

#include "engine/stages/IParameterCache.h"
#include "engine/stages/ParameterCacheBase.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace hvsinger2
{

template <typename T>
class RangedParameterCache : public ParameterCacheBase<T>, public IRangedParameterCache<T>
{
public:
    uint64_t GetVectorLength() const override { return this->pool_.GetWidth(); }

protected:
    struct Messages
    {
        const char* adjust;
        const char* getSeek;
    };

    RangedParameterCache(IRandomAccessParameter<T>* upper, uint64_t width, Messages messages, std::mutex* rangeMutex,
                         bool listOnlyGrows);

    std::unique_lock<std::mutex> LockRange();
    // The whole window update of CacheRange; one filler at a time.
    uint64_t CacheRangeFilling(uint64_t a, uint64_t n);
    // Copies the held frames of [a, a + n) to out (frame a at out frame 0), under the range lock;
    // the window it saw is returned for ReadMissing. Returns the frames copied.
    uint64_t CopyHeld(uint64_t a, uint64_t n, IParameters<T>& out, uint64_t& heldBegin, uint64_t& heldEnd);
    // Reads the frames outside the window seen by CopyHeld straight from the upper stage, not kept.
    uint64_t ReadMissing(uint64_t a, uint64_t n, IParameters<T>& out, uint64_t heldBegin, uint64_t heldEnd);
    // Forgets the window and frees the pool; one filler at a time.
    void ReleaseAll();

    // Caller holds the range lock where there is one.
    void AdjustParameterList(uint64_t a, uint64_t b);
    void Rebase(uint64_t newBase, uint64_t size);

    uint64_t begin_ = 0;
    uint64_t end_ = 0;
    uint64_t base_ = 0;
    std::vector<T*> list_;

private:
    Messages messages_;
    std::mutex* rangeMutex_;
    bool listOnlyGrows_;
};

extern template class RangedParameterCache<double>;

} // namespace hvsinger2

#pragma once
// The faces of the parameter caches: forgetting what is cached, caching a range, reading frames
// (complete: generate what is missing on this thread; not complete: only what is held), and the
// owners of background tasks that the synthesizer cancels before every change.

#include "engine/stages/IParameters.h"

#include <cstdint>

namespace hvsinger2
{

class IParameterCacheReleaser
{
public:
    virtual ~IParameterCacheReleaser() = default;
    // Forgets every cached frame and gives its memory back.
    virtual void ReleaseCache() = 0;
};

template <typename T>
class IParameterCache : public IParameterCacheReleaser
{
public:
    // Makes frames begin .. begin + count - 1 available; returns how many consecutive frames from
    // begin are (fewer only where the upper stage ends).
    virtual uint64_t CacheRange(uint64_t begin, uint64_t count) = 0;
    // Writes frames from begin into out's frames 0, 1, ...; out has the cache's width.
    virtual uint64_t Get(uint64_t begin, uint64_t count, IParameters<T>& out, bool complete) = 0;
    // The unlocked look-up of a single-threaded owner; null when the frame is not held.
    virtual const T* GetCachedParameterVector(uint64_t frame) = 0;
    virtual uint64_t GetVectorLength() const = 0;
};

// A cache that holds one window [GetBegin, GetEnd) of frames.
template <typename T>
class IRangedParameterCache : public IParameterCache<T>
{
public:
    virtual uint64_t GetBegin() = 0;
    virtual uint64_t GetEnd() = 0;
};

class IAsyncGenerator
{
public:
    virtual ~IAsyncGenerator() = default;
    // Cancels the pending task, waiting for it when it already runs.
    virtual void CancelTask() = 0;
};

// The part of the upper stages' frames a background task still has to fill.
class ParameterRange
{
public:
    virtual ~ParameterRange() = default;
    bool IsEmpty() const { return end <= begin; }
    void Clear() { begin = end = 0; }

    uint64_t begin = 0;
    uint64_t end = 0;
};

} // namespace hvsinger2

#pragma once
// Sample features of a neural vocoder, served one frame period per row from a cache that the
// derived generator fills from its source stage. A seek within the cached frames, or right after
// them, keeps them; any other seek releases the cache.

#include "engine/signal/FrameCachedParameter.h"

#include <cstdint>

namespace hvsinger2
{

class CachedSampleFeatures : public FrameCachedParameter
{
public:
    bool Open(const ILabel& labels) override;
    void Close() override;
    uint64_t Read(uint64_t count, IParameters<double>& out) override;
    void ReleaseCache() override;

protected:
    // `className` names the generator in errors; `width` is the number of values in a row.
    CachedSampleFeatures(IRandomAccessParameter<double>* source, const char* className, uint64_t width);

    // Fills the cache with up to `frames` frames from the position through SetCached; false at the
    // end of the material, the frames cached so far kept so that a seek back still finds them.
    virtual bool Fill(uint64_t frames) = 0;
    // What the derived generator restarts when the cache is released.
    virtual void OnReleaseCache() {}

    IRandomAccessParameter<double>& Source() { return *source_; }
    // Values in a row.
    uint64_t Width() const { return width_; }
    // Room for `frames` rows (and `extra` values more) in the cache, to be filled before SetCached.
    double* CacheFor(uint64_t frames, uint64_t extra = 0);

private:
    IRandomAccessParameter<double>* source_;
    uint64_t width_;
};

} // namespace hvsinger2

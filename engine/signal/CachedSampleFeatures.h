#pragma once
// Sample features of a neural vocoder, served one frame period per row from a cache that the
// derived generator fills from its source stage. A seek that stays within the cached frames keeps
// them; any other seek releases the cache.

#include "engine/synthesis/stages/IParameterCache.h"
#include "engine/synthesis/stages/IRandomAccessParameter.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class CachedSampleFeatures : public IRandomAccessParameter<double>, public IParameterCacheReleaser
{
public:
    bool Open(const ILabel& labels) override;
    void Close() override;
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override;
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
    uint64_t Position() const { return position_; }
    const char* ClassName() const { return className_; }
    // Room for `frames` rows (and `extra` values more) in the cache, to be filled before SetCached.
    double* CacheFor(uint64_t frames, uint64_t extra = 0);
    void SetCached(uint64_t frames);

private:
    [[noreturn]] void Fail(const char* what) const;

    IRandomAccessParameter<double>* source_;
    const char* className_;
    uint64_t width_;
    const ILabel* labels_ = nullptr;
    uint64_t position_ = 0;
    std::vector<double> cache_;
    uint64_t cacheFrames_ = 0;
    uint64_t cacheIndex_ = 0;
};

} // namespace hvsinger2

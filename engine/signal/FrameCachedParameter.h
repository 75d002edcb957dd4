#pragma once
// A stage that serves rows from a cache of consecutive frames it makes in runs: its read position,
// that cache, and the seek over it. A seek within the cached frames, or right after them, keeps
// them; any other seek releases the cache. The errors are built once, so that throwing from a
// per-block path allocates nothing but the exception.

#include "engine/stages/IParameterCache.h"
#include "engine/stages/IRandomAccessParameter.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace hvsinger2
{

class FrameCachedParameter : public IRandomAccessParameter<double>, public IParameterCacheReleaser
{
public:
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override;

protected:
    // `className` names the stage in errors. The stage's ReleaseCache calls ClearCache.
    explicit FrameCachedParameter(const char* className);

    // The stage's Open and Close do these as well.
    void OpenCache(const ILabel& labels);
    void CloseCache();

    // The checks of the stage's Read: opened, and for any rows at all, rows `width` values wide.
    void CheckRead(uint64_t count, const IParameters<double>& out, uint64_t width) const;

    // Up to `count` rows of `width` values from the cache into `out`, the position moving with them;
    // when the cache runs out, fill(rows still wanted) caches more from the position, or returns
    // false at the end of the material.
    template <typename Fill>
    uint64_t Serve(uint64_t count, IParameters<double>& out, uint64_t width, Fill&& fill)
    {
        uint64_t delivered = 0;
        while (delivered < count)
        {
            if (cacheIndex_ < cacheFrames_)
            {
                const double* frame = cache_.data() + cacheIndex_ * width;
                std::copy(frame, frame + width, out.GetVector(delivered));
                ++delivered;
                ++position_;
                ++cacheIndex_;
                continue;
            }
            if (!fill(count - delivered))
                break;
        }
        return delivered;
    }

    uint64_t Position() const { return position_; }
    // Back to where a failed read started.
    void RestorePosition(uint64_t position) { position_ = position; }
    // The cached frames' values, frame after frame; sized and written before SetCached.
    std::vector<double>& CachedValues() { return cache_; }
    // `frames` frames are cached from the position on.
    void SetCached(uint64_t frames);
    void ClearCache();

private:
    std::string notOpenedRead_;
    std::string wrongDimension_;
    std::string notOpenedSeek_;
    std::string notOpenedPosition_;

    const ILabel* labels_ = nullptr;
    uint64_t position_ = 0;
    std::vector<double> cache_;
    uint64_t cacheFrames_ = 0;
    // How many of the cached frames were delivered or skipped.
    uint64_t cacheIndex_ = 0;
};

} // namespace hvsinger2

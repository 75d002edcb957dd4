#pragma once
// Reads its source in blocks of L frames, each read together with H = C / 2 frames of overlap on
// either side (so one block plus its overlaps is one model window), and blends neighbouring blocks
// linearly near each boundary: the block that owns a frame weighs 0.5 at the boundary and 1 at H
// frames from it. Three caches hold the previous, current and next block and rotate as reading
// moves on; each block is always one whole read of the source. With C = 0 the blocks come back
// unblended.

#include "engine/stages/IParameterCache.h"
#include "engine/stages/IRandomAccessParameter.h"
#include "engine/stages/ITimingInfoGetter.h"
#include "engine/stages/ParameterCache.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace hvsinger2
{

class Crossfader : public IRandomAccessParameter<double>, public IParameterCacheReleaser
{
public:
    // `timing` (may be null) tells the end of the data from a failure: a source that stops at a
    // frame the timing describes has failed; without timing every stop is the end. Nothing is owned.
    // Raises std::invalid_argument for a null source, a block length of 0 or sizes that overflow.
    Crossfader(IRandomAccessParameter<double>* source, ITimingInfoGetter* timing, uint64_t vectorLength,
               uint64_t blockLength, uint64_t crossfadeLength);

    bool Open(const ILabel& labels) override;
    void Close() override;
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override { return static_cast<int64_t>(position_); }
    uint64_t Read(uint64_t count, IParameters<double>& out) override;
    void ReleaseCache() override;

    // The first frame without data, once found; all bits set before.
    uint64_t GetEnd() const { return end_; }

private:
    enum Role
    {
        kPrevious = 0,
        kCurrent = 1,
        kNext = 2,
    };

    uint64_t LengthOf(uint64_t block) const;
    // Makes the cache of `role` hold exactly block `block` with its overlaps; false when the source
    // fails inside it.
    bool Ensure(Role role, uint64_t block);
    void Rotate(uint64_t from, uint64_t to);
    void Forget();

    IRandomAccessParameter<double>* source_;
    ITimingInfoGetter* timing_;
    std::array<std::unique_ptr<ParameterCache<double>>, 3> caches_;
    // caches_[roles_[r]] serves role r for the block `block_` + r - 1.
    std::array<size_t, 3> roles_ = {0, 1, 2};
    uint64_t block_ = 0;
    uint64_t vectorLength_;
    uint64_t blockLength_;
    uint64_t halfOverlap_;
    uint64_t position_ = 0;
    uint64_t end_ = UINT64_MAX;
    uint64_t blockCount_ = UINT64_MAX;
};

} // namespace hvsinger2

/*
 * Joins separately read block windows of a source into one stream. Read goes frame by frame: it
 * derives the block from position_, has Ensure load the windows that frame needs and mixes their
 * rows. Seek moves just position_ and the cache roles; the source is read when Ensure fills a
 * cache. end_ and blockCount_ are unknown at first and get set by the first short read that counts
 * as the end, so they can change in the middle of a Read.
 */
#include "engine/signal/Crossfader.h"

#include "engine/stages/SeekPosition.h"

#include <algorithm>
#include <stdexcept>

namespace hvsinger2
{

Crossfader::Crossfader(IRandomAccessParameter<double>* source, ITimingInfoGetter* timing, uint64_t vectorLength,
                       uint64_t blockLength, uint64_t crossfadeLength)
    : source_(source), timing_(timing), vectorLength_(vectorLength), blockLength_(blockLength),
      halfOverlap_(crossfadeLength / 2)
{
    if (source == nullptr)
        throw std::invalid_argument("Crossfader::Crossfader() Given generator pointer is nullptr.");
    // A block length of 0 has no blocks; one near 2^64 (a window shorter than the overlap, wrapped
    // around) would overflow the block arithmetic.
    if (blockLength == 0 || blockLength > (UINT64_MAX >> 2) || crossfadeLength > (UINT64_MAX >> 2))
        throw std::invalid_argument("Crossfader::Crossfader() Block length is out of range.");
    for (auto& cache : caches_)
        cache = std::make_unique<ParameterCache<double>>(source, vectorLength);
}

void Crossfader::Forget()
{
    // roles_ may stay as it is: with all three caches empty, one assignment is as good as another.
    for (auto& cache : caches_)
        cache->ReleaseCache();
    end_ = UINT64_MAX;
    blockCount_ = UINT64_MAX;
}

void Crossfader::ReleaseCache()
{
    Forget();
}

bool Crossfader::Open(const ILabel& labels)
{
    Forget();
    position_ = 0;
    block_ = 0;
    return source_->Open(labels);
}

void Crossfader::Close()
{
    source_->Close();
    Forget();
    position_ = 0;
    block_ = 0;
}

uint64_t Crossfader::LengthOf(uint64_t block) const
{
    // With blocks of 100 and an end at 250, block 2 has 50 frames and block 3 has none; before the
    // end is known each block counts as 100.
    const uint64_t first = block * blockLength_;
    if (end_ == UINT64_MAX)
        return blockLength_;
    if (first >= end_)
        return 0;
    return std::min(blockLength_, end_ - first);
}

bool Crossfader::Ensure(Role role, uint64_t block)
{
    ParameterCache<double>& cache = *caches_[roles_[role]];
    // With blocks of 100 and a half overlap of 10, block 0 covers [0, 110) and block 2 covers
    // [190, 310), or [190, 250) once the end is known to be 250.
    const uint64_t first = block * blockLength_;
    const uint64_t from = first > halfOverlap_ ? first - halfOverlap_ : 0;
    const uint64_t to = std::min(first + halfOverlap_ + LengthOf(block), end_);
    if (to <= from || (cache.GetBegin() == from && cache.GetEnd() == to))
        return true;
    // A block is always one whole read of the source (one model window): frames the cache holds
    // from another block's window are dropped, so values never depend on the order of reading.
    // An empty range at the block's end releases them without freeing the pool, and leaves nothing
    // that would split the next fill in two reads.
    if (cache.GetBegin() < to && from < cache.GetEnd())
        cache.CacheRange(to, 0);
    const uint64_t got = cache.CacheRange(from, to - from);
    if (got == to - from)
        return true;
    const uint64_t missing = from + got;
    // The end stays unset on a failure, so a later read tries the block again.
    if (timing_ != nullptr && timing_->GetTimingInfo(missing)->IsDescribed())
        return false;
    end_ = missing;
    // Rounded up so that a partly filled last block counts: 250 frames in blocks of 100 make 3
    // blocks, 200 make 2.
    blockCount_ = (missing + blockLength_ - 1) / blockLength_;
    return true;
}

void Crossfader::Rotate(uint64_t from, uint64_t to)
{
    // A cache whose block still neighbours the new one keeps its contents under a new role. Going
    // from block 4 to 5, the cache of 5 becomes current, that of 4 previous, and that of 3 is
    // reused for 6. Going from 4 to 6, the cache of 5 becomes previous. A longer jump has no
    // neighbour to keep, so the roles stay and Ensure reloads.
    const auto [previous, current, next] = roles_;
    if (to == from + 1)
        roles_ = {current, next, previous};
    else if (to == from + 2)
        roles_ = {next, current, previous};
    else if (to + 1 == from)
        roles_ = {next, previous, current};
    else if (to + 2 == from)
        roles_ = {next, current, previous};
    block_ = to;
}

int64_t Crossfader::Seek(int32_t offset, int32_t origin)
{
    position_ = ComputeSeekPosition(position_, offset, origin);
    const uint64_t block = position_ / blockLength_;
    if (block != block_)
        Rotate(block_, block);
    return static_cast<int64_t>(position_);
}

uint64_t Crossfader::Read(uint64_t count, IParameters<double>& out)
{
    const uint64_t width = std::min(out.GetVectorLength(), vectorLength_);
    // With no overlap this is 0, but then neither overlap test below can hold, so nothing is
    // divided by it.
    const double span = static_cast<double>(2 * halfOverlap_);
    uint64_t done = 0;
    while (done < count && position_ < end_)
    {
        const uint64_t block = position_ / blockLength_;
        const uint64_t inBlock = position_ - block * blockLength_;
        if (block != block_)
            Rotate(block_, block);

        const double* previous = nullptr;
        if (block > 0 && inBlock < halfOverlap_)
        {
            if (!Ensure(kPrevious, block - 1))
                break;
            previous = caches_[roles_[kPrevious]]->GetCachedParameterVector(position_);
        }
        // Ensure also succeeds when it finds the end inside the block, so position_ has to be
        // compared with end_ again.
        if (!Ensure(kCurrent, block) || position_ >= end_)
            break;
        const double* own = caches_[roles_[kCurrent]]->GetCachedParameterVector(position_);
        // Taken after Ensure, which may just have shortened this block by finding the end.
        const uint64_t length = LengthOf(block);
        const double* next = nullptr;
        if (block + 1 < blockCount_ && length - inBlock < halfOverlap_)
        {
            if (!Ensure(kNext, block + 1))
                break;
            // The next block may have turned out to lie past the end.
            if (block + 1 < blockCount_)
                next = caches_[roles_[kNext]]->GetCachedParameterVector(position_);
        }
        if (own == nullptr)
            break;

        double* row = out.GetVector(done);
        std::copy(own, own + width, row);
        if (previous != nullptr)
        {
            // With a half overlap of 10, frame 0 of the block weighs 0.5, frame 5 weighs 0.75 and
            // frame 9 weighs 0.95; from frame 10 on the previous block is not used.
            const double w = static_cast<double>(inBlock) / span + 0.5;
            for (uint64_t j = 0; j < width; ++j)
                row[j] = (1.0 - w) * previous[j] + w * row[j];
        }
        if (next != nullptr)
        {
            // Measured from the block's end: with length 100 and a half overlap of 10, frame 99
            // weighs 0.55 and frame 91 weighs 0.95. In a block shorter than both overlaps this
            // mixes into a row already blended with the previous block.
            const double w = static_cast<double>(length - inBlock) / span + 0.5;
            for (uint64_t j = 0; j < width; ++j)
                row[j] = (1.0 - w) * next[j] + w * row[j];
        }
        ++position_;
        ++done;
    }
    return done;
}

} // namespace hvsinger2

/*
 * Keeps recently read frames in a window [begin_, end_) so that a reader can step back without the
 * source computing them again. Read takes cached frames where it can, gets the rest from the
 * source, then makes the window end at the new position and fills its empty slots from the output.
 * Rows belong to a pool; slots_ points to them, with frame f at index f - firstSlot_. Seek changes
 * position_ alone, and the source is moved when Read needs it.
 */
#include "engine/signal/PastParameterCache.h"

#include "engine/stages/ParameterAccessor.h"
#include "engine/stages/SeekPosition.h"
#include "engine/stages/StageGuard.h"
#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"

#include <algorithm>
#include <stdexcept>

namespace hvsinger2
{
namespace
{

// How far the window may start after its first slot before the slots move down.
constexpr uint64_t kRebaseDistance = 32;

} // namespace

PastParameterCache::PastParameterCache(IRandomAccessParameter<double>* source, uint64_t vectorLength,
                                       uint64_t blockLength, uint64_t historyLength)
    : source_(source), vectorLength_(vectorLength), historyLength_(historyLength),
      pool_(vectorLength, blockLength == 0 ? 1 : blockLength)
{
    if (source == nullptr)
        throw std::invalid_argument("PastParameterCache::PastParameterCache() Given generator pointer is nullptr.");
}

bool PastParameterCache::Open(const ILabel& labels)
{
    // Has to come before the slots are cleared, as their pointers are what hands the rows back to
    // the pool.
    ReleaseCache();
    slots_.clear();
    position_ = 0;
    firstSlot_ = 0;
    return source_->Open(labels);
}

void PastParameterCache::Close()
{
    source_->Close();
    ReleaseCache();
    slots_.clear();
    position_ = 0;
    firstSlot_ = 0;
}

int64_t PastParameterCache::Seek(int32_t offset, int32_t origin)
{
    return MovePosition(position_, offset, origin);
}

void PastParameterCache::ReleaseCache()
{
    for (double*& slot : slots_)
    {
        if (slot != nullptr)
        {
            pool_.Release(slot);
            slot = nullptr;
        }
    }
    begin_ = end_ = 0;
}

const double* PastParameterCache::GetVector(uint64_t frame) const
{
    return frame >= begin_ && frame < end_ ? slots_[frame - firstSlot_] : nullptr;
}

double* PastParameterCache::GetVector(uint64_t frame)
{
    return frame >= begin_ && frame < end_ ? slots_[frame - firstSlot_] : nullptr;
}

// Releases the rows outside [from, to) and arranges the slots for that range, leaving null where a
// frame has yet to be filled. It relies on begin_ and end_ still describing the old window; Read
// updates them afterwards.
void PastParameterCache::AdjustWindow(uint64_t from, uint64_t to)
{
    bool kept = false;
    for (uint64_t f = begin_; f < end_; ++f)
    {
        double*& slot = slots_[f - firstSlot_];
        if (f < from || f >= to)
        {
            pool_.Release(slot);
            slot = nullptr;
        }
        else
        {
            kept = true;
        }
    }
    if (!kept)
    {
        firstSlot_ = from;
        slots_.assign(to - from, nullptr);
        return;
    }
    const uint64_t keptBegin = std::max(begin_, from);
    const uint64_t keptEnd = std::min(end_, to);
    // Moving the slots on every small advance is avoided: with firstSlot_ at 100, a window from
    // 120 stays in place, while one from 133 is moved. A window that starts before firstSlot_ has
    // no valid index and is moved as well.
    if (from < firstSlot_ || from > firstSlot_ + kRebaseDistance)
    {
        std::vector<double*> moved(to - from, nullptr);
        for (uint64_t f = keptBegin; f < keptEnd; ++f)
            moved[f - from] = slots_[f - firstSlot_];
        slots_.swap(moved);
        firstSlot_ = from;
    }
    else
    {
        // Frames before `from` are already empty.
        slots_.resize(to - firstSlot_, nullptr);
    }
}

uint64_t PastParameterCache::Read(uint64_t count, IParameters<double>& out)
{
    if (count == 0)
        return 0;
    if (out.GetVectorLength() != vectorLength_)
        throw SynthesizerException("PastParameterCache() Parameter vector length is not expected.");

    const uint64_t start = position_;
    uint64_t got = 0;
    if (begin_ <= start && start + 1 < end_)
    {
        got = std::min(end_ - start, count);
        for (uint64_t i = 0; i < got; ++i)
            std::copy(slots_[start + i - firstSlot_], slots_[start + i - firstSlot_] + vectorLength_, out.GetVector(i));
        position_ += got;
    }
    if (got < count)
    {
        // With window [0, 50), position 40 and count 20, ten frames come from the cache, the
        // source is sought to 50, and its frames go to output rows 10 to 19.
        if (!SeekToFrame(*source_, position_))
            throw SynthesizerException("PastParameterCache::Read() Failed to seek. Seeked offset is not expected.");
        ParameterAccessor<double> rest(out, got, 0, vectorLength_);
        const uint64_t read = source_->Read(count - got, rest);
        got += read;
        position_ += read;
        if (read == 0)
            return got;
    }

    // The new window keeps up to the history length of frames before the position.
    const uint64_t anchor = begin_ <= start && start <= end_ ? begin_ : start;
    const uint64_t to = position_;
    // With a history of 5, window [0, 10) and frames 10 to 19 just read, from is 20 - 5 = 15.
    // After a jump outside the window the anchor is start, as the window must have no gap. The
    // test also keeps the subtraction from wrapping.
    const uint64_t from = anchor + historyLength_ < to ? to - historyLength_ : anchor;
    if (from == begin_ && to == end_)
        return got;
    AdjustWindow(from, to);
    begin_ = from;
    end_ = to;
    for (uint64_t f = from; f < to; ++f)
    {
        double*& slot = slots_[f - firstSlot_];
        // Rows kept from the old window are not copied again. An empty slot belongs to a frame at
        // or after start, so f - start is a row this call has filled.
        if (slot == nullptr)
        {
            slot = pool_.Acquire();
            const double* frame = out.GetVector(f - start);
            std::copy(frame, frame + vectorLength_, slot);
        }
    }
    return got;
}

} // namespace hvsinger2

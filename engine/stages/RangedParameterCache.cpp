/*
 * Keeps one gapless run of frames and moves it to each requested range, reading from the upper
 * stage only what the run lacks. A fill trims the window to the request, makes room in the list,
 * reads the missing front and tail, and publishes the new bounds last. A reader can instead
 * combine CopyHeld, which copies what is held, with ReadMissing, which fetches the rest around the
 * bounds CopyHeld reported.
 */
#include "engine/stages/RangedParameterCache.h"

#include "engine/stages/ParameterAccessor.h"
#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace hvsinger2
{

namespace
{

constexpr uint64_t kRebaseDistance = 256;

} // namespace

template <typename T>
RangedParameterCache<T>::RangedParameterCache(IRandomAccessParameter<T>* upper, uint64_t width, Messages messages,
                                              std::mutex* rangeMutex, bool listOnlyGrows)
    : ParameterCacheBase<T>(upper, width), messages_(messages), rangeMutex_(rangeMutex), listOnlyGrows_(listOnlyGrows)
{
}

template <typename T>
std::unique_lock<std::mutex> RangedParameterCache<T>::LockRange()
{
    // Without a range mutex the returned lock owns nothing, so callers need no separate path.
    return rangeMutex_ != nullptr ? std::unique_lock<std::mutex>(*rangeMutex_) : std::unique_lock<std::mutex>();
}

template <typename T>
void RangedParameterCache<T>::Rebase(uint64_t newBase, uint64_t size)
{
    if (newBase < base_)
    {
        // The list must hold the old and new slots at once. With the base going from 100 to 95,
        // frame 104 moves from slot 4 to slot 9, which frame 109 has already left for slot 14.
        list_.resize(std::max<uint64_t>(list_.size(), std::max(size, end_ - newBase)), nullptr);
        // Moving up: from the highest frame down, so nothing is overwritten before it moved.
        for (uint64_t f = end_; f-- > begin_;)
        {
            list_[f - newBase] = list_[f - base_];
            list_[f - base_] = nullptr;
        }
    }
    else if (newBase > base_)
    {
        for (uint64_t f = begin_; f < end_; ++f)
        {
            list_[f - newBase] = list_[f - base_];
            list_[f - base_] = nullptr;
        }
    }
    base_ = newBase;
    // Cutting the list is safe for held frames only after the move, and only because the window
    // lies inside the new range.
    list_.resize(size, nullptr);
}

template <typename T>
void RangedParameterCache<T>::AdjustParameterList(uint64_t a, uint64_t b)
{
    if (b <= a)
        return;
    if (begin_ == end_)
    {
        base_ = a;
        list_.assign(b - a, nullptr);
        return;
    }
    // Resizing below would drop the pointers of frames outside [a, b), so the caller has to trim
    // the window first.
    if (begin_ < a || b < end_)
        throw std::logic_error(messages_.adjust);
    // A small step forward just leaves unused slots in front: with base 1000, a = 1256 keeps the
    // base and a = 1257 moves it.
    if (a < base_ || a > base_ + kRebaseDistance)
    {
        Rebase(a, b - a);
        return;
    }
    if (!listOnlyGrows_ || list_.size() < b - base_)
        list_.resize(b - base_, nullptr);
}

template <typename T>
uint64_t RangedParameterCache<T>::CacheRangeFilling(uint64_t a, uint64_t n)
{
    const uint64_t d = a + n;
    {
        auto lock = LockRange();
        if (begin_ < d && a < end_)
        {
            if (begin_ < a)
            {
                this->ReleaseRange(list_, base_, begin_, a);
                begin_ = a;
            }
            if (d < end_)
            {
                this->ReleaseRange(list_, base_, d, end_);
                end_ = d;
            }
        }
        else
        {
            // No overlap, or n is 0: nothing held is of use, and an empty window at 0 makes the
            // tail read below start at a.
            this->ReleaseRange(list_, base_, begin_, end_);
            begin_ = end_ = 0;
        }
        AdjustParameterList(a, d);
    }
    // Only this filler changes the window, so it reads begin_ and end_ without the lock; entries
    // outside the window are its own until it publishes them.
    if (std::min(a, end_) < std::min(begin_, d))
    {
        const uint64_t got = this->CacheTargetRange(list_, base_, a, begin_);
        // The upper stage ended before reaching the old window. Keeping both parts would leave a
        // gap, so the old frames go: window [10, 20), request [5, 20) and 2 frames read leave [5,
        // 7).
        if (got < begin_ - a)
        {
            auto lock = LockRange();
            this->ReleaseRange(list_, base_, begin_, end_);
            end_ = a + got;
            begin_ = a;
            return got;
        }
    }
    if (std::max(end_, a) < std::max(begin_, d))
    {
        // Starts after the held frames, or at a when the window is empty.
        const uint64_t start = std::max(end_, a);
        const uint64_t got = this->CacheTargetRange(list_, base_, start, d);
        // A short tail leaves no gap, so everything up to it stays: window [8, 12), request [5,
        // 20) and 3 tail frames give [5, 15) and a result of 10.
        if (got < d - start)
        {
            auto lock = LockRange();
            end_ = start + got;
            begin_ = a;
            return end_ - a;
        }
    }
    auto lock = LockRange();
    begin_ = a;
    end_ = d;
    return n;
}

template <typename T>
uint64_t RangedParameterCache<T>::CopyHeld(uint64_t a, uint64_t n, IParameters<T>& out, uint64_t& heldBegin,
                                           uint64_t& heldEnd)
{
    // Held through the copy, so that a fill cannot release these vectors meanwhile.
    auto lock = LockRange();
    heldBegin = begin_;
    heldEnd = end_;
    const uint64_t from = std::max(begin_, a);
    const uint64_t to = std::min(a + n, end_);
    const uint64_t width = GetVectorLength();
    for (uint64_t f = from; f < to; ++f)
    {
        const T* source = list_[f - base_];
        std::copy(source, source + width, out.GetVector(f - a));
    }
    return from < to ? to - from : 0;
}

template <typename T>
uint64_t RangedParameterCache<T>::ReadMissing(uint64_t a, uint64_t n, IParameters<T>& out, uint64_t heldBegin,
                                              uint64_t heldEnd)
{
    const uint64_t d = a + n;
    const uint64_t beforeEnd = std::min(d, heldBegin);
    if (a < beforeEnd)
    {
        if (!SeekToFrame(*this->upper_, a))
            throw SynthesizerException(messages_.getSeek);
        const uint64_t got = this->upper_->Read(beforeEnd - a, out);
        // The result counts frames without a gap from a, so held frames beyond a short front read
        // are not counted.
        if (got < beforeEnd - a)
            return got;
    }
    const uint64_t afterBegin = std::max(heldEnd, a);
    if (afterBegin < d)
    {
        if (!SeekToFrame(*this->upper_, afterBegin))
            throw SynthesizerException(messages_.getSeek);
        // Shifts the target past the held frames: with a = 10 and [10, 14) held, frame 14 lands in
        // out frame 4.
        ParameterAccessor<T> window(out, afterBegin - a, 0, out.GetVectorLength());
        const uint64_t got = this->upper_->Read(d - afterBegin, window);
        if (got < d - afterBegin)
            return afterBegin + got - a;
    }
    return n;
}

template <typename T>
void RangedParameterCache<T>::ReleaseAll()
{
    uint64_t begin = 0;
    uint64_t end = 0;
    uint64_t base = 0;
    {
        // The window is emptied under the lock first, so a later CopyHeld finds no frames and does
        // not touch the list.
        auto lock = LockRange();
        begin = std::exchange(begin_, 0);
        end = std::exchange(end_, 0);
        base = std::exchange(base_, 0);
    }
    // Vectors must be back in the pool before its Clear frees their blocks.
    this->ReleaseRange(list_, base, begin, end);
    std::vector<T*>().swap(list_);
    this->pool_.Clear();
}

template class RangedParameterCache<double>;

} // namespace hvsinger2

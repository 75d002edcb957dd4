/*
 * Answers frame requests from the window the base class holds and, for a complete read only, lets
 * the base class fetch the rest from the upper stage.
 */
#include "engine/stages/ParameterCache.h"

namespace hvsinger2
{

template <typename T>
ParameterCache<T>::ParameterCache(IRandomAccessParameter<T>* upper, uint64_t width)
    : RangedParameterCache<T>(
          upper, width,
          {"ParameterCache::AdjustParameterList() Cache exists in range.", "ParameterCache::Get() Failed to seek."},
          nullptr, false)
{
}

template <typename T>
uint64_t ParameterCache<T>::Get(uint64_t begin, uint64_t count, IParameters<T>& out, bool complete)
{
    if (count == 0)
        return 0;
    // An incomplete read must start inside the half-open window: with 10 .. 20 held, a start of 9
    // or 20 gives 0.
    if (!complete && (begin < this->begin_ || begin >= this->end_))
        return 0;
    uint64_t heldBegin = 0;
    uint64_t heldEnd = 0;
    const uint64_t copied = this->CopyHeld(begin, count, out, heldBegin, heldEnd);
    if (!complete)
        return copied;
    return this->ReadMissing(begin, count, out, heldBegin, heldEnd);
}

template <typename T>
const T* ParameterCache<T>::GetCachedParameterVector(uint64_t frame)
{
    // Tested first because the unsigned subtraction would wrap for a frame below base_.
    if (frame < this->base_ || frame - this->base_ >= this->list_.size())
        return nullptr;
    return this->list_[frame - this->base_];
}

template class ParameterCache<double>;

} // namespace hvsinger2

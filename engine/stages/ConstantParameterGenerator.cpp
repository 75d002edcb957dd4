/*
 * Fills each requested frame with a copy of constant_. The position is only counted, for Seek and
 * GetPosition, and has no effect on the values read.
 */
#include "engine/stages/ConstantParameterGenerator.h"

#include "engine/stages/SeekPosition.h"
#include "engine/stages/StageGuard.h"
#include "engine/stages/SynthesizerException.h"

#include <algorithm>

namespace hvsinger2
{

template <typename T>
bool ConstantParameterGenerator<T>::Open(const ILabel&)
{
    position_ = 0;
    return true;
}

template <typename T>
void ConstantParameterGenerator<T>::Close()
{
    position_ = 0;
}

template <typename T>
void ConstantParameterGenerator<T>::Reset()
{
    position_ = 0;
}

template <typename T>
int64_t ConstantParameterGenerator<T>::Seek(int32_t offset, int32_t origin)
{
    return MovePosition(position_, offset, origin);
}

template <typename T>
uint64_t ConstantParameterGenerator<T>::Read(uint64_t count, IParameters<T>& out)
{
    // An unset constant with an out of width 0 passes this check, so the next one has to catch it.
    // Both run before anything is written, even for a count of 0.
    if (out.GetVectorLength() != constant_.size())
        throw SynthesizerException("ConstantParameterGenerator::Read() Parameter vector length is wrong.");
    if (constant_.empty())
        throw SynthesizerException("ConstantParameterGenerator::Read() Parameter vector length is zero.");
    for (uint64_t i = 0; i < count; ++i)
        std::copy(constant_.begin(), constant_.end(), out.GetVector(i));
    // The source has no end, so the full count is delivered and the position moves by as much.
    position_ += count;
    return count;
}

template class ConstantParameterGenerator<double>;

} // namespace hvsinger2

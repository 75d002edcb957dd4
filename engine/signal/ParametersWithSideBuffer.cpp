/*
 * Maps one running index onto the left rows, the center container and the right rows. Both sides
 * share one matrix, the right rows directly after the left ones, so SetCenter can exchange the
 * middle without touching them.
 */
#include "engine/signal/ParametersWithSideBuffer.h"

#include <stdexcept>

namespace hvsinger2
{

void ParametersWithSideBuffer::Resize(uint64_t left, uint64_t right)
{
    side_.Resize(left + right, vectorLength_);
    left_ = left;
    right_ = right;
}

void ParametersWithSideBuffer::SetCenter(IParameters<double>* center, uint64_t count)
{
    if (center == nullptr && count > 0)
        throw std::invalid_argument("Cannot set center block of parameters with side buffer. Null pointer.");
    center_ = center;
    centerCount_ = count;
}

double* ParametersWithSideBuffer::GetVector(uint64_t index)
{
    if (index < left_)
        return side_.GetRow(index);
    if (index - left_ < centerCount_)
        return center_->GetVector(index - left_);
    // The earlier tests keep these unsigned differences from wrapping. With left 2, center 5 and
    // right 3, index 7 gives 0 here and reads side row 7 - 5 = 2.
    if (index - left_ - centerCount_ < right_)
        return side_.GetRow(index - centerCount_);
    throw std::out_of_range("Cannot get frame parameter vector from parameters with side buffer. Index is too large.");
}

const double* ParametersWithSideBuffer::GetVector(uint64_t index) const
{
    return const_cast<ParametersWithSideBuffer*>(this)->GetVector(index);
}

} // namespace hvsinger2

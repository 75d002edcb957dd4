/*
 * Has the upper stage write directly into a column window of the caller's frames, without a copy.
 */
#include "engine/stages/ParameterAccessController.h"

#include "engine/stages/ParameterAccessor.h"
#include "engine/stages/SynthesizerException.h"

namespace hvsinger2
{

template <typename T>
uint64_t ParameterAccessController<T>::Read(uint64_t count, IParameters<T>& out)
{
    const uint64_t width = out.GetVectorLength();
    if (width <= begin_)
        throw SynthesizerException("Vector length is smaller than begin index.");
    const uint64_t rest = width - begin_;
    // Width 10, begin 4 and length 8 give 6 columns; the check above keeps the subtraction from
    // wrapping.
    ParameterAccessor<T> window(out, 0, begin_, length_ > 0 && length_ < rest ? length_ : rest);
    return this->upper_->Read(count, window);
}

template class ParameterAccessController<double>;

} // namespace hvsinger2

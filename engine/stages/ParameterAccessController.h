#pragma once
// Lets its upper stage write into a column range of the caller's frames, from the begin index on;
// the columns before it keep what the caller put there.

#include "engine/stages/PassThroughParameter.h"

#include <cstdint>

namespace hvsinger2
{

template <typename T>
class ParameterAccessController : public PassThroughParameter<T>
{
public:
    ParameterAccessController(IRandomAccessParameter<T>* upper, uint64_t beginIndex)
        : PassThroughParameter<T>(upper), begin_(beginIndex)
    {
    }

    void SetBeginIndex(uint64_t begin) { begin_ = begin; }
    uint64_t GetBeginIndex() const { return begin_; }
    // 0: up to the end of the vector.
    void SetLength(uint64_t length) { length_ = length; }
    uint64_t GetLength() const { return length_; }

    // Raises SynthesizerException when out's width is not above the begin index.
    uint64_t Read(uint64_t count, IParameters<T>& out) override;

private:
    uint64_t begin_;
    uint64_t length_ = 0;
};

extern template class ParameterAccessController<double>;

} // namespace hvsinger2

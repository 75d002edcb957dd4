#pragma once
// The containers a stage reads into: frame i of a read is the frame at the stage's position + i,
// a vector of GetVectorLength() elements.

#include <cstdint>

namespace hvsinger2
{

template <typename T>
class IConstParameters
{
public:
    virtual ~IConstParameters() = default;
    virtual const T* GetVector(uint64_t index) const = 0;
    virtual uint64_t GetVectorLength() const = 0;
};

template <typename T>
class IParameters : public IConstParameters<T>
{
public:
    using IConstParameters<T>::GetVector;
    virtual T* GetVector(uint64_t index) = 0;
};

} // namespace hvsinger2

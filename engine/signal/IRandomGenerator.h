#pragma once
// A source of noise samples of unit power; Reset restarts the same sequence.

#include <cstdint>

namespace hvsinger2
{

class IRandomGenerator
{
public:
    virtual ~IRandomGenerator() = default;
    virtual double Next() = 0;
    // The next `count` values of the sequence, as that many calls of Next give them.
    virtual void Fill(double* out, uint64_t count)
    {
        for (uint64_t i = 0; i < count; ++i)
            out[i] = Next();
    }
    virtual void Reset() = 0;
};

} // namespace hvsinger2

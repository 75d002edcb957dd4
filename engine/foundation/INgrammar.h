#pragma once
// Count-based n-gram model over symbol IDs: the interface the n-gram decoder scores with.
// An ID list is x1 ... xm with xm the predicted symbol.

#include <cstdint>

namespace hvsinger2
{

class INgrammar
{
public:
    virtual ~INgrammar() = default;
    // Adds the value to every suffix of the m-gram and to the total.
    virtual bool Add(const uint64_t* ids, uint64_t count, double value) = 0;
    // The accumulated count of the m-gram; count 0 gives the total.
    virtual double GetCount(const uint64_t* ids, uint64_t count) const = 0;
    // The m-gram's count over the total count (a joint, not a conditional, probability).
    virtual double GetProbability(const uint64_t* ids, uint64_t count) const = 0;
    virtual uint64_t GetOrder() const = 0;
};

} // namespace hvsinger2

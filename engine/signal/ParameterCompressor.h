#pragma once
// Per column: adds a shift, then compresses what exceeds a threshold by a rate (the volume of a
// voice with compressor settings). Columns without an entry, and unset values, pass unchanged.

#include "engine/stages/PassThroughParameter.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class ParameterCompressor : public PassThroughParameter<double>
{
public:
    explicit ParameterCompressor(IRandomAccessParameter<double>* source) : PassThroughParameter<double>(source) {}

    // Entries below `index` that were never set are (0, 0, 1); trailing entries that neither shift
    // nor compress are dropped.
    void Set(uint64_t index, double threshold, double shift, double rate);
    // SynthesizerException when the frames are narrower than the entry list.
    uint64_t Read(uint64_t count, IParameters<double>& out) override;

    uint64_t GetEntryCount() const { return entries_.size(); }

private:
    struct Entry
    {
        double threshold = 0.0;
        double shift = 0.0;
        double rate = 1.0;
    };

    std::vector<Entry> entries_;
};

} // namespace hvsinger2

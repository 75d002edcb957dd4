/*
 * Lets the upper stage fill the caller's frames, then changes their leading columns in place, one
 * entry per column. Set keeps the entry list as short as it can, so an empty list lets Read hand
 * the block on at once.
 */
#include "engine/signal/ParameterCompressor.h"

#include "engine/stages/ParameterMarkers.h"
#include "engine/stages/SynthesizerException.h"

namespace hvsinger2
{

void ParameterCompressor::Set(uint64_t index, double threshold, double shift, double rate)
{
    if (entries_.size() <= index)
        entries_.resize(index + 1);
    entries_[index] = {threshold, shift, rate};
    while (!entries_.empty() && entries_.back().shift == 0.0 && entries_.back().rate == 1.0)
        entries_.pop_back();
}

uint64_t ParameterCompressor::Read(uint64_t count, IParameters<double>& out)
{
    const uint64_t got = upper_->Read(count, out);
    if (entries_.empty())
        return got;
    if (out.GetVectorLength() < entries_.size())
        throw SynthesizerException("ParameterCompressor::Read() Given index is out of range.");
    for (uint64_t i = 0; i < got; ++i)
    {
        double* frame = out.GetVector(i);
        for (size_t j = 0; j < entries_.size(); ++j)
        {
            if (frame[j] == kUnsetValue)
                continue;
            const Entry& entry = entries_[j];
            double v = frame[j] + entry.shift;
            // The threshold is compared with the shifted value: with shift 2, threshold 5 and rate
            // 0.5, a value of 7 becomes 9 and then (9 - 5) * 0.5 + 5 = 7.
            if (entry.rate != 1.0 && v > entry.threshold)
                v = (v - entry.threshold) * entry.rate + entry.threshold;
            frame[j] = v;
        }
    }
    return got;
}

} // namespace hvsinger2

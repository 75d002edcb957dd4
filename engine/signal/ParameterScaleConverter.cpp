/*
 * Lets the upper stage fill the caller's frames, then scales and limits the leading columns in
 * place, as far as the scale list reaches.
 */
#include "engine/signal/ParameterScaleConverter.h"

#include "engine/stages/SynthesizerException.h"

namespace hvsinger2
{

uint64_t ParameterScaleConverter::Read(uint64_t count, IParameters<double>& out)
{
    const uint64_t got = upper_->Read(count, out);
    if (scales_.IsEmpty())
        return got;
    const uint64_t columns = scales_.GetSize();
    if (out.GetVectorLength() < columns)
        throw SynthesizerException("ParameterScaleConverter::Read() Given index is out of range.");
    for (uint64_t i = 0; i < got; ++i)
    {
        double* frame = out.GetVector(i);
        for (uint64_t j = 0; j < columns; ++j)
        {
            if (frame[j] == kUnsetValue)
                continue;
            double v = frame[j] * scales_.Get(j);
            const double lower = lowerLimits_.Get(j);
            if (lower != kUnsetValue && v < lower)
                v = lower;
            // Limits apply to the scaled value: 4 with scale 2 and upper limit 6 gives 8, then 6.
            // The upper limit is applied last, so it wins if the two cross.
            const double upper = upperLimits_.Get(j);
            if (upper != kUnsetValue && v > upper)
                v = upper;
            frame[j] = v;
        }
    }
    return got;
}

} // namespace hvsinger2

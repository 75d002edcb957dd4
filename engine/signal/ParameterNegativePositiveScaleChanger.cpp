/*
 * Scales the upper stage's frames in place, choosing the factor of each value by its sign. With
 * factors 2 and 3, -0.5 becomes -1 and 0.5 becomes 1.5, while zero takes neither branch.
 */
#include "engine/signal/ParameterNegativePositiveScaleChanger.h"

#include "engine/stages/ParameterMarkers.h"

namespace hvsinger2
{

uint64_t ParameterNegativePositiveScaleChanger::Read(uint64_t count, IParameters<double>& out)
{
    const uint64_t got = upper_->Read(count, out);
    // With both factors at 1 a pass over the values would change nothing.
    if (got == 0 || (negativeScale_ == 1.0 && positiveScale_ == 1.0))
        return got;
    const uint64_t width = out.GetVectorLength();
    for (uint64_t i = 0; i < got; ++i)
    {
        double* frame = out.GetVector(i);
        for (uint64_t j = 0; j < width; ++j)
        {
            // A missing value stays missing rather than becoming a scaled number.
            if (frame[j] == kUnsetValue)
                continue;
            if (frame[j] < 0.0)
                frame[j] *= negativeScale_;
            else if (frame[j] > 0.0)
                frame[j] *= positiveScale_;
        }
    }
    return got;
}

} // namespace hvsinger2

/*
 * Runs a recursion that consumes the input from its last coefficient to its first, with the
 * running result in current_ and the preceding step's result in previous_.
 */
#include "engine/dsp/FrequencyTransform.h"

#include <algorithm>
#include <cmath>

namespace hvsinger2
{

FrequencyTransform::FrequencyTransform(size_t inputOrder, size_t outputOrder, double alpha)
    : inputOrder_(inputOrder), outputOrder_(outputOrder), alpha_(alpha), valid_(std::fabs(alpha) < 1.0),
      current_(outputOrder + 1), previous_(outputOrder + 1)
{
}

bool FrequencyTransform::Run(const double* input, double* output)
{
    if (!valid_ || input == nullptr || output == nullptr)
    {
        return false;
    }
    const double a = alpha_;
    const double b = 1.0 - a * a;
    double* g = current_.data();
    double* d = previous_.data();
    // Clearing makes each call independent of the one before.
    std::fill(current_.begin(), current_.end(), 0.0);
    // Feed the input from its last coefficient to its first through the all-pass chain.
    for (size_t n = inputOrder_ + 1; n-- > 0;)
    {
        std::copy(g, g + outputOrder_ + 1, d);
        g[0] = input[n] + a * d[0];
        if (outputOrder_ >= 1)
        {
            g[1] = b * d[0] + a * d[1];
        }
        for (size_t j = 2; j <= outputOrder_; ++j)
        {
            // g[j - 1] is already this step's value, so j must ascend. With a = 0 this is a plain
            // shift, and the output is the input cut or zero-padded.
            g[j] = d[j - 1] + a * (d[j] - g[j - 1]);
        }
    }
    // Writing only after the last read of input is what lets the two arrays overlap.
    std::copy(g, g + outputOrder_ + 1, output);
    return true;
}

} // namespace hvsinger2

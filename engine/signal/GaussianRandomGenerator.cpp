#include "engine/signal/GaussianRandomGenerator.h"

#include <algorithm>
#include <cmath>

namespace hvsinger2
{
namespace
{

// The next draw of the generator, uniform in [-1, 1].
inline double Uniform(uint32_t& state)
{
    state = state * 1103515245u + 12345u;
    return 2.0 * (static_cast<double>((state >> 16) & 0x7fff) / 32767.0) - 1.0;
}

} // namespace

double GaussianRandomGenerator::Next()
{
    if (spareReady_)
    {
        spareReady_ = false;
        return b_ * s_;
    }
    spareReady_ = true;
    s_ = 0.0;
    // A NaN ends the loop, as the comparisons are false for it.
    while (s_ == 0.0 || s_ > 1.0)
    {
        a_ = Uniform(state_);
        b_ = Uniform(state_);
        s_ = a_ * a_ + b_ * b_;
    }
    s_ = std::sqrt(-2.0 * std::log(s_) / s_);
    return a_ * s_;
}

void GaussianRandomGenerator::Fill(double* out, uint64_t count)
{
    uint64_t i = 0;
    if (count > 0 && spareReady_)
    {
        out[i++] = Next();
    }
    // The pairs in blocks: first the accepted draws of a block, each rejected one overwritten by the
    // next (no branch to mispredict), then their transforms, which do not wait for one another. The
    // same draws and products as Next's, in the same order.
    constexpr uint64_t kPairs = 64;
    double a[kPairs];
    double b[kPairs];
    double s[kPairs];
    uint32_t state = state_;
    while (count - i >= 2)
    {
        const uint64_t pairs = std::min(kPairs, (count - i) / 2);
        for (uint64_t n = 0; n < pairs;)
        {
            const double x = Uniform(state);
            const double y = Uniform(state);
            const double r = x * x + y * y;
            a[n] = x;
            b[n] = y;
            s[n] = r;
            n += r == 0.0 || r > 1.0 ? 0 : 1;
        }
        double scale = 0.0;
        for (uint64_t n = 0; n < pairs; ++n)
        {
            scale = std::sqrt(-2.0 * std::log(s[n]) / s[n]);
            out[i++] = a[n] * scale;
            out[i++] = b[n] * scale;
        }
        // As Next leaves them after the pair's second value.
        a_ = a[pairs - 1];
        b_ = b[pairs - 1];
        s_ = scale;
    }
    state_ = state;
    if (i < count)
    {
        out[i++] = Next();
    }
}

void GaussianRandomGenerator::Reset()
{
    spareReady_ = false;
    state_ = 1;
    a_ = 0.0;
    b_ = 0.0;
    s_ = 0.0;
}

} // namespace hvsinger2

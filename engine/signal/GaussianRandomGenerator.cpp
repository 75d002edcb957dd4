#include "engine/signal/GaussianRandomGenerator.h"

#include <cmath>

namespace hvsinger2
{

double GaussianRandomGenerator::Next()
{
    if (spareReady_)
    {
        spareReady_ = false;
        return b_ * s_;
    }
    spareReady_ = true;
    const auto uniform = [this]
    {
        state_ = state_ * 1103515245u + 12345u;
        return 2.0 * (static_cast<double>((state_ >> 16) & 0x7fff) / 32767.0) - 1.0;
    };
    s_ = 0.0;
    // A NaN ends the loop, as the comparisons are false for it.
    while (s_ == 0.0 || s_ > 1.0)
    {
        a_ = uniform();
        b_ = uniform();
        s_ = a_ * a_ + b_ * b_;
    }
    s_ = std::sqrt(-2.0 * std::log(s_) / s_);
    return a_ * s_;
}

void GaussianRandomGenerator::Fill(double* out, uint64_t count)
{
    // On a local copy the state stays in registers (the output cannot alias it) and the calls are
    // inlined: the same values, without a call per sample.
    GaussianRandomGenerator local = *this;
    for (uint64_t i = 0; i < count; ++i)
    {
        out[i] = local.GaussianRandomGenerator::Next();
    }
    *this = local;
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

#include "engine/dsp/EqualizerFilter.h"

#include <iterator>

namespace hvsinger2
{
namespace
{

constexpr size_t kHalf = EqualizerFilter::kTaps / 2;

constexpr double kHalfTaps[] = {
    -1.721476e-05, 2.099677e-05,  0.0001979001,  0.0002977086,  -5.122724e-05, -0.0006704419, -0.0008229241,
    -0.0003474316, -5.374874e-05, -0.0002141584, 0.0003145147,  0.001962741,   0.002495005,   -0.0002401498,
    -0.004071448,  -0.004541363,  -0.001643219,  -4.095562e-05, -0.0007366195, 0.001699976,   0.008767222,
    0.01083707,    -0.0004939979, -0.01612166,   -0.01817797,   -0.006222977,  0.0008311527,  -0.002367056,
    0.01163296,    0.06917617,    0.1474976,     0.5829899,
};
static_assert(std::size(kHalfTaps) == kHalf + 1);

std::array<double, EqualizerFilter::kTaps> MirrorTaps()
{
    std::array<double, EqualizerFilter::kTaps> taps{};
    for (size_t k = 0; k <= kHalf; ++k)
    {
        taps[k] = kHalfTaps[k];
        taps[EqualizerFilter::kTaps - 1 - k] = kHalfTaps[k];
    }
    return taps;
}

} // namespace

const std::array<double, EqualizerFilter::kTaps>& EqualizerFilter::GetTaps()
{
    static const std::array<double, kTaps> taps = MirrorTaps();
    return taps;
}

double EqualizerFilter::Process(double x)
{
    const auto& h = GetTaps();
    // Scatter the input over the coming outputs: slot q + k is delivered k samples from now.
    const size_t first = kTaps - position_;
    for (size_t k = 0; k < first; ++k)
    {
        ring_[position_ + k] += x * h[k];
    }
    for (size_t k = first; k < kTaps; ++k)
    {
        ring_[position_ + k - kTaps] += x * h[k];
    }
    const double y = ring_[position_];
    ring_[position_] = 0.0;
    position_ = position_ + 1 == kTaps ? 0 : position_ + 1;
    return y;
}

void EqualizerFilter::Clear()
{
    ring_.fill(0.0);
    position_ = 0;
}

} // namespace hvsinger2

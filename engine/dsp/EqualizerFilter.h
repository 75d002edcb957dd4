#pragma once
// The fixed 63-tap linear-phase FIR that lowers the upper spectrum of the classic vocoder's output:
// about -0.17 dB at 0, flat from fs/32 to fs/12, about -4 dB from fs/8 to fs/4.8 and about -8 dB
// from fs/4 up. Its output lags the input by 31 samples (not compensated).

#include <array>
#include <cstddef>

namespace hvsinger2
{

class EqualizerFilter
{
public:
    static constexpr size_t kTaps = 63;

    static const std::array<double, kTaps>& GetTaps();

    double Process(double x);
    // Forgets the history (as at construction).
    void Clear();

private:
    std::array<double, kTaps> ring_{};
    size_t position_ = 0;
};

} // namespace hvsinger2

#pragma once
// Reproducible random inputs for the comparisons with the reference routines.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace hvsinger2::testing_dsp
{

class RandomFrames
{
public:
    explicit RandomFrames(unsigned seed) : engine_(seed) {}

    double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(engine_); }
    size_t Index(size_t low, size_t high) { return std::uniform_int_distribution<size_t>(low, high)(engine_); }

    std::vector<double> Values(size_t count, double low, double high)
    {
        std::vector<double> values(count);
        for (double& v : values)
        {
            v = Uniform(low, high);
        }
        return values;
    }

    // A cepstrum whose coefficients shrink with the index, as those of real spectra do.
    std::vector<double> DecayingCepstrum(size_t order, double c0Low, double c0High, double scale)
    {
        std::vector<double> c(order + 1);
        c[0] = Uniform(c0Low, c0High);
        for (size_t m = 1; m <= order; ++m)
        {
            c[m] = Uniform(-scale, scale) / static_cast<double>(m);
        }
        return c;
    }

    // A positive, spectrum-like periodogram of fftLength / 2 + 1 values: a smooth envelope with a
    // harmonic-like ripple and noise, spanning several decades.
    std::vector<double> Periodogram(size_t fftLength)
    {
        const size_t half = fftLength / 2;
        const double tilt = Uniform(0.5, 6.0);
        const double ripple = Uniform(0.0, 2.0);
        const double period = Uniform(3.0, 20.0);
        std::vector<double> p(half + 1);
        for (size_t k = 0; k <= half; ++k)
        {
            const double f = static_cast<double>(k) / static_cast<double>(half);
            const double logPower =
                Uniform(-0.5, 0.5) - tilt * f + ripple * std::cos(2.0 * 3.14159265358979 * k / period);
            p[k] = std::exp(2.0 * logPower) * Uniform(0.2, 1.0);
        }
        return p;
    }

private:
    std::mt19937 engine_;
};

// Largest |a - b| relative to max(1, |b|).
inline double MaxRelativeError(const std::vector<double>& a, const std::vector<double>& b)
{
    double worst = 0.0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    {
        worst = std::max(worst, std::fabs(a[i] - b[i]) / std::max(1.0, std::fabs(b[i])));
    }
    return a.size() == b.size() ? worst : INFINITY;
}

} // namespace hvsinger2::testing_dsp

/*
 * Fits a mel-cepstrum to a power spectrum by Newton-Raphson iteration. RunOnFrame turns samples
 * into a periodogram and passes it to Run, which stores its logarithm, derives a starting estimate
 * and calls Iterate until convergence or the iteration limit. Iterate compares the stored
 * logarithm with the current model and corrects the caller's array in place. The work arrays are
 * shared between these steps, so their order matters.
 */
#include "engine/dsp/MelCepstralAnalysis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hvsinger2
{

MelCepstralAnalysis::MelCepstralAnalysis(size_t fftLength, size_t order, double alpha, size_t iterations,
                                         double convergenceThreshold)
    : fftLength_(fftLength), order_(order), alpha_(alpha), iterations_(iterations),
      convergenceThreshold_(convergenceThreshold), fft_(fftLength), warp_(fftLength / 2, order, alpha),
      unwarp_(order, fftLength / 2, -alpha), solver_(order + 1), alphaPowers_(order + 1),
      logPeriodogram_(fftLength / 2 + 1), real_(fftLength), imaginary_(fftLength), cepstrum_(fftLength / 2 + 1),
      warpedCorrelation_(2 * order + 1), previous_(2 * order + 1), toeplitz_(order + 1), hankel_(2 * order + 1),
      target_(order + 1), step_(order + 1)
{
    // unwarp_ needs no test of its own, since -alpha has the same magnitude as alpha. A NaN
    // threshold fails the comparison and is rejected too.
    valid_ = fft_.IsValid() && warp_.IsValid() && convergenceThreshold >= 0.0;
    alphaPowers_[0] = 1.0;
    for (size_t m = 1; m <= order; ++m)
    {
        // Entry m is (-alpha)^m: for alpha = 0.5 the values run 1, -0.5, 0.25.
        alphaPowers_[m] = -alpha * alphaPowers_[m - 1];
    }
}

bool MelCepstralAnalysis::RunOnFrame(const double* samples, size_t count, double floor, double* melCepstrum)
{
    // The negated comparison also refuses a NaN floor; a null melCepstrum is caught by Run.
    if (!valid_ || samples == nullptr || count > fftLength_ || !(floor >= 0.0))
    {
        return false;
    }
    fft_.ForwardReal(samples, count, real_.data(), imaginary_.data());
    const size_t half = fftLength_ / 2;
    for (size_t k = 0; k <= half; ++k)
    {
        real_[k] = real_[k] * real_[k] + imaginary_[k] * imaginary_[k] + floor;
    }
    // Run reads the periodogram before it reuses real_.
    std::copy(real_.begin(), real_.begin() + static_cast<std::ptrdiff_t>(half + 1), cepstrum_.begin());
    // Passing cepstrum_ as the input works because Run takes all its logarithms before it
    // overwrites that array.
    return Run(cepstrum_.data(), melCepstrum);
}

bool MelCepstralAnalysis::Run(const double* periodogram, double* melCepstrum)
{
    if (!valid_ || periodogram == nullptr || melCepstrum == nullptr)
    {
        return false;
    }
    const size_t n = fftLength_;
    const size_t half = n / 2;
    for (size_t k = 0; k <= half; ++k)
    {
        const double p = periodogram[k];
        // Written as a negation so that NaN fails as well. A zero power would give a logarithm of
        // minus infinity, which the inverse transform would spread to every coefficient.
        if (!(p > 0.0) || !std::isfinite(p))
        {
            return false;
        }
        logPeriodogram_[k] = std::log(p);
    }

    // Cepstrum of the log periodogram; halving c(0) and c(N/2) turns it into the cepstrum of the
    // log amplitude in the one-sided form log|H| = c(0) + sum c(m) cos(m w).
    for (size_t k = 0; k <= half; ++k)
    {
        real_[k] = logPeriodogram_[k];
    }
    for (size_t k = 1; k < half; ++k)
    {
        // Mirroring makes the spectrum even, so its inverse transform is real. For n = 8, entries
        // 7, 6 and 5 take values 1, 2 and 3, while 0 and 4 have no partner.
        real_[n - k] = logPeriodogram_[k];
    }
    std::fill(imaginary_.begin(), imaginary_.end(), 0.0);
    fft_.Inverse(real_.data(), imaginary_.data());
    std::copy(real_.begin(), real_.begin() + static_cast<std::ptrdiff_t>(half + 1), cepstrum_.begin());
    // Log amplitude is half of log power. Inner coefficients occur twice, at m and n - m, which
    // cancels that half; these two occur once and keep it.
    cepstrum_[0] *= 0.5;
    cepstrum_[half] *= 0.5;
    warp_.Run(cepstrum_.data(), melCepstrum);

    // The huge start value makes the first relative change enormous for ordinary energies, so the
    // first step is not mistaken for convergence.
    double previousEnergy = std::numeric_limits<double>::max();
    for (size_t i = 0; i < iterations_; ++i)
    {
        bool converged = false;
        if (!Iterate(melCepstrum, previousEnergy, converged))
        {
            return false;
        }
        if (converged)
        {
            break;
        }
    }
    for (size_t m = 0; m <= order_; ++m)
    {
        if (!std::isfinite(melCepstrum[m]))
        {
            return false;
        }
    }
    return true;
}

// One Newton-Raphson step, not taken once the residual energy has converged.
bool MelCepstralAnalysis::Iterate(double* melCepstrum, double& previousEnergy, bool& converged)
{
    const size_t n = fftLength_;
    const size_t half = n / 2;
    const size_t m = order_;

    // Current model log spectrum on the linear axis.
    unwarp_.Run(melCepstrum, cepstrum_.data());
    fft_.ForwardReal(cepstrum_.data(), half + 1, real_.data(), imaginary_.data());

    // Residual I / |H|^2, back to its autocorrelation.
    for (size_t k = 0; k <= half; ++k)
    {
        // The real part of the transform is log|H|, so doubling it gives the model's log power. A
        // perfect fit yields 1 at each k.
        real_[k] = std::exp(logPeriodogram_[k] - 2.0 * real_[k]);
    }
    for (size_t k = 1; k < half; ++k)
    {
        real_[n - k] = real_[k];
    }
    std::fill(imaginary_.begin(), imaginary_.end(), 0.0);
    fft_.Inverse(real_.data(), imaginary_.data());

    // Warp the autocorrelation to 2M + 1 coefficients (the recursion without the first-order
    // correction of FrequencyTransform).
    const size_t outputs = 2 * m + 1;
    double* g = warpedCorrelation_.data();
    double* d = previous_.data();
    std::fill(g, g + outputs, 0.0);
    if (alpha_ == 0.0)
    {
        // With alpha 0 the recursion would only shift, so a copy gives the same result. The
        // minimum stops at the end of the available lags when 2M + 1 exceeds them, and the rest
        // stay zero.
        std::copy(real_.begin(), real_.begin() + static_cast<std::ptrdiff_t>(std::min(outputs, half + 1)), g);
    }
    else
    {
        for (size_t k = half + 1; k-- > 0;)
        {
            std::copy(g, g + outputs, d);
            g[0] = real_[k];
            for (size_t j = 1; j < outputs; ++j)
            {
                g[j] = d[j - 1] + alpha_ * (d[j] - g[j - 1]);
            }
        }
    }

    const double energy = g[0];
    // A change from 1.0005 to 1.0 is 0.0005 and ends the iteration at threshold 0.001. Threshold 0
    // never passes this strict comparison.
    if (std::fabs((energy - previousEnergy) / energy) < convergenceThreshold_)
    {
        converged = true;
        return true;
    }
    previousEnergy = energy;

    // Normal equations (T + H) step = r~ - (-alpha)^i, with the Toeplitz and Hankel parts carrying
    // r~(0) on their even entries as the estimator's Hessian requires.
    for (size_t i = 0; i <= m; ++i)
    {
        toeplitz_[i] = g[i] + ((i % 2 == 0) ? g[0] : 0.0);
        // For a perfect fit the autocorrelation is 1 at lag 0 and 0 elsewhere, and the warping
        // turns it into exactly (-alpha)^i. The target is then zero and so is the step.
        target_[i] = g[i] - alphaPowers_[i];
    }
    for (size_t i = 0; i < outputs; ++i)
    {
        // The Hankel part is indexed by row plus column, up to 2M, which is why 2M + 1 warped
        // values are needed. Entry 0 cancels to 0, while toeplitz_[0] is twice g[0].
        hankel_[i] = g[i] - ((i % 2 == 0) ? g[0] : 0.0);
    }
    if (!solver_.Solve(toeplitz_.data(), hankel_.data(), target_.data(), step_.data()))
    {
        return false;
    }
    for (size_t i = 0; i <= m; ++i)
    {
        melCepstrum[i] += step_[i];
    }
    return true;
}

} // namespace hvsinger2

#pragma once
// Mel-cepstral analysis: the mel-cepstrum c~(0..M) of all-pass constant alpha that best models a
// periodogram in the sense of the unbiased estimator of log spectrum (Fukada, Tokuda, Kobayashi and
// Imai, ICASSP 1992). The initial estimate warps the FFT cepstrum of the log periodogram; each
// Newton-Raphson iteration then solves a Toeplitz-plus-Hankel system. With 0 iterations the result
// is the warped cepstrum itself.
//
// Typical use on speech (a frame of a recording, windowed by the caller):
//     MelCepstralAnalysis analysis(1024, 39, 0.55, 30, 1e-3);   // FFT length, order, alpha, ...
//     std::vector<double> mc(40);
//     if (!analysis.RunOnFrame(frame.data(), frame.size(), 1e-8, mc.data())) { /* silent frame */ }
// An object holds its own work memory: use one per thread. Nothing is allocated after construction.

#include "engine/dsp/FastFourierTransform.h"
#include "engine/dsp/FrequencyTransform.h"
#include "engine/dsp/ToeplitzPlusHankelSolver.h"

#include <cstddef>
#include <vector>

namespace hvsinger2
{

class MelCepstralAnalysis
{
public:
    // fftLength: a power of two of at least 2; |alpha| < 1; the iterations stop early when the
    // relative change of the residual energy falls below convergenceThreshold (0 never stops early).
    MelCepstralAnalysis(size_t fftLength, size_t order, double alpha, size_t iterations, double convergenceThreshold);

    bool IsValid() const { return valid_; }
    size_t GetFftLength() const { return fftLength_; }
    size_t GetOrder() const { return order_; }
    double GetAlpha() const { return alpha_; }

    // periodogram: fftLength / 2 + 1 power values |X(k)|^2 for k = 0..fftLength / 2; melCepstrum
    // receives order + 1 values. False (melCepstrum then undefined) when the object is invalid, a
    // power value is not positive and finite, a system turns singular or the result is not finite.
    bool Run(const double* periodogram, double* melCepstrum);

    // Analyses `count` (<= fftLength) samples zero-padded to the FFT length: their periodogram
    // plus `floor` (0 or a small positive power, as for silent frames) goes to Run.
    bool RunOnFrame(const double* samples, size_t count, double floor, double* melCepstrum);

private:
    bool Iterate(double* melCepstrum, double& previousEnergy, bool& converged);

    size_t fftLength_;
    size_t order_;
    double alpha_;
    size_t iterations_;
    double convergenceThreshold_;
    bool valid_;
    FastFourierTransform fft_;
    FrequencyTransform warp_;
    FrequencyTransform unwarp_;
    ToeplitzPlusHankelSolver solver_;
    std::vector<double> alphaPowers_;
    std::vector<double> logPeriodogram_;
    std::vector<double> real_;
    std::vector<double> imaginary_;
    std::vector<double> cepstrum_;
    std::vector<double> warpedCorrelation_;
    std::vector<double> previous_;
    std::vector<double> toeplitz_;
    std::vector<double> hankel_;
    std::vector<double> target_;
    std::vector<double> step_;
};

} // namespace hvsinger2

#pragma once
// SPTK 3.9 routines used as the reference in tests, behind names of our own (SPTK's header clashes
// with the standard library and has no C++ linkage; it is included in SptkReference.cpp only).
// Routines that call exit() on bad input are only ever given good input here.

#include <cstddef>
#include <vector>

namespace sptk_reference
{

// Full complex DFT of a power-of-two length (in place).
void Fft(std::vector<double>& real, std::vector<double>& imaginary);
void Ifft(std::vector<double>& real, std::vector<double>& imaginary);
// Real input of length n (a power of two); real and imaginary parts of all n bins.
void Fftr(std::vector<double>& real, std::vector<double>& imaginary);

std::vector<double> Freqt(const std::vector<double>& c, int outputOrder, double alpha);

// (T + H) a = b; returns false when SPTK reports failure.
bool Theq(const std::vector<double>& t, const std::vector<double>& h, const std::vector<double>& b,
          std::vector<double>& a);

// Periodogram input (fftLength / 2 + 1 values); minimum and maximum iterations, end condition.
std::vector<double> McepFromPeriodogram(const std::vector<double>& periodogram, int fftLength, int order, double alpha,
                                        int minIterations, int maxIterations, double endCondition);
// Windowed-frame input (fftLength values) with a value added to the periodogram.
std::vector<double> McepFromFrame(const std::vector<double>& frame, int order, double alpha, int minIterations,
                                  int maxIterations, double endCondition, double floor);

// Log amplitude and phase of all fftLength bins, gamma 0.
void Mgc2sp(const std::vector<double>& mgc, double alpha, int fftLength, std::vector<double>& logAmplitude,
            std::vector<double>& phase);

std::vector<double> Mc2b(const std::vector<double>& mc, double alpha);

// Runs the Padé-order 4 or 5 filter over the samples with constant coefficients (no gain term).
std::vector<double> Mlsadf(const std::vector<double>& input, const std::vector<double>& b, double alpha, int padeOrder);

// Adaptive mel-cepstral analysis of a whole signal in a child process (the routine keeps static
// state): prediction errors and the filter coefficients after the last sample.
bool Amcep(const std::vector<double>& input, int order, double alpha, double forgettingFactor, double stepSize,
           double momentum, int padeOrder, double minimumEpsilon, std::vector<double>& errors,
           std::vector<double>& lastCoefficients);

// The first `count` values of the reference M-sequence (its register is static: each call starts
// a fresh child process).
std::vector<double> Mseq(size_t count);

} // namespace sptk_reference

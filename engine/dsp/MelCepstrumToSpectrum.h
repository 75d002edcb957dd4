#pragma once
// The log spectrum of a mel-cepstrum c~(0..M) of all-pass constant alpha: the cepstrum is unwarped
// to FFT length / 2 + 1 coefficients and transformed, giving ln|H(k)| and arg H(k) for
// k = 0..FFT length / 2. This is the mel-generalized cepstrum to spectrum conversion for gamma 0, an
// input that is neither gain-normalised nor multiplied by gamma.
// An object holds its own work memory: use one per thread. Nothing is allocated after construction.

#include "engine/dsp/FastFourierTransform.h"
#include "engine/dsp/FrequencyTransform.h"

#include <cstddef>
#include <vector>

namespace hvsinger2
{

class MelCepstrumToSpectrum
{
public:
    // fftLength: a power of two of at least 2; |alpha| < 1.
    MelCepstrumToSpectrum(size_t order, double alpha, size_t fftLength);

    bool IsValid() const { return valid_; }
    size_t GetOrder() const { return order_; }
    size_t GetFftLength() const { return fft_.GetLength(); }

    // melCepstrum: order + 1 values; logAmplitude and phase (phase may be null) receive
    // fftLength / 2 + 1 values. False when the object is invalid or a result is not finite.
    bool Run(const double* melCepstrum, double* logAmplitude, double* phase);

private:
    size_t order_;
    bool valid_;
    FastFourierTransform fft_;
    FrequencyTransform unwarp_;
    std::vector<double> real_;
    std::vector<double> imaginary_;
};

} // namespace hvsinger2

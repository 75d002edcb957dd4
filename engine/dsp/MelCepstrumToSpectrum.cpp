/*
 * Unwarps a mel-cepstrum into real_ and transforms it in place, so that the real part becomes the
 * log amplitude and the imaginary part the phase.
 */
#include "engine/dsp/MelCepstrumToSpectrum.h"

#include <cmath>

namespace hvsinger2
{

MelCepstrumToSpectrum::MelCepstrumToSpectrum(size_t order, double alpha, size_t fftLength)
    : order_(order), fft_(fftLength), unwarp_(order, fftLength / 2, -alpha), real_(fftLength), imaginary_(fftLength)
{
    valid_ = fft_.IsValid() && unwarp_.IsValid();
}

bool MelCepstrumToSpectrum::Run(const double* melCepstrum, double* logAmplitude, double* phase)
{
    if (!valid_ || melCepstrum == nullptr || logAmplitude == nullptr)
    {
        return false;
    }
    const size_t half = fft_.GetLength() / 2;
    unwarp_.Run(melCepstrum, real_.data());
    // Only half + 1 coefficients are passed; ForwardReal zeroes the rest of real_, clearing what
    // the previous call left there.
    fft_.ForwardReal(real_.data(), half + 1, real_.data(), imaginary_.data());
    for (size_t k = 0; k <= half; ++k)
    {
        if (!std::isfinite(real_[k]) || !std::isfinite(imaginary_[k]))
        {
            // Bins below k have already been written by now, so the outputs are only partly filled
            // after a failure.
            return false;
        }
        logAmplitude[k] = real_[k];
        if (phase != nullptr)
        {
            phase[k] = imaginary_[k];
        }
    }
    return true;
}

} // namespace hvsinger2

/*
 * Computes discrete Fourier transforms by permuting the arrays into bit-reversed order and then
 * combining them in butterfly passes of doubling span. The constructor fills the permutation and
 * the cosine and sine tables, which the transforms only read. The public transforms check their
 * arguments and hand the work to Transform, which checks nothing itself; scaling is left to
 * Inverse.
 */
#include "engine/dsp/FastFourierTransform.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace hvsinger2
{

FastFourierTransform::FastFourierTransform(size_t length)
{
    // A power of two has a single set bit, so length & (length - 1) is 0 for 8 (1000 & 0111) but 4
    // for 6 (110 & 101). Returning here leaves length_ at 0, the state IsValid reports as invalid.
    if (length < 2 || (length & (length - 1)) != 0)
    {
        return;
    }
    length_ = length;
    size_t bits = 0;
    while ((size_t{1} << bits) < length)
    {
        ++bits;
    }
    bitReversed_.resize(length);
    for (size_t i = 0; i < length; ++i)
    {
        size_t r = 0;
        for (size_t b = 0; b < bits; ++b)
        {
            // Bit b of i lands at the mirrored position: for length 8, i = 3 (011) gives r = 6
            // (110).
            r |= ((i >> b) & 1) << (bits - 1 - b);
        }
        bitReversed_[i] = r;
    }
    cosine_.resize(length / 2);
    sine_.resize(length / 2);
    for (size_t k = 0; k < length / 2; ++k)
    {
        const double angle = 2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(length);
        cosine_[k] = std::cos(angle);
        sine_[k] = std::sin(angle);
    }
}

void FastFourierTransform::Transform(double* real, double* imaginary, double sign) const
{
    const size_t n = length_;
    for (size_t i = 0; i < n; ++i)
    {
        const size_t j = bitReversed_[i];
        // Reversal is its own inverse, so each pair is met twice; without this test the second
        // visit would undo the swap.
        if (i < j)
        {
            std::swap(real[i], real[j]);
            std::swap(imaginary[i], imaginary[j]);
        }
    }
    for (size_t half = 1; half < n; half *= 2)
    {
        // One table serves every pass: for n = 8 and half = 2 the stride is 2, so k = 1 reads
        // entry 2, a quarter turn. The index k * stride stays below n / 2.
        const size_t stride = n / (2 * half);
        for (size_t start = 0; start < n; start += 2 * half)
        {
            for (size_t k = 0; k < half; ++k)
            {
                const double wr = cosine_[k * stride];
                const double wi = sign * sine_[k * stride];
                const size_t a = start + k;
                const size_t b = a + half;
                const double tr = wr * real[b] - wi * imaginary[b];
                const double ti = wr * imaginary[b] + wi * real[b];
                // Entry b is written first because it needs the old value of entry a.
                real[b] = real[a] - tr;
                imaginary[b] = imaginary[a] - ti;
                real[a] += tr;
                imaginary[a] += ti;
            }
        }
    }
}

bool FastFourierTransform::Forward(double* real, double* imaginary) const
{
    if (!IsValid() || real == nullptr || imaginary == nullptr)
    {
        return false;
    }
    Transform(real, imaginary, -1.0);
    return true;
}

bool FastFourierTransform::Inverse(double* real, double* imaginary) const
{
    if (!IsValid() || real == nullptr || imaginary == nullptr)
    {
        return false;
    }
    Transform(real, imaginary, 1.0);
    const double scale = 1.0 / static_cast<double>(length_);
    for (size_t i = 0; i < length_; ++i)
    {
        real[i] *= scale;
        imaginary[i] *= scale;
    }
    return true;
}

bool FastFourierTransform::ForwardReal(const double* input, size_t count, double* real, double* imaginary) const
{
    if (!IsValid() || input == nullptr || real == nullptr || imaginary == nullptr || count > length_)
    {
        return false;
    }
    if (input != real)
    {
        std::copy(input, input + count, real);
    }
    std::fill(real + count, real + length_, 0.0);
    std::fill(imaginary, imaginary + length_, 0.0);
    Transform(real, imaginary, -1.0);
    return true;
}

} // namespace hvsinger2

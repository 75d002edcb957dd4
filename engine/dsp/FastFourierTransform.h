#pragma once
// Radix-2 FFT of a fixed power-of-two length, in place on separate real and imaginary arrays.
// Tables are built once by the constructor; the transforms allocate nothing.

#include <cstddef>
#include <vector>

namespace hvsinger2
{

class FastFourierTransform
{
public:
    // A length that is not a power of two of at least 2 leaves the object invalid.
    explicit FastFourierTransform(size_t length);

    bool IsValid() const { return length_ != 0; }
    size_t GetLength() const { return length_; }

    // X[k] = sum x[n] exp(-2 pi i k n / N). Both arrays hold GetLength() values.
    bool Forward(double* real, double* imaginary) const;
    // x[n] = (1/N) sum X[k] exp(+2 pi i k n / N).
    bool Inverse(double* real, double* imaginary) const;
    // Forward transform of `count` real values zero-padded to the length (count <= length);
    // `input` may be `real` itself.
    bool ForwardReal(const double* input, size_t count, double* real, double* imaginary) const;

private:
    void Transform(double* real, double* imaginary, double sign) const;

    size_t length_ = 0;
    std::vector<size_t> bitReversed_;
    std::vector<double> cosine_; // cos(2 pi k / N), k < N/2
    std::vector<double> sine_;   // sin(2 pi k / N), k < N/2
};

} // namespace hvsinger2

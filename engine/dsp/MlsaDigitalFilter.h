#pragma once
// The arithmetic of the MLSA (mel-log spectrum approximation) digital filter of order M: the
// exponential of the basic filter F(z) = sum_{m>=1} b(m) Phi_m(z), with Phi_m built of first-order
// all-pass sections of constant alpha, is approximated by a Padé approximant of order P (4 to 7)
// and realised as two cascaded sections, one for b(1) alone and one of P FIR sections over
// b(2..M). The caller owns the coefficients and the delay memory; nothing here allocates. Where the
// processor has AVX2 or AVX-512 (checked at run time) the same arithmetic runs on wider vectors.

#include <cstddef>

namespace hvsinger2
{

namespace MlsaDigitalFilter
{

inline constexpr size_t kMinimumPadeOrder = 4;
inline constexpr size_t kMaximumPadeOrder = 7;

// P + 1 Padé coefficients for P in 4..7, null otherwise.
const double* PadeCoefficients(size_t padeOrder);

// Number of delay values for order M and Padé order P: 3 (P + 1) + W M, where W is P rounded up to
// a multiple of 4 (the P basic filters' stages are kept side by side, padded for vector arithmetic).
constexpr size_t DelayLength(size_t order, size_t padeOrder)
{
    return 3 * (padeOrder + 1) + (padeOrder + 3) / 4 * 4 * order;
}

// One sample through both sections; b(0), the gain, is not applied. `beta` is 1 - alpha^2, `delay`
// holds DelayLength(order, padeOrder) values (zero for a filter at rest); padeOrder is 4..7.
double FilterSample(double x, const double* b, size_t order, double alpha, double beta, size_t padeOrder,
                    double* delay);

// Filters `count` samples in place with coefficients moving linearly: each sample x becomes
// FilterSample(exp(b(0)) x) (the gain is skipped for x = 0), then b(i) += increments(i) for all
// order + 1 coefficients. The all-pass stages take a shorter form of the same recurrence, two stages
// at a time (with fused multiply-adds where the processor has AVX2 and FMA, checked at run time):
// the samples of FilterSample to within rounding, not bit for bit.
void FilterInterpolated(size_t count, double* samples, double* b, const double* increments, size_t order, double alpha,
                        double beta, size_t padeOrder, double* delay);

// FilterInterpolated on the baseline instruction set whatever the processor has (what runs where
// AVX2 is missing), in the short form without fused multiply-adds.
void FilterInterpolatedBaseline(size_t count, double* samples, double* b, const double* increments, size_t order,
                                double alpha, double beta, size_t padeOrder, double* delay);

// FilterInterpolated as it runs where the processor has AVX2 and FMA but not AVX-512 (the same
// samples bit for bit as with it); elsewhere FilterInterpolated itself.
void FilterInterpolatedWithoutAvx512(size_t count, double* samples, double* b, const double* increments, size_t order,
                                     double alpha, double beta, size_t padeOrder, double* delay);
// Whether FilterInterpolated takes 512-bit vectors (for Padé orders 5 to 7) on this processor.
bool RunsWithAvx512();

// For the tests that compare a run with a reference run (any thread, before the runs start):
// FilterInterpolated and FilterInterpolatedBaseline take FilterSample's arithmetic, bit for bit;
// off by default.
void UseReferenceArithmetic(bool on);

} // namespace MlsaDigitalFilter

} // namespace hvsinger2

#pragma once
// Fixed filters of the mixed excitation: eleven 161-tap linear-phase band filters that split
// 0 .. fs/2 at fs x {0, 1, 2, 3, 4, 5, 6, 8, 10, 12, 16, 24} / 48, centred on tap 80, and the two
// 31-tap filters (low-pass and high-pass, centred on tap 15) of the two-band variant.

#include <array>
#include <cstddef>

namespace hvsinger2
{

inline constexpr size_t kMixedExcitationBands = 11;
inline constexpr size_t kMixedExcitationTaps = 161;
inline constexpr size_t kFastMixedExcitationTaps = 31;

using MixedExcitationBandFilters = std::array<std::array<double, kMixedExcitationTaps>, kMixedExcitationBands>;

// Band 0 is a designed low-pass; bands 1..10 are Hamming-windowed ideal band-passes scaled to
// 0.99668325 at their centre (band 10, the high-pass, at fs/2). Built on first use.
const MixedExcitationBandFilters& GetMixedExcitationBandFilters();

// The low-pass (A) and high-pass (B) filters of the two-band variant.
const std::array<double, kFastMixedExcitationTaps>& GetFastMixedExcitationLowPass();
const std::array<double, kFastMixedExcitationTaps>& GetFastMixedExcitationHighPass();

// destination[j] += value * taps[j] for j < count (the two must not overlap), with AVX2 vectors
// where the processor has them (checked at run time); the same sums either way.
void AddScaledTaps(double* destination, const double* taps, double value, size_t count);
// The same on the baseline instruction set whatever the processor has.
void AddScaledTapsBaseline(double* destination, const double* taps, double value, size_t count);

// destination[j] += values[b] * taps[b][offset + j] for j < count, the bands b < `bands` taken in
// order for each j: the same sums, bit for bit, as one AddScaledTaps per band, in one pass over the
// destination (AVX2 where the processor has it).
void AddScaledBandTaps(double* destination, const double* const* taps, const double* values, size_t bands,
                       size_t offset, size_t count);
// The same on the baseline instruction set whatever the processor has.
void AddScaledBandTapsBaseline(double* destination, const double* const* taps, const double* values, size_t bands,
                               size_t offset, size_t count);

// destination[j] += sum_b values[b] * taps[b][j] for j < 161, the taps being the symmetric band
// filters (taps[b][80 + k] == taps[b][80 - k]): each sum is formed once for k and 160 - k, so about
// half the multiply-adds of AddScaledBandTaps, in another order (the sums agree to within their
// rounding, not bit for bit). The destination is split at `split`: elements j < split go to
// destination[j], the others to wrapped[j - split] (a ring's two runs).
void AddSymmetricBandTaps(double* destination, size_t split, double* wrapped, const double* const* taps,
                          const double* values, size_t bands);
// The same on the baseline instruction set whatever the processor has.
void AddSymmetricBandTapsBaseline(double* destination, size_t split, double* wrapped, const double* const* taps,
                                  const double* values, size_t bands);

// destination[j] += sum_b values[b] * taps_b[j] for j < 161 over all eleven band filters (values in
// band order, 0 for a band that takes no part), split like AddSymmetricBandTaps. The band-passes are
// built of sines of whole 48ths of the rate, so their sum is formed from 24 values of one periodic
// sum: fewer than half the multiply-adds of AddSymmetricBandTaps, the same sums to within rounding
// (fused multiply-adds where the processor has AVX2 and FMA, checked at run time; into one straight
// run with AVX-512 where it has that too, bit for bit as with AVX2 and FMA).
void AddAllBandTaps(double* destination, size_t split, double* wrapped, const double* values);
// The same on the baseline instruction set whatever the processor has.
void AddAllBandTapsBaseline(double* destination, size_t split, double* wrapped, const double* values);
// The AVX2 and FMA forms whatever else the processor has, for the tests (only where it has those two).
void AddAllBandTapsFma(double* destination, size_t split, double* wrapped, const double* values);

// Successive samples of one band that reach the ring on the same delay go through its filter
// together, at most this many at a time.
inline constexpr size_t kMixedExcitationBatch = 16;
// Room a destination of AddBandConvolution needs past count + 160 elements (its last block is
// written whole, with zeros).
inline constexpr size_t kBandConvolutionSlack = 16;

// destination[t] += sum_{r < count} values[r] * taps_band[t - r] for t < count + 160 (the taps
// being 0 outside 0 .. 160): `count` (1 .. kMixedExcitationBatch) successive samples of band `band`
// through its filter at once, the sums kept in registers rather than added into the destination
// tap by tap (the sums of one AddScaledTaps per sample to within rounding). Writes up to
// kBandConvolutionSlack elements past count + 160 (adding zeros). AVX2 and FMA where the processor
// has them (checked at run time).
void AddBandConvolution(double* destination, size_t band, const double* values, size_t count);
// The same on the baseline instruction set whatever the processor has.
void AddBandConvolutionBaseline(double* destination, size_t band, const double* values, size_t count);

// One step of the eleven bands' gliding sigmoid weights: weights[i] is low[i] where values[i] < 0,
// high[i] where values[i] > 1 and 1 / (1 + exponentials[i]) otherwise; then exponentials[i] *=
// factors[i]. With AVX-512 where the processor has it (the same values bit for bit).
void StepBandWeights(const double* values, double* exponentials, const double* factors, const double* low,
                     const double* high, double* weights);
// The same on the baseline instruction set whatever the processor has.
void StepBandWeightsBaseline(const double* values, double* exponentials, const double* factors, const double* low,
                             const double* high, double* weights);

// byBand[i] = (1 - weights[i]) noise noiseWeight + weights[i] pulse pulseWeight for the eleven
// bands, each of the two products rounded before the sum. With AVX-512 where the processor has it
// (the same values bit for bit).
void MixBands(const double* weights, double noise, double noiseWeight, double pulse, double pulseWeight,
              double* byBand);
// The same on the baseline instruction set whatever the processor has.
void MixBandsBaseline(const double* weights, double noise, double noiseWeight, double pulse, double pulseWeight,
                      double* byBand);

// Zero-phase response sum_j h(j) cos(2 pi f (j - centre)) of a symmetric filter at frequency f (a
// fraction of the sampling frequency).
double SymmetricFilterResponse(const double* taps, size_t count, double frequency);

} // namespace hvsinger2

#include "engine/dsp/ExcitationFilters.h"

#include <cmath>
#include <immintrin.h>
#include <iterator>
#include <numbers>

namespace hvsinger2
{
namespace
{

constexpr size_t kCentre = (kMixedExcitationTaps - 1) / 2;

// Taps 80..160 of the low-pass band 0 (taps 0..80 mirror them).
constexpr double kBand0[] = {
    0.04057629,    0.04044258,    0.04004323,    0.03938345,    0.03847187,    0.03732035,    0.03594379,
    0.03435988,    0.03258881,    0.0306529,     0.02857627,    0.02638442,    0.02410383,    0.02176151,
    0.01938459,    0.01699989,    0.01463355,    0.01231057,    0.01005449,    0.007887085,   0.005828044,
    0.003894742,   0.002102041,   0.0004621493,  -0.001015472,  -0.002324153,  -0.003460001,  -0.004421843,
    -0.00521112,   -0.005831734,  -0.006289863,  -0.006593735,  -0.006753381,  -0.00678036,   -0.006687471,
    -0.006488455,  -0.006197698,  -0.005829927,  -0.005399927,  -0.004922269,  -0.00441105,   -0.003879672,
    -0.003340636,  -0.002805372,  -0.002284104,  -0.001785742,  -0.001317818,  -0.0008864471, -0.0004963279,
    -0.0001507701, 0.0001482475,  0.0003999938,  0.0006048804,  0.0007643394,  0.0008806853,  0.0009569695,
    0.0009968276,  0.001004327,   0.0009838142,  0.0009397746,  0.0008766946,  0.0007989414,  0.0007106563,
    0.0006156648,  0.0005174045,  0.0004188722,  0.0003225898,  0.0002305885,  0.0001444107,  6.512792e-05,
    -6.627163e-06, -7.061625e-05, -0.0001269413, -0.0001759833, -0.0002183365, -0.0002547403, -0.0002860131,
    -0.000312988,  -0.0003364543, -0.0003571071, -0.0003755048,
};
static_assert(std::size(kBand0) == kCentre + 1);

// Band edges in 48ths of the sampling frequency.
constexpr double kEdges[kMixedExcitationBands + 1] = {0, 1, 2, 3, 4, 5, 6, 8, 10, 12, 16, 24};
constexpr double kBandGain = 0.99668325;

constexpr size_t kFastCentre = (kFastMixedExcitationTaps - 1) / 2;
constexpr double kLowPassHalf[] = {0.25231954,  0.22659094,  0.15919616,  0.07492151, 0.00219803, -0.03915007,
                                   -0.04502049, -0.02604947, 0,           0.0177785,  0.0207699,  0.01195534,
                                   -0.00042811, -0.0087294,  -0.00983208, -0.0055231};
constexpr double kHighPassHalf[] = {0.76470563, -0.22734513, -0.1616683, -0.07353666, 0,           0.0415073,
                                    0.0476676,  0.02698425,  0,          -0.01841647, -0.02199113, -0.01267517,
                                    0,          0.00856805,  0.00998476, 0.00554149};
static_assert(std::size(kLowPassHalf) == kFastCentre + 1 && std::size(kHighPassHalf) == kFastCentre + 1);

double HammingWindow(double m)
{
    return 0.54 + 0.46 * std::cos(std::numbers::pi * m / static_cast<double>(kCentre));
}

// Band `band` (1..10) before its scaling, and the scale that sets its gain at its centre.
std::array<double, kMixedExcitationTaps> UnscaledBandPass(size_t band, double& scale)
{
    const double pi = std::numbers::pi;
    const double lo = kEdges[band] / 48.0;
    const double hi = kEdges[band + 1] / 48.0;
    std::array<double, kMixedExcitationTaps> g{};
    for (size_t j = 0; j < kMixedExcitationTaps; ++j)
    {
        const double m = static_cast<double>(j) - static_cast<double>(kCentre);
        g[j] = j == kCentre ? 2.0 * (hi - lo)
                            : HammingWindow(m) * (std::sin(2.0 * pi * hi * m) - std::sin(2.0 * pi * lo * m)) / (pi * m);
    }
    const double centre = band == kMixedExcitationBands - 1 ? 0.5 : (lo + hi) / 2.0;
    scale = kBandGain / SymmetricFilterResponse(g.data(), g.size(), centre);
    return g;
}

MixedExcitationBandFilters DesignBandFilters()
{
    MixedExcitationBandFilters filters{};
    for (size_t j = 0; j <= kCentre; ++j)
    {
        filters[0][kCentre + j] = kBand0[j];
        filters[0][kCentre - j] = kBand0[j];
    }
    for (size_t band = 1; band < kMixedExcitationBands; ++band)
    {
        double scale = 0.0;
        filters[band] = UnscaledBandPass(band, scale);
        for (double& tap : filters[band])
        {
            tap *= scale;
        }
    }
    return filters;
}

// Bands 1..10 are windowed differences of sines whose frequencies are whole 48ths of the rate, so
// away from the centre any weighted sum of them is window(k) / (pi k) times a sum of ten sines of
// period 48 in k, odd about 24: 24 values of that sum (ten products each) stand for the 80 taps of
// each side, which would take eleven products each.
constexpr size_t kEdgeSines = kMixedExcitationBands - 1;
constexpr size_t kSinePeriod = 48;
constexpr size_t kHalfSinePeriod = kSinePeriod / 2;

struct BandBasis
{
    // sines[e][k] = sin(pi E k / 24) for the edges E = 1 .. 16 (the edge 24 gives no sine).
    alignas(32) double sines[kEdgeSines][kHalfSinePeriod];
    // window(k) / (pi k) for k = 1 .. 80 (0 at k = 0).
    alignas(32) double envelope[kCentre + 1];
    alignas(32) double band0[kCentre + 1];
    // shiftedSines[e][m]: the sines' values at k = m + 1 for m = 0 .. 47 (the last period of k = 1
    // .. 80 starts over at m = 0), so that vectors of k = 1 .. 4, 5 .. 8, ... read them in whole
    // vectors.
    alignas(64) double shiftedSines[kEdgeSines][kSinePeriod];
    // The envelope and band 0 from k = 1 on, so that vectors of k = 1 .. 8, 9 .. 16, ... are
    // aligned to the cache lines as well.
    alignas(64) double envelopeFromOne[kCentre];
    alignas(64) double band0FromOne[kCentre];
    double centres[kMixedExcitationBands];
    double scales[kMixedExcitationBands];
};

BandBasis MakeBandBasis()
{
    BandBasis basis{};
    const double pi = std::numbers::pi;
    for (size_t e = 0; e < kEdgeSines; ++e)
    {
        for (size_t k = 0; k < kHalfSinePeriod; ++k)
        {
            basis.sines[e][k] = std::sin(2.0 * pi * (kEdges[e + 1] / 48.0) * static_cast<double>(k));
        }
    }
    for (size_t e = 0; e < kEdgeSines; ++e)
    {
        for (size_t m = 0; m < kSinePeriod; ++m)
        {
            const size_t k = m + 1;
            basis.shiftedSines[e][m] = k < kHalfSinePeriod        ? basis.sines[e][k]
                                       : k % kHalfSinePeriod == 0 ? 0.0
                                                                  : -basis.sines[e][kSinePeriod - k];
        }
    }
    basis.envelope[0] = 0.0;
    for (size_t k = 1; k <= kCentre; ++k)
    {
        const double m = static_cast<double>(k);
        basis.envelope[k] = HammingWindow(m) / (pi * m);
    }
    const auto& filters = GetMixedExcitationBandFilters();
    for (size_t k = 0; k <= kCentre; ++k)
    {
        basis.band0[k] = kBand0[k];
    }
    for (size_t k = 1; k <= kCentre; ++k)
    {
        basis.envelopeFromOne[k - 1] = basis.envelope[k];
        basis.band0FromOne[k - 1] = basis.band0[k];
    }
    for (size_t b = 0; b < kMixedExcitationBands; ++b)
    {
        basis.centres[b] = filters[b][kCentre];
        if (b > 0)
        {
            UnscaledBandPass(b, basis.scales[b]);
        }
    }
    return basis;
}

const BandBasis& GetBandBasis()
{
    static const BandBasis basis = MakeBandBasis();
    return basis;
}

std::array<double, kFastMixedExcitationTaps> Mirror(const double (&half)[kFastCentre + 1])
{
    std::array<double, kFastMixedExcitationTaps> taps{};
    for (size_t j = 0; j <= kFastCentre; ++j)
    {
        taps[kFastCentre + j] = half[j];
        taps[kFastCentre - j] = half[j];
    }
    return taps;
}

} // namespace

namespace
{

[[gnu::always_inline]] inline void AddScaled(double* __restrict destination, const double* __restrict taps,
                                             double value, size_t count)
{
    for (size_t j = 0; j < count; ++j)
    {
        destination[j] += value * taps[j];
    }
}

[[gnu::target("avx2")]] void AddScaledAvx2(double* destination, const double* taps, double value, size_t count)
{
    AddScaled(destination, taps, value, count);
}

// One pass over the destination, each element taking the bands' products in band order: the sums
// of one AddScaled per band, bit for bit.
void AddScaledBands(double* destination, const double* const* taps, const double* values, size_t bands, size_t offset,
                    size_t count)
{
    for (size_t j = 0; j < count; ++j)
    {
        double sum = destination[j];
        for (size_t b = 0; b < bands; ++b)
        {
            sum += values[b] * taps[b][offset + j];
        }
        destination[j] = sum;
    }
}

[[gnu::target("avx2")]] void AddScaledBandsAvx2(double* destination, const double* const* taps, const double* values,
                                                size_t bands, size_t offset, size_t count)
{
    // Each element's sum is a chain of additions in band order; four vectors at a time keep four
    // chains going at once.
    size_t j = 0;
    for (; j + 16 <= count; j += 16)
    {
        __m256d s0 = _mm256_loadu_pd(destination + j);
        __m256d s1 = _mm256_loadu_pd(destination + j + 4);
        __m256d s2 = _mm256_loadu_pd(destination + j + 8);
        __m256d s3 = _mm256_loadu_pd(destination + j + 12);
        for (size_t b = 0; b < bands; ++b)
        {
            const __m256d v = _mm256_set1_pd(values[b]);
            const double* t = taps[b] + offset + j;
            s0 = _mm256_add_pd(s0, _mm256_mul_pd(v, _mm256_loadu_pd(t)));
            s1 = _mm256_add_pd(s1, _mm256_mul_pd(v, _mm256_loadu_pd(t + 4)));
            s2 = _mm256_add_pd(s2, _mm256_mul_pd(v, _mm256_loadu_pd(t + 8)));
            s3 = _mm256_add_pd(s3, _mm256_mul_pd(v, _mm256_loadu_pd(t + 12)));
        }
        _mm256_storeu_pd(destination + j, s0);
        _mm256_storeu_pd(destination + j + 4, s1);
        _mm256_storeu_pd(destination + j + 8, s2);
        _mm256_storeu_pd(destination + j + 12, s3);
    }
    for (; j + 4 <= count; j += 4)
    {
        __m256d sum = _mm256_loadu_pd(destination + j);
        for (size_t b = 0; b < bands; ++b)
        {
            sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_set1_pd(values[b]), _mm256_loadu_pd(taps[b] + offset + j)));
        }
        _mm256_storeu_pd(destination + j, sum);
    }
    AddScaledBands(destination + j, taps, values, bands, offset + j, count - j);
}

// Adds the mirrored taps into the destination's two runs.
[[gnu::always_inline]] inline void AddFull(const double* full, double* destination, size_t split, double* wrapped)
{
    const size_t first = split < kMixedExcitationTaps ? split : kMixedExcitationTaps;
    for (size_t j = 0; j < first; ++j)
    {
        destination[j] += full[j];
    }
    for (size_t j = first; j < kMixedExcitationTaps; ++j)
    {
        wrapped[j - first] += full[j];
    }
}

// Half sums over k = 0 .. 80 of the bands' taps 80 + k, then mirrored into the destination.
void AddSymmetricBands(double* destination, size_t split, double* wrapped, const double* const* taps,
                       const double* values, size_t bands)
{
    double full[kMixedExcitationTaps] = {};
    for (size_t b = 0; b < bands; ++b)
    {
        const double v = values[b];
        const double* t = taps[b] + kCentre;
        for (size_t k = 0; k <= kCentre; ++k)
        {
            full[kCentre + k] += v * t[k];
        }
    }
    for (size_t k = 1; k <= kCentre; ++k)
    {
        full[kCentre - k] = full[kCentre + k];
    }
    AddFull(full, destination, split, wrapped);
}

[[gnu::target("avx2")]] void AddSymmetricBandsAvx2(double* destination, size_t split, double* wrapped,
                                                   const double* const* taps, const double* values, size_t bands)
{
    // half[k] for k < 80 in twenty vectors, five at a time over the bands; k = 80 on its own.
    alignas(32) double half[kCentre + 1];
    for (size_t q = 0; q < kCentre; q += 20)
    {
        __m256d s0 = _mm256_setzero_pd();
        __m256d s1 = _mm256_setzero_pd();
        __m256d s2 = _mm256_setzero_pd();
        __m256d s3 = _mm256_setzero_pd();
        __m256d s4 = _mm256_setzero_pd();
        for (size_t b = 0; b < bands; ++b)
        {
            const __m256d v = _mm256_set1_pd(values[b]);
            const double* t = taps[b] + kCentre + q;
            s0 = _mm256_add_pd(s0, _mm256_mul_pd(v, _mm256_loadu_pd(t)));
            s1 = _mm256_add_pd(s1, _mm256_mul_pd(v, _mm256_loadu_pd(t + 4)));
            s2 = _mm256_add_pd(s2, _mm256_mul_pd(v, _mm256_loadu_pd(t + 8)));
            s3 = _mm256_add_pd(s3, _mm256_mul_pd(v, _mm256_loadu_pd(t + 12)));
            s4 = _mm256_add_pd(s4, _mm256_mul_pd(v, _mm256_loadu_pd(t + 16)));
        }
        _mm256_store_pd(half + q, s0);
        _mm256_store_pd(half + q + 4, s1);
        _mm256_store_pd(half + q + 8, s2);
        _mm256_store_pd(half + q + 12, s3);
        _mm256_store_pd(half + q + 16, s4);
    }
    double last = 0.0;
    for (size_t b = 0; b < bands; ++b)
    {
        last += values[b] * taps[b][kMixedExcitationTaps - 1];
    }
    half[kCentre] = last;
    alignas(32) double full[kMixedExcitationTaps + 3];
    __builtin_memcpy(full + kCentre, half, (kCentre + 1) * sizeof(double));
    // full[j] = half[80 - j] for j < 80: vectors of half reversed.
    for (size_t j = 0; j < kCentre; j += 4)
    {
        const __m256d r = _mm256_permute4x64_pd(_mm256_loadu_pd(half + kCentre - 3 - j), 0x1B);
        _mm256_store_pd(full + j, r);
    }
    AddFull(full, destination, split, wrapped);
}

// Every band's taps weighted by its value, through the sines of the band edges: half[k] for k = 1
// .. 80 is band 0's tap times its value plus the envelope times the sines' sum at k mod 48.
[[gnu::always_inline]] inline void AddAllBands(double* destination, size_t split, double* wrapped, const double* values)
{
    const BandBasis& basis = GetBandBasis();
    // The sine of edge e takes the scaled value of the band below it and loses that of the band above.
    double edge[kEdgeSines];
    for (size_t e = 0; e < kEdgeSines; ++e)
    {
        const size_t above = e + 1;
        edge[e] = (e > 0 ? values[e] * basis.scales[e] : 0.0) - values[above] * basis.scales[above];
    }
    alignas(32) double periodic[kSinePeriod];
    for (size_t k = 0; k < kHalfSinePeriod; ++k)
    {
        double sum = 0.0;
        for (size_t e = 0; e < kEdgeSines; ++e)
        {
            sum += edge[e] * basis.sines[e][k];
        }
        periodic[k] = sum;
    }
    periodic[kHalfSinePeriod] = 0.0;
    for (size_t k = 1; k < kHalfSinePeriod; ++k)
    {
        periodic[kHalfSinePeriod + k] = -periodic[kHalfSinePeriod - k];
    }
    alignas(32) double full[kMixedExcitationTaps];
    double* half = full + kCentre;
    double centre = 0.0;
    for (size_t b = 0; b < kMixedExcitationBands; ++b)
    {
        centre += values[b] * basis.centres[b];
    }
    half[0] = centre;
    const double v0 = values[0];
    for (size_t k = 1; k < kSinePeriod; ++k)
    {
        half[k] = v0 * basis.band0[k] + basis.envelope[k] * periodic[k];
    }
    for (size_t k = kSinePeriod; k <= kCentre; ++k)
    {
        half[k] = v0 * basis.band0[k] + basis.envelope[k] * periodic[k - kSinePeriod];
    }
    if (split >= kMixedExcitationTaps)
    {
        // One straight run: each side straight from the half, no mirrored copy.
        for (size_t k = 0; k <= kCentre; ++k)
        {
            destination[kCentre + k] += half[k];
        }
        for (size_t j = 0; j < kCentre; ++j)
        {
            destination[j] += half[kCentre - j];
        }
        return;
    }
    for (size_t k = 1; k <= kCentre; ++k)
    {
        full[kCentre - k] = half[k];
    }
    AddFull(full, destination, split, wrapped);
}

[[gnu::target("avx2")]] void AddAllBandsAvx2(double* destination, size_t split, double* wrapped, const double* values)
{
    AddAllBands(destination, split, wrapped, values);
}

// A product rounded on its own: the compiler may not fuse it into the addition it feeds.
[[gnu::always_inline]] inline double Rounded(double product)
{
    asm("" : "+x"(product));
    return product;
}

// The edges' sine weights and the centre tap of the straight fused forms, each product fused or
// rounded on its own as written, so that every instruction set (and every optimisation level)
// rounds them alike: each odd band's product is fused into the two edges beside it and each even
// band's rounded.
[[gnu::always_inline]] inline void EdgeWeights(const BandBasis& basis, const double* values, double* edge)
{
    const double* scales = basis.scales;
    edge[0] = std::fma(-values[1], scales[1], 0.0);
    for (size_t e = 1; e < kEdgeSines; e += 2)
    {
        const double above = Rounded(values[e + 1] * scales[e + 1]);
        edge[e] = std::fma(values[e], scales[e], -above);
        if (e + 1 < kEdgeSines)
        {
            edge[e + 1] = std::fma(-values[e + 2], scales[e + 2], above);
        }
    }
}

// The centre tap: the bands' products rounded and summed in band order, the last fused.
[[gnu::always_inline]] inline double CentreTap(const BandBasis& basis, const double* values)
{
    constexpr size_t kLast = kMixedExcitationBands - 1;
    double centre = 0.0;
    for (size_t b = 0; b < kLast; ++b)
    {
        centre += Rounded(values[b] * basis.centres[b]);
    }
    return std::fma(values[kLast], basis.centres[kLast], centre);
}

// AddAllBands into one straight run, with fused multiply-adds: the periodic sums stay in registers
// and each vector of the half goes straight into both sides. Only the sums at k = 1 .. 24 are
// formed (six vectors); those at 25 .. 48 are their mirror image, -sum(48 - k), each vector the
// reverse of a vector of sums at 20 - 4 r .. 23 - 4 r, which is one lane lower and so takes its
// first lane from the vector before.
[[gnu::target("avx2,fma")]] void AddAllBandsStraightFma(double* destination, const double* values)
{
    const BandBasis& basis = GetBandBasis();
    double edge[kEdgeSines];
    EdgeWeights(basis, values, edge);
    constexpr size_t kPeriodicVectors = kSinePeriod / 4;
    constexpr size_t kHalfVectors = kPeriodicVectors / 2;
    __m256d periodic[kPeriodicVectors];
    for (size_t q = 0; q < kHalfVectors; ++q)
    {
        periodic[q] = _mm256_setzero_pd();
    }
    for (size_t e = 0; e < kEdgeSines; ++e)
    {
        const __m256d w = _mm256_set1_pd(edge[e]);
        for (size_t q = 0; q < kHalfVectors; ++q)
        {
            periodic[q] = _mm256_fmadd_pd(w, _mm256_load_pd(basis.shiftedSines[e] + 4 * q), periodic[q]);
        }
    }
    // periodic[6 + r] holds -sum at k = 23 - 4 r .. 20 - 4 r: lanes 2, 1, 0 of periodic[5 - r] and
    // lane 3 of periodic[4 - r] (the sum at 0 is 0).
    for (size_t r = 0; r < kHalfVectors; ++r)
    {
        const size_t m = kHalfVectors - 1 - r;
        const __m256d below = m > 0 ? periodic[m - 1] : _mm256_setzero_pd();
        const __m256d reversed = _mm256_blend_pd(_mm256_permute4x64_pd(periodic[m], 0xC6), below, 0x8);
        periodic[kHalfVectors + r] = _mm256_sub_pd(_mm256_setzero_pd(), reversed);
    }
    destination[kCentre] += CentreTap(basis, values);
    const __m256d v0 = _mm256_set1_pd(values[0]);
    // Unrolled whole: the periodic sums stay in registers and no index wraps at run time.
#pragma GCC unroll 20
    for (size_t q = 0; q < kCentre / 4; ++q)
    {
        const size_t k = 4 * q + 1;
        const __m256d p = periodic[q < kPeriodicVectors ? q : q - kPeriodicVectors];
        const __m256d value = _mm256_fmadd_pd(_mm256_loadu_pd(basis.envelope + k), p,
                                              _mm256_mul_pd(v0, _mm256_loadu_pd(basis.band0 + k)));
        double* right = destination + kCentre + k;
        _mm256_storeu_pd(right, _mm256_add_pd(_mm256_loadu_pd(right), value));
        // Taps 80 - k - 3 .. 80 - k take the vector reversed.
        double* left = destination + kCentre - k - 3;
        _mm256_storeu_pd(left, _mm256_add_pd(_mm256_loadu_pd(left), _mm256_permute4x64_pd(value, 0x1B)));
    }
}

// AddAllBandsStraightFma in eight-lane vectors: each lane takes the same operations in the same
// order, so the same sums bit for bit, in half the vectors. The sums at k = 1 .. 24 are three
// vectors; the mirrored ones at 25 .. 48 each take seven lanes reversed from one of them and the
// last from the vector before (the sum at 0 is 0).
[[gnu::target("avx512f,avx2,fma")]] void AddAllBandsStraightAvx512(double* destination, const double* values)
{
    const BandBasis& basis = GetBandBasis();
    double edge[kEdgeSines];
    EdgeWeights(basis, values, edge);
    constexpr size_t kPeriodicVectors = kSinePeriod / 8;
    constexpr size_t kHalfVectors = kPeriodicVectors / 2;
    __m512d periodic[kPeriodicVectors];
    for (size_t q = 0; q < kHalfVectors; ++q)
    {
        periodic[q] = _mm512_setzero_pd();
    }
    for (size_t e = 0; e < kEdgeSines; ++e)
    {
        const __m512d w = _mm512_set1_pd(edge[e]);
        for (size_t q = 0; q < kHalfVectors; ++q)
        {
            periodic[q] = _mm512_fmadd_pd(w, _mm512_load_pd(basis.shiftedSines[e] + 8 * q), periodic[q]);
        }
    }
    // periodic[3 + r] holds -sum at k = 23 - 8 r .. 16 - 8 r: lanes 6 .. 0 of periodic[2 - r]
    // (indices 8 .. 15 of the pair) and lane 7 of periodic[1 - r].
    const __m512i mirror = _mm512_set_epi64(7, 8, 9, 10, 11, 12, 13, 14);
    for (size_t r = 0; r < kHalfVectors; ++r)
    {
        const size_t m = kHalfVectors - 1 - r;
        const __m512d below = m > 0 ? periodic[m - 1] : _mm512_setzero_pd();
        const __m512d reversed = _mm512_permutex2var_pd(below, mirror, periodic[m]);
        periodic[kHalfVectors + r] = _mm512_sub_pd(_mm512_setzero_pd(), reversed);
    }
    destination[kCentre] += CentreTap(basis, values);
    const __m512d v0 = _mm512_set1_pd(values[0]);
    // (The two-source permute: the one-source form trips GCC 12's uninitialised-value warning.)
    const __m512i reverse = _mm512_set_epi64(0, 1, 2, 3, 4, 5, 6, 7);
#pragma GCC unroll 10
    for (size_t q = 0; q < kCentre / 8; ++q)
    {
        const size_t k = 8 * q + 1;
        const __m512d p = periodic[q < kPeriodicVectors ? q : q - kPeriodicVectors];
        const __m512d value = _mm512_fmadd_pd(_mm512_load_pd(basis.envelopeFromOne + 8 * q), p,
                                              _mm512_mul_pd(v0, _mm512_load_pd(basis.band0FromOne + 8 * q)));
        double* right = destination + kCentre + k;
        _mm512_storeu_pd(right, _mm512_add_pd(_mm512_loadu_pd(right), value));
        double* left = destination + kCentre - k - 7;
        _mm512_storeu_pd(left, _mm512_add_pd(_mm512_loadu_pd(left), _mm512_permutex2var_pd(value, reverse, value)));
    }
}

// With fused multiply-adds (the compiler contracts them): the same sums to within rounding.
[[gnu::target("avx2,fma")]] void AddAllBandsFma(double* destination, size_t split, double* wrapped,
                                                const double* values)
{
    AddAllBands(destination, split, wrapped, values);
}

// Each band's taps with kMixedExcitationBatch zeros before them and enough after for a whole
// last block of outputs.
constexpr size_t kPaddedTaps = kMixedExcitationBatch + kMixedExcitationTaps + kBandConvolutionSlack - 1;

struct PaddedBandFilters
{
    alignas(32) double taps[kMixedExcitationBands][kPaddedTaps];
};

PaddedBandFilters MakePaddedBandFilters()
{
    PaddedBandFilters padded{};
    const auto& filters = GetMixedExcitationBandFilters();
    for (size_t b = 0; b < kMixedExcitationBands; ++b)
    {
        for (size_t j = 0; j < kMixedExcitationTaps; ++j)
        {
            padded.taps[b][kMixedExcitationBatch + j] = filters[b][j];
        }
    }
    return padded;
}

const PaddedBandFilters& GetPaddedBandFilters()
{
    static const PaddedBandFilters padded = MakePaddedBandFilters();
    return padded;
}

typedef double PairLanes __attribute__((vector_size(16)));
typedef double QuadLanes __attribute__((vector_size(32)));

// Sixteen outputs at a time, their sums in registers over the samples; taps are read through the
// zero padding where t - r falls outside the filter.
template <typename Lanes>
[[gnu::always_inline]] inline void Convolve(double* destination, size_t band, const double* values, size_t count)
{
    constexpr size_t kLanes = sizeof(Lanes) / sizeof(double);
    constexpr size_t kVectors = kBandConvolutionSlack / kLanes;
    const double* padded = GetPaddedBandFilters().taps[band] + kMixedExcitationBatch;
    const size_t outputs = count + kMixedExcitationTaps - 1;
    for (size_t t = 0; t < outputs; t += kBandConvolutionSlack)
    {
        Lanes sums[kVectors];
        for (size_t v = 0; v < kVectors; ++v)
        {
            sums[v] = Lanes{};
        }
        for (size_t r = 0; r < count; ++r)
        {
            const Lanes x = Lanes{} + values[r];
            const double* taps = padded + t - r;
            for (size_t v = 0; v < kVectors; ++v)
            {
                Lanes h;
                __builtin_memcpy(&h, taps + v * kLanes, sizeof(Lanes));
                sums[v] += x * h;
            }
        }
        for (size_t v = 0; v < kVectors; ++v)
        {
            Lanes d;
            __builtin_memcpy(&d, destination + t + v * kLanes, sizeof(Lanes));
            d += sums[v];
            __builtin_memcpy(destination + t + v * kLanes, &d, sizeof(Lanes));
        }
    }
}

[[gnu::target("avx2,fma")]] void ConvolveFma(double* destination, size_t band, const double* values, size_t count)
{
    Convolve<QuadLanes>(destination, band, values, count);
}

// One step of band i's gliding weight.
[[gnu::always_inline]] inline void StepWeight(size_t i, const double* values, double* exponentials,
                                              const double* factors, const double* low, const double* high,
                                              double* weights)
{
    const double v = values[i];
    const double gliding = 1.0 / (1.0 + exponentials[i]);
    weights[i] = v < 0.0 ? low[i] : (v > 1.0 ? high[i] : gliding);
    exponentials[i] *= factors[i];
}

// One step of the gliding band weights, two bands at a time without branches.
[[gnu::always_inline]] inline void StepWeights(const double* values, double* exponentials, const double* factors,
                                               const double* low, const double* high, double* weights)
{
    typedef double Pair __attribute__((vector_size(16)));
    size_t i = 0;
    for (; i + 2 <= kMixedExcitationBands; i += 2)
    {
        Pair v;
        Pair exponential;
        Pair factor;
        Pair lowWeight;
        Pair highWeight;
        __builtin_memcpy(&v, values + i, sizeof(Pair));
        __builtin_memcpy(&exponential, exponentials + i, sizeof(Pair));
        __builtin_memcpy(&factor, factors + i, sizeof(Pair));
        __builtin_memcpy(&lowWeight, low + i, sizeof(Pair));
        __builtin_memcpy(&highWeight, high + i, sizeof(Pair));
        const Pair gliding = 1.0 / (1.0 + exponential);
        const Pair weight = v < 0.0 ? lowWeight : (v > 1.0 ? highWeight : gliding);
        __builtin_memcpy(weights + i, &weight, sizeof(Pair));
        exponential *= factor;
        __builtin_memcpy(exponentials + i, &exponential, sizeof(Pair));
    }
    for (; i < kMixedExcitationBands; ++i)
    {
        StepWeight(i, values, exponentials, factors, low, high, weights);
    }
}

// The eleven bands in a vector of eight and one of three: the same operations lane by lane.
[[gnu::target("avx512f")]] void StepWeightsAvx512(const double* values, double* exponentials, const double* factors,
                                                  const double* low, const double* high, double* weights)
{
    const __m512d one = _mm512_set1_pd(1.0);
    const __m512d v = _mm512_loadu_pd(values);
    const __m512d exponential = _mm512_loadu_pd(exponentials);
    const __m512d gliding = _mm512_div_pd(one, _mm512_add_pd(one, exponential));
    const __m512d aboveOne =
        _mm512_mask_blend_pd(_mm512_cmp_pd_mask(v, one, _CMP_GT_OQ), gliding, _mm512_loadu_pd(high));
    const __m512d weight =
        _mm512_mask_blend_pd(_mm512_cmp_pd_mask(v, _mm512_setzero_pd(), _CMP_LT_OQ), aboveOne, _mm512_loadu_pd(low));
    _mm512_storeu_pd(weights, weight);
    _mm512_storeu_pd(exponentials, _mm512_mul_pd(exponential, _mm512_loadu_pd(factors)));
    for (size_t i = 8; i < kMixedExcitationBands; ++i)
    {
        StepWeight(i, values, exponentials, factors, low, high, weights);
    }
}

// (1 - w) noise noiseWeight + w pulse pulseWeight per band (no fused multiply-adds on the baseline
// instruction set: each product is rounded on its own).
[[gnu::always_inline]] inline void Mix(const double* weights, double noise, double noiseWeight, double pulse,
                                       double pulseWeight, double* byBand)
{
    for (size_t i = 0; i < kMixedExcitationBands; ++i)
    {
        const double w = weights[i];
        byBand[i] = (1.0 - w) * noise * noiseWeight + w * pulse * pulseWeight;
    }
}

[[gnu::target("avx512f")]] void MixAvx512(const double* weights, double noise, double noiseWeight, double pulse,
                                          double pulseWeight, double* byBand)
{
    const __m512d w = _mm512_loadu_pd(weights);
    __m512d noisy = _mm512_mul_pd(_mm512_mul_pd(_mm512_sub_pd(_mm512_set1_pd(1.0), w), _mm512_set1_pd(noise)),
                                  _mm512_set1_pd(noiseWeight));
    __m512d voiced = _mm512_mul_pd(_mm512_mul_pd(w, _mm512_set1_pd(pulse)), _mm512_set1_pd(pulseWeight));
    // Products rounded on their own, not fused into the sum.
    asm("" : "+v"(noisy), "+v"(voiced));
    _mm512_storeu_pd(byBand, _mm512_add_pd(noisy, voiced));
    for (size_t i = 8; i < kMixedExcitationBands; ++i)
    {
        double n = (1.0 - weights[i]) * noise * noiseWeight;
        double p = weights[i] * pulse * pulseWeight;
        asm("" : "+x"(n), "+x"(p));
        byBand[i] = n + p;
    }
}

} // namespace

void AddAllBandTaps(double* destination, size_t split, double* wrapped, const double* values)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    static const bool fma = avx2 && __builtin_cpu_supports("fma");
    static const bool avx512 = fma && __builtin_cpu_supports("avx512f");
    if (avx512 && split >= kMixedExcitationTaps)
    {
        AddAllBandsStraightAvx512(destination, values);
    }
    else if (fma && split >= kMixedExcitationTaps)
    {
        AddAllBandsStraightFma(destination, values);
    }
    else if (fma)
    {
        AddAllBandsFma(destination, split, wrapped, values);
    }
    else if (avx2)
    {
        AddAllBandsAvx2(destination, split, wrapped, values);
    }
    else
    {
        AddAllBands(destination, split, wrapped, values);
    }
}

void AddBandConvolution(double* destination, size_t band, const double* values, size_t count)
{
    static const bool fma = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    if (fma)
    {
        ConvolveFma(destination, band, values, count);
    }
    else
    {
        Convolve<PairLanes>(destination, band, values, count);
    }
}

void AddBandConvolutionBaseline(double* destination, size_t band, const double* values, size_t count)
{
    Convolve<PairLanes>(destination, band, values, count);
}

void AddAllBandTapsBaseline(double* destination, size_t split, double* wrapped, const double* values)
{
    AddAllBands(destination, split, wrapped, values);
}

void AddAllBandTapsFma(double* destination, size_t split, double* wrapped, const double* values)
{
    if (split >= kMixedExcitationTaps)
    {
        AddAllBandsStraightFma(destination, values);
    }
    else
    {
        AddAllBandsFma(destination, split, wrapped, values);
    }
}

void AddSymmetricBandTaps(double* destination, size_t split, double* wrapped, const double* const* taps,
                          const double* values, size_t bands)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
    {
        AddSymmetricBandsAvx2(destination, split, wrapped, taps, values, bands);
    }
    else
    {
        AddSymmetricBands(destination, split, wrapped, taps, values, bands);
    }
}

void AddSymmetricBandTapsBaseline(double* destination, size_t split, double* wrapped, const double* const* taps,
                                  const double* values, size_t bands)
{
    AddSymmetricBands(destination, split, wrapped, taps, values, bands);
}

void AddScaledTaps(double* destination, const double* taps, double value, size_t count)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
    {
        AddScaledAvx2(destination, taps, value, count);
    }
    else
    {
        AddScaled(destination, taps, value, count);
    }
}

void AddScaledTapsBaseline(double* destination, const double* taps, double value, size_t count)
{
    AddScaled(destination, taps, value, count);
}

void AddScaledBandTaps(double* destination, const double* const* taps, const double* values, size_t bands,
                       size_t offset, size_t count)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
    {
        AddScaledBandsAvx2(destination, taps, values, bands, offset, count);
    }
    else
    {
        AddScaledBands(destination, taps, values, bands, offset, count);
    }
}

void AddScaledBandTapsBaseline(double* destination, const double* const* taps, const double* values, size_t bands,
                               size_t offset, size_t count)
{
    AddScaledBands(destination, taps, values, bands, offset, count);
}

void StepBandWeights(const double* values, double* exponentials, const double* factors, const double* low,
                     const double* high, double* weights)
{
    static const bool avx512 = __builtin_cpu_supports("avx512f");
    if (avx512)
    {
        StepWeightsAvx512(values, exponentials, factors, low, high, weights);
    }
    else
    {
        StepWeights(values, exponentials, factors, low, high, weights);
    }
}

void StepBandWeightsBaseline(const double* values, double* exponentials, const double* factors, const double* low,
                             const double* high, double* weights)
{
    StepWeights(values, exponentials, factors, low, high, weights);
}

void MixBands(const double* weights, double noise, double noiseWeight, double pulse, double pulseWeight, double* byBand)
{
    static const bool avx512 = __builtin_cpu_supports("avx512f");
    if (avx512)
    {
        MixAvx512(weights, noise, noiseWeight, pulse, pulseWeight, byBand);
    }
    else
    {
        Mix(weights, noise, noiseWeight, pulse, pulseWeight, byBand);
    }
}

void MixBandsBaseline(const double* weights, double noise, double noiseWeight, double pulse, double pulseWeight,
                      double* byBand)
{
    Mix(weights, noise, noiseWeight, pulse, pulseWeight, byBand);
}

double SymmetricFilterResponse(const double* taps, size_t count, double frequency)
{
    const double centre = static_cast<double>(count - 1) / 2.0;
    double sum = 0.0;
    for (size_t j = 0; j < count; ++j)
    {
        sum += taps[j] * std::cos(2.0 * std::numbers::pi * frequency * (static_cast<double>(j) - centre));
    }
    return sum;
}

const MixedExcitationBandFilters& GetMixedExcitationBandFilters()
{
    static const MixedExcitationBandFilters filters = DesignBandFilters();
    return filters;
}

const std::array<double, kFastMixedExcitationTaps>& GetFastMixedExcitationLowPass()
{
    static const std::array<double, kFastMixedExcitationTaps> taps = Mirror(kLowPassHalf);
    return taps;
}

const std::array<double, kFastMixedExcitationTaps>& GetFastMixedExcitationHighPass()
{
    static const std::array<double, kFastMixedExcitationTaps> taps = Mirror(kHighPassHalf);
    return taps;
}

} // namespace hvsinger2

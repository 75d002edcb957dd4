#include "engine/dsp/MlsaDigitalFilter.h"

#include <atomic>
#include <cmath>
#include <immintrin.h>

namespace hvsinger2
{
namespace MlsaDigitalFilter
{
namespace
{

constexpr double kPade4[] = {1.0, 0.4999273, 0.1067005, 0.01170221, 0.0005656279};
constexpr double kPade5[] = {1.0, 0.4999391, 0.1107098, 0.01369984, 0.0009564853, 3.041721e-05};
constexpr double kPade6[] = {
    1.0, 0.499962892438014, 0.11330188501344, 0.014990477313604, 0.001229199693052, 5.9608811847e-05, 1.343163774e-06};
constexpr double kPade7[] = {1.0,
                             0.499969087072637,
                             0.11507703309046,
                             0.015876603489178,
                             0.001424479579072,
                             8.3492347365e-05,
                             2.972456979e-06,
                             4.9755937e-08};

// Section for b(1): exp(b(1) Phi_1(z)) through the Padé structure; d holds 2 (P + 1) values.
inline double FirstSection(double x, double b1, double alpha, double beta, size_t padeOrder, const double* pade,
                           double* d)
{
    double* terms = d + padeOrder + 1;
    double out = 0.0;
    for (size_t i = padeOrder; i >= 1; --i)
    {
        d[i] = beta * terms[i - 1] + alpha * d[i];
        terms[i] = d[i] * b1;
        const double v = terms[i] * pade[i];
        x += (i & 1) ? v : -v;
        out += v;
    }
    terms[0] = x;
    return out + x;
}

// Vectors of two and four doubles, moved to and from the delay memory with memcpy: that memory is
// aligned only as doubles are.
typedef double Pair __attribute__((vector_size(16)));
typedef double Quad __attribute__((vector_size(32)));

// Chains a stage of the second section holds: P rounded up to whole quads.
constexpr size_t StageWidth(size_t padeOrder)
{
    return (padeOrder + 3) / 4 * 4;
}

// Section for b(2..M): P cascaded basic filters, each the all-pass chain Phi_2..Phi_M weighted by
// b(2..M). Each basic filter reads the term its predecessor produced one sample earlier, so the P
// chains of one sample are independent: a stage holds the values of all chains side by side (the
// unused ones stay zero) and is updated as vectors of `Lanes`. A chain keeps only its stages' latest
// values: stage i reads stage i - 1's previous value, carried along, so nothing shifts per sample.
// The arithmetic per chain is that of the scalar recurrence, in the same order.
template <size_t P, typename Lanes, bool kShort>
[[gnu::always_inline]] inline double SecondSection(double x, const double* b, size_t order, double alpha, double beta,
                                                   const double* pade, double* d)
{
    constexpr size_t kLanes = sizeof(Lanes) / sizeof(double);
    constexpr size_t kVectors = (P + kLanes - 1) / kLanes;
    constexpr size_t kWidth = StageWidth(P);
    double* terms = d + kWidth * order;
    Lanes y[kVectors];
    Lanes previousOld[kVectors];
    Lanes previousNew[kVectors];
    for (size_t v = 0; v < kVectors; ++v)
    {
        Lanes input{};
        for (size_t k = 0; k < kLanes; ++k)
        {
            input[k] = v * kLanes + k < P ? terms[v * kLanes + k] : 0.0;
        }
        double* first = d + v * kLanes;
        __builtin_memcpy(&previousOld[v], first, sizeof(Lanes));
        previousNew[v] = beta * input + alpha * previousOld[v];
        __builtin_memcpy(first, &previousNew[v], sizeof(Lanes));
        y[v] = Lanes{};
    }
    size_t i = 2;
    if constexpr (kShort)
    {
        // Two stages at a time: the second stage's value follows from the first's inputs and the
        // value before them (v2 = (a2 - alpha a1) + alpha^2 v0), so the chain from sample to sample
        // takes one multiply-add per two stages, and two sums of y share the products.
        const double alpha2 = alpha * alpha;
        Lanes z[kVectors];
        for (size_t v = 0; v < kVectors; ++v)
        {
            z[v] = Lanes{};
        }
        for (; i + 1 <= order; i += 2)
        {
            double* stage = d + (i - 1) * kWidth;
            const double bi = b[i];
            const double bj = b[i + 1];
            for (size_t v = 0; v < kVectors; ++v)
            {
                Lanes old1;
                Lanes old2;
                __builtin_memcpy(&old1, stage + v * kLanes, sizeof(Lanes));
                __builtin_memcpy(&old2, stage + kWidth + v * kLanes, sizeof(Lanes));
                const Lanes a1 = previousOld[v] + alpha * old1;
                const Lanes a2 = old1 + alpha * old2;
                const Lanes value1 = a1 - alpha * previousNew[v];
                const Lanes value2 = (a2 - alpha * a1) + alpha2 * previousNew[v];
                __builtin_memcpy(stage + v * kLanes, &value1, sizeof(Lanes));
                __builtin_memcpy(stage + kWidth + v * kLanes, &value2, sizeof(Lanes));
                y[v] += value1 * bi;
                z[v] += value2 * bj;
                previousOld[v] = old2;
                previousNew[v] = value2;
            }
        }
        for (size_t v = 0; v < kVectors; ++v)
        {
            y[v] += z[v];
        }
    }
    for (; i <= order; ++i)
    {
        double* stage = d + (i - 1) * kWidth;
        const double bi = b[i];
        for (size_t v = 0; v < kVectors; ++v)
        {
            Lanes old;
            __builtin_memcpy(&old, stage + v * kLanes, sizeof(Lanes));
            // The short form leaves one multiply-subtract (fused where the processor has it) on
            // the chain from stage to stage instead of a subtract, a multiply and an add.
            Lanes value;
            if constexpr (kShort)
            {
                value = (previousOld[v] + alpha * old) - alpha * previousNew[v];
            }
            else
            {
                value = previousOld[v] + alpha * (old - previousNew[v]);
            }
            __builtin_memcpy(stage + v * kLanes, &value, sizeof(Lanes));
            y[v] += value * bi;
            previousOld[v] = old;
            previousNew[v] = value;
        }
    }
    double out = 0.0;
    for (size_t i = P; i >= 1; --i)
    {
        terms[i] = y[(i - 1) / kLanes][(i - 1) % kLanes];
        const double v = terms[i] * pade[i];
        x += (i & 1) ? v : -v;
        out += v;
    }
    terms[0] = x;
    return out + x;
}

template <typename Lanes, bool kShort = false>
[[gnu::always_inline]] inline double Sample(double x, const double* b, size_t order, double alpha, double beta,
                                            size_t padeOrder, double* delay)
{
    if (order == 0)
    {
        return x;
    }
    const double* pade = PadeCoefficients(padeOrder);
    const double y = FirstSection(x, b[1], alpha, beta, padeOrder, pade, delay);
    double* second = delay + 2 * (padeOrder + 1);
    switch (padeOrder)
    {
    case 4:
        return SecondSection<4, Lanes, kShort>(y, b, order, alpha, beta, pade, second);
    case 5:
        return SecondSection<5, Lanes, kShort>(y, b, order, alpha, beta, pade, second);
    case 6:
        return SecondSection<6, Lanes, kShort>(y, b, order, alpha, beta, pade, second);
    default:
        return SecondSection<7, Lanes, kShort>(y, b, order, alpha, beta, pade, second);
    }
}

template <typename Lanes, bool kShort>
[[gnu::always_inline]] inline void Interpolated(size_t count, double* samples, double* b, const double* increments,
                                                size_t order, double alpha, double beta, size_t padeOrder,
                                                double* delay)
{
    for (size_t n = 0; n < count; ++n)
    {
        double x = samples[n];
        if (x != 0.0)
        {
            x *= std::exp(b[0]);
        }
        samples[n] = Sample<Lanes, kShort>(x, b, order, alpha, beta, padeOrder, delay);
        for (size_t i = 0; i <= order; ++i)
        {
            b[i] += increments[i];
        }
    }
}

// The same arithmetic with the wider vectors of AVX2 (no fused multiply-adds, so the results are
// the baseline's bit for bit), chosen at run time.
[[gnu::target("avx2")]] double SampleAvx2(double x, const double* b, size_t order, double alpha, double beta,
                                          size_t padeOrder, double* delay)
{
    return Sample<Quad>(x, b, order, alpha, beta, padeOrder, delay);
}

[[gnu::target("avx2")]] void InterpolatedAvx2(size_t count, double* samples, double* b, const double* increments,
                                              size_t order, double alpha, double beta, size_t padeOrder, double* delay)
{
    Interpolated<Quad, false>(count, samples, b, increments, order, alpha, beta, padeOrder, delay);
}

[[gnu::target("avx2")]] void InterpolatedShortAvx2(size_t count, double* samples, double* b, const double* increments,
                                                   size_t order, double alpha, double beta, size_t padeOrder,
                                                   double* delay)
{
    Interpolated<Quad, true>(count, samples, b, increments, order, alpha, beta, padeOrder, delay);
}

// The short form with fused multiply-adds for Padé order P, the second section two stages at a
// time. The processor has two multiply-add pipes and two add pipes, so what can be a plain
// subtraction is one: the first stage of a pair is pO + alpha (old1 - pN) and the second (beta old1 +
// alpha (old2 - pO)) + alpha^2 pN, which leaves six multiply-adds per pair and vector instead of
// seven, one of them on the chain from pair to pair. Each sample's terms go to the next sample in
// registers (the chains' sums moved up a lane, the section's input in lane 0) and their Padé sums
// are two dot products, so between samples nothing waits for a store of scalars read back as a
// vector; the terms are stored once per call.
template <size_t P>
[[gnu::target("avx2,fma")]] void InterpolatedShortFmaOf(size_t count, double* samples, double* b,
                                                        const double* increments, size_t order, double alphaValue,
                                                        double betaValue, double* delay)
{
    constexpr size_t kVectors = (P + 3) / 4;
    constexpr size_t kWidth = StageWidth(P);
    static_assert(kVectors == 1 || kVectors == 2);
    const double* pade = PadeCoefficients(P);
    double* d = delay + 2 * (P + 1);
    double* terms = d + kWidth * order;
    const __m256d alpha = _mm256_set1_pd(alphaValue);
    const __m256d beta = _mm256_set1_pd(betaValue);
    const __m256d alpha2 = _mm256_set1_pd(alphaValue * alphaValue);
    // Chains past P take no input.
    const __m256i keepLast = _mm256_set_epi64x(4 * (kVectors - 1) + 3 < P ? -1 : 0, 4 * (kVectors - 1) + 2 < P ? -1 : 0,
                                               4 * (kVectors - 1) + 1 < P ? -1 : 0, -1);
    // Chain k's sum takes the Padé coefficient k + 1, added to the input where k + 1 is odd.
    alignas(32) double weights[4 * kVectors] = {};
    alignas(32) double signedWeights[4 * kVectors] = {};
    for (size_t k = 0; k < P; ++k)
    {
        weights[k] = pade[k + 1];
        signedWeights[k] = (k & 1) ? -pade[k + 1] : pade[k + 1];
    }
    __m256d input[kVectors];
    for (size_t v = 0; v < kVectors; ++v)
    {
        input[v] = _mm256_maskload_pd(terms + 4 * v, v + 1 < kVectors ? _mm256_set1_epi64x(-1) : keepLast);
    }
    __m256d sums[kVectors];
    double x = terms[0];
    for (size_t n = 0; n < count; ++n)
    {
        x = samples[n];
        if (x != 0.0)
        {
            x *= std::exp(b[0]);
        }
        const double first = FirstSection(x, b[1], alphaValue, betaValue, P, pade, delay);
        __m256d previousOld[kVectors];
        __m256d previousNew[kVectors];
        __m256d y[kVectors];
        __m256d z[kVectors];
        for (size_t v = 0; v < kVectors; ++v)
        {
            previousOld[v] = _mm256_loadu_pd(d + 4 * v);
            previousNew[v] = _mm256_fmadd_pd(beta, input[v], _mm256_mul_pd(alpha, previousOld[v]));
            _mm256_storeu_pd(d + 4 * v, previousNew[v]);
            y[v] = _mm256_setzero_pd();
            z[v] = _mm256_setzero_pd();
        }
        size_t i = 2;
        if constexpr (kVectors == 1)
        {
            // One vector leaves the pipes idle between the pairs' steps along the chain, so three
            // stages at a time: v3 = (c3 - alpha d2) - alpha^3 pN with c3 = old2 + alpha old3 and
            // d2 the second stage's part without pN; one multiply-add on the chain per three stages.
            const __m256d alpha3 = _mm256_set1_pd(alphaValue * alphaValue * alphaValue);
            __m256d w = _mm256_setzero_pd();
            for (; i + 2 <= order; i += 3)
            {
                double* stage = d + (i - 1) * kWidth;
                const __m256d bi = _mm256_broadcast_sd(b + i);
                const __m256d bj = _mm256_broadcast_sd(b + i + 1);
                const __m256d bk = _mm256_broadcast_sd(b + i + 2);
                const __m256d old1 = _mm256_loadu_pd(stage);
                const __m256d old2 = _mm256_loadu_pd(stage + kWidth);
                const __m256d old3 = _mm256_loadu_pd(stage + 2 * kWidth);
                const __m256d value1 = _mm256_fmadd_pd(alpha, _mm256_sub_pd(old1, previousNew[0]), previousOld[0]);
                const __m256d d2 =
                    _mm256_fmadd_pd(alpha, _mm256_sub_pd(old2, previousOld[0]), _mm256_mul_pd(beta, old1));
                const __m256d d3 = _mm256_fnmadd_pd(alpha, d2, _mm256_fmadd_pd(alpha, old3, old2));
                const __m256d value2 = _mm256_fmadd_pd(alpha2, previousNew[0], d2);
                const __m256d value3 = _mm256_fnmadd_pd(alpha3, previousNew[0], d3);
                _mm256_storeu_pd(stage, value1);
                _mm256_storeu_pd(stage + kWidth, value2);
                _mm256_storeu_pd(stage + 2 * kWidth, value3);
                y[0] = _mm256_fmadd_pd(value1, bi, y[0]);
                z[0] = _mm256_fmadd_pd(value2, bj, z[0]);
                w = _mm256_fmadd_pd(value3, bk, w);
                previousOld[0] = old3;
                previousNew[0] = value3;
            }
            y[0] = _mm256_add_pd(y[0], w);
        }
        for (; i + 1 <= order; i += 2)
        {
            double* stage = d + (i - 1) * kWidth;
            const __m256d bi = _mm256_broadcast_sd(b + i);
            const __m256d bj = _mm256_broadcast_sd(b + i + 1);
            for (size_t v = 0; v < kVectors; ++v)
            {
                const __m256d old1 = _mm256_loadu_pd(stage + 4 * v);
                const __m256d old2 = _mm256_loadu_pd(stage + kWidth + 4 * v);
                const __m256d value1 = _mm256_fmadd_pd(alpha, _mm256_sub_pd(old1, previousNew[v]), previousOld[v]);
                const __m256d c2 =
                    _mm256_fmadd_pd(alpha, _mm256_sub_pd(old2, previousOld[v]), _mm256_mul_pd(beta, old1));
                const __m256d value2 = _mm256_fmadd_pd(alpha2, previousNew[v], c2);
                _mm256_storeu_pd(stage + 4 * v, value1);
                _mm256_storeu_pd(stage + kWidth + 4 * v, value2);
                y[v] = _mm256_fmadd_pd(value1, bi, y[v]);
                z[v] = _mm256_fmadd_pd(value2, bj, z[v]);
                previousOld[v] = old2;
                previousNew[v] = value2;
            }
        }
        if (i <= order)
        {
            double* stage = d + (i - 1) * kWidth;
            const __m256d bi = _mm256_broadcast_sd(b + i);
            for (size_t v = 0; v < kVectors; ++v)
            {
                const __m256d old = _mm256_loadu_pd(stage + 4 * v);
                const __m256d value =
                    _mm256_fnmadd_pd(alpha, previousNew[v], _mm256_fmadd_pd(alpha, old, previousOld[v]));
                _mm256_storeu_pd(stage + 4 * v, value);
                y[v] = _mm256_fmadd_pd(value, bi, y[v]);
            }
        }
        __m256d feedback = _mm256_setzero_pd();
        __m256d output = _mm256_setzero_pd();
        for (size_t v = 0; v < kVectors; ++v)
        {
            sums[v] = _mm256_add_pd(y[v], z[v]);
            feedback = _mm256_fmadd_pd(sums[v], _mm256_load_pd(signedWeights + 4 * v), feedback);
            output = _mm256_fmadd_pd(sums[v], _mm256_load_pd(weights + 4 * v), output);
        }
        // [feedback sum, output sum] from the lanes of both.
        const __m256d pairs = _mm256_hadd_pd(feedback, output);
        const __m128d both = _mm_add_pd(_mm256_castpd256_pd128(pairs), _mm256_extractf128_pd(pairs, 1));
        x = first + _mm_cvtsd_f64(both);
        samples[n] = _mm_cvtsd_f64(_mm_unpackhi_pd(both, both)) + x;
        const __m256d up0 = _mm256_permute4x64_pd(sums[0], 0x93);
        if constexpr (kVectors == 2)
        {
            const __m256d up1 = _mm256_permute4x64_pd(sums[1], 0x93);
            input[1] = _mm256_and_pd(_mm256_blend_pd(up1, up0, 1), _mm256_castsi256_pd(keepLast));
        }
        input[0] = _mm256_blend_pd(up0, _mm256_set1_pd(x), 1);
        for (size_t i = 0; i <= order; ++i)
        {
            b[i] += increments[i];
        }
    }
    if (count != 0)
    {
        terms[0] = x;
        alignas(32) double last[4 * kVectors];
        for (size_t v = 0; v < kVectors; ++v)
        {
            _mm256_store_pd(last + 4 * v, sums[v]);
        }
        for (size_t k = 1; k <= P; ++k)
        {
            terms[k] = last[k - 1];
        }
    }
}

// The short form with fused multiply-adds.
[[gnu::target("avx2,fma")]] void InterpolatedShortFma(size_t count, double* samples, double* b,
                                                      const double* increments, size_t order, double alpha, double beta,
                                                      size_t padeOrder, double* delay)
{
    if (order < 2)
    {
        Interpolated<Quad, true>(count, samples, b, increments, order, alpha, beta, padeOrder, delay);
        return;
    }
    switch (padeOrder)
    {
    case 4:
        return InterpolatedShortFmaOf<4>(count, samples, b, increments, order, alpha, beta, delay);
    case 5:
        return InterpolatedShortFmaOf<5>(count, samples, b, increments, order, alpha, beta, delay);
    case 6:
        return InterpolatedShortFmaOf<6>(count, samples, b, increments, order, alpha, beta, delay);
    default:
        return InterpolatedShortFmaOf<7>(count, samples, b, increments, order, alpha, beta, delay);
    }
}

// The pair form of InterpolatedShortFmaOf for Padé orders 5 to 7 on one vector of eight chains
// (AVX-512) instead of two of four: half the instructions per stage, each lane's arithmetic and the
// Padé sums' order those of the four-lane form, so the samples are the same bit for bit.
template <size_t P>
[[gnu::target("avx512f,avx2,fma")]] void InterpolatedShortAvx512Of(size_t count, double* samples, double* b,
                                                                   const double* increments, size_t order,
                                                                   double alphaValue, double betaValue, double* delay)
{
    static_assert(StageWidth(P) == 8);
    constexpr size_t kWidth = 8;
    const double* pade = PadeCoefficients(P);
    double* d = delay + 2 * (P + 1);
    double* terms = d + kWidth * order;
    const __m512d alpha = _mm512_set1_pd(alphaValue);
    const __m512d beta = _mm512_set1_pd(betaValue);
    const __m512d alpha2 = _mm512_set1_pd(alphaValue * alphaValue);
    constexpr __mmask8 kChains = static_cast<__mmask8>((1u << P) - 1);
    alignas(32) double weights[8] = {};
    alignas(32) double signedWeights[8] = {};
    for (size_t k = 0; k < P; ++k)
    {
        weights[k] = pade[k + 1];
        signedWeights[k] = (k & 1) ? -pade[k + 1] : pade[k + 1];
    }
    const __m256d weightsLow = _mm256_load_pd(weights);
    const __m256d weightsHigh = _mm256_load_pd(weights + 4);
    const __m256d signedLow = _mm256_load_pd(signedWeights);
    const __m256d signedHigh = _mm256_load_pd(signedWeights + 4);
    // Moves every chain's sum up a lane: lane k + 1 takes lane k.
    const __m512i up = _mm512_set_epi64(6, 5, 4, 3, 2, 1, 0, 7);
    __m512d input = _mm512_maskz_loadu_pd(kChains, terms);
    __m512d sums = _mm512_setzero_pd();
    double x = terms[0];
    for (size_t n = 0; n < count; ++n)
    {
        x = samples[n];
        if (x != 0.0)
        {
            x *= std::exp(b[0]);
        }
        const double first = FirstSection(x, b[1], alphaValue, betaValue, P, pade, delay);
        __m512d previousOld = _mm512_loadu_pd(d);
        __m512d previousNew = _mm512_fmadd_pd(beta, input, _mm512_mul_pd(alpha, previousOld));
        _mm512_storeu_pd(d, previousNew);
        __m512d y = _mm512_setzero_pd();
        __m512d z = _mm512_setzero_pd();
        size_t i = 2;
        for (; i + 1 <= order; i += 2)
        {
            double* stage = d + (i - 1) * kWidth;
            const __m512d bi = _mm512_set1_pd(b[i]);
            const __m512d bj = _mm512_set1_pd(b[i + 1]);
            const __m512d old1 = _mm512_loadu_pd(stage);
            const __m512d old2 = _mm512_loadu_pd(stage + kWidth);
            const __m512d value1 = _mm512_fmadd_pd(alpha, _mm512_sub_pd(old1, previousNew), previousOld);
            const __m512d c2 = _mm512_fmadd_pd(alpha, _mm512_sub_pd(old2, previousOld), _mm512_mul_pd(beta, old1));
            const __m512d value2 = _mm512_fmadd_pd(alpha2, previousNew, c2);
            _mm512_storeu_pd(stage, value1);
            _mm512_storeu_pd(stage + kWidth, value2);
            y = _mm512_fmadd_pd(value1, bi, y);
            z = _mm512_fmadd_pd(value2, bj, z);
            previousOld = old2;
            previousNew = value2;
        }
        if (i <= order)
        {
            double* stage = d + (i - 1) * kWidth;
            const __m512d bi = _mm512_set1_pd(b[i]);
            const __m512d old = _mm512_loadu_pd(stage);
            const __m512d value = _mm512_fnmadd_pd(alpha, previousNew, _mm512_fmadd_pd(alpha, old, previousOld));
            _mm512_storeu_pd(stage, value);
            y = _mm512_fmadd_pd(value, bi, y);
        }
        sums = _mm512_add_pd(y, z);
        // The Padé sums as the four-lane form takes them: the low half's products, then the high
        // half's added by multiply-adds.
        const __m256d low = _mm512_maskz_extractf64x4_pd(0xF, sums, 0);
        const __m256d high = _mm512_maskz_extractf64x4_pd(0xF, sums, 1);
        const __m256d feedback =
            _mm256_fmadd_pd(high, signedHigh, _mm256_fmadd_pd(low, signedLow, _mm256_setzero_pd()));
        const __m256d output =
            _mm256_fmadd_pd(high, weightsHigh, _mm256_fmadd_pd(low, weightsLow, _mm256_setzero_pd()));
        const __m256d pairs = _mm256_hadd_pd(feedback, output);
        const __m128d both = _mm_add_pd(_mm256_castpd256_pd128(pairs), _mm256_extractf128_pd(pairs, 1));
        x = first + _mm_cvtsd_f64(both);
        samples[n] = _mm_cvtsd_f64(_mm_unpackhi_pd(both, both)) + x;
        input = _mm512_mask_blend_pd(1, _mm512_maskz_permutexvar_pd(kChains, up, sums), _mm512_set1_pd(x));
        for (size_t k = 0; k <= order; ++k)
        {
            b[k] += increments[k];
        }
    }
    if (count != 0)
    {
        terms[0] = x;
        alignas(64) double last[8];
        _mm512_store_pd(last, sums);
        for (size_t k = 1; k <= P; ++k)
        {
            terms[k] = last[k - 1];
        }
    }
}

[[gnu::target("avx512f,avx2,fma")]] void InterpolatedShortAvx512(size_t count, double* samples, double* b,
                                                                 const double* increments, size_t order, double alpha,
                                                                 double beta, size_t padeOrder, double* delay)
{
    switch (padeOrder)
    {
    case 5:
        return InterpolatedShortAvx512Of<5>(count, samples, b, increments, order, alpha, beta, delay);
    case 6:
        return InterpolatedShortAvx512Of<6>(count, samples, b, increments, order, alpha, beta, delay);
    default:
        return InterpolatedShortAvx512Of<7>(count, samples, b, increments, order, alpha, beta, delay);
    }
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

bool HasAvx2AndFma()
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}

bool HasAvx512()
{
    static const bool has = HasAvx2AndFma() && __builtin_cpu_supports("avx512f");
    return has;
}

std::atomic<bool> referenceArithmetic{false};

} // namespace

const double* PadeCoefficients(size_t padeOrder)
{
    switch (padeOrder)
    {
    case 4:
        return kPade4;
    case 5:
        return kPade5;
    case 6:
        return kPade6;
    case 7:
        return kPade7;
    default:
        return nullptr;
    }
}

double FilterSample(double x, const double* b, size_t order, double alpha, double beta, size_t padeOrder, double* delay)
{
    return HasAvx2() ? SampleAvx2(x, b, order, alpha, beta, padeOrder, delay)
                     : Sample<Pair>(x, b, order, alpha, beta, padeOrder, delay);
}

void UseReferenceArithmetic(bool on)
{
    referenceArithmetic.store(on, std::memory_order_relaxed);
}

void FilterInterpolated(size_t count, double* samples, double* b, const double* increments, size_t order, double alpha,
                        double beta, size_t padeOrder, double* delay)
{
    const bool reference = referenceArithmetic.load(std::memory_order_relaxed);
    if (!reference && HasAvx512() && padeOrder >= 5 && order >= 2)
    {
        InterpolatedShortAvx512(count, samples, b, increments, order, alpha, beta, padeOrder, delay);
    }
    else if (!reference && HasAvx2AndFma())
    {
        InterpolatedShortFma(count, samples, b, increments, order, alpha, beta, padeOrder, delay);
    }
    else if (HasAvx2())
    {
        if (reference)
        {
            InterpolatedAvx2(count, samples, b, increments, order, alpha, beta, padeOrder, delay);
        }
        else
        {
            InterpolatedShortAvx2(count, samples, b, increments, order, alpha, beta, padeOrder, delay);
        }
    }
    else
    {
        FilterInterpolatedBaseline(count, samples, b, increments, order, alpha, beta, padeOrder, delay);
    }
}

void FilterInterpolatedWithoutAvx512(size_t count, double* samples, double* b, const double* increments, size_t order,
                                     double alpha, double beta, size_t padeOrder, double* delay)
{
    if (!referenceArithmetic.load(std::memory_order_relaxed) && HasAvx2AndFma())
    {
        InterpolatedShortFma(count, samples, b, increments, order, alpha, beta, padeOrder, delay);
    }
    else
    {
        FilterInterpolated(count, samples, b, increments, order, alpha, beta, padeOrder, delay);
    }
}

bool RunsWithAvx512()
{
    return HasAvx512();
}

void FilterInterpolatedBaseline(size_t count, double* samples, double* b, const double* increments, size_t order,
                                double alpha, double beta, size_t padeOrder, double* delay)
{
    if (referenceArithmetic.load(std::memory_order_relaxed))
    {
        Interpolated<Pair, false>(count, samples, b, increments, order, alpha, beta, padeOrder, delay);
    }
    else
    {
        Interpolated<Pair, true>(count, samples, b, increments, order, alpha, beta, padeOrder, delay);
    }
}

} // namespace MlsaDigitalFilter
} // namespace hvsinger2

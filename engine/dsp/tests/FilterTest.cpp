/*
 * Checks the excitation, synthesis and equalizer filters against computations that are slower but
 * plain to follow: reference routines, a filter that shifts its memory, or sums written out in the
 * test. Random inputs are seeded with constants. The usual path is to give each form of a routine
 * its own copy of one buffer, run the dispatched, narrower or baseline forms, and compare the
 * copies bit for bit or within a rounding bound. Filters with memory also keep separate delay
 * lines and coefficients from frame to frame. Other tests check tap tables by their frequency
 * response and constructors by the settings they refuse.
 */
#include "engine/dsp/AdaptiveMelCepstralAnalysis.h"
#include "engine/dsp/EqualizerFilter.h"
#include "engine/dsp/ExcitationFilters.h"
#include "engine/dsp/FrequencyTransform.h"
#include "engine/dsp/MlsaDigitalFilter.h"

#include "RandomFrames.h"
#include "ShiftingMlsaFilter.h"
#include "engine/dsp/tests/reference/SptkReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace hvsinger2
{
namespace
{

using testing_dsp::MaxRelativeError;
using testing_dsp::RandomFrames;

// Runs the interpolating filter with coefficients that stand still. The samples are taken by
// value, filtered in place in that copy and returned, so callers can pass the same input to a
// reference afterwards. Each call starts from an empty delay line and carries no history over from
// an earlier one.
std::vector<double> FilterConstant(std::vector<double> samples, std::vector<double> b, double alpha, size_t padeOrder)
{
    // b holds b(0) to b(order), so it must not be empty: the unsigned size 0 minus 1 would wrap to
    // a huge order.
    const size_t order = b.size() - 1;
    std::vector<double> delay(MlsaDigitalFilter::DelayLength(order, padeOrder), 0.0);
    // Zero increments keep b at its starting value over the whole frame, which turns the
    // interpolated filter into one with constant coefficients.
    const std::vector<double> still(b.size(), 0.0);
    // The argument after alpha is 1 - alpha^2, for example 0.75 at alpha 0.5 and 1 at alpha 0.
    MlsaDigitalFilter::FilterInterpolated(samples.size(), samples.data(), b.data(), still.data(), order, alpha,
                                          1.0 - alpha * alpha, padeOrder, delay.data());
    return samples;
}

TEST(MlsaDigitalFilter, MatchesTheReferenceFilterWithTheGainApplied)
{
    RandomFrames random(31);
    for (int frame = 0; frame < 1000; ++frame)
    {
        const size_t order = random.Index(1, 40);
        const size_t padeOrder = random.Index(4, 5);
        // A uniform draw would practically never hit 0, so every fifth frame sets alpha to exactly
        // 0, where there is no frequency warping.
        const double alpha = frame % 5 == 0 ? 0.0 : random.Uniform(-0.6, 0.6);
        std::vector<double> b = random.DecayingCepstrum(order, -2.0, 4.0, 0.8);
        std::vector<double> input = random.Values(300, -1000.0, 1000.0);
        for (size_t i = 0; i < input.size(); i += 7)
        {
            input[i] = 0.0; // silent samples skip the gain
        }

        const std::vector<double> ours = FilterConstant(input, b, alpha, padeOrder);
        std::vector<double> reference = sptk_reference::Mlsadf(input, b, alpha, static_cast<int>(padeOrder));
        // Starting from 1 keeps the division below away from 0 and makes the error absolute for
        // outputs that stay under 1.
        double scale = 1.0;
        for (double& y : reference)
        {
            // The reference routine leaves out the gain exp(b(0)). The coefficients are constant,
            // so the filter is linear and scaling its output is the same as scaling its input.
            y *= std::exp(b[0]);
            scale = std::max(scale, std::fabs(y));
        }
        double worst = 0.0;
        for (size_t i = 0; i < ours.size(); ++i)
        {
            // The error is measured against the peak of the whole frame, not against each sample,
            // so samples near a zero crossing are not held to an impossible bound. With a peak of
            // 500 the limit of 1e-12 allows a difference of 5e-10.
            worst = std::max(worst, std::fabs(ours[i] - reference[i]) / scale);
        }
        EXPECT_LT(worst, 1e-12) << order << " P=" << padeOrder << " alpha=" << alpha;
    }
}

// Impulse response of exp(sum_{m>=1} b(m) Phi_m(z)) computed exactly through the linear cepstrum.
std::vector<double> ExactImpulseResponse(const std::vector<double>& b, double alpha, size_t length)
{
    // The steps are b to mel-cepstrum, mel-cepstrum to linear cepstrum, then cepstrum to impulse
    // response. The caller must pass b(0) = 0, because the last recursion never reads c(0) and a
    // gain would be lost.
    const size_t order = b.size() - 1;
    std::vector<double> mc(order + 1);
    mc[order] = b[order];
    // This inverts b(m) = mc(m) - alpha b(m+1). It reads only b, so the direction of the loop does
    // not affect the result. With b = {0, 1, 0.5} and alpha 0.5 it gives mc = {0.5, 1.25, 0.5}.
    // Testing m before the decrement lets the unsigned index reach 0 and stop.
    for (size_t m = order; m-- > 0;)
    {
        mc[m] = b[m] + alpha * b[m + 1];
    }
    std::vector<double> c(length);
    // Transforming with -alpha undoes the warping by alpha. The output order is length - 1 because
    // a cepstrum of that order has length coefficients.
    FrequencyTransform unwarp(order, length - 1, -alpha);
    unwarp.Run(mc.data(), c.data());
    std::vector<double> h(length, 0.0);
    h[0] = 1.0; // c(0) is the gain b(0) = 0
    // The recursion gives the power series of an exponential: n h(n) is the sum of k c(k) h(n-k).
    // It needs the earlier h values, so n must ascend. If only c(1) = 0.5 is set, h(1) = 0.5 and
    // h(2) = 1/2 * 0.5 * 0.5 = 0.125, which is 0.5^2 / 2 as in the series of exp.
    for (size_t n = 1; n < length; ++n)
    {
        for (size_t k = 1; k <= n; ++k)
        {
            h[n] += static_cast<double>(k) / static_cast<double>(n) * c[k] * h[n - k];
        }
    }
    return h;
}

TEST(MlsaDigitalFilter, HigherPadeOrdersApproximateTheExponentialCloser)
{
    // The tables are tuned for a range of log amplitudes, so the gain in accuracy is modest, but
    // every order is close and each is closer than the one below it.
    RandomFrames random(32);
    const double alpha = 0.55;
    for (double scale : {0.3, 1.2, 4.0})
    {
        std::vector<double> b = random.DecayingCepstrum(24, 0.0, 0.0, scale);
        // ExactImpulseResponse assumes a gain of 1, so b(0) has to be exactly 0 here.
        b[0] = 0.0;
        const std::vector<double> exact = ExactImpulseResponse(b, alpha, 400);
        // Infinity lets the lowest order pass the first comparison. After that each order has to
        // beat the one before it.
        double previousError = INFINITY;
        for (size_t padeOrder = 4; padeOrder <= 7; ++padeOrder)
        {
            // The impulse is as long as the exact response, so both are cut off at 400 samples and
            // compare element by element.
            std::vector<double> impulse(400, 0.0);
            impulse[0] = 1.0;
            const double error = MaxRelativeError(FilterConstant(impulse, b, alpha, padeOrder), exact);
            EXPECT_LT(error, previousError) << scale << " P=" << padeOrder;
            EXPECT_LT(error, 1e-3) << scale << " P=" << padeOrder;
            previousError = error;
        }
    }
}

// A frame of 1 to 300 loud samples, every `silentEvery`-th one silent, over which the coefficients
// glide from `b` to a random cepstrum: the increments and the samples.
std::pair<std::vector<double>, std::vector<double>> GlidingFrame(RandomFrames& random, const std::vector<double>& b,
                                                                 size_t silentEvery)
{
    const size_t order = b.size() - 1;
    const std::vector<double> target = random.DecayingCepstrum(order, -2.0, 4.0, 0.8);
    const size_t length = random.Index(1, 300);
    std::vector<double> increments(order + 1);
    // Dividing the distance by the length makes the glide arrive at the target after the frame's
    // last step. From 1.0 to 4.0 over 300 samples, for instance, each step adds 0.01.
    for (size_t i = 0; i <= order; ++i)
        increments[i] = (target[i] - b[i]) / static_cast<double>(length);
    std::vector<double> samples = random.Values(length, -1000.0, 1000.0);
    // Silence starts at sample 0, so each frame opens with a silent sample. With silentEvery = 5
    // samples 0, 5, 10 and so on are zero. The step must not be 0, or the loop would never end.
    for (size_t i = 0; i < samples.size(); i += silentEvery)
        samples[i] = 0.0;
    return {increments, samples};
}

TEST(MlsaDigitalFilter, MatchesTheShiftingFilterWithMovingCoefficients)
{
    // Orders from 1 to a large voice's 59, every Padé order, coefficients gliding across frames
    // (their increments change each frame), loud and silent samples; the filter as the processor
    // runs it and on the baseline instruction set. With the reference arithmetic bit for bit; the
    // short form of the stages (fused where the processor can) to within 1e-9 of the sample or of 1.
    RandomFrames random(34);
    double worst = 0.0;
    for (int run = 0; run < 240; ++run)
    {
        // Runs 0 to 119 check the short form within a tolerance, and runs 120 to 239 check the
        // reference arithmetic for equality.
        const bool referenceArithmetic = run >= 120;
        MlsaDigitalFilter::UseReferenceArithmetic(referenceArithmetic);
        // The first eight runs take the orders 1 to 8 in turn, so the smallest filters are certain
        // to be covered. Later runs draw their order at random.
        const size_t order = run < 8 ? static_cast<size_t>(run) + 1 : random.Index(1, 64);
        // Cycles through the orders 4, 5, 6 and 7.
        const size_t padeOrder = 4 + static_cast<size_t>(run) % 4;
        const double alpha = run % 6 == 0 ? 0.0 : random.Uniform(-0.6, 0.6);
        const double beta = 1.0 - alpha * alpha;
        testing_dsp::ShiftingMlsaFilter reference(order, padeOrder);
        std::vector<double> delay(MlsaDigitalFilter::DelayLength(order, padeOrder), 0.0);
        std::vector<double> b = random.DecayingCepstrum(order, -2.0, 4.0, 0.8);
        // Each of the three filters gets its own coefficients, and both forms under test their own
        // delay line, so nothing one of them writes can reach another.
        std::vector<double> referenceB = b;
        std::vector<double> baselineB = b;
        std::vector<double> baselineDelay = delay;
        for (int frame = 0; frame < 6; ++frame)
        {
            // The increments are worked out once from the dispatched form's coefficients and given
            // to all three filters. They therefore glide along the same path, and any difference
            // comes from the filtering itself.
            auto [increments, samples] = GlidingFrame(random, b, 5);
            const size_t length = samples.size();
            std::vector<double> expected = samples;
            std::vector<double> baseline = samples;
            MlsaDigitalFilter::FilterInterpolated(length, samples.data(), b.data(), increments.data(), order, alpha,
                                                  beta, padeOrder, delay.data());
            MlsaDigitalFilter::FilterInterpolatedBaseline(length, baseline.data(), baselineB.data(), increments.data(),
                                                          order, alpha, beta, padeOrder, baselineDelay.data());
            reference.Interpolated(length, expected.data(), referenceB.data(), increments.data(), alpha, beta);
            // With the reference arithmetic the vectors must compare equal element by element. The
            // scaled comparison further down is for the short form alone.
            if (referenceArithmetic)
            {
                ASSERT_EQ(samples, expected) << "order " << order << " P=" << padeOrder << " frame " << frame;
                ASSERT_EQ(baseline, expected) << "order " << order << " P=" << padeOrder << " frame " << frame;
                continue;
            }
            for (size_t n = 0; n < length; ++n)
            {
                // Relative to the sample when it is loud, absolute when it is quiet: an expected
                // 2000 allows 2e-6, while an expected 0.01 still allows 1e-9.
                const double scale = std::max(1.0, std::fabs(expected[n]));
                const double error =
                    std::max(std::fabs(samples[n] - expected[n]), std::fabs(baseline[n] - expected[n]));
                worst = std::max(worst, error / scale);
                ASSERT_LE(error, 1e-9 * scale) << "order " << order << " P=" << padeOrder << " frame " << frame;
            }
        }
    }
    // The switch was set by a static call and would otherwise stay on for the tests that run after
    // this one in the same process.
    MlsaDigitalFilter::UseReferenceArithmetic(false);
    // Stores the worst error of the short form in the test report, so that a slow drift towards
    // the limit can be seen while the test still passes. The reference runs do not enter it, since
    // they continue before it is updated.
    RecordProperty("worst_relative_error", ::testing::PrintToString(worst));
}

TEST(MlsaDigitalFilter, TakesTheSameSamplesWithAndWithoutTheWidestVectors)
{
    // Successive calls carry the state between them in the delay memory; both forms must leave it
    // alike as well as the samples.
    if (!MlsaDigitalFilter::RunsWithAvx512())
        GTEST_SKIP() << "the processor has no AVX-512";
    RandomFrames random(35);
    for (int run = 0; run < 60; ++run)
    {
        // The first six runs take the orders 2 to 7, and the rest are drawn at random up to 64.
        const size_t order = run < 6 ? static_cast<size_t>(run) + 2 : random.Index(2, 64);
        // Cycles through the orders 5, 6 and 7.
        const size_t padeOrder = 5 + static_cast<size_t>(run) % 3;
        const double alpha = run % 5 == 0 ? 0.0 : random.Uniform(-0.6, 0.6);
        const double beta = 1.0 - alpha * alpha;
        std::vector<double> delay(MlsaDigitalFilter::DelayLength(order, padeOrder), 0.0);
        // The narrower form starts from the same empty memory but keeps its own, because both
        // lines live on through the five frames.
        std::vector<double> narrowDelay = delay;
        std::vector<double> b = random.DecayingCepstrum(order, -2.0, 4.0, 0.8);
        std::vector<double> narrowB = b;
        for (int frame = 0; frame < 5; ++frame)
        {
            auto [increments, samples] = GlidingFrame(random, b, 4);
            const size_t length = samples.size();
            std::vector<double> narrow = samples;
            MlsaDigitalFilter::FilterInterpolated(length, samples.data(), b.data(), increments.data(), order, alpha,
                                                  beta, padeOrder, delay.data());
            MlsaDigitalFilter::FilterInterpolatedWithoutAvx512(length, narrow.data(), narrowB.data(), increments.data(),
                                                               order, alpha, beta, padeOrder, narrowDelay.data());
            ASSERT_EQ(samples, narrow) << "order " << order << " P=" << padeOrder << " frame " << frame;
            // Comparing the memory after each frame catches a difference in state at the frame
            // where it arises, even if the samples still agree and it would only be heard later.
            ASSERT_EQ(delay, narrowDelay) << "order " << order << " P=" << padeOrder << " frame " << frame;
        }
    }
}

TEST(ExcitationFilters, AddsScaledTapsAlikeOnEveryInstructionSet)
{
    RandomFrames random(35);
    // The counts cover no taps at all, fewer than the four doubles of a 256-bit vector, exactly
    // four, one more than four, and longer runs with a remainder.
    for (size_t count : {0, 1, 3, 4, 5, 31, 161})
    {
        const std::vector<double> taps = random.Values(count, -1.0, 1.0);
        const double value = random.Uniform(-100.0, 100.0);
        // One element more than the taps need. The sums start at index 1, so element 0 is a guard
        // that shows a write before the destination. The offset of 8 bytes also keeps the routines
        // from relying on the alignment of the vector's start.
        std::vector<double> expected = random.Values(count + 1, -10.0, 10.0);
        std::vector<double> dispatched = expected;
        std::vector<double> baseline = expected;
        for (size_t j = 0; j < count; ++j)
        {
            expected[j + 1] += value * taps[j];
        }
        AddScaledTaps(dispatched.data() + 1, taps.data(), value, count);
        AddScaledTapsBaseline(baseline.data() + 1, taps.data(), value, count);
        // Exact equality is a fair demand here: each element receives one product and one sum, so
        // there is no order of additions in which the forms could differ.
        EXPECT_EQ(dispatched, expected) << count;
        EXPECT_EQ(baseline, expected) << count;
    }
}

TEST(ExcitationFilters, AddsSeveralBandsInOnePassAsOneBandAfterAnother)
{
    RandomFrames random(36);
    for (size_t bands : {2, 5, 11})
    {
        // The counts 15, 16 and 17 sit just below, at and just above a multiple of the usual
        // vector widths, so both the wide loops and the leftovers are used.
        for (size_t count : {0, 1, 3, 4, 15, 16, 17, 35, 161})
        {
            // An offset of 7 skips the first seven taps of each band, while the destination still
            // starts at its first element.
            for (size_t offset : {0, 7})
            {
                std::vector<std::vector<double>> taps;
                std::vector<const double*> pointers;
                for (size_t b = 0; b < bands; ++b)
                {
                    taps.push_back(random.Values(offset + count, -1.0, 1.0));
                    // The pointer stays valid when the outer vector grows. Reallocation moves the
                    // inner vectors, and a moved vector keeps its buffer.
                    pointers.push_back(taps.back().data());
                }
                const std::vector<double> values = random.Values(bands, -100.0, 100.0);
                std::vector<double> expected = random.Values(count + 1, -10.0, 10.0);
                std::vector<double> dispatched = expected;
                std::vector<double> baseline = expected;
                // The band loop is on the outside, so each element adds band 0 first, then band 1,
                // and so on. Floating-point sums depend on that order, and the single pass has to
                // keep it to be equal bit for bit.
                for (size_t b = 0; b < bands; ++b)
                {
                    for (size_t j = 0; j < count; ++j)
                    {
                        expected[j + 1] += values[b] * taps[b][offset + j];
                    }
                }
                AddScaledBandTaps(dispatched.data() + 1, pointers.data(), values.data(), bands, offset, count);
                AddScaledBandTapsBaseline(baseline.data() + 1, pointers.data(), values.data(), bands, offset, count);
                EXPECT_EQ(dispatched, expected) << bands << " bands, " << count << " taps from " << offset;
                EXPECT_EQ(baseline, expected) << bands << " bands, " << count << " taps from " << offset;
            }
        }
    }
}

TEST(ExcitationFilters, FiltersABandsSuccessiveSamplesTogetherAsOneAfterAnother)
{
    // Every band, runs of 1 to 16 samples (zeros among them): sample r's taps added from r on, to
    // within rounding on both instruction sets; the slack past the sums only receives zeros.
    const auto& filters = GetMixedExcitationBandFilters();
    RandomFrames random(39);
    for (size_t band = 0; band < kMixedExcitationBands; ++band)
    {
        for (size_t count : {1, 2, 5, 15, 16})
        {
            std::vector<double> values = random.Values(count, -100.0, 100.0);
            // Puts a zero in the middle of the run. For a count of 1 that is index 0, so the
            // single value is zero and the routine has nothing to add.
            values[count / 2] = 0.0;
            // One guard element, then the count + taps - 1 sums of a full convolution, then the
            // slack. With 16 samples and 161 taps the sums fill indices 1 to 176 and the slack
            // starts at 177.
            const size_t length = 1 + count + kMixedExcitationTaps - 1 + kBandConvolutionSlack;
            std::vector<double> expected = random.Values(length, -10.0, 10.0);
            std::vector<double> dispatched = expected;
            std::vector<double> baseline = expected;
            for (size_t r = 0; r < count; ++r)
            {
                // The expected result is built one sample at a time, with sample r's taps shifted
                // by r. The routine used for it is itself checked against a plain loop in
                // AddsScaledTapsAlikeOnEveryInstructionSet.
                AddScaledTapsBaseline(expected.data() + 1 + r, filters[band].data(), values[r], kMixedExcitationTaps);
            }
            AddBandConvolution(dispatched.data() + 1, band, values.data(), count);
            AddBandConvolutionBaseline(baseline.data() + 1, band, values.data(), count);
            for (size_t j = 0; j < length; ++j)
            {
                // A tolerance is needed because overlapping samples may be summed in another order
                // than one after the other.
                const double tolerance = 1e-12 * std::max(1.0, std::fabs(expected[j]));
                ASSERT_NEAR(dispatched[j], expected[j], tolerance) << "band " << band << " count " << count << " " << j;
                ASSERT_NEAR(baseline[j], expected[j], tolerance) << "band " << band << " count " << count << " " << j;
            }
            EXPECT_EQ(dispatched[0], expected[0]);
            // Past the last sum the baseline must leave the random start values exactly as they
            // were. Adding zeros does that, whereas a stray product would change them.
            EXPECT_TRUE(
                std::equal(expected.begin() + 1 + count + 160, expected.end(), baseline.begin() + 1 + count + 160));
        }
    }
}

TEST(ExcitationFilters, AddsSymmetricBandsThroughHalfTheirTapsToWithinRounding)
{
    // The real band filters, into a ring's two runs split anywhere along the 161 taps.
    const auto& filters = GetMixedExcitationBandFilters();
    RandomFrames random(37);
    for (size_t bands : {1, 2, 11})
    {
        // Split 0 puts all taps into the wrapped run, while 161 and 400 put none there. The values
        // 80 and 81 cut on either side of the centre tap, where a form that pairs mirrored taps
        // changes from one half to the other.
        for (size_t split : {0, 1, 80, 81, 160, 161, 400})
        {
            std::vector<const double*> pointers;
            // Steps of 3 modulo 11 give the bands 0, 3, 6, 9, 1, 4 and so on. Since 3 and 11 share
            // no factor, the eleven-band case takes each band once, but not in ascending order.
            for (size_t b = 0; b < bands; ++b)
                pointers.push_back(filters[(b * 3) % kMixedExcitationBands].data());
            const std::vector<double> values = random.Values(bands, -100.0, 100.0);
            std::vector<double> expected = random.Values(400, -10.0, 10.0);
            // Collects the sum of the products' magnitudes for each element. Rounding error grows
            // with this sum and not with the result, which may be small after terms cancel.
            std::vector<double> bound(expected.size(), 0.0);
            std::vector<double> dispatched = expected;
            std::vector<double> baseline = expected;
            // The destination at 200, the wrapped run at 0.
            const size_t first = std::min(split, kMixedExcitationTaps);
            for (size_t b = 0; b < bands; ++b)
            {
                for (size_t j = 0; j < kMixedExcitationTaps; ++j)
                {
                    // With split 80, tap 79 lands at 279, tap 80 at 0 and tap 160 at 80. The two
                    // runs cover at most 200 to 360 and 0 to 160, so they never overlap.
                    const size_t at = j < first ? 200 + j : j - first;
                    expected[at] += values[b] * pointers[b][j];
                    bound[at] += std::fabs(values[b] * pointers[b][j]);
                }
            }
            AddSymmetricBandTaps(dispatched.data() + 200, split, dispatched.data(), pointers.data(), values.data(),
                                 bands);
            AddSymmetricBandTapsBaseline(baseline.data() + 200, split, baseline.data(), pointers.data(), values.data(),
                                         bands);
            for (size_t i = 0; i < expected.size(); ++i)
            {
                // The added 10 stands for the largest start value of the destination. It also
                // keeps the tolerance above 0 for elements no tap reaches. A bound of 90 gives
                // 1e-12.
                const double tolerance = 1e-14 * (bound[i] + 10.0);
                EXPECT_NEAR(dispatched[i], expected[i], tolerance) << bands << " bands, split " << split << " at " << i;
                EXPECT_NEAR(baseline[i], expected[i], tolerance) << bands << " bands, split " << split << " at " << i;
            }
        }
    }
}

TEST(ExcitationFilters, AddsAllBandsThroughTheSinesOfTheirEdgesToWithinRounding)
{
    // All eleven bands, some left out (value 0) and one alone, large and tiny values, into a ring's
    // two runs split anywhere along the taps: the band filters' own weighted sums.
    const auto& filters = GetMixedExcitationBandFilters();
    RandomFrames random(53);
    // Shape 0 uses large values and shape 1 tiny ones. Shape 2 leaves out bands 1, 4, 7 and 10,
    // shape 3 keeps band 10 alone and shape 4 keeps band 0 alone.
    for (int shape = 0; shape < 5; ++shape)
    {
        std::vector<double> values = random.Values(kMixedExcitationBands, -100.0, 100.0);
        if (shape == 1)
            values = random.Values(kMixedExcitationBands, -1e-6, 1e-6);
        for (size_t b = 0; b < kMixedExcitationBands; ++b)
        {
            if ((shape == 2 && b % 3 == 1) || (shape == 3 && b != 10) || (shape == 4 && b != 0))
                values[b] = 0.0;
        }
        for (size_t split : {0, 1, 47, 80, 81, 129, 160, 161, 400})
        {
            std::vector<double> expected = random.Values(400, -10.0, 10.0);
            std::vector<double> bound(expected.size(), 0.0);
            std::vector<double> dispatched = expected;
            std::vector<double> baseline = expected;
            const size_t first = std::min(split, kMixedExcitationTaps);
            // The expected sums add each band's own taps directly, with the same mapping into the
            // two runs as in the symmetric test: the first taps from 200 on, the rest from 0 on.
            for (size_t b = 0; b < kMixedExcitationBands; ++b)
            {
                for (size_t j = 0; j < kMixedExcitationTaps; ++j)
                {
                    const size_t at = j < first ? 200 + j : j - first;
                    expected[at] += values[b] * filters[b][j];
                    bound[at] += std::fabs(values[b] * filters[b][j]);
                }
            }
            AddAllBandTaps(dispatched.data() + 200, split, dispatched.data(), values.data());
            AddAllBandTapsBaseline(baseline.data() + 200, split, baseline.data(), values.data());
            for (size_t i = 0; i < expected.size(); ++i)
            {
                // For the tiny values the bound nearly vanishes, and the tolerance rests on the
                // start values' magnitude of up to 10.
                const double tolerance = 1e-14 * (bound[i] + 10.0);
                EXPECT_NEAR(dispatched[i], expected[i], tolerance)
                    << "shape " << shape << ", split " << split << " at " << i;
                EXPECT_NEAR(baseline[i], expected[i], tolerance)
                    << "shape " << shape << ", split " << split << " at " << i;
            }
        }
    }
}

TEST(ExcitationFilters, AddsAllBandsWithAvx512BitForBitAsWithAvx2AndFma)
{
    // The dispatched form (AVX-512 into one straight run) against the AVX2 and FMA forms: random,
    // tiny and partly zero values, and zeros of either sign in the destination, whose sums with
    // zero sums keep or lose their sign alike.
    if (!__builtin_cpu_supports("avx512f"))
    {
        GTEST_SKIP() << "no AVX-512 on this processor";
    }
    RandomFrames random(54);
    for (int run = 0; run < 200; ++run)
    {
        const int shape = run % 5;
        std::vector<double> values = random.Values(kMixedExcitationBands, -100.0, 100.0);
        for (size_t b = 0; b < kMixedExcitationBands; ++b)
        {
            // Values this small disappear when added to a destination of ordinary size, so the
            // result should keep the destination's bits.
            if (shape == 1)
                values[b] *= 1e-300;
            // Shape 2 drops bands at random and shape 3 drops all of them.
            if ((shape == 2 && random.Index(0, 2) == 0) || shape == 3)
                values[b] = 0.0;
            // The index is drawn afresh for each band, so a run may keep none, one or several of
            // the values. The others become negative zeros.
            if (shape == 4 && b != random.Index(0, kMixedExcitationBands - 1))
                values[b] = -0.0;
        }
        std::vector<double> expected = random.Values(400, -10.0, 10.0);
        // Zeros of alternating sign make the sign rules visible: -0.0 + -0.0 stays -0.0, but -0.0
        // + 0.0 gives 0.0. A form that skips zero sums instead of adding them could leave another
        // sign behind.
        if (shape >= 3)
        {
            for (size_t i = 0; i < expected.size(); ++i)
                expected[i] = i % 2 == 0 ? 0.0 : -0.0;
        }
        std::vector<double> dispatched = expected;
        // Both splits lie at or beyond the 161 taps, so nothing wraps and the destination is one
        // straight run.
        const size_t split = run % 2 == 0 ? kMixedExcitationTaps : 400;
        AddAllBandTaps(dispatched.data() + 200, split, dispatched.data(), values.data());
        AddAllBandTapsFma(expected.data() + 200, split, expected.data(), values.data());
        // The bytes are compared because == treats 0.0 and -0.0 as equal.
        ASSERT_EQ(0, std::memcmp(dispatched.data(), expected.data(), expected.size() * sizeof(double)))
            << "run " << run;
    }
}

TEST(ExcitationFilters, StepsAndMixesTheBandWeightsAlikeOnEveryInstructionSet)
{
    // Values below 0, inside and above 1 (and exactly at the ends), chains of steps, zero pulses and
    // zero noise: the dispatched forms against the baseline bit for bit.
    RandomFrames random(55);
    // The lower limits lie in 0 to 0.1 and the upper ones in 0.9 to 1, so a lower limit never
    // exceeds its upper one.
    const std::vector<double> low = random.Values(kMixedExcitationBands, 0.0, 0.1);
    const std::vector<double> high = random.Values(kMixedExcitationBands, 0.9, 1.0);
    for (int run = 0; run < 50; ++run)
    {
        std::vector<double> values = random.Values(kMixedExcitationBands, -0.3, 1.3);
        // Places one band exactly on an end of the range, 0 in even runs and 1 in odd ones. The
        // band moves on with the run.
        values[run % kMixedExcitationBands] = run % 2 == 0 ? 0.0 : 1.0;
        const std::vector<double> factors = random.Values(kMixedExcitationBands, 0.9, 1.1);
        std::vector<double> exponentials = random.Values(kMixedExcitationBands, 1e-3, 1e3);
        // The exponentials are handed from one step to the next, so each form needs its own. A
        // difference in one step would otherwise be hidden or passed on to the other form.
        std::vector<double> baselineExponentials = exponentials;
        for (int step = 0; step < 20; ++step)
        {
            std::vector<double> weights(kMixedExcitationBands), baselineWeights(kMixedExcitationBands);
            StepBandWeights(values.data(), exponentials.data(), factors.data(), low.data(), high.data(),
                            weights.data());
            StepBandWeightsBaseline(values.data(), baselineExponentials.data(), factors.data(), low.data(), high.data(),
                                    baselineWeights.data());
            ASSERT_EQ(weights, baselineWeights) << "run " << run << " step " << step;
            ASSERT_EQ(exponentials, baselineExponentials) << "run " << run << " step " << step;
            // Together with the pulse below, this covers the four cases: step 0 has a pulse
            // without noise, step 1 noise without a pulse, step 3 both and step 5 neither.
            const double noise = step % 5 == 0 ? 0.0 : random.Uniform(-4.0, 4.0);
            const double pulse = step % 3 == 0 ? random.Uniform(5.0, 50.0) : 0.0;
            const double noiseWeight = random.Uniform(0.1, 2.0);
            const double pulseWeight = random.Uniform(0.1, 2.0);
            std::vector<double> byBand(kMixedExcitationBands), baselineByBand(kMixedExcitationBands);
            MixBands(weights.data(), noise, noiseWeight, pulse, pulseWeight, byBand.data());
            MixBandsBaseline(weights.data(), noise, noiseWeight, pulse, pulseWeight, baselineByBand.data());
            ASSERT_EQ(0, std::memcmp(byBand.data(), baselineByBand.data(), byBand.size() * sizeof(double)))
                << "run " << run << " step " << step;
        }
    }
}

TEST(MlsaDigitalFilter, KnowsOnlyPadeOrdersFourToSeven)
{
    // Orders outside the tables give a null pointer, so a caller has to check the order before
    // reading coefficients.
    EXPECT_EQ(MlsaDigitalFilter::PadeCoefficients(3), nullptr);
    EXPECT_EQ(MlsaDigitalFilter::PadeCoefficients(8), nullptr);
    // The highest coefficient sits at the index of the order itself, so a table for order P has P
    // + 1 entries.
    EXPECT_DOUBLE_EQ(MlsaDigitalFilter::PadeCoefficients(6)[6], 1.343163774e-06);
    EXPECT_DOUBLE_EQ(MlsaDigitalFilter::PadeCoefficients(7)[7], 4.9755937e-08);
    // That is 18 + 472 = 490 values for order 5, and 15 + 236 = 251 for order 4 on the next line.
    // The part that grows with the filter order differs between the two, so a buffer sized for one
    // Padé order must not be reused for another.
    EXPECT_EQ(MlsaDigitalFilter::DelayLength(59, 5), 3u * 6 + 8 * 59);
    EXPECT_EQ(MlsaDigitalFilter::DelayLength(59, 4), 3u * 5 + 4 * 59);
}

TEST(AdaptiveMelCepstralAnalysis, FollowsTheReferenceSampleBySample)
{
    struct Case
    {
        size_t order;
        double alpha;
    };
    for (const Case c : {Case{29, 0.0}, Case{12, 0.35}})
    {
        RandomFrames random(33);
        std::vector<double> input(20000);
        double y1 = 0.0, y2 = 0.0;
        for (size_t i = 0; i < input.size(); ++i)
        {
            // The recursion has a complex pole pair of radius sqrt(0.8), about 0.89. That is below
            // 1, so the signal rings without growing.
            const double y = random.Uniform(-0.3, 0.3) + 1.6 * y1 - 0.8 * y2; // a resonance
            input[i] = y;
            // The older value has to be saved first; the other way round both would hold the
            // newest sample.
            y2 = y1;
            y1 = y;
        }
        std::vector<double> referenceErrors, referenceCoefficients;
        ASSERT_TRUE(sptk_reference::Amcep(input, static_cast<int>(c.order), c.alpha, 0.98, 0.1, 0.9, 4, 1e-16,
                                          referenceErrors, referenceCoefficients));

        // The settings not given here fall back to defaults. They have to agree with the 0.98,
        // 0.1, 0.9, 4 and 1e-16 passed to the reference, or the two would adapt differently.
        AdaptiveMelCepstralAnalysis analysis(c.order, c.alpha);
        ASSERT_TRUE(analysis.IsValid());
        std::vector<double> errors(input.size());
        for (size_t i = 0; i < input.size(); ++i)
        {
            ASSERT_TRUE(analysis.Run(input[i], errors[i]));
        }
        EXPECT_LT(MaxRelativeError(errors, referenceErrors), 1e-9) << c.order;
        // The coefficients are compared after the last sample, so this also bounds the rounding
        // that 20000 adaptive updates feed back into one another.
        EXPECT_LT(MaxRelativeError(analysis.GetFilterCoefficients(), referenceCoefficients), 1e-9) << c.order;
        // The analysis offers its state as a mel-cepstrum and as filter coefficients, and
        // converting the first has to give the second.
        EXPECT_LT(MaxRelativeError(sptk_reference::Mc2b(analysis.GetMelCepstrum(), c.alpha),
                                   analysis.GetFilterCoefficients()),
                  1e-12);
        // Whitening: the error has far less power than the resonant input.
        double inputPower = 0.0, errorPower = 0.0;
        // The first half is left out to give the coefficients time to adapt.
        for (size_t i = 10000; i < input.size(); ++i)
        {
            inputPower += input[i] * input[i];
            errorPower += errors[i] * errors[i];
        }
        // The resonance raises the power of its driving noise by 1.8 / (0.2 * (1.8^2 - 1.6^2)),
        // about 13.2 times. Perfect whitening would thus reach 1/13.2, and a tenth leaves a little
        // room for the adaptation.
        EXPECT_LT(errorPower, inputPower / 10.0);

        // After Reset the first sample must give exactly the first error again, which it can do
        // only if the history and the adapted coefficients no longer have an effect.
        analysis.Reset();
        double first = 0.0;
        ASSERT_TRUE(analysis.Run(input[0], first));
        EXPECT_EQ(first, errors[0]);
    }
}

TEST(AdaptiveMelCepstralAnalysis, ReportsBadInputAndSettings)
{
    AdaptiveMelCepstralAnalysis analysis(29, 0.0);
    double e = 0.0;
    ASSERT_TRUE(analysis.Run(0.5, e));
    // Taken after one good sample, so the comparison below shows that a refused sample leaves the
    // adapted coefficients alone. In a recursive filter a single NaN would otherwise spread to all
    // later output.
    const std::vector<double> before = analysis.GetFilterCoefficients();
    EXPECT_FALSE(analysis.Run(std::nan(""), e));
    EXPECT_FALSE(analysis.Run(INFINITY, e));
    EXPECT_EQ(analysis.GetFilterCoefficients(), before);

    // Each of these constructions spoils the last argument it gives and keeps usable values before
    // it, so a failure points to the check of that one setting.
    EXPECT_FALSE(AdaptiveMelCepstralAnalysis(29, 1.0).IsValid());
    EXPECT_FALSE(AdaptiveMelCepstralAnalysis(29, 0.0, 0.0).IsValid());
    EXPECT_FALSE(AdaptiveMelCepstralAnalysis(29, 0.0, 1e-16, 1.0).IsValid());
    EXPECT_FALSE(AdaptiveMelCepstralAnalysis(29, 0.0, 1e-16, 0.9, 1.0).IsValid());
    EXPECT_FALSE(AdaptiveMelCepstralAnalysis(29, 0.0, 1e-16, 0.9, 0.98, 0.0).IsValid());
    EXPECT_FALSE(AdaptiveMelCepstralAnalysis(29, 0.0, 1e-16, 0.9, 0.98, 0.1, 3).IsValid());
    // An object with bad settings can still be constructed. It has to refuse to run instead of
    // filtering with them.
    AdaptiveMelCepstralAnalysis invalid(29, 2.0);
    EXPECT_FALSE(invalid.Run(0.5, e));
}

TEST(ExcitationFilters, BandFiltersFollowTheirDesign)
{
    const auto& h = GetMixedExcitationBandFilters();
    // Band b reaches from edges[b] to edges[b + 1], in units of 1/48 of the sampling rate. The
    // last edge, 24/48 = 0.5, is the highest frequency a sampled signal can hold.
    constexpr double edges[] = {0, 1, 2, 3, 4, 5, 6, 8, 10, 12, 16, 24};
    constexpr double expectedScale[] = {1.0008875, 1.0013543, 1.0001609, 1.0010192, 1.0009065,
                                        0.9960927, 0.9963383, 0.9958808, 0.9954879, 0.9961433};
    // Band 0 is left out and checked by its own numbers below, which is why expectedScale is read
    // at band - 1.
    for (size_t band = 1; band < kMixedExcitationBands; ++band)
    {
        // Undo the scale on the unscaled design: the ratio of centre taps gives it.
        const double lo = edges[band] / 48.0, hi = edges[band + 1] / 48.0;
        // An ideal band-pass has 2 (hi - lo) as its centre tap. For band 1 that is 2/48, or
        // 0.0416667, so a scale of 1.0008875 means a stored tap of about 0.0417036.
        const double scale = h[band][80] / (2.0 * (hi - lo));
        EXPECT_NEAR(scale, expectedScale[band - 1], 1e-7) << band;
        // The top band touches 0.5 and is mirrored there, so together with its image it is centred
        // on 0.5 and not halfway between its edges.
        const double centre = band == 10 ? 0.5 : (lo + hi) / 2.0;
        EXPECT_NEAR(SymmetricFilterResponse(h[band].data(), kMixedExcitationTaps, centre), 0.99668325, 1e-12);
        for (size_t j = 0; j < kMixedExcitationTaps; ++j)
        {
            // The symmetry has to be exact, because the response is computed for a symmetric
            // filter and the routines that use half the taps read one tap for two places.
            EXPECT_EQ(h[band][j], h[band][160 - j]);
        }
    }
    // Band 0 is a low-pass: nearly 0.9 at frequency 0, half at its edge of 1/48 and almost nothing
    // at 1/32, which is 1.5/48.
    EXPECT_NEAR(SymmetricFilterResponse(h[0].data(), kMixedExcitationTaps, 0.0), 0.896, 0.001);
    EXPECT_NEAR(SymmetricFilterResponse(h[0].data(), kMixedExcitationTaps, 1.0 / 48.0), 0.5, 0.005);
    EXPECT_LT(std::fabs(SymmetricFilterResponse(h[0].data(), kMixedExcitationTaps, 1.0 / 32.0)), 0.002);
    EXPECT_EQ(h[0][0], -0.0003755048);
    EXPECT_EQ(h[0][160], -0.0003755048);

    // Together they are nearly a unit impulse at the centre.
    for (size_t j = 0; j < kMixedExcitationTaps; ++j)
    {
        // Adding the bands tap by tap gives the filter that results when the bands share one
        // weight. Such a mix should pass the excitation almost unchanged, only delayed by 80
        // samples.
        double sum = 0.0;
        for (const auto& band : h)
        {
            sum += band[j];
        }
        if (j == 80)
        {
            EXPECT_NEAR(sum, 0.99608, 5e-6);
        }
        else
        {
            EXPECT_LT(std::fabs(sum), 0.0014) << j;
        }
    }
}

TEST(ExcitationFilters, TwoBandFiltersSplitAtAnEighthOfTheRate)
{
    const auto& a = GetFastMixedExcitationLowPass();
    const auto& b = GetFastMixedExcitationHighPass();
    EXPECT_EQ(a[15], 0.25231954);
    EXPECT_EQ(a[0], a[30]);
    EXPECT_EQ(b[1], 0.00998476);
    // Frequencies are fractions of the sampling rate. At 0.125 the low-pass has fallen to half,
    // while the high-pass blocks frequency 0 and passes 0.5.
    EXPECT_NEAR(SymmetricFilterResponse(a.data(), a.size(), 0.125), 0.5, 0.01);
    EXPECT_NEAR(SymmetricFilterResponse(a.data(), a.size(), 0.0), 1.0, 0.01);
    EXPECT_NEAR(SymmetricFilterResponse(b.data(), b.size(), 0.5), 1.0, 0.02);
    EXPECT_NEAR(SymmetricFilterResponse(b.data(), b.size(), 0.0), 0.0, 0.02);
}

TEST(EqualizerFilter, AnImpulseComesOutAsTheTapsDelayedByHalfTheFilter)
{
    EqualizerFilter filter;
    const auto& h = EqualizerFilter::GetTaps();
    std::vector<double> out;
    // More than twice the 63 taps, so an impulse left behind in the filter's memory would have
    // time to come out again.
    for (size_t t = 0; t < 130; ++t)
    {
        out.push_back(filter.Process(t == 0 ? 1.0 : 0.0));
    }
    for (size_t k = 0; k < 63; ++k)
    {
        // Exact equality holds because the other products are zero and the impulse multiplies its
        // tap by 1.
        EXPECT_EQ(out[k], h[k]) << k;
    }
    // The largest tap is the centre one at index 31, which makes the delay 31 samples.
    EXPECT_EQ(out[31], 0.5829899);
    for (size_t k = 63; k < out.size(); ++k)
    {
        EXPECT_EQ(out[k], 0.0);
    }

    // Filtering is linear and time-invariant across the ring's wrap; Clear forgets the history.
    RandomFrames random(34);
    const std::vector<double> x = random.Values(500, -1.0, 1.0);
    filter.Clear();
    for (size_t t = 0; t < x.size(); ++t)
    {
        double expected = 0.0;
        // The bound k <= t stands for a history of zeros before the first sample. At t = 2 the sum
        // is h(0)x(2) + h(1)x(1) + h(2)x(0). Anything Clear left over from the impulse run would
        // break these first sums.
        for (size_t k = 0; k < 63 && k <= t; ++k)
        {
            expected += h[k] * x[t - k];
        }
        EXPECT_NEAR(filter.Process(x[t]), expected, 1e-15);
    }
}

TEST(EqualizerFilter, LowersTheUpperSpectrum)
{
    const auto& h = EqualizerFilter::GetTaps();
    // Converts the amplitude at f, a fraction of the sampling rate, to decibels. The -4 and -8 dB
    // expected below are amplitudes of about 0.63 and 0.40.
    const auto decibels = [&](double f)
    { return 20.0 * std::log10(std::fabs(SymmetricFilterResponse(h.data(), 63, f))); };
    EXPECT_NEAR(decibels(0.0), -0.17, 0.02);
    EXPECT_NEAR(decibels(1.0 / 16.0), 0.0, 0.3);
    EXPECT_NEAR(decibels(1.0 / 6.0), -4.0, 0.7);
    EXPECT_NEAR(decibels(1.0 / 3.0), -8.0, 0.7);
}

} // namespace
} // namespace hvsinger2

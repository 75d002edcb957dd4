/*
 * Checks the way from a power spectrum to a mel-cepstrum, from there back to a spectrum, and the
 * test that keeps a synthesis filter stable. Random frames go through each class and through
 * reference routines with the same settings, and the results must agree within a rounding bound.
 * Order, alpha and FFT length are fixed when an object is constructed, so the random tests build a
 * new one for each frame. Further tests feed degenerate spectra, bad settings and wrong lengths,
 * which have to be reported by a false return value.
 */
#include "engine/dsp/FastFourierTransform.h"
#include "engine/dsp/MelCepstralAnalysis.h"
#include "engine/dsp/MelCepstrumToSpectrum.h"
#include "engine/dsp/MlsaStabilityCheck.h"

#include "RandomFrames.h"
#include "engine/dsp/tests/reference/SptkReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace hvsinger2
{
namespace
{

using testing_dsp::MaxRelativeError;
using testing_dsp::RandomFrames;

// Sizes the output to the order + 1 coefficients that Run writes. The expectation does not abort,
// so after a failure the caller still gets a vector of the right size and the test is marked as
// failed.
std::vector<double> Analyse(MelCepstralAnalysis& analysis, const std::vector<double>& periodogram)
{
    std::vector<double> mc(analysis.GetOrder() + 1);
    EXPECT_TRUE(analysis.Run(periodogram.data(), mc.data()));
    return mc;
}

TEST(MelCepstralAnalysis, MatchesTheReferenceWithoutIterations)
{
    // The excitation's setting: FFT length 256, alpha 0, no iteration, at the orders voices use.
    RandomFrames random(21);
    for (int frame = 0; frame < 1000; ++frame)
    {
        const size_t order = random.Index(1, 60);
        // Half the frames use alpha exactly 0, which a random draw would hardly ever give.
        const double alpha = frame % 2 == 0 ? 0.0 : random.Uniform(-0.7, 0.7);
        const std::vector<double> p = random.Periodogram(256);
        MelCepstralAnalysis analysis(256, order, alpha, 0, 0.0);
        ASSERT_TRUE(analysis.IsValid());
        const auto reference = sptk_reference::McepFromPeriodogram(p, 256, static_cast<int>(order), alpha, 0, 0, 0.0);
        EXPECT_LT(MaxRelativeError(Analyse(analysis, p), reference), 1e-12) << order << " " << alpha;
    }
}

TEST(MelCepstralAnalysis, MatchesTheReferenceWithNewtonRaphsonIterations)
{
    RandomFrames random(22);
    for (int frame = 0; frame < 1000; ++frame)
    {
        // Long enough FFTs for the orders: a short FFT at a high order and alpha turns the
        // iteration chaotic, and then any rounding difference grows without bound.
        const size_t fftLength = size_t{1} << random.Index(9, 10);
        const size_t order = random.Index(1, 40);
        const size_t iterations = random.Index(1, 6);
        const double alpha = random.Uniform(-0.6, 0.6);
        const std::vector<double> p = random.Periodogram(fftLength);
        // An end condition of 0 never stops early, so both run the same number of steps.
        MelCepstralAnalysis analysis(fftLength, order, alpha, iterations, 0.0);
        const auto reference = sptk_reference::McepFromPeriodogram(
            p, static_cast<int>(fftLength), static_cast<int>(order), alpha, 1, static_cast<int>(iterations), 0.0);
        // The bound is looser than the 1e-12 without iterations, because each Newton-Raphson step
        // works on the rounded result of the one before.
        EXPECT_LT(MaxRelativeError(Analyse(analysis, p), reference), 1e-9) << order << " " << iterations;
    }
}

TEST(MelCepstralAnalysis, AnalysesAWaveformFrameLikeTheReference)
{
    RandomFrames random(23);
    for (int frame = 0; frame < 200; ++frame)
    {
        const size_t count = random.Index(100, 512);
        std::vector<double> samples = random.Values(count, -3000.0, 3000.0);
        for (size_t i = 1; i < count; ++i)
        {
            // Works in place, so samples[i - 1] is already filtered. This makes it a recursive
            // low-pass that favours low frequencies.
            samples[i] = 0.9 * samples[i - 1] + 0.1 * samples[i]; // some colour
        }
        MelCepstralAnalysis analysis(512, 24, 0.42, 10, 0.0);
        std::vector<double> mc(25);
        ASSERT_TRUE(analysis.RunOnFrame(samples.data(), count, 1e-6, mc.data()));
        std::vector<double> padded = samples;
        // RunOnFrame takes the short frame and its length, while the reference gets the zeros up
        // to the FFT length explicitly. Equal results show that the missing samples count as
        // zeros.
        padded.resize(512, 0.0);
        EXPECT_LT(MaxRelativeError(mc, sptk_reference::McepFromFrame(padded, 24, 0.42, 1, 10, 0.0, 1e-6)), 1e-9);
    }
}

TEST(MelCepstralAnalysis, StopsOnceTheResidualEnergySettles)
{
    // The first step is always taken; a threshold no change can reach stops before the second.
    RandomFrames random(24);
    const std::vector<double> p = random.Periodogram(512);
    // One takes a single step, one may take 20 but has a threshold of 1e9, and one takes its 20
    // steps because a threshold of 0 never stops it.
    MelCepstralAnalysis once(512, 30, 0.5, 1, 0.0), stopped(512, 30, 0.5, 20, 1e9), many(512, 30, 0.5, 20, 0.0);
    const auto first = Analyse(once, p);
    // The results must be identical, since both do the same arithmetic up to the same step.
    EXPECT_EQ(Analyse(stopped, p), first);
    // Makes the equality above meaningful: if further steps changed nothing, stopping early could
    // not be told from running on.
    EXPECT_GT(MaxRelativeError(Analyse(many, p), first), 1e-6);
}

TEST(MelCepstralAnalysis, RefusesDegenerateFramesWithoutStopping)
{
    MelCepstralAnalysis analysis(256, 10, 0.0, 0, 0.0);
    std::vector<double> mc(11);
    // A spectrum for FFT length 256 has 256 / 2 + 1 = 129 values, from frequency 0 to half the
    // sampling rate.
    std::vector<double> zeros(129, 0.0);
    EXPECT_FALSE(analysis.Run(zeros.data(), mc.data()));
    std::vector<double> oneZero(129, 1.0);
    // A single zero in the middle is enough for a refusal, because the analysis needs the
    // logarithm of each value.
    oneZero[64] = 0.0;
    EXPECT_FALSE(analysis.Run(oneZero.data(), mc.data()));
    std::vector<double> negative(129, 1.0);
    negative[3] = -1.0;
    EXPECT_FALSE(analysis.Run(negative.data(), mc.data()));
    std::vector<double> infinite(129, 1.0);
    // The infinity sits in the first bin and the NaN below in the last, so a check that skips
    // either end would be noticed.
    infinite[0] = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(analysis.Run(infinite.data(), mc.data()));
    std::vector<double> notANumber(129, 1.0);
    notANumber[128] = std::nan("");
    EXPECT_FALSE(analysis.Run(notANumber.data(), mc.data()));

    std::vector<double> silence(256, 0.0);
    EXPECT_FALSE(analysis.RunOnFrame(silence.data(), silence.size(), 0.0, mc.data()));
    EXPECT_TRUE(analysis.RunOnFrame(silence.data(), silence.size(), 1e-10, mc.data()));
    // A silent frame leaves just the floor of 1e-10 as its power. The coefficient is a log
    // amplitude and therefore half the log power: 0.5 * ln(1e-10), about -11.51.
    EXPECT_NEAR(mc[0], 0.5 * std::log(1e-10), 1e-9);
    // One sample more than the FFT length. The floor of 1.0 rules out silence as the reason for
    // the refusal.
    EXPECT_FALSE(analysis.RunOnFrame(silence.data(), 257, 1.0, mc.data()));

    std::vector<double> ones(129, 1.0);
    // The same object has to work again after the refusals above, so they must not leave it in a
    // broken state.
    EXPECT_TRUE(analysis.Run(ones.data(), mc.data()));
    // 255 is not a power of two. An object with bad settings can be constructed, but its Run has
    // to return false.
    EXPECT_FALSE(MelCepstralAnalysis(255, 10, 0.0, 0, 0.0).Run(ones.data(), mc.data()));
    EXPECT_FALSE(MelCepstralAnalysis(256, 10, 1.0, 0, 0.0).IsValid());
    EXPECT_FALSE(MelCepstralAnalysis(256, 10, 0.0, 0, -1.0).IsValid());
}

TEST(MelCepstrumToSpectrum, MatchesTheReferenceOnRandomFrames)
{
    RandomFrames random(25);
    for (int frame = 0; frame < 1000; ++frame)
    {
        const size_t order = random.Index(0, 60);
        const double alpha = frame % 2 == 0 ? 0.0 : random.Uniform(-0.9, 0.9);
        // Every third frame uses 256, the others a power of two from 128 to 2048. The highest
        // order of 60 still fits into half of the shortest length.
        const size_t fftLength = frame % 3 == 0 ? 256 : size_t{1} << random.Index(7, 11);
        const std::vector<double> mc = random.DecayingCepstrum(order, -3.0, 3.0, 1.5);

        MelCepstrumToSpectrum converter(order, alpha, fftLength);
        ASSERT_TRUE(converter.IsValid());
        std::vector<double> logAmplitude(fftLength / 2 + 1), phase(fftLength / 2 + 1);
        ASSERT_TRUE(converter.Run(mc.data(), logAmplitude.data(), phase.data()));
        std::vector<double> refAmplitude, refPhase;
        sptk_reference::Mgc2sp(mc, alpha, static_cast<int>(fftLength), refAmplitude, refPhase);
        // Both sides are compared from frequency 0 to half the sampling rate. For a real cepstrum
        // the bins above that mirror these and add nothing new.
        refAmplitude.resize(fftLength / 2 + 1);
        refPhase.resize(fftLength / 2 + 1);
        EXPECT_LT(MaxRelativeError(logAmplitude, refAmplitude), 1e-11) << order << " " << alpha;
        EXPECT_LT(MaxRelativeError(phase, refPhase), 1e-11) << order << " " << alpha;
    }
}

TEST(MelCepstrumToSpectrum, RefusesBadSettingsAndValues)
{
    EXPECT_FALSE(MelCepstrumToSpectrum(10, 0.0, 200).IsValid());
    EXPECT_FALSE(MelCepstrumToSpectrum(10, -1.0, 256).IsValid());
    MelCepstrumToSpectrum converter(2, 0.0, 8);
    // An FFT length of 8 gives 8 / 2 + 1 = 5 bins. The null pointer in the calls below asks for no
    // phase.
    double amplitude[5];
    const double nan[3] = {0.0, std::nan(""), 0.0};
    EXPECT_FALSE(converter.Run(nan, amplitude, nullptr));
    // With c(0) alone the spectrum is flat, and the output is a log amplitude, so each bin has to
    // be 1.5 itself and not exp(1.5).
    const double flat[3] = {1.5, 0.0, 0.0};
    ASSERT_TRUE(converter.Run(flat, amplitude, nullptr));
    for (double a : amplitude)
    {
        EXPECT_DOUBLE_EQ(a, 1.5);
    }
}

// Largest amplitude of the basic filter, from the reference routines: b(0) from mc2b, then the
// spectrum of the mel-cepstrum without that gain.
double ReferenceMaximum(const std::vector<double>& mc, double alpha, size_t fftLength)
{
    std::vector<double> x = mc;
    // mc(0) contains the gain b(0) plus a part that belongs to the basic filter. Subtracting b(0)
    // removes the gain and keeps that part.
    x[0] -= sptk_reference::Mc2b(mc, alpha)[0];
    // The zeros fill up the transform. The FFT length has to exceed the order, or this would cut
    // coefficients off.
    x.resize(fftLength, 0.0);
    std::vector<double> y;
    sptk_reference::Fftr(x, y);
    double maximum = 0.0;
    // The transform is taken without undoing alpha. Warping moves the frequencies along the axis
    // but does not change how high the curve reaches.
    for (size_t k = 0; k < fftLength; ++k)
    {
        maximum = std::max(maximum, std::hypot(x[k], y[k]));
    }
    return maximum;
}

TEST(MlsaStabilityCheck, FindsAndScalesUnstableFramesLikeTheReference)
{
    RandomFrames random(26);
    int unstable = 0;
    for (int frame = 0; frame < 1000; ++frame)
    {
        const size_t order = random.Index(1, 59);
        const double alpha = random.Uniform(-0.7, 0.7);
        // The random scale of 0.5 to 12 spreads the maxima on both sides of the threshold of 6,
        // which the counts at the end rely on.
        const std::vector<double> mc = random.DecayingCepstrum(order, -2.0, 8.0, random.Uniform(0.5, 12.0));
        MlsaStabilityCheck check(order, alpha, 6.0, false, 256, MlsaStabilityCheck::Modification::Scaling);
        ASSERT_TRUE(check.IsValid());

        std::vector<double> modified(order + 1);
        bool stable = false;
        double maximum = 0.0;
        ASSERT_TRUE(check.Run(mc.data(), mc.size(), modified.data(), stable, &maximum));
        const double expected = ReferenceMaximum(mc, alpha, 256);
        EXPECT_NEAR(maximum, expected, 1e-11 * std::max(1.0, expected));
        EXPECT_EQ(stable, expected <= 6.0);
        if (stable)
        {
            // A stable frame has to come back bit for bit, not scaled by a factor close to 1.
            EXPECT_EQ(modified, mc);
            continue;
        }
        ++unstable;
        // The basic filter is scaled down to the threshold; the gain b(0) is kept.
        const double gain = sptk_reference::Mc2b(mc, alpha)[0];
        EXPECT_NEAR(sptk_reference::Mc2b(modified, alpha)[0], gain, 1e-10 * std::max(1.0, std::fabs(gain)));
        EXPECT_NEAR(ReferenceMaximum(modified, alpha, 256), 6.0, 1e-10);
        // Starts at 1 because mc(0) also holds the gain, which is not scaled. With a maximum of 12
        // the other coefficients are halved.
        for (size_t m = 1; m <= order; ++m)
        {
            EXPECT_NEAR(modified[m], mc[m] * 6.0 / expected, 1e-12);
        }
    }
    // Guards the test itself: both the stable and the unstable branch must have been taken often
    // enough for the checks to mean something.
    EXPECT_GT(unstable, 100);
    EXPECT_LT(unstable, 900);
}

TEST(MlsaStabilityCheck, ClipsOrBoundsByTheOtherModes)
{
    std::vector<double> mc = {1.0, 6.0, 3.0, 1.0, 0.5};
    bool stable = true;
    double maximum = 0.0;

    MlsaStabilityCheck clipping(4, 0.3, 6.0, false, 256, MlsaStabilityCheck::Modification::Clipping);
    std::vector<double> clipped(5);
    ASSERT_TRUE(clipping.Run(mc.data(), mc.size(), clipped.data(), stable, &maximum));
    EXPECT_FALSE(stable);
    // Clipping is only asked to lower the maximum, not to land on the threshold as scaling does.
    EXPECT_LT(ReferenceMaximum(clipped, 0.3, 256), maximum);

    // Fast mode bounds the amplitude by its value at frequency 0: sum of c(m) minus the gain.
    MlsaStabilityCheck fast(4, 0.3, 6.0, true, 0, MlsaStabilityCheck::Modification::Scaling);
    std::vector<double> bounded = mc;
    // Input and output are the same buffer, so the check must also work in place.
    ASSERT_TRUE(fast.Run(bounded.data(), bounded.size(), bounded.data(), stable, &maximum));
    const double gain = sptk_reference::Mc2b(mc, 0.3)[0];
    // The coefficients add up to 11.5, and the gain works out as about -0.553, so the bound is
    // about 12.05. The next check then expects 6 * 6 / 12.05, about 2.99, for the coefficient that
    // was 6.
    EXPECT_NEAR(maximum, 11.5 - gain, 1e-12);
    EXPECT_FALSE(stable);
    EXPECT_NEAR(bounded[1], 6.0 * 6.0 / maximum, 1e-12);
}

TEST(MlsaStabilityCheck, RefusesBadSettingsAndFrameLengths)
{
    using M = MlsaStabilityCheck::Modification;
    const double meanOfNoAlpha = std::nan(""); // the mean of an empty list
    // Comparisons with NaN are false, so a range check has to be written in a way that refuses it.
    EXPECT_FALSE(MlsaStabilityCheck(4, meanOfNoAlpha, 6.0, false, 256, M::Scaling).IsValid());
    EXPECT_FALSE(MlsaStabilityCheck(4, 1.0, 6.0, false, 256, M::Scaling).IsValid());
    EXPECT_FALSE(MlsaStabilityCheck(4, 0.5, 0.0, false, 256, M::Scaling).IsValid());
    EXPECT_FALSE(MlsaStabilityCheck(4, 0.5, 6.0, false, 4, M::Scaling).IsValid());
    EXPECT_FALSE(MlsaStabilityCheck(4, 0.5, 6.0, false, 100, M::Scaling).IsValid());
    EXPECT_FALSE(MlsaStabilityCheck(4, 0.5, 6.0, false, 256, static_cast<M>(2)).IsValid());

    MlsaStabilityCheck check(4, 0.5, 6.0, false, 256, M::Scaling);
    // Six values where order 4 needs five. The output starts as zeros so that the comparison below
    // shows it was not touched.
    std::vector<double> mc(6, 9.0), out(6, 0.0);
    bool stable = true;
    EXPECT_FALSE(check.Run(mc.data(), mc.size(), out.data(), stable, nullptr));
    EXPECT_EQ(out, std::vector<double>(6, 0.0));
    // With order 0 there is only the gain. The basic filter is then empty and its amplitude 0, so
    // the frame is stable whatever the value.
    std::vector<double> zero = {3.0};
    MlsaStabilityCheck orderZero(0, 0.5, 6.0, false, 256, M::Scaling);
    EXPECT_TRUE(orderZero.Run(zero.data(), 1, zero.data(), stable, nullptr));
    EXPECT_TRUE(stable);
}

} // namespace
} // namespace hvsinger2

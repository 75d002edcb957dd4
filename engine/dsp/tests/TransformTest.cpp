/*
 * Checks the FFT, the frequency transform and the Toeplitz-plus-Hankel solver against the SPTK
 * wrappers on random input, then on input they must refuse. Each randomized test draws from its
 * own fixed-seed RandomFrames, so adding or reordering a draw changes the inputs that follow it.
 * MaxRelativeError returns infinity when sizes differ, so the tolerance checks cover lengths too.
 */
#include "engine/dsp/FastFourierTransform.h"
#include "engine/dsp/FrequencyTransform.h"
#include "engine/dsp/ToeplitzPlusHankelSolver.h"

#include "RandomFrames.h"
#include "engine/dsp/tests/reference/SptkReference.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hvsinger2
{
namespace
{

using testing_dsp::MaxRelativeError;
using testing_dsp::RandomFrames;

TEST(FastFourierTransform, MatchesTheReferenceOnRandomFrames)
{
    RandomFrames random(11);
    for (int frame = 0; frame < 1000; ++frame)
    {
        const size_t length = size_t{1} << random.Index(3, 11); // the reference refuses lengths below 8
        FastFourierTransform fft(length);
        ASSERT_TRUE(fft.IsValid());

        std::vector<double> re = random.Values(length, -10.0, 10.0), im = random.Values(length, -10.0, 10.0);
        std::vector<double> refRe = re, refIm = im;
        std::vector<double> ourRe = re, ourIm = im;
        sptk_reference::Fft(refRe, refIm);
        ASSERT_TRUE(fft.Forward(ourRe.data(), ourIm.data()));
        EXPECT_LT(MaxRelativeError(ourRe, refRe), 1e-11) << length;
        EXPECT_LT(MaxRelativeError(ourIm, refIm), 1e-11) << length;

        // The inverse runs on the spectra that the forward pass left in the buffers. Comparing
        // with re as well shows that the two passes together have unit gain, a property the
        // reference comparison alone would not state.
        sptk_reference::Ifft(refRe, refIm);
        ASSERT_TRUE(fft.Inverse(ourRe.data(), ourIm.data()));
        EXPECT_LT(MaxRelativeError(ourRe, refRe), 1e-11) << length;
        EXPECT_LT(MaxRelativeError(ourRe, re), 1e-11) << length;

        // Real input shorter than the length is zero-padded.
        const size_t count = random.Index(1, length);
        std::vector<double> real = random.Values(count, -1.0, 1.0);
        std::vector<double> padded = real;
        // The wrapper takes the transform length from the vector's size, so the reference needs
        // its zeros written out: 5 values at length 8 get 3 zeros. ForwardReal is given only the
        // count.
        padded.resize(length, 0.0);
        std::vector<double> padIm;
        sptk_reference::Fftr(padded, padIm);
        std::vector<double> outRe(length), outIm(length);
        ASSERT_TRUE(fft.ForwardReal(real.data(), count, outRe.data(), outIm.data()));
        EXPECT_LT(MaxRelativeError(outRe, padded), 1e-11) << length;
        EXPECT_LT(MaxRelativeError(outIm, padIm), 1e-11) << length;
    }
}

TEST(FastFourierTransform, RefusesLengthsThatAreNotPowersOfTwo)
{
    for (size_t length : {0, 1, 3, 6, 100, 255})
    {
        FastFourierTransform fft(length);
        EXPECT_FALSE(fft.IsValid()) << length;
        // Eight values are fewer than some of the lengths tried, such as 100, so a refusal has to
        // come before any element is touched.
        double re[8] = {}, im[8] = {};
        EXPECT_FALSE(fft.Forward(re, im)) << length;
        EXPECT_FALSE(fft.Inverse(re, im)) << length;
    }
    FastFourierTransform fft(8);
    double re[8] = {}, im[8] = {};
    // Nine input values do not fit a length of 8, and re holds only 8, so the count must be
    // checked before reading.
    EXPECT_FALSE(fft.ForwardReal(re, 9, re, im));

    // Length 2 is below what the reference accepts, so the expected values are worked by hand: 1 +
    // 2 = 3 and 1 - 2 = -1. Both are exact in a double, hence EXPECT_EQ.
    FastFourierTransform two(2);
    double x[2] = {1.0, 2.0}, y[2] = {0.0, 0.0};
    ASSERT_TRUE(two.Forward(x, y));
    EXPECT_EQ(x[0], 3.0);
    EXPECT_EQ(x[1], -1.0);
}

TEST(FrequencyTransform, MatchesTheReferenceOnRandomFrames)
{
    RandomFrames random(12);
    for (int frame = 0; frame < 1000; ++frame)
    {
        const size_t inputOrder = random.Index(0, 128);
        const size_t outputOrder = random.Index(0, 64);
        // A random draw would hardly ever give exactly 0, so every tenth frame forces it. With no
        // warping the transform only truncates the cepstrum or pads it with zeros.
        const double alpha = frame % 10 == 0 ? 0.0 : random.Uniform(-0.95, 0.95);
        const std::vector<double> c = random.DecayingCepstrum(inputOrder, -5.0, 5.0, 2.0);

        FrequencyTransform transform(inputOrder, outputOrder, alpha);
        ASSERT_TRUE(transform.IsValid());
        std::vector<double> ours(outputOrder + 1);
        ASSERT_TRUE(transform.Run(c.data(), ours.data()));
        EXPECT_LT(MaxRelativeError(ours, sptk_reference::Freqt(c, static_cast<int>(outputOrder), alpha)), 1e-12)
            << inputOrder << " " << outputOrder << " " << alpha;
    }
}

TEST(FrequencyTransform, WarpsInPlaceAndUndoesItself)
{
    RandomFrames random(13);
    const std::vector<double> c = random.DecayingCepstrum(24, -1.0, 1.0, 0.5);
    std::vector<double> buffer = c;
    // Warping reads 25 coefficients and writes 513 to the same place, so the buffer must have the
    // larger size beforehand. The high intermediate order keeps the truncation error small enough
    // for the way back to meet 1e-9.
    buffer.resize(513, 0.0);
    FrequencyTransform warp(24, 512, 0.42), unwarp(512, 24, -0.42);
    ASSERT_TRUE(warp.Run(buffer.data(), buffer.data()));
    ASSERT_TRUE(unwarp.Run(buffer.data(), buffer.data()));
    buffer.resize(25);
    EXPECT_LT(MaxRelativeError(buffer, c), 1e-9);

    // The warping factor must lie strictly between -1 and 1. NaN needs its own case because every
    // ordered comparison with it is false.
    EXPECT_FALSE(FrequencyTransform(4, 4, 1.0).IsValid());
    EXPECT_FALSE(FrequencyTransform(4, 4, -1.0).IsValid());
    EXPECT_FALSE(FrequencyTransform(4, 4, std::nan("")).IsValid());
    std::vector<double> out(5);
    EXPECT_FALSE(FrequencyTransform(4, 4, 1.2).Run(c.data(), out.data()));
}

// Dense (T + H) a for checking a solution.
std::vector<double> Apply(const std::vector<double>& t, const std::vector<double>& h, const std::vector<double>& a)
{
    const size_t n = a.size();
    std::vector<double> y(n, 0.0);
    for (size_t i = 0; i < n; ++i)
    {
        for (size_t j = 0; j < n; ++j)
        {
            // T depends on |i - j| and H on i + j, so t needs n values and h needs 2n - 1. For n =
            // 3, row 2 and column 0 use t[2] + h[2]. Choosing the order of the subtraction keeps
            // the unsigned index from wrapping.
            y[i] += (t[i > j ? i - j : j - i] + h[i + j]) * a[j];
        }
    }
    return y;
}

TEST(ToeplitzPlusHankelSolver, MatchesTheReferenceOnRandomSystems)
{
    RandomFrames random(14);
    for (int frame = 0; frame < 1000; ++frame)
    {
        const size_t n = random.Index(1, 40);
        // Diagonally dominant, so that every leading block is well conditioned.
        std::vector<double> t = random.Values(n, -0.5, 0.5);
        // For n = 10 the other entries in a row add up to at most 9 in magnitude, while the
        // diagonal is at least 39.5.
        t[0] = static_cast<double>(4 * n) + random.Uniform(0.0, 2.0);
        const std::vector<double> h = random.Values(2 * n - 1, -0.5, 0.5);
        const std::vector<double> b = random.Values(n, -3.0, 3.0);

        ToeplitzPlusHankelSolver solver(n);
        std::vector<double> ours(n), reference;
        ASSERT_TRUE(solver.Solve(t.data(), h.data(), b.data(), ours.data())) << n;
        ASSERT_TRUE(sptk_reference::Theq(t, h, b, reference));
        EXPECT_LT(MaxRelativeError(ours, reference), 1e-12) << n;
        // The residual check does not depend on the reference, so an error shared by both solvers
        // would still show.
        EXPECT_LT(MaxRelativeError(Apply(t, h, ours), b), 1e-10) << n;
    }
}

TEST(ToeplitzPlusHankelSolver, ReportsASingularSystem)
{
    ToeplitzPlusHankelSolver solver(3);
    const double zeros[5] = {};
    const double b[3] = {1.0, 2.0, 3.0};
    double a[3];
    EXPECT_FALSE(solver.Solve(zeros, zeros, b, a));
    // A NaN pivot is not caught by a test such as "magnitude below a limit", so it is tried
    // separately from the zero pivot.
    const double nan[5] = {std::nan(""), 0, 0, 0, 0};
    EXPECT_FALSE(solver.Solve(nan, zeros, b, a));
    EXPECT_FALSE(ToeplitzPlusHankelSolver(0).Solve(zeros, zeros, b, a));
}

} // namespace
} // namespace hvsinger2

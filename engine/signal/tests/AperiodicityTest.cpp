/*
 * Checks three stages that alter aperiodicity or cepstrum frames: a shift of a column range, a
 * conversion from cepstral coefficients to bands, and the suppression of a strong first harmonic.
 * Each stage reads from FrameSource objects filled with known rows, and its output is compared
 * with values worked out by hand or by a formula written in the test. The sources can also be told
 * to end early or to refuse a seek or an open, which is how the error messages are reached.
 */
#include "engine/foundation/Stream.h"
#include "engine/signal/BapParameterShifter.h"
#include "engine/signal/FirstHarmonicSuppressor.h"
#include "engine/signal/McepBapConverter.h"
#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/SeekPosition.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/StageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace hvsinger2
{
namespace
{

using test::FrameSource;
using test::MessageOf;
using test::Rows;
using test::TestLabels;
using Frames = std::vector<std::vector<double>>;

// Returns just the rows the stage reports as read, so a short read shows up as fewer rows.
Frames Read(IRandomAccessParameter<double>& stage, uint64_t count, uint64_t width)
{
    GeneratedParameters<double> out(count, width);
    return Rows(out, stage.Read(count, out));
}

// Turns a list into frames of one value, the shape of the shift, log F0 and alpha sources.
Frames Column(const std::vector<double>& values)
{
    Frames frames;
    for (double v : values)
        frames.push_back({v});
    return frames;
}

// ---- Aperiodicity shift ---------------------------------------------------------------------

TEST(BapParameterShifter, ShiftsTheRangeWithinTheLimits)
{
    FrameSource aperiodicity(Frames{{0.9, 0.9, 0.2, 0.5}, {0.9, 0.9, 0.2, 0.5}});
    FrameSource shift(Column({0.3, -0.5}));
    BapParameterShifter shifter(&aperiodicity, &shift);
    // The end of the range is exclusive, so 3 to 3 is empty and refused.
    EXPECT_FALSE(shifter.SetRange(3, 3));
    ASSERT_TRUE(shifter.SetRange(1, 3));
    shifter.SetLimits(0.0, 1.0);
    ASSERT_TRUE(shifter.Open(TestLabels::OfSize(1)));
    // Columns 1 and 2 move. In the first row 0.9 + 0.3 is held at 1.0 and 0.2 becomes 0.5; in the
    // second 0.9 - 0.5 gives 0.4 and 0.2 - 0.5 is held at 0.0.
    EXPECT_EQ(Read(shifter, 2, 4), (Frames{{0.9, 1.0, 0.5, 0.5}, {0.9, 0.4, 0.0, 0.5}}));

    // A range beyond the row shifts what exists.
    ASSERT_TRUE(shifter.SetRange(2, 100));
    shifter.Seek(0, FROM_BEGIN);
    // Starting at column 2, both remaining values take the shift of 0.3: 0.2 becomes 0.5 and 0.5
    // becomes 0.8.
    EXPECT_EQ(Read(shifter, 1, 4), (Frames{{0.9, 0.9, 0.5, 0.8}}));
}

TEST(BapParameterShifter, AShortShiftSourceCutsTheReadAndRealignsTheAperiodicity)
{
    // The generated rows hold 100 times the frame number plus the column, so row 2 is 200, 201 and
    // a shift of 3 makes it 203, 204.
    FrameSource aperiodicity(5, 2);
    FrameSource shift(Column({1, 2, 3}));
    BapParameterShifter shifter(&aperiodicity, &shift);
    ASSERT_TRUE(shifter.Open(TestLabels::OfSize(1)));
    const Frames out = Read(shifter, 5, 2);
    EXPECT_EQ(out, (Frames{{1, 2}, {102, 103}, {203, 204}}));
    // The aperiodicity source has five frames but the position follows the three that were
    // returned.
    EXPECT_EQ(shifter.GetPosition(), 3);

    // The shift source can no longer reach frame 2 while the aperiodicity source can, and the
    // stage reports the disagreement.
    shift.SetSeekLimit(1);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { shifter.Seek(2, FROM_BEGIN); }),
              "Failed to seek. BAP parameter shfiter gets different shift results.");

    aperiodicity.SetOpenResult(false);
    EXPECT_FALSE(shifter.Open(TestLabels::OfSize(1)));
}

// ---- Cepstral aperiodicity to bands ---------------------------------------------------------

constexpr double kWeights[11] = {0.025, 0.05, 0.075, 0.1, 0.125, 0.15, 0.2, 0.2, 0.2, 0.2, 0.2};

// An output row is the leading value, eleven bands, eleven weighted values and the two trailing
// values, 25 in all. With zero coefficients activation 2 gives 0.5 * tanh(0) + 0.5 = 0.5, and the
// weighted values are the largest band times the weights.
TEST(McepBapConverter, ZeroCoefficientsGiveOneHalfAndTheValuesAroundMove)
{
    // One leading value, three coefficients, two trailing values.
    FrameSource source(Frames{{7, 0, 0, 0, 8, 9}});
    McepBapConverter converter(&source, 2, 3, 1);
    ASSERT_TRUE(converter.Open(TestLabels::OfSize(1)));
    const Frames out = Read(converter, 1, 25);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0][0], 7.0);
    for (int i = 0; i < 11; ++i)
    {
        EXPECT_EQ(out[0][1 + i], 0.5);
        EXPECT_EQ(out[0][12 + i], 0.5 * kWeights[i]);
    }
    EXPECT_EQ(out[0][23], 8.0);
    EXPECT_EQ(out[0][24], 9.0);

    // 22 values would hold the bands but not the three values around them, so the width is
    // refused.
    GeneratedParameters<double> narrow(1, 22);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { converter.Read(1, narrow); }),
              "McepBapConverter::Read() Dimension of parameter is wrong.");
}

TEST(McepBapConverter, ActivationsAreLimitedAndTheMaximumScalesTheSecondHalf)
{
    struct Case
    {
        int activation;
        double band;
    };
    // With one coefficient every basis entry is 1: each band is the activation of the coefficient.
    const double c = -1.0;
    // For c = -1 the bands are about 0.368, 0.632, 0.269 and 0.731. Activation 7 gives 0.000001,
    // which is also the lower limit on a band.
    const Case cases[] = {{0, std::exp(c)},
                          {1, 1 - std::exp(c)},
                          {2, 0.5 * std::tanh(0.5 * c) + 0.5},
                          {3, 0.5 * std::tanh(-0.5 * c) + 0.5},
                          {7, 0.000001}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.activation);
        FrameSource source(Frames{{c}});
        McepBapConverter converter(&source, k.activation, 1, 0);
        ASSERT_TRUE(converter.Open(TestLabels::OfSize(1)));
        const Frames out = Read(converter, 1, 22);
        ASSERT_EQ(out.size(), 1u);
        for (int i = 0; i < 11; ++i)
        {
            EXPECT_DOUBLE_EQ(out[0][i], k.band);
            EXPECT_DOUBLE_EQ(out[0][11 + i], k.band * kWeights[i]);
        }
    }

    // The second coefficient goes through the warped cosine of each band's centre frequency.
    FrameSource source(Frames{{0.0, 0.5}});
    // The first coefficient is zero, so the band depends on the second alone, as exp(0.5 * cos(w))
    // with w the warped frequency.
    McepBapConverter converter(&source, 0, 2, 0);
    ASSERT_TRUE(converter.Open(TestLabels::OfSize(1)));
    const Frames out = Read(converter, 1, 22);
    const double centres[11] = {1000, 2000, 3000, 4000, 5000, 6000, 8000, 10000, 12000, 16000, 24000};
    double largest = 0;
    for (int i = 0; i < 11; ++i)
    {
        const double x = centres[i] * std::numbers::pi / 24000;
        // At 1000 Hz the cosine is positive and the exponential passes 1, so the upper limit
        // 0.999999 applies. At 24000 Hz the cosine is -1 and the band is exp(-0.5), about 0.607.
        const double expected = std::clamp(
            std::exp(0.5 * std::cos(x + 2 * std::atan(0.55 * std::sin(x) / (1 - 0.55 * std::cos(x))))), 1e-6, 0.999999);
        EXPECT_NEAR(out[0][i], expected, 1e-12) << i;
        largest = std::max(largest, expected);
    }
    // The last of the second eleven values uses the largest of all bands, not the band in the same
    // place.
    EXPECT_NEAR(out[0][21], largest * 0.2, 1e-12);
}

// ---- First harmonic -------------------------------------------------------------------------

constexpr uint64_t kOrder = 16;
// The all-pass constant that bends the frequency axis; the fixture's alpha source gives the same
// value to the stage, so that the reference matches.
constexpr double kAlpha = 0.42;

// The suppression of one frame written straight from its definition.
std::vector<double> ReferenceSuppression(std::vector<double> c, double logF0, double factor, double thresholdDb,
                                         double marginDb, double* excessOut = nullptr)
{
    const double nyquist = 24000;
    const double omega = std::exp(logF0) * std::numbers::pi / nyquist;
    // Maps a plain angular frequency to the warped axis of the cepstrum. For 300 Hz, 0.0393
    // radians become about 0.096.
    auto warp = [](double w) { return w + 2 * std::atan(kAlpha * std::sin(w) / (1 - kAlpha * std::cos(w))); };
    const double w1 = warp(omega);
    const double w2 = warp(2 * omega);
    double a1 = 0;
    double a2 = 0;
    // Sums the cepstrum's cosine series at the first and second harmonics, which gives the log
    // amplitude at each.
    for (size_t k = 0; k < c.size(); ++k)
    {
        a1 += std::cos(k * w1) * c[k];
        a2 += std::cos(k * w2) * c[k];
    }
    // Converts decibels to nepers, the unit of the cepstrum: 10 dB is about 1.151 and 15 dB about
    // 1.727.
    const double threshold = thresholdDb * std::log(10.0) / 20;
    const double margin = marginDb * std::log(10.0) / 20;
    const double d = a1 - a2 - threshold;
    if (excessOut != nullptr)
        *excessOut = d;
    if (d <= 0)
        return c;
    // The correction grows in proportion to the excess until the margin is reached and is full
    // from there on. With a margin of 0 the division is not reached, as d is above 0 here.
    double s = (1 - factor) * (d < margin ? d / margin : 1.0);
    s = s * -2 * a1 * w1 / std::numbers::pi;
    // Stops where k * w1 would pass pi, half a cycle of the cosine. At 300 Hz that limit is 33, so
    // all 16 coefficients change.
    const size_t last = std::min<size_t>(size_t(std::floor(std::numbers::pi / w1)) + 1, c.size());
    for (size_t k = 0; k < last; ++k)
        c[k] += s * (k == 0 ? 0.5 : std::cos(k * w1));
    return c;
}

// A spectrum peaking at the first harmonic of 300 Hz; the first harmonic stands about 0.29 x height
// nepers above the second.
std::vector<double> PeakAtFirstHarmonic(double height)
{
    const double omega = 300 * std::numbers::pi / 24000;
    const double w1 = omega + 2 * std::atan(kAlpha * std::sin(omega) / (1 - kAlpha * std::cos(omega)));
    std::vector<double> c(kOrder);
    for (uint64_t k = 1; k < kOrder; ++k)
        c[k] = height * std::cos(k * w1) / double(kOrder);
    return c;
}

// Bundles the stage with its three sources. The suppressor is declared last because it is built
// from the addresses of the sources, and members are constructed in order of declaration.
struct SuppressorFixture
{
    FrameSource cepstrum;
    FrameSource logF0;
    FrameSource alpha;
    FirstHarmonicSuppressor suppressor;

    // The alpha source has as many frames as the log F0 source unless told.
    SuppressorFixture(Frames frames, const std::vector<double>& logF0s, size_t alphaFrames = SIZE_MAX)
        : cepstrum(std::move(frames)), logF0(Column(logF0s)),
          alpha(Column(std::vector<double>(std::min(alphaFrames, logF0s.size()), kAlpha))),
          suppressor(&cepstrum, &logF0, &alpha, kOrder, 48000)
    {
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // open is recorded and the test goes on.
        EXPECT_TRUE(suppressor.Open(TestLabels::OfSize(1)));
    }
};

TEST(FirstHarmonicSuppressor, RemovesTheExcessInProportionBelowTheMarginAndInFullAbove)
{
    const double f0 = std::log(300.0);
    // Height 6 puts the first harmonic about 1.74 nepers above the second, some 0.6 over the
    // threshold and inside the margin of 1.727. Height 20 gives about 5.8, well past it.
    const Frames frames = {PeakAtFirstHarmonic(6), PeakAtFirstHarmonic(20)};
    SuppressorFixture f(frames, {f0, f0});
    f.suppressor.SetFactor(0.25);
    f.suppressor.SetThreshold(10);
    f.suppressor.SetMargin(15);
    const Frames out = Read(f.suppressor, 2, kOrder);
    ASSERT_EQ(out.size(), 2u);
    const double margin = 15 * std::log(10.0) / 20;
    for (size_t i = 0; i < 2; ++i)
    {
        double excess = 0;
        const std::vector<double> expected = ReferenceSuppression(frames[i], f0, 0.25, 10, 15, &excess);
        // Confirms that the reference itself changes the frames; without an excess the comparison
        // would hold for a stage that does nothing.
        EXPECT_GT(excess, 0.0);
        // The first frame has to test the proportional part and the second the full one.
        EXPECT_EQ(excess < margin, i == 0);
        for (uint64_t k = 0; k < kOrder; ++k)
            EXPECT_NEAR(out[i][k], expected[k], 1e-9) << "frame " << i << " coefficient " << k;
        EXPECT_NE(out[i], frames[i]);
    }
}

TEST(FirstHarmonicSuppressor, LeavesFramesWithoutAnExcessUnchanged)
{
    // Unvoiced, above the Nyquist frequency, a flat spectrum, a peak below the threshold.
    std::vector<double> flat(kOrder, 0.0);
    flat[0] = 0.3;
    const Frames frames = {PeakAtFirstHarmonic(20), PeakAtFirstHarmonic(20), flat, PeakAtFirstHarmonic(2)};
    // A log F0 of -1e10 stands for an unvoiced frame, and 30000 Hz lies above the Nyquist
    // frequency of 24000. The flat spectrum has equal harmonics, and height 2 leaves a difference
    // of about 0.58.
    SuppressorFixture f(frames, {-1e10, std::log(30000.0), std::log(300.0), std::log(300.0)});
    // Factor 0 is the strongest suppression, so unchanged frames cannot be due to a mild setting.
    f.suppressor.SetFactor(0);
    EXPECT_EQ(Read(f.suppressor, 4, kOrder), frames);

    // Factor 1.0: nothing is read from the other two sources.
    SuppressorFixture neutral(frames, {0, 0, 0, 0});
    // The factor has not been set here, so this also checks that the default leaves the stage
    // neutral.
    EXPECT_EQ(Read(neutral.suppressor, 4, kOrder), frames);
    EXPECT_TRUE(neutral.logF0.TakeNonEmptyReads().empty());
    EXPECT_TRUE(neutral.alpha.TakeNonEmptyReads().empty());
}

TEST(FirstHarmonicSuppressor, SettingsAndSourceFailures)
{
    const Frames frames = {PeakAtFirstHarmonic(1), PeakAtFirstHarmonic(1)};
    // Two cepstrum frames meet a single log F0 frame.
    SuppressorFixture shortLogF0(frames, {5.0}, 2);
    FirstHarmonicSuppressor& suppressor = shortLogF0.suppressor;
    suppressor.SetFactor(2);
    // Values above 1 are held at 1.
    EXPECT_EQ(suppressor.GetFactor(), 1.0);
    suppressor.SetThreshold(25);
    // The threshold is set in decibels but returned in nepers: 25 * ln(10) / 20.
    EXPECT_DOUBLE_EQ(suppressor.GetThreshold(), 2.8782313662425576);
    suppressor.SetMargin(-4);
    EXPECT_EQ(suppressor.GetMargin(), 0.0);

    // A factor below 1 is needed for the stage to read its log F0 and alpha sources at all.
    suppressor.SetFactor(0.5);
    EXPECT_EQ(MessageOf<StreamException>([&] { Read(suppressor, 2, kOrder); }),
              "Failed to suppress first harmonic. Failed to read lf0.");
    suppressor.Seek(1, FROM_BEGIN);
    // The limit is set after the stage has moved to frame 1, so the error comes from the read,
    // when the log F0 source is asked to follow.
    shortLogF0.logF0.SetSeekLimit(0);
    EXPECT_EQ(MessageOf<StreamException>([&] { Read(suppressor, 1, kOrder); }), "Failed to seek lf0 generator.");

    // Log F0 is complete this time, so the failure is the alpha source's, which has one frame of
    // two.
    SuppressorFixture shortAlpha(frames, {5.0, 5.0}, 1);
    shortAlpha.suppressor.SetFactor(0.5);
    EXPECT_EQ(MessageOf<StreamException>([&] { Read(shortAlpha.suppressor, 2, kOrder); }),
              "Failed to suppress first harmonic. Failed to read alpha.");
    shortAlpha.suppressor.Seek(1, FROM_BEGIN);
    shortAlpha.alpha.SetSeekLimit(0);
    EXPECT_EQ(MessageOf<StreamException>([&] { Read(shortAlpha.suppressor, 1, kOrder); }),
              "Failed to seek alpha generator.");
}

} // namespace
} // namespace hvsinger2

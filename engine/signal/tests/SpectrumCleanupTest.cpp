/*
 * Checks the stages that clean up spectrum and voicing parameters, along with the side buffer that
 * presents three blocks as one sequence. Known frames go into a fake source, a stage is opened on
 * it, and the frames read back are compared with a slow independent calculation, a table or the
 * untouched input. Several tests read the same span again in pieces or from the middle, because a
 * frame's value must not depend on where reading began. Others pin down what happens to frames of
 * the wrong length, at the end of the data and after a failed seek.
 */
#include "engine/dsp/MlsaStabilityCheck.h"
#include "engine/signal/MlsaCheck.h"
#include "engine/signal/NoiseGate.h"
#include "engine/signal/ParametersWithSideBuffer.h"
#include "engine/signal/SpectrumChanger.h"
#include "engine/signal/VuvMedianFilter.h"
#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/SeekPosition.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/StageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <stdexcept>

namespace hvsinger2
{
namespace
{

using test::FixedTiming;
using test::FrameSource;
using test::MessageOf;
using test::PhonemeUtterance;
using test::Rows;
using test::TestLabels;
using Frames = std::vector<std::vector<double>>;

// The fixed seed makes a run repeatable. Values are drawn frame by frame, so changing the width
// also changes the later frames.
Frames RandomFrames(size_t count, size_t width, double scale, unsigned seed)
{
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> value(-scale, scale);
    Frames frames(count, std::vector<double>(width));
    for (auto& frame : frames)
        for (double& v : frame)
            v = value(engine);
    return frames;
}

// Makes a single Read at the stage's current position and returns just the frames delivered, so a
// short read shows up as a shorter result. The caller chooses the width, which lets tests offer a
// wrong one.
Frames ReadAll(IRandomAccessParameter<double>& stage, uint64_t count, uint64_t width, uint64_t* delivered = nullptr)
{
    GeneratedParameters<double> out(count, width);
    const uint64_t n = stage.Read(count, out);
    if (delivered != nullptr)
        *delivered = n;
    return Rows(out, n);
}

// ---- Spectrum changer ------------------------------------------------------------------------

// The transform written out entry by entry, independently of the changer's own arithmetic: the
// cepstrum to 2048 warped bins, the averaging matrix A and the step matrix S applied as full
// matrices, and back to D coefficients.
class ReferenceSpectrumChange
{
public:
    // Prepares the band layout once so that Apply can serve many frames. With zero steps the edge
    // and band tables stay empty, and S must not be called.
    ReferenceSpectrumChange(uint64_t d, double fs, uint64_t steps, bool logSteps, double rate)
        : d_(d), steps_(steps), x_(std::clamp(rate, 0.0, 1.0))
    {
        // Averaging begins at the bin nearest 500 Hz; bins below it are kept as they are.
        c_ = Nearest(500.0, fs);
        if (steps > 0)
        {
            edges_.push_back(Nearest(100.0, fs));
            for (uint64_t i = 1; i < steps; ++i)
            {
                const double span = fs / 2 - 100.0;
                // The offset above 100 Hz of edge i. At 48000 Hz with 6 steps the span is 23900,
                // so the first offset is about 3983 Hz when linear and 23900^(1/6), about 5.4 Hz,
                // when logarithmic.
                const double g = logSteps ? std::exp(std::log(span) * double(i) / double(steps)) : i * span / steps;
                uint64_t e = Nearest(100.0 + g, fs);
                // Keeps the edges strictly increasing, so no band is empty and no width is zero.
                // With 600 logarithmic steps at 48000 Hz, the edges near 101.02 and 101.03 Hz both
                // round to bin 30, and the second moves to 31.
                while (e <= edges_.back())
                    ++e;
                edges_.push_back(e);
            }
            bandOf_.assign(kBins, -1);
            for (size_t b = 0; b < edges_.size(); ++b)
            {
                // A band ends where the next one begins, and the last runs to the top bin.
                const uint64_t end = b + 1 < edges_.size() ? edges_[b + 1] : kBins;
                bandWidth_.push_back(end - edges_[b]);
                for (uint64_t j = edges_[b]; j < end; ++j)
                    bandOf_[j] = int(b);
            }
        }
    }

    // The order is fixed: cosine sum to bins, averaging towards the mean, then the steps, then
    // back. Averaging first means the steps are taken from the already flattened bins.
    std::vector<double> Apply(const std::vector<double>& cepstrum) const
    {
        std::vector<double> bins(kBins);
        for (uint64_t j = 0; j < kBins; ++j)
        {
            bins[j] = cepstrum[0];
            // The factor 2 stands for the mirrored half of an even sequence of 4096 points, so
            // coefficients 1 and up count twice and coefficient 0 once.
            for (uint64_t m = 1; m < d_; ++m)
                bins[j] += 2.0 * cepstrum[m] * std::cos(2.0 * std::numbers::pi * double(j * m) / 4096.0);
        }
        // At rate 1 the averaging matrix is the identity, so leaving it out changes nothing and
        // saves a full matrix product.
        if (x_ != 1.0)
            bins = Multiply([this](uint64_t j, uint64_t k) { return A(j, k); }, bins);
        if (steps_ > 0)
            bins = Multiply([this](uint64_t j, uint64_t k) { return S(j, k); }, bins);
        std::vector<double> result(d_);
        for (uint64_t m = 0; m < d_; ++m)
        {
            // Bin 0 has no mirror image and counts once; the others count twice. The sum stops at
            // bin 2047, so the point at index 2048 adds nothing.
            double sum = bins[0];
            for (uint64_t j = 1; j < kBins; ++j)
                sum += 2.0 * bins[j] * std::cos(2.0 * std::numbers::pi * double(j * m) / 4096.0);
            result[m] = sum / 4096.0;
        }
        return result;
    }

private:
    static constexpr uint64_t kBins = 2048;

    // Maps a frequency to the nearest of 2048 bins on a warped axis. The constants fit a
    // first-order all-pass with 0.55: 1 - 0.3025, 1 + 0.3025 and 2 x 0.55. At 48000 Hz, 500 Hz
    // gives an angle of about 0.2246 and bin 146, where an even axis would give 43.
    static uint64_t Nearest(double f, double fs)
    {
        const double w = 2.0 * std::numbers::pi * f / fs;
        double beta = std::atan(0.6975 * std::sin(w) / (1.3025 * std::cos(w) - 1.1));
        // The arctangent turns negative once the denominator does, at 48000 Hz from about 4.3 kHz.
        // Adding pi keeps the angle rising from 0 to pi.
        if (beta < 0)
            beta += std::numbers::pi;
        return static_cast<uint64_t>(std::floor(beta * 2048.0 / std::numbers::pi + 0.5));
    }

    // Evaluates over four million entries for each product, which is why the comparison test uses
    // one frame per case.
    template <typename Entry>
    static std::vector<double> Multiply(Entry entry, const std::vector<double>& v)
    {
        std::vector<double> result(kBins, 0.0);
        for (uint64_t j = 0; j < kBins; ++j)
            for (uint64_t k = 0; k < kBins; ++k)
                result[j] += entry(j, k) * v[k];
        return result;
    }

    // Row j of the averaging matrix. From c_ upwards a bin becomes x_ times itself plus 1 - x_
    // times the mean of the bins from c_ to the top: rate 0.4 keeps 0.4 of the bin and takes 0.6
    // of the mean.
    double A(uint64_t j, uint64_t k) const
    {
        if (j < c_)
            return j == k ? 1.0 : 0.0;
        return (k >= c_ ? (1.0 - x_) / double(kBins - c_) : 0.0) + (j == k ? x_ : 0.0);
    }

    // S[j][k]: 1 / width when j and k lie in one band, identity below the first band.
    double S(uint64_t j, uint64_t k) const
    {
        // This must come first: below the first band bandOf_ is -1, which cannot index bandWidth_.
        if (j < edges_[0])
            return j == k ? 1.0 : 0.0;
        return bandOf_[j] == bandOf_[k] ? 1.0 / double(bandWidth_[bandOf_[j]]) : 0.0;
    }

    uint64_t d_;
    uint64_t steps_;
    double x_;
    uint64_t c_ = 0;
    std::vector<uint64_t> edges_;
    // Band number of a bin, or -1 below the first edge. That -1 matches no band, so those bins
    // never enter a band's mean.
    std::vector<int> bandOf_;
    std::vector<uint64_t> bandWidth_;
};

TEST(SpectrumChanger, DefaultSettingsPassEveryFrameThroughBitForBit)
{
    const Frames frames = RandomFrames(4, 7, 3.0, 1);
    FrameSource source(frames);
    SpectrumChanger changer(&source, 60, 48000, 0, true, 1.0);
    // With no steps and rate 1 there is nothing to apply, and the empty matrix marks this.
    EXPECT_EQ(changer.GetTransform().GetRows(), 0u);
    ASSERT_TRUE(changer.Open(TestLabels::OfSize(1)));
    // Even frames of another length than D: nothing is changed.
    const Frames out = ReadAll(changer, 4, 7);
    ASSERT_EQ(out.size(), frames.size());
    // Compares bytes and not values, so even a changed sign of zero would be noticed.
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(std::memcmp(out[i].data(), frames[i].data(), 7 * sizeof(double)), 0);
}

TEST(SpectrumChanger, TransformEqualsTheFullBinMatrices)
{
    struct Case
    {
        uint64_t steps;
        bool logSteps;
        double rate;
    };
    // In turn: averaging alone with every bin from 500 Hz up replaced by the mean, one single band
    // from 100 Hz up, both effects together, and linear steps alone.
    const Case cases[] = {{0, true, 0.0}, {1, true, 1.0}, {6, true, 0.4}, {6, false, 1.0}};
    const uint64_t d = 12;
    const Frames frames = RandomFrames(1, d, 0.5, 2);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "steps " << c.steps << " log " << c.logSteps << " rate " << c.rate);
        FrameSource source(frames);
        SpectrumChanger changer(&source, d, 48000, c.steps, c.logSteps, c.rate);
        ASSERT_TRUE(changer.Open(TestLabels::OfSize(1)));
        const Frames out = ReadAll(changer, 1, d);
        const ReferenceSpectrumChange reference(d, 48000, c.steps, c.logSteps, c.rate);
        ASSERT_EQ(out.size(), 1u);
        for (size_t i = 0; i < out.size(); ++i)
        {
            const std::vector<double> expected = reference.Apply(frames[i]);
            for (uint64_t m = 0; m < d; ++m)
                EXPECT_NEAR(out[i][m], expected[m], 1e-9) << "frame " << i << " coefficient " << m;
        }
    }
}

TEST(SpectrumChanger, AveragingRateIsClampedIntoZeroToOne)
{
    FrameSource source(1, 8);
    const SpectrumChanger below(&source, 8, 48000, 0, true, -0.5);
    const SpectrumChanger zero(&source, 8, 48000, 0, true, 0.0);
    // Three steps are needed here: at rate 1 without steps the transform is empty and would have
    // no entries to compare.
    const SpectrumChanger above(&source, 8, 48000, 3, true, 7.0);
    const SpectrumChanger one(&source, 8, 48000, 3, true, 1.0);
    for (uint64_t r = 0; r < 8; ++r)
        for (uint64_t c = 0; c < 8; ++c)
        {
            EXPECT_EQ(below.GetTransform()(r, c), zero.GetTransform()(r, c));
            EXPECT_EQ(above.GetTransform()(r, c), one.GetTransform()(r, c));
        }
}

TEST(SpectrumChanger, BandEdgesStartAt100HzAndStrictlyIncreaseBelowTheLastBin)
{
    const std::vector<uint64_t> logEdges = SpectrumChanger::BandEdges(48000, 4, true);
    const std::vector<uint64_t> linearEdges = SpectrumChanger::BandEdges(48000, 4, false);
    ASSERT_EQ(logEdges.size(), 4u);
    ASSERT_EQ(linearEdges.size(), 4u);
    EXPECT_EQ(logEdges[0], SpectrumChanger::NearestBin(100, 48000));
    EXPECT_EQ(logEdges[0], linearEdges[0]);
    EXPECT_NE(logEdges[1], linearEdges[1]);
    // The logarithmic second edge lies near 112 Hz, as the fourth root of 23900 is about 12.4. The
    // linear one lies at 6075 Hz.
    EXPECT_LT(logEdges[1], linearEdges[1]);

    // Many steps: the logarithmic edges near 100 Hz fall on one bin and are pushed apart; a step count
    // far beyond the bins stops at the last bin instead of reaching past it.
    for (uint64_t steps : {uint64_t{600}, uint64_t{1} << 40})
    {
        const std::vector<uint64_t> edges = SpectrumChanger::BandEdges(48000, steps, true);
        ASSERT_FALSE(edges.empty());
        EXPECT_EQ(edges[1], edges[0] + 1);
        for (size_t i = 1; i < edges.size(); ++i)
            ASSERT_GT(edges[i], edges[i - 1]);
        EXPECT_LT(edges.back(), SpectrumChanger::kBinCount);
    }
    // No band lies above half a rate of 200 Hz.
    EXPECT_TRUE(SpectrumChanger::BandEdges(200, 4, true).empty());
}

TEST(SpectrumChanger, RefusesLengthZeroAndIgnoresFramesOfAnotherLength)
{
    FrameSource source(3, 5);
    EXPECT_EQ(MessageOf<std::invalid_argument>([&] { SpectrumChanger(&source, 0, 48000, 2, true, 1.0); }),
              "SpectrumChanger() Vector length is zero.");
    SpectrumChanger changer(&source, 4, 48000, 2, true, 0.5);
    ASSERT_TRUE(changer.Open(TestLabels::OfSize(1)));
    // Starts at a count the read cannot return, so the zero checked below must have been written
    // by it.
    uint64_t delivered = 99;
    // The frames hold 5 values but the transform is made for 4, so nothing is delivered. This
    // differs from the default settings, which have no transform and accept any length.
    ReadAll(changer, 3, 5, &delivered);
    EXPECT_EQ(delivered, 0u);
}

// ---- Stability check ------------------------------------------------------------------------

TEST(MlsaCheck, ReplacesOnlyUnstableFramesByTheirCorrection)
{
    // A frame holds order + 1 values, coefficient 0 included.
    const uint64_t order = 9;
    Frames frames = {std::vector<double>(order + 1, 0.01), std::vector<double>(order + 1, 0.0)};
    frames[0][0] = 2.0;
    // Far beyond the threshold: unstable.
    frames[1][1] = 12.0;
    frames[1][2] = -8.0;
    FrameSource source(frames);
    MlsaCheck check(&source, order, 0.55);
    ASSERT_TRUE(check.Open(TestLabels::OfSize(1)));
    const Frames out = ReadAll(check, 2, order + 1);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], frames[0]);

    // The same check run directly supplies the expected correction. These settings have to match
    // the ones the stage uses internally, or the exact comparison below fails.
    MlsaStabilityCheck reference(order, 0.55, 6.0, false, 256, MlsaStabilityCheck::Modification::Scaling);
    std::vector<double> corrected(order + 1);
    bool stable = true;
    ASSERT_TRUE(reference.Run(frames[1].data(), order + 1, corrected.data(), stable, nullptr));
    ASSERT_FALSE(stable);
    EXPECT_EQ(out[1], corrected);
    // Makes sure the correction really altered the frame; otherwise a stage that does nothing
    // could pass.
    EXPECT_NE(out[1], frames[1]);
}

TEST(MlsaCheck, PassesFramesTheCheckCannotTakeUnchanged)
{
    Frames frames = {std::vector<double>(10, 0.0)};
    // Large enough that a check which did run would be expected to alter the frame.
    frames[0][1] = 12.0;
    // Another length than order + 1, and the all-pass constant of an empty list (NaN).
    FrameSource wrongLength(frames);
    MlsaCheck longerOrder(&wrongLength, 12, 0.55);
    FrameSource nanAlpha(frames);
    MlsaCheck invalid(&nanAlpha, 9, std::nan(""));
    for (MlsaCheck* check : {&longerOrder, &invalid})
    {
        ASSERT_TRUE(check->Open(TestLabels::OfSize(1)));
        EXPECT_EQ(ReadAll(*check, 1, 10), frames);
    }
}

// ---- Noise gate -----------------------------------------------------------------------------

// Phonemes of one state each, C0 from a table.
struct GateFixture
{
    // The gate is built from pointers to the source and the timing and from the utterance's
    // phoneme extractor, so it has to stay the last member: members are constructed in this order
    // and destroyed in reverse.
    PhonemeUtterance utterance;
    FixedTiming timing;
    FrameSource source;
    NoiseGate gate;

    // The C0 list should hold as many values as the lengths add up to, since the timing assigns
    // frames to phonemes by counting.
    GateFixture(const std::vector<std::string>& phonemes, const std::vector<uint32_t>& lengths, std::vector<double> c0,
                double threshold = 3.0)
        : utterance(phonemes), timing(OneStateEach(lengths)), source(Column(c0)),
          gate(&source, &timing, utterance.CurrentPhoneme(), threshold)
    {
        EXPECT_TRUE(gate.Open(utterance.Labels()));
    }

    static std::vector<std::vector<uint32_t>> OneStateEach(const std::vector<uint32_t>& lengths)
    {
        std::vector<std::vector<uint32_t>> states;
        for (uint32_t length : lengths)
            states.push_back({length});
        return states;
    }
    static Frames Column(const std::vector<double>& values)
    {
        Frames frames;
        for (double v : values)
            frames.push_back({v});
        return frames;
    }

    // Seeks before reading, so calls do not depend on one another. Fewer than count values come
    // back when the data ends first.
    std::vector<double> Read(uint64_t first, uint64_t count)
    {
        gate.Seek(static_cast<int32_t>(first), FROM_BEGIN);
        std::vector<double> values;
        for (const auto& frame : ReadAll(gate, count, 1))
            values.push_back(frame[0]);
        return values;
    }
};

TEST(NoiseGate, SilenceRampsFromBothSidesToTheFloor)
{
    // a (10), sil (50), b (10), C0 5.0 everywhere.
    GateFixture f({"a", "sil", "b"}, {10, 50, 10}, std::vector<double>(70, 5.0));
    const std::vector<double> whole = f.Read(0, 70);
    ASSERT_EQ(whole.size(), 70u);
    for (uint64_t frame = 0; frame < 70; ++frame)
    {
        double w = 1.0;
        if (frame >= 10 && frame < 60)
        {
            // Distance to the nearest open frame, 9 or 60. Frame 10 has distance 1 and weight
            // 0.95, frame 19 has 10 and 0.5, and from distance 20 the weight is 0. At frame 19
            // that gives 0.5 x 5 - 0.5 x 3 = 1. C0 is above the threshold throughout, so silence
            // is gated whatever its level.
            const uint64_t distance = std::min(frame - 9, 60 - frame);
            w = distance >= 20 ? 0.0 : double(20 - distance) / 20.0;
        }
        EXPECT_DOUBLE_EQ(whole[frame], w * 5.0 + (1.0 - w) * -3.0) << "frame " << frame;
    }
    EXPECT_DOUBLE_EQ(whole[10], 0.95 * 5.0 - 0.05 * 3.0);
    EXPECT_EQ(whole[35], -3.0);

    // Any other way of reading gives the same values.
    std::vector<double> pieces;
    // Frame-by-frame reading is the hardest case: the gate has to look up to 20 frames to either
    // side of a single requested frame to find its weight.
    for (uint64_t frame = 0; frame < 70; ++frame)
        pieces.push_back(f.Read(frame, 1).at(0));
    EXPECT_EQ(pieces, whole);
    // The spans lie on the floor, inside the opening ramp, from the silence to the end of the
    // data, and across frame 29, where the floor is reached.
    for (auto [first, count] : {std::pair<uint64_t, uint64_t>{35, 10}, {12, 3}, {50, 20}, {28, 5}})
        EXPECT_EQ(f.Read(first, count), std::vector<double>(whole.begin() + first, whole.begin() + first + count))
            << "from " << first;
}

TEST(NoiseGate, PausesAreGatedOnlyBelowTheThreshold)
{
    // C0 exactly at the threshold keeps its weight; 2.9 is gated and ramped from its neighbours.
    GateFixture f({"a", "pau", "b"}, {3, 4, 3}, {5, 5, 5, 3.0, 2.9, 3.0, 4.0, 5, 5, 5});
    const std::vector<double> out = f.Read(0, 10);
    ASSERT_EQ(out.size(), 10u);
    EXPECT_EQ(out[3], 3.0);
    // Both neighbours are open, so the distance is 1 on either side and the result is 2.755 - 0.15
    // = 2.605.
    EXPECT_DOUBLE_EQ(out[4], 0.95 * 2.9 - 0.05 * 3.0);
    EXPECT_EQ(out[5], 3.0);
    EXPECT_EQ(out[6], 4.0);
}

TEST(NoiseGate, LeadingSilenceRampsOnlyFromTheFollowingOpenFrame)
{
    GateFixture f({"sil", "a"}, {30, 5}, std::vector<double>(35, 1.0));
    const std::vector<double> out = f.Read(0, 35);
    ASSERT_EQ(out.size(), 35u);
    // The start of the data does not count as an open frame. If it did, frame 0 would be ramped to
    // 0.95 x 1 - 0.05 x 3 = 0.8 instead of lying on the floor.
    EXPECT_EQ(out[0], -3.0);
    // Frame 10 is 20 frames before the vowel at 30 and is the last one on the floor; frame 11
    // already has weight 0.05.
    EXPECT_EQ(out[10], -3.0);
    EXPECT_DOUBLE_EQ(out[29], 0.95 * 1.0 - 0.05 * 3.0);
    EXPECT_EQ(out[30], 1.0);
    EXPECT_EQ(f.Read(12, 5), std::vector<double>(out.begin() + 12, out.begin() + 17));
}

TEST(NoiseGate, ReadsEndWithTheDataAndFailuresAreReported)
{
    GateFixture f({"a", "sil"}, {5, 5}, std::vector<double>(10, 2.0));
    EXPECT_EQ(f.Read(8, 10).size(), 2u);
    // A seek past the end is accepted and remembered. The read there is empty and leaves the
    // position at 12.
    EXPECT_TRUE(f.Read(12, 4).empty());
    EXPECT_EQ(f.gate.GetPosition(), 12);

    // Releasing the cache keeps the position; the next read fills it again.
    f.gate.Seek(3, FROM_BEGIN);
    f.gate.ReleaseCache();
    EXPECT_EQ(f.gate.GetPosition(), 3);
    EXPECT_EQ(ReadAll(f.gate, 2, 1).size(), 2u);

    GeneratedParameters<double> wide(1, 2);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { f.gate.Read(1, wide); }), "Wrong vector length.");
    // Closing resets the position, and reading is refused until the gate is opened again.
    f.gate.Close();
    EXPECT_EQ(f.gate.GetPosition(), 0);
    GeneratedParameters<double> one(1, 1);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { f.gate.Read(1, one); }), "NoiseGate::Read() Not opened.");
}

// ---- Voicing filter -------------------------------------------------------------------------

std::vector<double> Flags(const Frames& frames, uint64_t index)
{
    std::vector<double> flags;
    for (const auto& frame : frames)
        flags.push_back(frame[index]);
    return flags;
}

// Frames {value, flag}: the value is 10 x frame.
Frames VoicedFrames(const std::vector<double>& flags)
{
    Frames frames;
    for (size_t i = 0; i < flags.size(); ++i)
        frames.push_back({10.0 * double(i), flags[i]});
    return frames;
}

TEST(VuvMedianFilter, MajorityOfTheWindowDecidesAndATieKeepsTheFrame)
{
    struct Case
    {
        uint64_t window;
        std::vector<double> in;
        std::vector<double> out;
    };
    // In the fourth case 0.7 and 0.9 count as voiced. Frame 0 sees one of each and stays voiced,
    // frame 1 has two voiced neighbours and turns voiced, frame 2 has two unvoiced ones and turns
    // unvoiced, and frame 3 is a tie and stays unvoiced. The results are plain 0 or 1. Window 0
    // leaves the flags alone.
    const Case cases[] = {
        {3, {1, 0, 1}, {1, 1, 1}},
        {3, {0, 1, 0}, {0, 0, 0}},
        // At the first frame the window is the frame and the next: a tie, the frame stays voiced.
        {3, {1, 0, 0}, {1, 0, 0}},
        {3, {0.7, 0.2, 0.9, 0.4}, {1, 1, 0, 0}},
        // Two before, one after.
        {4, {1, 1, 0, 1, 0}, {1, 1, 1, 1, 0}},
        {0, {1, 0, 1}, {1, 0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "window " << c.window << " first flag " << c.in[0]);
        FrameSource source(VoicedFrames(c.in));
        VuvMedianFilter filter(&source, 2, 1);
        filter.SetWindowLength(c.window);
        ASSERT_TRUE(filter.Open(TestLabels::OfSize(1)));
        const Frames out = ReadAll(filter, c.in.size(), 2);
        EXPECT_EQ(Flags(out, 1), c.out);
        // The other column must come through untouched and on its own frame, which the values 0,
        // 10, 20 and so on would show.
        EXPECT_EQ(Flags(out, 0), Flags(VoicedFrames(c.in), 0));
    }
}

TEST(VuvMedianFilter, ReadsInPiecesEqualTheWholeRead)
{
    const std::vector<double> flags = {0, 1, 1, 0, 1, 0, 0, 1, 0, 0, 1, 1, 1, 0};
    FrameSource source(VoicedFrames(flags));
    VuvMedianFilter filter(&source, 2, 1);
    filter.SetWindowLength(5);
    ASSERT_TRUE(filter.Open(TestLabels::OfSize(1)));
    const Frames whole = ReadAll(filter, flags.size(), 2);
    ASSERT_EQ(whole.size(), flags.size());
    Frames pieces;
    filter.Seek(0, FROM_BEGIN);
    // With window 5 a piece depends on two frames beyond either end, so the filter must go back in
    // the source between reads. The counts add up to 20, and the last read is cut to the 4 frames
    // left of 14.
    for (uint64_t count : {3, 1, 4, 2, 10})
        for (auto& frame : ReadAll(filter, count, 2))
            pieces.push_back(frame);
    EXPECT_EQ(pieces, whole);
    // The position counts delivered frames, not those the window looked ahead to.
    EXPECT_EQ(filter.GetPosition(), int64_t(flags.size()));
}

TEST(VuvMedianFilter, SettingsAndFailures)
{
    FrameSource source(VoicedFrames({1, 1, 1, 1}));
    VuvMedianFilter filter(&source, 2, 1);
    // An even window has its extra frame before the current one: 4 is 2 before, the frame itself
    // and 1 after. Length 0 must give 0 on both sides and not wrap around below zero.
    for (auto [n, before, after] : {std::tuple{0, 0, 0}, {1, 0, 0}, {4, 2, 1}, {5, 2, 2}})
    {
        filter.SetWindowLength(n);
        EXPECT_EQ(filter.GetFramesBefore(), uint64_t(before)) << n;
        EXPECT_EQ(filter.GetFramesAfter(), uint64_t(after)) << n;
    }
    // Thresholds outside 0 to 1 are clamped, not refused.
    filter.SetThreshold(1.7);
    EXPECT_EQ(filter.GetThreshold(), 1.0);
    filter.SetThreshold(-2);
    EXPECT_EQ(filter.GetThreshold(), 0.0);

    ASSERT_TRUE(filter.Open(TestLabels::OfSize(1)));
    GeneratedParameters<double> wrong(1, 3);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { filter.Read(1, wrong); }),
              "VuvMedianFilter::Read() Dimension of parameter is wrong.");
    // Index 2 lies outside a frame of two values. The constructor accepts it and the first Read
    // reports it.
    VuvMedianFilter badIndex(&source, 2, 2);
    GeneratedParameters<double> two(1, 2);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { badIndex.Read(1, two); }),
              "VuvMedianFilter::Read() VUV weight index is wrong.");
    filter.Seek(3, FROM_BEGIN);
    // The window is still 5 from the loop above, so reading frame 3 needs the source from frame 1,
    // which it can no longer reach.
    source.SetSeekLimit(0);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { filter.Read(1, two); }), "VuvMedianFilter::Read() Failed to seek.");

    // A source that ends early shortens the read; past its end nothing comes.
    source.SetSeekLimit(UINT64_MAX);
    filter.Seek(2, FROM_BEGIN);
    GeneratedParameters<double> many(5, 2);
    EXPECT_EQ(filter.Read(5, many), 2u);
    filter.Seek(9, FROM_BEGIN);
    EXPECT_EQ(filter.Read(1, many), 0u);
}

TEST(ParametersWithSideBuffer, PresentsLeftCenterAndRightAsOneSequence)
{
    GeneratedParameters<double> center(3, 2);
    ParametersWithSideBuffer frames(2);
    // Two frames on the left and one on the right, around a centre of three. Indices 0 and 1 are
    // the left side, 2 to 4 the centre and 5 the right.
    frames.Resize(2, 1);
    frames.SetCenter(&center, 3);
    for (uint64_t i = 0; i < 6; ++i)
        frames.GetVector(i)[0] = double(i);
    // The values appear in the caller's own block, so the centre is used in place and not copied.
    // That block must therefore outlive its use through the buffer.
    EXPECT_EQ(Rows(center, 3), (Frames{{2, 0}, {3, 0}, {4, 0}}));
    EXPECT_EQ(frames.GetVector(5)[0], 5.0);
    EXPECT_EQ(frames.GetVectorLength(), 2u);
    EXPECT_EQ(MessageOf<std::out_of_range>([&] { frames.GetVector(6); }),
              "Cannot get frame parameter vector from parameters with side buffer. Index is too large.");
    EXPECT_EQ(MessageOf<std::invalid_argument>([&] { frames.SetCenter(nullptr, 1); }),
              "Cannot set center block of parameters with side buffer. Null pointer.");
}

} // namespace
} // namespace hvsinger2

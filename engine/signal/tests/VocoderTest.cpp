/*
 * Checks the last stages of synthesis: the MLSA filter, the vocoder that drives it from
 * excitation, mel-cepstrum and alpha streams, the fade-out and the equalizer. The filter is
 * measured against a separate reference implementation first; the vocoder tests then use that same
 * filter class, run by hand, as their expectation and compare for exact equality. Much of what is
 * checked is state carried across calls: coefficients glide from one frame to the next and filters
 * ring on, so results depend on where a run started and on whether a seek moved the position.
 * Fixed seeds make the random input repeatable.
 */
#include "engine/signal/Vocoder.h"
#include "engine/dsp/EqualizerFilter.h"
#include "engine/dsp/tests/reference/SptkReference.h"
#include "engine/signal/Equalizer.h"
#include "engine/signal/FadeOutMaker.h"
#include "engine/signal/MlsaFilter.h"
#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/StageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace hvsinger2
{
namespace
{

using test::FrameSource;
using test::MessageOf;
using test::Rows;
using test::TestLabels;
using Frames = std::vector<std::vector<double>>;

// The same seed gives the same frames on each run. The standard does not fix the algorithm of
// uniform_real_distribution, so the values can differ between standard libraries; tests should
// compare with computed results, not with stored numbers.
Frames RandomFrames(size_t count, size_t width, double low, double high, unsigned seed)
{
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> value(low, high);
    Frames frames(count, std::vector<double>(width));
    for (auto& frame : frames)
    {
        for (double& v : frame)
        {
            v = value(engine);
        }
    }
    return frames;
}

// Mel-cepstra with small, decaying coefficients (a stable filter) and a gain inside the clamp.
Frames RandomCepstra(size_t count, size_t width, unsigned seed)
{
    Frames frames = RandomFrames(count, width, -0.6, 0.6, seed);
    for (auto& frame : frames)
    {
        // Maps -0.6..0.6 to 0.2..3.8, the log gain. The other coefficients shrink with their
        // index: at m = 4 they stay within 0.15 of zero.
        frame[0] = 2.0 + 3.0 * frame[0];
        for (size_t m = 1; m < width; ++m)
        {
            frame[m] /= static_cast<double>(m);
        }
    }
    return frames;
}

TEST(MlsaFilter, ClampsItsSettings)
{
    MlsaFilter filter(10);
    EXPECT_EQ(filter.GetPadeOrder(), 5u);
    EXPECT_EQ(filter.GetAlpha(), 0.55);
    EXPECT_EQ(filter.GetBeta(), 0.6975);
    // Alpha is held to -1.0..0.6, and beta follows each change as 1 - alpha squared: the default
    // 0.55 gives 0.6975, and -1.5 is stored as -1.0 with beta 0.
    const std::pair<double, double> alphas[] = {{-1.5, -1.0}, {0.7, 0.6}, {0.6, 0.6}, {0.3, 0.3}};
    for (const auto& [given, stored] : alphas)
    {
        filter.SetAlpha(given);
        EXPECT_EQ(filter.GetAlpha(), stored) << given;
        EXPECT_EQ(filter.GetBeta(), 1.0 - stored * stored) << given;
    }
    // The Pade order is held to 4..7, so 0 and 3 become 4, and 9 becomes 7.
    const std::pair<uint64_t, uint64_t> orders[] = {{0, 4}, {3, 4}, {4, 4}, {6, 6}, {7, 7}, {9, 7}};
    for (const auto& [given, stored] : orders)
    {
        filter.SetPadeOrder(given);
        EXPECT_EQ(filter.GetPadeOrder(), stored) << given;
    }
    // No StartFrame has been called on this filter, so there are no coefficients to work with and
    // Filter must throw.
    std::vector<double> samples(4, 1.0);
    EXPECT_EQ(MessageOf<std::logic_error>([&] { filter.Filter(4, samples.data()); }),
              "MlsaFilter::Filter() No frame started.");
}

TEST(MlsaFilter, WithConstantCoefficientsMatchesTheReferenceFilterAndItsGain)
{
    const Frames cepstra = RandomCepstra(40, 25, 1);
    const Frames input = RandomFrames(40, 240, -8000.0, 8000.0, 2);
    for (uint64_t padeOrder : {4u, 5u})
    {
        for (double alpha : {0.0, 0.42, -0.3})
        {
            for (const auto& mc : cepstra)
            {
                // A new filter for each cepstrum starts at rest. Feeding the same cepstrum for
                // three frames leaves nothing to glide between, which is what makes a comparison
                // with a constant-coefficient reference possible.
                MlsaFilter filter(25);
                filter.SetPadeOrder(padeOrder);
                filter.SetAlpha(alpha);
                std::vector<double> ours;
                std::vector<double> all;
                for (int frame = 0; frame < 3; ++frame)
                {
                    // Filter works in place, so it gets a copy; the untouched input is collected
                    // in all for the reference.
                    std::vector<double> samples = input[frame];
                    filter.StartFrame(mc.data(), 240, 0);
                    filter.Filter(samples.size(), samples.data());
                    filter.FinishFrame();
                    ours.insert(ours.end(), samples.begin(), samples.end());
                    all.insert(all.end(), input[frame].begin(), input[frame].end());
                }
                // The reference takes the 720 samples in one go, so a break in our filter's state
                // at a frame border would show up as a difference.
                const std::vector<double> b = sptk_reference::Mc2b(mc, alpha);
                std::vector<double> reference = sptk_reference::Mlsadf(all, b, alpha, static_cast<int>(padeOrder));
                double scale = 1.0;
                for (double& y : reference)
                {
                    // The reference output lacks the gain, which is the exponential of the zeroth
                    // converted coefficient.
                    y *= std::exp(b[0]);
                    scale = std::max(scale, std::fabs(y));
                }
                // The tolerance is relative to the loudest reference sample, with a floor of 1,
                // because the gain varies widely between cepstra.
                for (size_t i = 0; i < ours.size(); ++i)
                {
                    ASSERT_LE(std::fabs(ours[i] - reference[i]), 1e-12 * scale) << i << " P=" << padeOrder;
                }
            }
        }
    }
}

TEST(MlsaFilter, GlidesFromFrameToFrameOverExactlyTheFrame)
{
    const Frames cepstra = RandomCepstra(2, 8, 3);
    MlsaFilter filter(8);
    filter.SetAlpha(0.0); // coefficients are the cepstra themselves
    // Just the coefficients are checked here. The buffer is filtered over and over in place, so
    // its contents soon stop being ones.
    std::vector<double> samples(240, 1.0);

    filter.StartFrame(cepstra[0].data(), 240, 0);
    filter.Filter(100, samples.data());
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(filter.GetCurrentCoefficients()[i], cepstra[0][i]); // the first frame holds still
    }
    // 100 + 140 samples complete the frame. FinishFrame then leaves its coefficients as the
    // starting point of the next glide.
    filter.Filter(140, samples.data());
    filter.FinishFrame();

    filter.StartFrame(cepstra[1].data(), 240, 0);
    // Half of the 240 samples, so each coefficient must stand midway between the two frames; the
    // target is reached with the last sample.
    filter.Filter(120, samples.data());
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_NEAR(filter.GetCurrentCoefficients()[i], (cepstra[0][i] + cepstra[1][i]) / 2.0, 1e-13);
    }
    filter.Filter(120, samples.data());
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_NEAR(filter.GetCurrentCoefficients()[i], cepstra[1][i], 1e-13);
    }

    // Entering a frame part of the way in starts the glide there.
    filter.FinishFrame();
    filter.StartFrame(cepstra[0].data(), 240, 60);
    // Entering at sample 60 of 240 places the glide a quarter of the way along before a sample is
    // filtered: 0.75 of the old frame plus 0.25 of the new one.
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_NEAR(filter.GetCurrentCoefficients()[i], 0.75 * cepstra[1][i] + 0.25 * cepstra[0][i], 1e-13);
    }
}

TEST(MlsaFilter, SilenceStaysSilentOnlyFromRest)
{
    const Frames cepstra = RandomCepstra(1, 12, 4);
    MlsaFilter filter(12);
    std::vector<double> zeros(240, 0.0);
    filter.StartFrame(cepstra[0].data(), 240, 0);
    filter.Filter(zeros.size(), zeros.data());
    EXPECT_EQ(zeros, std::vector<double>(240, 0.0));

    std::vector<double> impulse(240, 0.0);
    impulse[0] = 1000.0;
    // Still within the frame started above; as the first frame it holds its coefficients, so the
    // decay seen below comes from the filter's memory alone.
    filter.Filter(impulse.size(), impulse.data());
    std::vector<double> tail(240, 0.0);
    // Zeros in, yet the first sample out is not zero: the impulse still rings. By the end of the
    // block the ringing has fallen below the impulse's second output sample.
    filter.Filter(tail.size(), tail.data());
    EXPECT_NE(tail[0], 0.0);
    EXPECT_LT(std::fabs(tail[239]), std::fabs(impulse[1]));

    // Clears the ringing, so zeros give exact zeros again. A new StartFrame follows before
    // filtering goes on.
    filter.Reset();
    std::vector<double> again(240, 0.0);
    filter.StartFrame(cepstra[0].data(), 240, 0);
    filter.Filter(again.size(), again.data());
    EXPECT_EQ(again, std::vector<double>(240, 0.0));
}

// The three upper stages of a vocoder over scripted frames, with a reference filter beside it.
struct VocoderRig
{
    static constexpr uint64_t kSamples = 16;
    static constexpr uint64_t kDimension = 6;

    // The three counts can differ, so a test can let one upper stage run out before the others.
    explicit VocoderRig(uint64_t frames = 8, uint64_t alphaCount = 8, uint64_t excitationCount = 8)
        : excitationFrames(RandomFrames(excitationCount, kSamples, -3000.0, 3000.0, 5)),
          cepstra(RandomCepstra(frames, kDimension, 6)), alphas(alphaCount, std::vector<double>{0.42}),
          excitation(excitationFrames), mgc(cepstra), alpha(alphas), filter(kDimension),
          vocoder(&filter, &excitation, &mgc, &alpha, kDimension)
    {
    }

    // Frames [first, last) filtered by a fresh filter, the first of them with constant coefficients.
    Frames Expected(uint64_t first, uint64_t last)
    {
        // Matches what the vocoder does after an open or a seek that moves. For a frame reached by
        // reading on, ask for the range from the start of that run and take its last entry, since
        // the earlier frames shape it.
        MlsaFilter reference(kDimension);
        Frames out;
        for (uint64_t f = first; f < last; ++f)
        {
            std::vector<double> samples = excitationFrames[f];
            reference.SetAlpha(0.42);
            reference.StartFrame(cepstra[f].data(), kSamples, 0);
            reference.Filter(kSamples, samples.data());
            reference.FinishFrame();
            out.push_back(samples);
        }
        return out;
    }

    // Count may ask for more than is left; expected is the number of frames that must come back,
    // and just those rows are returned.
    Frames ReadFrames(uint64_t count, uint64_t expected)
    {
        GeneratedParameters<double> out(count, kSamples);
        EXPECT_EQ(vocoder.Read(count, out), expected);
        return Rows(out, expected);
    }

    // Members are initialised in this order, whatever the constructor's list says. The frame
    // tables must precede the sources built from them, and the filter and sources precede the
    // vocoder, which is given their addresses. Those addresses would still point into the old
    // object if a rig were copied.
    Frames excitationFrames;
    Frames cepstra;
    Frames alphas;
    FrameSource excitation;
    FrameSource mgc;
    FrameSource alpha;
    MlsaFilter filter;
    Vocoder vocoder;
    TestLabels labels = TestLabels::OfSize(1);
};

TEST(Vocoder, FiltersTheExcitationFrameByFrameAcrossReads)
{
    VocoderRig rig;
    ASSERT_TRUE(rig.vocoder.Open(rig.labels));
    Frames got = rig.ReadFrames(3, 3);
    // Ten are asked for and five are left. The joined result must equal one unbroken run, so the
    // filter state has to survive the gap between reads.
    const Frames rest = rig.ReadFrames(10, 5);
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_EQ(got, rig.Expected(0, 8));
    EXPECT_EQ(rig.vocoder.GetPosition(), 8);
    EXPECT_EQ(rig.ReadFrames(1, 0), Frames{});
}

TEST(Vocoder, ShortUpperStagesRealignTheOthers)
{
    // Alpha has three frames, so a read of five yields three. The other two streams must then
    // stand at 3 as well, or a later read would pair frames from different times.
    VocoderRig shortAlpha(8, 3, 8);
    ASSERT_TRUE(shortAlpha.vocoder.Open(shortAlpha.labels));
    EXPECT_EQ(shortAlpha.ReadFrames(5, 3), shortAlpha.Expected(0, 3));
    EXPECT_EQ(shortAlpha.mgc.GetPosition(), 3);
    EXPECT_EQ(shortAlpha.excitation.GetPosition(), 3);

    VocoderRig shortExcitation(8, 8, 2);
    ASSERT_TRUE(shortExcitation.vocoder.Open(shortExcitation.labels));
    EXPECT_EQ(shortExcitation.ReadFrames(5, 2), shortExcitation.Expected(0, 2));
    EXPECT_EQ(shortExcitation.mgc.GetPosition(), 2);
    EXPECT_EQ(shortExcitation.alpha.GetPosition(), 2);
    EXPECT_EQ(shortExcitation.vocoder.GetPosition(), 2);
}

TEST(Vocoder, ASeekThatMovesStartsTheFilterAfresh)
{
    VocoderRig rig;
    ASSERT_TRUE(rig.vocoder.Open(rig.labels));
    rig.ReadFrames(2, 2);
    EXPECT_EQ(rig.vocoder.Seek(2, FROM_BEGIN), 2); // where it stands: the filter state stays
    // Frame 2 must equal the third frame of a run from 0, with its glide from frame 1 and the
    // ringing of what came before.
    EXPECT_EQ(rig.ReadFrames(1, 1), Frames{rig.Expected(0, 3).back()});
    // 3 + 2 = 5, a real move: frame 5 must come out as the first frame of a fresh run, without a
    // glide.
    EXPECT_EQ(rig.vocoder.Seek(2, FROM_CURRENT), 5);
    EXPECT_EQ(rig.ReadFrames(2, 2), rig.Expected(5, 7));
    EXPECT_EQ(rig.mgc.GetPosition(), 7);
    EXPECT_EQ(rig.excitation.GetPosition(), 7);
    EXPECT_EQ(rig.alpha.GetPosition(), 7);
    // From position 7 this would lead to frame -1.
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { rig.vocoder.Seek(-8, FROM_CURRENT); }),
              "Cannot seek. Out of range.");
}

TEST(Vocoder, ReportsFailuresWithItsOwnMessages)
{
    VocoderRig rig;
    GeneratedParameters<double> out(1, VocoderRig::kSamples);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { rig.vocoder.Read(1, out); }), "Vocoder::Read() Not opened.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { rig.vocoder.Seek(1, FROM_BEGIN); }), "Vocoder::Seek() Not opened.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { rig.vocoder.GetPosition(); }),
              "Vocoder::GetPosition() Not opened.");
    double samples[4] = {};
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { rig.vocoder.ReadPartOfFrame(0, 0, 4, 16, samples); }),
              "Vocoder::ReadPartOfFrame() Not opened.");

    ASSERT_TRUE(rig.vocoder.Open(rig.labels));
    GeneratedParameters<double> empty(1, 0);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { rig.vocoder.Read(1, empty); }),
              "Vocoder::Read() Dimension of parameters is wrong.");

    struct Case
    {
        FrameSource* stage;
        const char* message;
    };
    // The same seek to frame 4 is tried for each stage in turn, so one failure must not keep the
    // next attempt from reaching the stage under test. Lifting the limit afterwards leaves just
    // one stage failing at a time.
    for (const Case c : {Case{&rig.mgc, "Vocoder::Seek() Failed to seek filter parameter generator."},
                         Case{&rig.excitation, "Vocoder::Seek() Failed to seek excitation generator."},
                         Case{&rig.alpha, "Vocoder::Seek() Failed to seek alpha generator."}})
    {
        c.stage->SetSeekLimit(2);
        EXPECT_EQ(MessageOf<SynthesizerException>([&] { rig.vocoder.Seek(4, FROM_BEGIN); }), c.message);
        c.stage->SetSeekLimit(UINT64_MAX);
    }

    // The open stops at the first upper stage that refuses.
    VocoderRig refused;
    refused.mgc.SetOpenResult(false);
    EXPECT_FALSE(refused.vocoder.Open(refused.labels));
    // The excitation is opened before the cepstra and alpha after them, so a refusal in the middle
    // leaves one open and none.
    EXPECT_EQ(refused.excitation.GetOpens(), 1);
    EXPECT_EQ(refused.alpha.GetOpens(), 0);
}

TEST(Vocoder, FiltersGivenExcitationInPartsOfFrames)
{
    VocoderRig rig;
    ASSERT_TRUE(rig.vocoder.Open(rig.labels));
    // Frame 3 in two halves is frame 3 read alone after a seek; frame 4 then glides on from it.
    std::vector<double> part = rig.excitationFrames[3];
    // There is no seek beforehand: naming frame 3 moves the vocoder there and starts the filter
    // afresh, hence the expectation that begins at frame 3.
    EXPECT_EQ(rig.vocoder.ReadPartOfFrame(3, 0, 8, VocoderRig::kSamples, part.data()), 8u);
    // The offset 12 does not continue the first half, which ended at 8, and yet the result equals
    // the whole frame. The offset matters when a frame is entered, not once it is under way.
    EXPECT_EQ(rig.vocoder.ReadPartOfFrame(3, 12, 8, VocoderRig::kSamples, part.data() + 8), 8u);
    std::vector<double> next = rig.excitationFrames[4];
    EXPECT_EQ(rig.vocoder.ReadPartOfFrame(4, 0, 16, VocoderRig::kSamples, next.data()), 16u);
    const Frames expected = rig.Expected(3, 5);
    EXPECT_EQ(part, expected[0]);
    EXPECT_EQ(next, expected[1]);
    EXPECT_EQ(rig.excitation.GetPosition(), 5); // stepped past the frames, not read

    // A new frame entered part of the way in starts its glide there.
    std::vector<double> late = rig.excitationFrames[5];
    EXPECT_EQ(rig.vocoder.ReadPartOfFrame(5, 4, 12, VocoderRig::kSamples, late.data()), 12u);
    // Expected() enters each frame at its start, so this run is done by hand. Frames 3 and 4 must
    // go through first, because frame 5 glides from frame 4 and carries its ringing; it is entered
    // at 4 of 16 samples.
    MlsaFilter reference(VocoderRig::kDimension);
    reference.SetAlpha(0.42);
    std::vector<double> check = rig.excitationFrames[3];
    reference.StartFrame(rig.cepstra[3].data(), 16, 0);
    reference.Filter(16, check.data());
    reference.FinishFrame();
    check = rig.excitationFrames[4];
    reference.StartFrame(rig.cepstra[4].data(), 16, 0);
    reference.Filter(16, check.data());
    reference.FinishFrame();
    check = rig.excitationFrames[5];
    reference.StartFrame(rig.cepstra[5].data(), 16, 4);
    reference.Filter(12, check.data());
    // Both buffers began as the same excitation and had 12 samples filtered, so the comparison
    // also shows that the last four were left alone.
    EXPECT_EQ(late, check);

    // A frame beyond the streams and a request for no samples both give 0 without an exception.
    EXPECT_EQ(rig.vocoder.ReadPartOfFrame(20, 0, 16, VocoderRig::kSamples, late.data()), 0u);
    EXPECT_EQ(rig.vocoder.ReadPartOfFrame(5, 0, 0, VocoderRig::kSamples, late.data()), 0u);
}

// Timing of phonemes of the given lengths, one state each.
class PhonemeTiming : public ITimingInfoGetter
{
public:
    // Lays out one record per frame. With lengths {10, 10}, frame 12 gets phoneme index 1 and
    // frame 2 within it. A length of 0 adds no record but still uses up an index.
    explicit PhonemeTiming(std::vector<uint32_t> lengths)
    {
        uint16_t phoneme = 0;
        for (uint32_t length : lengths)
        {
            for (uint32_t f = 0; f < length; ++f)
            {
                TimingInfo info;
                info.phonemeIndex = phoneme;
                info.frameInPhoneme = f;
                info.frameInState = f;
                info.phonemeLength = length;
                info.stateLength = length;
                info.statesPerPhoneme = 1;
                records_.push_back(info);
            }
            ++phoneme;
        }
    }
    const TimingInfo* GetTimingInfo(uint64_t frame) override
    {
        // The pointer refers into records_, which does not change after construction, so it holds
        // for as long as this object lives. Frames past the end get the shared empty record.
        return frame < records_.size() ? &records_[frame] : GetEmptyTimingInfo();
    }
    uint64_t GetPdfDuration(uint64_t, uint64_t) override { return 0; }

private:
    std::vector<TimingInfo> records_;
};

TEST(FadeOutMaker, FadesTheLastFramesBeforeTheEndOfTheTiming)
{
    constexpr uint64_t kWidth = 4;
    PhonemeTiming timing({10, 10, 10, 10});
    FrameSource source(Frames(40, std::vector<double>(kWidth, 1.0)));
    // The timing covers 40 frames and the fade is 20 long, so it spans frames 20 to 39.
    FadeOutMaker fade(&source, &timing, 20);
    TestLabels labels = TestLabels::OfSize(4);
    ASSERT_TRUE(fade.Open(labels));

    // A block that ends 20 frames before the end is untouched.
    GeneratedParameters<double> first(20, kWidth);
    EXPECT_EQ(fade.Read(20, first), 20u);
    EXPECT_EQ(Rows(first, 20), Frames(20, std::vector<double>(kWidth, 1.0)));

    // One that ends 5 frames before it: its last frame runs from 6/20 towards 5/20, and the frame 14
    // before that starts at gain 1.
    GeneratedParameters<double> second(15, kWidth);
    EXPECT_EQ(fade.Read(15, second), 15u);
    const Frames got = Rows(second, 15);
    // The block covers frames 20 to 34, so frame i of it starts at gain (20 - i) / 20. Within a
    // frame the gain falls by 1/80 per sample, a twentieth spread over four samples, which joins
    // it to the next frame without a step.
    for (uint64_t s = 0; s < kWidth; ++s)
    {
        EXPECT_NEAR(got[14][s], 6.0 / 20.0 - static_cast<double>(s) / 80.0, 1e-12);
        EXPECT_NEAR(got[0][s], 1.0 - static_cast<double>(s) / 80.0, 1e-12);
    }
    EXPECT_EQ(got[0][0], 1.0);

    // With no fade length nothing changes.
    FrameSource plain(Frames(40, std::vector<double>(kWidth, 1.0)));
    FadeOutMaker none(&plain, &timing, 0);
    ASSERT_TRUE(none.Open(labels));
    GeneratedParameters<double> all(40, kWidth);
    EXPECT_EQ(none.Read(40, all), 40u);
    EXPECT_EQ(Rows(all, 40), Frames(40, std::vector<double>(kWidth, 1.0)));
}

TEST(FadeOutMaker, ChecksItsStateAndTheFrameWidth)
{
    PhonemeTiming timing({10});
    FrameSource source(10, 0);
    FadeOutMaker fade(&source, &timing, 5);
    GeneratedParameters<double> out(1, 0);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { fade.Read(1, out); }), "FadeOutMaker::Read() Not opened.");
    TestLabels labels = TestLabels::OfSize(1);
    // A refused open leaves the stage closed, so Read gives the same message as before the
    // attempt.
    source.SetOpenResult(false);
    EXPECT_FALSE(fade.Open(labels));
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { fade.Read(1, out); }), "FadeOutMaker::Read() Not opened.");
    source.SetOpenResult(true);
    ASSERT_TRUE(fade.Open(labels));
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { fade.Read(1, out); }),
              "FadeOutMaker::Read() Dimension of vector is zero.");
    EXPECT_EQ(source.GetPosition(), 1); // the block was read and is lost to the caller
}

TEST(Equalizer, FiltersTheStreamAndForgetsItOnlyWhenThePositionChanges)
{
    constexpr uint64_t kWidth = 8;
    Frames impulse(12, std::vector<double>(kWidth, 0.0));
    // Sample 0 and sample 48 (6 x 8). The reads of 24 samples each stop just short of the second
    // impulse, so what comes out is the response to the first one alone.
    impulse[0][0] = 1.0;
    impulse[6][0] = 1.0;
    FrameSource source(impulse);
    Equalizer equalizer(&source);
    TestLabels labels = TestLabels::OfSize(1);
    ASSERT_TRUE(equalizer.Open(labels));

    const auto& h = EqualizerFilter::GetTaps();
    GeneratedParameters<double> out(12, kWidth);
    EXPECT_EQ(equalizer.Read(3, out), 3u);
    EXPECT_EQ(equalizer.Seek(3, FROM_BEGIN), 3); // the same position: the history goes on
    GeneratedParameters<double> more(3, kWidth);
    EXPECT_EQ(equalizer.Read(3, more), 3u);
    // A unit impulse brings out the taps themselves: the first read gives taps 0 to 23 and the
    // second, after the seek that does not move, goes on with 24 to 47.
    for (uint64_t t = 0; t < 24; ++t)
    {
        EXPECT_EQ(out.GetVector(t / kWidth)[t % kWidth], h[t]);
        EXPECT_EQ(more.GetVector(t / kWidth)[t % kWidth], h[24 + t]);
    }

    // Moving back clears it: frame 0's impulse comes out without the tail of the earlier read.
    EXPECT_EQ(equalizer.Seek(0, FROM_BEGIN), 0);
    // If the history were kept, taps from 48 on would be added to these samples.
    GeneratedParameters<double> after(1, kWidth);
    EXPECT_EQ(equalizer.Read(1, after), 1u);
    for (uint64_t s = 0; s < kWidth; ++s)
    {
        EXPECT_EQ(after.GetVector(0)[s], h[s]);
    }
}

} // namespace
} // namespace hvsinger2

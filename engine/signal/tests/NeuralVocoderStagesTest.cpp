#include "engine/signal/BasicNeuralVocoder.h"
#include "engine/signal/ExcitationPrenet.h"
#include "engine/signal/GaussianRandomGenerator.h"
#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/ParameterMarkers.h"
#include "engine/stages/SeekPosition.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/StageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace hvsinger2
{
namespace
{

using test::FrameSource;
using test::MessageOf;
using test::TestLabels;
using Frames = std::vector<std::vector<double>>;

// A network whose produced frame j holds, in every sample, column `column` of the frame features of
// segment row L + j. It counts its runs in recurrent state element 0 and records what it was given.
class RecordingNetwork : public INeuralVocoderModule
{
public:
    struct Call
    {
        int32_t continuation;
        std::vector<float> frames;
        std::vector<float> samples;
        std::vector<float> recurrent;
    };

    RecordingNetwork(uint64_t left, uint64_t frameWidth, uint64_t period, uint64_t column)
        : left_(left), frameWidth_(frameWidth), period_(period), column_(column)
    {
    }

    void Finalize() override {}
    bool Run(int32_t continuation, std::span<const float> frames, std::span<const float> samples,
             std::span<float> recurrent, std::span<float> output) override
    {
        calls.push_back({continuation,
                         {frames.begin(), frames.end()},
                         {samples.begin(), samples.end()},
                         {recurrent.begin(), recurrent.end()}});
        if (fail)
            return false;
        if (!recurrent.empty())
            recurrent[0] += 1.0f;
        for (uint64_t k = 0; k < output.size(); ++k)
            output[k] = frames[(left_ + k / period_) * frameWidth_ + column_];
        return true;
    }

    std::vector<Call> calls;
    bool fail = false;

private:
    uint64_t left_;
    uint64_t frameWidth_;
    uint64_t period_;
    uint64_t column_;
};

// The first sample of each frame one read delivers.
std::vector<double> ReadFrames(IRandomAccessParameter<double>& stage, uint64_t count, uint64_t period)
{
    GeneratedParameters<double> out(count, period);
    const uint64_t got = stage.Read(count, out);
    std::vector<double> firsts;
    for (uint64_t i = 0; i < got; ++i)
    {
        for (uint64_t s = 1; s < period; ++s)
            EXPECT_EQ(out.GetVector(i)[s], out.GetVector(i)[0]);
        firsts.push_back(out.GetVector(i)[0]);
    }
    return firsts;
}

// Segments of 6 frames with 2 frames of left and 1 of right context: 3 frames per run. Frames are 2
// samples; the frame feature is the latent value (frame * 100), the sample feature the excitation.
class ExcitationPrenetTest : public ::testing::Test
{
protected:
    static constexpr uint64_t kPeriod = 2;

    ExcitationPrenetTest() { prenet_.Open(labels_); }

    FrameSource excitation_{20, kPeriod};
    FrameSource latent_{20, 1};
    RecordingNetwork network_{2, 1, kPeriod, 0};
    NeuralVocoderModel model_;
    StatusCode modelSet_ = model_.Set(&network_, 1, 1, 1, 8000, kPeriod, 6, 2, 1);
    ExcitationPrenet prenet_{model_, &excitation_, &latent_, 1};
    TestLabels labels_ = TestLabels::OfSize(1);
};

TEST_F(ExcitationPrenetTest, RunsOverlappingSegmentsAndEndsWithTheMaterial)
{
    std::vector<double> expected;
    for (int f = 0; f < 20; ++f)
        expected.push_back(f * 100.0);
    EXPECT_EQ(ReadFrames(prenet_, 25, kPeriod), expected);
    EXPECT_EQ(ReadFrames(prenet_, 4, kPeriod), std::vector<double>{});

    // Runs start every 3 frames; each continues the previous one's recurrent state.
    ASSERT_EQ(network_.calls.size(), 7u);
    for (size_t run = 0; run < network_.calls.size(); ++run)
    {
        EXPECT_EQ(network_.calls[run].continuation, run == 0 ? 0 : 1);
        EXPECT_EQ(network_.calls[run].recurrent, std::vector<float>{static_cast<float>(run)});
    }
    // At the start the missing left context repeats frame 0 and has no sample features.
    EXPECT_EQ(network_.calls[0].frames, (std::vector<float>{0, 0, 0, 100, 200, 300}));
    EXPECT_EQ(network_.calls[0].samples, (std::vector<float>{0, 0, 0, 0, 0, 1, 100, 101, 200, 201, 300, 301}));
    // In the middle the context is real.
    EXPECT_EQ(network_.calls[1].frames, (std::vector<float>{100, 200, 300, 400, 500, 600}));
    // At the end (frames 16 .. 19 remain) the right margin repeats the last frame, and only frames 18
    // and 19 are produced.
    EXPECT_EQ(network_.calls[6].frames, (std::vector<float>{1600, 1700, 1800, 1900, 1900, 1900}));
    EXPECT_EQ(network_.calls[6].samples,
              (std::vector<float>{1600, 1601, 1700, 1701, 1800, 1801, 1900, 1901, 0, 0, 0, 0}));
}

TEST_F(ExcitationPrenetTest, SeeksInsideTheCacheRunNothingAndPastItStartAfresh)
{
    EXPECT_EQ(ReadFrames(prenet_, 3, kPeriod), (std::vector<double>{0, 100, 200}));
    ASSERT_EQ(prenet_.Seek(1, FROM_BEGIN), 1);
    EXPECT_EQ(ReadFrames(prenet_, 1, kPeriod), (std::vector<double>{100}));
    EXPECT_EQ(network_.calls.size(), 1u);

    // Right after the cache: the next run continues this one.
    ASSERT_EQ(prenet_.Seek(3, FROM_BEGIN), 3);
    EXPECT_EQ(ReadFrames(prenet_, 3, kPeriod), (std::vector<double>{300, 400, 500}));
    ASSERT_EQ(network_.calls.size(), 2u);
    EXPECT_EQ(network_.calls[1].continuation, 1);

    // One frame past the cache (which ends at 6): a fresh run, its state zero.
    ASSERT_EQ(prenet_.Seek(7, FROM_BEGIN), 7);
    EXPECT_EQ(ReadFrames(prenet_, 1, kPeriod), (std::vector<double>{700}));
    ASSERT_EQ(network_.calls.size(), 3u);
    EXPECT_EQ(network_.calls[2].continuation, 0);
    EXPECT_EQ(network_.calls[2].recurrent, std::vector<float>{0});
    EXPECT_EQ(network_.calls[2].frames, (std::vector<float>{500, 600, 700, 800, 900, 1000}));

    // A release from the synthesizer starts afresh as well.
    prenet_.ReleaseCache();
    EXPECT_EQ(ReadFrames(prenet_, 1, kPeriod), (std::vector<double>{800}));
    EXPECT_EQ(network_.calls.back().continuation, 0);
}

TEST_F(ExcitationPrenetTest, FailuresLeaveThePositionAndAreReported)
{
    EXPECT_EQ(ReadFrames(prenet_, 2, kPeriod), (std::vector<double>{0, 100}));
    network_.fail = true;
    GeneratedParameters<double> out(4, kPeriod);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { prenet_.Read(4, out); }),
              "ExcitationPrenet::Read() Failed to run DNN.");
    EXPECT_EQ(prenet_.GetPosition(), 2);
    network_.fail = false;
    EXPECT_EQ(ReadFrames(prenet_, 2, kPeriod), (std::vector<double>{200, 300}));

    GeneratedParameters<double> wide(1, kPeriod + 1);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { prenet_.Read(1, wide); }),
              "ExcitationPrenet::Read() Dimension of parameters is wrong.");
    latent_.SetSeekLimit(3);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { prenet_.Read(4, out); }),
              "FrameFeatureGenerator::Seek() Failed to seek latent variable generator.");
    EXPECT_EQ(prenet_.GetPosition(), 4);
}

TEST(NeuralVocoderStages, ClosedStagesNameThemselves)
{
    FrameSource source(4, 1);
    NeuralVocoderModel model;
    ExcitationPrenet prenet(model, &source, nullptr, 0);
    BasicNeuralVocoder vocoder(model, &source, &source, &source, &source, &source, nullptr, 1, 1, 0);
    GeneratedParameters<double> out(1, 1);
    for (auto [stage, name] : {std::pair<NeuralVocoderRunner*, std::string>{&prenet, "ExcitationPrenet"},
                               std::pair<NeuralVocoderRunner*, std::string>{&vocoder, "BasicNeuralVocoder"}})
    {
        EXPECT_EQ(MessageOf<SynthesizerException>([&] { stage->Read(1, out); }), name + "::Read() Not opened.");
        EXPECT_EQ(MessageOf<SynthesizerException>([&] { stage->Seek(0, FROM_BEGIN); }), name + "::Seek() Not opened.");
        EXPECT_EQ(MessageOf<SynthesizerException>([&] { stage->GetPosition(); }), name + "::GetPosition() Not opened.");
    }
    EXPECT_EQ(MessageOf<std::invalid_argument>([&] { ExcitationPrenet(model, nullptr, &source, 1); }),
              "ExcitationPrenet::SampleFeatureGenerator() Null pointer.");
    EXPECT_EQ(MessageOf<std::invalid_argument>(
                  [&] { BasicNeuralVocoder(model, &source, &source, nullptr, &source, &source, nullptr, 1, 1, 0); }),
              "BasicNeuralVocoder::FrameFeatureGenerator() Null pointer.");
}

// Log F0 of frames 0 .. 4: 1 Hz, unvoiced, 2 Hz, 2 Hz gliding to 4 Hz, 4 Hz; fs 8, 4 samples a
// frame, so one sample moves the phase by f * pi / 4.
Frames PitchFrames()
{
    return {{0.0}, {kUnsetValue}, {std::log(2.0)}, {std::log(2.0)}, {std::log(4.0)}};
}

TEST(BasicNeuralVocoderSampleFeatures, FollowThePitchPhaseAcrossUnvoicedFrames)
{
    FrameSource logF0(PitchFrames());
    BasicNeuralVocoder::SampleFeatureGenerator features(&logF0, 4, 8);
    TestLabels labels = TestLabels::OfSize(1);
    ASSERT_TRUE(features.Open(labels));
    GeneratedParameters<double> out(5, 12);
    // Two reads, the second asking for more than there is.
    ASSERT_EQ(features.Read(2, out), 2u);
    GeneratedParameters<double> rest(3, 12);
    ASSERT_EQ(features.Read(5, rest), 3u);

    const double q = std::numbers::pi / 4;
    // Phase before each sample of the voiced frames, in quarter turns of pi / 4.
    const std::vector<std::vector<double>> phases = {
        {0, 1, 2, 3},         // 1 Hz, next frame unvoiced: no glide
        {},                   // unvoiced: the phase stays at 4
        {4, 6, 8, 10},        // 2 Hz towards 2 Hz
        {12, 14, 16.5, 19.5}, // 2 Hz gliding towards 4 Hz by 0.5 Hz a sample
        {23, 27, 31, 35},     // 4 Hz, the last frame: its own value is the next one
    };
    GaussianRandomGenerator noise;
    for (uint64_t f = 0; f < 5; ++f)
    {
        const double* frame = f < 2 ? out.GetVector(f) : rest.GetVector(f - 2);
        for (uint64_t s = 0; s < 4; ++s)
        {
            EXPECT_EQ(frame[3 * s], noise.Next()) << f << " " << s;
            const bool voiced = !phases[f].empty();
            EXPECT_NEAR(frame[3 * s + 1], voiced ? std::sin(phases[f][s] * q) : 0.0, 1e-12) << f << " " << s;
            EXPECT_EQ(frame[3 * s + 2], voiced ? 1.0 : 0.0);
        }
    }

    // Back inside the cache the same values come again; a release restarts phase and noise.
    ASSERT_EQ(features.Seek(2, FROM_BEGIN), 2);
    GeneratedParameters<double> again(1, 12);
    ASSERT_EQ(features.Read(1, again), 1u);
    EXPECT_EQ(test::Rows(again, 1), test::Rows(rest, 1));
    features.ReleaseCache();
    ASSERT_EQ(features.Seek(0, FROM_BEGIN), 0);
    ASSERT_EQ(features.Read(1, again), 1u);
    EXPECT_EQ(again.GetVector(0)[0], GaussianRandomGenerator().Next());
    EXPECT_NEAR(again.GetVector(0)[4], std::sin(q), 1e-12);
}

TEST(BasicNeuralVocoder, HandsTheModelRowsOfEveryFeature)
{
    // Frame f: log F0 unvoiced in frame 1, continuous log F0 f + 0.5, MGC (f*100, f*100 + 1), BAP f*100,
    // alpha f*100, latent (f*100, f*100 + 1, f*100 + 2).
    Frames logF0 = {{0.1}, {kUnsetValue}, {2.1}, {3.1}};
    Frames continuous = {{0.5}, {1.5}, {2.5}, {3.5}};
    FrameSource pitch(logF0), continuousPitch(continuous), mgc(4, 2), bap(4, 1), alpha(4, 1), latent(4, 3);
    TestLabels labels = TestLabels::OfSize(1);
    for (bool withLatent : {true, false})
    {
        const uint64_t width = withLatent ? 9 : 6;
        // Segments of 3 frames without margins; the network returns the voicing column.
        RecordingNetwork network(0, width, 2, 0);
        NeuralVocoderModel model;
        model.Set(&network, width, 3, 0, 8000, 2, 3, 0, 0);
        BasicNeuralVocoder vocoder(model, &pitch, &continuousPitch, &mgc, &bap, &alpha, withLatent ? &latent : nullptr,
                                   2, 1, 3);
        ASSERT_TRUE(vocoder.Open(labels));
        EXPECT_EQ(ReadFrames(vocoder, 4, 2), (std::vector<double>{1, 0, 1, 1}));
        ASSERT_EQ(network.calls.size(), 2u);
        const std::vector<float>& rows = network.calls[0].frames;
        ASSERT_EQ(rows.size(), 3 * width);
        const std::vector<float> frame1(rows.begin() + static_cast<std::ptrdiff_t>(width),
                                        rows.begin() + static_cast<std::ptrdiff_t>(2 * width));
        if (withLatent)
            EXPECT_EQ(frame1, (std::vector<float>{0, 1.5, 100, 101, 100, 100, 101, 102, 100}));
        else
            EXPECT_EQ(frame1, (std::vector<float>{0, 1.5, 100, 101, 100, 100}));
        EXPECT_FLOAT_EQ(rows[1], 0.1f);
        // Three sample features a sample: voiced frame 0 has voicing 1, unvoiced frame 1 a zero sine.
        const std::vector<float>& samples = network.calls[0].samples;
        ASSERT_EQ(samples.size(), 3u * 2 * 3);
        EXPECT_EQ(samples[2], 1.0f);
        EXPECT_EQ(samples[6 + 1], 0.0f);
        EXPECT_EQ(samples[6 + 2], 0.0f);
        vocoder.Close();
    }
}

} // namespace
} // namespace hvsinger2

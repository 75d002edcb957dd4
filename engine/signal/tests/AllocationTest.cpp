// The per-sample and per-frame paths of the vocoder, the excitations and the parameter stages run
// on the audio thread or its prefetching workers: after the first frames they must not allocate.

#include "engine/signal/Crossfader.h"
#include "engine/signal/DnnParameterConverter.h"
#include "engine/signal/ExcitationGenerator.h"
#include "engine/signal/FastMixedExcitation.h"
#include "engine/signal/MixedExcitation.h"
#include "engine/signal/MlsaFilter.h"
#include "engine/signal/MlsaFilterBasedMixedExcitation.h"
#include "engine/signal/PitchTuner.h"
#include "engine/signal/SimpleExcitation.h"
#include "engine/signal/TunelessController.h"
#include "engine/signal/Vocoder.h"
#include "engine/stages/ConstantParameterGenerator.h"
#include "engine/stages/GeneratedParameters.h"
#include "engine/testing/AllocationCounting.h"
#include "engine/testing/SingingLabels.h"
#include "engine/testing/StageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace hvsinger2
{
namespace
{

using test::CountedAllocations;

// Samples per frame, used both for the excitations and for the vocoder's blocks.
constexpr uint64_t kFrame = 240;

// Runs count frames in the order the excitations expect: start, one call per sample, finish. The
// frame number starts from 0 on each call, so each run begins unvoiced.
void Frames(IExcitation& excitation, const std::vector<double>& bands, int count)
{
    for (int f = 0; f < count; ++f)
    {
        // Frames 0 to 2 get period 0, frames 3 to 5 get 183, 184 and 185, frames 6 to 8 get 0
        // again, so runs of both kinds and the changes between them are covered.
        const double period = (f / 3) % 2 == 0 ? 0.0 : 180.0 + f; // voiced and unvoiced runs
        excitation.StartFrame(period, bands.data(), bands.size(), kFrame);
        for (uint64_t i = 0; i < kFrame; ++i)
        {
            excitation.GetExcitation();
        }
        excitation.FinishFrame(period);
    }
}

TEST(Allocation, ExcitationsAllocateNothingAfterTheirFirstFrame)
{
    // Two halves of eleven values, 0.5 and 0.1, shared by the excitations that work from bands.
    std::vector<double> bands(22, 0.5);
    for (size_t i = 11; i < 22; ++i)
    {
        bands[i] = 0.1;
    }
    // The cepstrum has 30 values to match the size given to the cepstral excitation below.
    std::vector<double> cepstrum(30, 0.05);
    cepstrum[0] = 0.5;
    struct Case
    {
        std::unique_ptr<IExcitation> excitation;
        // Points to one of the vectors above, which outlive the cases.
        const std::vector<double>* bands;
    };
    Case cases[] = {
        {std::make_unique<SimpleExcitation>(), &bands},
        {std::make_unique<MixedExcitation>(0, true), &bands},
        {std::make_unique<MixedExcitation>(1, false), &bands},
        {std::make_unique<FastMixedExcitation>(0), &bands},
        {std::make_unique<MlsaFilterBasedMixedExcitation>(30), &cepstrum},
    };
    for (Case& c : cases)
    {
        // The two warm-up frames are both unvoiced, so the first voiced frame falls into the
        // counted part and must not allocate either.
        Frames(*c.excitation, *c.bands, 2);
        CountedAllocations counter;
        Frames(*c.excitation, *c.bands, 30);
        // The reset is counted as well, and so are the frames after it: a reset that dropped its
        // buffers would show up here.
        c.excitation->Reset();
        Frames(*c.excitation, *c.bands, 30);
        EXPECT_EQ(counter.Count(), 0u);
    }
}

TEST(Allocation, TheVocoderAllocatesNothingAfterItsFirstBlock)
{
    ConstantParameterGenerator<double> excitation, mgc, alpha;
    std::vector<double> samples(kFrame, 100.0);
    excitation.SetConstant(samples);
    std::vector<double> cepstrum(40, 0.02);
    cepstrum[0] = 3.0;
    mgc.SetConstant(cepstrum);
    alpha.SetConstant({0.55});
    MlsaFilter filter(40);
    Vocoder vocoder(&filter, &excitation, &mgc, &alpha, 40);
    test::TestLabels labels = test::TestLabels::OfSize(1);
    ASSERT_TRUE(vocoder.Open(labels));
    GeneratedParameters<double> out(8, kFrame);
    // Eight frames is the largest block of this test, so the buffers reach their full size before
    // counting starts.
    vocoder.Read(8, out);
    std::vector<double> part(kFrame, 1.0);
    // The piecewise path keeps its own copy of the cepstrum, which gets its memory on this first
    // call.
    vocoder.ReadPartOfFrame(20, 0, 100, kFrame, part.data());

    CountedAllocations counter;
    for (int block = 0; block < 20; ++block)
    {
        // Block sizes run from 1 to 8, so the parameter buffers shrink and grow again within the
        // memory they already have.
        vocoder.Read(block % 8 + 1, out);
    }
    // Moves back, which also resets the filter.
    vocoder.Seek(3, FROM_BEGIN);
    vocoder.Read(8, out);
    // The first call enters a new frame, with a seek and a parameter read; the second stays in
    // that frame and only filters.
    vocoder.ReadPartOfFrame(40, 10, 100, kFrame, part.data());
    vocoder.ReadPartOfFrame(40, 10, 100, kFrame, part.data());
    EXPECT_EQ(counter.Count(), 0u);
    std::vector<int> counted(3); // the counter does see allocations
    EXPECT_EQ(counter.Count(), 1u);
}

// Reads ahead of the vocoder: the model converter, the cross-fader behind it, the excitation stage
// and the pitch stages keep their buffers between reads.
class ZeroProcessor : public IDnnManager::IProcessor
{
public:
    explicit ZeroProcessor(uint64_t size) : size_(size) {}
    // Ignores its input and fills size_ floats, so the output buffer must hold at least that many.
    bool Run(const float*, float* output) override
    {
        std::fill(output, output + size_, 0.25f);
        return true;
    }

private:
    uint64_t size_;
};

TEST(Allocation, ParameterStagesAllocateNothingInSteadyReading)
{
    test::TestLabels labels = test::TestLabels::OfSize(1);
    ConstantParameterGenerator<double> input;
    input.SetConstant(std::vector<double>(6, 0.5));
    // One run gives 8 frames of 3 values, the segment length times the output dimension set below.
    ZeroProcessor processor(8 * 3);
    Configuration sizes;
    sizes.Set("M_NUM_INPUT_DIMENSIONS", "5");
    sizes.Set("M_NUM_OUTPUT_DIMENSIONS", "3");
    sizes.Set("M_SEGMENT_LENGTH", "8");
    DnnModel model;
    ASSERT_TRUE(model.Set("M", &processor, sizes, true).IsSuccess());
    DnnEngine engine;
    engine.SetModel(&model);
    DnnParameterConverter converter(&engine, &input, 1, 5, 3, 4, "FFNN");
    Crossfader fader(&converter, nullptr, 3, 56, 20);
    ASSERT_TRUE(fader.Open(labels));

    ConstantParameterGenerator<double> logF0, aperiodicity;
    // This source feeds both the excitation and the pitch stages. It is constant, so neither
    // reader can change the value the other gets.
    logF0.SetConstant({std::log(220.0)});
    aperiodicity.SetConstant(std::vector<double>(22, 0.5));
    ExcitationGenerator excitation(&logF0, &aperiodicity, 48000, 1, true, 0, 22);
    ASSERT_TRUE(excitation.Open(labels));

    const AnalyzedLabel sung = test::SingingLabels({{"a", "A4"}, {"i", "C5"}});
    test::FixedTiming timing({{500}, {500}});
    ConstantParameterGenerator<double> weight;
    weight.SetConstant({0.5});
    // The tuner reads through the tuneless stage, so reading the tuner exercises both.
    TunelessController tuneless(&logF0, &weight, &timing, test::SingingToneExtractor(), 1, 0);
    PitchTuner tuner(&tuneless, &timing, test::SingingToneExtractor());
    ASSERT_TRUE(tuner.SetRatio(0.5));
    ASSERT_TRUE(tuner.Open(sung));

    // Sixteen rows match the largest read below.
    GeneratedParameters<double> features(16, 3), samples(16, kFrame), pitch(16, 1);
    const auto readAll = [&](int blocks)
    {
        for (int block = 0; block < blocks; ++block)
        {
            // Reads grow from 1 to 16 frames and start over, so requests of varying sizes cross
            // the stages' internal blocks at different places.
            const uint64_t count = block % 16 + 1;
            fader.Read(count, features);
            excitation.Read(count, samples);
            tuner.Read(count, pitch);
        }
    };
    // Forty blocks are two full rounds of 1 to 16 and then 1 to 8, so the largest request has been
    // made twice before counting starts.
    readAll(40);
    CountedAllocations counter;
    readAll(40);
    // Seeking back is counted too, together with the reads that have to pick up again from frame
    // 10. The excitation stage is not moved and simply reads on.
    fader.Seek(10, FROM_BEGIN);
    tuner.Seek(10, FROM_BEGIN);
    readAll(20);
    EXPECT_EQ(counter.Count(), 0u);
}

} // namespace
} // namespace hvsinger2

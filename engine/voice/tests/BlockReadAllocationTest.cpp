// A reader that pulls block after block (the audio thread) through one reused condition allocates
// nothing once its buffers have grown, and gets the same samples as runs of fresh conditions.

#include "engine/testing/AllocationCounting.h"
#include "engine/voice/ExclusiveSynthesizer.h"
#include "engine/voice/tests/FakeSynthesizer.h"
#include "engine/voicebase/IHVNotifier.h"
#include "engine/voicebase/NotifierAdapter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace hvsinger2
{
namespace
{

using RunCondition = ExclusiveSynthesizer::Condition<IHVNotifier, NotifierAdapter>;

class OneFakeCreator : public ISynthesizerCreator
{
public:
    std::unique_ptr<ISynthesizer> CreateSynthesizer(const Configuration&) override
    {
        auto made = std::make_unique<test::FakeSynthesizer>();
        last = made.get();
        return made;
    }
    const LabelAnalyzer* GetLabelAnalyzer() const override { return &analyzer; }

    LabelAnalyzer analyzer;
    test::FakeSynthesizer* last = nullptr;
};

void Describe(RunCondition& condition, uint64_t begin, uint64_t count, uint64_t rate, std::vector<double>& out)
{
    condition.GetTimeSpan().SetBeginTime(static_cast<double>(begin) / static_cast<double>(rate));
    condition.GetTimeSpan().SetEndTime(static_cast<double>(begin + count) / static_cast<double>(rate));
    condition.SetWaveformBuffer(&out);
}

TEST(BlockRead, AReusedConditionAllocatesNothingAfterWarmUpAndSingsAsFreshOnes)
{
    constexpr uint64_t kBlock = 512;
    // Without and with the output resampler.
    for (const uint64_t rate : {uint64_t{48000}, uint64_t{44100}})
    {
        OneFakeCreator creator;
        ExclusiveSynthesizer reusing, renewing;
        AnalyzedLabel labels;
        labels.Add(AnalyzedContext(), 0, LabelTime{0.0, 4.0});
        for (ExclusiveSynthesizer* singer : {&reusing, &renewing})
        {
            ASSERT_EQ(singer->Initialize(creator, false), 0);
            ASSERT_EQ(singer->SetSamplingFrequency(rate), 0);
            ASSERT_EQ(singer->SetScore(labels), 0);
        }

        RunCondition reused;
        std::vector<double> out;
        std::vector<double> sung;
        sung.reserve(200 * kBlock);
        uint64_t allocations = 0;
        {
            test::CountedAllocations counted;
            for (uint64_t b = 0; b < 200; ++b)
            {
                // The first blocks grow the buffers.
                if (b == 4)
                    test::TakeAllocationCount();
                reused.Reset();
                Describe(reused, b * kBlock, kBlock, rate, out);
                if (reusing.Synthesize(reused, false) != 0 || out.size() != kBlock)
                    break;
                sung.insert(sung.end(), out.begin(), out.end());
            }
            allocations = counted.Count();
        }
        EXPECT_EQ(allocations, 0u) << "at " << rate << " Hz";
        ASSERT_EQ(sung.size(), 200 * kBlock) << "at " << rate << " Hz";

        // The same blocks, each through a condition of its own.
        std::vector<double> fresh;
        for (uint64_t b = 0; b < 200; ++b)
        {
            RunCondition condition;
            std::vector<double> block;
            Describe(condition, b * kBlock, kBlock, rate, block);
            ASSERT_EQ(renewing.Synthesize(condition, false), 0);
            fresh.insert(fresh.end(), block.begin(), block.end());
        }
        EXPECT_EQ(sung, fresh) << "at " << rate << " Hz";
    }
}

// The read that never waits, in sequence: its look at the window keeps what it found for the read,
// so every frame is sung once, nothing is allocated after warm-up, and the samples are the waiting
// reads' samples.
TEST(BlockRead, ReadyReadsInSequenceSingEveryFrameOnce)
{
    constexpr uint64_t kBlock = 512;
    constexpr uint64_t kBlocks = 200;
    for (const uint64_t rate : {uint64_t{48000}, uint64_t{44100}})
    {
        OneFakeCreator readyCreator, waitingCreator;
        ExclusiveSynthesizer ready, waiting;
        AnalyzedLabel labels;
        labels.Add(AnalyzedContext(), 0, LabelTime{0.0, 4.0});
        ASSERT_EQ(ready.Initialize(readyCreator, false), 0);
        ASSERT_EQ(waiting.Initialize(waitingCreator, false), 0);
        for (ExclusiveSynthesizer* singer : {&ready, &waiting})
        {
            ASSERT_EQ(singer->SetSamplingFrequency(rate), 0);
            ASSERT_EQ(singer->SetScore(labels), 0);
        }

        RunCondition condition;
        std::vector<double> out;
        std::vector<double> sung;
        sung.reserve(kBlocks * kBlock);
        uint64_t allocations = 0;
        {
            test::CountedAllocations counted;
            for (uint64_t b = 0; b < kBlocks; ++b)
            {
                if (b == 4)
                    test::TakeAllocationCount();
                condition.Reset();
                Describe(condition, b * kBlock, kBlock, rate, out);
                bool isReady = false;
                if (ready.SynthesizeIfReady(condition, isReady) != 0 || !isReady || out.size() != kBlock)
                    break;
                sung.insert(sung.end(), out.begin(), out.end());
            }
            allocations = counted.Count();
        }
        EXPECT_EQ(allocations, 0u) << "at " << rate << " Hz";
        ASSERT_EQ(sung.size(), kBlocks * kBlock) << "at " << rate << " Hz";
        // The frames under the blocks, the look's three frames ahead and the resampler's delay.
        const uint64_t frames = kBlocks * kBlock * 48000 / rate / 240 + 8;
        EXPECT_LE(readyCreator.last->framesRead, frames) << "at " << rate << " Hz";

        std::vector<double> expected;
        for (uint64_t b = 0; b < kBlocks; ++b)
        {
            condition.Reset();
            Describe(condition, b * kBlock, kBlock, rate, out);
            ASSERT_EQ(waiting.Synthesize(condition, false), 0);
            expected.insert(expected.end(), out.begin(), out.end());
        }
        EXPECT_EQ(sung, expected) << "at " << rate << " Hz";
    }
}

} // namespace
} // namespace hvsinger2

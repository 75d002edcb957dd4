// Reading a built graph runs on the audio thread: once every cache is warm, a read of the whole
// phrase again allocates nothing.

#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/SeekPosition.h"
#include "engine/synthesis/DnnSynthesizer.h"
#include "engine/testing/AllocationCounting.h"
#include "engine/testing/OnnxTestModels.h"
#include "engine/testing/SyntheticVoice.h"

#include <gtest/gtest.h>

namespace hvsinger2
{
namespace
{

TEST(GraphAllocation, ReadingAWarmGraphAgainAllocatesNothing)
{
    test::SyntheticVoice voice(test::OnnxTestModelFolder());
    DnnSynthesizer synthesizer(voice.GetVoice(), nullptr, voice.GetNeuralVocoder(), voice.GetAnalyzer());
    ASSERT_EQ(
        synthesizer.BuildGraph(voice.MakeConfiguration({{"SYNTHESIZER_EXCITATION_TYPE", "fast_mixed"}})).GetCode(), 0);
    ASSERT_TRUE(synthesizer.Open(test::SyntheticPhrase()));
    GeneratedParameters<double> row(1, test::SyntheticVoice::kFramePeriod);
    uint64_t frames = 0;
    while (synthesizer.Read(1, row) == 1)
        ++frames;
    ASSERT_EQ(synthesizer.Seek(0, FROM_BEGIN), 0);
    test::CountedAllocations counter;
    uint64_t again = 0;
    while (synthesizer.Read(1, row) == 1)
        ++again;
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_EQ(again, frames);
}

} // namespace
} // namespace hvsinger2

// The audio callback's synthesis that never waits: it delivers nothing while the samples are still
// being made in the background, and once they are ready exactly what the waiting synthesis gives.

#include "engine/testing/DataFolders.h"
#include "engine/testing/OnnxTestModels.h"
#include "engine/testing/SyntheticVoice.h"
#include "engine/testing/TempFolder.h"
#include "engine/voice/HVNeuralVoice.h"
#include "engine/voice/HVSinger.h"
#include "engine/voice/HVSynthCondition.h"
#include "engine/voicebase/HVAnalyzedScore.h"
#include "engine/voicebase/HVAnalyzer.h"
#include "engine/voicebase/HVScore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace hvsinger2
{
namespace
{

TEST(SynthesizeIfReady, DeliversOnlyReadySamplesAndThenTheSameAsSynthesize)
{
    {
        HVSinger idle;
        HVSynthCondition condition;
        std::vector<double> out{1.0};
        condition.SetWaveformBuffer(&out);
        bool ready = false;
        // Without a synthesizer the run fails as Synthesize does.
        EXPECT_EQ(idle.SynthesizeIfReady(condition, ready), 6);
        EXPECT_TRUE(out.empty());
    }
    test::TempFolder folder("ifready");
    test::SyntheticVoiceOptions options;
    options.settings = {{"SYNTHESIZER_NUM_THREADS", "2"}};
    HVNeuralVoice voice;
    ASSERT_EQ(
        voice.Load(test::WriteSyntheticVoiceFile(folder.File("voice.bin"), test::OnnxTestModelFolder(), options), {}),
        0);
    HVScore score;
    ASSERT_EQ(score.ReadMusicXml(test::TestDataFolder("engine/voice") + "/song.musicxml"), 0);
    HVAnalyzer analyzer;
    ASSERT_EQ(analyzer.Load("j", test::InstalledDictionaryFolder(), ""), 0);
    HVAnalyzedScore analyzed;
    ASSERT_EQ(analyzer.Analyze(score, analyzed), 0);
    HVSinger singer;
    ASSERT_EQ(singer.Initialize(voice, false), 0);
    ASSERT_EQ(singer.SetSamplingFrequency(48000), 0);
    ASSERT_EQ(singer.SetScore(analyzed), 0);

    const auto window = [](HVSynthCondition& condition, std::vector<double>& out, double begin)
    {
        condition.SetBeginTime(begin);
        condition.SetEndTime(begin + 0.01);
        condition.SetWaveformBuffer(&out);
    };
    std::vector<double> waited;
    {
        HVSynthCondition condition;
        window(condition, waited, 1.0);
        ASSERT_EQ(singer.Synthesize(condition, false), 0);
        ASSERT_EQ(waited.size(), 480u);
    }
    // Polled until ready (the background work gets there), the same samples.
    std::vector<double> out;
    bool ready = false;
    for (int attempt = 0; attempt < 20000 && !ready; ++attempt)
    {
        HVSynthCondition condition;
        window(condition, out, 1.0);
        ASSERT_EQ(singer.SynthesizeIfReady(condition, ready), 0);
        if (!ready)
        {
            EXPECT_TRUE(out.empty());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ASSERT_TRUE(ready);
    EXPECT_EQ(out, waited);

    // While an asynchronous run goes on, nothing waits for it and it is not stopped.
    std::vector<double> whole;
    HVSynthCondition render;
    render.SetWaveformBuffer(&whole);
    ASSERT_EQ(singer.Synthesize(render, true), 0);
    HVSynthCondition condition;
    window(condition, out, 0.5);
    ASSERT_EQ(singer.SynthesizeIfReady(condition, ready), 0);
    EXPECT_FALSE(ready);
    EXPECT_EQ(singer.Stop(), 0);
}

} // namespace
} // namespace hvsinger2

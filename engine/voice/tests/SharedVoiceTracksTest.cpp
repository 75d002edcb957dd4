// Eight tracks over one voice, the way a song with eight song tracks plays: each track pulls 512
// samples at a time on its own audio thread, synchronously, while the message thread sets new scores
// and global values on them. The tracks share the voice's networks and one worker pool; every block
// must come whole, and under ThreadSanitizer (./test builds this with it) nothing may race.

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

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace hvsinger2
{
namespace
{

constexpr int kTracks = 8;
constexpr uint64_t kRate = 48000;
constexpr uint64_t kBlock = 512;
constexpr int kBlocksPerTrack = 120;

TEST(SharedVoiceTracks, EightTracksPullBlocksWhileTheMessageThreadEditsThem)
{
    test::TempFolder folder("tracks");
    test::SyntheticVoiceOptions options;
    options.settings = {
        {"BASIC_TIMING_GAPS", "c@*:-12"}, {"TIMING_REPRODUCIBILITY", "0"}, {"SYNTHESIZER_NUM_THREADS", "2"}};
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

    std::vector<std::unique_ptr<HVSinger>> singers;
    for (int t = 0; t < kTracks; ++t)
    {
        singers.push_back(std::make_unique<HVSinger>());
        ASSERT_EQ(singers.back()->Initialize(voice, false), 0);
        ASSERT_EQ(singers.back()->SetSamplingFrequency(kRate), 0);
        ASSERT_EQ(singers.back()->SetScore(analyzed), 0);
    }

    std::atomic<int> tracksPlaying{kTracks};
    std::vector<int> failedRuns(kTracks, 0);
    std::vector<int> shortBlocks(kTracks, 0);
    std::vector<std::thread> audio;
    for (int t = 0; t < kTracks; ++t)
    {
        audio.emplace_back(
            [&, t]
            {
                std::vector<double> block;
                for (int b = 0; b < kBlocksPerTrack; ++b)
                {
                    HVSynthCondition condition;
                    condition.SetBeginTime(static_cast<double>(b * kBlock) / kRate);
                    condition.SetEndTime(static_cast<double>((b + 1) * kBlock) / kRate);
                    condition.SetWaveformBuffer(&block);
                    if (singers[static_cast<size_t>(t)]->Synthesize(condition, false) != 0)
                        ++failedRuns[static_cast<size_t>(t)];
                    else if (block.size() != kBlock)
                        ++shortBlocks[static_cast<size_t>(t)];
                }
                --tracksPlaying;
            });
    }
    // The message thread: a new score or a new global value on one track after another.
    int edits = 0;
    while (tracksPlaying.load() > 0)
    {
        HVSinger& singer = *singers[static_cast<size_t>(edits % kTracks)];
        if (edits % 2 == 0)
            EXPECT_EQ(singer.SetScore(analyzed), 0);
        else
            EXPECT_EQ(singer.SetGlobalVibratoAmplitude(0.1 * (edits % 5)), 0);
        ++edits;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (std::thread& thread : audio)
        thread.join();
    EXPECT_GT(edits, 0);
    EXPECT_EQ(failedRuns, std::vector<int>(kTracks, 0));
    EXPECT_EQ(shortBlocks, std::vector<int>(kTracks, 0));
}

} // namespace
} // namespace hvsinger2

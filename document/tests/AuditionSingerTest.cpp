// The audition's excerpt over the recording engine: which lyric is sung, the span between the
// silences, and silence when the analysis fails or the note stops before its excerpt is ready.

#include "document/AuditionSinger.h"
#include "document/LyricRules.h"
#include "document/testing/RecordingSingerEngine.h"
#include "document/testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{

constexpr double kRate = 48000.0;

struct Excerpt
{
    explicit Excerpt(const std::string& initialLyric, const std::string& failing = {}, bool withVoice = true)
    {
        auto engine = std::make_unique<RecordingSingerEngine>();
        record = engine->GetRecord();
        record->logSynthesis = false;
        if (!failing.empty())
            record->failures[failing] = 1;
        // The track's engine holds the loaded voice that the audition sings.
        RecordingSingerEngine track;
        track.LoadVoice("/voices/Test.voice", {});
        AuditionSinger::Setup setup;
        if (withVoice)
            setup.voice = track.GetSharedVoice();
        setup.analyzerMode = "je";
        setup.statesPerPhoneme = record->states;
        setup.initialLyric = initialLyric;
        auto handed = std::make_shared<std::unique_ptr<SingerEngine>>(std::move(engine));
        singer = std::make_unique<AuditionSinger>(setup, [handed] { return std::move(*handed); });
    }

    // Every sample the excerpt gives, block by block, as the pulling thread takes it; waits (a hang
    // guard of 2000 empty blocks) for the worker to prepare it.
    std::vector<double> Sing(int key, float velocity)
    {
        singer->Start(key, velocity, kRate);
        std::vector<double> all, block;
        for (int empty = 0; empty < 2000;)
        {
            singer->Render(512, block);
            if (block.empty())
            {
                if (!all.empty())
                    break;
                ++empty;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            all.insert(all.end(), block.begin(), block.end());
        }
        return all;
    }

    std::shared_ptr<RecordingSingerEngine::Record> record;
    std::unique_ptr<AuditionSinger> singer;
};

TEST(AuditionSinger, SingsTheNoteBetweenTheSilences)
{
    // The fake gives "ら" two phonemes and any other lyric (the solfege syllable) one; each lasts 0.1 s.
    const struct
    {
        const char* initialLyric;
        int phonemes;
    } cases[] = {{"ら", 2}, {"", 1}};
    for (const auto& c : cases)
    {
        Excerpt excerpt(c.initialLyric);
        const auto sung = excerpt.Sing(60, EncodeKeyParameter(false, 0));
        // From the end of the leading silence to the last state of the note's phonemes.
        EXPECT_NEAR(static_cast<double>(sung.size()) / kRate, 0.1 * c.phonemes, 0.03) << c.initialLyric;
        for (double s : sung)
            ASSERT_EQ(s, RecordingSingerEngine::kSample);
        const auto calls = excerpt.record->Calls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "SetSamplingFrequency 48000"), calls.end());
        // It sings the track's voice and loads none of its own.
        EXPECT_EQ(calls.front(), "UseSharedVoice /voices/Test.voice");
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                [](const std::string& call) { return call.rfind("LoadVoice", 0) == 0; }),
                  0);
    }
}

TEST(AuditionSinger, StaysSilentWhenTheExcerptCannotBeMadeOrTheNoteIsGone)
{
    const auto silentAfter = [](Excerpt& excerpt, const std::string& call)
    {
        // Once the worker has made the call, nothing more comes for this note.
        for (int i = 0; i < 5000; ++i)
        {
            const auto calls = excerpt.record->Calls();
            if (std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(call, 0) == 0; }))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::vector<double> block;
        for (int i = 0; i < 20; ++i)
        {
            excerpt.singer->Render(512, block);
            if (!block.empty())
                return false;
        }
        return true;
    };
    for (const char* failing : {"UseSharedVoice", "Initialize", "LoadAnalyzer", "Analyze", "SetScore", "GetParameter"})
    {
        Excerpt excerpt("ら", failing);
        excerpt.singer->Start(60, EncodeKeyParameter(false, 0), kRate);
        EXPECT_TRUE(silentAfter(excerpt, failing)) << failing;
    }
    // Without a voice of the track's there is nothing to sing.
    {
        Excerpt excerpt("ら", {}, false);
        excerpt.singer->Start(60, EncodeKeyParameter(false, 0), kRate);
        EXPECT_TRUE(silentAfter(excerpt, "UseSharedVoice null"));
        EXPECT_FALSE(excerpt.singer->IsLoaded());
    }
    // Released before the worker has prepared it: the excerpt is dropped.
    Excerpt excerpt("ら");
    excerpt.singer->Start(60, EncodeKeyParameter(false, 0), kRate);
    excerpt.singer->Stop();
    EXPECT_TRUE(silentAfter(excerpt, "LoadAnalyzer"));
}

// An idle worker sleeps with no time-out, through a stretch as long as another audition's busy second,
// and a key that nobody woke it for (a host's MIDI on the audio thread) still wakes it and sings.
TEST(AuditionSinger, AnIdleWorkerSleepsUntilAKeyWakesIt)
{
    Excerpt excerpt("ら");
    ASSERT_TRUE(WaitUntil([&] { return excerpt.singer->IsLoaded() && excerpt.singer->IsAsleep(); }));
    const std::uint64_t wakes = excerpt.singer->GetWakeCount();
    {
        Excerpt other("ら");
        ASSERT_TRUE(WaitUntil([&] { return other.singer->IsAsleep(); }));
    }
    EXPECT_EQ(excerpt.singer->GetWakeCount(), wakes);
    EXPECT_TRUE(excerpt.singer->IsAsleep());
    const auto sung = excerpt.Sing(60, EncodeKeyParameter(false, 0));
    EXPECT_NEAR(static_cast<double>(sung.size()) / kRate, 0.2, 0.03);
}

} // namespace

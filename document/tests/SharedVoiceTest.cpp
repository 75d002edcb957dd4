// One loaded voice sung by two real engines: the second takes the first one's voice instead of loading
// it again, sings with it on a thread of its own while the first sings on this one, and goes on singing
// after the first has loaded another voice and cleared it (AddressSanitizer and ThreadSanitizer watch).

#include "document/SingerEngine.h"
#include "document/testing/RecordingSingerEngine.h"

#include "engine/testing/DataFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace
{

std::string DefaultVoiceFile()
{
    return std::string(VOXTREL_INSTALLED_VOICES) + "/Default/" + VOXTREL_DEFAULT_VOICE_VERSION + "/Default.voice";
}

std::string DefaultVoiceFolder()
{
    return std::string(VOXTREL_INSTALLED_VOICES) + "/Default/" + VOXTREL_DEFAULT_VOICE_VERSION;
}

// A one-note song (0.8 s of rest, "ら" on key 60 for 0.8 s, 0.8 s of rest) set into `engine`.
bool SetSong(SingerEngine& engine)
{
    if (engine.LoadAnalyzer("je", hvsinger2::test::InstalledDictionaryFolder()) != 0)
        return false;
    hvsinger2::HVScore score;
    score.AddTempoMark(150.0);
    score.AddBeatMark(2, 4);
    score.AddRest(1920);
    score.AddNote(1920, "ら", 48, false, false, 0, 0, 0, false, 0);
    score.AddRest(1920);
    SingerEngine::Analysis analysis;
    return engine.Analyze(score, analysis) == 0 && engine.SetScore(analysis) == 0;
}

// The loudest sample over the note, sung in 50 ms windows.
double PeakOverTheNote(SingerEngine& engine)
{
    double peak = 0.0;
    std::vector<double> out;
    for (double t = 0.85; t < 1.55; t += 0.05)
    {
        SingerEngine::Window window;
        window.begin = t;
        window.end = t + 0.05;
        window.noPrefetch = true;
        if (engine.Synthesize(window, out) != 0)
            return -1.0;
        for (double s : out)
            peak = std::max(peak, std::abs(s));
    }
    return peak;
}

TEST(SharedVoice, TwoEnginesSingOneLoadedVoiceAndItOutlivesTheFirstOnesReload)
{
    auto track = CreateSingerEngine();
    EXPECT_EQ(track->GetSharedVoice(), nullptr) << "nothing loaded yet";
    ASSERT_EQ(track->LoadVoice(DefaultVoiceFile(), {DefaultVoiceFolder()}), 0);
    ASSERT_EQ(track->Initialize(false), 0);
    ASSERT_EQ(track->SetSamplingFrequency(48000), 0);
    ASSERT_TRUE(SetSong(*track));
    auto voice = track->GetSharedVoice();
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(track->GetSharedVoice(), voice);

    auto audition = CreateSingerEngine();
    ASSERT_EQ(audition->UseSharedVoice(voice), 0);
    EXPECT_EQ(audition->GetSharedVoice(), voice);
    ASSERT_EQ(audition->Initialize(false), 0);
    ASSERT_EQ(audition->SetSamplingFrequency(48000), 0);
    ASSERT_TRUE(SetSong(*audition));

    // Both sing the same voice at once, each on its own thread.
    double auditionPeak = 0.0;
    std::thread other([&] { auditionPeak = PeakOverTheNote(*audition); });
    const double trackPeak = PeakOverTheNote(*track);
    other.join();
    EXPECT_GT(trackPeak, 100.0);
    EXPECT_GT(auditionPeak, 100.0);

    // The track loads the voice again and then clears it: a voice of its own each time, while the
    // audition keeps the one it sings.
    ASSERT_EQ(track->Finalize(), 0);
    ASSERT_EQ(track->LoadVoice(DefaultVoiceFile(), {DefaultVoiceFolder()}), 0);
    EXPECT_NE(track->GetSharedVoice(), voice);
    track->ClearVoice();
    EXPECT_EQ(track->GetSharedVoice(), nullptr);
    voice.reset();
    EXPECT_GT(PeakOverTheNote(*audition), 100.0);
    track.reset();
    EXPECT_GT(PeakOverTheNote(*audition), 100.0);
}

TEST(SharedVoice, OnlyALoadedVoiceOfTheSameKindOfEngineIsTaken)
{
    auto engine = CreateSingerEngine();
    EXPECT_EQ(engine->UseSharedVoice(nullptr), 5);
    RecordingSingerEngine fake;
    ASSERT_EQ(fake.LoadVoice("/voices/Test.voice", {}), 0);
    EXPECT_EQ(engine->UseSharedVoice(fake.GetSharedVoice()), 5);
    // A failed load shares nothing.
    EXPECT_NE(engine->LoadVoice("/nowhere/Missing.voice", {"/nowhere"}), 0);
    EXPECT_EQ(engine->GetSharedVoice(), nullptr);
    // The fake takes only its own kind.
    EXPECT_EQ(fake.UseSharedVoice(nullptr), 5);
}

} // namespace

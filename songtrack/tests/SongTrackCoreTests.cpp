// The song-track core on its own, as a plug-in processor would hold it: a wrapper over the recording
// engine, a play head the test moves, and the test thread as both message and audio thread. Blocks are
// scaled and copied to both channels; a real-time core reads only from the ring its renderer fills,
// and a non-real-time one synthesises each block.
#include "songtrack/SongTrackCore.h"

#include "Pump.h"
#include "document/EventTrees.h"
#include "document/testing/RecordingSingerEngine.h"
#include "document/testing/WrapperTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

struct Head : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    void Set(bool playing, std::int64_t samples)
    {
        info.setIsPlaying(playing);
        info.setTimeInSamples(samples);
        info.setTimeInSeconds(static_cast<double>(samples) / kRate);
    }
    PositionInfo info;
};

struct CoreTrack
{
    CoreTrack()
    {
        auto engine = std::make_unique<RecordingSingerEngine>();
        record = engine->GetRecord();
        wrapper = std::make_unique<HVSingerWrapper>(log.pointer, juce::Identifier("SignerConfig"), nullptr, nullptr,
                                                    nullptr, nullptr, std::move(engine));
        const juce::ValueTree voice = InstallVoice(folders.voices, "Test.voice", "1.0.0", "voice bytes");
        wrapper->SetVoice(voice);
        ready =
            songtrack_testing::pumpUntil([this] { return wrapper->IsReady() && !wrapper->IsVoiceHashCheckRunning(); },
                                         "the voice", juce::RelativeTime::seconds(20));
        for (int k = 0; k < 8; ++k)
            wrapper->GetScore().GetNoteTrack().AddEvent(
                CreateNoteTree(3840 + 960 * k, 960, "ら", 60, 0, 0, false, false, false, false), nullptr);
        wrapper->SetScoreToHVSinger();
        wrapper->UpdatePlaybackAnswers();
        record->logSynthesis = false;
        core.Attach(*wrapper, [] { return std::make_unique<RecordingSingerEngine>(); }, {});
        core.Prepare(kRate, kBlock);
    }
    ~CoreTrack() { core.Detach(true); }

    void Play(juce::AudioBuffer<float>& buffer, std::int64_t at)
    {
        head.Set(true, at);
        core.Process(buffer, &head, false, kRate);
    }

    ScopedTrackFolders folders;
    BreadcrumbLog log;
    std::shared_ptr<RecordingSingerEngine::Record> record;
    std::unique_ptr<HVSingerWrapper> wrapper;
    ProcessorCommandIDBroadcaster commands;
    juce::CriticalSection callbackLock;
    SongTrackCore core{commands, callbackLock};
    Head head;
    bool ready = false;
};

TEST(SongTrackCore, ARealTimeCoreSingsFromItsRingAndAnOfflineOneAtOnce)
{
    CoreTrack track;
    ASSERT_TRUE(track.ready);
    const float level = static_cast<float>(RecordingSingerEngine::kSample * SongTrackCore::kSampleScale);
    juce::AudioBuffer<float> buffer(2, kBlock);

    // Real time: the first blocks are silence while the ring's thread renders, then the song comes.
    EXPECT_FALSE(track.core.IsNonRealtime());
    std::int64_t at = 0;
    bool sounded = false;
    // Each look plays the next block, as a device does, until one sounds.
    songtrack_testing::pumpUntil(
        [&]
        {
            track.Play(buffer, at);
            at += kBlock;
            sounded = buffer.getMagnitude(0, kBlock) > 0.0f;
            return sounded;
        },
        "the song from the ring", juce::RelativeTime::seconds(30));
    ASSERT_TRUE(sounded);
    EXPECT_GT(track.wrapper->GetUnreadyBlockCount(), 0u);
    EXPECT_EQ(buffer.getSample(0, kBlock - 1), level);
    EXPECT_EQ(buffer.getSample(1, kBlock - 1), level);

    // Non-real-time (an export): no ring, and every block holds its samples at once.
    track.core.SetNonRealtime(true);
    const auto unready = track.wrapper->GetUnreadyBlockCount();
    track.Play(buffer, 0);
    EXPECT_EQ(buffer.getSample(0, 0), level);
    EXPECT_EQ(buffer.getSample(1, 0), level);
    EXPECT_EQ(track.wrapper->GetUnreadyBlockCount(), unready);
    EXPECT_EQ(track.core.GetCounters().nonFiniteBlocks.load(), 0u);
}

TEST(SongTrackCore, TheRingIsAlwaysThereForARealTimeCore)
{
    CoreTrack track;
    ASSERT_TRUE(track.ready);
    // Asking for none still leaves one, of a quarter of the default at least.
    track.core.SetRenderAhead(0.0);
    EXPECT_EQ(track.core.GetRenderAheadSeconds(), SongTrackCore::kDefaultRenderAheadSeconds / 4.0);
    juce::AudioBuffer<float> buffer(2, kBlock);
    std::int64_t ahead = 0;
    std::int64_t at = 0;
    // Each look plays a block, as a device does, which asks the ring's thread for what it lacks.
    songtrack_testing::pumpUntil(
        [&]
        {
            track.Play(buffer, at);
            at += kBlock;
            return (ahead = track.wrapper->GetSamplesAhead()) > 0;
        },
        "the ring's samples");
    EXPECT_GT(ahead, 0);
    EXPECT_LE(ahead, static_cast<std::int64_t>(kRate * SongTrackCore::kDefaultRenderAheadSeconds / 4.0));
}

// Stopped and idle, neither the core's timer nor its ring's thread wakes, through a stretch as long
// as another timer takes to fall asleep; the first playing block wakes both, and the song comes.
TEST(SongTrackCore, AStoppedTrackSleepsUntilItsTransportStarts)
{
    CoreTrack track;
    ASSERT_TRUE(track.ready);
    juce::AudioBuffer<float> buffer(2, kBlock);
    const auto stopped = [&]
    {
        track.head.Set(false, 0);
        track.core.Process(buffer, &track.head, false, kRate);
    };
    ASSERT_TRUE(songtrack_testing::pumpUntil(
        [&]
        {
            stopped();
            return track.core.IsServiceAsleep() && track.wrapper->IsRenderAheadAsleep();
        },
        "the stopped track's sleep"));
    const std::uint64_t ringWakes = track.wrapper->GetRenderAheadWakeCount();
    {
        WakeableTimer other(SongTrackCore::kServiceIntervalMs, [] { return false; });
        songtrack_testing::pumpUntil(
            [&]
            {
                stopped();
                return other.IsAsleep();
            },
            "another timer's sleep");
    }
    EXPECT_TRUE(track.core.IsServiceAsleep());
    EXPECT_EQ(track.wrapper->GetRenderAheadWakeCount(), ringWakes);

    std::int64_t at = 0;
    EXPECT_TRUE(songtrack_testing::pumpUntil(
        [&]
        {
            track.Play(buffer, at);
            at += kBlock;
            return !track.core.IsServiceAsleep() && buffer.getMagnitude(0, kBlock) > 0.0f;
        },
        "the song after the start", juce::RelativeTime::seconds(30)));
}

} // namespace

// Song tracks in the controller, over the wrapper's recording engine: an edit of the shared marks in
// one song track brackets every other song track, and an undoable edit of a frozen track unfreezes it
// and tells the owner.

#include "document/EventTrees.h"
#include "document/testing/RecordingSingerEngine.h"
#include "document/testing/TestMessageThread.h"
#include "document/testing/WrapperTestSupport.h"
#include "standalone/testing/RecordingControllerOwner.h"
#include "standalone/tracks/AudioController.h"

#include <gtest/gtest.h>

namespace
{

// Drives song tracks through shared edits, freezes, adoption and rendering ahead, with an engine
// that stands in for the real one. The fixture is itself the controller's owner, so commands the
// controller sends end up in the list inherited from its base. AddSong pumps the message thread
// until track and voice have settled and then hands over the notes, so tests start from a finished
// state. They then look at suspension, render state and the recorded commands.
struct SongTrackController : RecordingControllerOwner
{
    SongTrackController()
    {
        // Set before any track is added, so the singers created later get a recording engine.
        controller.SetSingerEngineFactory(
            [this]() -> std::unique_ptr<SingerEngine>
            {
                auto engine = std::make_unique<RecordingSingerEngine>();
                engine->GetRecord()->writeWav = true;
                return engine;
            });
    }

    // A song track at `index` with the test voice and `notes` quarter notes from the second measure.
    SingerProcessor& AddSong(int index, int notes = 2)
    {
        TrackRecord record;
        record.type = TrackRecord::SongTrack;
        std::unique_ptr<Singer> none;
        // An empty singer pointer and an empty state mean there is nothing to adopt or restore.
        // EXPECT is used because the function returns a reference, and ASSERT works only in
        // functions returning void.
        EXPECT_TRUE(controller.AddTrackToGraph(index, record, none, {}));
        SingerProcessor& track = *controller.GetSingerProcessor(index);
        messages.PumpUntil([&track] { return !track.IsStateDirty(); }, 5000);
        Singer& singer = *track.GetSinger();
        singer.SetVoice(InstallVoice(folders.voices, "Test.voice", "1.0.0", "voice bytes"));
        EXPECT_TRUE(
            messages.PumpUntil([&singer] { return singer.IsReady() && !singer.IsVoiceHashCheckRunning(); }, 10000));
        // With the default of two, the notes start at 3840 and 4800 and the last ends at 5760.
        for (int k = 0; k < notes; ++k)
            singer.GetScore().GetNoteTrack().AddEvent(
                CreateNoteTree(3840 + 960 * k, 960, "ら", 60, 0, 0, false, false, false, false), nullptr);
        EXPECT_TRUE(singer.SetScoreToHVSinger());
        return track;
    }
    void AddAudio(int index)
    {
        TrackRecord record;
        record.type = TrackRecord::AudioTrack;
        EXPECT_TRUE(controller.AddTrackToGraph(index, record));
    }

    TestMessageThread messages;
    ScopedTrackFolders folders;
    BreadcrumbLog log;
    juce::AudioDeviceManager devices;
    // Passing `this` here is in order because the base class is already constructed when the
    // members are. The controller comes last as it uses the members above it.
    AudioController controller{devices, nullptr, &log.pointer, nullptr, nullptr, this};
};

} // namespace

TEST(SongTracks, ATempoEditInOneTrackBracketsOnlyTheOtherSongTracks)
{
    SongTrackController f;
    SingerProcessor& a = f.AddSong(0);
    SingerProcessor& b = f.AddSong(1);
    f.AddAudio(2);
    Singer& singerA = *a.GetSinger();
    Singer& singerB = *b.GetSinger();
    // Four quarter notes of 960 clocks at the default 120 beats per minute take 2.0 seconds.
    ASSERT_DOUBLE_EQ(singerB.GetScore().GetTempoTrack().ClockToSeconds(Clock{3840}).value, 2.0);

    bool bSuspended = false;
    size_t snapshots = 0;
    // The installed handler is kept and called from the replacement, since it is what ends the
    // bracket. Looking before that call catches the moment when the edit is done but the other
    // track is still held.
    const auto end = singerA.onSharedEditEnd;
    singerA.onSharedEditEnd = [&](HVSingerWrapper& caller)
    {
        bSuspended = b.isSuspended();
        snapshots = f.controller.GetPendingSnapshotCount();
        end(caller);
    };
    // The first two quarter notes stay at 120 and take 1.0 second, the next two at 60 take 2.0, so
    // clock 3840 moves from 2.0 to 3.0 seconds.
    ASSERT_TRUE(singerA.AddMark(CreateTempoTree(1920, 60.0), false));
    EXPECT_TRUE(bSuspended);
    // One snapshot, for track B: neither the edited track nor the audio track at index 2 adds one.
    EXPECT_EQ(snapshots, 1u);
    EXPECT_FALSE(b.isSuspended());
    EXPECT_FALSE(a.isSuspended());
    EXPECT_EQ(f.controller.GetPendingSnapshotCount(), 0u);
    // B's notes now stand at the new tempo's times.
    EXPECT_DOUBLE_EQ(singerB.GetScore().GetTempoTrack().ClockToSeconds(Clock{3840}).value, 3.0);

    // Called directly, the same pairing, and the caller is never suspended by the controller (during its
    // own edit only its own edit bracket suspends it).
    f.controller.BeforeSharedScoreChange(singerB);
    EXPECT_TRUE(a.isSuspended());
    EXPECT_FALSE(b.isSuspended());
    f.controller.AfterSharedScoreChange(singerB);
    EXPECT_FALSE(a.isSuspended());
}

TEST(SongTracks, AnEditOfAFrozenTrackReleasesItsFreezeAndTellsTheOwner)
{
    SongTrackController f;
    SingerProcessor& frozen = f.AddSong(0);
    SingerProcessor& live = f.AddSong(1);
    Singer& singer = *frozen.GetSinger();
    f.messages.PumpFor(50);
    ASSERT_TRUE(singer.StartFreeze());
    // Freezing runs on while messages are pumped. A render state of 2 marks the finished freeze,
    // and 0 a track that has been released.
    ASSERT_TRUE(f.messages.PumpUntil([&singer] { return singer.GetRenderState() == 2; }, 10000));
    f.messages.PumpFor(50);
    // Drops whatever was sent during the set-up and the freeze, so that the list holds only what
    // the edits below cause.
    f.commands.clear();

    // The same edit in the live track posts nothing.
    ASSERT_TRUE(live.GetSinger()->AddNote(CreateNoteTree(9600, 960, "ら", 62, 0, 0, false, false, false, false)));
    // That nothing was posted can only be judged after a posted command has had time to arrive.
    f.messages.PumpFor(100);
    EXPECT_EQ(f.commands, std::vector<int>{});
    EXPECT_EQ(singer.GetRenderState(), 2);

    ASSERT_TRUE(singer.AddNote(CreateNoteTree(9600, 960, "ら", 62, 0, 0, false, false, false, false)));
    // The command comes through the message loop, so it may not be there yet when AddNote returns.
    ASSERT_TRUE(f.messages.PumpUntil([&f] { return !f.commands.empty(); }, 2000));
    EXPECT_EQ(f.commands, std::vector<int>{ControllerOwner::kTrackUnfrozen});
    EXPECT_EQ(singer.GetRenderState(), 0);
}

TEST(SongTracks, AFrozenTrackAtAnotherRateIsReleasedWhenTheDeviceStarts)
{
    SongTrackController f;
    SingerProcessor& track = f.AddSong(0);
    Singer& singer = *track.GetSinger();
    ASSERT_TRUE(singer.StartFreeze());
    ASSERT_TRUE(f.messages.PumpUntil([&singer] { return singer.GetRenderState() == 2; }, 10000));
    f.messages.PumpFor(50);
    f.commands.clear();
    // Preparing at the rate of the freeze keeps it: frozen samples still fit the device.
    f.controller.PrepareToPlay(512, singer.GetFreezeSampleRate());
    EXPECT_EQ(singer.GetRenderState(), 2);
    EXPECT_EQ(f.commands, std::vector<int>{});
    // Picks whichever of the two rates the freeze was not made at, so the test holds for either.
    // Nothing is pumped afterwards: the release and the command must be there when PrepareToPlay
    // returns.
    f.controller.PrepareToPlay(512, singer.GetFreezeSampleRate() == 44100.0 ? 48000.0 : 44100.0);
    EXPECT_EQ(singer.GetRenderState(), 0);
    EXPECT_EQ(f.commands, std::vector<int>{ControllerOwner::kTrackUnfrozen});
}

TEST(SongTracks, AStoredStateAndAnAdoptedSingerComeBackIntoTheGraph)
{
    SongTrackController f;
    SingerProcessor& first = f.AddSong(0, 3);
    juce::MemoryBlock state;
    // The state is taken while the track still has its singer; detaching then passes ownership to
    // the test.
    first.getStateInformation(state);
    std::unique_ptr<Singer> singer = first.DetachSinger();
    // Kept for comparing identity, because the owning pointer is emptied by the call that adopts
    // the singer.
    Singer* const handed = singer.get();

    TrackRecord record;
    record.type = TrackRecord::SongTrack;
    ASSERT_TRUE(f.controller.AddTrackToGraph(1, record, singer, state));
    EXPECT_EQ(singer, nullptr);
    EXPECT_EQ(f.controller.GetSingerProcessor(1)->GetSinger(), handed);
    // Checked without pumping, so the stored state must have been taken in by the time
    // AddTrackToGraph returns.
    EXPECT_FALSE(f.controller.GetSingerProcessor(1)->IsStateDirty());

    // Refused bytes give an empty state, never a failure.
    const char corrupt[] = {1, 'S', 0, 0x7f, 0x7f, 0x7f, 0x7f};
    std::unique_ptr<Singer> none;
    ASSERT_TRUE(f.controller.AddTrackToGraph(2, record, none, juce::MemoryBlock(corrupt, sizeof(corrupt))));
    EXPECT_EQ(f.controller.GetSingerProcessor(2)->GetStateTree().getNumChildren(), 0);
    // The first track stays in the graph after giving up its singer, so callers can meet a song
    // track whose singer is null.
    EXPECT_EQ(f.controller.GetSingerProcessor(0)->GetSinger(), nullptr);
}

TEST(SongTracks, ASongTrackPlaysFromSamplesRenderedAheadExceptWhenRenderingOffline)
{
    SongTrackController f;
    SingerProcessor& track = f.AddSong(0, 4);
    Singer& singer = *track.GetSinger();
    f.controller.PrepareToPlay(512, 48000.0);
    // A first read as the callback makes it tells the ring where the play position is.
    const auto fillsAhead = [&]
    {
        // The samples themselves are not looked at; the read matters for the position and rate it
        // passes on. The rate equals the one prepared above.
        std::vector<double> out;
        out.reserve(512);
        singer.GetSamples(0, 512, 48000.0, false, out);
        return f.messages.PumpUntil([&singer] { return singer.GetSamplesAhead() > 0; }, 10000);
    };
    EXPECT_TRUE(fillsAhead());

    track.setNonRealtime(true);
    // Going offline must empty the ring at once, so there is no pumping before this check.
    EXPECT_EQ(singer.GetSamplesAhead(), 0);
    track.setNonRealtime(false);
    // Switching back is followed by a new read, and the ring has to fill again from there.
    EXPECT_TRUE(fillsAhead());

    // A singer without a track has no samples ahead either, checked right after detaching.
    std::unique_ptr<Singer> detached = track.DetachSinger();
    EXPECT_EQ(detached->GetSamplesAhead(), 0);
}

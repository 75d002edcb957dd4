// The track operations of the controller: what each call logs, returns, records as an undo step and
// announces; the selection; the solo and mute rules; the undoable actions' edge cases; the new and
// reset project; the queries and the drawing of the time axis and the lanes.

#include "document/EventTrees.h"
#include "document/ParameterTrees.h"
#include "document/testing/RecordingSingerEngine.h"
#include "document/testing/TestMessageThread.h"
#include "document/testing/WrapperTestSupport.h"
#include "standalone/testing/RecordingSentry.h"
#include "standalone/testing/TestWav.h"
#include "standalone/tracks/AudioController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{

// The length is part of the file name, so a test can tell events apart by name: EventWav(2) is
// take-2.wav, two seconds of a constant stereo signal.
juce::File EventWav(int seconds)
{
    return SharedTestWav("voxtrel-track-operations", "take-" + juce::String(seconds) + ".wav", 48000.0, 2,
                         seconds * 48000, [](int, int) { return 0.25f; });
}

// Change messages are delivered later and several may be merged into one, so tests ask whether the
// count is above zero and not how many calls were made.
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// Fixture around one controller. Member order matters: the message thread, the devices and the
// sentry are built before the controller that uses them and destroyed after it.
struct Tracks : ::testing::Test
{
    Tracks()
    {
        // Set before any track exists, so each song track of the tests gets a recording engine in
        // place of a real one.
        controller.SetSingerEngineFactory([] { return std::make_unique<RecordingSingerEngine>(); });
        controller.addChangeListener(&changes);
    }
    // The counter is declared after the controller and so is destroyed before it; the listener has
    // to be taken off first.
    ~Tracks() override { controller.removeChangeListener(&changes); }

    // Audio tracks at the end, each with `events` events at 0, 1, 2 ... s.
    void AddAudioTracks(int count, int events = 0)
    {
        for (int t = 0; t < count; ++t)
        {
            ASSERT_TRUE(controller.AddTrack(TrackRecord::AudioTrack, -1, {}));
            const int index = controller.GetNumTracks() - 1;
            for (int e = 0; e < events; ++e)
                ASSERT_TRUE(controller.AddEvent(index, EventWav(1 + e).getFullPathName(), e));
        }
        // The setup leaves no undo steps behind, so tests can count their own from zero.
        controller.GetUndoManager().clearUndoHistory();
    }
    // Change messages delivered since the last call.
    int TakeChanges()
    {
        // Messages arrive asynchronously, so the thread is pumped before the count is read.
        // Calling this and dropping the result discards what the setup announced.
        messages.PumpFor(30);
        const int count = changes.count;
        changes.count = 0;
        return count;
    }
    // In track order: 0 is normal, 1 soloed, 2 muted and 3 silenced because another track is
    // soloed.
    std::vector<int> States() const
    {
        std::vector<int> states;
        for (const auto& record : controller.GetTrackRecords())
            states.push_back(record.state);
        return states;
    }
    // Read from the graph nodes and not from the records, so a test can see that the sound follows
    // the state.
    std::vector<bool> Bypassed() const
    {
        std::vector<bool> flags;
        for (const auto& node : controller.GetTrackNodes())
            flags.push_back(node->isBypassed());
        return flags;
    }
    std::vector<double> Offsets(int track) const
    {
        std::vector<double> offsets;
        for (int e = 0; e < controller.GetNumEvents(track); ++e)
        {
            AudioEventInfo info;
            EXPECT_TRUE(controller.GetEventInfo(track, e, info));
            offsets.push_back(info.offset);
        }
        return offsets;
    }
    std::vector<juce::String> Paths(int track) const
    {
        std::vector<juce::String> paths;
        for (int e = 0; e < controller.GetNumEvents(track); ++e)
        {
            AudioEventInfo info;
            EXPECT_TRUE(controller.GetEventInfo(track, e, info));
            // Just the file name, because the folder of the test files is not what the tests
            // compare.
            paths.push_back(juce::File(info.path).getFileName());
        }
        return paths;
    }
    juce::String Name(int index) const { return controller.GetTrackRecords()[static_cast<size_t>(index)].name; }
    // Breadcrumbs begin with "Normal", failures with "Problem", so an empty list means that a call
    // was carried out or refused without a reported failure.
    juce::StringArray Problems() const
    {
        juce::StringArray problems;
        for (const auto& line : sentry.GetTexts())
            if (line.startsWith("Problem"))
                problems.add(line);
        return problems;
    }
    juce::UndoManager& Undo() { return controller.GetUndoManager(); }

    TestMessageThread messages;
    juce::AudioDeviceManager devices;
    RecordingSentry sentry;
    // The controller takes the address of a pointer, so this pointer, like the sentry, has to live
    // as long as the controller.
    SentryWrapper* sentryPointer = &sentry;
    AudioController controller{devices, nullptr, &sentryPointer, nullptr, nullptr, nullptr};
    ChangeCounter changes;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

} // namespace

TEST_F(Tracks, EachOperationLogsReturnsRecordsAndAnnouncesAsItsTableSays)
{
    // The rows below run one after another on the same controller, so their order matters: track 2
    // is given a volume, then selected, then moved to index 0. Inserting a row can change what
    // later rows mean.
    AddAudioTracks(3, 3);
    TakeChanges();
    struct Row
    {
        const char* breadcrumb;
        // Calls that return nothing yield true through the comma operator, so for them the result
        // column says only that the call came back.
        std::function<bool(AudioController&)> call;
        bool result;
        // The new undo step's name; empty when the call adds none.
        const char* undo;
        bool announces;
    };
    const std::vector<Row> rows{
        {"SetTrackName index = 0, name = Lead", [](auto& c) { return c.SetTrackName(0, "Lead"), true; }, true,
         "Change Track Name", true},
        {"SetVolumeToUndoManager index = 1, old_value = 0, new_value = -12",
         [](auto& c) { return c.SetVolumeToUndoManager(1, 0.0, -12.0), true; }, true, "Change Volume", true},
        {"SetPanToUndoManager index = 1, old_value = 0, new_value = 0.35",
         [](auto& c) { return c.SetPanToUndoManager(1, 0.0, 0.35), true; }, true, "Change PAN", true},
        {"SetVolume index = 2, value = 1.5", [](auto& c) { return c.SetVolume(2, 1.5), true; }, true, "", false},
        {"SetSelected index = 2, is_selevted = True", [](auto& c) { return c.SetSelected(2, true), true; }, true, "",
         true},
        {"MoveEvents src_track_index = 1, event_indices = 2, 0, dst_track_index = 1, delta = -10",
         [](auto& c) {
             // Events 2 and 0 stand at 2 s and 0 s and both end at 0. The breadcrumb keeps the
             // order of the given indices. A move of events is a step, but it sends no change
             // message.
             return c.MoveEvents(1, {2, 0}, 1, -10.0);
         },
         true, "Move Audio File", false},
        {"MoveSelectedTracks index = 0", [](auto& c) { return c.MoveSelectedTracks(0); }, true, "Move Track", true},
        {"AddTrack type = 1, index = -1, path = ", [](auto& c) { return c.AddTrack(1, -1, {}); }, false, "", false},
        {"AddTrack type = 0, index = 4, path = ", [](auto& c) { return c.AddTrack(0, 4, {}); }, false, "", false},
        {"RemoveEvents index = 0, event_indices = ", [](auto& c) { return c.RemoveEvents(0, {}); }, false, "", false},
        {"SetVolume index = 0, value = nan", [](auto& c) { return c.SetVolume(0, kNaN), true; }, true, "", false},
        {"SetPanToUndoManager index = 0, old_value = 0, new_value = inf",
         [](auto& c) { return c.SetPanToUndoManager(0, 0.0, kInfinity), true; }, true, "", false},
        {"SetTrackName index = 9, name = x", [](auto& c) { return c.SetTrackName(9, "x"), true; }, true, "", false},
        {"DeleteTrack index = 2", [](auto& c) { return c.DeleteTrack(2); }, true, "Remove Track", false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.breadcrumb);
        // Cleared for each row, so that the first text below is the breadcrumb of this call.
        sentry.Clear();
        // Counted before the call, because the steps of earlier rows are still in the history.
        const int steps = Undo().getUndoDescriptions().size();
        EXPECT_EQ(row.call(controller), row.result);
        const auto lines = sentry.GetTexts();
        ASSERT_FALSE(lines.isEmpty());
        // The breadcrumb is the first line for refused calls too, so it is written before the
        // arguments are judged.
        EXPECT_EQ(lines[0], juce::String("Normal : ") + row.breadcrumb);
        // A refusal, such as an index past the end or a value that is not finite, is an ordinary
        // outcome here and is not reported as a failure.
        EXPECT_TRUE(Problems().isEmpty()) << Problems().joinIntoString("\n");
        if (juce::String(row.undo).isEmpty())
        {
            EXPECT_EQ(Undo().getUndoDescriptions().size(), steps);
        }
        else
        {
            EXPECT_EQ(Undo().getUndoDescriptions().size(), steps + 1);
            EXPECT_EQ(Undo().getUndoDescription(), row.undo);
        }
        EXPECT_EQ(TakeChanges() > 0, row.announces);
    }
    // The refused live values changed nothing (track 0 is the one moved up, at 1.5 dB).
    EXPECT_EQ(controller.GetTrackRecords()[0].volume, 1.5);
    EXPECT_EQ(controller.GetTrackRecords()[0].pan, 0.0);
}

TEST_F(Tracks, RefusedAddsUseNoDefaultNumberAndARefusedTypeIsAFailure)
{
    EXPECT_FALSE(controller.AddTrack(1, -1, {}));
    // With no tracks, index 0 still means the end; 1 is the first index that is too large. The
    // next call tries -2, the first value below the -1 that stands for "at the end".
    EXPECT_FALSE(controller.AddTrack(0, controller.GetNumTracks() + 1, {}));
    EXPECT_FALSE(controller.AddTrack(0, -2, {}));
    EXPECT_EQ(Undo().getUndoDescriptions().size(), 0);
    // An unknown type passes the checks, but its track action refuses: no track exists, so false.
    EXPECT_FALSE(controller.AddTrack(7, -1, {}));
    EXPECT_EQ(controller.GetNumTracks(), 0);
    // Four calls were refused but one problem is logged: the checks on type 1 and on the indices
    // refuse quietly, while type 7 fails later, inside the action.
    EXPECT_EQ(Problems(), juce::StringArray{"Problem : Failed to add track."});
    EXPECT_EQ(Undo().getUndoDescriptions().size(), 0);

    // Two song tracks were refused above, yet this one is Singer1, so a number is taken only when
    // the checks have passed.
    ASSERT_TRUE(controller.AddTrack(0, -1, {}));
    EXPECT_EQ(Name(0), "Singer1");
    // An audio track with a path gets its first event at 0 in the same undo step.
    ASSERT_TRUE(controller.AddTrack(2, 0, EventWav(2).getFullPathName()));
    EXPECT_EQ(Name(0), "Audio1");
    EXPECT_EQ(Offsets(0), std::vector<double>{0.0});
    EXPECT_EQ(Undo().getUndoDescriptions().size(), 2);
    ASSERT_TRUE(Undo().undo());
    EXPECT_EQ(controller.GetNumTracks(), 1);
    EXPECT_EQ(Name(0), "Singer1");
}

TEST_F(Tracks, OnlyOneTrackIsSelectedAndNothingSelectedRefusesTheSelectionEdits)
{
    AddAudioTracks(3);
    auto selected = [this]
    {
        std::vector<bool> flags;
        for (const auto& record : controller.GetTrackRecords())
            flags.push_back(record.selected);
        return flags;
    };
    controller.SetSelected(0, true);
    // Selecting track 2 clears the selection of track 0.
    controller.SetSelected(2, true);
    EXPECT_EQ(selected(), (std::vector<bool>{false, false, true}));
    controller.SetSelected(2, false);
    EXPECT_EQ(selected(), (std::vector<bool>{false, false, false}));

    // Nothing selected: no step, not even an empty one.
    EXPECT_FALSE(controller.DeleteSelectedTracks());
    EXPECT_FALSE(controller.MoveSelectedTracks(1));
    controller.CopySelectedTracks();
    // Deleting and moving with nothing selected just return false. Copying returns no value that
    // the test could read and logs a problem instead, so the list holds exactly one line.
    EXPECT_EQ(Problems(), juce::StringArray{"Problem : Failed to copy track."});
    EXPECT_EQ(Undo().getUndoDescriptions().size(), 0);
    EXPECT_EQ(controller.GetNumTracks(), 3);

    // A target past the end is the end.
    controller.SetTrackName(0, "first");
    controller.SetSelected(0, true);
    // The target 99 is cut to the number of tracks, so "first" goes from index 0 to index 2 and
    // one undo brings it back.
    EXPECT_TRUE(controller.MoveSelectedTracks(99));
    EXPECT_EQ(Name(2), "first");
    ASSERT_TRUE(Undo().undo());
    EXPECT_EQ(Name(0), "first");
}

TEST_F(Tracks, SoloAndMuteFollowTheirRulesAtOnceWithoutUndo)
{
    enum Op
    {
        SoloOn,
        SoloOff,
        MuteOn,
        MuteOff
    };
    // One call with the states of all four tracks expected after it. The steps of a case build on
    // each other.
    struct Step
    {
        Op op;
        int track;
        std::vector<int> states;
        bool announces;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    // The first case in numbers: track 3 is muted and keeps its 2 throughout. Soloing track 0
    // turns the normal tracks to 3, and soloing track 1 as well gives two tracks at 1. Un-soloing
    // 0 makes it 3, since track 1 is still soloed. When the last solo goes, the threes return to
    // 0. Repeating a solo or an un-solo changes nothing and announces nothing.
    const std::vector<Case> cases{
        {"two soloed, one un-soloed, then the other",
         {{MuteOn, 3, {0, 0, 0, 2}, true},
          {SoloOn, 0, {1, 3, 3, 2}, true},
          {SoloOn, 1, {1, 1, 3, 2}, true},
          {SoloOn, 1, {1, 1, 3, 2}, false},
          {SoloOff, 0, {3, 1, 3, 2}, true},
          {SoloOff, 0, {3, 1, 3, 2}, false},
          {SoloOff, 1, {0, 0, 0, 2}, true}}},
        {"muting the only soloed track",
         {{SoloOn, 2, {3, 3, 1, 3}, true}, {MuteOn, 2, {0, 0, 2, 0}, true}, {MuteOn, 2, {0, 0, 2, 0}, true}}},
        {"unmuting while another is soloed",
         {{MuteOn, 1, {0, 2, 0, 0}, true}, {SoloOn, 0, {1, 2, 3, 3}, true}, {MuteOff, 1, {1, 1, 3, 3}, true}}},
        {"unmuting a normal track",
         {{MuteOff, 1, {0, 0, 0, 0}, false}, {MuteOn, 1, {0, 2, 0, 0}, true}, {MuteOff, 1, {0, 0, 0, 0}, true}}},
        {"a bad index", {{SoloOn, 4, {0, 0, 0, 0}, false}, {MuteOn, -1, {0, 0, 0, 0}, false}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Deleting all tracks drops the states of the previous case. The undo steps this makes are
        // cleared again in AddAudioTracks.
        while (controller.GetNumTracks() > 0)
            controller.DeleteTrack(0);
        AddAudioTracks(4);
        TakeChanges();
        for (const auto& step : c.steps)
        {
            SCOPED_TRACE(::testing::Message() << "op " << step.op << " on " << step.track);
            switch (step.op)
            {
            case SoloOn:
                controller.SetSolo(step.track, true);
                break;
            case SoloOff:
                controller.SetSolo(step.track, false);
                break;
            case MuteOn:
                controller.SetMute(step.track, true);
                break;
            case MuteOff:
                controller.SetMute(step.track, false);
                break;
            }
            // Further rules in the table: muting the one soloed track ends the solo for all, and
            // muting it again still announces, unlike a repeated solo. Unmuting while another
            // track is soloed makes the track soloed, 1 and not 3. Indices 4 and -1 change
            // nothing.
            EXPECT_EQ(States(), step.states);
            EXPECT_EQ(TakeChanges() > 0, step.announces);
            std::vector<bool> silenced;
            for (const int s : step.states)
                silenced.push_back(s == 2 || s == 3);
            // A muted track and one silenced by a solo are both bypassed in the graph; normal and
            // soloed tracks are not.
            EXPECT_EQ(Bypassed(), silenced);
        }
        // Solo and mute calls leave the history empty, so an undo cannot bring back an earlier
        // state.
        EXPECT_EQ(Undo().getUndoDescriptions().size(), 0);
    }
}

TEST_F(Tracks, ASongTrackAddedWhileAnotherIsSoloedIsSoloedAndRedoBringsBackTheSameSinger)
{
    AddAudioTracks(1);
    controller.SetSolo(0, true);
    ASSERT_TRUE(controller.AddTrack(TrackRecord::SongTrack, -1, {}));
    // The new track joins the solo. In state 3 it would be silent as soon as it was added.
    EXPECT_EQ(States(), (std::vector<int>{1, 1}));
    EXPECT_EQ(Bypassed(), (std::vector<bool>{false, false}));
    Singer* singer = controller.GetSingerProcessor(1)->GetSinger();
    ASSERT_NE(singer, nullptr);
    // Added with a null undo manager, so the add of the track stays the last step and the undo
    // below takes back the track and not the note.
    ASSERT_TRUE(singer->GetScore().GetNoteTrack().AddEvent(
        CreateNoteTree(3840, 960, "ら", 60, 0, 0, false, false, false, false), nullptr));

    ASSERT_TRUE(Undo().undo());
    EXPECT_EQ(controller.GetNumTracks(), 1);
    ASSERT_TRUE(Undo().redo());
    ASSERT_EQ(controller.GetNumTracks(), 2);
    ASSERT_NE(controller.GetSingerProcessor(1), nullptr);
    // The same object must return, not an equal one: the note went past the history, so a newly
    // made singer would come back without it.
    EXPECT_EQ(controller.GetSingerProcessor(1)->GetSinger(), singer);
    EXPECT_EQ(singer->GetScore().GetNoteTrack().GetNumEvents(), 1);
    // The redo wired the track again.
    EXPECT_FALSE(controller.GetGraph().getConnections().empty());
}

TEST_F(Tracks, ADeletedTrackComesBackNormalAtItsIndexWithItsMix)
{
    AddAudioTracks(3, 2);
    controller.SetTrackName(1, "Drums");
    controller.SetVolumeToUndoManager(1, 0.0, -6.5);
    controller.SetPanToUndoManager(1, 0.0, -0.25);
    // Mute and selection are set so that the test can show they are not restored, while name,
    // volume and pan are.
    controller.SetMute(1, true);
    controller.SetSelected(1, true);
    ASSERT_TRUE(controller.DeleteTrack(1));
    EXPECT_EQ(controller.GetNumTracks(), 2);
    EXPECT_EQ(Undo().getUndoDescription(), "Remove Track");
    // One undo brings back the track together with its two events, so the whole deletion is a
    // single step.
    ASSERT_TRUE(Undo().undo());
    ASSERT_EQ(controller.GetNumTracks(), 3);
    TrackRecord record;
    ASSERT_TRUE(controller.GetTrackRecord(1, record));
    EXPECT_EQ(record.name, "Drums");
    EXPECT_EQ(record.state, TrackRecord::Normal);
    EXPECT_EQ(record.volume, -6.5);
    EXPECT_EQ(record.pan, -0.25);
    EXPECT_FALSE(record.selected);
    EXPECT_FALSE(controller.GetTrackNodes()[1]->isBypassed());
    // The events came back after the track, at their indices.
    EXPECT_EQ(Paths(1), (std::vector<juce::String>{"take-1.wav", "take-2.wav"}));
    EXPECT_EQ(Offsets(1), (std::vector<double>{0.0, 1.0}));

    // With another track soloed it comes back soloed.
    controller.SetSolo(0, true);
    ASSERT_TRUE(controller.DeleteTrack(2));
    ASSERT_TRUE(Undo().undo());
    // Track 2 was silenced (3) when it was deleted and returns soloed (1), because track 0 is
    // still soloed. Track 1 was not touched and stays at 3.
    EXPECT_EQ(States(), (std::vector<int>{1, 3, 1}));
}

TEST_F(Tracks, SongTracksComeBackWithTheirSingerAndCopiesTakeTheirSong)
{
    ScopedTrackFolders folders;
    ASSERT_TRUE(controller.AddTrack(TrackRecord::SongTrack, -1, {}));
    ASSERT_TRUE(controller.AddTrack(TrackRecord::AudioTrack, -1, {}));
    // This reference is used just until the singer is fetched. After the delete and undo below,
    // the processor is asked for again from the controller.
    SingerProcessor& first = *controller.GetSingerProcessor(0);
    ASSERT_TRUE(messages.PumpUntil([&first] { return !first.IsStateDirty(); }, 5000));
    Singer* singer = first.GetSinger();
    // A state holds the song only once a voice sings.
    singer->SetVoice(InstallVoice(folders.voices, "Test.voice", "1.0.0", "voice bytes"));
    // The voice has to be ready and its hash check finished before the note is added and the track
    // is copied.
    ASSERT_TRUE(
        messages.PumpUntil([singer] { return singer->IsReady() && !singer->IsVoiceHashCheckRunning(); }, 10000));
    ASSERT_TRUE(singer->GetScore().GetNoteTrack().AddEvent(
        CreateNoteTree(3840, 960, "ら", 62, 0, 0, false, false, false, false), nullptr));

    ASSERT_TRUE(controller.DeleteTrack(0));
    // The audio track has moved up to index 0 and is no song track, so the lookup gives null.
    EXPECT_EQ(controller.GetSingerProcessor(0), nullptr);
    ASSERT_TRUE(Undo().undo());
    ASSERT_NE(controller.GetSingerProcessor(0), nullptr);
    EXPECT_EQ(controller.GetSingerProcessor(0)->GetSinger(), singer);

    // The copy is a new Singer over the state of the first; undo and redo keep that copy's Singer.
    controller.SetSelected(0, true);
    controller.CopySelectedTracks();
    ASSERT_NE(controller.GetSingerProcessor(1), nullptr);
    EXPECT_EQ(Name(1), "Singer1_copy");
    SingerProcessor& copy = *controller.GetSingerProcessor(1);
    // The copy takes its state after it is made, so its notes are read only once the state is no
    // longer dirty.
    ASSERT_TRUE(messages.PumpUntil([&copy] { return !copy.IsStateDirty(); }, 5000));
    Singer* copied = copy.GetSinger();
    // Two tracks must not share a singer, or an edit in one would change the other.
    ASSERT_NE(copied, singer);
    ASSERT_EQ(copied->GetScore().GetNoteTrack().GetNumEvents(), 1);
    EXPECT_EQ(GetNoteNumber(copied->GetScore().GetNoteTrack().GetEvent(0)), 62);
    ASSERT_TRUE(Undo().undo());
    EXPECT_EQ(controller.GetNumTracks(), 2);
    EXPECT_EQ(controller.GetSingerProcessor(0)->GetSinger(), singer);
    ASSERT_TRUE(Undo().redo());
    ASSERT_NE(controller.GetSingerProcessor(1), nullptr);
    // Redo has to bring back the singer of the first copy. A further copy of the original would
    // lose edits made in the copy and leave pointers to it out of date.
    EXPECT_EQ(controller.GetSingerProcessor(1)->GetSinger(), copied);
    EXPECT_EQ(controller.GetAudioTrackProcessor(2) != nullptr, true);
}

TEST_F(Tracks, ALiveVolumeSurvivesAnUndoAndRedoOfTheAdd)
{
    ASSERT_TRUE(controller.AddTrack(TrackRecord::AudioTrack, -1, {}));
    // SetVolume and SetPan record no step, so the add of the track is the sole step, and its redo
    // has to use the values of the moment of the undo and not those of the add.
    controller.SetVolume(0, -6.5);
    controller.SetPan(0, 0.5);
    ASSERT_TRUE(Undo().undo());
    ASSERT_TRUE(Undo().redo());
    TrackRecord record;
    ASSERT_TRUE(controller.GetTrackRecord(0, record));
    EXPECT_EQ(record.volume, -6.5);
    EXPECT_EQ(record.pan, 0.5);
    auto& post = *controller.GetPostNodes()[0]->getProcessor();
    // The node must carry the values as well as the record. Its parameters are normalised: the
    // volume is -6.5 + 100 = 93.5 of 110, the pan (0.5 + 1) / 2 = 0.75.
    EXPECT_NEAR(post.getParameters()[0]->getValue(), 93.5f / 110.0f, 1e-6);
    EXPECT_NEAR(post.getParameters()[1]->getValue(), 0.75f, 1e-6);
}

TEST_F(Tracks, ACopyStandsRightAfterItsTrackWithItsEvents)
{
    AddAudioTracks(3);
    // The offsets are out of time order on purpose: the copy must keep the events by index, and
    // sorting them by time would show.
    for (const double offset : {4.0, 0.5, 2.25})
        ASSERT_TRUE(controller.AddEvent(1, EventWav(1).getFullPathName(), offset));
    controller.SetTrackName(1, "Keys");
    controller.SetVolumeToUndoManager(1, 0.0, -3.0);
    controller.SetSelected(1, true);
    controller.CopySelectedTracks();
    ASSERT_EQ(controller.GetNumTracks(), 4);
    EXPECT_EQ(Undo().getUndoDescription(), "Duplicate Track");
    EXPECT_EQ(Name(2), "Keys_copy");
    EXPECT_EQ(controller.GetTrackRecords()[2].volume, -3.0);
    // The selection stays with the original, since no more than one track may be selected.
    EXPECT_FALSE(controller.GetTrackRecords()[2].selected);
    EXPECT_EQ(Offsets(2), (std::vector<double>{4.0, 0.5, 2.25}));
    ASSERT_TRUE(Undo().undo());
    ASSERT_EQ(controller.GetNumTracks(), 3);
    EXPECT_EQ(Name(1), "Keys");
    // The undo removes the copy at index 2 and leaves the original at index 1 with all its events.
    EXPECT_EQ(Offsets(1), (std::vector<double>{4.0, 0.5, 2.25}));
}

TEST_F(Tracks, MovedTracksStandAsOneBlockAndUndoPutsThemBack)
{
    AddAudioTracks(4);
    // Each track is named by its old index, so the order can be read as one string.
    for (int i = 0; i < 4; ++i)
        controller.SetTrackName(i, juce::String(i));
    controller.SetSelected(1, true);
    // The target counts positions before the move: 3 means in front of track 3. Taking track 1 out
    // leaves 0, 2, 3, and it goes in at 3 - 1 = 2, which gives "0213".
    ASSERT_TRUE(controller.MoveSelectedTracks(3));
    auto names = [this]
    {
        juce::String text;
        for (const auto& record : controller.GetTrackRecords())
            text << record.name;
        return text;
    };
    EXPECT_EQ(names(), "0213");
    // The node lists moved with the records.
    EXPECT_NE(controller.GetAudioTrackProcessor(2), nullptr);
    ASSERT_TRUE(Undo().undo());
    EXPECT_EQ(names(), "0123");
    ASSERT_TRUE(Undo().redo());
    EXPECT_EQ(names(), "0213");
}

TEST_F(Tracks, EventsMoveInTimeAndBetweenTracks)
{
    AddAudioTracks(2);
    for (const double offset : {4.0, 6.0, 8.0})
        ASSERT_TRUE(controller.AddEvent(0, EventWav(1).getFullPathName(), offset));
    Undo().clearUndoHistory();

    // Within one track: clamped at the song start; one undo gives every offset back.
    EXPECT_TRUE(controller.MoveEvents(0, {0, 2, 2}, 0, -10.0));
    EXPECT_EQ(Offsets(0), (std::vector<double>{0.0, 6.0, 0.0}));
    ASSERT_TRUE(Undo().undo());
    // The undo has to restore stored offsets. Adding the 10 seconds back to the clamped events
    // would give 10 and not 4 and 8.
    EXPECT_EQ(Offsets(0), (std::vector<double>{4.0, 6.0, 8.0}));

    // To another track: appended there, the highest source index first.
    EXPECT_TRUE(controller.MoveEvents(0, {0, 2}, 1, 0.5));
    EXPECT_EQ(Offsets(0), (std::vector<double>{6.0}));
    EXPECT_EQ(Offsets(1), (std::vector<double>{8.5, 4.5}));
    ASSERT_TRUE(Undo().undo());
    EXPECT_EQ(Offsets(0), (std::vector<double>{4.0, 6.0, 8.0}));
    EXPECT_EQ(controller.GetNumEvents(1), 0);

    // There are two tracks, so 2 is no destination. The call returns false and logs no problem.
    EXPECT_FALSE(controller.MoveEvents(0, {0}, 2, 1.0));
    EXPECT_TRUE(Problems().isEmpty()) << Problems().joinIntoString("\n");
}

TEST_F(Tracks, RemovedEventsGoFromTheHighestIndexAndOneUndoRestoresThemInPlace)
{
    AddAudioTracks(1);
    for (int e = 0; e < 4; ++e)
        ASSERT_TRUE(controller.AddEvent(0, EventWav(1 + e).getFullPathName(), e));
    Undo().clearUndoHistory();
    // The indices mean the positions before the call. Removed in the given order, 0, 2, 1 would
    // hit take-1, take-4 and take-3 and leave take-2, while the right rest is take-4.
    EXPECT_TRUE(controller.RemoveEvents(0, {0, 2, 1}));
    EXPECT_EQ(Paths(0), std::vector<juce::String>{"take-4.wav"});
    ASSERT_TRUE(Undo().undo());
    EXPECT_EQ(Paths(0), (std::vector<juce::String>{"take-1.wav", "take-2.wav", "take-3.wav", "take-4.wav"}));
    // A repeated index removes its event once, not a neighbour.
    EXPECT_TRUE(controller.RemoveEvents(0, {1, 1}));
    EXPECT_EQ(Paths(0), (std::vector<juce::String>{"take-1.wav", "take-3.wav", "take-4.wav"}));
    EXPECT_TRUE(Problems().isEmpty()) << Problems().joinIntoString("\n");

    // The undo of an added event removes the track's last event.
    ASSERT_TRUE(controller.AddEvent(0, EventWav(2).getFullPathName(), 9.0));
    EXPECT_EQ(Undo().getUndoDescription(), "Import Audio File");
    ASSERT_TRUE(Undo().undo());
    EXPECT_EQ(Paths(0), (std::vector<juce::String>{"take-1.wav", "take-3.wav", "take-4.wav"}));
}

TEST_F(Tracks, EventInfoIsGivenOnlyForAnEventThatExists)
{
    AddAudioTracks(1, 1);
    ASSERT_TRUE(controller.AddTrack(TrackRecord::SongTrack, -1, {}));
    AudioEventInfo info;
    ASSERT_TRUE(controller.GetEventInfo(0, 0, info));
    EXPECT_EQ(juce::File(info.path).getFileName(), "take-1.wav");
    // The length comes from the file itself, which is one second long.
    EXPECT_DOUBLE_EQ(info.length, 1.0);
    // In turn: an event past the end, a negative event, a song track, a track past the end and a
    // negative track.
    for (const auto& [track, event] : std::vector<std::pair<int, int>>{{0, 1}, {0, -1}, {1, 0}, {2, 0}, {-1, 0}})
    {
        // The preset values show that a call that returns false leaves the caller's structure
        // alone.
        AudioEventInfo untouched{"unchanged", 7.0, 8.0};
        EXPECT_FALSE(controller.GetEventInfo(track, event, untouched)) << track << ", " << event;
        EXPECT_EQ(untouched.path, "unchanged");
        EXPECT_EQ(untouched.offset, 7.0);
    }
    EXPECT_EQ(controller.GetNumEvents(1), 0);
    // The end is the offset of the event plus its length, 0 + 1. A track without audio events and
    // an index without a track both end at 0.
    EXPECT_DOUBLE_EQ(controller.GetTrackEndTime(0), 1.0);
    EXPECT_EQ(controller.GetTrackEndTime(1), 0.0);
    EXPECT_EQ(controller.GetTrackEndTime(2), 0.0);
    // A song track has no thumbnail to wait for and so counts as ready, while the other questions
    // put to the wrong kind of track answer false or empty.
    EXPECT_TRUE(controller.IsEventThumbnailReady(1, 0));
    EXPECT_FALSE(controller.FreezeTrack(0));
    EXPECT_FALSE(controller.GetVoiceInformation(0).isValid());
    EXPECT_TRUE(controller.GetSelectedVoices(0).empty());
}

TEST_F(Tracks, TheHistoryKeepsThreeHundredSteps)
{
    AddAudioTracks(1);
    // Each pass changes the value and so makes its own step. With 301 of them the oldest falls out
    // and 300 stay.
    for (int k = 0; k < 301; ++k)
        controller.SetVolumeToUndoManager(0, k, k + 1);
    EXPECT_EQ(Undo().getUndoDescriptions().size(), 300);
}

TEST_F(Tracks, ANewProjectHasASingerAndAnAudioTrackAndAResetClearsEverything)
{
    controller.NewProject();
    ASSERT_EQ(controller.GetNumTracks(), 2);
    EXPECT_EQ(Name(0), "Singer1");
    EXPECT_EQ(Name(1), "Audio1");
    EXPECT_NE(controller.GetSingerProcessor(0), nullptr);
    EXPECT_NE(controller.GetAudioTrackProcessor(1), nullptr);
    for (const auto& record : controller.GetTrackRecords())
    {
        EXPECT_EQ(record.state, 0);
        EXPECT_EQ(record.volume, 0.0);
        EXPECT_EQ(record.pan, 0.0);
        EXPECT_FALSE(record.selected);
    }
    // The two starting tracks cannot be undone, so a new project begins with an empty history.
    EXPECT_FALSE(Undo().canUndo());
    // Without a reset the call adds to the tracks that are there, and the name counters go on to
    // Singer2 and Audio2.
    controller.NewProject();
    EXPECT_EQ(Name(2), "Singer2");
    EXPECT_EQ(Name(3), "Audio2");

    struct LoopListener : PlayControlListener
    {
        void PlayPositionChanged(Seconds) override {}
        void LoopStateChanged(bool on) override { announced.push_back(on); }
        void PlayStateChanged(bool) override {}
        std::vector<bool> announced;
    } listener;
    controller.addPlayControlListener(&listener);
    // Loop range, looping, position and a second time signature are all moved off their starting
    // values, so that the reset has something to put back in each.
    controller.SetLoopRange({Seconds{1.0}, Seconds{3.0}});
    controller.TransportLoop(true, false);
    controller.SetPlayPosition(Seconds{2.0});
    ASSERT_TRUE(controller.GetTimeSignatureTrack().AddEvent(CreateTimeSignatureTree(3840, 3, 4), nullptr));
    controller.ResetProject();
    // The listener is a local object and has to be taken off while it still exists.
    controller.removePlayControlListener(&listener);
    EXPECT_EQ(controller.GetNumTracks(), 0);
    // Just the reset's switch-off was heard, so turning the loop on above, with false as the
    // second argument, announced nothing.
    EXPECT_EQ(listener.announced, std::vector<bool>{false});
    EXPECT_FALSE(controller.GetPlayHead().isLooping());
    EXPECT_EQ(controller.GetLoopRange().start.value, 0.0);
    EXPECT_EQ(controller.GetLoopRange().end.value, 0.0);
    EXPECT_EQ(controller.GetPlayHead().GetPositionSeconds().value, 0.0);
    // The mark at the start stays, since a song needs a time signature; the one added at clock
    // 3840 is gone.
    EXPECT_EQ(controller.GetTimeSignatureTrack().GetNumEvents(), 1);
    EXPECT_FALSE(Undo().canUndo());
    controller.NewProject();
    // The reset also restarts the name counters, where the second NewProject above had continued
    // them.
    EXPECT_EQ(Name(0), "Singer1");
    EXPECT_EQ(Name(1), "Audio1");
}

TEST_F(Tracks, SnapAndMeasureLengthFollowTheZoomAndTheMarks)
{
    // 120 BPM: a quarter note is 0.5 s, a sixteenth 0.125 s.
    struct Snap
    {
        double time, pixelsPerSecond, offset;
    };
    // The result is what to add to the time. At 10 pixels a second 0.7 goes to the quarter at 0.5
    // and 0.8 to the one at 1.0; at 100 pixels 0.7 goes to the sixteenth at 0.75. From 200 pixels
    // a second on, and at zero, nothing snaps.
    for (const auto& c : std::vector<Snap>{{0.7, 10.0, -0.2},
                                           {0.8, 10.0, 0.2},
                                           {0.7, 100.0, 0.05},
                                           {0.7, 199.0, 0.05},
                                           {0.7, 200.0, 0.0},
                                           {0.7, 1000.0, 0.0},
                                           {0.7, 0.0, 0.0}})
        EXPECT_NEAR(controller.GetSnapOffset(c.time, c.pixelsPerSecond), c.offset, 1e-9)
            << c.time << " at " << c.pixelsPerSecond;

    // Four quarters of 0.5 s make 2 s. A time before the start gives 1.0, not the length of a
    // measure.
    EXPECT_DOUBLE_EQ(controller.GetMeasureLength(0.0), 2.0);
    EXPECT_DOUBLE_EQ(controller.GetMeasureLength(-0.5), 1.0);
    // The mark at clock 3840 stands at 2 s, so 1.9 is still in 4/4. From there a measure is six
    // eighths of 0.25 s, 1.5 s.
    ASSERT_TRUE(controller.GetTimeSignatureTrack().AddEvent(CreateTimeSignatureTree(3840, 6, 8), nullptr));
    EXPECT_DOUBLE_EQ(controller.GetMeasureLength(1.9), 2.0);
    EXPECT_DOUBLE_EQ(controller.GetMeasureLength(2.5), 1.5);
    // Half the tempo doubles all times: the 6/8 mark moves from 2 s to 4 s, so 5.0 lies behind it,
    // and a measure lasts 6 x 0.5 = 3 s.
    ASSERT_TRUE(controller.GetTempoTrack().AddEvent(CreateTempoTree(0, 60.0), nullptr));
    EXPECT_DOUBLE_EQ(controller.GetMeasureLength(5.0), 3.0);
}

namespace
{
// The x of the centre of each run of lit pixels in row `y`.
std::vector<double> LitRuns(const juce::Image& image, int y)
{
    std::vector<double> centres;
    int first = -1;
    // Goes one column past the image, where nothing is lit, so that a run touching the right edge
    // is closed as well.
    for (int x = 0; x <= image.getWidth(); ++x)
    {
        const bool lit = x < image.getWidth() && image.getPixelAt(x, y).getBrightness() > 0.05f;
        if (lit && first < 0)
            first = x;
        if (!lit && first >= 0)
        {
            // x is the first dark column after the run: columns 199 and 200 give (199 + 201) / 2 =
            // 200, and column 0 alone gives 0.5.
            centres.push_back((first + x) / 2.0);
            first = -1;
        }
    }
    return centres;
}

std::vector<double> Positions(double first, double step, int count)
{
    std::vector<double> positions;
    for (int k = 0; k < count; ++k)
        positions.push_back(first + step * k);
    return positions;
}
} // namespace

TEST_F(Tracks, TheRulerThinsItsLinesWithTheZoom)
{
    // 20 measures of 4/4 (40 s), then 3/4 (1.5 s a measure).
    ASSERT_TRUE(controller.GetTimeSignatureTrack().AddEvent(CreateTimeSignatureTree(20 * 3840, 3, 4), nullptr));
    auto draw = [this](double start, double end)
    {
        // The image starts cleared, so each lit pixel comes from the ruler. With 1000 columns, the
        // seconds for one pixel are the drawn time divided by 1000.
        juce::Image image(juce::Image::RGB, 1000, 100, true);
        juce::Graphics g(image);
        g.setColour(juce::Colours::white);
        controller.DrawTimeRuler(g, {0.0f, 0.0f, 1000.0f, 100.0f}, start, end);
        return image;
    };
    // The middle row shows measure lines only, the row at 80 % beats too, the lowest sixteenths too.
    // A line at x lights columns x - 1 and x (only column 0 at x = 0, only 999 at the right edge).
    // 0.2 s a pixel: every 10th measure of each segment, no beat.
    const auto coarse = draw(0.0, 200.0);
    // Ten measures of 4/4 last 20 s, 100 pixels. From the change of signature at 40 s, pixel 200,
    // ten measures of 3/4 last 15 s, 75 pixels, and the count of ten starts anew there.
    const std::vector<double> tenths{0.5,   100.0, 200.0, 275.0, 350.0, 425.0, 500.0,
                                     575.0, 650.0, 725.0, 800.0, 875.0, 950.0};
    EXPECT_EQ(LitRuns(coarse, 50), tenths);
    EXPECT_EQ(LitRuns(coarse, 80), tenths);
    EXPECT_EQ(LitRuns(coarse, 97), tenths);
    // 0.01 s a pixel: every measure across the change of signature, and the beats (0.5 s = 50 px).
    const auto fine = draw(36.0, 46.0);
    // Measures of 2 s at 36, 38 and 40 s fall on 0, 200 and 400; after that each takes 1.5 s, 150
    // pixels.
    EXPECT_EQ(LitRuns(fine, 50), (std::vector<double>{0.5, 200.0, 400.0, 550.0, 700.0, 850.0, 999.5}));
    // Ten seconds hold 20 beats of 0.5 s, and the line at the far end makes 21. The lowest row has
    // the same number, so sixteenths are not drawn at this zoom.
    EXPECT_EQ(LitRuns(fine, 80).size(), 21u);
    EXPECT_EQ(LitRuns(fine, 97).size(), 21u);
    // 0.004 s a pixel: sixteenth ticks every 0.125 s in the lowest 15 %.
    const auto finest = draw(0.0, 4.0);
    EXPECT_EQ(LitRuns(finest, 50), (std::vector<double>{0.5, 500.0, 999.5}));
    // A beat is 125 pixels here. The lines at the two edges are half cut off, so their centres are
    // 0.5 and 999.5 and not 0 and 1000.
    auto beats = Positions(0.0, 125.0, 8);
    beats.front() = 0.5;
    beats.push_back(999.5);
    EXPECT_EQ(LitRuns(finest, 80), beats);
    // 4 s / 0.125 s = 32 sixteenths, and the line at the end makes 33.
    EXPECT_EQ(LitRuns(finest, 97).size(), 33u);
}

TEST_F(Tracks, TheLaneGridDrawsMeasuresTwoPixelsWide)
{
    juce::Image image(juce::Image::RGB, 400, 20, true);
    {
        // The inner block ends the drawing before pixels are read, because the graphics context
        // may still hold work until it is destroyed.
        juce::Graphics g(image);
        g.setColour(juce::Colours::white);
        // The area starts at y = 10, which leaves the upper half of the image to show that nothing
        // is drawn outside it.
        controller.DrawTrackGrid(g, {0.0f, 10.0f, 400.0f, 10.0f}, 0.0, 4.0);
    }
    // 0.01 s a pixel: measures at 0, 200 and 400 (columns x-1 and x), beats every 50 px (half
    // columns).
    EXPECT_EQ(image.getPixelAt(199, 15), juce::Colours::white);
    EXPECT_EQ(image.getPixelAt(200, 15), juce::Colours::white);
    EXPECT_EQ(LitRuns(image, 15), (std::vector<double>{0.5, 50.0, 100.0, 150.0, 200.0, 250.0, 300.0, 350.0, 399.5}));
    // Above the area nothing is drawn.
    EXPECT_TRUE(LitRuns(image, 5).empty());
}

TEST_F(Tracks, ASongNoteFillsItsRowRelativeToTheDrawingOrigin)
{
    ASSERT_TRUE(controller.AddTrack(TrackRecord::SongTrack, -1, {}));
    auto* notes = controller.GetSingerProcessor(0)->GetNoteTrack();
    ASSERT_NE(notes, nullptr);
    // Note 60 from 0.5 s to 1 s.
    ASSERT_TRUE(notes->AddEvent(CreateNoteTree(960, 960, "ら", 60, 0, 0, false, false, false, false), nullptr));
    juce::Image image(juce::Image::RGB, 200, 200, true);
    {
        juce::Graphics g(image);
        g.setColour(juce::Colours::white);
        // 2 s across 100 pixels is 50 pixels a second, so the note covers x from 25 to 50, with
        // its centre at 37.5.
        controller.DrawTrackContent(0, g, {50, 60, 100, 100}, 0.0, 2.0, 0);
    }
    const int row = 43 * 100 / 100;
    // The area's own x of 50 is not added: the lane is drawn from the origin of the graphics
    // context and takes just its size from the area.
    EXPECT_EQ(LitRuns(image, row), std::vector<double>{37.5});
    EXPECT_TRUE(LitRuns(image, row - 1).empty());
    EXPECT_TRUE(LitRuns(image, row + 1).empty());
    // Would be lit if the area's y of 60 had been added to the row.
    EXPECT_TRUE(LitRuns(image, row + 60).empty());
}

// The wrapper's edit operations over the recording engine: the bracket each edit runs (hooks,
// names, what undo and redo send), refusals that leave nothing behind, the edits without a voice,
// and the timing and curve actions.

#include "document/EventTrees.h"
#include "document/HVSingerWrapper.h"
#include "document/ParameterSaveActions.h"
#include "document/ParameterTrees.h"
#include "document/SongTreeIds.h"
#include "document/testing/RecordingSingerEngine.h"
#include "document/testing/TestMessageThread.h"
#include "document/testing/TreeBytes.h"
#include "document/testing/WrapperTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ids = SongTreeIds;

namespace
{

using Strings = std::vector<std::string>;

// Builds a note tree whose defaults last one quarter note: 960 clocks, or 0.5 s at 120 bpm. The
// default number 48 matters to the move limits tested in RangesTravelWithMarksCurvesAndTiming.
juce::ValueTree Note(int clock, const std::string& lyric, int duration = 960, int number = 48)
{
    return CreateNoteTree(clock, duration, lyric, number, 0, 0, false, false, false, false);
}

// Keeps the failure texts in the order they were reported, so a test can compare the whole list as
// well as its length.
struct Failures : HVSingerWrapper::EditFailureListener
{
    void editFailed(const juce::String& text) override { texts.push_back(text.toStdString()); }
    Strings texts;
};

// A wrapper over a fresh recording engine with its own undo manager and a recording owner.
struct EditFixture
{
    // Builds the wrapper, hangs the recorders on it and, unless told otherwise, sets a voice. A
    // constructor cannot use the ASSERT macros, so the outcome goes into `ok`, and a test that
    // needs the voice has to assert on it first.
    explicit EditFixture(bool withVoice = true)
    {
        auto fake = std::make_unique<RecordingSingerEngine>();
        // The record has to be fetched before `fake` is moved into the wrapper. Afterwards it is
        // the test's only way to read the engine's calls or to plan failures.
        engine = fake->GetRecord();
        engine->secondsPerPhoneme = 1.0;
        wrapper = std::make_unique<HVSingerWrapper>(log.pointer, juce::Identifier("SignerConfig"), &undo, nullptr,
                                                    nullptr, nullptr, std::move(fake));
        wrapper->SetRealtime(false);
        wrapper->AddVoiceListener(&events);
        wrapper->AddEditFailureListener(&failures);
        // The four callbacks push into one list, so the order between the edit pair and the shared
        // pair can be checked as well as the counts. They capture `this`, so the fixture must stay
        // where it was constructed.
        wrapper->onEditBegin = [this] { hooks.push_back("begin"); };
        wrapper->onEditEnd = [this] { hooks.push_back("end"); };
        wrapper->onSharedEditBegin = [this](HVSingerWrapper&) { hooks.push_back("sharedBegin"); };
        wrapper->onSharedEditEnd = [this](HVSingerWrapper&) { hooks.push_back("sharedEnd"); };
        if (withVoice)
            ok = SetVoice();
    }
    ~EditFixture()
    {
        // The undo manager is declared before the wrapper and would outlive it, so its actions are
        // dropped while the wrapper still exists. The listeners come off next, and only then is
        // the wrapper destroyed.
        undo.clearUndoHistory();
        wrapper->RemoveEditFailureListener(&failures);
        wrapper->RemoveVoiceListener(&events);
        wrapper.reset();
    }
    // Installs a test voice and pumps messages until the finish event arrives. It yields true only
    // if the wrapper accepted the voice, the event came before the limit and the wrapper reports
    // ready. WithoutAVoiceTheHistoryStaysWhole calls it late, after the edits.
    bool SetVoice()
    {
        // Cleared before the request, because a flag left true by an earlier voice would end the
        // pumping at once.
        events.finished = false;
        const juce::ValueTree record = InstallVoice(folders.voices, "Test.voice", "1.0", "voice bytes");
        return wrapper->SetVoice(record) && thread.PumpUntil([this] { return events.finished; }, 10000) &&
               wrapper->IsReady();
    }
    // Notes of 960 clocks every 1920 clocks from the second measure on, outside the history.
    void AddNotes(const Strings& lyrics)
    {
        // In 4/4 a measure is 4 * 960 = 3840 clocks, so the notes start at 3840, 5760, 7680 and so
        // on, with 960 clocks of rest after each one.
        int clock = 3840;
        for (const std::string& lyric : lyrics)
        {
            // The null undo manager keeps this setup out of the history, so undoing everything in
            // a test leads back to these notes. A failed ASSERT here leaves only this helper, and
            // the calling test goes on.
            ASSERT_TRUE(wrapper->GetScore().GetNoteTrack().AddEvent(Note(clock, lyric), nullptr));
            clock += 1920;
        }
        // Without a voice there is no engine to push to, so the notes stay in the document alone.
        if (wrapper->IsReady())
        {
            ASSERT_TRUE(wrapper->SetScoreToHVSinger());
            // The edited curves at the song's length, as every push leaves them.
            ASSERT_TRUE(wrapper->SetFrameParametersToHVSinger());
        }
    }
    juce::ValueTree Song() { return wrapper->GetScore().CreateSongTree(); }
    // Reads the timing in force, edits included, as one value for each phoneme state. Generated()
    // differs only in the flag and returns the engine's own timing, so comparing the two shows
    // which entries carry an edit.
    std::vector<double> Sent()
    {
        std::vector<double> out;
        wrapper->GetElapsedTimeParameter(out, false);
        return out;
    }
    std::vector<double> Generated()
    {
        std::vector<double> out;
        wrapper->GetElapsedTimeParameter(out, true);
        return out;
    }
    // JUCE lists the undo descriptions newest first. Walking them backwards gives the order in
    // which the edits were made, so `back()` is the latest step.
    Strings History()
    {
        juce::StringArray names = undo.getUndoDescriptions();
        Strings out;
        for (int i = names.size(); --i >= 0;)
            out.push_back(names[i].toStdString());
        return out;
    }
    int CountHook(const std::string& name) const
    {
        return static_cast<int>(std::count(hooks.begin(), hooks.end(), name));
    }

    // Members are destroyed in reverse order, so the thread, the folders, the log and the
    // listeners outlast the wrapper that uses them.
    TestMessageThread thread;
    ScopedTrackFolders folders;
    BreadcrumbLog log;
    VoiceEvents events;
    Failures failures;
    // The second argument makes JUCE keep at least 200 transactions whatever their size, far more
    // than the longest test here records, so no step drops off the far end of the history.
    juce::UndoManager undo{1000000, 200};
    std::shared_ptr<RecordingSingerEngine::Record> engine;
    std::unique_ptr<HVSingerWrapper> wrapper;
    Strings hooks;
    bool ok = false;
};

// Records the song, the sent timing and the pitch curve around three edits, then walks the history
// down and up again. The comparisons are exact, which demands that the saved values themselves
// come back and not values computed anew.
TEST(HVSingerWrapperEdits, UndoBringsBackDocumentTimingAndCurvesTogether)
{
    EditFixture f;
    ASSERT_TRUE(f.ok) << f.wrapper->GetLastError();
    f.AddNotes({"ら", "ら", "ら", "ら"});
    const std::string songBefore = TreeBytes(f.Song());
    const std::vector<double> sentBefore = f.Sent();
    const std::vector<double> pitchBefore = *f.wrapper->GetEditedFrameArray(8);

    // A timing edit, a pitch edit, then a deletion that changes the song's phonemes.
    std::vector<double> timing = sentBefore;
    // Guards the reads of entries 16 and 17. With five states per phoneme, 16 = 3 * 5 + 1 is the
    // second state of the fourth phoneme.
    ASSERT_GT(timing.size(), 20u);
    ASSERT_TRUE(f.wrapper->ChangeElapsedTimeParameter({timing[16] + 0.01, timing[17] + 0.01}, 16));
    // The curve has one value per 10 clocks, so index 400 is clock 4000. That lies inside the
    // first note, 3840 to 4800, which the deletion below removes while the curve value has to
    // remain.
    ASSERT_TRUE(f.wrapper->ChangeFrameParameter(8, {5.0, 5.1, 5.2}, 400));
    const std::string songEdited = TreeBytes(f.Song());
    const std::vector<double> sentEdited = f.Sent();
    const std::vector<double> pitchEdited = *f.wrapper->GetEditedFrameArray(8);
    // If the timing edit had changed nothing, the comparisons after undo would pass without
    // proving that timing is restored.
    ASSERT_NE(sentEdited, sentBefore);
    ASSERT_TRUE(f.wrapper->DeleteNote(0));
    const std::string songAfter = TreeBytes(f.Song());
    const std::vector<double> sentAfter = f.Sent();
    const std::vector<double> pitchAfter = *f.wrapper->GetEditedFrameArray(8);
    EXPECT_EQ(f.History(), (Strings{"Change Timing", "Change Pitch", "Delete Note"}));
    // The curve stays at its clocks through the deletion.
    EXPECT_EQ(pitchAfter[400], 5.0);

    // Starts the record of calls afresh, so the searches below find only what the undo sent.
    f.engine->Clear();
    ASSERT_TRUE(f.undo.undo());
    EXPECT_EQ(TreeBytes(f.Song()), songEdited);
    EXPECT_EQ(f.Sent(), sentEdited);
    EXPECT_EQ(*f.wrapper->GetEditedFrameArray(8), pitchEdited);
    // Undo analyses the restored score and re-sends the timing saved before the edit.
    const Strings calls = f.engine->Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetScore"), calls.end());
    // Type 1 is the timing, and the number after it is the count of values. Searching for the size
    // of `sentEdited` shows that the timing sent belongs to the restored song, which has more
    // phonemes than the one after the deletion.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetParameter 1 " + std::to_string(sentEdited.size())),
              calls.end());

    // The deletion is already undone; these two take back the pitch edit and then the timing edit,
    // down to the state AddNotes left.
    ASSERT_TRUE(f.undo.undo());
    ASSERT_TRUE(f.undo.undo());
    EXPECT_EQ(TreeBytes(f.Song()), songBefore);
    EXPECT_EQ(f.Sent(), sentBefore);
    EXPECT_EQ(*f.wrapper->GetEditedFrameArray(8), pitchBefore);

    ASSERT_TRUE(f.undo.redo());
    ASSERT_TRUE(f.undo.redo());
    ASSERT_TRUE(f.undo.redo());
    EXPECT_EQ(TreeBytes(f.Song()), songAfter);
    EXPECT_EQ(f.Sent(), sentAfter);
    EXPECT_EQ(*f.wrapper->GetEditedFrameArray(8), pitchAfter);
    EXPECT_TRUE(f.failures.texts.empty());
}

// The engine re-times the song between the snapshot and the undo (it last timed the song under
// other marks than the document's): the untouched entries follow the restored song, only the edit
// comes back as it was, on undo and on redo.
TEST(HVSingerWrapperEdits, AReTimedSongKeepsItsUntouchedTimingUntouchedThroughUndoAndRedo)
{
    EditFixture f;
    ASSERT_TRUE(f.ok) << f.wrapper->GetLastError();
    f.AddNotes({"ら", "ら"});
    // Entry 7 = 1 * 5 + 2 is the third state of the second phoneme. It is the single entry that
    // may differ from the generated timing from here on.
    const size_t edited = 7;
    ASSERT_TRUE(f.wrapper->ChangeElapsedTimeParameter({f.Sent()[edited] + 0.05}, static_cast<int>(edited)));
    const double editedValue = f.Sent()[edited];
    // From now on the engine generates 1.1 s per phoneme, while the timing the wrapper last read
    // was made with 1.0. Sending a saved array back as it stands would therefore bring old values
    // to entries nobody edited.
    f.engine->secondsPerPhoneme = 1.1;

    // The tempo mark is the edit whose undo and redo are tested, and it also makes the engine time
    // the song again at the new rate.
    ASSERT_TRUE(f.wrapper->AddMark(CreateTempoTree(7680, 140.0), false));
    // Compares with == and no tolerance, because an untouched entry has to be the generated value
    // itself; a tiny difference would count as an edit. The sizes are asserted first, since one
    // index runs over both arrays.
    const auto untouchedFollowGenerated = [&f, edited]
    {
        const std::vector<double> sent = f.Sent(), generated = f.Generated();
        ASSERT_EQ(sent.size(), generated.size());
        ASSERT_GT(sent.size(), edited);
        for (size_t i = 0; i < sent.size(); ++i)
            EXPECT_TRUE(i == edited || sent[i] == generated[i]) << i << ": " << sent[i] << " " << generated[i];
    };
    untouchedFollowGenerated();
    ASSERT_TRUE(f.undo.undo());
    untouchedFollowGenerated();
    // The edited entry must come back exactly, although its neighbours now follow a different
    // generated timing.
    EXPECT_EQ(f.Sent()[edited], editedValue);
    ASSERT_TRUE(f.undo.redo());
    untouchedFollowGenerated();
    EXPECT_TRUE(f.failures.texts.empty());
}

// Runs one long script in which every step works on the document the previous one left, so neither
// the order nor the indices can be changed alone. The script then serves once more as a long
// history to undo and redo.
TEST(HVSingerWrapperEdits, HistoryNamesAndHooksOfEveryOperation)
{
    EditFixture f;
    ASSERT_TRUE(f.ok);
    f.AddNotes({"ら", "ら", "ら", "ら", "ら", "ら"});
    HVSingerWrapper& w = *f.wrapper;
    // `name` is the expected history entry and `shared` tells whether the shared hooks must fire
    // too. Here tempo, time and key signatures, inserted measures and the plural mark calls are
    // shared, while notes and single dynamics are not.
    struct Step
    {
        const char* name;
        std::function<bool()> run;
        bool shared;
    };
    // Six notes grow to seven with the first step and shrink to five, indices 0 to 4, after the
    // two deletions. The mark steps use index 1 because index 0 is the mark at the start of the
    // song. AddMarks fires the shared hooks even for a lone dynamic, unlike AddMark.
    const Step steps[] = {
        {"Add Note", [&] { return w.AddNote(Note(20000, "ら")); }, false},
        {"Change Note", [&] { return w.ChangeNotes({0}, {Note(3840, "do")}); }, false},
        {"Delete Note", [&] { return w.DeleteNote(6); }, false},
        {"Delete Note", [&] { return w.DeleteNotes({5}); }, false},
        {"Paste Note",
         [&] {
             // The pasted notes become indices 5 and 6, which the join then uses.
             return w.PasteNotes({Note(20000, "ら"), Note(22000, "ら")});
         },
         false},
        {"Join Note",
         [&] {
             // The indices come in descending order on purpose. The joined note replaces both and
             // ends up at index 5 with 2400 clocks.
             return w.JoinNotes({6, 5}, Note(20000, "ら", 2400));
         },
         false},
        {"Split Note",
         [&] {
             // The parts together last 960 clocks, less than the 2400 of the note they replace: a
             // split takes the notes it is given and does not demand that they fill the old
             // length.
             return w.SplitNote(5, {Note(20000, "ら", 480), Note(20480, "ら", 480)});
         },
         false},
        {"Quantize Notes",
         [&] {
             // Both notes already lie on the 480 grid, at 8 and 12 grid steps, and last two grid
             // steps each. The call still records its own step.
             return w.QuantizeNotes({0, 1}, 480);
         },
         false},
        {"Add Tempo", [&] { return w.AddMark(CreateTempoTree(7680, 140.0), false); }, true},
        {"Change Tempo", [&] { return w.ChangeMark(1, CreateTempoTree(7680, 150.0), false); }, true},
        {"Delete Tempo", [&] { return w.DeleteMark(1, ids::Sound, false); }, true},
        {"Add Time Signature", [&] { return w.AddMark(CreateTimeSignatureTree(7680, 3, 4), false); }, true},
        {"Change Mark", [&] { return w.ChangeMarks({1}, {CreateTimeSignatureTree(7680, 6, 8)}, false); }, true},
        {"Delete Time Signature", [&] { return w.DeleteMarks({1}, ids::Time, false); }, true},
        {"Add Key Signature", [&] { return w.AddMark(CreateKeyTree(7680, 0, 2), true); }, true},
        {"Delete Key Signature", [&] { return w.DeleteMark(1, ids::Key, false); }, true},
        {"Add Dynamic", [&] { return w.AddMark(CreateDynamicsTree(7680, 5), false); }, false},
        {"Change Dynamic", [&] { return w.ChangeMark(1, CreateDynamicsTree(7680, 6), false); }, false},
        {"Delete Dynamic", [&] { return w.DeleteMark(1, ids::Dynamics, false); }, false},
        {"Add Mark", [&] { return w.AddMarks({CreateDynamicsTree(9600, 3)}, false); }, true},
        {"Insert Measures", [&] { return w.InsertMeasures(5000, 2); }, true},
    };
    Strings expected;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        // The hooks are cleared for each step, so the counts below belong to that step alone.
        f.hooks.clear();
        EXPECT_TRUE(step.run());
        expected.push_back(step.name);
        EXPECT_EQ(f.CountHook("begin"), 1);
        EXPECT_EQ(f.CountHook("end"), 1);
        EXPECT_EQ(f.CountHook("sharedBegin"), step.shared ? 1 : 0);
        EXPECT_EQ(f.CountHook("sharedEnd"), step.shared ? 1 : 0);
        // Calling `front()` or `back()` on an empty list is undefined, hence the ASSERT. With
        // begin first and end last, a shared pair can only lie between them.
        ASSERT_FALSE(f.hooks.empty());
        EXPECT_EQ(f.hooks.front(), "begin");
        EXPECT_EQ(f.hooks.back(), "end");
    }
    EXPECT_EQ(f.History(), expected);
    EXPECT_TRUE(f.failures.texts.empty());
    // Every step undoes and redoes without losing the history.
    const std::string end = TreeBytes(f.Song());
    // Undoes the script to its start and redoes it to its end. The final song must match byte for
    // byte, and the number of steps must be the same as before.
    while (f.undo.canUndo())
        ASSERT_TRUE(f.undo.undo());
    while (f.undo.canRedo())
        ASSERT_TRUE(f.undo.redo());
    EXPECT_EQ(TreeBytes(f.Song()), end);
    EXPECT_EQ(f.History().size(), expected.size());
}

// Runs edits that must fail against one unchanged document. For each it checks the song, the
// timing, both directions of the history, the logged problem and the balance of the hooks.
TEST(HVSingerWrapperEdits, RefusedEditsLeaveDocumentAndHistoryAsTheyWere)
{
    EditFixture f;
    ASSERT_TRUE(f.ok);
    f.AddNotes({"ら", "ら", "ら"});
    // Adding a note and undoing it leaves one redo step and nothing to undo. JUCE drops redo steps
    // once a new action is performed, so the step would be lost if a refused edit reached the
    // history carelessly.
    ASSERT_TRUE(f.wrapper->AddNote(Note(12000, "ら")));
    ASSERT_TRUE(f.undo.undo());
    const std::string song = TreeBytes(f.Song());
    const std::vector<double> sent = f.Sent();
    struct Case
    {
        const char* name;
        std::function<bool()> run;
        const char* problem;
    };
    HVSingerWrapper& w = *f.wrapper;
    // The song has three notes and one tempo, so note indices 5, 7 and 9 and tempo index 1 are
    // outside. The last case asks for 600000 measures of 3840 clocks, 2,304,000,000 in total,
    // which is beyond the 2,147,483,647 a 32-bit int can hold.
    const Case cases[] = {
        {"zero duration", [&] { return w.ChangeNotes({1}, {Note(5760, "ら", 0)}); }, "Failed to change notes"},
        {"note index outside", [&] { return w.DeleteNote(7); }, "Failed to delete note"},
        {"one index outside",
         [&] {
             // Index 0 alone would be valid, so this case shows that one bad index refuses the
             // whole list before a note is lost.
             return w.DeleteNotes({0, 9});
         },
         "Failed to delete notes"},
        {"tempo index outside", [&] { return w.DeleteMark(1, ids::Sound, false); }, "Failed to delete Tempo"},
        {"refused paste after a good one",
         [&] {
             // The first note could be pasted and the second has no length. Neither may remain, so
             // the paste is all or nothing.
             return w.PasteNotes({Note(12000, "ら"), Note(13000, "ら", 0)});
         },
         "Failed to paste notes"},
        {"split of a missing note", [&] { return w.SplitNote(5, {Note(3840, "ら", 480)}); }, "Failed to split note"},
        {"not a note", [&] { return w.AddNote(CreateTempoTree(0, 100.0)); }, "Invalid input"},
        {"mixed kinds",
         [&] {
             return w.ChangeMarks({0, 0}, {CreateTempoTree(0, 100.0), CreateKeyTree(0, 0, 1)}, false);
         },
         "More than one type of TAG is included."},
        {"measure count", [&] { return w.InsertMeasures(0, 0); }, "Failed to insert measure."},
        {"measures past the clock range", [&] { return w.InsertMeasures(3840, 600000); }, "Failed to insert measure."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        f.hooks.clear();
        // Remembers where the log ended before the case, so that a message written by an earlier
        // case cannot satisfy the search.
        const size_t lines = f.log.Lines().size();
        EXPECT_FALSE(c.run());
        EXPECT_EQ(TreeBytes(f.Song()), song);
        EXPECT_EQ(f.Sent(), sent);
        EXPECT_FALSE(f.undo.canUndo());
        // The redo step put aside by the refused edit is still there.
        EXPECT_TRUE(f.undo.canRedo());
        // Kept in one local so that the start and the end of the search belong to the same list.
        const Strings all = f.log.Lines();
        EXPECT_NE(std::find(all.begin() + static_cast<std::ptrdiff_t>(lines), all.end(),
                            std::string("Problem : ") + c.problem),
                  all.end());
        // Some refusals may come before the edit is opened and others after. Both are fine as long
        // as each begin has its end, so the counts are compared with each other and not with 1.
        EXPECT_EQ(f.CountHook("begin"), f.CountHook("end"));
    }
}

// Covers what the index lists mean for delete and join, how quantizing rounds, and that an edit
// with equal content leaves no trace.
TEST(HVSingerWrapperEdits, TheOperationsAfterTheirOwnRules)
{
    EditFixture f;
    ASSERT_TRUE(f.ok);
    f.AddNotes({"a", "b", "c", "d", "e", "f", "g"});
    // The reference is read again after every edit, so the edits have to change this track in
    // place.
    NoteTrack& notes = f.wrapper->GetScore().GetNoteTrack();
    const auto lyrics = [&]
    {
        std::string out;
        for (int i = 0; i < notes.GetNumEvents(); ++i)
            out += notes.GetEvent(i).getProperty(ids::Lyric).toString().toStdString();
        return out;
    };
    // Any order, repeats once.
    ASSERT_TRUE(f.wrapper->DeleteNotes({1, 5, 3, 3}));
    // The indices refer to the track as it was before the call: 1, 3 and 5 are b, d and f.
    // Removing them one by one in the order given would shift the later ones and take other notes.
    EXPECT_EQ(lyrics(), "aceg");
    ASSERT_TRUE(f.wrapper->JoinNotes({2, 1}, Note(7680, "x", 3000)));
    EXPECT_EQ(lyrics(), "axg");

    // Quantize: a note that shrinks to nothing goes, the later ones are still found; halves go up.
    EditFixture q;
    // Note a lasts 20 clocks, which is no whole grid step, so it disappears. Note b starts at 4560
    // / 480 = 9.5 steps, rounded up to 10, which is clock 4800; its 600 clocks become one step of
    // 480.
    ASSERT_TRUE(q.ok);
    NoteTrack& track = q.wrapper->GetScore().GetNoteTrack();
    ASSERT_TRUE(track.AddEvent(Note(4310, "a", 20), nullptr));
    ASSERT_TRUE(track.AddEvent(Note(4560, "b", 600), nullptr));
    ASSERT_TRUE(q.wrapper->QuantizeNotes({1, 0}, 480));
    ASSERT_EQ(track.GetNumEvents(), 1);
    EXPECT_EQ(EventTrack::ClockOf(track.GetEvent(0)), 4800);
    EXPECT_EQ(static_cast<int>(track.GetEvent(0).getProperty(ids::Duration)), 480);

    // Equal content adds no step and calls no hook.
    q.hooks.clear();
    // An edit that changes nothing returns true: it counts as done, although no step is recorded.
    EXPECT_TRUE(q.wrapper->ChangeNotes({0}, {track.GetEvent(0)}));
    EXPECT_TRUE(q.wrapper->ChangeMark(0, q.wrapper->GetScore().GetTempoTrack().GetEvent(0), false));
    EXPECT_TRUE(q.hooks.empty());
    EXPECT_EQ(q.History(), (Strings{"Quantize Notes"}));
}

// Inserts two measures in the middle of a measure and follows notes, tempo marks and the pitch
// curve across the insertion point, then checks undo and an insertion behind the end.
TEST(HVSingerWrapperEdits, InsertedMeasuresMoveNotesMarksAndCurves)
{
    EditFixture f;
    ASSERT_TRUE(f.ok);
    NoteTrack& notes = f.wrapper->GetScore().GetNoteTrack();
    ASSERT_TRUE(notes.AddEvent(Note(3000, "ら", 500), nullptr));
    // Ten phonemes at one second each make the synthesized song long enough for the curve
    // positions used below; the ASSERT on `end` confirms it.
    ASSERT_TRUE(notes.AddEvent(Note(3840, "ら[a,a,a,a,a,a,a,a,a,a]"), nullptr));
    ASSERT_TRUE(f.wrapper->GetScore().GetTempoTrack().AddEvent(CreateTempoTree(4800, 100.0), nullptr));
    ASSERT_TRUE(f.wrapper->SetScoreToHVSinger());
    ASSERT_TRUE(f.wrapper->SetFrameParametersToHVSinger());
    const int end = f.wrapper->GetEndPosition();
    ASSERT_GT(end, 400);
    // The value -2e10 marks a curve position without an edited value. The inserted measures must
    // be filled with it.
    std::vector<double> pitch(static_cast<size_t>(end), -2e10);
    // Clock 5000 lies in the measure that starts at 3840, so the insertion point is 3840, or curve
    // index 384. The two values sit on either side of it: 384 must move and 383 must stay.
    pitch[384] = 5.0;
    pitch[383] = 4.0;
    ASSERT_TRUE(f.wrapper->ChangeFrameParameter(8, pitch, 0));
    // A copy, since the edit changes the array and the undo has to bring back exactly these
    // values.
    const std::vector<double> before = *f.wrapper->GetEditedFrameArray(8);

    f.hooks.clear();
    ASSERT_TRUE(f.wrapper->InsertMeasures(5000, 2));
    EXPECT_EQ(f.hooks, (Strings{"begin", "sharedBegin", "sharedEnd", "end"}));
    EXPECT_EQ(EventTrack::ClockOf(notes.GetEvent(0)), 3000);
    // Two 4/4 measures are 2 * 3840 = 7680 clocks, so the note goes from 3840 to 11520 and the
    // second tempo from 4800 to 12480. The note at 3000 and the tempo at 0 lie before the
    // insertion point and stay.
    EXPECT_EQ(EventTrack::ClockOf(notes.GetEvent(1)), 11520);
    EXPECT_EQ(EventTrack::ClockOf(f.wrapper->GetScore().GetTempoTrack().GetEvent(0)), 0);
    EXPECT_EQ(EventTrack::ClockOf(f.wrapper->GetScore().GetTempoTrack().GetEvent(1)), 12480);
    const std::vector<double>& after = *f.wrapper->GetEditedFrameArray(8);
    // The gap is 7680 / 10 = 768 positions long, so indices 384 to 1151 are empty and the old
    // value at 384 is found at 1152.
    ASSERT_GT(after.size(), 384u + 768u);
    EXPECT_EQ(after[383], 4.0);
    EXPECT_EQ(after[384], -2e10);
    EXPECT_EQ(after[384 + 767], -2e10);
    EXPECT_EQ(after[384 + 768], 5.0);
    EXPECT_EQ(f.History().back(), "Insert Measures");

    ASSERT_TRUE(f.undo.undo());
    EXPECT_EQ(EventTrack::ClockOf(notes.GetEvent(1)), 3840);
    EXPECT_EQ(*f.wrapper->GetEditedFrameArray(8), before);

    // At or after the synthesized end nothing happens.
    const int steps = f.undo.getNumActionsInCurrentTransaction();
    // Returns true without doing anything, so the unchanged number of actions is what tells this
    // apart from a real insertion.
    EXPECT_TRUE(f.wrapper->InsertMeasures(f.wrapper->GetSynthesizedEndClock() + 4000, 1));
    EXPECT_EQ(f.undo.getNumActionsInCurrentTransaction(), steps);
}

// Makes twenty edits while no engine can take the score, then walks the full history down and up
// and compares the song at each step.
TEST(HVSingerWrapperEdits, WithoutAVoiceTheHistoryStaysWhole)
{
    EditFixture f(false);
    ASSERT_FALSE(f.wrapper->IsReady());
    f.AddNotes({"ら"});
    std::vector<std::string> states;
    for (int k = 0; k < 20; ++k)
    {
        // Each round of four adds a note, changes note 0, adds a tempo and deletes the last note,
        // which is the one just added. The track therefore ends every round with a single note.
        bool done = false;
        switch (k % 4)
        {
        case 0:
            done = f.wrapper->AddNote(Note(8000 + 1000 * k, "ら", 500));
            break;
        case 1:
            // The duration 480 + k is new each time, because a change to equal content would add
            // no step and break the count of twenty. The last change is k = 17, where 17 % 8 is 1,
            // so the song ends with the lyric "do".
            done = f.wrapper->ChangeNotes({0}, {Note(3840, k % 8 == 1 ? "do" : "ら", 480 + k)});
            break;
        case 2:
            done = f.wrapper->AddMark(CreateTempoTree(7680 + k, 100.0 + k), false);
            break;
        default:
            done = f.wrapper->DeleteNote(f.wrapper->GetScore().GetNoteTrack().GetNumEvents() - 1);
            break;
        }
        ASSERT_TRUE(done) << k;
        states.push_back(TreeBytes(f.Song()));
    }
    for (int k = 19; k >= 0; --k)
    {
        // States were saved after each edit, so state k is compared before edit k is undone, and
        // in the loop below after it is redone.
        ASSERT_EQ(TreeBytes(f.Song()), states[static_cast<size_t>(k)]) << k;
        ASSERT_TRUE(f.undo.undo()) << k;
    }
    EXPECT_FALSE(f.undo.canUndo());
    for (int k = 0; k < 20; ++k)
    {
        ASSERT_TRUE(f.undo.redo()) << k;
        ASSERT_EQ(TreeBytes(f.Song()), states[static_cast<size_t>(k)]) << k;
    }
    EXPECT_EQ(f.History().size(), 20u);

    // Once a voice is set, the document as it stands is what goes to the engine.
    ASSERT_TRUE(f.SetVoice());
    ASSERT_TRUE(f.wrapper->SetScoreToHVSinger());
    std::vector<std::string> phonemes;
    f.wrapper->GetPhonemeList(phonemes);
    // The phoneme list has two phonemes beyond those of the notes, and each note here gives two.
    // With the one note left that makes 4.
    size_t expected = 2;
    const NoteTrack& notes = f.wrapper->GetScore().GetNoteTrack();
    for (int i = 0; i < notes.GetNumEvents(); ++i)
        expected += 2;
    EXPECT_EQ(phonemes.size(), expected);
    // The "do" from the last change was never analysed while there was no voice; its phonemes
    // appear once the score is sent.
    EXPECT_EQ(notes.GetEvent(0).getProperty(ids::Phoneme).toString(), "d,o");
}

// The document leads and the engine follows: when the engine refuses the score, the edit still
// stands and returns true, and the listener learns of the failure.
TEST(HVSingerWrapperEdits, AnEngineThatCannotFollowLeavesTheEditAndTellsTheListener)
{
    EditFixture f;
    ASSERT_TRUE(f.ok);
    f.AddNotes({"ら", "ら"});
    f.engine->failures["SetScore"] = 3;
    EXPECT_TRUE(f.wrapper->AddNote(Note(9000, "ら")));
    EXPECT_EQ(f.wrapper->GetScore().GetNoteTrack().GetNumEvents(), 3);
    EXPECT_EQ(f.failures.texts, (Strings{"Failed to add note"}));
    // A refusal while undoing is told too, and the history survives it.
    ASSERT_TRUE(f.wrapper->DeleteNote(0));
    // JUCE clears the whole history when an action's undo returns false. The undo must therefore
    // succeed although the engine refuses again, and report the refusal through the listener
    // instead.
    ASSERT_TRUE(f.undo.undo());
    ASSERT_TRUE(f.undo.undo());
    EXPECT_EQ(f.wrapper->GetScore().GetNoteTrack().GetNumEvents(), 2);
    EXPECT_TRUE(f.undo.canRedo());
    // The number of notes went 2, 3, 2, 3, 2 by now. At least three reports are demanded rather
    // than an exact number, which leaves open how often a single step tells the listener.
    EXPECT_GE(f.failures.texts.size(), 3u);
    f.engine->failures.clear();
    ASSERT_TRUE(f.undo.redo());
    ASSERT_TRUE(f.undo.redo());
    EXPECT_EQ(f.wrapper->GetScore().GetNoteTrack().GetNumEvents(), 2);
}

// Follows global values, the tuning pitch, emotion ratios and vibrato through the history,
// including changes the engine turns down.
TEST(HVSingerWrapperEdits, GlobalSettingsAreStepsAndReportRefusals)
{
    EditFixture f;
    ASSERT_TRUE(f.ok);
    f.AddNotes({"ら"});
    f.hooks.clear();
    EXPECT_TRUE(f.wrapper->ChangeGlobalParameter(0, 0.5));
    EXPECT_EQ(static_cast<double>(f.wrapper->GetGlobalParameters().getProperty("GlobalTune")), 0.5);
    // No parameter has index 5, so the call fails before the edit is opened: the hook list below
    // holds only the pairs of the two accepted changes.
    EXPECT_FALSE(f.wrapper->ChangeGlobalParameter(5, 0.5));
    EXPECT_TRUE(f.wrapper->ChangeTuningPitch(0.25));
    EXPECT_EQ(f.wrapper->GetTuningPitch(), 0.25);
    EXPECT_EQ(f.hooks, (Strings{"begin", "end", "begin", "end"}));
    f.engine->failures["SetGlobalParameter 1"] = 2;
    EXPECT_FALSE(f.wrapper->ChangeGlobalParameter(1, 0.7));
    // The property may be absent or hold an earlier value; either is right as long as the refused
    // 0.7 was not stored.
    EXPECT_FALSE(f.wrapper->GetGlobalParameters().hasProperty("GlobalVibAmp") &&
                 static_cast<double>(f.wrapper->GetGlobalParameters().getProperty("GlobalVibAmp")) == 0.7);
    EXPECT_EQ(f.log.Problems().back(), "Failed to change Global Vibrato Amplitude");
    f.engine->failures.clear();

    // The stored emotion ratios follow only what the engine accepted.
    const juce::ValueTree emotions = f.wrapper->GetEmotionList();
    ASSERT_EQ(emotions.getNumChildren(), 1);
    // Taken before the refused change, to compare with what the list holds afterwards.
    const juce::var stored = emotions.getChild(0).getProperty("Ratio");
    f.engine->failures["SetGlobalInterpolationRatio"] = 4;
    EXPECT_FALSE(f.wrapper->SetGlobalInterpolationRatio({0.5}));
    EXPECT_EQ(f.wrapper->GetEmotionList().getChild(0).getProperty("Ratio"), stored);
    EXPECT_EQ(f.log.Problems().back(), "Failed to change global interpolaion ratio");
    f.engine->failures.clear();

    // The two changes the engine refused are in the history as well, unlike the unknown index. A
    // refusal by the engine comes after the step was recorded, so the undo count below has to
    // include them.
    EXPECT_EQ(f.History(), (Strings{"Change Global Tune", "Change Tuning Pitch", "Change Global Vibrato Amplitude",
                                    "Change Emotion Parameters"}));
    // Three undos pass the emotion ratios, the vibrato amplitude and the tuning pitch; the fourth
    // takes back the tune.
    ASSERT_TRUE(f.undo.undo());
    ASSERT_TRUE(f.undo.undo());
    ASSERT_TRUE(f.undo.undo());
    EXPECT_EQ(f.wrapper->GetTuningPitch(), 0.0);
    ASSERT_TRUE(f.undo.undo());
    EXPECT_EQ(static_cast<double>(f.wrapper->GetGlobalParameters().getProperty("GlobalTune")), 0.0);
    // Curves: an unknown type adds no step, vibrato is one step.
    EXPECT_FALSE(f.wrapper->ChangeFrameParameter(11, {1.0}, 0));
    // Amplitude and frequency are two curves changed by one call and undone as one step. Since the
    // four earlier steps were undone, recording this one drops them, and it stands alone in the
    // history.
    EXPECT_TRUE(f.wrapper->ChangeVibrato(9, {0.1}, 500, 10, {5.0}, 500));
    EXPECT_EQ(f.History(), (Strings{"Change Vibrato"}));
}

// Edits the timing of one note and checks when the edit survives: it is carried through a move and
// a later insertion, dropped when the phonemes change, and restored exactly by undo.
TEST(HVSingerWrapperEdits, TimingEditsFollowTheirNotes)
{
    EditFixture f;
    ASSERT_TRUE(f.ok);
    f.AddNotes({"ら", "ら", "ら", "ら", "ら", "ら", "ら"});
    const int s = f.wrapper->GetStatesPerPhoneme();
    // The timing holds one value per state, so phoneme p owns entries s * p up to s * (p + 1) - 1.
    // The index arithmetic in this test rests on that layout.
    ASSERT_EQ(s, 5);
    std::vector<std::string> phonemes;
    f.wrapper->GetPhonemeList(phonemes);
    int first = 0, count = 0;
    ASSERT_TRUE(f.wrapper->GetNotePhonemeRange(5, phonemes, first, count));
    // The state ends of note 5 ten milliseconds later.
    std::vector<double> edited = f.Sent();
    std::vector<double> values;
    for (int e = s * first; e < s * (first + count); ++e)
        values.push_back(edited[static_cast<size_t>(e)] + 0.010);
    ASSERT_TRUE(f.wrapper->ChangeElapsedTimeParameter(values, s * first));
    const std::vector<double> sentEdited = f.Sent();
    const auto noteEntries = [&](const std::vector<double>& timing, int from)
    { return std::vector<double>(timing.begin() + from, timing.begin() + from + s * count); };

    // Moved by a beat: same length and phonemes, so the edits keep their distance from the
    // generated timing (which the recording engine does not move).
    juce::ValueTree moved = f.wrapper->GetScore().GetNoteTrack().GetEvent(5);
    // Note 5 goes from 13440 to 14400 and ends at 15360, just where note 6 begins, so it keeps its
    // index and overlaps nothing.
    moved.setProperty(ids::Clock, EventTrack::ClockOf(moved) + 960, nullptr);
    ASSERT_TRUE(f.wrapper->ChangeNotes({5}, {moved}));
    const std::vector<double> sentMoved = f.Sent();
    ASSERT_EQ(sentMoved.size(), sentEdited.size());
    // The distance is carried in clocks and sent in seconds, so a millisecond of tolerance is
    // allowed here, while the undo checks further down compare exactly.
    for (int e = s * first; e < s * (first + count); ++e)
        EXPECT_NEAR(sentMoved[static_cast<size_t>(e)], sentEdited[static_cast<size_t>(e)], 0.001) << e;

    // Other phonemes: the generated timing again.
    juce::ValueTree other = f.wrapper->GetScore().GetNoteTrack().GetEvent(5);
    other.setProperty(ids::Lyric, "do", nullptr);
    // The stored phonemes belong to the old lyric, so they are taken off the copy along with it.
    other.removeProperty(ids::PastAnalyzedPhoneme, nullptr);
    ASSERT_TRUE(f.wrapper->ChangeNotes({5}, {other}));
    // Exact equality: with other phonemes the old edit has nothing to hold on to, and no remainder
    // of the 10 ms may be left.
    EXPECT_EQ(noteEntries(f.Sent(), s * first), noteEntries(f.Generated(), s * first));

    // Undo of each re-sends exactly the earlier timing.
    ASSERT_TRUE(f.undo.undo());
    EXPECT_EQ(f.Sent(), sentMoved);
    ASSERT_TRUE(f.undo.undo());
    EXPECT_EQ(f.Sent(), sentEdited);

    // A note added after it keeps its edits; the added note gets the generated timing.
    ASSERT_TRUE(f.wrapper->AddNote(Note(30000, "ら")));
    const std::vector<double> sentAdded = f.Sent();
    const std::vector<double> generatedAdded = f.Generated();
    for (int e = s * first; e < s * (first + count); ++e)
        EXPECT_NEAR(sentAdded[static_cast<size_t>(e)], sentEdited[static_cast<size_t>(e)], 0.001) << e;
    // The last three phonemes are the two of the added note and the closing one, 3 * 5 = 15
    // entries. None of them was edited, so they equal the generated timing.
    EXPECT_EQ(std::vector<double>(sentAdded.end() - 3 * s, sentAdded.end()),
              std::vector<double>(generatedAdded.end() - 3 * s, generatedAdded.end()));
    ASSERT_TRUE(f.undo.undo());
    EXPECT_EQ(f.Sent(), sentEdited);
}

// Lays out a timing in which the vowel of the second note is 60 ms late, then lets the correction
// bring it onto the start of the note.
TEST(HVSingerWrapperEdits, VowelCorrectionPutsTheVowelOnTheNote)
{
    EditFixture f;
    ASSERT_TRUE(f.ok);
    // Needs to be set before AddNotes, which sends the score. The note then has a consonant
    // followed by a vowel, and the vowel is its second phoneme.
    f.engine->lyricPhonemes["か"] = {"k", "a"};
    f.AddNotes({"か", "か"});
    const int s = f.wrapper->GetStatesPerPhoneme();
    std::vector<std::string> phonemes;
    f.wrapper->GetPhonemeList(phonemes);
    int first = 0, count = 0;
    ASSERT_TRUE(f.wrapper->GetNotePhonemeRange(1, phonemes, first, count));
    // Note 1 at 3840 + 1920 clocks, 3.0 s at 120 bpm: lay its phonemes out around it.
    const TempoTrack& tempo = f.wrapper->GetScore().GetTempoTrack();
    // At 120 bpm there are 1920 clocks per second, so 5760 clocks are 3.0 s.
    const double noteStart = tempo.ClockToSeconds(Clock{5760}).value;
    // Its vowel starts 60 ms after the note, every entry 20 ms after the one before.
    const size_t vowelStart = static_cast<size_t>(s * (first + 1) - 1);
    std::vector<double> timing = f.Sent();
    // Both indices are turned into doubles before the subtraction; as unsigned numbers the
    // difference would wrap around for the entries before the vowel.
    for (size_t e = 0; e < timing.size(); ++e)
        timing[e] = noteStart + 0.06 + 0.02 * (static_cast<double>(e) - static_cast<double>(vowelStart));
    ASSERT_TRUE(f.wrapper->ChangeElapsedTimeParameter(timing, 0));
    ASSERT_NEAR(f.Sent()[vowelStart], noteStart + 0.06, 1e-9);
    // Drops the setup edit, so the history afterwards shows only what the correction recorded.
    f.undo.clearUndoHistory();

    // The range runs from the start of note 1 up to 7680 and holds that note alone.
    f.wrapper->CorrectVowelTiming(5760, 7680);
    EXPECT_NEAR(f.Sent()[vowelStart], noteStart, 0.001);
    EXPECT_EQ(f.History(), (Strings{"Change Timing"}));
    // An empty range records nothing.
    f.wrapper->CorrectVowelTiming(100, 100);
    EXPECT_EQ(f.History().size(), 1u);
}

// Works on hand-made spans without a wrapper, first for carrying offsets between an old and a new
// timing, then for deciding which old span a new one continues.
TEST(HVSingerWrapperEdits, TimingSpansMatchAndCarry)
{
    // Same entry count: an edited entry keeps its clock on a note in place, its distance on a moved one.
    TimingSpan a{3840, 960, {"r", "a"}, 5, 15, false, 0};
    // Span a is note 0 at clock 3840 with entries 5 up to, but not including, 15: two phonemes of
    // five states. The gaps below have the flag set and note index -1.
    TimingSpan b = a;
    const std::vector<double> oldSent{0, 0, 0, 0, 0, 100, 110, 120, 130, 140, 150, 160, 170, 180, 190};
    std::vector<double> oldOffsets(15, 0.0);
    // Only entry 6 has an offset, which marks it as edited. Entry 7 must get none, although its
    // old and new clocks differ as well.
    oldOffsets[6] = 20.0;
    const std::vector<double> newClocks{0, 0, 0, 0, 0, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180};
    std::vector<double> offsets(15, 0.0);
    TimingSpan::CarryOffsets(a, b, oldSent, newClocks, oldOffsets, offsets);
    // The note did not move, so the edited entry stays at its old clock 110. The new generated
    // clock is 100, which gives an offset of 10 instead of the earlier 20.
    EXPECT_EQ(offsets[6], 110.0 - 100.0);
    EXPECT_EQ(offsets[7], 0.0);
    b.startClock = 4800;
    // The array is cleared between the calls, so the result of the first cannot pass for that of
    // the second.
    std::fill(offsets.begin(), offsets.end(), 0.0);
    TimingSpan::CarryOffsets(a, b, oldSent, newClocks, oldOffsets, offsets);
    // The note now starts at 4800, so its old clock means nothing any more and the distance of 20
    // is taken over as it is.
    EXPECT_EQ(offsets[6], 20.0);

    // A gap whose phoneme count changed: each entry moves by its own length stretched.
    TimingSpan oldGap{0, 3840, {"sil"}, 0, 5, true, -1};
    TimingSpan newGap{0, 3840, {"sil", "br"}, 0, 10, true, -1};
    const std::vector<double> oldGapSent{20, 40, 60, 80, 100};
    const std::vector<double> newGapClocks{5, 10, 15, 20, 25, 30, 35, 40, 45, 50};
    std::vector<double> gapOffsets(10, 0.0);
    TimingSpan::CarryOffsets(oldGap, newGap, oldGapSent, newGapClocks, std::vector<double>(5, 0.0), gapOffsets);
    // The old gap lasts 100 clocks and the new one 50, a stretch of 2. Each new entry is 5 clocks
    // long and so gets an offset of 5 * (2 - 1) = 5.
    EXPECT_DOUBLE_EQ(gapOffsets[0], 5.0 * (100.0 / 50.0 - 1.0));
    EXPECT_DOUBLE_EQ(gapOffsets[9], 5.0 * (100.0 / 50.0 - 1.0));

    // Matching: a note continues its origin only with the same length and phonemes.
    const std::vector<TimingSpan> olds{oldGap, a};
    TimingSpan longer = a;
    longer.durationClocks = 1000;
    TimingSpan added = a;
    added.noteIndex = 1;
    EXPECT_EQ(DurationParameterSave::MatchSpans(olds, {oldGap, a, longer, added}, {0, -1}),
              (std::vector<int>{0, 1, -1, -1}));
    EXPECT_EQ(DurationParameterSave::MatchSpans(olds, {longer}, {0}), (std::vector<int>{-1}));
}

// Takes one range through copy, paste, move, refusal and deletion, and finally undoes it all. The
// clip is reused throughout, so the moves work on copies of it.
TEST(HVSingerWrapperEdits, RangesTravelWithMarksCurvesAndTiming)
{
    EditFixture f;
    ASSERT_TRUE(f.ok);
    HVSingerWrapper& w = *f.wrapper;
    ASSERT_TRUE(w.GetScore().GetTempoTrack().AddEvent(CreateTempoTree(5760, 100.0), nullptr));
    f.AddNotes({"ら", "か", "さ", "た", "な", "は", "ま", "や"});
    std::vector<double> pitch(static_cast<size_t>(w.GetEndPosition()), -2e10);
    // The highest position read after the paste lies below 660 + 1152 = 1812, so the curve has to
    // be at least that long.
    ASSERT_GT(pitch.size(), 1812u);
    // Positions 400 to 659 are clocks 4000 to 6590, inside the range copied below. Every value is
    // different, so a shift by even one position would show.
    for (size_t k = 400; k < 660; ++k)
        pitch[k] = 5.0 + 0.001 * static_cast<double>(k);
    ASSERT_TRUE(w.ChangeFrameParameter(8, pitch, 0));
    const int s = w.GetStatesPerPhoneme();
    std::vector<std::string> phonemes;
    w.GetPhonemeList(phonemes);
    int first = 0, count = 0;
    ASSERT_TRUE(w.GetNotePhonemeRange(1, phonemes, first, count));
    std::vector<double> sent = f.Sent();
    ASSERT_TRUE(w.ChangeElapsedTimeParameter({sent[static_cast<size_t>(s * first)] + 0.05}, s * first));

    juce::ValueTree clip("ClipboardValue");
    // The notes at 3840, 5760, 7680 and 9600 are copied; the one at 11520 is not, as the end of
    // the range is exclusive.
    ASSERT_TRUE(w.CopyNotesAndAdjustmentValues({3840, 11520}, clip));
    int notes = 0, timings = 0, parameters = 0;
    for (const juce::ValueTree& child : clip)
    {
        notes += child.hasType(ids::Note) ? 1 : 0;
        parameters += child.hasType("Parameter") ? 1 : 0;
        if (child.hasType("Timing"))
        {
            ++timings;
            // Timing is stored in whole phonemes, so the number of values has to be a multiple of
            // the states per phoneme.
            EXPECT_TRUE(child.getNumChildren() > 0 && child.getNumChildren() % s == 0);
        }
    }
    EXPECT_EQ(notes, 4);
    EXPECT_EQ(timings, 4);
    EXPECT_GE(parameters, 1);
    ASSERT_EQ(clip.getChild(0).getType(), ids::Score);

    // Pasted 11520 clocks later: the notes, the tempo change and the curve values move together.
    f.hooks.clear();
    ASSERT_TRUE(w.PasteNotesAndAdjustmentValues(clip, 15360, false));
    EXPECT_EQ(f.hooks, (Strings{"begin", "sharedBegin", "sharedEnd", "end"}));
    EXPECT_EQ(f.History().back(), "Paste Notes and Adjustment Values");
    const NoteTrack& track = w.GetScore().GetNoteTrack();
    int index = -1;
    // The song already had notes at 15360 and 17280 with other lyrics, so finding the copied
    // lyrics there shows that the pasted range replaced them.
    const juce::ValueTree pasted = track.GetEventAt(15360, index);
    ASSERT_TRUE(pasted.isValid());
    EXPECT_EQ(EventTrack::ClockOf(pasted), 15360);
    EXPECT_EQ(pasted.getProperty(ids::Lyric).toString(), "ら");
    EXPECT_EQ(track.GetEventAt(17280, index).getProperty(ids::Lyric).toString(), "か");
    EXPECT_NE(w.GetScore().GetTempoTrack().FindEventAtClock(17280).isValid(), false);
    const std::vector<double>& curve = *w.GetEditedFrameArray(8);
    // The paste moves the range by 15360 - 3840 = 11520 clocks, which is 1152 curve positions.
    ASSERT_GT(curve.size(), 660u + 1152u);
    for (size_t k = 400; k < 660; ++k)
        EXPECT_EQ(curve[k + 1152], pitch[k]) << k;

    // Moves: up two semitones raises log F0; notes leave the piano roll's range nowhere.
    juce::ValueTree up = clip.createCopy();
    ASSERT_TRUE(w.MoveNotesAndAdjustmentValues(up, 0, 2,
                                               {HVSingerWrapper::kLowestMovedNote, HVSingerWrapper::kMovedNoteLimit},
                                               {2.995732273553991, 8.77271977008}, false));
    std::vector<double> before, after;
    // The first child with a pitch curve is enough. `up` started as a copy of the clip, so the
    // same child index leads to the matching curve.
    for (int c = 0; c < clip.getNumChildren(); ++c)
        if (clip.getChild(c).hasType("Parameter") && clip.getChild(c).getChildWithName("LogF0").isValid())
        {
            ASSERT_TRUE(ReadParameterTree(clip.getChild(c).getChildWithName("LogF0"), before));
            ASSERT_TRUE(ReadParameterTree(up.getChild(c).getChildWithName("LogF0"), after));
            break;
        }
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(before.size(), after.size());
    // Positions without an edited value hold -2e10 and are skipped. For the others a semitone is
    // ln 2 / 12 in log F0, so two of them add about 0.1155.
    for (size_t k = 0; k < before.size(); ++k)
        if (before[k] > -1e10)
        {
            EXPECT_NEAR(after[k] - before[k], 2.0 * std::log(2.0) / 12.0, 1e-12);
        }
    // The copied notes have number 48, so -44 leads to 4, the lowest accepted, and 55 to 103, the
    // highest; one semitone further is refused on either side. The second range is so wide that
    // the curve values do not decide the outcome.
    struct MoveCase
    {
        int semitones;
        bool accepted;
    };
    for (const MoveCase c : {MoveCase{-44, true}, MoveCase{-45, false}, MoveCase{55, true}, MoveCase{56, false}})
    {
        // The move writes into the tree it is given, so each case needs a fresh copy of the clip.
        juce::ValueTree moved = clip.createCopy();
        EXPECT_EQ(w.MoveNotesAndAdjustmentValues(moved, 0, c.semitones,
                                                 {HVSingerWrapper::kLowestMovedNote, HVSingerWrapper::kMovedNoteLimit},
                                                 {-100.0, 100.0}, false),
                  c.accepted)
            << c.semitones;
    }

    // Clocks that would leave the 32-bit range refuse the move and the paste.
    juce::ValueTree far = clip.createCopy();
    // Added to note clocks of 3840 and more, this shift passes the largest int. The whole move has
    // to be refused rather than wrap to negative clocks.
    EXPECT_FALSE(w.MoveNotesAndAdjustmentValues(far, std::numeric_limits<int>::max() - 100, 0, {0, 128},
                                                {-100.0, 100.0}, false));
    const int stepsBefore = static_cast<int>(f.History().size());
    EXPECT_FALSE(w.PasteNotesAndAdjustmentValues(clip, std::numeric_limits<int>::max() - 100, false));
    EXPECT_EQ(static_cast<int>(f.History().size()), stepsBefore);

    // Deleting the range keeps the first marks and the ones in force after it.
    ASSERT_TRUE(w.DeleteNotesAndAdjustmentValues({{3840, 11520}}, false));
    EXPECT_EQ(f.History().back(), "Delete Notes and Adjustment Values");
    EXPECT_EQ(EventTrack::ClockOf(w.GetScore().GetTempoTrack().GetEvent(0)), 0);
    EXPECT_EQ(EventTrack::ClockOf(w.GetScore().GetKeyTrack().GetEvent(0)), 0);
    EXPECT_EQ(EventTrack::ClockOf(w.GetScore().GetDynamicsTrack().GetEvent(0)), 0);
    // The tempo change at 5760 lies in the deleted range and goes, but the music from 11520 on was
    // played at 100, so that tempo must still be in force there.
    EXPECT_EQ(static_cast<double>(w.GetScore().GetTempoTrack().GetEventAt(11520, index).getProperty("Tempo")), 100.0);
    EXPECT_FALSE(w.GetScore().GetTempoTrack().FindEventAtClock(5760).isValid());
    // The lookup may find nothing or a note that begins before 3840; only a note starting in the
    // deleted range would be wrong.
    EXPECT_FALSE(track.GetEventAt(3840, index).isValid() && EventTrack::ClockOf(track.GetEventAt(3840, index)) >= 3840);
    // Positions 384 to 1151 cover clocks 3840 up to 11520, the deleted range, and none of them may
    // keep an edited value.
    for (size_t k = 384; k < 1152; ++k)
        EXPECT_EQ((*w.GetEditedFrameArray(8))[k], -2e10) << k;
    // The whole range history undoes.
    while (f.undo.canUndo())
        ASSERT_TRUE(f.undo.undo());
    // The eight notes were added outside the history, so undoing everything leaves exactly those.
    EXPECT_EQ(track.GetNumEvents(), 8);
}

} // namespace

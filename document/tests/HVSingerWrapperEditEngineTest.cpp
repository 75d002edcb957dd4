// The wrapper's edits over the real engine and the default voice: a song edited many ways undoes
// to the very bytes and timing it started from and redoes to the same end, the user's timing edits
// follow their notes through re-analysis, and an audio thread may pull samples all the while.

#include "document/EventTrees.h"
#include "document/HVSingerWrapper.h"
#include "document/SongTreeIds.h"
#include "document/testing/TestMessageThread.h"
#include "document/testing/TreeBytes.h"
#include "document/testing/WrapperTestSupport.h"

#include "engine/testing/DataFolders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace ids = SongTreeIds;

namespace
{

using Strings = std::vector<std::string>;

// A quarter note lasts 960 clocks, so notes placed 960 apart with the default duration touch
// without overlapping.
juce::ValueTree Note(int clock, const std::string& lyric, int duration = 960, int number = 48)
{
    return CreateNoteTree(clock, duration, lyric, number, 0, 0, false, false, false, false);
}

// Holds a wrapper with the default voice loaded, together with everything it points to. The
// helpers take snapshots of song state that can be compared before and after an edit. A test must
// check ok first, since loading the voice can fail.
struct EditedSong
{
    EditedSong()
    {
        wrapper = std::make_unique<HVSingerWrapper>(log.pointer, juce::Identifier("SignerConfig"), &undo, nullptr,
                                                    nullptr, nullptr);
        // The listener has to be in place before SetVoice, because the wait below ends when it
        // reports that loading has finished.
        wrapper->AddVoiceListener(&events);
        wrapper->SetRealtime(false);
        // PumpUntil runs while the voice loads and gives up after its limit. Any step that fails
        // stops the chain and leaves ok false.
        ok = wrapper->SetVoice(DefaultVoiceRecord()) && thread.PumpUntil([this] { return events.finished; }, 120000) &&
             wrapper->IsReady();
    }
    // The undo manager is declared before the wrapper and so outlives it. Clearing the history
    // here releases the recorded actions while the wrapper they may refer to still exists.
    ~EditedSong()
    {
        undo.clearUndoHistory();
        wrapper->RemoveVoiceListener(&events);
    }
    // The timing with the user's edits applied, in seconds, one entry for each state of each
    // phoneme.
    std::vector<double> Sent()
    {
        std::vector<double> out;
        wrapper->GetElapsedTimeParameter(out, false);
        return out;
    }
    // The timing before user edits, with the same indices as Sent, so the difference of two
    // entries is what the user changed.
    std::vector<double> Generated()
    {
        std::vector<double> out;
        wrapper->GetElapsedTimeParameter(out, true);
        return out;
    }
    // Gets the timing by another call than Sent does, so the long edit test can compare a second
    // view of it after redo.
    std::vector<double> EngineTiming()
    {
        std::vector<double> out;
        wrapper->GetEngineParameter(1, out, true, -1e10, -1e10, true);
        return out;
    }
    // Entries [first, end) of note k's phonemes.
    std::pair<int, int> Entries(int k)
    {
        std::vector<std::string> phonemes;
        wrapper->GetPhonemeList(phonemes);
        int first = 0, count = 0;
        // A note without phonemes gives an empty range, which loops skip and ShiftNoteTiming turns
        // into a failure.
        if (!wrapper->GetNotePhonemeRange(k, phonemes, first, count))
            return {0, 0};
        // Phoneme positions become timing entries by multiplying with the number of states. With 5
        // states, for example, two phonemes from position 4 take entries 20 to 29, returned as 20
        // and 30.
        const int s = wrapper->GetStatesPerPhoneme();
        return {s * first, s * (first + count)};
    }
    // Moves the state ends of note k by `seconds` as one timing edit.
    bool ShiftNoteTiming(int k, double seconds)
    {
        // The shift starts from the sent timing rather than the generated one, so it adds to
        // earlier edits instead of replacing them. The values go back in one call from the note's
        // first entry, which makes a single undo step.
        const auto [from, to] = Entries(k);
        const std::vector<double> sent = Sent();
        std::vector<double> values;
        for (int e = from; e < to; ++e)
            values.push_back(sent[static_cast<size_t>(e)] + seconds);
        return !values.empty() && wrapper->ChangeElapsedTimeParameter(values, from);
    }
    std::array<std::vector<double>, 6> Curves()
    {
        // Copies the arrays, so a snapshot stays as it was while later edits change the wrapper's
        // own. The six types are the ones that the curve steps of the long edit test change.
        std::array<std::vector<double>, 6> out;
        const int types[] = {7, 8, 9, 10, 6, 12};
        for (size_t k = 0; k < 6; ++k)
            out[k] = *wrapper->GetEditedFrameArray(types[k]);
        return out;
    }
    Strings History()
    {
        // JUCE lists the next step to undo first, so reading from the back gives the order in
        // which the edits were made.
        const juce::StringArray names = undo.getUndoDescriptions();
        Strings out;
        for (int i = names.size(); --i >= 0;)
            out.push_back(names[i].toStdString());
        return out;
    }

    // Members are destroyed in reverse order, so the wrapper goes before the undo manager, the
    // listener, the log and the folders that it uses.
    TestMessageThread thread;
    DefaultVoiceFolders folders;
    BreadcrumbLog log;
    VoiceEvents events;
    // At least 200 transactions are kept whatever their size, so none of the 50 edits drops out of
    // the history.
    juce::UndoManager undo{10000000, 200};
    std::unique_ptr<HVSingerWrapper> wrapper;
    bool ok = false;
};

// Runs 50 named edits, each of which must leave one undo step, then undoes and redoes them all.
// Song bytes, timing and curves are compared for exact equality, so even a rounding difference on
// the way back fails.
TEST(HVSingerWrapperEditEngine, ManyEditsUndoToTheStartAndRedoToTheEnd)
{
    EditedSong song;
    ASSERT_TRUE(song.ok) << song.wrapper->GetLastError();
    HVSingerWrapper& w = *song.wrapper;
    const char* lyrics[] = {"ら", "か", "さ", "た", "な", "は", "ま", "や"};
    // The notes fill clocks 3840 to 26880 without gaps. They go straight into the track without an
    // undo manager, so the history starts empty and undo ends at this song.
    for (int i = 0; i < 24; ++i)
        ASSERT_TRUE(
            w.GetScore().GetNoteTrack().AddEvent(Note(3840 + 960 * i, lyrics[i % 8], 960, 48 + (i % 12)), nullptr));
    ASSERT_TRUE(w.GetScore().GetKeyTrack().AddEvent(CreateKeyTree(15360, 0, 2), nullptr));
    ASSERT_TRUE(w.SetScoreToHVSinger());
    ASSERT_TRUE(w.SetFrameParametersToHVSinger());
    // The start state is taken only after the score and the frame parameters have been set, so
    // that it includes the timing and curves worked out for these notes.
    const std::string startSong = TreeBytes(w.GetScore().CreateSongTree());
    const std::vector<double> startSent = song.Sent();
    const auto startCurves = song.Curves();

    // The audio thread pulls samples through every edit, undo and redo.
    std::atomic<bool> stop{false};
    // Counts the blocks, so the end of the test can tell that the audio thread really ran.
    std::atomic<int> pulls{0};
    // A failed ASSERT returns from the test early. The destructor then stops and joins the thread;
    // destroying a joinable std::thread would end the process, and the loop uses local variables
    // by reference. It is declared after them so that it is destroyed first.
    struct Joined
    {
        std::atomic<bool>& stop;
        std::thread thread;
        ~Joined()
        {
            stop = true;
            if (thread.joinable())
                thread.join();
        }
    } audio{stop, std::thread(
                      [&]
                      {
                          std::vector<double> block;
                          // One 10 ms block every 10 ms, as a device asks for them.
                          for (std::int64_t at = 0; !stop; at = (at + 480) % 480000, ++pulls)
                          {
                              // 480 samples at 48000 Hz are 10 ms. The position returns to 0 after
                              // 480000 samples, so the first ten seconds are read over and over
                              // while the edits change them.
                              w.GetSamples(at, 480, 48000.0, false, block);
                              std::this_thread::sleep_for(std::chrono::milliseconds(10));
                          }
                      })};
    w.SetRealtime(true);

    // GetEvent hands out a copy, so the edit touches nothing in the track until ChangeNotes
    // applies it as one undo step.
    const auto changed = [&](int index, const std::function<void(juce::ValueTree&)>& edit)
    {
        juce::ValueTree note = w.GetScore().GetNoteTrack().GetEvent(index);
        edit(note);
        return w.ChangeNotes({index}, {note});
    };
    // Writes one constant over 200 frames from frame 600, the same stretch for every curve type.
    const auto curve = [&](int type, double value)
    {
        std::vector<double> values(200, value);
        return w.ChangeFrameParameter(type, values, 600);
    };
    // The name has to match the description that the wrapper gives its undo transaction, because
    // the history is compared with these names.
    struct Step
    {
        const char* name;
        std::function<bool()> run;
    };
    // Order matters, since indices refer to the song as the steps before have left it. The first
    // added note, at 27840, follows 24 others and so has index 24, which the later Delete Note
    // removes. Marks are changed at index 1 because index 0 is the default mark at clock 0.
    const std::vector<Step> steps = {
        {"Add Note", [&] { return w.AddNote(Note(27840, "ら")); }},
        {"Change Note",
         [&]
         {
             return changed(2, [](juce::ValueTree& n)
                            { n.setProperty(ids::Lyric, juce::String(juce::CharPointer_UTF8("こ")), nullptr); });
         }},
        {"Change Note",
         [&] { return changed(3, [](juce::ValueTree& n) { n.setProperty(ids::PitchStep, 5, nullptr); }); }},
        {"Delete Note", [&] { return w.DeleteNote(24); }},
        {"Delete Note",
         [&] {
             // Leaves 22 of the 24 notes, so the two notes pasted next have indices 22 and 23,
             // which the join uses.
             return w.DeleteNotes({20, 22});
         }},
        {"Paste Note",
         [&] {
             return w.PasteNotes({Note(27840, "さ"), Note(28800, "た")});
         }},
        {"Join Note",
         [&] {
             return w.JoinNotes({22, 23}, Note(27840, "さ", 1920));
         }},
        {"Split Note",
         [&] {
             // Splitting index 22 gives two notes again, at 22 and 23, for the quantize step that
             // follows.
             return w.SplitNote(22, {Note(27840, "さ"), Note(28800, "ら")});
         }},
        {"Quantize Notes",
         [&] {
             return w.QuantizeNotes({22, 23}, 1920);
         }},
        {"Add Tempo", [&] { return w.AddMark(CreateTempoTree(7680, 100.0), false); }},
        {"Change Tempo", [&] { return w.ChangeMark(1, CreateTempoTree(7680, 110.0), false); }},
        {"Add Time Signature", [&] { return w.AddMark(CreateTimeSignatureTree(11520, 3, 4), false); }},
        {"Change Time Signature", [&] { return w.ChangeMark(1, CreateTimeSignatureTree(11520, 2, 4), false); }},
        {"Delete Time Signature", [&] { return w.DeleteMark(1, ids::Time, false); }},
        {"Add Key Signature", [&] { return w.AddMark(CreateKeyTree(7680, 0, 1), true); }},
        {"Change Key Signature", [&] { return w.ChangeMark(1, CreateKeyTree(7680, 0, -1), true); }},
        {"Delete Key Signature", [&] { return w.DeleteMark(1, ids::Key, true); }},
        {"Add Dynamic", [&] { return w.AddMark(CreateDynamicsTree(7680, 7), false); }},
        {"Change Dynamic", [&] { return w.ChangeMark(1, CreateDynamicsTree(7680, 3), false); }},
        {"Delete Dynamic", [&] { return w.DeleteMark(1, ids::Dynamics, false); }},
        {"Add Mark",
         [&] {
             // Adds marks of two kinds in one undo step. The tempo at 9600 comes after those at 0
             // and 7680, so it has index 2, which Delete Tempo removes below.
             return w.AddMarks({CreateTempoTree(9600, 130.0), CreateDynamicsTree(9600, 6)}, false);
         }},
        {"Change Mark", [&] { return w.ChangeMarks({1}, {CreateTempoTree(7680, 105.0)}, false); }},
        {"Delete Tempo", [&] { return w.DeleteMarks({2}, ids::Sound, false); }},
        {"Insert Measures", [&] { return w.InsertMeasures(19200, 2); }},
        {"Change Volume", [&] { return curve(7, 0.5); }},
        {"Change Pitch", [&] { return curve(8, 5.6); }},
        {"Change Vibrato Amplitude", [&] { return curve(9, 0.2); }},
        {"Change Vibrato Frequency", [&] { return curve(10, 6.0); }},
        {"Change Alpha Details", [&] { return curve(6, 0.1); }},
        {"Change Huskiness", [&] { return curve(12, 0.3); }},
        {"Change Vibrato",
         [&] { return w.ChangeVibrato(9, std::vector<double>(50, 0.3), 900, 10, std::vector<double>(50, 5.5), 900); }},
        {"Change Timing", [&] { return song.ShiftNoteTiming(5, 0.03); }},
        {"Change Timing", [&] { return song.ShiftNoteTiming(8, -0.02); }},
        {"Change Global Vibrato Amplitude", [&] { return w.ChangeGlobalParameter(1, 0.1); }},
        {"Change Tuning Pitch", [&] { return w.ChangeTuningPitch(0.02); }},
        {"Change Emotion Parameters",
         [&]
         {
             // Equal weights of 1/n add up to 1. A voice without emotions fails the step here,
             // before the division by n.
             const int n = w.GetEmotionList().getNumChildren();
             return n > 0 && w.SetGlobalInterpolationRatio(std::vector<double>(static_cast<size_t>(n), 1.0 / n));
         }},
        {"Change Note",
         [&] {
             // Moves note 5 from 8640 to 9120. It then ends at 10080, past the start of note 6 at
             // 9600, so this step also covers a move into a neighbour.
             return changed(5, [](juce::ValueTree& n)
                            { n.setProperty(ids::Clock, EventTrack::ClockOf(n) + 480, nullptr); });
         }},
        {"Change Note",
         [&]
         {
             return changed(6, [](juce::ValueTree& n)
                            { n.setProperty(ids::Lyric, juce::String(juce::CharPointer_UTF8("の")), nullptr); });
         }},
        {"Add Note", [&] { return w.AddNote(Note(31000, "は", 480)); }},
        {"Delete Note", [&] { return w.DeleteNote(0); }},
        {"Change Pitch", [&] { return curve(8, 5.2); }},
        {"Change Timing", [&] { return song.ShiftNoteTiming(3, 0.01); }},
        {"Add Dynamic", [&] { return w.AddMark(CreateDynamicsTree(12000, 4), false); }},
        {"Add Tempo", [&] { return w.AddMark(CreateTempoTree(20000, 90.0), false); }},
        {"Change Global Tune", [&] { return w.ChangeGlobalParameter(0, 0.05); }},
        {"Paste Notes and Adjustment Values",
         [&]
         {
             // Copying and pasting share one step, and only the paste may appear in the history.
             // The copied range is one 4/4 measure, 3840 to 7680.
             juce::ValueTree clip("ClipboardValue");
             return w.CopyNotesAndAdjustmentValues({3840, 7680}, clip) &&
                    w.PasteNotesAndAdjustmentValues(clip, 34560, false);
         }},
        {"Split Note",
         [&] {
             return w.SplitNote(1, {Note(4800, "か", 480), Note(5280, "か", 480)});
         }},
        {"Join Note",
         [&] {
             return w.JoinNotes({1, 2}, Note(4800, "か", 960));
         }},
        {"Quantize Notes", [&] { return w.QuantizeNotes({4}, 240); }},
        {"Delete Notes and Adjustment Values",
         [&] {
             return w.DeleteNotesAndAdjustmentValues({{11520, 13440}}, false);
         }},
    };
    ASSERT_EQ(steps.size(), 50u);
    Strings names;
    for (const Step& step : steps)
    {
        // Stops at the first failing step, because the indices of later steps depend on it.
        ASSERT_TRUE(step.run()) << step.name << ": " << song.log.Problems().back();
        names.push_back(step.name);
    }
    const Strings history = song.History();
    // Runs to the longer of the two lists and fills the shorter with empty text, so a missing or
    // extra undo step shows up with its position.
    for (size_t k = 0; k < std::max(history.size(), names.size()); ++k)
        EXPECT_EQ(k < history.size() ? history[k] : "", k < names.size() ? names[k] : "") << k;
    const std::string endSong = TreeBytes(w.GetScore().CreateSongTree());
    const std::vector<double> endSent = song.Sent();
    const auto endCurves = song.Curves();
    const std::vector<double> endEngine = song.EngineTiming();

    // Each undo has to succeed, and after as many as there were steps nothing may be left. An edit
    // that made two transactions or none would break one of the two checks.
    for (size_t k = 0; k < steps.size(); ++k)
        ASSERT_TRUE(song.undo.undo()) << k;
    EXPECT_FALSE(song.undo.canUndo());
    EXPECT_EQ(TreeBytes(w.GetScore().CreateSongTree()), startSong);
    EXPECT_EQ(song.Sent(), startSent);
    EXPECT_EQ(song.Curves(), startCurves);

    for (size_t k = 0; k < steps.size(); ++k)
        ASSERT_TRUE(song.undo.redo()) << k;
    EXPECT_EQ(TreeBytes(w.GetScore().CreateSongTree()), endSong);
    EXPECT_EQ(song.Sent(), endSent);
    EXPECT_EQ(song.Curves(), endCurves);
    // The timing read through the engine call must match as well, not just what Sent returns.
    EXPECT_EQ(song.EngineTiming(), endEngine);
    // Stopped and joined here so that the count is final when it is read. The destructor then
    // finds nothing left to join.
    stop = true;
    audio.thread.join();
    EXPECT_GT(pulls.load(), 0);
}

// A timing edit is kept as a distance in clocks from the generated timing, so it moves with its
// note and survives a change of index. It is dropped when the note gets other phonemes. Undo must
// bring back the exact earlier values.
TEST(HVSingerWrapperEditEngine, TimingEditsFollowTheirNote)
{
    EditedSong song;
    ASSERT_TRUE(song.ok) << song.wrapper->GetLastError();
    HVSingerWrapper& w = *song.wrapper;
    // Each note is followed by a rest of one beat, which leaves room to move note 5 or to insert a
    // note without cutting a neighbour.
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(w.GetScore().GetNoteTrack().AddEvent(Note(3840 + 1920 * i, "ら"), nullptr));
    ASSERT_TRUE(w.SetScoreToHVSinger());
    const TempoTrack& tempo = w.GetScore().GetTempoTrack();
    // Converts entries from seconds to clocks through the tempo track, since clocks are the unit
    // in which the distance is kept.
    const auto clocks = [&](const std::vector<double>& t, int from, int to)
    {
        std::vector<int> out;
        for (int e = from; e < to; ++e)
            out.push_back(tempo.SecondsToClock(Seconds{t[static_cast<size_t>(e)]}).value);
        return out;
    };
    ASSERT_TRUE(song.ShiftNoteTiming(5, 0.03));
    const std::vector<double> sentEdited = song.Sent();
    const auto [from, to] = song.Entries(5);
    // With an empty range, the loops below would compare nothing and still pass.
    ASSERT_LT(from, to);
    std::vector<int> distance;
    {
        const std::vector<int> sent = clocks(sentEdited, from, to);
        const std::vector<int> generated = clocks(song.Generated(), from, to);
        for (size_t k = 0; k < sent.size(); ++k)
            distance.push_back(sent[k] - generated[k]);
    }

    // One beat later: each edited entry keeps its distance from the generated timing.
    juce::ValueTree moved = w.GetScore().GetNoteTrack().GetEvent(5);
    // Note 5 moves from 13440 to 14400 and ends at 15360, exactly where note 6 starts, so no note
    // is cut.
    moved.setProperty(ids::Clock, EventTrack::ClockOf(moved) + 960, nullptr);
    ASSERT_TRUE(w.ChangeNotes({5}, {moved}));
    const std::vector<double> sentMoved = song.Sent();
    {
        const auto [f, t] = song.Entries(5);
        const std::vector<int> sent = clocks(sentMoved, f, t);
        const std::vector<int> generated = clocks(song.Generated(), f, t);
        ASSERT_EQ(sent.size(), distance.size());
        // Both times are turned into whole clocks separately, so the distance may differ by one
        // through rounding.
        for (size_t k = 0; k < sent.size(); ++k)
            EXPECT_NEAR(sent[k] - generated[k], distance[k], 1) << k;
    }

    // Other phonemes: the generated timing again.
    juce::ValueTree other = w.GetScore().GetNoteTrack().GetEvent(5);
    other.setProperty(ids::Lyric, juce::String(juce::CharPointer_UTF8("か")), nullptr);
    // The copied note may still carry a phoneme analysis from its old lyric, which would not fit
    // the new one.
    other.removeProperty(ids::PastAnalyzedPhoneme, nullptr);
    ASSERT_TRUE(w.ChangeNotes({5}, {other}));
    {
        const auto [f, t] = song.Entries(5);
        const std::vector<double> sent = song.Sent(), generated = song.Generated();
        // Exact equality, unlike the check after the move: with the edit dropped, the sent value
        // has to be the generated one itself.
        for (int e = f; e < t; ++e)
            EXPECT_EQ(sent[static_cast<size_t>(e)], generated[static_cast<size_t>(e)]) << e;
    }
    // The first undo takes back the lyric and has to restore the edited timing that the lyric
    // change dropped. The second takes back the move.
    ASSERT_TRUE(song.undo.undo());
    EXPECT_EQ(song.Sent(), sentMoved);
    ASSERT_TRUE(song.undo.undo());
    EXPECT_EQ(song.Sent(), sentEdited);

    // A note before it: note 5 (now 6) keeps its edits, the new note gets the generated timing.
    ASSERT_TRUE(w.AddNote(Note(3840 + 1920 * 4 + 960, "ら", 480)));
    {
        // The new note runs from 12480 to 12960, between note 4, which ends at 12480, and the
        // edited note at 13440. It takes index 5, so the edited note is now 6 and must be found
        // there with its old distances.
        const auto [f, t] = song.Entries(6);
        const std::vector<int> sent = clocks(song.Sent(), f, t);
        const std::vector<int> generated = clocks(song.Generated(), f, t);
        ASSERT_EQ(sent.size(), distance.size());
        for (size_t k = 0; k < sent.size(); ++k)
            EXPECT_NEAR(sent[k] - generated[k], distance[k], 1) << k;
        // The new note has taken over the index of the edited one, so edits tied to the index
        // rather than the note would wrongly appear here.
        const auto [nf, nt] = song.Entries(5);
        const std::vector<double> all = song.Sent(), gen = song.Generated();
        for (int e = nf; e < nt; ++e)
            EXPECT_EQ(all[static_cast<size_t>(e)], gen[static_cast<size_t>(e)]) << e;
    }
    ASSERT_TRUE(song.undo.undo());
    EXPECT_EQ(song.Sent(), sentEdited);
}

} // namespace

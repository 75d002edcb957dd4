// A song track over the real engine and the default voice as the build installs it: its state read
// back by a new track sings the same, a frozen track plays what it sang, and imported MusicXML songs
// are sung at their pitches.

#include "document/EventTrees.h"
#include "document/ParameterTrees.h"
#include "document/Singer.h"
#include "document/SongTreeIds.h"
#include "document/testing/MonoWav.h"
#include "document/testing/TestMessageThread.h"
#include "document/testing/TreeBytes.h"
#include "document/testing/WrapperTestSupport.h"

#include "engine/testing/DataFolders.h"
#include "engine/testing/SharedFixtures.h"
#include "engine/testing/SungAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace ids = SongTreeIds;

namespace
{

// Positions passed to Pull count samples at this rate. The tests also write 48000 directly for
// their sample ranges and the WAV file, so those must change together with it.
constexpr double kRate = 48000.0;

// One test message thread and one set of folders for the whole suite; each track its own log.
struct Track
{
    // The undo manager may be null; the singer still offers one through GetUndoManager, which the
    // destructor and the Sakura test use. A manager passed in must outlive the track.
    explicit Track(juce::UndoManager* undo = nullptr)
    {
        singer = std::make_unique<Singer>(log.pointer, undo, nullptr, nullptr, nullptr);
        singer->SetRealtime(false);
        singer->AddVoiceListener(&events);
    }
    ~Track()
    {
        // Empties the history while the singer still exists, because a manager passed in by the
        // test lives on after this track.
        singer->GetUndoManager()->clearUndoHistory();
        singer->RemoveVoiceListener(&events);
    }
    bool LoadVoice(const juce::ValueTree& record)
    {
        // The flag is cleared before the load starts, so a finish left over from an earlier load
        // cannot end the wait. A load refused at once skips the wait, and IsReady then decides
        // whether the finished load succeeded.
        events.finished = false;
        return singer->LoadVoice(record) && thread->PumpUntil([this] { return events.finished; }, 120000) &&
               singer->IsReady();
    }
    // Collects samples from `from` up to but not including `to`, in blocks of 480 (10 ms) with a
    // shorter last one: Pull(0, 1000) asks for 480, 480 and 40. A failed block is reported but
    // does not stop the loop, so callers check the total size where it matters.
    std::vector<double> Pull(std::int64_t from, std::int64_t to)
    {
        std::vector<double> all, block;
        for (std::int64_t at = from; at < to; at += 480)
        {
            EXPECT_TRUE(
                singer->GetSamples(at, static_cast<int>(std::min<std::int64_t>(480, to - at)), kRate, false, block));
            all.insert(all.end(), block.begin(), block.end());
        }
        return all;
    }
    std::vector<double> Sent()
    {
        std::vector<double> out;
        singer->GetElapsedTimeParameter(out, false);
        return out;
    }

    // Set by SetUpTestSuite before any track exists; LoadVoice uses it without a null check.
    static inline TestMessageThread* thread = nullptr;
    // Members are destroyed in reverse order, so the singer goes first, while the log and the
    // listener it was given still exist.
    BreadcrumbLog log;
    VoiceEvents events;
    std::unique_ptr<Singer> singer;
};

class SingerEngineTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The message thread is created first and deleted last, so it is there for as long as the
        // folders and every track of the suite.
        thread = new TestMessageThread();
        Track::thread = thread;
        folders = new ScopedTrackFolders(juce::File(hvsinger2::test::InstalledDictionaryFolder()),
                                         juce::File(VOXTREL_INSTALLED_VOICES));
    }
    static void TearDownTestSuite()
    {
        delete folders;
        delete thread;
        Track::thread = nullptr;
    }
    static inline TestMessageThread* thread = nullptr;
    static inline ScopedTrackFolders* folders = nullptr;
};

// 30 notes of 480 clocks from the second measure on, a key change at the 16th.
void AddSong(Singer& singer)
{
    static const char* const lyrics[] = {"さ", "く", "ら", "さ", "く", "ら"};
    // Events go straight into the score with no undo manager, and the two calls at the end pass
    // the result on to the engine. An ASSERT in a void helper like this one returns only from the
    // helper; the calling test runs on, already marked as failed.
    Score& score = singer.GetScore();
    // Steps of 5 modulo 12 visit every key from 48 to 59 before repeating: 48, 53, 58, 51 and so
    // on. The key change falls at clock 11520, where the note with k = 16 starts.
    for (int k = 0; k < 30; ++k)
        ASSERT_TRUE(score.GetNoteTrack().AddEvent(
            CreateNoteTree(3840 + 480 * k, 480, lyrics[k % 6], 48 + (k * 5) % 12, 0, 0, false, false, false, false),
            nullptr));
    ASSERT_TRUE(score.GetKeyTrack().AddEvent(CreateKeyTree(3840 + 480 * 16, 0, 2), nullptr));
    ASSERT_TRUE(singer.SetScoreToHVSinger());
    ASSERT_TRUE(singer.SetFrameParametersToHVSinger());
}

void EditEverything(Singer& singer)
{
    // Moves timing, frame parameters, global parameters, tuning and the emotion mix, so that a
    // value lost in saving or reading back shows up as a difference.
    const int states = singer.GetStatesPerPhoneme();
    std::vector<double> timing;
    singer.GetElapsedTimeParameter(timing, true);
    std::vector<std::string> phonemes;
    singer.GetPhonemeList(phonemes);
    for (int note : {3, 10, 20})
    {
        // The timing list is flat, with `states` entries per phoneme, so a phoneme range is scaled
        // to find its entries. With 5 states, first = 4 and count = 2, entries 20 to 29 move by
        // 0.02, written back from offset 20.
        int first = 0, count = 0;
        ASSERT_TRUE(singer.GetNotePhonemeRange(note, phonemes, first, count));
        std::vector<double> moved;
        for (int e = first * states; e < (first + count) * states; ++e)
            moved.push_back(timing[static_cast<size_t>(e)] + 0.02);
        ASSERT_TRUE(singer.ChangeElapsedTimeParameter(moved, first * states));
    }
    ASSERT_TRUE(singer.ChangeFrameParameter(7, std::vector<double>(60, 0.5), 600));
    ASSERT_TRUE(singer.ChangeFrameParameter(8, std::vector<double>(40, 5.6), 700));
    ASSERT_TRUE(singer.ChangeFrameParameter(12, std::vector<double>(80, 0.4), 800));
    // The position in this array is the parameter's index; the test below relies on index 3 being
    // 0.1.
    const double globals[] = {0.05, 0.8, 1.2, 0.1, 0.2};
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(singer.ChangeGlobalParameter(i, globals[i]));
    ASSERT_TRUE(singer.ChangeTuningPitch(0.03));
    const int emotions = singer.GetEmotionList().getNumChildren();
    // The weights add up to 1 however many emotions the voice has: a single one gets 1.0, while
    // two or more get 0.3, 0.7 and then zeros.
    std::vector<double> mix(static_cast<size_t>(emotions), emotions > 1 ? 0.0 : 1.0);
    if (emotions > 1)
        mix[0] = 0.3, mix[1] = 0.7;
    ASSERT_TRUE(singer.SetGlobalInterpolationRatio(mix));
}

TEST_F(SingerEngineTest, AStateReadBackSingsTheSame)
{
    Track first;
    ASSERT_TRUE(first.LoadVoice(DefaultVoiceRecord())) << first.singer->GetLastError();
    AddSong(*first.singer);
    EditEverything(*first.singer);
    juce::ValueTree state("Track");
    first.singer->WriteStateTree(state, true);
    // Seconds two to four, where the notes begin. At 1920 clocks a second each note lasts 0.25 s,
    // so the range covers the first eight, including note 3 with its moved timing.
    const std::int64_t from = 2 * 48000, to = 4 * 48000;
    const std::vector<double> sung = first.Pull(from, to);
    ASSERT_EQ(sung.size(), static_cast<size_t>(to - from));

    Track second;
    // The global parameters and the song are read before a voice is loaded, the parameter tree and
    // the freeze after it. The test covers this order of restoring.
    EXPECT_TRUE(second.singer->SetGlobalParametersFromTree(state.getChildWithName("GlobalParameters")));
    EXPECT_TRUE(second.singer->SetSongFromTree(state));
    // ValueTree objects share their data, so the hash is set on a copy; otherwise it would also
    // change `state`, which is compared and loaded again below.
    juce::ValueTree voice = state.getChildWithName("VoiceInformation").createCopy();
    voice.setProperty("VoiceHash", DefaultVoiceRecord()["VoiceHash"], nullptr);
    ASSERT_TRUE(second.LoadVoice(voice)) << second.singer->GetLastError();
    EXPECT_TRUE(second.singer->SetParametersFromTree(state.getChildWithName("Parameter")));
    EXPECT_TRUE(second.singer->RestoreFreeze(state));
    juce::ValueTree again("Track");
    second.singer->WriteStateTree(again, true);
    EXPECT_EQ(TreeBytes(again.getChildWithName("Song")), TreeBytes(state.getChildWithName("Song")));
    EXPECT_EQ(TreeBytes(again.getChildWithName("Parameter")), TreeBytes(state.getChildWithName("Parameter")));
    const std::vector<double> sent = first.Sent(), read = second.Sent();
    // The sizes must match before the loop indexes both lists.
    ASSERT_EQ(read.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_NEAR(read[i], sent[i], 1e-9) << i;
    // Compares samples exactly, so synthesis has to give the same output for the same input.
    EXPECT_EQ(second.Pull(from, to), sung);

    // Loaded over another song as one undo step, and undone.
    juce::UndoManager undo;
    // Declared after `undo` and therefore destroyed before it, as the destructor of Track still
    // clears that history.
    Track third(&undo);
    ASSERT_TRUE(third.LoadVoice(DefaultVoiceRecord()));
    ASSERT_TRUE(third.singer->GetScore().GetNoteTrack().AddEvent(
        CreateNoteTree(3840, 1920, "ら", 50, 0, 0, false, false, false, false), nullptr));
    ASSERT_TRUE(third.singer->SetScoreToHVSinger());
    ASSERT_TRUE(third.singer->ChangeGlobalParameter(3, -0.2));
    // Drops whatever the set-up recorded, so that the list checked below can hold only the load.
    undo.clearUndoHistory();
    const std::string otherSong = TreeBytes(third.singer->GetScore().CreateSongTree());
    const juce::ValueTree otherParameters = third.singer->CreateParameterTree();
    ASSERT_TRUE(third.singer->LoadProject(state, third.singer->GetVoiceInformation(), false, false, true));
    EXPECT_EQ(undo.getUndoDescriptions(), juce::StringArray("Load Project"));
    EXPECT_EQ(third.singer->GetScore().GetNoteTrack().GetNumEvents(), 30);
    // 0.1 comes from EditEverything through the saved state; the undo below must bring back the
    // -0.2 set above.
    EXPECT_EQ(third.singer->GetGlobalParameter(3), 0.1);
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(TreeBytes(third.singer->GetScore().CreateSongTree()), otherSong);
    EXPECT_EQ(third.singer->GetGlobalParameter(3), -0.2);
    // isEquivalentTo compares contents; == on two ValueTrees would ask whether they are the same
    // object.
    EXPECT_TRUE(third.singer->CreateParameterTree().isEquivalentTo(otherParameters));
}

TEST_F(SingerEngineTest, AFrozenTrackPlaysWhatItSang)
{
    Track track;
    ASSERT_TRUE(track.LoadVoice(DefaultVoiceRecord())) << track.singer->GetLastError();
    Score& score = track.singer->GetScore();
    // Eight seconds of notes after the two-second first measure: ten seconds in all.
    for (int k = 0; k < 16; ++k)
        ASSERT_TRUE(score.GetNoteTrack().AddEvent(
            CreateNoteTree(3840 + 960 * k, 960, "ら", 48 + k % 8, 0, 0, false, false, false, false), nullptr));
    ASSERT_TRUE(track.singer->SetScoreToHVSinger());
    const auto length = static_cast<std::int64_t>(track.singer->GetLengthInSamples());
    // Pulled before the freeze, so these samples come from live synthesis.
    const std::vector<double> live = track.Pull(0, length);
    ASSERT_TRUE(track.singer->StartFreeze());
    // State 1 means the render is still running, so the wait ends on success and on failure alike;
    // the next check accepts only 2.
    ASSERT_TRUE(thread->PumpUntil([&] { return track.singer->GetRenderState() != 1; }, 600000));
    ASSERT_EQ(track.singer->GetRenderState(), 2) << track.log.Problems().back();
    const std::vector<double> frozen = track.Pull(0, length);
    ASSERT_EQ(frozen.size(), live.size());
    double worst = 0.0;
    // The live samples are limited to the 16-bit range before comparing, so a live 33000 counts as
    // 32767. The tolerance of 1.0 leaves room for rounding to whole sample values.
    for (size_t i = 0; i < live.size(); ++i)
        worst = std::max(worst, std::abs(frozen[i] - std::clamp(live[i], -32768.0, 32767.0)));
    EXPECT_LE(worst, 1.0);
    EXPECT_FALSE(track.singer->IsChangedSinceFreeze());
    // Editing the event itself would alter the score behind the singer's back; the copy lets
    // ChangeNotes make the change.
    juce::ValueTree moved = score.GetNoteTrack().GetEvent(4).createCopy();
    moved.setProperty(ids::PitchStep, 2, nullptr);
    ASSERT_TRUE(track.singer->ChangeNotes({4}, {moved}));
    EXPECT_TRUE(track.singer->IsChangedSinceFreeze());
}

TEST_F(SingerEngineTest, SakuraIsSungAtItsPitches)
{
    Track track;
    ASSERT_TRUE(track.LoadVoice(DefaultVoiceRecord())) << track.singer->GetLastError();
    const juce::File sakura =
        juce::File(hvsinger2::test::SourceFolder()).getChildFile("resources/songs/sakura.musicxml");
    ASSERT_TRUE(track.singer->LoadFromMusicXML(sakura, false, false, false, {}, true)) << track.singer->GetLastError();
    EXPECT_EQ(track.singer->GetUndoManager()->getUndoDescriptions(), juce::StringArray("Load MusicXML"));
    const NoteTrack& notes = track.singer->GetScore().GetNoteTrack();
    ASSERT_EQ(notes.GetNumEvents(), 45);
    for (int i = 0; i < notes.GetNumEvents(); ++i)
        EXPECT_TRUE(notes.GetEvent(i)["Lyric"].toString().isNotEmpty()) << i;
    int clock = 0, mode = 0, fifths = 0;
    track.singer->GetScore().GetKeyTrack().GetKey(0, clock, mode, fifths);
    // -1 fifths is a key signature of one flat.
    EXPECT_EQ(fifths, -1);

    const std::vector<double> sung = track.Pull(0, static_cast<std::int64_t>(track.singer->GetLengthInSamples()));
    const juce::File wav = folders->root.getChildFile("sakura.wav");
    // TrackPitch reads a file, so the sung samples go through a 16-bit WAV in the suite's own
    // folder.
    document_testing::WriteMonoWav16(wav.getFullPathName().toStdString(), document_testing::ToPcm16(sung), 48000);
    const auto pitch = hvsinger2::test::TrackPitch(wav.getFullPathName().toStdString());
    const TempoTrack& tempo = track.singer->GetScore().GetTempoTrack();
    int checked = 0;
    for (int i = 0; i < notes.GetNumEvents(); ++i)
    {
        const juce::ValueTree note = notes.GetEvent(i);
        const int start = note["Clock"], duration = note["Duration"];
        // Only the middle half of each note is measured, away from the transitions at its edges: a
        // note at 3840 lasting 480 is read from 3960 to 4200.
        const double begin = tempo.ClockToSeconds(Clock{start + duration / 4}).value;
        const double end = tempo.ClockToSeconds(Clock{start + duration * 3 / 4}).value;
        std::vector<double> values;
        // Values of zero or less carry no pitch and are left out. The median then keeps a few
        // stray readings from deciding the result.
        for (const auto& [t, p] : pitch)
            if (t >= begin && t < end && p > 0.0)
                values.push_back(p);
        ASSERT_FALSE(values.empty()) << "note " << i;
        // The measured scale lies 12 above the note numbers, so a note 48 is expected at 60,
        // within half a semitone.
        EXPECT_NEAR(hvsinger2::test::Median(values), GetNoteNumber(note) + 12, 0.5) << "note " << i;
        ++checked;
    }
    EXPECT_EQ(checked, 45);
}

TEST_F(SingerEngineTest, EveryReadableSharedMusicXmlFileImports)
{
    const juce::File folder(juce::String(hvsinger2::test::SharedFixturesFolder()) + "/musicxml");
    if (hvsinger2::test::SharedFixtureMissing(folder.getFullPathName().toStdString()))
        GTEST_SKIP() << "no fixtures at " << folder.getFullPathName();
    // One track takes all the files in turn, so each import also has to replace the song before
    // it.
    Track track;
    ASSERT_TRUE(track.LoadVoice(DefaultVoiceRecord())) << track.singer->GetLastError();
    int imported = 0;
    for (const juce::File& file : folder.findChildFiles(juce::File::findFiles, false, "*.xml"))
    {
        hvsinger2::HVScore probe;
        // Files the engine's own reader rejects are passed over; every file it can read must
        // import.
        if (probe.ReadMusicXml(file.getFullPathName().toStdString()) != 0)
            continue;
        if (!track.singer->LoadFromMusicXML(file, false, false, false, {}, true))
        {
            // Records the failure and goes on, so one bad file does not hide the others.
            ADD_FAILURE() << file.getFileName() << ": " << track.singer->GetLastError();
            continue;
        }
        ++imported;
        const Score& score = track.singer->GetScore();
        // Looked up for each file, because the length of the first measure depends on the imported
        // time signature. Notes before this clock are not checked for phonemes.
        const int firstMeasure = score.GetTimeSignatureTrack().MeasureToClock(MeasureNumber{1}).value;
        for (int i = 0; i < score.GetNoteTrack().GetNumEvents(); ++i)
        {
            const juce::ValueTree note = score.GetNoteTrack().GetEvent(i);
            if (static_cast<int>(note["Clock"]) >= firstMeasure)
            {
                EXPECT_TRUE(note["Phoneme"].toString().isNotEmpty()) << file.getFileName() << " note " << i;
            }
        }
    }
    // Guards against passing with nothing tested, when the folder has no matching file or every
    // one was passed over.
    EXPECT_GT(imported, 0);
}

} // namespace

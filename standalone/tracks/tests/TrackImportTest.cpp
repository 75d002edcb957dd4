// Tracks from the contents of files and into data for files: song-track files with their version
// warning and voice notice, MusicXML, chosen MIDI tracks and the units of related-product projects,
// each import one undo step; MIDI sequences and project units the other way.

#include "standalone/tracks/TrackImport.h"
#include "data/HVSynthesisDataManager.h"
#include "document/ParameterTrees.h"
#include "engine/testing/DataFolders.h"
#include "standalone/tracks/tests/ImportFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace
{

// Rewrites the version property inside saved track bytes. A null version removes the property, so
// one saved track can stand for a newer file, an older file and a file that carries no version.
juce::MemoryBlock WithVersion(juce::MemoryBlock bytes, const char* version)
{
    juce::ValueTree tree = ImportFixture::Read(bytes);
    if (version == nullptr)
        tree.removeProperty("VersionOfAppFileSaved", nullptr);
    else
        tree.setProperty("VersionOfAppFileSaved", version, nullptr);
    return ImportFixture::Bytes(tree);
}

// Pitches come out in event order, so comparing the vector also checks the order of the notes. The
// track must hold a note track, because the pointer is dereferenced.
std::vector<int> Pitches(SingerProcessor& track)
{
    std::vector<int> pitches;
    NoteTrack& notes = *track.GetNoteTrack();
    for (int i = 0; i < notes.GetNumEvents(); ++i)
        pitches.push_back(GetNoteNumber(notes.GetEvent(i)));
    return pitches;
}

// "clock duration pitch" per note.
std::vector<std::string> Timing(SingerProcessor& track)
{
    std::vector<std::string> notes;
    NoteTrack& events = *track.GetNoteTrack();
    for (int i = 0; i < events.GetNumEvents(); ++i)
    {
        const juce::ValueTree note = events.GetEvent(i);
        // A note at clock 2880 that lasts 960 at pitch 60 becomes "2880 960 60". Plain text lets
        // one vector comparison cover start, length and pitch, and a mismatch prints readably.
        notes.push_back(std::to_string(EventTrack::ClockOf(note)) + " " + note["Duration"].toString().toStdString() +
                        " " + std::to_string(GetNoteNumber(note)));
    }
    return notes;
}

} // namespace

TEST(TrackImport, TrackNamesComeFromTheFileNameOfThePath)
{
    // Only the last extension goes, so "take 2.final.hvsprj" keeps ".final". A dot in a folder
    // name does not count, a name whose sole dot comes first stays whole, and a backslash does not
    // separate folders, which is why the last path keeps its front part.
    const std::vector<std::pair<const char*, const char*>> cases = {{"/x/take 2.final.hvsprj", "take 2.final"},
                                                                    {"/x/demo.mid", "demo"},
                                                                    {"/x/demo", "demo"},
                                                                    {"/x/a.b/demo", "demo"},
                                                                    {"/x/.hvsprj", ".hvsprj"},
                                                                    {"/x/a.b", "a"},
                                                                    {"demo.mid", "demo"},
                                                                    {"C:\\x\\demo.mid", "C:\\x\\demo"}};
    for (const auto& [path, name] : cases)
        EXPECT_EQ(TrackNameFromPath(path), name) << path;
}

TEST(TrackImport, ProjectUnitTypesGiveSongAudioOrNoTrack)
{
    // Types 0 and 2 give no track and 3 gives an audio track. The values 7 and -1, outside the
    // range 0 to 3, fall back to a song track just as 1 does, so an unfamiliar type is not
    // dropped.
    const std::vector<std::pair<std::int64_t, std::optional<std::int32_t>>> cases = {
        {1, 0}, {3, 2}, {0, std::nullopt}, {2, std::nullopt}, {7, 0}, {-1, 0}};
    for (const auto& [unit, track] : cases)
        EXPECT_EQ(TrackTypeForUnit(unit), track) << unit;
}

TEST(ImportTrackData, ANewerFileWarnsWithItsVersionAndStillImports)
{
    ImportFixture f;
    // The source song stays in the same controller as track 0, so the four imports below land at
    // indices 1 to 4.
    const juce::MemoryBlock saved = ImportFixture::Save(f.AddSong({60, 62, 64}));
    struct Case
    {
        const char* version;
        bool warns;
    };
    for (const Case& c :
         {Case{"1.12.10.0", true}, Case{"1.12.2.1", false}, Case{"1.9.0.0", false}, Case{nullptr, false}})
    {
        SCOPED_TRACE(c.version != nullptr ? c.version : "no version");
        // The owner gathers notices over the whole loop; clearing them makes the count below
        // belong to this import alone.
        f.owner.notices.clear();
        const int before = f.Tracks();
        f.controller->ImportTrackData("/songs/take 2.final.hvsprj", WithVersion(saved, c.version), false);
        ASSERT_EQ(f.Tracks(), before + 1);
        EXPECT_EQ(f.controller->GetTrackRecords().back().name, "take 2.final");
        EXPECT_EQ(Pitches(f.Song(before)), (std::vector<int>{60, 62, 64}));
        EXPECT_EQ(f.controller->GetUndoManager().getUndoDescription(), "Load hvsprj");
        // An ASSERT, because notices[0] is read below and would be out of range if the expected
        // warning had not come.
        ASSERT_EQ(f.owner.notices.size(), c.warns ? 1u : 0u);
        if (!c.warns)
            continue;
        const ControllerOwner::Notice& box = f.owner.notices[0];
        EXPECT_EQ(box.icon, ControllerOwner::Notice::Icon::Warning);
        EXPECT_EQ(box.title, "Warning");
        EXPECT_EQ(box.message,
                  "This file was created with a newer version of Voxtrel (1.12.10.0) and some information may not be "
                  "loaded correctly.\nPlease get the latest version of Voxtrel from the website.");
        EXPECT_EQ(box.button, "OK");
    }
}

TEST(ImportTrackData, AMissingVoiceIsReplacedByTheDefaultAndTheUserIsToldWithoutAList)
{
    ImportFixture f;
    const juce::MemoryBlock saved = ImportFixture::Save(f.AddSong({60}));
    // The control import: the same bytes with their voice present give no notice, so the notice
    // further down can be put down to the changed voice name.
    f.controller->ImportTrackData("/x/installed.hvsprj", saved, false);
    ASSERT_EQ(f.Tracks(), 2);
    EXPECT_TRUE(f.owner.notices.empty());

    juce::ValueTree missing = ImportFixture::Read(saved);
    // getChildWithName returns a handle to the shared node, not a copy, so setting the property
    // here changes the tree that is written to bytes on the next line.
    missing.getChildWithName("VoiceInformation").setProperty("VoiceFileName", "Nobody.voice", nullptr);
    f.controller->ImportTrackData("/x/missing.hvsprj", ImportFixture::Bytes(missing), false);
    ASSERT_EQ(f.Tracks(), 3);
    ASSERT_EQ(f.owner.notices.size(), 1u);
    const ControllerOwner::Notice& box = f.owner.notices[0];
    EXPECT_EQ(box.icon, ControllerOwner::Notice::Icon::Info);
    EXPECT_EQ(box.title, "Voxtrel");
    EXPECT_EQ(box.button, "OK");
    EXPECT_EQ(box.message, "The following tracks are assigned different voice libraries because the voice "
                           "libraries do not exist in the current environment.");
    // The replaced voice is read from the singer only after the track is ready. Index 2 is the
    // second import, after the source and the control.
    ASSERT_TRUE(f.WaitReady(2));
    // Compared with the default record rather than a fixed file name, so the test holds whichever
    // voice is the default.
    EXPECT_EQ(f.Song(2).GetSinger()->GetVoiceInformation().getProperty("VoiceFileName").toString(),
              DefaultVoiceRecord().getProperty("VoiceFileName").toString());
}

TEST(ImportTrackData, UnreadableBytesAndARefusedStateLeaveTracksAndHistoryAsTheyWere)
{
    // The source state comes from a controller that can choose voices; the refusing one cannot.
    ImportFixture source;
    const juce::MemoryBlock saved = ImportFixture::Save(source.AddSong({60, 62}));
    ImportFixture f(false);
    juce::UndoManager& undo = f.controller->GetUndoManager();
    // Two steps are put in the history first, so an import that cleared it, added an empty step or
    // undid too much would change the text "First | Second".
    MakeHistory(undo);
    ASSERT_EQ(History(undo), "First | Second");

    // Half of the saved bytes: the start is real data, but the state cannot be read to its end.
    juce::MemoryBlock truncated(saved.getData(), saved.getSize() / 2);
    f.controller->ImportTrackData("/x/truncated.hvsprj", truncated, false);
    EXPECT_EQ(f.Tracks(), 0);
    EXPECT_EQ(History(undo), "First | Second");

    f.controller->ImportTrackData("/x/refused.hvsprj", saved, false);
    EXPECT_EQ(f.Tracks(), 0);
    EXPECT_EQ(History(undo), "First | Second");
    // Both failed imports have run by now, so the message is searched for among all logged
    // problems instead of being expected as the sole one.
    const auto problems = f.log.Problems();
    EXPECT_NE(std::find(problems.begin(), problems.end(), "Failed to import track state."), problems.end())
        << ::testing::PrintToString(problems);
}

TEST(ImportMusicXML, SakuraBecomesOneNamedTrackInOneUndoStepAndSkipKeepsTheMarks)
{
    ImportFixture f;
    // The null undo manager keeps this change out of the history, which matters for the canUndo
    // check at the end. A tempo of 90 differs from the usual 120, so marks reset to their defaults
    // would show.
    ASSERT_TRUE(f.controller->GetTempoTrack().ChangeEvent(0, CreateTempoTree(0, 90.0), nullptr));
    const std::string marks = f.Marks();
    const juce::File sakura =
        juce::File(hvsinger2::test::SourceFolder()).getChildFile("resources/songs/sakura.musicxml");
    f.controller->ImportMusicXML(sakura, true, false, "");
    ASSERT_EQ(f.Tracks(), 1);
    EXPECT_EQ(f.controller->GetTrackRecords()[0].name, "sakura");
    // The notes are waited for, not read at once, because the count is not relied on directly
    // after the import call.
    ASSERT_TRUE(f.WaitNotes(0, 45)) << f.Notes(0);
    EXPECT_EQ(f.Marks(), marks);
    juce::UndoManager& undo = f.controller->GetUndoManager();
    EXPECT_EQ(undo.getUndoDescription(), "Load MusicXML");
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(f.Tracks(), 0);
    // One undo removed the track and nothing is left to undo, so the import was exactly one step.
    EXPECT_FALSE(undo.canUndo());
}

namespace
{

// Three MIDI tracks of two notes each, pitches 60, 62 and 64 per track, tempo 100 in track 0.
juce::MidiFile ThreeTrackFile()
{
    juce::MidiFile file;
    // At 480 ticks a quarter note, the notes below start at 1920 and 2400, which is four and five
    // quarters in, and each lasts one quarter.
    file.setTicksPerQuarterNote(480);
    for (int t = 0; t < 3; ++t)
    {
        juce::MidiMessageSequence track;
        // The tempo event gives microseconds per quarter note: 60,000,000 / 600,000 = 100 beats a
        // minute. The other two tracks carry no tempo.
        if (t == 0)
            track.addEvent(juce::MidiMessage::tempoMetaEvent(600000), 0);
        for (int n = 0; n < 2; ++n)
        {
            const double start = 1920.0 + 480.0 * n;
            // The pitch depends on the track and not on the note, so the two notes of a track
            // share it and a pitch alone tells which source track was imported.
            track.addEvent(juce::MidiMessage::noteOn(1, 60 + 2 * t, static_cast<juce::uint8>(100)), start);
            track.addEvent(juce::MidiMessage::noteOff(1, 60 + 2 * t), start + 480.0);
        }
        // Links each note-on to its note-off. It must come before addTrack, which takes the
        // sequence as it is then.
        track.updateMatchedPairs();
        file.addTrack(track);
    }
    return file;
}

} // namespace

TEST(ImportMIDIData, ChosenTracksInTheirOrderWithCounterNamesAsOneUndoStep)
{
    ImportFixture f;
    const juce::MidiFile file = ThreeTrackFile();
    // Both indices lie outside the three tracks of the file, so nothing is chosen and no track
    // appears.
    f.controller->ImportMIDIData(file, 40, {-1, 5}, true, false, "");
    EXPECT_EQ(f.Tracks(), 0);

    // Asking for a default name uses up a number. If this returns "Singer1", the two imported
    // tracks must be Singer2 and Singer3.
    const juce::String first = f.controller->MakeDefaultTrackName(0);
    const int next = first.getTrailingIntValue() + 1;
    // The list sets the order: source track 2 comes first with pitch 64 - 12 = 52, then source
    // track 0 with 60 - 12 = 48.
    f.controller->ImportMIDIData(file, 40, {2, 0}, true, false, "");
    ASSERT_EQ(f.Tracks(), 2);
    EXPECT_EQ(f.controller->GetTrackRecords()[0].name, "Singer" + juce::String(next));
    EXPECT_EQ(f.controller->GetTrackRecords()[1].name, "Singer" + juce::String(next + 1));
    ASSERT_TRUE(f.WaitNotes(0, 2) && f.WaitNotes(1, 2));
    // A song's note numbers stand an octave below MIDI's.
    EXPECT_EQ(Pitches(f.Song(0)), (std::vector<int>{52, 52}));
    EXPECT_EQ(Pitches(f.Song(1)), (std::vector<int>{48, 48}));
    juce::UndoManager& undo = f.controller->GetUndoManager();
    EXPECT_EQ(undo.getUndoDescription(), "Load MIDI");
    // A single undo takes away both imported tracks, so several tracks still share one step.
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(f.Tracks(), 0);
    EXPECT_FALSE(undo.canUndo());
}

TEST(ExportMIDIData, SongTracksGiveSequencesThatImportToTheSameSong)
{
    ImportFixture f;
    f.AddSong({60, 62});
    TrackRecord audio;
    audio.type = TrackRecord::AudioTrack;
    // The audio track sits between the two songs, so the second song has index 2 here but becomes
    // sequence 1. The export has to pass over it without leaving an empty sequence.
    ASSERT_TRUE(f.controller->AddTrackToGraph(1, audio));
    f.AddSong({67});
    // Neither 90 nor 3/4 is what a new controller starts with, so equal marks in the second
    // controller can only have travelled through the file.
    ASSERT_TRUE(f.controller->GetTempoTrack().ChangeEvent(0, CreateTempoTree(0, 90.0), nullptr));
    ASSERT_TRUE(f.controller->GetTimeSignatureTrack().ChangeEvent(0, CreateTimeSignatureTree(0, 3, 4), nullptr));
    const std::string marks = f.Marks();

    juce::Array<juce::MidiMessageSequence> sequences;
    f.controller->ExportMIDIData(sequences);
    ASSERT_EQ(sequences.size(), 2);

    // Written as a file at 960 ticks per quarter note and read back.
    juce::MidiFile written;
    written.setTicksPerQuarterNote(960);
    for (const auto& sequence : sequences)
        written.addTrack(sequence);
    juce::MemoryOutputStream out;
    ASSERT_TRUE(written.writeTo(out));
    // With false the stream reads the bytes of `out` in place, so `out` has to outlive `in`.
    juce::MemoryInputStream in(out.getData(), out.getDataSize(), false);
    juce::MidiFile read;
    ASSERT_TRUE(read.readFrom(in));

    ImportFixture g;
    // The third argument that kept the marks in the other MIDI test is false here, so the marks of
    // the file are taken over.
    g.controller->ImportMIDIData(read, 40, {0, 1}, false, false, "");
    ASSERT_EQ(g.Tracks(), 2);
    ASSERT_TRUE(g.WaitNotes(0, 2) && g.WaitNotes(1, 1));
    // The MIDI import lowers pitches by an octave, so equal pitches mean the export raised them:
    // 60 is written as 72 and comes back as 60.
    EXPECT_EQ(Timing(g.Song(0)), Timing(f.Song(0)));
    EXPECT_EQ(Timing(g.Song(1)), Timing(f.Song(2)));
    EXPECT_EQ(g.Marks(), marks);
}

namespace
{

using namespace hvsynthesisdata;

// Unit `unit` a song unit: `tempo` and 3/4 at the start, then two quarter notes after one measure.
void SetSongUnit(HVSynthesisDataManager& manager, std::uint64_t unit, double tempo)
{
    HVSingerData data;
    hvsinger2::HVScore& score = data.GetScore();
    score.AddTempoMark(tempo);
    score.AddBeatMark(3, 4);
    // One measure of 3/4 is 3 x 960 = 2880 clocks, so the notes below start at 2880 and 3840.
    score.AddRest(2880);
    score.AddNote(960, "ら", 60, false, false, 0, 0, 0, false, 0);
    score.AddNote(960, "ら", 62, false, false, 0, 0, 0, false, 0);
    data.SetInterpolationRatio({1.0});
    // An ASSERT in a helper returns from the helper alone. The test that called it goes on, though
    // it is already marked as failed.
    ASSERT_EQ(manager.SetSingerData(unit, data), 0);
}

// Unit 0 a talk unit (only a document can hold one), then the kinds the setters make.
void LoadTalkUnit(HVSynthesisDataManager& manager)
{
    // The unit refers to its group by the id "t", which must match the Id in Groups. Load comes
    // before the setters, which then fill the units from 1 on.
    std::istringstream document(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Scenario><Sequence><Scene><Units>"
        "<Unit Group=\"t\" Category=\"TextVocal\" StartTime=\"00:00:01\" Text=\"hello\"/></Units><Groups>"
        "<Group Id=\"t\" Category=\"TextVocal\" Name=\"talk\" CastId=\"c\"/></Groups></Scene></Sequence>"
        "</Scenario>");
    ASSERT_EQ(manager.Load(document), 0);
    ASSERT_EQ(manager.GetUnitType(0), kUnitTalk);
}

double SharedTempo(AudioController& controller)
{
    return static_cast<double>(controller.GetTempoTrack().GetEvent(0)["Tempo"]);
}

} // namespace

TEST(ImportSynthesisData, SongAndAudioUnitsBecomeNamedTracksWithTheirMixInOneUndoStep)
{
    ImportFixture f;
    // A track that is already there shows that imported tracks are appended after it and that the
    // undo leaves it alone.
    f.AddSong({70});
    const std::string marks = f.Marks();
    HVSynthesisDataManager manager;
    LoadTalkUnit(manager);
    SetSongUnit(manager, 1, 150);
    manager.SetGroupInformation(1, {"Lead ら", -3.0, 0.25, false, false});
    // One path is relative and one absolute: the first is resolved against the project folder
    // given to the import, the second is kept as it is.
    manager.SetAudioData(2, {{1.5, "takes/take.wav"}, {0.0, "/elsewhere/x.wav"}});
    manager.SetGroupInformation(2, {"Drums", -6.0, -0.5, false, false});
    // The group alone does not give the unit a type. Of the four units the talk unit and this one
    // make no track, so 1 + 2 = 3 tracks are expected.
    manager.SetGroupInformation(3, {"Nothing", 0, 0, false, false});
    ASSERT_EQ(manager.GetUnitType(3), kUnitNone);

    const juce::File folder("/projects/demo");
    f.controller->ImportSynthesisData(manager, true, -1, folder);
    ASSERT_EQ(f.Tracks(), 3);
    const auto& records = f.controller->GetTrackRecords();
    EXPECT_EQ(records[1].name, juce::String::fromUTF8("Lead ら"));
    EXPECT_EQ(records[1].type, TrackRecord::SongTrack);
    EXPECT_EQ(records[1].volume, -3.0);
    EXPECT_EQ(records[1].pan, 0.25);
    EXPECT_EQ(records[2].name, "Drums");
    EXPECT_EQ(records[2].type, TrackRecord::AudioTrack);
    EXPECT_EQ(records[2].volume, -6.0);
    EXPECT_EQ(records[2].pan, -0.5);
    AudioTrackProcessor& audio = *f.controller->GetAudioTrackProcessor(2);
    ASSERT_EQ(audio.GetNumEvents(), 2);
    EXPECT_EQ(audio.GetEventInfo(0)->path, "/projects/demo/takes/take.wav");
    EXPECT_EQ(audio.GetEventInfo(0)->offset.value, 1.5);
    EXPECT_EQ(audio.GetEventInfo(1)->path, "/elsewhere/x.wav");
    ASSERT_TRUE(f.WaitNotes(1, 2));
    // The pitches of a project unit are taken over unchanged, without the octave shift that MIDI
    // import applies.
    EXPECT_EQ(Timing(f.Song(1)), (std::vector<std::string>{"2880 960 60", "3840 960 62"}));
    EXPECT_EQ(f.Marks(), marks);

    juce::UndoManager& undo = f.controller->GetUndoManager();
    EXPECT_EQ(undo.getUndoDescription(), "Import");
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(f.Tracks(), 1);
    EXPECT_FALSE(undo.canUndo());
}

TEST(ImportSynthesisData, TheMarksComeFromTheChosenOrTheFirstSongUnitUnlessSkipped)
{
    struct Case
    {
        const char* name;
        bool withSongs;
        bool skip;
        int unit;
        double tempo; // 0: the marks stay as they were
    };
    const Case cases[] = {{"first song unit", true, false, -1, 150.0},
                          {"chosen unit", true, false, 2, 75.0},
                          {"skipped", true, true, 2, 0.0},
                          {"no song unit", false, false, -1, 0.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ImportFixture f;
        // 90 differs from both units' tempos, 150 and 75, so the result shows which unit the marks
        // came from or that they were kept.
        ASSERT_TRUE(f.controller->GetTempoTrack().ChangeEvent(0, CreateTempoTree(0, 90.0), nullptr));
        const std::string marks = f.Marks();
        HVSynthesisDataManager manager;
        // Unit 0 is audio, so "first song unit" has to mean unit 1 and not simply the first unit
        // of the project.
        manager.SetAudioData(0, {{0.0, "a.wav"}});
        manager.SetGroupInformation(0, {"audio", 0, 0, false, false});
        if (c.withSongs)
        {
            SetSongUnit(manager, 1, 150);
            manager.SetGroupInformation(1, {"first", 0, 0, false, false});
            SetSongUnit(manager, 2, 75);
            manager.SetGroupInformation(2, {"second", 0, 0, false, false});
        }
        f.controller->ImportSynthesisData(manager, c.skip, c.unit, juce::File("/p"));
        // The chosen unit decides the marks and not the tracks: with songs all three units are
        // imported, even when the marks are skipped.
        EXPECT_EQ(f.Tracks(), c.withSongs ? 3 : 1);
        EXPECT_EQ(f.controller->GetAudioTrackProcessor(0)->GetNumEvents(), 1);
        if (c.tempo == 0.0)
            EXPECT_EQ(f.Marks(), marks);
        else
        {
            EXPECT_EQ(SharedTempo(*f.controller), c.tempo);
            EXPECT_EQ(static_cast<int>(f.controller->GetTimeSignatureTrack().GetEvent(0)["Beats"]), 3);
        }
    }
}

// With several song tracks, a file's marks taken by an import, or a tempo edited in one track, and
// one undo: every track, and so the solution the project saves, is as before.
TEST(SharedMarks, OneUndoOfAnImportOrAnEditOfTheMarksGivesBackTheSolutionWithSeveralSongTracks)
{
    ImportFixture f;
    SingerProcessor& first = f.AddSong({60, 62});
    f.AddSong({64, 65, 67});
    juce::UndoManager& undo = f.controller->GetUndoManager();
    Singer& singer = *first.GetSinger();
    // Used twice: first to put a tempo of 150 into the exported files, then as the last case of
    // the table.
    const auto edit = [&singer] { return singer.ChangeMark(0, CreateTempoTree(0, 150.0), false); };

    // The files carry a tempo of 150, written through an edit and its undo.
    ASSERT_TRUE(edit());
    const juce::MemoryBlock state = ImportFixture::Save(first);
    juce::ValueTree mobile("MobileSongEditor");
    f.controller->ExportMobileProjectData(0, -1, -1, mobile);
    // The two exports keep 150 while the controller is back at 120, so importing them really
    // changes the marks.
    ASSERT_TRUE(undo.undo());
    HVSynthesisDataManager project;
    SetSongUnit(project, 0, 150);
    project.SetGroupInformation(0, {"unit", 0, 0, false, false});

    const std::pair<const char*, std::function<bool()>> cases[] = {
        {"song-track file",
         [&]
         {
             f.controller->ImportTrackData("/x/a.hvsprj", state, false);
             return true;
         }},
        {"mobile project",
         [&]
         {
             f.controller->ImportMobileProjectData(mobile, "m", {}, false);
             return true;
         }},
        {"project",
         [&]
         {
             f.controller->ImportSynthesisData(project, false, -1, juce::File("/p"));
             return true;
         }},
        {"tempo edit", edit},
    };
    // The whole solution is written with the same project path each time, so any difference in the
    // bytes comes from the state of the controller.
    const auto solution = [&f]
    {
        juce::ValueTree tree("HVSolution");
        f.controller->WriteSolutionTree(tree, "/p");
        return TreeBytes(tree);
    };
    for (const auto& [name, change] : cases)
    {
        SCOPED_TRACE(name);
        // Removes the steps of the earlier cases, so the one undo below can only be that of this
        // change.
        undo.clearUndoHistory();
        const std::string before = solution();
        ASSERT_TRUE(change());
        // Imported tracks start at index 2 and must be loaded, with their two notes, before the
        // undo. The tempo edit adds no track, so the loop does nothing for it.
        for (int i = 2; i < f.Tracks(); ++i)
        {
            ASSERT_TRUE(f.WaitReady(i));
            ASSERT_TRUE(f.WaitNotes(i, 2));
        }
        // Without this check an import that ignored the marks would pass, because undoing it would
        // give the same tempo anyway.
        ASSERT_EQ(SharedTempo(*f.controller), 150.0);
        ASSERT_TRUE(undo.undo());
        EXPECT_EQ(f.Tracks(), 2);
        EXPECT_EQ(SharedTempo(*f.controller), 120.0);
        // Compared as a bool, so a failure does not print two whole solutions.
        EXPECT_TRUE(solution() == before);
    }
}

TEST(ImportSynthesisData, MutedAndSoloedUnitsKeepTheirStatesThroughTheRules)
{
    ImportFixture f;
    TrackRecord existing;
    existing.type = TrackRecord::AudioTrack;
    ASSERT_TRUE(f.controller->AddTrackToGraph(0, existing));
    HVSynthesisDataManager manager;
    manager.SetAudioData(0, {});
    // Both flags are set, and mute wins: the track ends in state 2. The next unit sets the first
    // flag alone and ends soloed, in state 1.
    manager.SetGroupInformation(0, {"muted", 0, 0, true, true});
    manager.SetAudioData(1, {});
    manager.SetGroupInformation(1, {"soloed", 0, 0, true, false});
    manager.SetAudioData(2, {});
    manager.SetGroupInformation(2, {"plain", 0, 0, false, false});
    f.controller->ImportSynthesisData(manager, true, -1, juce::File("/p"));
    std::vector<int> states;
    for (const TrackRecord& record : f.controller->GetTrackRecords())
        states.push_back(record.state);
    // The soloed unit also silences the tracks without a state of their own, so the existing track
    // and "plain" both go to 3.
    EXPECT_EQ(states, (std::vector<int>{3, 2, 1, 3}));
}

TEST(ExportSynthesisData, UnitsCarryTheMixAndAudioPathsRelativeToTheProject)
{
    ImportFixture f;
    f.AddSong({60});
    TrackRecord audio;
    audio.type = TrackRecord::AudioTrack;
    audio.name = "Take";
    audio.volume = -2.5;
    audio.pan = 0.5;
    ASSERT_TRUE(f.controller->AddTrackToGraph(1, audio));
    ASSERT_TRUE(f.controller->GetAudioTrackProcessor(1)->AddEvent("/music/Songs/take.wav", Seconds{1.25}));
    // A track silenced by another's solo is written as muted, because a unit has just the two
    // flags; the soloed track is written as solo and not mute.
    f.controller->SetTrackPlayState(0, TrackRecord::SilencedBySolo);
    f.controller->SetTrackPlayState(1, TrackRecord::Solo);

    HVSynthesisDataManager manager;
    f.controller->ExportSynthesisData(manager, juce::File("/music/Songs/Project"));
    ASSERT_EQ(manager.GetUnitCount(), 2u);
    EXPECT_EQ(manager.GetUnitType(0), kUnitSong);
    EXPECT_EQ(manager.GetUnitType(1), kUnitAudio);
    GroupInformation group;
    ASSERT_EQ(manager.GetGroupInformation(0, group), 0);
    EXPECT_EQ(group.name, "source");
    EXPECT_TRUE(group.mute);
    EXPECT_FALSE(group.solo);
    ASSERT_EQ(manager.GetGroupInformation(1, group), 0);
    EXPECT_EQ(group.name, "Take");
    EXPECT_EQ(group.volume, -2.5);
    EXPECT_EQ(group.pan, 0.5);
    EXPECT_TRUE(group.solo);
    EXPECT_FALSE(group.mute);
    std::vector<AudioEntry> entries;
    ASSERT_EQ(manager.GetAudioData(1, entries), 0);
    // The path is made relative to the project folder /music/Songs/Project, so a file one level up
    // becomes "../take.wav".
    EXPECT_EQ(entries, (std::vector<AudioEntry>{{1.25, "../take.wav"}}));
    HVSingerData song;
    ASSERT_EQ(manager.GetSingerData(0, song), 0);
}

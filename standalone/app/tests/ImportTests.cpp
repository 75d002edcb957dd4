// Files imported into the open project as new tracks: the Import command's chooser and its extension
// table, the question whether the file's marks replace the project's, the related-product projects
// with their marks unit, the MIDI settings dialog, song-track files, mobile projects with their
// save-first step, damaged files that change nothing, one undo step per import, and the lanes' drops.
#include "AppStage.h"

#include "data/HVSynthesisDataManager.h"
#include "document/BinaryTreeReader.h"
#include "document/EventTrees.h"
#include "document/ParameterTrees.h"
#include "document/testing/MonoWav.h"
#include "document/testing/TreeBytes.h"
#include "editor/testing/PanelStage.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "engine/testing/Aubiopitch.h"
#include "standalone/app/MusicalSymbolMergeComponent.h"
#include "standalone/testing/ScoreFiles.h"

#include <algorithm>
#include <fstream>
#include <functional>

namespace
{

using hvsynthesisdata::HVSynthesisDataManager;

// The stage with the new project's song track ready, and what the tests compare before and after.
struct ImportStage : app_testing::Stage
{
    // Opens the stage in the state the tests count from: track 0 is a song track, track 1 an audio
    // track. Tests that import beside these find the first new track at index 2.
    ImportStage()
    {
        open();
        waitForSongTracks();
        // No longer the untouched new project, whose empty tracks an import replaces (NewUserTests): here
        // every import adds beside the tracks there are.
        c().SetVolume(1, -1.0);
    }

    AudioController& c() { return controller(); }
    int tracks() { return c().GetNumTracks(); }
    juce::File file(const juce::String& name) const { return root.getChildFile(name); }

    // Deletes from the last index down, so no remaining track is renumbered during the loop. A
    // failed delete leaves the helper through ASSERT_TRUE, so the loop cannot run forever, but the
    // calling test goes on. The history is cleared so that the deletions are not counted as undo
    // steps later.
    void removeAllTracks()
    {
        while (tracks() > 0)
            ASSERT_TRUE(c().DeleteTrack(tracks() - 1));
        c().GetUndoManager().clearUndoHistory();
    }

    // Imports load their scores once the new track's voice is ready.
    void waitForNotes(int track, int count)
    {
        // Waits for the exact count, so a track that ends up with more notes than expected never
        // satisfies it. The missing processor or note track that notes() reports as -1 counts as
        // "not yet".
        editor_testing::pumpUntil([this, track, count] { return notes(track) == count; }, "the imported notes",
                                  juce::RelativeTime::seconds(120));
    }

    // The tempo, time signature and key trees as one byte string, so a single comparison catches a
    // change in any of the three.
    std::string marks()
    {
        return TreeBytes(c().GetTempoTrack().GetTree()) + TreeBytes(c().GetTimeSignatureTrack().GetTree()) +
               TreeBytes(c().GetKeyTrack().GetTree());
    }
    // Reads the first tempo event only; a change further into the song shows in marks(), not here.
    double tempo() { return static_cast<double>(c().GetTempoTrack().GetEvent(0)["Tempo"]); }
    std::string solution()
    {
        // Written into a fresh tree on every call, so two results can be compared byte for byte
        // without leftovers from the earlier one.
        juce::ValueTree tree("HVSolution");
        c().WriteSolutionTree(tree, root.getFullPathName());
        return TreeBytes(tree);
    }
    int notes(int track)
    {
        // -1 means there is no singer processor or no note track at this index, which keeps "not
        // there" apart from a song track holding 0 notes.
        auto* p = c().GetSingerProcessor(track);
        return p != nullptr && p->GetNoteTrack() != nullptr ? p->GetNoteTrack()->GetNumEvents() : -1;
    }
    // The project as the tests compare it: tracks, marks, undo history and solution bytes.
    std::string snapshot()
    {
        // Only the name of the next undo step goes in, "-" when there is none. An action that
        // changes nothing but leaves an undo step behind therefore still alters the snapshot of a
        // project whose history was empty.
        auto& undo = c().GetUndoManager();
        return std::to_string(tracks()) + "|" + marks() + "|" +
               (undo.canUndo() ? undo.getUndoDescription().toStdString() : "-") + "|" + solution();
    }

    // The Import command with `chosen` picked in its chooser.
    void importThroughChooser(const juce::File& chosen)
    {
        // The reply is queued before the command runs, so that it is waiting when the chooser
        // asks.
        dialogs.replyToNextFileChooser({chosen});
        main().ImportFile();
    }

    // A song-track file of the new project's song track holding `pitches` from the second measure.
    juce::File trackFile(const juce::String& name, const std::vector<int>& pitches)
    {
        // The notes are added to the open project itself, so it stays changed after the file is
        // written. Tests take their snapshots after calling this, and a second call on the same
        // stage would put its notes at the same clocks again.
        auto& singer = *c().GetSingerProcessor(0)->GetSinger();
        // 3840 is four quarters of 960 clocks, one 4/4 measure. Pitches {60, 62} give notes at
        // 3840 and 4800, each 960 long and directly following the one before.
        int clock = 3840;
        for (const int pitch : pitches)
        {
            // The null undo manager keeps these edits out of the history, so they never count as a
            // step in the tests that look for exactly one.
            singer.GetScore().GetNoteTrack().AddEvent(
                CreateNoteTree(clock, 960, "ら", pitch, 0, 0, false, false, false, false), nullptr);
            clock += 960;
        }
        // Hands the edited score to the singer's engine before the state is taken.
        EXPECT_TRUE(singer.SetScoreToHVSinger());
        juce::MemoryBlock state;
        // The file is the processor's state as it stands, with nothing wrapped around it, which is
        // why other tests can read it back as a binary tree and damage or edit it.
        c().GetSingerProcessor(0)->getStateInformation(state);
        return score_files::writeBytes(file(name), state);
    }

    // A mobile project of the new project's song track (and its audio track's first event, when given).
    juce::File mobileFile(const juce::String& name, bool withAudio)
    {
        // The audio track is added at the end and stays in the project, so tests that ask for
        // audio must count their tracks afterwards. With the two starting tracks the new one gets
        // index 2.
        if (withAudio)
        {
            // 4800 samples at 48000 Hz make a take of a tenth of a second.
            std::vector<std::int16_t> samples(4800, 1000);
            const auto wav = file("take.wav");
            EXPECT_TRUE(document_testing::WriteMonoWav16(wav.getFullPathName().toStdString(), samples, 48000));
            c().AddTrack(TrackRecord::AudioTrack, tracks(), wav.getFullPathName());
        }
        juce::ValueTree tree("MobileSongEditor");
        // Without audio both the track and the event index are -1. With audio the track just added
        // is the last one, hence tracks() - 1, and its first event is 0.
        c().ExportMobileProjectData(0, withAudio ? tracks() - 1 : -1, withAudio ? 0 : -1, tree);
        return score_files::writeTree(file(name), tree);
    }
};

// Song unit `index` at `tempo` in `beats`/4 and the key of `fifths`: a measure's rest, then one
// quarter note.
void setSongUnit(HVSynthesisDataManager& project, std::uint64_t index, double tempo, int beats, int fifths)
{
    // The rest fills one measure: in 3/4 it is 2880 clocks, in 4/4 it is 3840, so the single note
    // always starts on the second measure whatever the beats.
    hvsynthesisdata::HVSingerData unit;
    hvsinger2::HVScore score;
    score.AddTempoMark(tempo);
    score.AddBeatMark(beats, 4);
    score.AddKeyMark(0, fifths);
    score.AddRest(960 * beats);
    score.AddNote(960, "ら", 60, false, false, 0, 0, 0, false, 0);
    unit.SetScore(score);
    project.SetSingerData(index, unit);
}

// A project of song units in 3/4 with the given tempo and key (fifths), and an audio unit at the end
// when `audioPath` is given.
juce::File writeProject(const juce::File& file, const std::vector<std::pair<double, int>>& units,
                        const std::string& audioPath = {})
{
    // The name may carry a subfolder, as in "band/song.zqx", which must exist before the stream
    // below can create the file.
    file.getParentDirectory().createDirectory();
    HVSynthesisDataManager project;
    // Counts on past the song units, so the audio unit takes the next free index: with two song
    // units they are 0 and 1 and the audio is 2.
    std::uint64_t i = 0;
    for (const auto& [tempo, fifths] : units)
    {
        setSongUnit(project, i, tempo, 3, fifths);
        project.SetGroupInformation(i, {"unit " + std::to_string(i), 0, 0, false, false});
        ++i;
    }
    if (!audioPath.empty())
    {
        // One audio event starting at 0.5. The path is stored as given, so a relative one stays
        // relative in the file, and nothing here needs the audio file to exist.
        project.SetAudioData(i, {{0.5, audioPath}});
        project.SetGroupInformation(i, {"audio", 0, 0, false, false});
    }
    // The stream has no explicit close: its destructor flushes and closes it when the function
    // returns, so callers always get a finished file.
    std::ofstream out(file.getFullPathName().toStdString());
    project.Save(out);
    return file;
}

// Empty when equal, else the bytes around the first difference of each.
std::string firstDifference(const std::string& a, const std::string& b)
{
    // Used in place of comparing whole solutions directly, so that a failure prints the spot that
    // differs and not two complete trees.
    if (a == b)
        return {};
    // Ends at the first differing byte, or at the length of the shorter string when one is the
    // beginning of the other.
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    // Starts up to 80 bytes before the difference without going below 0: a difference at 100 shows
    // bytes 20 to 179, one at 30 shows 0 to 159. The start never exceeds either length, so substr
    // cannot throw.
    const size_t from = at > 80 ? at - 80 : 0;
    return "at " + std::to_string(at) + ": " + a.substr(from, 160) + "\n versus: " + b.substr(from, 160);
}

// A single track with its tempo and one quarter note on pitch 64. MIDI stores tempo as
// microseconds per quarter, so 150 becomes 60000000 / 150 = 400000. With 960 ticks per quarter the
// ticks equal the project's clocks, which lets tests give startTick in clocks.
juce::MidiFile oneTrackMidi(double tempo, int startTick)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(960);
    juce::MidiMessageSequence track;
    track.addEvent(juce::MidiMessage::tempoMetaEvent(static_cast<int>(60000000.0 / tempo)), 0.0);
    track.addEvent(juce::MidiMessage::noteOn(1, 64, static_cast<juce::uint8>(100)), startTick);
    track.addEvent(juce::MidiMessage::noteOff(1, 64), startTick + 960.0);
    track.updateMatchedPairs();
    midi.addTrack(track);
    return midi;
}

} // namespace

TEST(ImportExtension, IsTheTextAfterTheFileNamesLastDotExactly)
{
    // The edge cases: case is kept ("MID"), only the last dot counts, a dot in a folder name does
    // not ("/x.y/song" has no extension), a name that begins with its only dot is all extension,
    // and a trailing dot or an empty path gives an empty string.
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b.zqx", "zqx"}, {"/a/b.tar.MID", "MID"},    {"/x.y/song", ""}, {"/a/.hvsprj", "hvsprj"},
        {"/a/b.", ""},       {"b.musicxml", "musicxml"}, {"", ""},          {"/a/b/", ""},
    };
    for (const auto& [path, extension] : cases)
        EXPECT_EQ(MainComponent::ImportExtensionOf(path), extension) << path;
}

TEST(Import, TheChooserSendsEachExtensionToItsKindAndIgnoresTheRest)
{
    ImportStage stage;
    // A folder other than the one holding the files, so the check on the chooser's start folder
    // can only pass if it comes from the setting.
    const auto chooserDir = stage.root.getChildFile("scores");
    chooserDir.createDirectory();
    stage.config->setDefaultChooserDir(chooserDir);
    // Read after the folder has been set, so the comparison at the end sees only what the imports
    // themselves write.
    const auto configBefore = stage.settingsFile("config.json").loadFileAsString();

    score_files::writeZqx(stage.file("a.zqx"), {true});
    score_files::writeZqx(stage.file("a.zqxt"), {true});
    score_files::writeMusicXml(stage.file("a.xml"));
    score_files::writeMusicXml(stage.file("a.musicxml"));
    // On a file system that ignores case this is the same file as a.xml, written again with the
    // same content. That does no harm, since the case under test is that of the name handed to the
    // import.
    score_files::writeMusicXml(stage.file("a.XML"));
    score_files::writeMidi(stage.file("a.mid"), score_files::twoTrackSong());
    score_files::writeMidi(stage.file("a.midi"), score_files::twoTrackSong());
    score_files::writeMidi(stage.file("a.MID"), score_files::twoTrackSong());
    // Adds a note to the song track as it writes, so the mobile file that follows contains that
    // note too, and the snapshot further down has to come after both.
    stage.trackFile("a.hvsprj", {60});
    stage.mobileFile("a.hvmsln", false);
    // Valid MusicXML under a foreign extension, here and in x.y/song: when these are ignored it is
    // because of the name and not the content.
    score_files::writeMusicXml(stage.file("a.txt"));
    stage.root.getChildFile("x.y").createDirectory();
    score_files::writeMusicXml(stage.root.getChildFile("x.y/song"));

    // Each kind answers with its marks question (cancelled here) or, for MIDI, its settings dialog.
    const std::pair<const char*, const char*> cases[] = {
        {"a.zqx", "Import ZQX"},
        {"a.zqxt", "Import ZQX"},
        {"a.xml", "Load MusicXML"},
        {"a.musicxml", "Load MusicXML"},
        {"a.mid", "MIDI"},
        {"a.midi", "MIDI"},
        {"a.hvsprj", "Load hvsprj"},
        {"a.hvmsln", "Load hvmsln"},
        {"a.MID", ""},
        {"a.XML", ""},
        {"x.y/song", ""},
        {"a.txt", ""},
    };
    const auto before = stage.snapshot();
    // An empty second value means the file must be ignored: no question and no dialog.
    for (const auto& [name, asked] : cases)
    {
        SCOPED_TRACE(name);
        stage.dialogs.messageBoxes.clear();
        stage.dialogs.fileChoosers.clear();
        // A reply is queued only where a question is expected. One queued for an ignored file
        // would stay unused and could answer the box of a later case. Reply 0 is Cancel.
        if (juce::String(asked).startsWith("Load") || juce::String(asked).startsWith("Import"))
            stage.dialogs.replyToNextMessageBox(0);
        stage.importThroughChooser(stage.root.getChildFile(name));

        ASSERT_EQ(stage.dialogs.fileChoosers.size(), 1u);
        const auto& request = stage.dialogs.fileChoosers[0];
        EXPECT_EQ(request.title, "Import File");
        EXPECT_EQ(request.patterns, "*.zqx;*.zqxt;*.xml;*.musicxml;*.mid;*.midi;*.hvsprj;*.hvmsln");
        EXPECT_EQ(request.initialFileOrFolder, chooserDir);

        auto* dialog = stage.main().getImportDialog();
        if (juce::String(asked) == "MIDI")
        {
            EXPECT_TRUE(stage.dialogs.messageBoxes.empty());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->getName(), "MIDI Import Setting");
            // Result 0 dismisses the dialog without importing. The window goes away later, on the
            // message loop, so the test waits for it before the next case looks at
            // getImportDialog().
            dialog->exitModalState(0);
            editor_testing::pumpUntil([&] { return stage.main().getImportDialog() == nullptr; }, "the dialog");
        }
        else if (juce::String(asked).isEmpty())
        {
            EXPECT_TRUE(stage.dialogs.messageBoxes.empty());
            EXPECT_EQ(dialog, nullptr);
        }
        else
        {
            ASSERT_EQ(stage.dialogs.messageBoxes.size(), 1u);
            EXPECT_EQ(stage.dialogs.messageBoxes[0].getTitle(), asked);
            EXPECT_EQ(stage.dialogs.messageBoxes[0].getMessage(), "Load tempo, time signature, and key signature?");
        }
        // Every case ends where it began, so they can share one stage and their order does not
        // matter.
        EXPECT_EQ(stage.snapshot(), before);
    }
    // The chooser's start folder is read, never written back.
    EXPECT_EQ(stage.settingsFile("config.json").loadFileAsString(), configBefore);

    // A cancelled chooser does nothing.
    stage.dialogs.replyToNextFileChooser({});
    stage.main().ImportFile();
    EXPECT_EQ(stage.snapshot(), before);
}

namespace
{

// One kind's file, written into `stage` with the marks of tempo `fileTempo`, and how many tracks and
// notes its import adds.
struct KindCase
{
    const char* name;
    const char* title;
    // The first tempo expected after answering Yes. It differs from the project's 120 in every
    // case, so taking the file's marks can be told from keeping the project's.
    double fileTempo;
    int notes;
    // May change the project while writing, so it runs before the test takes its snapshot.
    std::function<juce::File(ImportStage&)> write;
    // The importer is called directly with a path, bypassing the chooser and its extension table,
    // which have their own test.
    void (MainComponent::*entry)(const juce::String&);
};

// The song-track state and mobile files carry the project's marks when written: they are written at
// 150 and the project goes back to 120, outside the history, so that a song track sent its score at
// 150 keeps that timing in its engine until its next edit (an undo must still leave it unedited).
juce::File atTempo150(ImportStage& stage, const std::function<juce::File()>& write)
{
    // Both tempo changes go in without an undo manager. The order matters: `write` has to run
    // between them for the file to hold 150 while the project is back at 120, so Yes and No lead
    // to different tempos.
    auto& tempo = stage.c().GetTempoTrack();
    EXPECT_TRUE(tempo.ChangeEvent(0, CreateTempoTree(0, 150.0), nullptr));
    auto written = write();
    EXPECT_TRUE(tempo.ChangeEvent(0, CreateTempoTree(0, 120.0), nullptr));
    return written;
}

// The note counts follow from what each writer puts in: one note in the single song unit, and two
// for the pitches 60 and 62 in the song-track and mobile files.
std::vector<KindCase> kindCases()
{
    return {
        {"a.zqx", "Import ZQX", 150.0, 1,
         [](ImportStage& s) {
             return writeProject(s.file("a.zqx"), {{150.0, 0}});
         },
         &MainComponent::ImportSynthesisDataFile},
        {"a.musicxml", "Load MusicXML", 90.0, 3,
         [](ImportStage& s) { return score_files::writeMusicXml(s.file("a.musicxml")); },
         &MainComponent::ImportMusicXMLFile},
        {"a.hvsprj", "Load hvsprj", 150.0, 2,
         [](ImportStage& s) {
             return atTempo150(s, [&s] { return s.trackFile("a.hvsprj", {60, 62}); });
         },
         &MainComponent::ImportTrackDataFile},
        {"a.hvmsln", "Load hvmsln", 150.0, 2,
         [](ImportStage& s)
         {
             // Called only for the two notes it leaves in the song track, which the mobile export
             // below then picks up; its file is not imported.
             s.trackFile("unused.hvsprj", {60, 62});
             return atTempo150(s, [&s] { return s.mobileFile("a.hvmsln", false); });
         },
         &MainComponent::ImportMobileProjectFile},
    };
}

} // namespace

TEST(Import, YesTakesTheFilesMarksNoKeepsTheProjectsCancelChangesNothingAndOneUndoRestores)
{
    for (const auto& kind : kindCases())
    {
        SCOPED_TRACE(kind.name);
        // A new stage for each kind, because the last part of the loop deletes all tracks.
        ImportStage stage;
        const auto path = kind.write(stage).getFullPathName();
        // Writing may leave the song track at work. Waiting for it and then pumping a little lets
        // that finish first, so that it cannot show up as a difference caused by the import.
        stage.waitForSongTracks();
        editor_testing::pumpFor(juce::RelativeTime::milliseconds(300));
        stage.c().GetUndoManager().clearUndoHistory();
        const auto before = stage.snapshot();
        const auto solution = stage.solution();
        const auto marks = stage.marks();
        const int tracks = stage.tracks();

        // Answer 0 is Cancel, 1 is Yes and 2 is No in this box. The history was just cleared, so
        // the equal snapshot also proves that cancelling leaves no undo step.
        stage.dialogs.replyToNextMessageBox(0);
        (stage.main().*kind.entry)(path);
        EXPECT_EQ(stage.dialogs.messageBoxes.size(), 1u);
        // Gives work posted to the message loop the chance to run, so that a delayed change would
        // be caught too.
        editor_testing::pumpFor(juce::RelativeTime::milliseconds(100));
        EXPECT_EQ(stage.snapshot(), before);

        // Each answer is undone at the end of its round, so the second starts from the same
        // project as the first and both can be checked against the same saved values.
        for (const int answer : {2, 1})
        {
            SCOPED_TRACE(answer == 1 ? "Yes" : "No");
            stage.dialogs.messageBoxes.clear();
            stage.dialogs.replyToNextMessageBox(answer);
            (stage.main().*kind.entry)(path);
            ASSERT_EQ(stage.dialogs.messageBoxes.size(), 1u);
            EXPECT_EQ(stage.dialogs.messageBoxes[0].getTitle(), kind.title);
            ASSERT_EQ(stage.tracks(), tracks + 1);
            stage.waitForNotes(tracks, kind.notes);
            // Yes is checked by the file's first tempo, No by all three mark tracks being byte for
            // byte what they were.
            if (answer == 1)
                EXPECT_EQ(stage.tempo(), kind.fileTempo);
            else
                EXPECT_EQ(stage.marks(), marks);

            // The history was empty before the import, so one undo that succeeds and leaves
            // nothing more to undo proves that tracks and marks together form a single step.
            auto& undo = stage.c().GetUndoManager();
            ASSERT_TRUE(undo.canUndo());
            ASSERT_TRUE(undo.undo());
            EXPECT_FALSE(undo.canUndo());
            EXPECT_EQ(stage.tracks(), tracks);
            EXPECT_EQ(stage.marks(), marks);
            EXPECT_EQ(firstDifference(stage.solution(), solution), "");
            // Drops the redo entry as well, so the next round again begins with an empty history.
            undo.clearUndoHistory();
        }

        // Into a project without tracks nothing is asked and the file's marks come along.
        stage.removeAllTracks();
        // No reply is queued here, as no box may appear. The new track is at index 0 because
        // nothing else is left.
        stage.dialogs.messageBoxes.clear();
        (stage.main().*kind.entry)(path);
        EXPECT_TRUE(stage.dialogs.messageBoxes.empty());
        ASSERT_EQ(stage.tracks(), 1);
        stage.waitForNotes(0, kind.notes);
        EXPECT_EQ(stage.tempo(), kind.fileTempo);
    }
}

TEST(Import, EachImportIsOneUndoStepNamedByItsImporter)
{
    ImportStage stage;
    // The braces are evaluated from first to last, so the note that trackFile adds is already in
    // the song track when the mobile file is written.
    const std::tuple<juce::File, const char*, void (MainComponent::*)(const juce::String&)> cases[] = {
        {writeProject(stage.file("p.zqx"), {{150.0, 0}}), "Import", &MainComponent::ImportSynthesisDataFile},
        {score_files::writeMusicXml(stage.file("s.xml")), "Load MusicXML", &MainComponent::ImportMusicXMLFile},
        {stage.trackFile("t.hvsprj", {60}), "Load hvsprj", &MainComponent::ImportTrackDataFile},
        {stage.mobileFile("m.hvmsln", false), "Load hvmsln", &MainComponent::ImportMobileProjectFile},
    };
    for (const auto& [file, name, entry] : cases)
    {
        SCOPED_TRACE(name);
        // Answered No. The imports pile up in one project without being undone, and the
        // description read below is that of the newest step.
        stage.dialogs.replyToNextMessageBox(2);
        (stage.main().*entry)(file.getFullPathName());
        stage.waitForSongTracks();
        EXPECT_EQ(stage.c().GetUndoManager().getUndoDescription(), name);
    }
}

TEST(ImportMIDI, AFileThatDoesNotReadWholeOpensNoDialogAndChangesNothing)
{
    ImportStage stage;
    juce::MemoryOutputStream whole;
    score_files::twoTrackSong().writeTo(whole, 1);
    // Six bytes less than the full file, so the second track is shorter than the length its chunk
    // header declares while the first is still intact. The whole file has to be refused, not just
    // the broken track.
    juce::MemoryBlock cut(whole.getData(), whole.getDataSize() - 6);
    // A MIDI file without any track still writes a valid header, which makes this a readable file
    // with nothing to import.
    juce::MidiFile empty;
    juce::MemoryOutputStream none;
    empty.writeTo(none, 1);

    const std::pair<const char*, juce::File> cases[] = {
        {"type 2", score_files::writeMidi(stage.file("two.mid"), score_files::twoTrackSong(), 2)},
        {"no tracks", score_files::writeBytes(stage.file("none.mid"), none.getMemoryBlock())},
        {"second track cut short", score_files::writeBytes(stage.file("cut.mid"), cut)},
        {"noise", score_files::writeBytes(stage.file("noise.mid"), score_files::randomBytes(300))},
        {"too short", score_files::writeBytes(stage.file("short.mid"), juce::MemoryBlock("MThd", 4))},
        {"folder", stage.root},
        {"missing", stage.file("missing.mid")},
    };
    const auto before = stage.snapshot();
    for (const auto& [name, file] : cases)
    {
        SCOPED_TRACE(name);
        // No reply is queued for any of these. A box shown for a bad file would be recorded and
        // fail the check after the loop, since the list is never cleared in between.
        stage.main().ImportMIDIFile(file.getFullPathName());
        EXPECT_EQ(stage.main().getImportDialog(), nullptr);
        EXPECT_EQ(stage.main().getMidiImportSetting(), nullptr);
        EXPECT_EQ(stage.snapshot(), before);
    }
    EXPECT_TRUE(stage.dialogs.messageBoxes.empty());
}

TEST(ImportMIDI, TheSettingsChooseTheGridTheTracksAndWhetherTheMarksComeAlong)
{
    struct Case
    {
        const char* name;
        bool quantize;
        // Matters only when `quantize` is on. The last case shows this: with 240 chosen but
        // quantizing off the note still lands on 3760, which is not a multiple of 240.
        int grid;
        bool tickTrack;
        bool loadTempo;
        int clock; // of the imported note; 0: nothing imported
    };
    // The note starts at tick 3770. On the 40-clock grid that is 94.25 steps, giving 94 * 40 =
    // 3760; on the 120 grid it is 31.4 steps, giving 31 * 120 = 3720. The start was chosen off
    // both grids so that the two results differ.
    const Case cases[] = {
        {"unquantized: 40 clocks", false, 120, true, true, 3760},
        {"quantized to 120", true, 120, true, true, 3720},
        {"no track ticked", true, 120, false, true, 0},
        {"tempo box unticked", false, 240, true, false, 3760},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ImportStage stage;
        const auto path = score_files::writeMidi(stage.file("a.mid"), oneTrackMidi(150.0, 3770), 0);
        const auto marks = stage.marks();
        const auto before = stage.snapshot();
        // Set to the opposite of what the dialog will be given, so the check after closing can
        // only pass if the dialog's choice was stored.
        stage.config->setNeedToQuantize(!c.quantize);

        stage.main().ImportMIDIFile(path.getFullPathName());
        EXPECT_TRUE(stage.dialogs.messageBoxes.empty());
        auto* dialog = stage.main().getImportDialog();
        auto* settings = stage.main().getMidiImportSetting();
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(settings, nullptr);
        ASSERT_EQ(settings->getNumTrackButtons(), 1);
        // The synchronous notifications run the listeners before each call returns, so the dialog
        // has taken in all four settings by the time it is ended below.
        settings->getTrackButton(0).setToggleState(c.tickTrack, juce::sendNotificationSync);
        settings->getAutoQuantizeBox().setToggleState(c.quantize, juce::sendNotificationSync);
        settings->getQuantizeList().setSelectedId(c.grid, juce::sendNotificationSync);
        settings->getTempoBox().setToggleState(c.loadTempo, juce::sendNotificationSync);
        // Result 1 stands for the Import button. The result is handled later, on the message loop,
        // and only after that do the checks make sense.
        dialog->exitModalState(1);
        editor_testing::pumpUntil([&] { return stage.main().getImportDialog() == nullptr; }, "the dialog's result");

        EXPECT_EQ(stage.config->getNeedToQuantize(), c.quantize);
        // With no track ticked nothing may be imported, though the quantize choice checked above
        // is stored all the same.
        if (c.clock == 0)
        {
            editor_testing::pumpFor(juce::RelativeTime::milliseconds(100));
            EXPECT_EQ(stage.snapshot(), before);
            continue;
        }
        ASSERT_EQ(stage.tracks(), 3);
        stage.waitForNotes(2, 1);
        EXPECT_EQ(EventTrack::ClockOf(stage.c().GetSingerProcessor(2)->GetNoteTrack()->GetEvent(0)), c.clock);
        if (c.loadTempo)
            EXPECT_EQ(stage.tempo(), 150.0);
        else
            EXPECT_EQ(stage.marks(), marks);
        EXPECT_EQ(stage.c().GetUndoManager().getUndoDescription(), "Load MIDI");
        ASSERT_TRUE(stage.c().GetUndoManager().undo());
        // Undoing the one step brings back the marks along with the tracks, even where the file's
        // tempo had been taken.
        EXPECT_EQ(stage.snapshot(), before);
    }
}

TEST(ImportMIDI, ANewImportEndsTheShownDialogAndItsSettingsGoWithItsWindow)
{
    ImportStage stage;
    const auto path = score_files::writeMidi(stage.file("a.mid"), score_files::twoTrackSong(), 1).getFullPathName();
    stage.main().ImportMIDIFile(path);
    // Safe pointers turn null when their component is deleted, so the test can see the window and
    // its settings go without touching freed memory.
    juce::Component::SafePointer<juce::DialogWindow> first(stage.main().getImportDialog());
    juce::Component::SafePointer<juce::Component> firstSettings(stage.main().getMidiImportSetting());
    ASSERT_NE(first, nullptr);

    // A second import while the first dialog is still open, without any answer to it.
    stage.main().ImportMIDIFile(path);
    ASSERT_NE(stage.main().getImportDialog(), nullptr);
    EXPECT_NE(stage.main().getImportDialog(), first.getComponent());
    editor_testing::pumpUntil([&] { return first == nullptr; }, "the first dialog to close");
    EXPECT_EQ(firstSettings, nullptr);
    // The first dialog finishes after the second is already shown, and its closing must not clear
    // the record of the newer one. No track was added by either.
    EXPECT_NE(stage.main().getImportDialog(), nullptr);
    EXPECT_EQ(stage.tracks(), 2);

    // Closing the program with the dialog shown ends it; its result then does nothing.
    juce::Component::SafePointer<juce::DialogWindow> second(stage.main().getImportDialog());
    // The second dialog is still open here. Its result arrives only after the program's window has
    // been closed, so handling it must not rely on the main component still being there.
    stage.close();
    editor_testing::pumpUntil([&] { return second == nullptr; }, "the second dialog to close");
}

TEST(ImportTrackData, ASingersStateBecomesOneTrackWithItsNotesAndVoiceAndANewerOneWarns)
{
    ImportStage stage;
    const auto path = stage.trackFile("a.hvsprj", {60, 62, 64});
    // Read from the original track, to be compared with the imported one once its own voice has
    // loaded.
    const auto voice = stage.c().GetSingerProcessor(0)->GetSinger()->GetVoiceInformation().getProperty("CharacterName");
    stage.dialogs.replyToNextMessageBox(2);
    stage.main().ImportTrackDataFile(path.getFullPathName());
    ASSERT_EQ(stage.tracks(), 3);
    stage.waitForNotes(2, 3);
    // The track is named after the file, without its extension.
    EXPECT_EQ(stage.c().GetTrackRecords()[2].name, "a");
    stage.waitForSongTracks();
    EXPECT_EQ(stage.c().GetSingerProcessor(2)->GetSinger()->GetVoiceInformation().getProperty("CharacterName"), voice);

    juce::MemoryBlock bytes;
    path.loadFileAsData(bytes);
    // The state file is a binary tree, so the version can be changed in an otherwise valid file
    // and the warning has no other cause.
    auto tree = readBinaryTree(bytes.getData(), bytes.getSize());
    tree.setProperty("VersionOfAppFileSaved", "1.12.10.0", nullptr);
    const auto newer = score_files::writeTree(stage.file("newer.hvsprj"), tree);
    stage.dialogs.messageBoxes.clear();
    // Replies are used up in the order they are queued: first No to the marks question, then 1 to
    // the version warning, after which the import still goes ahead.
    stage.dialogs.replyToNextMessageBox(2);
    stage.dialogs.replyToNextMessageBox(1);
    stage.main().ImportTrackDataFile(newer.getFullPathName());
    ASSERT_EQ(stage.dialogs.messageBoxes.size(), 2u);
    EXPECT_EQ(stage.dialogs.messageBoxes[1].getTitle(), "Warning");
    EXPECT_TRUE(stage.dialogs.messageBoxes[1].getMessage().contains("(1.12.10.0)"));
    EXPECT_EQ(stage.tracks(), 4);
}

TEST(Import, DamagedSongTrackAndMobileFilesAskNothingAndChangeNothing)
{
    ImportStage stage;
    const auto track = stage.trackFile("good.hvsprj", {60});
    const auto mobile = stage.mobileFile("good.hvmsln", false);
    juce::MemoryBlock trackBytes, mobileBytes;
    track.loadFileAsData(trackBytes);
    mobile.loadFileAsData(mobileBytes);

    // "MobileSongEditor", no properties, then a child count of 2^31.
    juce::MemoryOutputStream huge;
    // Laid out as JUCE stores a tree: the type name with its terminating zero, the number of
    // properties, then the number of children.
    huge.writeString("MobileSongEditor");
    huge.writeByte(0);
    // A JUCE compressed integer begins with the count of bytes that follow, lowest first: 4, then
    // 00 00 00 80, which is 0x80000000. The reader must turn this down rather than try to read or
    // reserve that many children.
    for (const int b : {4, 0, 0, 0, 0x80})
        huge.writeByte(static_cast<char>(b));

    // Every damaged file keeps its proper extension so that the chooser passes it to the right
    // importer. Each fails while being read, which comes before the marks question, so no reply is
    // queued.
    const std::pair<const char*, juce::File> cases[] = {
        {"truncated mobile tree",
         score_files::writeBytes(stage.file("cut.hvmsln"),
                                 juce::MemoryBlock(mobileBytes.getData(), mobileBytes.getSize() / 2))},
        {"child count of 2^31", score_files::writeBytes(stage.file("huge.hvmsln"), huge.getMemoryBlock())},
        {"root Foo", score_files::writeTree(stage.file("foo.hvmsln"), juce::ValueTree("Foo"))},
        {"mobile noise", score_files::writeBytes(stage.file("noise.hvmsln"), score_files::randomBytes(500))},
        {"empty mobile file", score_files::writeBytes(stage.file("empty.hvmsln"), {})},
        {"truncated track state",
         score_files::writeBytes(stage.file("cut.hvsprj"),
                                 juce::MemoryBlock(trackBytes.getData(), trackBytes.getSize() - 3))},
        {"track root Foo", score_files::writeTree(stage.file("foo.hvsprj"), juce::ValueTree("Foo"))},
        {"track noise", score_files::writeBytes(stage.file("noise.hvsprj"), score_files::randomBytes(500))},
    };
    stage.c().GetUndoManager().clearUndoHistory();
    const auto before = stage.snapshot();
    for (const auto& [name, file] : cases)
    {
        SCOPED_TRACE(name);
        stage.importThroughChooser(file);
        EXPECT_EQ(stage.snapshot(), before);
    }
    EXPECT_TRUE(stage.dialogs.messageBoxes.empty());
}

TEST(ImportZqx, EqualMarksOpenNoDialogAndAudioUnitsResolveAgainstTheProjectsFolder)
{
    ImportStage stage;
    // Two song units with the same tempo, beats and key, then an audio unit with a relative path.
    const auto path = writeProject(stage.file("band/song.zqx"), {{150.0, 2}, {150.0, 2}}, "takes/a.wav");
    // With no tracks left, the marks are taken without asking, and since the units agree there is
    // nothing to choose between either.
    stage.removeAllTracks();
    stage.main().ImportSynthesisDataFile(path.getFullPathName());
    EXPECT_EQ(stage.main().getImportDialog(), nullptr);
    ASSERT_EQ(stage.tracks(), 3);
    stage.waitForNotes(0, 1);
    stage.waitForNotes(1, 1);
    EXPECT_EQ(stage.tempo(), 150.0);
    EXPECT_EQ(static_cast<int>(stage.c().GetKeyTrack().GetEvent(0)["Fifths"]), 2);
    auto* audio = stage.c().GetAudioTrackProcessor(2);
    ASSERT_NE(audio, nullptr);
    ASSERT_EQ(audio->GetNumEvents(), 1);
    // The stored "takes/a.wav" is taken relative to the folder of the imported file, not the open
    // project's. The audio file was never written, yet its event is kept.
    EXPECT_EQ(audio->GetEventInfo(0)->path, stage.file("band/takes/a.wav").getFullPathName());
}

TEST(ImportZqx, ADocumentThatRaisesWhileReadImportsNothing)
{
    ImportStage stage;
    const auto path = writeProject(stage.file("bad.zqx"), {{150.0, 0}}, "a.wav");
    auto text = path.loadFileAsString();
    // Finds the audio unit first, so that the search below changes its start time and not one
    // belonging to a song unit.
    const int at = text.indexOf("Category=\"OuterAudio\"");
    ASSERT_GE(at, 0);
    // The 11 skips the length of the searched text, leaving `start` at the first character of the
    // value. If the text is missing, -1 + 11 gives 10, which the check below catches.
    const int start = text.indexOf(at, "StartTime=\"") + 11;
    ASSERT_GE(start, 11);
    // Replaces the value up to its closing quote with one that is not a number, leaving the rest
    // of the document well formed.
    text = text.substring(0, start) + "1:x:3" + text.substring(text.indexOfChar(start, '"'));
    path.replaceWithText(text);
    const auto before = stage.snapshot();
    stage.main().ImportSynthesisDataFile(path.getFullPathName());
    // The project has tracks, so a file that was read successfully would have brought up the marks
    // question. No box shows that the import ended before that point.
    EXPECT_TRUE(stage.dialogs.messageBoxes.empty());
    EXPECT_EQ(stage.snapshot(), before);
}

TEST(Import, TheLanesDropsTakeTheScoreAndProjectKindsByExactExtension)
{
    ImportStage stage;
    // Each file with the number of tracks its drop must add. The lanes take fewer kinds than the
    // Import command: a mobile project is refused here. So are an extension in capitals, a missing
    // file and a folder.
    const std::pair<juce::File, int> cases[] = {
        {writeProject(stage.file("a.zqx"), {{150.0, 0}}), 1},
        {score_files::writeMusicXml(stage.file("a.musicxml")), 1},
        {stage.trackFile("a.hvsprj", {60}), 1},
        {score_files::writeMidi(stage.file("a.MID"), score_files::twoTrackSong()), 0},
        {stage.mobileFile("a.hvmsln", false), 0},
        {score_files::writeMusicXml(stage.file("a.txt")), 0},
        {stage.file("missing.musicxml"), 0},
        {stage.root, 0},
    };
    TrackRecord second;
    ASSERT_TRUE(stage.c().GetTrackRecord(1, second));
    // Makes sure that lane 1 belongs to an audio track, so the song-track files below are really
    // dropped on a lane of the other type.
    ASSERT_EQ(second.type, TrackRecord::AudioTrack);
    // Dropped through the window on the audio track's lane: the lanes hand the file to the main component.
    auto driver = editor_testing::WindowDriver::forDesktopWindow(*stage.window);
    editor_testing::waitForSplash(*stage.window);
    auto& content = stage.main().getTrackPanel()->getEventArea().getContent();
    for (const auto& [file, added] : cases)
    {
        SCOPED_TRACE(file.getFileName().toStdString());
        // Counted again for each file, as accepted drops stay in the project.
        const int tracks = stage.tracks();
        stage.dialogs.messageBoxes.clear();
        if (added > 0)
            stage.dialogs.replyToNextMessageBox(2);
        // The new project's audio track stays second; imports go after it.
        auto* lane = content.getLane(1);
        ASSERT_NE(lane, nullptr);
        juce::ComponentPeer::DragInfo info;
        info.files = {file.getFullPathName()};
        // The middle of the lane, converted from the lane's own coordinates to those of the
        // window, which is what the peer expects.
        info.position = driver->toWindow(*lane, {lane->getWidth() / 2.0f, lane->getHeight() / 2.0f}).roundToInt();
        // Follows the order of a real drag: the move reports whether a component under the pointer
        // wants the files, and only then is there a drop. Otherwise the drag leaves the window.
        if (driver->peer().handleDragMove(info))
            driver->peer().handleDragDrop(info);
        else
            driver->peer().handleDragExit(info);
        editor_testing::pumpFor(juce::RelativeTime::milliseconds(100));
        EXPECT_EQ(stage.dialogs.messageBoxes.size(), added > 0 ? 1u : 0u);
        EXPECT_EQ(stage.tracks(), tracks + added);
        stage.waitForSongTracks();
    }
    // The lanes reach these imports through the main component among their parents.
    EXPECT_EQ(stage.main().getTrackPanel()->findParentComponentOfClass<ProjectFileDropTarget>(),
              static_cast<ProjectFileDropTarget*>(&stage.main()));
    // A MIDI file opens its settings dialog.
    EXPECT_TRUE(
        stage.main().ImportDroppedFile(score_files::writeMidi(stage.file("a.mid"), score_files::twoTrackSong())));
    EXPECT_NE(stage.main().getImportDialog(), nullptr);
}

TEST(ImportMobile, AudioIntoANeverSavedProjectIsSavedFirstAndGoesBesideTheSolution)
{
    ImportStage stage;
    // Leaves its audio track in the project, so the track count is taken only after this call.
    const auto path = stage.mobileFile("phone.hvmsln", true).getFullPathName();
    stage.c().GetUndoManager().clearUndoHistory();
    const auto before = stage.snapshot();
    const int tracks = stage.tracks();
    ASSERT_TRUE(stage.main().getCurrentPath().isEmpty());

    // Cancel, and OK with a cancelled chooser, import nothing.
    for (const bool chooserCancelled : {false, true})
    {
        SCOPED_TRACE(chooserCancelled ? "chooser cancelled" : "box cancelled");
        stage.dialogs.messageBoxes.clear();
        // Here 1 is OK and 0 is Cancel. The chooser opens only after OK, so a chooser reply is
        // queued only in that round and none is left over.
        stage.dialogs.replyToNextMessageBox(chooserCancelled ? 1 : 0);
        if (chooserCancelled)
            stage.dialogs.replyToNextFileChooser({});
        stage.main().ImportMobileProjectFile(path);
        ASSERT_EQ(stage.dialogs.messageBoxes.size(), 1u);
        EXPECT_EQ(stage.dialogs.messageBoxes[0].getTitle(), "Voxtrel");
        EXPECT_EQ(stage.dialogs.messageBoxes[0].getMessage(), "Save the current project?");
        EXPECT_EQ(stage.dialogs.messageBoxes[0].getNumButtons(), 2);
        EXPECT_TRUE(stage.main().getCurrentPath().isEmpty());
        EXPECT_EQ(stage.snapshot(), before);
    }

    // OK and a path: the solution is written there, then the marks question, then the tracks.
    const auto solution = stage.root.getChildFile("saved/song.hvsln");
    solution.getParentDirectory().createDirectory();
    // Three replies for three steps: OK to saving, the path for the solution, then No to the
    // marks. Message boxes and choosers are answered separately, so only the two box replies
    // depend on their order.
    stage.dialogs.replyToNextMessageBox(1);
    stage.dialogs.replyToNextFileChooser({solution});
    stage.dialogs.replyToNextMessageBox(2);
    stage.main().ImportMobileProjectFile(path);
    editor_testing::pumpUntil([&] { return stage.tracks() == tracks + 2; }, "the imported tracks");
    EXPECT_TRUE(solution.existsAsFile());
    EXPECT_EQ(stage.main().getCurrentPath(), solution.getFullPathName());
    // The song track comes in at index `tracks` and the audio track right after it.
    auto* audio = stage.c().GetAudioTrackProcessor(tracks + 1);
    ASSERT_NE(audio, nullptr);
    ASSERT_EQ(audio->GetNumEvents(), 1);
    const juce::File written(audio->GetEventInfo(0)->path);
    EXPECT_TRUE(written.existsAsFile());
    // The audio goes into a folder named after the imported file, phone.hvmsln giving phone_Audio,
    // next to the solution. That is why a project without a path has to be saved first.
    EXPECT_EQ(written.getParentDirectory(), solution.getSiblingFile("phone_Audio"));

    // Into the saved project nothing is asked about saving.
    stage.dialogs.messageBoxes.clear();
    stage.dialogs.replyToNextMessageBox(2);
    stage.main().ImportMobileProjectFile(path);
    ASSERT_EQ(stage.dialogs.messageBoxes.size(), 1u);
    EXPECT_EQ(stage.dialogs.messageBoxes[0].getTitle(), "Load hvmsln");
    EXPECT_EQ(stage.tracks(), tracks + 4);
    // The second import adds its song and audio at tracks + 2 and tracks + 3, and its audio goes
    // to the same folder as the first.
    auto* second = stage.c().GetAudioTrackProcessor(tracks + 3);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->GetNumEvents(), 1);
    EXPECT_EQ(juce::File(second->GetEventInfo(0)->path).getParentDirectory(), solution.getSiblingFile("phone_Audio"));
}

namespace
{

// Audio unit 0, then song units whose marks differ: unit 2 only in its key from unit 1.
juce::File disagreeingProject(ImportStage& stage)
{
    HVSynthesisDataManager project;
    // The audio unit comes first on purpose: it shifts the song units to 1, 2 and 3, so a mix-up
    // between unit numbers and positions in the merge dialog would show.
    project.SetAudioData(0, {});
    project.SetGroupInformation(0, {"audio", 0, 0, false, false});
    const std::tuple<double, int, const char*> units[] = {
        {150.0, 0, "first"}, {150.0, 1, "second"}, {100.0, 3, "third"}};
    std::uint64_t i = 1;
    for (const auto& [tempo, fifths, name] : units)
    {
        setSongUnit(project, i, tempo, 4, fifths);
        project.SetGroupInformation(i, {name, 0, 0, false, false});
        ++i;
    }
    const auto file = stage.file("band.zqx");
    std::ofstream out(file.getFullPathName().toStdString());
    project.Save(out);
    return file;
}

// A driver for the shown import dialog once it is on screen with the keyboard focus and JUCE's splash
// is gone, so that the first click reaches it.
std::unique_ptr<editor_testing::WindowDriver> driveImportDialog(ImportStage& stage)
{
    // The dialog must already be open, since the pointer is used unchecked; the tests make sure of
    // that before calling.
    auto& window = *stage.main().getImportDialog();
    editor_testing::pumpUntil(
        [&window]
        {
            // Runs again and again until it holds: before the window has a peer and is showing,
            // there is nothing to give the focus to.
            auto* peer = window.getPeer();
            if (peer == nullptr || !window.isShowing())
                return false;
            if (!peer->isFocused())
                peer->grabFocus();
            return peer->isFocused();
        },
        "the dialog on screen");
    auto driver = editor_testing::WindowDriver::forDesktopWindow(window);
    editor_testing::waitForSplash(*driver);
    // Waits for the main window's splash as well, not just the dialog's.
    editor_testing::waitForSplash(*stage.window);
    return driver;
}

// The pointer comes to rest on the button before it is pressed, as a person's does.
void clickOn(editor_testing::WindowDriver& driver, juce::Component& button)
{
    const auto at = driver.centreOf(button);
    driver.moveTo(at);
    editor_testing::pumpFor(juce::RelativeTime::milliseconds(100));
    driver.click(at);
}

// Clicks `button` of the shown import dialog; whether the dialog then closed. The driver goes with it.
bool clickToClose(ImportStage& stage, std::unique_ptr<editor_testing::WindowDriver>& driver, juce::Component& button)
{
    clickOn(*driver, button);
    // The button is destroyed with its dialog, so callers must not use it, or other parts of the
    // dialog, afterwards.
    const bool closed =
        editor_testing::pumpUntil([&] { return stage.main().getImportDialog() == nullptr; }, "the dialog to close");
    // Released even when the dialog failed to close, so a caller that continues has to make a new
    // driver.
    driver.reset();
    return closed;
}

// `body` once per theme ("dark", then "light"), each on a new stage opened in it.
void inEachTheme(const std::function<void(ImportStage&, const char* theme)>& body)
{
    for (const int colorMode : {0, 1})
    {
        const char* theme = colorMode == 0 ? "dark" : "light";
        SCOPED_TRACE(theme);
        ImportStage stage;
        // The constructor has already opened the stage with the default setting. It is closed and
        // opened again so that the window is built with the colour mode set in between.
        stage.close();
        stage.config->setColorMode(colorMode);
        stage.open();
        stage.waitForSongTracks();
        // Touched again, as the stage's first project was: imports add beside its tracks.
        stage.c().SetVolume(1, -1.0);
        // An ASSERT that fails inside `body` leaves only that call, so the other theme is still
        // tested.
        body(stage, theme);
    }
}

// Null both when no dialog is open and when the open one holds something else, such as the MIDI
// settings.
MusicalSymbolMergeComponent* shownMerge(ImportStage& stage)
{
    auto* window = stage.main().getImportDialog();
    return window != nullptr ? dynamic_cast<MusicalSymbolMergeComponent*>(window->getContentComponent()) : nullptr;
}

} // namespace

TEST(ImportZqx, DisagreeingMarksAreChosenInTheMergeDialogByClicksInBothThemes)
{
    inEachTheme(
        [](ImportStage& stage, const char* theme)
        {
            const auto path = disagreeingProject(stage).getFullPathName();
            const auto before = stage.snapshot();
            const int tracks = stage.tracks();

            // Cancel: nothing imported.
            stage.dialogs.replyToNextMessageBox(1);
            stage.main().ImportSynthesisDataFile(path);
            auto* merge = shownMerge(stage);
            ASSERT_NE(merge, nullptr);
            EXPECT_EQ(stage.main().getImportDialog()->getName(), "Musical Symbol Merge Setting");
            // Three toggles for four units: the audio unit has no marks to offer, so toggle 2 is
            // the third song unit.
            ASSERT_EQ(merge->getNumToggles(), 3);
            EXPECT_EQ(merge->getToggle(2).getButtonText(), "third");
            auto driver = driveImportDialog(stage);
            // Pressing Cancel ends the import as a whole, even though the question before it was
            // answered Yes.
            ASSERT_TRUE(clickToClose(stage, driver, merge->getCancelButton()));
            editor_testing::pumpFor(juce::RelativeTime::milliseconds(100));
            EXPECT_EQ(stage.snapshot(), before);

            // OK with the third ticked: every unit comes in, with the third song unit's marks.
            stage.dialogs.replyToNextMessageBox(1);
            stage.main().ImportSynthesisDataFile(path);
            // Fetched again, because the earlier component was destroyed with the first dialog.
            merge = shownMerge(stage);
            ASSERT_NE(merge, nullptr);
            driver = driveImportDialog(stage);
            clickOn(*driver, merge->getToggle(2));
            EXPECT_TRUE(merge->getToggle(2).getToggleState());
            EXPECT_TRUE(editor_testing::saveScreenshot(driver->snapshot(), theme).existsAsFile());
            ASSERT_TRUE(clickToClose(stage, driver, merge->getOkButton()));
            // One audio and three song units. The toggle decides only whose marks are used, not
            // which units come in.
            ASSERT_EQ(stage.tracks(), tracks + 4);
            stage.waitForSongTracks();
            EXPECT_EQ(stage.tempo(), 100.0);
            EXPECT_EQ(static_cast<int>(stage.c().GetKeyTrack().GetEvent(0)["Fifths"]), 3);
            EXPECT_EQ(stage.c().GetUndoManager().getUndoDescription(), "Import");
        });
}

TEST(ImportMIDI, TheSettingsDialogIsAnsweredByClicksInBothThemes)
{
    inEachTheme(
        [](ImportStage& stage, const char* theme)
        {
            const int tracks = stage.tracks();
            const auto path = score_files::writeMidi(stage.file("two.mid"), score_files::twoTrackSong(), 1);
            stage.main().ImportMIDIFile(path.getFullPathName());
            auto* settings = stage.main().getMidiImportSetting();
            ASSERT_NE(settings, nullptr);
            ASSERT_EQ(settings->getNumTrackButtons(), 2);
            auto driver = driveImportDialog(stage);
            // Clicks only the tracks not yet ticked, since a click on a ticked one would untick
            // it. This holds whatever the dialog preselects.
            for (int k = 0; k < 2; ++k)
                if (!settings->getTrackButton(k).getToggleState())
                    clickOn(*driver, settings->getTrackButton(k));
            ASSERT_TRUE(settings->getImportButton().isEnabled());
            EXPECT_TRUE(editor_testing::saveScreenshot(driver->snapshot(), theme).existsAsFile());
            ASSERT_TRUE(clickToClose(stage, driver, settings->getImportButton()));
            EXPECT_EQ(stage.tracks(), tracks + 2);
            stage.waitForNotes(tracks, 2);
            stage.waitForNotes(tracks + 1, 2);
            EXPECT_EQ(stage.c().GetUndoManager().getUndoDescription(), "Load MIDI");
        });
}

TEST(ImportMusicXML, TheSongsScoreIsSungNoteByNoteWithTheDefaultVoice)
{
    ImportStage stage;
    // The checkout's own song, four folders above this test's data folder.
    const auto song = juce::File(VOXTREL_TEST_DATA_DIR).getChildFile("../../../../resources/songs/sakura.musicxml");
    ASSERT_TRUE(song.existsAsFile());
    // Yes, so that the project takes the song's own tempo, which the note times further down
    // depend on.
    stage.dialogs.replyToNextMessageBox(1);
    stage.main().ImportMusicXMLFile(song.getFullPathName());
    ASSERT_EQ(stage.tracks(), 3);
    EXPECT_EQ(stage.c().GetTrackRecords()[2].name, "sakura");
    // Any number above 0 will do, as the song's note count is not fixed here. notes() gives -1
    // until the track exists.
    editor_testing::pumpUntil([&] { return stage.notes(2) > 0; }, "the score", juce::RelativeTime::seconds(120));
    stage.waitForSongTracks();

    // Pulled offline, block by block, as the export pulls it.
    Singer& singer = *stage.c().GetSingerProcessor(2)->GetSinger();
    // Brings the engine up to date with the score before any samples are pulled.
    ASSERT_TRUE(singer.SetScoreToHVSinger());
    singer.SetRealtime(false);
    constexpr double rate = 48000.0;
    std::vector<double> sung, block;
    const auto length = static_cast<std::int64_t>(singer.GetLengthInSamples());
    ASSERT_GT(length, 0);
    // Asks for blocks of 4800 samples, a tenth of a second at this rate. The last may reach past
    // the end: a length of 10000 takes three blocks, the last starting at 9600.
    for (std::int64_t at = 0; at < length; at += 4800)
    {
        ASSERT_TRUE(singer.GetSamples(at, 4800, rate, false, block));
        sung.insert(sung.end(), block.begin(), block.end());
    }
    const auto wav = stage.file("sakura.wav");
    ASSERT_TRUE(document_testing::WriteMonoWav16(wav.getFullPathName().toStdString(), document_testing::ToPcm16(sung),
                                                 static_cast<std::uint32_t>(rate)));
    // The unit is MIDI note numbers, so the estimates can be compared directly with the score and
    // a difference of 1 is a semitone.
    const auto pitch = hvsinger2::test::TrackPitch(wav.getFullPathName().toStdString(), {"-p", "yinfft", "-u", "midi"});

    const NoteTrack& notes = singer.GetScore().GetNoteTrack();
    const TempoTrack& tempo = singer.GetScore().GetTempoTrack();
    // Keeps the loop below from passing without having checked anything.
    ASSERT_GT(notes.GetNumEvents(), 10);
    for (int k = 0; k < notes.GetNumEvents(); ++k)
    {
        const auto note = notes.GetEvent(k);
        const int clock = EventTrack::ClockOf(note);
        const int duration = static_cast<int>(note["Duration"]);
        // Listens only to the middle half of each note, away from the transitions at its ends. A
        // note at 3840 of length 960 is judged from clock 4080 to 4560.
        const double begin = tempo.ClockToSeconds(Clock{clock + duration / 4}).value;
        const double end = tempo.ClockToSeconds(Clock{clock + duration * 3 / 4}).value;
        std::vector<double> heard;
        // Estimates of 0 mean that no pitch was found and are left out, so they cannot pull the
        // median down.
        for (const auto& estimate : pitch)
            if (estimate.seconds >= begin && estimate.seconds < end && estimate.pitch > 0.0)
                heard.push_back(estimate.pitch);
        ASSERT_FALSE(heard.empty()) << "note " << k << " at " << clock;
        std::sort(heard.begin(), heard.end());
        // The median rather than the mean, so that a few stray estimates, such as octave errors,
        // do not decide the result.
        const double median = heard[heard.size() / 2];
        // The heard pitch is expected 12 semitones above the score's note number, to within half a
        // semitone: a note numbered 60 must be heard between 71.5 and 72.5.
        EXPECT_NEAR(median, GetNoteNumber(note) + 12, 0.5) << "note " << k << " at " << clock;
    }
}

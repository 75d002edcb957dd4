// Files dropped on a song track's editor through the window's peer, over a processor singing with the
// default voice: the kind by extension (any case), the messages and which of them are translated, the
// MIDI, ZQX, MusicXML and track-file loads with their dialogs and questions, and an editor closed while
// its dialog is open.
#include "standalone/songtrackview/SingerEditor.h"

#include "document/EventTrees.h"
#include "document/testing/WrapperTestSupport.h"
#include "editor/settings/Config.h"
#include "editor/testing/FakeDialogService.h"
#include "editor/testing/PanelStage.h"
#include "editor/testing/PrefixTranslation.h"
#include "editor/testing/PropertySong.h"
#include "editor/testing/Pump.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "editor/widgets/CommandTable.h"
#include "services/catalogue/VoiceCatalog.h"
#include "standalone/songtrack/SingerProcessor.h"
#include "standalone/testing/ScoreFiles.h"
#include "standalone/testing/gui/SingerTrackStage.h"
#include "standalone/testing/gui/SongDrops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sys/stat.h>

namespace
{

using editor_testing::pumpFor;
using editor_testing::pumpUntil;
using editor_testing::saveScreenshot;
using editor_testing::WindowDriver;
using Msg = std::pair<int, juce::String>;

// One song track with the default voice, its editor open in a window inside a status-bar stand-in.
struct DropTrack : SingerTrackStage
{
    explicit DropTrack(bool dark = true) : SingerTrackStage(dark, 4)
    {
        // The test files go under the stage's own folder root. The directory has to exist before a
        // test writes its first score into it.
        files = folders.root.getChildFile("drops");
        files.createDirectory();
        openEditor();
    }
    // The editor goes before the processor it was created by. Resetting the processor here, rather
    // than leaving it to the base class, destroys it while the host, the dialog service and the
    // other members below still exist.
    ~DropTrack()
    {
        closeEditor();
        processor.reset();
    }
    // A void helper because ASSERT_NE returns from the enclosing function, which a constructor
    // cannot do with a fatal gtest assertion. A failure here therefore ends this helper and not
    // the test that built the track.
    void openEditor()
    {
        editor.reset(dynamic_cast<SingerEditor*>(processor->createEditorIfNeeded()));
        ASSERT_NE(editor, nullptr);
        // The host takes the editor's size before the editor is added, so the whole editor lies
        // inside the window. The driver is then built over the host, which makes drags travel
        // through that window to the editor.
        host.setSize(editor->getWidth(), editor->getHeight());
        host.addAndMakeVisible(*editor);
        driver = std::make_unique<WindowDriver>(host);
        editor_testing::waitForSplash(*driver);
    }
    // The driver goes first, as it was built over the window that shows the editor. The processor
    // then forgets its active editor before the deletion, as JUCE requires. The null check lets a
    // test close the editor early and the destructor call this again.
    void closeEditor()
    {
        driver.reset();
        if (editor != nullptr)
        {
            processor->editorBeingDeleted(editor.get());
            editor.reset();
        }
    }
    // Valid only between openEditor and closeEditor, since it dereferences the editor. The same
    // holds for drop and closeDialogWith, which go through it.
    SingerPanelController& controller() { return editor->getPanelController(); }
    juce::File file(const juce::String& name) const { return files.getChildFile(name); }
    // Drags `paths` over the main panel and drops them there; whether the editor took the drag.
    bool drop(const juce::StringArray& paths) { return song_drops::drop(*driver, controller().getMainPanel(), paths); }
    // The song's tempo, time-signature and key marks.
    juce::String marks() { return song_drops::marks(singer().GetScore()); }
    // The failures reported (a load into the first bar also gives its notice).
    std::vector<Msg> failures() const
    {
        std::vector<Msg> found;
        for (const auto& m : host.messages)
            if (m.first == 1)
                found.push_back(m);
        return found;
    }
    // One name for each undo step, the newest first, as juce::UndoManager lists them. An empty
    // list shows that nothing was loaded as an undoable change, and a size of 1 that a whole load
    // can be undone at once.
    juce::StringArray history() const
    {
        juce::StringArray names;
        for (int i = 0; i < undo.getUndoDescriptions().size(); ++i)
            names.add(undo.getUndoDescriptions()[i]);
        return names;
    }
    void closeDialogWith(int result)
    {
        // Passes a way to look the dialog up rather than a pointer to it, because the window is
        // destroyed as it closes.
        song_drops::closeDialogWith([this] { return controller().getOpenDialog(); }, result);
    }

    // Declared before the editor so that it would also be destroyed after it: the editor is a
    // child component of the host.
    editor_testing::StatusHost host;
    std::unique_ptr<SingerEditor> editor;
    std::unique_ptr<WindowDriver> driver;
    // Stands in for message boxes: messageBoxes records what was asked, and replyToNextMessageBox
    // must be called before the action that asks, since the answer has to be waiting when the box
    // comes up.
    editor_testing::FakeDialogService dialogs;
    juce::File files;
};

// Each case checks the same decision at three points: whether the controller shows interest,
// whether the window's drag is taken, and what opens after the drop. Interest and drop have to
// agree.
TEST(SingerPanelControllerDrop, TheKindComesFromTheExtensionInAnyCase)
{
    DropTrack track;
    auto& c = track.controller();
    const auto midi = score_files::twoTrackSong();
    score_files::writeMidi(track.file("song.MID"), midi);
    score_files::writeMidi(track.file("song.mid"), midi);
    // The last extension decides: this name contains ".zqx" but ends in ".bak", so it is refused.
    score_files::writeZqx(track.file("song.zqx.bak"), {true});
    // A directory with a MIDI name, holding a real MIDI file without an extension. The path
    // contains ".mid" but the file's own name does not, so a search through the whole path would
    // wrongly accept it.
    track.file("take.mid").createDirectory();
    score_files::writeMidi(track.file("take.mid").getChildFile("song"), midi);
    score_files::writeMusicXml(track.file("song.musicxml"));
    score_files::writeMusicXml(track.file("song.xml"));

    enum Opens
    {
        nothing,
        midiDialog,
        musicXmlQuestion
    };
    const struct
    {
        juce::StringArray paths;
        bool interested;
        Opens opens;
    } cases[]{
        {{track.file("song.MID").getFullPathName()}, true, midiDialog},
        {{track.file("song.mid").getFullPathName()}, true, midiDialog},
        {{track.file("song.zqx.bak").getFullPathName()}, false, nothing},
        {{track.file("take.mid").getChildFile("song").getFullPathName()}, false, nothing},
        {{track.file("song.musicxml").getFullPathName()}, true, musicXmlQuestion},
        {{track.file("song.xml").getFullPathName()}, true, musicXmlQuestion},
        // Only the first of three counts.
        {{track.file("song.xml").getFullPathName(), track.file("song.mid").getFullPathName(),
          track.file("song.MID").getFullPathName()},
         true,
         musicXmlQuestion},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.paths.joinIntoString(" "));
        track.dialogs.messageBoxes.clear();
        // Answer 0 declines the load, which is why the undo history is still empty after all the
        // cases.
        if (k.opens == musicXmlQuestion)
            track.dialogs.replyToNextMessageBox(0);
        EXPECT_EQ(c.isInterestedInFileDrag(k.paths), k.interested);
        EXPECT_EQ(track.drop(k.paths), k.interested);
        EXPECT_EQ(c.getOpenDialog() != nullptr, k.opens == midiDialog);
        // Fatal on a wrong count, because the checks below index the first box.
        ASSERT_EQ(track.dialogs.messageBoxes.size(), k.opens == musicXmlQuestion ? 1u : 0u);
        if (k.opens == musicXmlQuestion)
        {
            EXPECT_EQ(track.dialogs.messageBoxes[0].getTitle(), "Load MusicXML");
            EXPECT_EQ(track.dialogs.messageBoxes[0].getMessage(), "Load tempo, time signature, and key signature?");
            EXPECT_EQ(track.dialogs.messageBoxes[0].getNumButtons(), 3);
        }
        if (k.opens == midiDialog)
        {
            EXPECT_EQ(c.getOpenDialog()->getName(), "MIDI Import Setting");
            // Ends the dialog without importing, so the next case starts with none open.
            track.closeDialogWith(0);
        }
    }
    // An empty drag is refused rather than read for a first path.
    EXPECT_FALSE(c.isInterestedInFileDrag({}));
    EXPECT_TRUE(track.history().isEmpty());
    // Refused files and declined loads put nothing in the status bar either.
    EXPECT_TRUE(track.host.messages.empty());
}

TEST(SingerPanelControllerDrop, MessagesAreTranslatedOnlyWhereTheEditorTranslatesThem)
{
    DropTrack track;
    auto& c = track.controller();
    const juce::StringArray keys{"Failed to read ZQX file.", "No singer track in ZQX file.",
                                 "Invalid midi file format.", "Failed to Load MIDI.", "Failed to open MIDI file."};
    // All five messages get a translation, including those the editor shows untranslated. A plain
    // text in the expected lists below therefore shows that the message was not passed through
    // translation, and not that a translation was lacking.
    editor_testing::ScopedPrefixTranslation translation(keys);
    using T = editor_testing::ScopedPrefixTranslation;

    score_files::writeZqx(track.file("audio.zqx"), {false, false});
    {
        score_files::writeZqx(track.file("whole.zqx"), {true});
        // Half of a readable project is broken as a document, which gives the read failure. The
        // "zqxt" ending also shows that this second extension is taken as the same kind.
        const auto whole = track.file("whole.zqx").loadFileAsString();
        track.file("cut.zqxt").replaceWithText(whole.substring(0, whole.length() / 2));
    }
    score_files::writeMidi(track.file("type2.mid"), score_files::twoTrackSong(), 2);
    track.file("text.mid").replaceWithText("not a MIDI file\n");
    const auto fifo = track.file("pipe.mid");
    // A named pipe has the right extension and exists, but a plain open for reading would block
    // until a writer came. The load has to turn it away before opening it, or this test would
    // hang.
    ASSERT_EQ(mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);

    const struct
    {
        juce::String name;
        std::vector<Msg> expected;
    } cases[]{
        {"audio.zqx", {{1, T::translated("No singer track in ZQX file.")}}},
        {"cut.zqxt", {{1, T::translated("Failed to read ZQX file.")}}},
        {"type2.mid", {{1, "Invalid midi file format."}}},
        {"text.mid", {{1, "Invalid midi file format."}}},
        // Not a regular file: ignored like a missing one.
        {"pipe.mid", {}},
        {"missing.mid", {}},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        // Cleared for each case so that the comparison covers everything the drop reported, extra
        // messages included.
        track.host.messages.clear();
        track.drop({track.file(k.name).getFullPathName()});
        EXPECT_EQ(track.host.messages, k.expected);
        EXPECT_EQ(c.getOpenDialog(), nullptr);
    }
    // Called directly: the no-track file is refused.
    EXPECT_FALSE(c.openMidiFile(track.file("text.mid").getFullPathName()));
    // The same pipe that a drop ignored silently is reported when the controller is called
    // directly, so the quiet check belongs to the drop and the message to openMidiFile.
    EXPECT_FALSE(c.openMidiFile(fifo.getFullPathName()));
    EXPECT_EQ(track.host.messages.back(), Msg(1, "Failed to open MIDI file."));

    // The ZQX dialog coming back with an audio unit or past the units does nothing.
    score_files::writeZqx(track.file("mixed.zqx"), {true, false});
    // Cleared here and compared as a whole at the end of the test, so the one message expected
    // there also proves that the ZQX results below reported nothing.
    track.host.messages.clear();
    ASSERT_TRUE(c.openZqxFile(track.file("mixed.zqx").getFullPathName()));
    EXPECT_EQ(c.getOpenDialog()->getName(), "ZQX Import Setting");
    track.closeDialogWith(0);
    // Results count the units from 1, with 0 for a closed dialog. This file has a song unit and
    // then an audio unit: 2 names the audio unit, 3 is past the last one, and 0 and -1 name none.
    for (int result : {2, 3, 0, -1})
        c.zqxImportDialogClosed(result);

    // A track whose voice has gone refuses the MIDI track.
    score_files::writeMidi(track.file("song.mid"), score_files::twoTrackSong());
    ASSERT_TRUE(c.openMidiFile(track.file("song.mid").getFullPathName()));
    // The voice goes after the dialog has opened, so the refusal has to come when the import is
    // carried out and not when the file is read.
    track.singer().ResetVoiceState();
    track.closeDialogWith(1);
    EXPECT_EQ(track.host.messages, (std::vector<Msg>{{1, "Failed to Load MIDI."}}));
    EXPECT_TRUE(track.history().isEmpty());
}

TEST(SingerPanelControllerDrop, MidiLoadsTheChosenTrackOnTheFortyClockGridAsOneStep)
{
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        DropTrack track(dark);
        auto& c = track.controller();
        // Config is a singleton that outlives the track, and the import below writes the unticked
        // box back to it. Without setting it again, the light pass would start with the box
        // already unticked.
        Config::getInstance().setNeedToQuantize(true);
        score_files::writeMidi(track.file("song.mid"), score_files::twoTrackSong());
        ASSERT_TRUE(track.drop({track.file("song.mid").getFullPathName()}));
        auto* window = c.getOpenDialog();
        ASSERT_NE(window, nullptr);
        auto* content = track.controller().getImportDialogs().getMidiContent();
        ASSERT_NE(content, nullptr);
        // The dialog is a desktop window of its own, which the track's driver over the host does
        // not cover.
        auto dialog = WindowDriver::forDesktopWindow(*window);
        editor_testing::waitForSplash(*dialog);
        saveScreenshot(dialog->snapshot(), dark ? "midi-dark" : "midi-light");
        dialog->click(dialog->centreOf(content->getTrackButton(0)));
        // The click takes effect through the message loop, so the state is waited for before the
        // next step depends on it.
        ASSERT_TRUE(pumpUntil([&] { return content->getTrackButton(0).getToggleState(); }, "the first track chosen"));
        ASSERT_TRUE(content->getAutoQuantizeBox().getToggleState());
        dialog->click(dialog->centreOf(content->getAutoQuantizeBox()));
        ASSERT_TRUE(
            pumpUntil([&] { return !content->getAutoQuantizeBox().getToggleState(); }, "the quantize box unticked"));
        // The window may already be deleted when the condition is next tested, which a raw pointer
        // could not show. Deleted and no longer modal both count as ended.
        const juce::Component::SafePointer<juce::DialogWindow> shown(window);
        dialog->click(dialog->centreOf(content->getImportButton()));
        ASSERT_TRUE(pumpUntil([&] { return shown == nullptr || !shown->isCurrentlyModal(); },
                              "the dialog ended by its import button"));
        // The driver was built on the dialog's window, so it is released before waiting for that
        // window to go.
        dialog.reset();
        ASSERT_TRUE(pumpUntil([&] { return c.getOpenDialog() == nullptr; }, "the dialog to close"));

        // The import stores the box's state as the new setting.
        EXPECT_FALSE(Config::getInstance().getNeedToQuantize());
        // Notes, tempo and time signature arrive together under this one step.
        EXPECT_EQ(track.history(), juce::StringArray{"Load MIDI"});
        const auto& notes = track.singer().GetScore().GetNoteTrack();
        ASSERT_EQ(notes.GetNumEvents(), 2);
        // 280 clocks are 7 steps of 40, so the notes lie on the forty-clock grid even with the
        // auto-quantize box unticked.
        EXPECT_EQ(EventTrack::ClockOf(notes.GetEvent(1)) - EventTrack::ClockOf(notes.GetEvent(0)), 280);
        // Starts at a value that cannot pass, so a lookup that leaves it alone fails the check.
        double bpm = 0.0;
        track.singer().GetScore().GetTempoTrack().GetTempo(0, bpm);
        EXPECT_NEAR(bpm, 100.0, 1e-9);
        int beats = 0, beatType = 0;
        track.singer().GetScore().GetTimeSignatureTrack().GetTimeSignature(0, beats, beatType);
        EXPECT_EQ(std::make_pair(beats, beatType), std::make_pair(3, 4));
        EXPECT_TRUE(track.failures().empty());
    }
}

TEST(SingerPanelControllerDrop, ZqxSongUnitLoadsAsOneStepAndAnUntickedTempoBoxKeepsTheTempo)
{
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        DropTrack track(dark);
        auto& c = track.controller();
        // An audio unit first and the song unit second, so the import has to find the song unit
        // behind it.
        score_files::writeZqx(track.file("song.zqx"), {false, true});
        const auto marks = track.marks();
        ASSERT_TRUE(track.drop({track.file("song.zqx").getFullPathName()}));
        auto* content = c.getImportDialogs().getZqxContent();
        ASSERT_NE(content, nullptr);
        auto dialog = WindowDriver::forDesktopWindow(*c.getOpenDialog());
        editor_testing::waitForSplash(*dialog);
        saveScreenshot(dialog->snapshot(), dark ? "zqx-dark" : "zqx-light");
        ASSERT_TRUE(content->getTempoBox().getToggleState());
        dialog->click(dialog->centreOf(content->getTempoBox()));
        ASSERT_TRUE(pumpUntil([&] { return !content->getTempoBox().getToggleState(); }, "the tempo box unticked"));
        // A click on a disabled button does nothing, so the button has to be enabled first.
        ASSERT_TRUE(pumpUntil([&] { return content->getImportButton().isEnabled(); }, "the import button"));
        const juce::Component::SafePointer<juce::DialogWindow> window(c.getOpenDialog());
        dialog->click(dialog->centreOf(content->getImportButton()));
        ASSERT_TRUE(pumpUntil([&] { return window == nullptr || !window->isCurrentlyModal(); },
                              "the dialog ended by its import button"));
        dialog.reset();
        ASSERT_TRUE(pumpUntil([&] { return c.getOpenDialog() == nullptr; }, "the dialog to close"));
        EXPECT_EQ(track.history(), juce::StringArray{"Load ZQX File"});
        EXPECT_EQ(track.singer().GetScore().GetNoteTrack().GetNumEvents(), 4);
        EXPECT_EQ(track.marks(), marks);

        // Ticked, the project's 150 BPM comes along.
        ASSERT_TRUE(c.openZqxFile(track.file("song.zqx").getFullPathName()));
        // 2 is the second unit, the song unit of this file. The dialog was opened afresh, so the
        // unticked box of the first import does not carry over.
        track.closeDialogWith(2);
        double bpm = 0.0;
        track.singer().GetScore().GetTempoTrack().GetTempo(0, bpm);
        EXPECT_NEAR(bpm, 150.0, 1e-9);
        EXPECT_TRUE(track.failures().empty());
    }
}

TEST(SingerPanelControllerDrop, MusicXmlAnswersTakeKeepOrLeaveTheMarks)
{
    DropTrack track;
    score_files::writeMusicXml(track.file("song.musicxml"));
    const auto marks = track.marks();
    const struct
    {
        int answer;
        bool loads, marksChange;
    } cases[]{{0, false, false}, {2, true, false}, {1, true, true}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.answer);
        // Forgets the earlier steps without undoing them, so the count below belongs to this case
        // alone.
        track.undo.clearUndoHistory();
        track.dialogs.replyToNextMessageBox(k.answer);
        track.drop({track.file("song.musicxml").getFullPathName()});
        EXPECT_EQ(track.history().size(), k.loads ? 1 : 0);
        EXPECT_EQ(track.singer().GetScore().GetNoteTrack().GetNumEvents(), k.loads ? 3 : 4);
        EXPECT_EQ(track.marks() != marks, k.marksChange);
    }
    EXPECT_TRUE(track.failures().empty());
}

TEST(SingerPanelControllerDrop, TrackFilesAskTellOfAReplacedVoiceAndRandomBytesAskNothing)
{
    DropTrack track;
    juce::MemoryBlock state;
    // The track files are made from the processor's own saved state, so the plain one names a
    // voice that is installed.
    track.processor->getStateInformation(state);
    auto tree = juce::ValueTree::readFromData(state.getData(), state.getSize());
    ASSERT_TRUE(tree.hasType("StateInformation"));
    score_files::writeTree(track.file("installed.hvsprj"), tree);
    // A deep copy: assigning a juce::ValueTree would share the node, and the change below would
    // reach the first tree too.
    auto missing = tree.createCopy();
    missing.getChildWithName("VoiceInformation").setProperty("VoiceVersion", "99.0.0", nullptr);
    score_files::writeTree(track.file("missing.hvsprj"), missing);
    // Two ways of being no track file: bytes that are not a tree at all, and a readable tree of
    // another type.
    score_files::writeBytes(track.file("noise.hvsprj"), score_files::randomBytes(20));
    score_files::writeTree(track.file("other.hvsprj"), juce::ValueTree("HVSolution"));

    const struct
    {
        const char* name;
        int answer; // -1: no question
        int steps;
        bool notice;
    } cases[]{{"installed.hvsprj", 2, 1, false},
              {"missing.hvsprj", 1, 1, true},
              {"installed.hvsprj", 0, 0, false},
              {"noise.hvsprj", -1, 0, false},
              {"other.hvsprj", -1, 0, false}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        track.undo.clearUndoHistory();
        track.dialogs.messageBoxes.clear();
        if (k.answer >= 0)
            track.dialogs.replyToNextMessageBox(k.answer);
        // A second reply for the notice, queued behind the answer to the load question because the
        // boxes come up in that order.
        if (k.notice)
            track.dialogs.replyToNextMessageBox(0);
        const auto before = track.singer().GetScore().GetNoteTrack().GetTree().toXmlString();
        // The result tells that the file was readable and the question was asked, not that it was
        // loaded: the case answered with 0 returns true and adds no undo step.
        EXPECT_EQ(track.controller().loadProjectFile(track.file(k.name).getFullPathName()), k.answer >= 0);
        EXPECT_EQ(track.history().size(), k.steps);
        // For "missing.hvsprj" this is 1 + 1 = 2: the question, then the notice about the replaced
        // voice.
        ASSERT_EQ(track.dialogs.messageBoxes.size(), (k.answer >= 0 ? 1u : 0u) + (k.notice ? 1u : 0u));
        if (k.answer >= 0)
        {
            EXPECT_EQ(track.dialogs.messageBoxes[0].getTitle(), "Load hvsprj");
        }
        if (k.notice)
        {
            EXPECT_EQ(track.dialogs.messageBoxes[1].getTitle(), "Voxtrel");
            EXPECT_EQ(track.dialogs.messageBoxes[1].getMessage(),
                      "The following tracks are assigned different voice libraries because the voice libraries do "
                      "not exist in the current environment.");
        }
        if (k.steps == 0)
        {
            EXPECT_EQ(track.singer().GetScore().GetNoteTrack().GetTree().toXmlString(), before);
        }
    }
    const auto lines = track.log.Lines();
    // One line each for the noise and for the tree of another type. These failures go to the log,
    // and the status bar stays empty.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Problem : Failed to read hvsprj file."), 2);
    EXPECT_TRUE(track.host.messages.empty());
}

TEST(SingerPanelControllerDrop, AnEditorClosedWithItsMidiDialogOpenLoadsNothing)
{
    DropTrack track;
    score_files::writeMidi(track.file("song.mid"), score_files::twoTrackSong());
    ASSERT_TRUE(track.drop({track.file("song.mid").getFullPathName()}));
    // Safe pointers, because the window and its button are to be destroyed while this test still
    // watches them.
    juce::Component::SafePointer<juce::DialogWindow> window(track.controller().getOpenDialog());
    ASSERT_NE(window, nullptr);
    juce::Component::SafePointer<juce::Button> import(
        &track.controller().getImportDialogs().getMidiContent()->getImportButton());
    // The fixture's destructor closes again later, which does nothing once the editor is gone.
    track.closeEditor();
    // The window ends with 0 and goes, and its Import button with it.
    EXPECT_TRUE(pumpUntil([&] { return window == nullptr; }, "the dialog to go"));
    EXPECT_EQ(import, nullptr);
    // Gives a late callback from the closed dialog time to run before checking that it loaded
    // nothing.
    pumpFor(juce::RelativeTime::milliseconds(100));
    EXPECT_TRUE(track.history().isEmpty());
    EXPECT_EQ(track.singer().GetScore().GetNoteTrack().GetNumEvents(), 4);
}

} // namespace

// Files loaded into a song track from its lane, over a real controller singing with the default voice:
// dropped through the window's peer or chosen from "Load File", the kind by the exact extension, every
// message translated, the MIDI, ZQX, MusicXML and track-file loads through the track control, and a
// lane rebuilt while its dialog is open.
#include "TrackViewStage.h"

#include "document/EventTrees.h"
#include "document/testing/WrapperTestSupport.h"
#include "editor/settings/Config.h"
#include "editor/testing/FakeDialogService.h"
#include "editor/testing/PanelStage.h"
#include "editor/testing/PrefixTranslation.h"
#include "editor/testing/PropertySong.h"
#include "editor/testing/Pump.h"
#include "editor/testing/ScopedTheme.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "services/catalogue/VoiceCatalog.h"
#include "standalone/songtrack/SingerProcessor.h"
#include "standalone/testing/ScoreFiles.h"
#include "standalone/testing/gui/SongDrops.h"
#include "standalone/tracks/AudioController.h"
#include "standalone/trackview/PluginEventPanel.h"
#include "standalone/trackview/TrackPanel.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using editor_testing::pumpUntil;
using editor_testing::saveScreenshot;
using editor_testing::WindowDriver;
using Msg = std::pair<int, juce::String>;

// A controller with one song track singing with the default voice, its track panel in a window inside a
// status-bar stand-in.
struct LaneStage
{
    // The members below are all built before this body runs, so the fake dialog service already
    // exists while the controller and panel are set up. Each step needs the one before it: track,
    // voice, notes, panel, driver.
    explicit LaneStage(bool dark = true) : theme(dark)
    {
        files = folders.root.getChildFile("drops");
        files.createDirectory();
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions return from the
        // function and cannot be used in a constructor.
        EXPECT_TRUE(controller.AddTrack(TrackRecord::SongTrack, -1, {}));
        // The new track is taken to be the last one, so its index is the count minus one: with one
        // track, index 0.
        track = controller.GetNumTracks() - 1;
        // Polls for up to 60 seconds. The singer may be null at first, hence the null test in the
        // condition; the note loop below uses singer() without one and relies on this wait having
        // succeeded.
        EXPECT_TRUE(pumpUntil(
            [this]
            {
                const Singer* s = singer();
                return s != nullptr && s->IsReady() && !s->IsVoiceHashCheckRunning() && s->HasVoiceInformation();
            },
            "the default voice", juce::RelativeTime::seconds(60)));
        // Four notes start at 3840, 4800, 5760 and 6720. Tests compare against this count of four
        // to tell a replaced score from an untouched one. They are added with no undo manager, so
        // they leave no undo step.
        for (int k = 0; k < 4; ++k)
            singer()->GetScore().GetNoteTrack().AddEvent(
                CreateNoteTree(3840 + 960 * k, 960, "ら", 60, 0, 0, false, false, false, false), nullptr);
        // Drops whatever adding the track may have recorded, so that steps() counts from 0 and
        // every later step belongs to a load.
        controller.GetUndoManager().clearUndoHistory();
        panel = std::make_unique<TrackPanel>(controller, controller, &commands, std::vector<SpeakerInformation_V2>{},
                                             nullptr);
        host.setSize(1280, 600);
        panel->setBounds(host.getLocalBounds());
        host.addAndMakeVisible(*panel);
        // Has the panel build its lanes for the controller's tracks; lane() depends on this having
        // run.
        panel->refreshTracks(true);
        driver = std::make_unique<WindowDriver>(host);
        editor_testing::waitForSplash(*driver);
    }
    // The body runs while all members are alive, so posted work can still reach the controller,
    // the panel and the dialog service.
    ~LaneStage()
    {
        // A dialog's or drag image's fade ends, and what the last step posted runs, before the window goes.
        pumpUntil([] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }, "the fades to end");
        editor_testing::pumpPosted();
        // The driver works on the host and is released first. The panel is then detached before it
        // is destroyed, and the controller it refers to outlives it as a member.
        driver.reset();
        host.removeAllChildren();
        panel.reset();
    }
    // Looks the singer up on each call instead of keeping a pointer, and gives null when the track
    // has no singer processor.
    Singer* singer() const
    {
        auto* processor = controller.GetSingerProcessor(track);
        return processor != nullptr ? processor->GetSinger() : nullptr;
    }
    // Fetched anew on each call because refreshTracks(true) replaces the lane; a reference held
    // across a rebuild would dangle. The track must have a PluginEventPanel lane, since the cast
    // result is dereferenced directly.
    PluginEventPanel& lane()
    {
        return *dynamic_cast<PluginEventPanel*>(panel->getEventArea().getContent().getLane(track));
    }
    juce::File file(const juce::String& name) const { return files.getChildFile(name); }
    juce::Point<float> laneCentre() { return driver->centreOf(lane()); }
    bool drop(const juce::StringArray& paths) { return song_drops::drop(*driver, lane(), paths); }
    juce::String marks() const { return song_drops::marks(singer()->GetScore()); }
    // Counts the transactions that can be undone now: 0 after construction, and one more for each
    // load that changes the score.
    int steps() { return controller.GetUndoManager().getUndoDescriptions().size(); }
    // Null when no import dialog is open, which is how the tests tell both that one appeared and
    // that it has closed.
    juce::DialogWindow* dialog() { return lane().getImportDialogs().getOpenDialog(); }
    // Passes a way to look the dialog up rather than a pointer, so the helper can ask again after
    // the window is gone. In these tests 0 cancels and 1 accepts.
    void closeDialogWith(int result)
    {
        song_drops::closeDialogWith([this] { return dialog(); }, result);
    }

    // Members are built from top to bottom and destroyed in reverse. The controller takes the
    // addresses of the commands, log pointer and catalogue and a reference to the devices, so
    // those four must stay above it, and the panel must stay below it.
    editor_testing::ScopedTheme theme;
    DefaultVoiceFolders folders;
    BreadcrumbLog log;
    VoiceCatalog catalog{InstalledVoicesFolder()};
    juce::AudioDeviceManager devices;
    juce::ApplicationCommandManager commands;
    AudioController controller{devices, &commands, &log.pointer, &catalog, nullptr, nullptr};
    int track = 0;
    juce::File files;
    editor_testing::StatusHost host;
    std::unique_ptr<TrackPanel> panel;
    std::unique_ptr<WindowDriver> driver;
    editor_testing::FakeDialogService dialogs;
};

TEST(SongLaneLoad, TheKindComesFromTheExactExtension)
{
    LaneStage stage;
    const auto midi = score_files::twoTrackSong();
    // Both spellings get the same contents, so only the case of the extension can explain a
    // different outcome. Where the file system ignores case, the two names mean one file and the
    // second write changes nothing.
    score_files::writeMidi(stage.file("song.MID"), midi);
    score_files::writeMidi(stage.file("song.mid"), midi);
    score_files::writeZqx(stage.file("song.zqx.bak"), {true});
    // A folder whose name ends in .mid holds a file with no extension, so the path contains ".mid"
    // although the file itself has no kind.
    stage.file("take.mid").createDirectory();
    score_files::writeMidi(stage.file("take.mid").getChildFile("song"), midi);
    score_files::writeMusicXml(stage.file("song.musicxml"));
    score_files::writeMusicXml(stage.file("song.xml"));

    enum Opens
    {
        nothing,
        midiDialog,
        question
    };
    const struct
    {
        // The last case drops three loadable files at once: the MIDI dialog opens and no MusicXML
        // question is asked, so one drop starts one load.
        juce::StringArray paths;
        Opens opens;
    } cases[]{
        {{stage.file("song.MID").getFullPathName()}, nothing},
        {{stage.file("song.mid").getFullPathName()}, midiDialog},
        {{stage.file("song.zqx.bak").getFullPathName()}, nothing},
        {{stage.file("take.mid").getChildFile("song").getFullPathName()}, nothing},
        {{stage.file("song.musicxml").getFullPathName()}, question},
        {{stage.file("song.xml").getFullPathName()}, question},
        {{stage.file("song.mid").getFullPathName(), stage.file("song.xml").getFullPathName(),
          stage.file("song.musicxml").getFullPathName()},
         midiDialog},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.paths.joinIntoString(" "));
        stage.dialogs.messageBoxes.clear();
        // The answer has to be queued before the drop, because the drop is what raises the box.
        // Answer 0 loads nothing, as the step count after the loop confirms.
        if (k.opens == question)
            stage.dialogs.replyToNextMessageBox(0);
        EXPECT_EQ(stage.lane().isInterestedInFileDrag(k.paths), k.opens != nothing);
        stage.drop(k.paths);
        // The hover state must be cleared after a refused drop as well as an accepted one, or the
        // outline would stay on the lane.
        EXPECT_FALSE(stage.lane().isFileHovering());
        EXPECT_EQ(stage.dialogs.messageBoxes.size(), k.opens == question ? 1u : 0u);
        if (k.opens == question)
        {
            EXPECT_EQ(stage.dialogs.messageBoxes[0].getTitle(), "Load MusicXML");
        }
        EXPECT_EQ(stage.dialog() != nullptr, k.opens == midiDialog);
        if (k.opens == midiDialog)
        {
            EXPECT_EQ(stage.dialog()->getName(), "MIDI Import Setting");
            // Cancelling leaves the score alone and lets the next case start with no dialog open.
            stage.closeDialogWith(0);
        }
    }
    EXPECT_FALSE(stage.lane().isInterestedInFileDrag({}));
    EXPECT_EQ(stage.steps(), 0);
    EXPECT_TRUE(stage.host.messages.empty());
}

TEST(SongLaneLoad, EveryMessageIsTranslated)
{
    LaneStage stage;
    using T = editor_testing::ScopedPrefixTranslation;
    // The listed texts get a recognisable translation while this object lives. A message shown
    // without going through translation would keep its plain text and fail the comparison.
    T translation({"Failed to read ZQX file.", "No singer track in ZQX file.", "Invalid midi file format.",
                   "Failed to Load MIDI."});
    score_files::writeZqx(stage.file("audio.zqx"), {false});
    score_files::writeZqx(stage.file("whole.zqx"), {true});
    const auto whole = stage.file("whole.zqx").loadFileAsString();
    // Keeps only the first half of a file that is readable when whole, so the failure comes from
    // the truncation and not from the extension or a missing file.
    stage.file("cut.zqx").replaceWithText(whole.substring(0, whole.length() / 2));
    score_files::writeMidi(stage.file("type2.mid"), score_files::twoTrackSong(), 2);
    stage.file("text.mid").replaceWithText("not a MIDI file\n");

    const struct
    {
        juce::String name;
        // Any value from 0 up means a dialog must open and is closed with that result.
        int dialogResult; // -1: no dialog
        std::vector<Msg> expected;
    } cases[]{
        {"audio.zqx", -1, {{1, T::translated("No singer track in ZQX file.")}}},
        {"cut.zqx", -1, {{1, T::translated("Failed to read ZQX file.")}}},
        {"type2.mid", -1, {{1, T::translated("Invalid midi file format.")}}},
        {"text.mid", -1, {{1, T::translated("Invalid midi file format.")}}},
        // Cancelled: nothing.
        {"whole.zqx", 0, {}},
        {"missing.zqx", -1, {}},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        stage.host.messages.clear();
        // missing.zqx is never written, so this also covers a path with no file behind it: no
        // dialog and no message.
        stage.drop({stage.file(k.name).getFullPathName()});
        // Fatal, so that the close below is not tried on a dialog that never opened.
        ASSERT_EQ(stage.dialog() != nullptr, k.dialogResult >= 0);
        if (k.dialogResult >= 0)
            stage.closeDialogWith(k.dialogResult);
        // Comparing the whole list checks the number paired with each text and also that no second
        // message follows.
        EXPECT_EQ(stage.host.messages, k.expected);
    }
    EXPECT_EQ(stage.steps(), 0);

    // A track whose voice has gone refuses the MIDI track.
    score_files::writeMidi(stage.file("song.mid"), score_files::twoTrackSong());
    stage.host.messages.clear();
    stage.drop({stage.file("song.mid").getFullPathName()});
    // The order matters: the dialog opens while the voice is still there, the voice is then reset,
    // and only then is the import accepted. The refusal therefore comes from the import itself,
    // not from opening the file.
    stage.singer()->ResetVoiceState();
    stage.closeDialogWith(1);
    EXPECT_EQ(stage.host.messages, (std::vector<Msg>{{1, T::translated("Failed to Load MIDI.")}}));
    EXPECT_EQ(stage.steps(), 0);
}

TEST(SongLaneLoad, LoadFileChoosesAMidiFileWhoseDialogIsClickedThrough)
{
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        LaneStage stage(dark);
        // Config is a single shared instance, and each round ends with this flag false. Setting it
        // here gives the second round the same start as the first.
        Config::getInstance().setNeedToQuantize(true);
        const auto song = score_files::writeMidi(stage.file("song.mid"), score_files::twoTrackSong());

        // Hovering files outline the lane.
        juce::ComponentPeer::DragInfo info;
        info.files = {song.getFullPathName()};
        info.position = stage.laneCentre().roundToInt();
        ASSERT_TRUE(stage.driver->peer().handleDragMove(info));
        EXPECT_TRUE(stage.lane().isFileHovering());
        editor_testing::pumpPosted();
        saveScreenshot(stage.driver->snapshot(), dark ? "hover-dark" : "hover-light");
        stage.driver->peer().handleDragExit(info);
        EXPECT_FALSE(stage.lane().isFileHovering());

        // Queued before the menu item is chosen, since choosing it opens the file chooser that
        // takes this reply.
        stage.dialogs.replyToNextFileChooser({song});
        stage.driver->rightClick(stage.laneCentre());
        ASSERT_TRUE(pumpUntil([] { return !trackview_testing::shownMenuItems().empty(); }, "the lane menu"));
        const auto items = trackview_testing::shownMenuItems();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].text, "Load File");
        trackview_testing::chooseMenuItem("Load File");
        ASSERT_TRUE(pumpUntil([&] { return stage.dialog() != nullptr; }, "the MIDI dialog"));
        ASSERT_EQ(stage.dialogs.fileChoosers.size(), 1u);
        EXPECT_EQ(stage.dialogs.fileChoosers[0].title, "Load File");
        EXPECT_EQ(stage.dialogs.fileChoosers[0].patterns, "*.zqx;*.zqxt;*.mid;*.midi;*.xml;*.musicxml;*.hvsprj");

        auto* content = stage.lane().getImportDialogs().getMidiContent();
        ASSERT_NE(content, nullptr);
        // The dialog is a desktop window of its own, so it needs a driver separate from the one on
        // the host.
        auto dialog = WindowDriver::forDesktopWindow(*stage.dialog());
        editor_testing::waitForSplash(*dialog);
        saveScreenshot(dialog->snapshot(), dark ? "midi-dark" : "midi-light");
        // The menu has gone (chooseMenuItem waits for it); the dialog takes presses once it has the focus.
        ASSERT_TRUE(dialog->waitForFocus());
        dialog->click(dialog->centreOf(content->getTrackButton(0)));
        ASSERT_TRUE(content->getTrackButton(0).getToggleState());
        // The box starts ticked from the setting made above, so one click turns it off; the import
        // should then write that choice back to Config.
        dialog->click(dialog->centreOf(content->getAutoQuantizeBox()));
        ASSERT_FALSE(content->getAutoQuantizeBox().getToggleState());
        dialog->click(dialog->centreOf(content->getImportButton()));
        // Releases the driver before waiting for the window it drives to disappear.
        dialog.reset();
        ASSERT_TRUE(pumpUntil([&] { return stage.dialog() == nullptr; }, "the dialog to close"));

        EXPECT_FALSE(Config::getInstance().getNeedToQuantize());
        EXPECT_EQ(stage.controller.GetUndoManager().getUndoDescription(), "Load MIDI");
        EXPECT_EQ(stage.steps(), 1);
        const auto& notes = stage.singer()->GetScore().GetNoteTrack();
        // The stage's four notes are replaced, not added to: 4 before, 2 after, where appending
        // would give 6.
        ASSERT_EQ(notes.GetNumEvents(), 2);
        // Compares the distance between the two starts, so the check does not depend on where the
        // first note lands.
        EXPECT_EQ(EventTrack::ClockOf(notes.GetEvent(1)) - EventTrack::ClockOf(notes.GetEvent(0)), 280);
        EXPECT_TRUE(stage.host.messages.empty());
    }
}

TEST(SongLaneLoad, ZqxDialogOpensFromADropAndLoadsTheUnit)
{
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        LaneStage stage(dark);
        score_files::writeZqx(stage.file("song.zqx"), {false, true});
        ASSERT_TRUE(stage.drop({stage.file("song.zqx").getFullPathName()}));
        ASSERT_NE(stage.dialog(), nullptr);
        EXPECT_EQ(stage.dialog()->getName(), "ZQX Import Setting");
        auto* content = stage.lane().getImportDialogs().getZqxContent();
        ASSERT_NE(content, nullptr);
        auto dialog = WindowDriver::forDesktopWindow(*stage.dialog());
        editor_testing::waitForSplash(*dialog);
        saveScreenshot(dialog->snapshot(), dark ? "zqx-dark" : "zqx-light");
        // A window just shown takes presses once it has the focus.
        ASSERT_TRUE(dialog->waitForFocus());
        dialog->click(dialog->centreOf(content->getImportButton()));
        dialog.reset();
        ASSERT_TRUE(pumpUntil([&] { return stage.dialog() == nullptr; }, "the dialog to close"));
        EXPECT_EQ(stage.controller.GetUndoManager().getUndoDescription(), "Load ZQX File");
        // The stage also starts with four notes, so the undo name above and the tempo below are
        // what show that the file was loaded.
        EXPECT_EQ(stage.singer()->GetScore().GetNoteTrack().GetNumEvents(), 4);
        // Starts at 0 so that a lookup which writes nothing cannot pass for 150.
        double bpm = 0.0;
        stage.singer()->GetScore().GetTempoTrack().GetTempo(0, bpm);
        EXPECT_NEAR(bpm, 150.0, 1e-9);
        EXPECT_TRUE(stage.host.messages.empty());
    }
}

TEST(SongLaneLoad, MusicXmlAndTrackFilesFollowTheAnswer)
{
    LaneStage stage;
    score_files::writeMusicXml(stage.file("song.xml"));
    juce::MemoryBlock state;
    // The state is captured while the score still holds its four notes and before the MusicXML
    // load, which makes the later track-file load visible as a change from 3 notes back to 4.
    stage.controller.GetSingerProcessor(stage.track)->getStateInformation(state);
    const auto tree = juce::ValueTree::readFromData(state.getData(), state.getSize());
    score_files::writeTree(stage.file("installed.hvsprj"), tree);
    score_files::writeBytes(stage.file("noise.hvsprj"), score_files::randomBytes(20));
    const auto marks = stage.marks();

    // No: the notes come, the marks stay.
    stage.dialogs.replyToNextMessageBox(2);
    stage.drop({stage.file("song.xml").getFullPathName()});
    EXPECT_EQ(stage.steps(), 1);
    EXPECT_EQ(stage.singer()->GetScore().GetNoteTrack().GetNumEvents(), 3);
    EXPECT_EQ(stage.marks(), marks);

    // The track file back with its installed voice: one step, no information box.
    stage.dialogs.messageBoxes.clear();
    stage.dialogs.replyToNextMessageBox(1);
    stage.drop({stage.file("installed.hvsprj").getFullPathName()});
    EXPECT_EQ(stage.steps(), 2);
    // The single box is the question itself; a second one would mean something was reported after
    // the load.
    ASSERT_EQ(stage.dialogs.messageBoxes.size(), 1u);
    EXPECT_EQ(stage.dialogs.messageBoxes[0].getTitle(), "Load hvsprj");
    EXPECT_EQ(stage.singer()->GetScore().GetNoteTrack().GetNumEvents(), 4);

    // Twenty random bytes: nothing asked, nothing changed.
    stage.dialogs.messageBoxes.clear();
    // No reply is queued here because no question is expected. The step count stays at 2 from the
    // earlier loads.
    stage.drop({stage.file("noise.hvsprj").getFullPathName()});
    EXPECT_TRUE(stage.dialogs.messageBoxes.empty());
    EXPECT_EQ(stage.steps(), 2);
    EXPECT_TRUE(stage.host.messages.empty());
}

TEST(SongLaneLoad, ALaneRebuiltWithItsMidiDialogOpenLoadsNothing)
{
    LaneStage stage;
    score_files::writeMidi(stage.file("song.mid"), score_files::twoTrackSong());
    ASSERT_TRUE(stage.drop({stage.file("song.mid").getFullPathName()}));
    // A SafePointer turns null when its component is deleted, so the window, its button and the
    // old lane can be checked after the rebuild without touching freed memory.
    juce::Component::SafePointer<juce::DialogWindow> window(stage.dialog());
    ASSERT_NE(window, nullptr);
    juce::Component::SafePointer<juce::Button> import(
        &stage.lane().getImportDialogs().getMidiContent()->getImportButton());
    juce::Component::SafePointer<juce::Component> oldLane(&stage.lane());
    stage.panel->refreshTracks(true);
    // Checked without pumping messages: the old lane must be destroyed within refreshTracks
    // itself, while the dialog may take a few messages longer to go.
    EXPECT_EQ(oldLane, nullptr);
    EXPECT_TRUE(pumpUntil([&] { return window == nullptr; }, "the dialog to go"));
    EXPECT_EQ(import, nullptr);
    // Whatever the dialog's end posted has run.
    EXPECT_TRUE(editor_testing::pumpPosted());
    EXPECT_EQ(stage.steps(), 0);
    // The four starting notes are still there; importing a track of this song would have changed
    // the count, as the test that clicks through the dialog shows with its 2 notes.
    EXPECT_EQ(stage.singer()->GetScore().GetNoteTrack().GetNumEvents(), 4);
}

} // namespace

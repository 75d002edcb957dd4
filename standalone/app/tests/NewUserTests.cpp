// The program as a new user meets it, in process: an opened project or an import shows its song at
// once, an import into the untouched new project replaces the empty default tracks, every stored
// change counts as unsaved (with "*" in the title), and Play without an audio device says so while the
// clock still runs.
#include "AppStage.h"

#include "editor/testing/PanelStage.h"
#include "editor/testing/Screenshots.h"
#include "editor/testing/WindowDriver.h"
#include "standalone/app/AtomicFileWriter.h"
#include "standalone/app/SolutionFile.h"
#include "standalone/testing/TestWav.h"

namespace
{

using app_testing::Stage;
using editor_testing::WindowDriver;

bool saveAs(Stage& stage, const juce::File& file)
{
    stage.dialogs.replyToNextFileChooser({file});
    bool written = false;
    stage.main().SaveSolution(true, [&written](bool w) { written = w; });
    return written;
}

juce::String title(Stage& stage)
{
    return stage.window->getName();
}

// The song track's editor is the one in the lower panel.
bool showsSongTrack(Stage& stage, int index)
{
    const auto& nodes = stage.controller().GetTrackNodes();
    return index >= 0 && index < static_cast<int>(nodes.size()) && stage.main().getEditorPanel() != nullptr &&
           stage.main().getEditorPanel()->getCurrentNode() == nodes[static_cast<size_t>(index)].get() &&
           stage.controller().GetTrackRecords()[static_cast<size_t>(index)].selected;
}

int noteCount(Stage& stage, int index)
{
    auto* song = stage.controller().GetSingerProcessor(index);
    return song != nullptr && song->GetNoteTrack() != nullptr ? song->GetNoteTrack()->GetNumEvents() : 0;
}

void importSong(Stage& stage)
{
    stage.dialogs.replyToNextMessageBox(1);
    stage.main().ImportMusicXMLFile(VOXTREL_EXAMPLE_SONG);
}

} // namespace

// Each change that the solution stores without an undo step: unsaved with "*" in the title, written by
// Save, there after a reopen, and clean again once saved.
TEST(NewUser, EveryStoredChangeIsAnUnsavedChangeThatSaveWrites)
{
    Stage stage;
    stage.open();
    stage.waitForSongTracks();
    const auto file = stage.root.getChildFile("song.hvsln");
    ASSERT_TRUE(saveAs(stage, file));
    ASSERT_FALSE(stage.main().HasUnsavedChanges());
    ASSERT_EQ(title(stage), "song - Voxtrel");

    struct Case
    {
        const char* name;
        std::function<void(AudioController&)> change;
        std::function<bool(AudioController&)> stored;
    };
    const Case cases[]{
        {"mute", [](AudioController& c) { c.SetMute(1, true); },
         [](AudioController& c) { return c.GetTrackRecords()[1].state == TrackRecord::Muted; }},
        {"solo", [](AudioController& c) { c.SetSolo(0, true); },
         [](AudioController& c) { return c.GetTrackRecords()[0].state == TrackRecord::Solo; }},
        {"loop range",
         [](AudioController& c) {
             c.SetLoopRange({Seconds{1.0}, Seconds{3.0}});
         },
         [](AudioController& c) { return c.GetLoopRange().end.value == 3.0; }},
        {"loop", [](AudioController& c) { c.TransportLoop(true, true); },
         [](AudioController& c) { return c.GetPlayHead().isLooping(); }},
    };
    for (const auto& c : cases)
    {
        c.change(stage.controller());
        EXPECT_TRUE(stage.main().HasUnsavedChanges()) << c.name;
        EXPECT_TRUE(editor_testing::pumpUntil([&] { return title(stage) == "*song - Voxtrel"; }, "the unsaved mark"))
            << c.name;
        bool written = false;
        stage.main().SaveSolution(false, [&written](bool w) { written = w; });
        ASSERT_TRUE(written) << c.name;
        EXPECT_FALSE(stage.main().HasUnsavedChanges()) << c.name;
        EXPECT_EQ(title(stage), "song - Voxtrel") << c.name;

        Stage reopened;
        reopened.open(file.getFullPathName());
        EXPECT_TRUE(c.stored(reopened.controller())) << c.name << " was not written";
        EXPECT_FALSE(reopened.main().HasUnsavedChanges()) << c.name;
    }

    // The track view's zoom is stored too.
    auto& slider = stage.main().getTrackPanel()->getEventArea().getScaleSlider();
    slider.setValue(slider.getValue() * 2.0 + 1.0, juce::sendNotificationSync);
    EXPECT_TRUE(stage.main().HasUnsavedChanges()) << "zoom";
    stage.main().SaveSolution(false);
    EXPECT_FALSE(stage.main().HasUnsavedChanges()) << "zoom";
}

// A project opened, from the command line or the Open command, shows its first song track's editor
// without a click.
TEST(NewUser, AnOpenedProjectShowsItsFirstSongTrack)
{
    juce::File file;
    {
        Stage stage;
        stage.open();
        stage.waitForSongTracks();
        importSong(stage);
        stage.waitForSongTracks();
        // An audio track first: the song track is not the first track.
        ASSERT_TRUE(stage.controller().AddTrack(TrackRecord::AudioTrack, 0, {}));
        file = stage.root.getParentDirectory().getChildFile("voxtrel-new-user-" + juce::Uuid().toString() + ".hvsln");
        ASSERT_TRUE(saveAs(stage, file));
    }
    ASSERT_TRUE(file.existsAsFile());
    Stage stage;
    stage.open(file.getFullPathName());
    stage.waitForSongTracks();
    ASSERT_EQ(stage.controller().GetNumTracks(), 2);
    EXPECT_TRUE(showsSongTrack(stage, 1));
    EXPECT_GT(noteCount(stage, 1), 0);

    stage.main().StartNewProject();
    stage.dialogs.replyToNextFileChooser({file});
    stage.main().ShowOpenDialog();
    stage.waitForSongTracks();
    EXPECT_TRUE(showsSongTrack(stage, 1));
    file.deleteFile();
}

// The first import into the new project as it starts replaces its empty tracks with the song, in one
// undo step; once the project holds anything, an import adds beside it.
TEST(NewUser, AnImportIntoTheUntouchedNewProjectReplacesItsEmptyTracks)
{
    Stage stage;
    stage.open();
    stage.waitForSongTracks();
    const auto before = stage.controller().GetTrackRecords();
    ASSERT_EQ(before.size(), 2u);
    importSong(stage);
    ASSERT_EQ(stage.controller().GetNumTracks(), 1);
    EXPECT_EQ(stage.controller().GetTrackRecords()[0].name, "sakura");
    ASSERT_TRUE(editor_testing::pumpUntil([&] { return noteCount(stage, 0) > 0; }, "the score",
                                          juce::RelativeTime::seconds(120)));
    EXPECT_TRUE(showsSongTrack(stage, 0));
    EXPECT_TRUE(stage.main().HasUnsavedChanges());
    EXPECT_TRUE(title(stage).startsWith("*"));

    // One undo brings the new project back.
    stage.controller().GetUndoManager().undo();
    editor_testing::pumpPosted();
    const auto undone = stage.controller().GetTrackRecords();
    ASSERT_EQ(undone.size(), before.size());
    for (size_t i = 0; i < undone.size(); ++i)
    {
        EXPECT_EQ(undone[i].name, before[i].name);
        EXPECT_EQ(undone[i].type, before[i].type);
    }
    stage.controller().GetUndoManager().redo();
    editor_testing::pumpPosted();
    EXPECT_EQ(stage.controller().GetNumTracks(), 1);

    // Now the project holds a song: the next import is a second track, shown.
    stage.waitForSongTracks();
    importSong(stage);
    ASSERT_EQ(stage.controller().GetNumTracks(), 2);
    EXPECT_TRUE(showsSongTrack(stage, 1));
}

// Play with no audio device: the status bar names the missing device and where to choose one, and the
// transport's clock runs.
TEST(NewUser, PlayWithoutAnAudioDeviceSaysSoAndTheClockRuns)
{
    Stage stage;
    stage.open();
    stage.waitForSongTracks();
    ASSERT_EQ(stage.main().deviceManager.getCurrentAudioDevice(), nullptr);
    auto& controller = stage.controller();
    controller.TransportPlay(true, true);
    const auto [level, text] = stage.main().getStatusBar()->getMessage();
    EXPECT_EQ(level, 2);
    EXPECT_EQ(text, "No audio device is open. (Preference > Audio)");
    EXPECT_TRUE(editor_testing::pumpUntil([&] { return controller.GetPlayHead().GetPositionSeconds().value > 0.2; },
                                          "the clock to run", juce::RelativeTime::seconds(20)));
    controller.TransportPlay(false, true);
    editor_testing::pumpPosted();
    const auto stopped = controller.GetPlayHead().GetPositionSeconds().value;
    editor_testing::pumpPosted();
    EXPECT_EQ(controller.GetPlayHead().GetPositionSeconds().value, stopped);
}

// The run a new user makes, through the window: the example project shows its notes without a click,
// an import into a new project is its one track, shown; the mute button makes the project unsaved,
// Ctrl+S writes it and a reopen shows it; an export into a full disk says so and leaves the old file.
TEST(NewUser, TheExampleSongFromOpeningToAFailedExport)
{
    ::setenv("LSAN_OPTIONS", "suppressions=" VOXTREL_LSAN_SUPPRESSIONS, 1);
    Stage stage;
    const auto example = stage.root.getChildFile("sakura.hvsln");
    {
        juce::ChildProcess tool;
        ASSERT_TRUE(
            tool.start(juce::StringArray{VOXTREL_SOLUTION_TOOL, VOXTREL_EXAMPLE_SONG, example.getFullPathName()},
                       juce::ChildProcess::wantStdErr));
        const auto errors = tool.readAllProcessOutput();
        ASSERT_TRUE(tool.waitForProcessToFinish(300000));
        ASSERT_EQ(tool.getExitCode(), 0u) << errors;
    }
    auto& window = stage.open(example.getFullPathName());
    auto driver = WindowDriver::forDesktopWindow(window);
    editor_testing::waitForSplash(window);
    stage.waitForSongTracks();
    ASSERT_TRUE(showsSongTrack(stage, 0));
    EXPECT_EQ(noteCount(stage, 0), 45);
    EXPECT_EQ(title(stage), "sakura - Voxtrel");
    EXPECT_TRUE(editor_testing::saveScreenshot(driver->snapshot(), "1-example-opened").existsAsFile());

    stage.main().StartNewProject();
    importSong(stage);
    stage.waitForSongTracks();
    ASSERT_EQ(stage.controller().GetNumTracks(), 1);
    EXPECT_TRUE(showsSongTrack(stage, 0));
    EXPECT_TRUE(editor_testing::saveScreenshot(driver->snapshot(), "2-imported").existsAsFile());

    // A click on the song track's mute button.
    auto* header = stage.main().getTrackPanel()->getTrackList().getContent().getHeader(0);
    ASSERT_NE(header, nullptr);
    driver->click(driver->centreOf(header->getMuteButton()));
    ASSERT_TRUE(editor_testing::pumpUntil(
        [&] { return stage.controller().GetTrackRecords()[0].state == TrackRecord::Muted; }, "the mute"));
    ASSERT_TRUE(editor_testing::pumpUntil([&] { return title(stage).startsWith("*"); }, "the unsaved mark"));
    EXPECT_TRUE(editor_testing::saveScreenshot(driver->snapshot(), "3-muted").existsAsFile());
    const auto saved = stage.root.getChildFile("muted.hvsln");
    stage.dialogs.replyToNextFileChooser({saved});
    driver->pressKey(juce::KeyPress('s', juce::ModifierKeys::ctrlModifier, 0));
    ASSERT_TRUE(editor_testing::pumpUntil([&] { return saved.existsAsFile(); }, "Ctrl+S to write"));
    ASSERT_TRUE(editor_testing::pumpUntil([&] { return title(stage) == "muted - Voxtrel"; }, "the saved title"));
    // The chooser offered the song track's name.
    ASSERT_FALSE(stage.dialogs.fileChoosers.empty());
    EXPECT_EQ(stage.dialogs.fileChoosers.back().initialFileOrFolder.getFileName(), "sakura.hvsln");
    {
        Stage reopened;
        reopened.open(saved.getFullPathName());
        EXPECT_EQ(reopened.controller().GetTrackRecords()[0].state, TrackRecord::Muted);
    }

    // A disk with no room left: a tmpfs of 64 KB holding the last export and a file that fills it.
    const auto disk = stage.root.getChildFile("full");
    ASSERT_TRUE(disk.createDirectory());
    juce::ChildProcess mount;
    if (!mount.start(juce::StringArray{"mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", disk.getFullPathName()}) ||
        !mount.waitForProcessToFinish(20000) || mount.getExitCode() != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    struct Unmount
    {
        juce::File folder;
        ~Unmount()
        {
            juce::ChildProcess umount;
            if (umount.start(juce::StringArray{"umount", folder.getFullPathName()}))
                umount.waitForProcessToFinish(20000);
        }
    } unmount{disk};
    const auto old = disk.getChildFile("mix.wav");
    ASSERT_TRUE(old.replaceWithText("the last export"));
    {
        juce::FileOutputStream filler(disk.getChildFile("filler"));
        const juce::MemoryBlock block(4096, true);
        while (filler.write(block.getData(), block.getSize()) && filler.getPosition() < (1 << 20))
            filler.flush();
    }
    stage.main().ExportAudioMixdown();
    auto* panel = stage.main().getMixdownExportSetting();
    ASSERT_NE(panel, nullptr);
    panel->getLocation().label->setText(old.getFullPathName(), juce::sendNotification);
    // The replace question, then the failure's box.
    stage.dialogs.replyToNextMessageBox(1);
    stage.dialogs.replyToNextMessageBox(1);
    const auto boxes = stage.dialogs.messageBoxes.size();
    panel->getOkButton().onClick();
    // The render starts once the question is answered, and the failure's box comes at its end.
    ASSERT_TRUE(editor_testing::pumpUntil(
        [&] { return stage.dialogs.messageBoxes.size() >= boxes + 2 && stage.main().getExportProcess() == nullptr; },
        "the render and its failure box", juce::RelativeTime::seconds(120)));
    EXPECT_EQ(stage.dialogs.messageBoxes.back().getMessage(), "The file could not be saved. mix.wav");
    EXPECT_EQ(stage.main().getStatusBar()->getMessage().second, "The file could not be saved. mix.wav");
    EXPECT_EQ(old.loadFileAsString(), "the last export");
    EXPECT_EQ(AtomicFileWriter::countTemporaryFiles(disk), 0);
    EXPECT_TRUE(editor_testing::saveScreenshot(driver->snapshot(), "4-export-failed").existsAsFile());
}

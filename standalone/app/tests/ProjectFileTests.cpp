// Solution files and the project commands in the main window: a project written, read and written
// again is the same file; a damaged file changes nothing; a failed save keeps the last good file;
// the unsaved-changes test follows the undo position; "Save the current project?" never lets work go
// unsaved; the version warning, the names and the recent files.
#include "AppStage.h"

#include "document/EventTrees.h"
#include "standalone/app/AtomicFileWriter.h"
#include "standalone/app/ScriptedDialogService.h"
#include "standalone/app/SolutionFile.h"
#include "standalone/testing/TestWav.h"

#include <unistd.h>

#include <cmath>

namespace
{

using app_testing::Stage;

juce::MemoryBlock fileBytes(const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    return bytes;
}

// Also an empty file, which File::replaceWithData would delete instead.
bool writeFile(const juce::File& file, const juce::MemoryBlock& bytes)
{
    if (bytes.isEmpty())
        return file.deleteFile() && file.create().wasOk();
    return file.replaceWithData(bytes.getData(), bytes.getSize());
}

juce::MemoryBlock projectBytes(Stage& stage)
{
    return SolutionFile::Encode(stage.main().CreateSolutionTree());
}

// Save As answered with `file`; whether the project is in it afterwards.
bool saveAs(Stage& stage, const juce::File& file)
{
    stage.dialogs.replyToNextFileChooser({file});
    bool written = false;
    stage.main().SaveSolution(true, [&written](bool w) { written = w; });
    return written;
}

// Selects the first track, a song track, and waits for its editor: an opened project shows it, and a
// shown editor keeps its view in the track's stored state.
void showFirstSongTrack(Stage& stage)
{
    auto& controller = stage.controller();
    controller.SetSelected(0, true);
    ASSERT_TRUE(editor_testing::pumpUntil(
        [&]
        {
            auto* panel = stage.main().getEditorPanel();
            return panel != nullptr && panel->getCurrentNode() == controller.GetTrackNodes()[0].get();
        },
        "the first song track's editor"));
}

juce::String title(Stage& stage)
{
    return stage.window->getName();
}

// One undoable edit.
void edit(Stage& stage, const juce::String& name = "Edited")
{
    stage.controller().SetTrackName(stage.controller().GetNumTracks() - 1, name);
}

struct FailureSwitch
{
    explicit FailureSwitch(juce::int64 bytes) { AtomicFileWriter::setFailureAfterBytes(bytes); }
    ~FailureSwitch() { AtomicFileWriter::setFailureAfterBytes(-1); }
};

bool folderIsWritableAnyway(const juce::File& folder)
{
    return ::access(folder.getFullPathName().toRawUTF8(), W_OK) == 0;
}

// Everything an open that is refused must leave as it was.
struct ProjectSnapshot
{
    explicit ProjectSnapshot(Stage& stage)
        : bytes(projectBytes(stage)), title(::title(stage)), path(stage.main().getCurrentPath()),
          recent(stage.main().getRecentFiles().getAllFilenames()),
          canUndo(stage.controller().GetUndoManager().canUndo()), unsaved(stage.main().HasUnsavedChanges())
    {
    }
    void expectSame(Stage& stage, const juce::String& what) const
    {
        EXPECT_TRUE(projectBytes(stage) == bytes) << what;
        EXPECT_EQ(::title(stage), title) << what;
        EXPECT_EQ(stage.main().getCurrentPath(), path) << what;
        EXPECT_EQ(stage.main().getRecentFiles().getAllFilenames(), recent) << what;
        EXPECT_EQ(stage.controller().GetUndoManager().canUndo(), canUndo) << what;
        EXPECT_EQ(stage.main().HasUnsavedChanges(), unsaved) << what;
    }
    juce::MemoryBlock bytes;
    juce::String title, path;
    juce::StringArray recent;
    bool canUndo, unsaved;
};

} // namespace

// Two song tracks with notes and a pitch curve, an audio track with an event beside the file and one
// outside its folder, a loop, a play position and a view: Save As, open in a new main component, Save
// As again gives the same bytes, and the reopened project is that project, unchanged and clean.
TEST(ProjectFiles, ASolutionWrittenReadAndWrittenAgainIsTheSameFile)
{
    Stage stage;
    const auto folder = stage.root.getChildFile("songs");
    const auto outside = stage.root.getChildFile("takes");
    folder.createDirectory();
    outside.createDirectory();
    const auto beside = folder.getChildFile("beside.wav");
    const auto away = outside.getChildFile("away.wav");
    for (const auto& wav : {beside, away})
        ASSERT_TRUE(
            WriteTestWav(wav, 48000.0, 1, 4800, [](int, int frame) { return 0.05f * std::sin(0.01f * frame); }));

    stage.open();
    auto& controller = stage.controller();
    ASSERT_TRUE(controller.AddTrack(TrackRecord::SongTrack, -1, {}));
    stage.waitForSongTracks();
    for (const int t : {0, 2})
    {
        Singer& singer = *controller.GetSingerProcessor(t)->GetSinger();
        for (int n = 0; n < 3; ++n)
            ASSERT_TRUE(singer.AddNote(CreateNoteTree(960 * (2 * n + t), 960, n == 1 ? "\xe3\x81\x8f" : "\xe3\x81\x95",
                                                      60 + t + n, 0, 0, false, false, false, false)));
        ASSERT_TRUE(singer.ChangeFrameParameter(8, std::vector<double>(40, 5.6 + 0.1 * t), 100 + 20 * t));
    }
    stage.waitForSongTracks();
    // Moved timing on the first track: its first phoneme ends 10 ms later.
    {
        Singer& singer = *controller.GetSingerProcessor(0)->GetSinger();
        std::vector<double> timing;
        singer.GetElapsedTimeParameter(timing, true);
        if (timing.size() > 1)
        {
            timing[0] += 0.01;
            EXPECT_TRUE(singer.ChangeElapsedTimeParameter(timing, 0));
        }
    }
    ASSERT_TRUE(controller.AddEvent(1, beside.getFullPathName(), 0.5));
    ASSERT_TRUE(controller.AddEvent(1, away.getFullPathName(), 4.0));
    controller.SetLoopRange({Seconds{2.0}, Seconds{6.0}});
    controller.TransportLoop(true, true);
    controller.SetPlayPosition(Seconds{3.5});
    juce::ValueTree view("GUIStatus");
    view.setProperty("ScaleX", 250.0, nullptr);
    view.setProperty("ScaleY", 0.3, nullptr);
    view.setProperty("GridMode", 0, nullptr);
    stage.main().getTrackPanel()->restoreGUIStatus(view);
    editor_testing::pumpFor(juce::RelativeTime::milliseconds(50));
    stage.waitForSongTracks();

    showFirstSongTrack(stage);
    const auto first = folder.getChildFile("first.hvsln");
    ASSERT_TRUE(saveAs(stage, first));
    const auto written = SolutionFile::Read(first);
    ASSERT_TRUE(written.isValid());
    const auto writtenBytes = fileBytes(first);

    stage.close();
    stage.open(first.getFullPathName());
    stage.waitForSongTracks();
    auto& reopened = stage.controller();
    EXPECT_EQ(stage.main().getMergeDialog(), nullptr) << "song tracks that agree asked whose marks to take";
    EXPECT_EQ(title(stage), "first - Voxtrel");
    EXPECT_FALSE(reopened.GetUndoManager().canUndo());
    EXPECT_FALSE(stage.main().HasUnsavedChanges());
    ASSERT_EQ(reopened.GetNumTracks(), 3);
    EXPECT_EQ(reopened.GetNumEvents(1), 2);
    EXPECT_TRUE(reopened.GetPlayHead().isLooping());
    EXPECT_NEAR(reopened.GetLoopRange().start.value, 2.0, 1e-6);
    EXPECT_NEAR(reopened.GetLoopRange().end.value, 6.0, 1e-6);
    EXPECT_NEAR(reopened.GetPlayHead().GetPositionSeconds().value, 3.5, 1e-6);
    juce::ValueTree shown("GUIStatus");
    stage.main().getTrackPanel()->storeGUIStatus(shown);
    EXPECT_TRUE(shown.isEquivalentTo(view)) << shown.toXmlString();
    EXPECT_EQ(reopened.GetSingerProcessor(2)->GetSinger()->GetScore().GetNoteTrack().GetNumEvents(), 3);

    const auto third = folder.getChildFile("third.hvsln");
    ASSERT_TRUE(saveAs(stage, third));
    EXPECT_TRUE(fileBytes(third) == writtenBytes) << "the file read and written again differs";
    EXPECT_EQ(title(stage), "third - Voxtrel");
}

// Damaged files, each opened through the Open chooser, from the recent list (a good file that was
// damaged later) and from the command line: nothing of the project changes, nothing is asked, and the
// status bar says why.
TEST(ProjectFiles, ADamagedFileIsRefusedAndChangesNothing)
{
    Stage stage;
    stage.open();
    stage.waitForSongTracks();
    const auto good = stage.root.getChildFile("good.hvsln");
    ASSERT_TRUE(saveAs(stage, good));
    const auto goodBytes = fileBytes(good);
    const auto goodTree = SolutionFile::Read(good);
    ASSERT_TRUE(goodTree.isValid());
    edit(stage);
    ASSERT_TRUE(stage.main().HasUnsavedChanges());

    struct Case
    {
        juce::String name;
        juce::MemoryBlock bytes;
    };
    std::vector<Case> cases;
    const auto size = goodBytes.getSize();
    const auto* data = static_cast<const char*>(goodBytes.getData());
    for (size_t k = 0; k < 64; ++k)
    {
        const size_t length = k * (size - 1) / 63;
        cases.push_back({"cut at " + juce::String(static_cast<juce::int64>(length)), juce::MemoryBlock(data, length)});
    }
    int flipsAccepted = 0;
    for (size_t k = 0; k < 32; ++k)
    {
        juce::MemoryBlock flipped(goodBytes);
        const size_t offset = k * (size - 1) / 31;
        static_cast<char*>(flipped.getData())[offset] ^= static_cast<char>(0x80);
        // A flip inside a number gives another valid file, which is no damaged one.
        if (SolutionFile::Decode(flipped.getData(), flipped.getSize()).isValid())
            ++flipsAccepted;
        else
            cases.push_back({"flip at " + juce::String(static_cast<juce::int64>(offset)), flipped});
    }
    EXPECT_LT(flipsAccepted, 32) << "no flip damaged the file";
    cases.push_back({"empty", {}});
    {
        juce::ValueTree foo("Foo");
        foo.setProperty("VersionOfAppFileSaved", "1.12.2.1", nullptr);
        cases.push_back({"root Foo", SolutionFile::Encode(foo)});
    }
    {
        auto broken = goodTree.createCopy();
        juce::Random random(75);
        juce::MemoryBlock noise(16);
        for (size_t i = 0; i < noise.getSize(); ++i)
            noise[i] = static_cast<char>(random.nextInt(256));
        broken.getChildWithName("Tracks").getChild(0).setProperty("PluginData", noise, nullptr);
        cases.push_back({"noise as PluginData", SolutionFile::Encode(broken)});
    }
    {
        juce::MemoryBlock trailing(goodBytes);
        trailing.append("\0\0\0\0", 4);
        cases.push_back({"trailing bytes", trailing});
    }
    {
        // "HVSolution", no property, a child count of 2^31.
        juce::MemoryOutputStream out;
        out.writeString("HVSolution");
        out.writeCompressedInt(0);
        const unsigned char count[]{0x04, 0x00, 0x00, 0x00, 0x80};
        out.write(count, sizeof count);
        cases.push_back({"child count 2^31", out.getMemoryBlock()});
    }

    const ProjectSnapshot before(stage);
    const auto messageBoxes = stage.dialogs.messageBoxes.size();
    const auto expectRefused = [&stage](const juce::String& what)
    {
        const auto [level, text] = stage.main().getStatusBar()->getMessage();
        EXPECT_EQ(level, 1) << what;
        EXPECT_TRUE(text.startsWith("The file could not be opened.")) << what << ": " << text;
    };
    const auto damaged = stage.root.getChildFile("damaged.hvsln");
    for (const auto& c : cases)
    {
        ASSERT_TRUE(writeFile(damaged, c.bytes));
        stage.main().showStatusMessage(3, {});
        stage.dialogs.replyToNextFileChooser({damaged});
        stage.main().ShowOpenDialog();
        expectRefused("Open, " + c.name);
        before.expectSame(stage, "Open, " + c.name);

        // The good file is on the recent list; damaged since, it is refused as well.
        ASSERT_TRUE(writeFile(good, c.bytes));
        stage.main().showStatusMessage(3, {});
        stage.main().OpenSolution(stage.main().getRecentFiles().getFile(0).getFullPathName());
        expectRefused("recent list, " + c.name);
        before.expectSame(stage, "recent list, " + c.name);
        ASSERT_TRUE(good.replaceWithData(goodBytes.getData(), goodBytes.getSize()));
    }
    EXPECT_EQ(stage.dialogs.messageBoxes.size(), messageBoxes) << "a damaged file asked something";

    // From the command line the program starts with its new project, untouched.
    for (size_t k : {size_t{10}, cases.size() - 1, cases.size() - 2, cases.size() - 3, cases.size() - 4})
    {
        const auto& c = cases[k];
        ASSERT_TRUE(writeFile(damaged, c.bytes));
        stage.close();
        stage.open(damaged.getFullPathName());
        expectRefused("command line, " + c.name);
        EXPECT_EQ(title(stage), "(New Project) - Voxtrel") << c.name;
        EXPECT_TRUE(stage.main().getCurrentPath().isEmpty()) << c.name;
        EXPECT_EQ(stage.controller().GetNumTracks(), 2) << c.name;
        EXPECT_FALSE(stage.main().HasUnsavedChanges()) << c.name;
        EXPECT_FALSE(stage.main().getRecentFiles().getAllFilenames().contains(damaged.getFullPathName()));
    }
}

// Saves the project into "project/song.hvsln" and makes an edit after it.
struct SavedThenEdited
{
    SavedThenEdited()
    {
        stage.open();
        stage.waitForSongTracks();
        folder.createDirectory();
        EXPECT_TRUE(saveAs(stage, file));
        saved = fileBytes(file);
        edit(stage);
    }

    // The last good file, no temporary file, and the project still unsaved under its old path and title.
    void expectKept(const ProjectSnapshot& before, const juce::String& what)
    {
        EXPECT_TRUE(fileBytes(file) == saved) << what;
        EXPECT_EQ(AtomicFileWriter::countTemporaryFiles(folder), 0) << what;
        EXPECT_TRUE(stage.main().HasUnsavedChanges()) << what;
        EXPECT_EQ(stage.main().getCurrentPath(), before.path) << what;
        EXPECT_EQ(title(stage), before.title) << what;
        EXPECT_EQ(stage.main().getRecentFiles().getAllFilenames(), before.recent) << what;
        const auto [level, text] = stage.main().getStatusBar()->getMessage();
        EXPECT_EQ(level, 1) << what;
        EXPECT_TRUE(text.startsWith("The file could not be saved.")) << what << ": " << text;
        // A box says it too, once per failed write.
        ASSERT_GT(stage.dialogs.messageBoxes.size(), boxesSeen) << what;
        EXPECT_EQ(stage.dialogs.messageBoxes.back().getMessage(), text) << what;
        EXPECT_EQ(stage.dialogs.messageBoxes.back().getIconType(), juce::MessageBoxIconType::WarningIcon) << what;
        boxesSeen = stage.dialogs.messageBoxes.size();
    }
    // The warning's OK, for each write that is going to fail.
    void expectFailures(int count)
    {
        for (int k = 0; k < count; ++k)
            stage.dialogs.replyToNextMessageBox(1);
    }
    size_t boxesSeen = 0;

    Stage stage;
    juce::File folder = stage.root.getChildFile("project");
    juce::File file = folder.getChildFile("song.hvsln");
    juce::MemoryBlock saved;
};

// A save that cannot complete keeps the last good file byte for byte, leaves no temporary file, and
// keeps the path, the title and the unsaved changes; the status bar says so.
TEST(ProjectFiles, AFailedSaveKeepsTheLastGoodFile)
{
    SavedThenEdited project;
    auto& stage = project.stage;
    const ProjectSnapshot before(stage);
    ASSERT_TRUE(before.unsaved);
    const FailureSwitch failing(1000);
    project.expectFailures(2);
    bool written = true;
    stage.main().SaveSolution(false, [&written](bool w) { written = w; });
    EXPECT_FALSE(written);
    project.expectKept(before, "the writer failing after 1000 bytes");

    // Save As to another name fails alike, and the chosen name does not become the project's.
    const auto other = project.folder.getChildFile("other.hvsln");
    EXPECT_FALSE(saveAs(stage, other));
    EXPECT_FALSE(other.exists());
    project.expectKept(before, "Save As with the writer failing");
}

TEST(ProjectFiles, ASaveIntoAReadOnlyFolderWritesNothing)
{
    SavedThenEdited project;
    auto& stage = project.stage;
    const ProjectSnapshot before(stage);
    ASSERT_TRUE(project.folder.setReadOnly(true));
    if (folderIsWritableAnyway(project.folder))
    {
        project.folder.setReadOnly(false);
        GTEST_SKIP() << "running as root: a read-only folder does not stop writes";
    }
    project.expectFailures(2);
    stage.main().SaveSolution(false);
    project.expectKept(before, "a read-only folder");
    EXPECT_FALSE(saveAs(stage, project.folder.getChildFile("new.hvsln")));
    EXPECT_EQ(project.folder.findChildFiles(juce::File::findFiles, false).size(), 1);
    project.folder.setReadOnly(false);
}

// The unsaved-changes test through the controller's undo manager, as one sequence of steps.
TEST(ProjectFiles, UnsavedChangesFollowTheUndoPosition)
{
    Stage stage;
    stage.open();
    stage.waitForSongTracks();
    auto& main = stage.main();
    auto& undo = stage.controller().GetUndoManager();
    EXPECT_FALSE(main.HasUnsavedChanges()) << "fresh";

    showFirstSongTrack(stage);
    const auto file = stage.root.getChildFile("song.hvsln");
    ASSERT_TRUE(saveAs(stage, file));
    EXPECT_FALSE(main.HasUnsavedChanges()) << "Save As";
    main.StartNewProject();
    EXPECT_FALSE(main.HasUnsavedChanges()) << "new project";
    main.OpenSolution(file.getFullPathName());
    stage.waitForSongTracks();
    EXPECT_FALSE(main.HasUnsavedChanges()) << "open";

    // A plain Save right after opening has nothing to write; Save As always writes.
    const auto modified = file.getLastModificationTime();
    const auto bytes = fileBytes(file);
    juce::Thread::sleep(20);
    bool written = false;
    main.SaveSolution(false, [&written](bool w) { written = w; });
    EXPECT_TRUE(written);
    EXPECT_EQ(file.getLastModificationTime(), modified);
    const auto copy = stage.root.getChildFile("copy.hvsln");
    ASSERT_TRUE(saveAs(stage, copy));
    EXPECT_TRUE(fileBytes(copy) == bytes);

    edit(stage, "one");
    EXPECT_TRUE(main.HasUnsavedChanges()) << "an edit";
    main.SaveSolution(false);
    EXPECT_FALSE(main.HasUnsavedChanges()) << "a save";

    // An edit and a save within the same millisecond leave nothing unsaved.
    for (int i = 0; i < 200; ++i)
    {
        edit(stage, "tight " + juce::String(i));
        main.SaveSolution(false);
        ASSERT_FALSE(main.HasUnsavedChanges()) << "edit and save " << i;
    }

    undo.undo();
    EXPECT_TRUE(main.HasUnsavedChanges()) << "undo after a save";
    undo.redo();
    EXPECT_FALSE(main.HasUnsavedChanges()) << "redo back to the save";
    undo.undo();
    juce::Thread::sleep(2);
    edit(stage, "another");
    EXPECT_TRUE(main.HasUnsavedChanges()) << "undo, then another edit";
    ASSERT_TRUE(saveAs(stage, stage.root.getChildFile("later.hvsln")));
    EXPECT_FALSE(main.HasUnsavedChanges()) << "Save As";
}

// "Save the current project?" and what each answer does, for quit (ConfirmSave), New Project and Open.
TEST(ProjectFiles, TheQuestionNeverLetsUnsavedWorkGo)
{
    Stage stage;
    stage.open();
    stage.waitForSongTracks();
    auto& main = stage.main();
    int wentOn = 0;
    const auto goOn = [&wentOn] { ++wentOn; };

    // Without changes nothing is asked.
    main.ConfirmSave(goOn);
    EXPECT_EQ(wentOn, 1);
    main.performProjectCommand(8195);
    EXPECT_TRUE(stage.dialogs.messageBoxes.empty());
    stage.dialogs.replyToNextFileChooser({});
    main.performProjectCommand(8196);
    EXPECT_TRUE(stage.dialogs.messageBoxes.empty());
    ASSERT_EQ(stage.dialogs.fileChoosers.size(), 1u) << "Open went on to its chooser";

    // A new project with changes: Yes with the chooser cancelled stays and writes nothing.
    edit(stage);
    stage.dialogs.replyToNextMessageBox(1);
    stage.dialogs.replyToNextFileChooser({});
    main.ConfirmSave(goOn);
    ASSERT_EQ(stage.dialogs.messageBoxes.size(), 1u);
    const auto& box = stage.dialogs.messageBoxes.back();
    EXPECT_EQ(box.getTitle(), "Voxtrel");
    EXPECT_EQ(box.getMessage(), "Save the current project?");
    ASSERT_EQ(box.getNumButtons(), 3);
    EXPECT_EQ(box.getButtonText(0), "Yes");
    EXPECT_EQ(box.getButtonText(1), "No");
    EXPECT_EQ(box.getButtonText(2), "Cancel");
    EXPECT_EQ(wentOn, 1) << "Yes with a cancelled chooser went on";
    EXPECT_TRUE(main.HasUnsavedChanges());

    // Yes with a path answered writes there, then goes on.
    const auto file = stage.root.getChildFile("answered.hvsln");
    stage.dialogs.replyToNextMessageBox(1);
    stage.dialogs.replyToNextFileChooser({file});
    main.ConfirmSave(goOn);
    EXPECT_EQ(wentOn, 2);
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_FALSE(main.HasUnsavedChanges());

    // Yes on a saved project writes it and goes on, without a chooser.
    edit(stage, "again");
    const auto choosers = stage.dialogs.fileChoosers.size();
    stage.dialogs.replyToNextMessageBox(1);
    main.ConfirmSave(goOn);
    EXPECT_EQ(wentOn, 3);
    EXPECT_EQ(stage.dialogs.fileChoosers.size(), choosers);
    EXPECT_EQ(SolutionFile::Read(file).getChildWithName("Tracks").getChild(1)["Name"].toString(), "again");

    // Yes with the write failing stays.
    edit(stage, "failing");
    {
        const FailureSwitch failing(100);
        stage.dialogs.replyToNextMessageBox(1);
        // The failure's box, answered OK.
        stage.dialogs.replyToNextMessageBox(1);
        main.ConfirmSave(goOn);
    }
    EXPECT_EQ(wentOn, 3) << "Yes with a failed write went on";
    EXPECT_EQ(stage.dialogs.messageBoxes.back().getMessage(), "The file could not be saved. answered.hvsln");

    // No goes on and writes nothing; Cancel stays.
    const auto bytes = fileBytes(file);
    stage.dialogs.replyToNextMessageBox(2);
    main.ConfirmSave(goOn);
    EXPECT_EQ(wentOn, 4);
    EXPECT_TRUE(fileBytes(file) == bytes);
    stage.dialogs.replyToNextMessageBox(0);
    main.ConfirmSave(goOn);
    EXPECT_EQ(wentOn, 4);

    // New Project through its command: No starts it anew.
    stage.dialogs.replyToNextMessageBox(2);
    main.performProjectCommand(8195);
    EXPECT_EQ(title(stage), "(New Project) - Voxtrel");
    EXPECT_FALSE(main.HasUnsavedChanges());
}

// While the question is open (the desktop answers later), a further request asks nothing.
TEST(ProjectFiles, OneQuestionAtATime)
{
    Stage stage;
    stage.open();
    stage.waitForSongTracks();
    const auto answers = stage.root.getChildFile("answers.txt");
    answers.replaceWithText("0\n0\n");
    ScriptedDialogService scripted(answers);
    DialogService::Scope scope(scripted);
    stage.close();
    auto services = stage.services();
    services.dialogs = &scripted;
    stage.window = std::make_unique<MainWindow>("Voxtrel", juce::String(), &stage.commands, services);
    stage.waitForSongTracks();
    edit(stage);
    int wentOn = 0;
    stage.main().ConfirmSave([&wentOn] { ++wentOn; });
    stage.main().ConfirmSave([&wentOn] { ++wentOn; });
    stage.main().performProjectCommand(8196);
    stage.main().performProjectCommand(8195);
    editor_testing::pumpFor(juce::RelativeTime::milliseconds(100));
    const auto asked =
        juce::StringArray::fromLines(answers.getSiblingFile("answers.txt.asked").loadFileAsString().trim());
    EXPECT_EQ(asked.size(), 1) << asked.joinIntoString("\n");
    EXPECT_EQ(wentOn, 0);
    EXPECT_FALSE(stage.main().isProjectQuestionOpen());
    stage.close();
}

// Files from this version, an older one or none open without a word; a newer one (or an empty
// version) shows the warning with that version, and opens after OK.
TEST(ProjectFiles, ANewerVersionWarnsThenOpens)
{
    Stage stage;
    stage.open();
    stage.waitForSongTracks();
    const auto base = stage.root.getChildFile("base.hvsln");
    ASSERT_TRUE(saveAs(stage, base));
    const auto tree = SolutionFile::Read(base);
    stage.main().StartNewProject();

    struct Case
    {
        const char* version; // null: no property
        bool warns;
    };
    const Case cases[]{{"1.12.2.1", false}, {"1.12", false}, {nullptr, false},
                       {"1.13", true},      {"2.0", true},   {"", true}};
    int n = 0;
    for (const auto& c : cases)
    {
        auto copy = tree.createCopy();
        if (c.version == nullptr)
            copy.removeProperty("VersionOfAppFileSaved", nullptr);
        else
            copy.setProperty("VersionOfAppFileSaved", c.version, nullptr);
        const auto file = stage.root.getChildFile("v" + juce::String(n++) + ".hvsln");
        ASSERT_TRUE(SolutionFile::Write(file, copy));
        const auto boxes = stage.dialogs.messageBoxes.size();
        if (c.warns)
            stage.dialogs.replyToNextMessageBox(0);
        stage.main().OpenSolution(file.getFullPathName());
        const juce::String what = c.version == nullptr ? "no version" : c.version;
        ASSERT_EQ(stage.dialogs.messageBoxes.size(), boxes + (c.warns ? 1 : 0)) << what;
        if (c.warns)
        {
            const auto& box = stage.dialogs.messageBoxes.back();
            EXPECT_EQ(box.getTitle(), "Warning");
            EXPECT_TRUE(box.getMessage().contains("newer version of Voxtrel (" + juce::String(c.version) + ")"))
                << box.getMessage();
            EXPECT_EQ(box.getButtonText(0), "OK");
        }
        EXPECT_EQ(stage.main().getCurrentPath(), file.getFullPathName()) << what << " did not open";
        stage.waitForSongTracks();
    }
}

// The extension test, the names Save As gives, the title and the recent files.
TEST(ProjectFiles, NamesTitlesAndTheRecentList)
{
    Stage stage;
    stage.open();
    stage.waitForSongTracks();
    auto& main = stage.main();
    EXPECT_EQ(title(stage), "(New Project) - Voxtrel");
    // The view voxtrel-solution writes is the one a new project has, value for value.
    const auto view = main.CreateSolutionTree().getChildWithName("GUIStatus");
    EXPECT_TRUE(SolutionFile::Encode(view) == SolutionFile::Encode(SolutionFile::DefaultGUIStatus()))
        << view.toXmlString();

    const auto x = stage.root.getChildFile("x");
    ASSERT_TRUE(saveAs(stage, x));
    EXPECT_EQ(main.getCurrentPath(), x.getFullPathName() + ".hvsln");
    EXPECT_TRUE(x.withFileExtension("hvsln").existsAsFile());
    EXPECT_FALSE(x.exists());
    const auto upper = stage.root.getChildFile("x.HVSLN");
    ASSERT_TRUE(saveAs(stage, upper));
    EXPECT_EQ(main.getCurrentPath(), upper.getFullPathName() + ".hvsln");

    // An upper-case extension is no solution file: nothing is opened and nothing said.
    ASSERT_TRUE(stage.root.getChildFile("x.hvsln").copyFileTo(upper));
    main.StartNewProject();
    main.showStatusMessage(3, {});
    main.OpenSolution(upper.getFullPathName());
    EXPECT_TRUE(main.getCurrentPath().isEmpty());
    EXPECT_TRUE(main.getStatusBar()->getMessage().second.isEmpty());

    const auto dotted = stage.root.getChildFile("a.b").getChildFile("song.hvsln");
    dotted.getParentDirectory().createDirectory();
    ASSERT_TRUE(saveAs(stage, dotted));
    EXPECT_EQ(title(stage), "song - Voxtrel");

    juce::StringArray opened;
    for (int i = 0; i < 10; ++i)
    {
        const auto file = stage.root.getChildFile("recent" + juce::String(i) + ".hvsln");
        ASSERT_TRUE(stage.root.getChildFile("x.hvsln").copyFileTo(file));
        main.OpenSolution(file.getFullPathName());
        ASSERT_EQ(main.getCurrentPath(), file.getFullPathName());
        opened.insert(0, file.getFullPathName());
    }
    stage.waitForSongTracks();
    EXPECT_EQ(main.getRecentFiles().getAllFilenames(), opened);
    stage.close();
    EXPECT_EQ(juce::StringArray::fromLines(stage.config->getRecentFiles()), opened);
}

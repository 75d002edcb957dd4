// The export commands other than WAV: the chooser commands (MIDI, ZQX) and the one-track and mobile
// dialogs, answered through the seam's fake and the panels' own buttons; their file names, what the
// files hold when read back, and that a failed write keeps the earlier file.
#include "AppStage.h"

#include "data/HVSynthesisDataManager.h"
#include "document/EventTrees.h"
#include "standalone/app/AtomicFileWriter.h"
#include "standalone/testing/TestWav.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace
{

using editor_testing::pumpPosted;
using editor_testing::pumpUntil;

// Fixture for export tests: SetUp opens a new project, fills song track 0 with three notes and
// makes `out` the chooser folder. The helpers then run an export command and answer its dialog or
// chooser, so a test can read the files back from `out`. Track 1 is the project's empty audio
// track, to which some tests add a clip.
struct ExportCommands : ::testing::Test
{
    void SetUp() override
    {
        stage.open();
        out = stage.root.getChildFile("out");
        ASSERT_TRUE(out.createDirectory());
        // The one-track dialog builds its suggested path from this folder, as the test of the open
        // dialog checks.
        stage.config->setDefaultChooserDir(out);
        auto* song = stage.controller().GetSingerProcessor(0);
        ASSERT_NE(song, nullptr);
        // The notes go straight into the singer's score, so the track must have finished loading
        // first.
        ASSERT_TRUE(pumpUntil([song] { return !song->IsStateDirty() && song->GetSinger()->IsReady(); },
                              "the song track", juce::RelativeTime::seconds(60)));
        // Clocks run at 960 to a quarter note, so a 4/4 bar is 3840. The loop puts notes 60, 62
        // and 64 at clocks 3840, 4800 and 5760, each 480 long.
        auto& notes = song->GetSinger()->GetScore().GetNoteTrack();
        // In the second bar: the first one is the song's lead-in, which the score writer leaves out.
        for (int k = 0; k < 3; ++k)
            notes.AddEvent(
                CreateNoteTree(3840 + 960 * k, 480, "\xe3\x81\x95", 60 + 2 * k, 0, 0, false, false, false, false),
                nullptr);
        ASSERT_TRUE(song->GetSinger()->SetScoreToHVSinger());
        // The name matters: it becomes the suggested file name, such as Lead.hvsprj.
        stage.controller().SetTrackName(0, "Lead");
    }
    // The failure limit is static and would outlive this fixture, making writes in later tests
    // fail. -1 turns it off.
    void TearDown() override { AtomicFileWriter::setFailureAfterBytes(-1); }

    // Answers the one-track dialog of `command` with row `row` and `target`, then lets the handler run.
    void exportOneTrack(void (MainComponent::*command)(), int row, const juce::File& target)
    {
        (stage.main().*command)();
        // The panel exists only once the command has opened its dialog, so it is fetched after the
        // call.
        auto* panel = stage.main().getTrackDataExportSetting();
        // A fatal assertion in a helper returns from the helper alone. The calling test goes on,
        // and its own checks on the file then fail too.
        ASSERT_NE(panel, nullptr);
        // Rows count the song tracks, not all tracks: with an audio track in between, row 1 is
        // track 2.
        panel->getTrackToggle(row).setToggleState(true, juce::dontSendNotification);
        // Setting the text with a notification tells the label's listeners about the new path, as
        // typing it would.
        panel->getLocation().label->setText(target.getFullPathName(), juce::sendNotification);
        if (target.existsAsFile())
            stage.dialogs.replyToNextMessageBox(1);
        // Calling the handler directly needs no mouse event. Any reply must already be queued,
        // because the replace question can come up during this call.
        panel->getOkButton().onClick();
        // The panel is still read after its window has let go of it, which relies on the main
        // component keeping the panel beyond the dialog's closing.
        ASSERT_TRUE(pumpUntil([panel] { return panel->getParentComponent() == nullptr; }, "the dialog to close"));
        pumpPosted();
    }

    // Exports the mobile project to `target` with the audio entry `audioRow`. A negative row picks
    // the last toggle, the entry for no audio: with one clip there are two toggles, so -1 selects
    // toggle 2 - 1 = 1.
    void exportMobile(const juce::File& target, int audioRow)
    {
        stage.main().ExportMobileProject();
        auto* panel = stage.main().getMobileExportSetting();
        ASSERT_NE(panel, nullptr);
        panel->getAudioToggle(audioRow >= 0 ? audioRow : panel->getNumAudioToggles() - 1)
            .setToggleState(true, juce::dontSendNotification);
        panel->getLocation().label->setText(target.getFullPathName(), juce::sendNotification);
        if (target.existsAsFile())
            stage.dialogs.replyToNextMessageBox(1);
        panel->getOkButton().onClick();
        ASSERT_TRUE(pumpUntil([panel] { return panel->getParentComponent() == nullptr; }, "the dialog to close"));
        pumpPosted();
    }

    // Queues the chooser's answer before running the command that asks for it. The result is the
    // path as chosen, which is not the written file when the command adds an extension: for "y",
    // MIDI export writes y.midi.
    juce::File chooserExport(void (MainComponent::*command)(), const juce::String& chosen)
    {
        stage.dialogs.replyToNextFileChooser({out.getChildFile(chosen)});
        (stage.main().*command)();
        return out.getChildFile(chosen);
    }

    app_testing::Stage stage;
    // Export folder, made in SetUp below the stage's root. Tests also count leftover temporary
    // files here.
    juce::File out;
};

// A known extension is kept whatever its case, and a name without one gets .midi. The notes are
// then read back, and a project without song tracks is exported as well.
TEST_F(ExportCommands, MidiKeepsItsExtensionInAnyCaseAndHoldsTheNotesAtTheirClocks)
{
    ASSERT_TRUE(chooserExport(&MainComponent::ExportMIDI, "x.MID").existsAsFile());
    ASSERT_FALSE(out.getChildFile("x.MID.midi").exists());
    chooserExport(&MainComponent::ExportMIDI, "y");
    const auto file = out.getChildFile("y.midi");
    ASSERT_TRUE(file.existsAsFile());
    EXPECT_EQ(stage.dialogs.fileChoosers.back().title, "Export MIDI File");
    EXPECT_EQ(stage.dialogs.fileChoosers.back().patterns, "*.midi;*.mid");

    juce::MidiFile midi;
    juce::FileInputStream in(file);
    ASSERT_TRUE(midi.readFrom(in));
    // The file's resolution equals the score's, so time stamps can be compared with note clocks
    // without scaling.
    EXPECT_EQ(midi.getTimeFormat(), 960);
    ASSERT_EQ(midi.getNumTracks(), 1);
    // Clock and note number of each onset, in track order.
    std::vector<std::pair<double, int>> onsets;
    // isNoteOn() leaves out note-ons with velocity 0, which MIDI treats as note-offs, so a note is
    // not counted twice.
    for (const auto* event : *midi.getTrack(0))
        if (event->message.isNoteOn())
            onsets.emplace_back(event->message.getTimeStamp(), event->message.getNoteNumber());
    ASSERT_EQ(onsets.size(), 3u);
    for (size_t k = 0; k < 3; ++k)
    {
        EXPECT_EQ(onsets[k].first, 3840.0 + 960.0 * static_cast<double>(k));
        // Compares intervals from the first note (0, 2, 4), so a shift of the whole track by a
        // constant would pass here.
        EXPECT_EQ(onsets[k].second - onsets[0].second, 2 * static_cast<int>(k));
    }

    // Audio tracks only: a valid type-1 file with no tracks.
    ASSERT_TRUE(stage.controller().DeleteTrack(0));
    chooserExport(&MainComponent::ExportMIDI, "audio.mid");
    const auto bytes = [&]
    {
        juce::MemoryBlock block;
        out.getChildFile("audio.mid").loadFileAsData(block);
        return block;
    }();
    // A MIDI header chunk takes 14 bytes: 4 for its tag, 4 for its length and 6 of data. This size
    // means no track chunk follows, and asserting it first keeps the memcmp below inside the
    // block.
    ASSERT_EQ(bytes.getSize(), 14u);
    const unsigned char expected[]{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 0, 0x03, 0xc0};
    EXPECT_EQ(std::memcmp(bytes.getData(), expected, sizeof(expected)), 0);
}

// Unlike MIDI, ZQX does not accept its extension in capitals: x.ZQX becomes x.ZQX.zqx. Units
// follow the track order, song first and audio second.
TEST_F(ExportCommands, ZqxAddsItsOwnExtensionAndEveryTrackBecomesAUnit)
{
    // The clip lies in a subfolder so that the stored path shows whether it is relative to the
    // exported file.
    const auto wav = out.getChildFile("sounds").getChildFile("take.wav");
    ASSERT_TRUE(wav.getParentDirectory().createDirectory());
    ASSERT_TRUE(WriteTestWav(wav, 48000.0, 2, 4800, RampSample));
    ASSERT_TRUE(stage.controller().AddEvent(1, wav.getFullPathName(), 0.5));

    chooserExport(&MainComponent::ExportZQX, "x.ZQX");
    const auto file = out.getChildFile("x.ZQX.zqx");
    ASSERT_TRUE(file.existsAsFile());
    EXPECT_EQ(stage.config->getDefaultChooserDir(), out);
    hvsynthesisdata::HVSynthesisDataManager data;
    std::ifstream in(file.getFullPathName().toStdString(), std::ios::binary);
    // Load returns 0 on success.
    ASSERT_EQ(data.Load(in), 0);
    ASSERT_EQ(data.GetUnitCount(), 2u);
    EXPECT_EQ(data.GetUnitType(0), hvsynthesisdata::kUnitSong);
    EXPECT_EQ(data.GetUnitType(1), hvsynthesisdata::kUnitAudio);
    std::vector<hvsynthesisdata::AudioEntry> entries;
    ASSERT_EQ(data.GetAudioData(1, entries), 0);
    ASSERT_EQ(entries.size(), 1u);
    // Either path separator is accepted. The path is relative to the folder of x.ZQX.zqx, hence no
    // leading directories.
    EXPECT_EQ(juce::String(entries[0].filePath).replaceCharacter('\\', '/'), "sounds/take.wav");
}

// Exports the same song track as a project file and as MusicXML, then a second song track as ZQXT,
// to check that the chosen row leads to the right track.
TEST_F(ExportCommands, OneTrackFilesHoldTheChosenSongTrack)
{
    auto& controller = stage.controller();
    const auto track = out.getChildFile("lead.hvsprj");
    exportOneTrack(&MainComponent::ExportTrackData, 0, track);
    juce::MemoryBlock state, written;
    controller.GetSingerProcessor(0)->getStateInformation(state);
    ASSERT_TRUE(track.loadFileAsData(written));
    // The project file is the processor's state byte for byte, with nothing wrapped around it.
    EXPECT_EQ(written, state);

    const auto xml = out.getChildFile("lead.musicxml");
    exportOneTrack(&MainComponent::ExportMusicXML, 0, xml);
    auto parsed = juce::parseXML(xml);
    ASSERT_NE(parsed, nullptr);
    int pitched = 0;
    // A std::function, captured by reference, because the lambda calls itself to walk the nested
    // elements.
    std::function<void(const juce::XmlElement&)> count = [&](const juce::XmlElement& e)
    {
        // In MusicXML a rest is a note element too, but has no pitch child, so rests are not
        // counted.
        if (e.hasTagName("note") && e.getChildByName("pitch") != nullptr)
            ++pitched;
        for (auto* child : e.getChildIterator())
            count(*child);
    };
    count(*parsed);
    EXPECT_EQ(pitched, 3);

    // A second song track behind the audio track: row 1 is track 2.
    ASSERT_TRUE(controller.AddTrack(0, true, -1, {}));
    controller.SetTrackName(2, "Harmony");

    const auto zqxt = out.getChildFile("h.zqxt");
    exportOneTrack(&MainComponent::ExportZQXT, 1, zqxt);
    {
        // The unit of track 2, not the second unit (the audio track's).
        hvsynthesisdata::HVSynthesisDataManager unit;
        std::ifstream in(zqxt.getFullPathName().toStdString(), std::ios::binary);
        ASSERT_EQ(unit.Load(in), 0);
        ASSERT_EQ(unit.GetUnitCount(), 1u);
        EXPECT_EQ(unit.GetUnitType(0), hvsynthesisdata::kUnitSong);
        hvsynthesisdata::GroupInformation group;
        ASSERT_EQ(unit.GetGroupInformation(0, group), 0);
        EXPECT_EQ(group.name, "Harmony");
    }

    // None of the three exports may leave a temporary file beside its result.
    EXPECT_EQ(AtomicFileWriter::countTemporaryFiles(out), 0);
}

// Exports twice, with no audio entry (-1) and with the first clip (0). The singer part must be in
// both files, the audio part just in the second.
TEST_F(ExportCommands, TheMobileProjectCarriesAudioOnlyWhenAnEntryIsChosen)
{
    const auto wav = out.getChildFile("take.wav");
    ASSERT_TRUE(WriteTestWav(wav, 48000.0, 2, 4800, RampSample));
    ASSERT_TRUE(stage.controller().AddEvent(1, wav.getFullPathName(), 0.5));
    for (const int row : {-1, 0})
    {
        const auto file = out.getChildFile(row < 0 ? "none.hvmsln" : "audio.hvmsln");
        exportMobile(file, row);
        juce::FileInputStream in(file);
        ASSERT_TRUE(in.openedOk());
        const auto tree = juce::ValueTree::readFromStream(in);
        EXPECT_TRUE(tree.hasType("MobileSongEditor"));
        EXPECT_TRUE(tree.getChildWithName("MobileSinger").isValid());
        EXPECT_EQ(tree.getChildWithName("MobileAudio").isValid(), row >= 0);
    }
    // The panel of the last export is still available after its dialog closed. Its two toggles are
    // the one clip and the entry for no audio.
    auto* panel = stage.main().getMobileExportSetting();
    ASSERT_EQ(panel->getNumAudioToggles(), 2);
    EXPECT_EQ(panel->getAudioToggle(0).getButtonText(), "Audio1 - take.wav");
}

// Runs six export formats against an existing target while the writer fails partway. Each must
// report the failure once, leave the old content in place and clean up its temporary file.
TEST_F(ExportCommands, AFailedWriteKeepsTheEarlierFileForEveryFormat)
{
    const auto wav = out.getChildFile("take.wav");
    ASSERT_TRUE(WriteTestWav(wav, 48000.0, 2, 4800, RampSample));
    ASSERT_TRUE(stage.controller().AddEvent(1, wav.getFullPathName(), 0.5));
    struct Case
    {
        const char* name;
        // Receives the target. The two chooser formats ignore it, since chooserExport builds the
        // same path from the name.
        std::function<void(const juce::File&)> run;
    };
    const Case cases[]{
        {"x.midi", [&](const juce::File&) { chooserExport(&MainComponent::ExportMIDI, "x.midi"); }},
        {"x.zqx", [&](const juce::File&) { chooserExport(&MainComponent::ExportZQX, "x.zqx"); }},
        {"x.zqxt", [&](const juce::File& f) { exportOneTrack(&MainComponent::ExportZQXT, 0, f); }},
        {"x.hvsprj", [&](const juce::File& f) { exportOneTrack(&MainComponent::ExportTrackData, 0, f); }},
        {"x.xml", [&](const juce::File& f) { exportOneTrack(&MainComponent::ExportMusicXML, 0, f); }},
        {"x.hvmsln", [&](const juce::File& f) { exportMobile(f, 0); }},
    };
    for (const auto& c : cases)
    {
        const auto target = out.getChildFile(c.name);
        ASSERT_TRUE(target.replaceWithText("the earlier export"));
        // Set after the target has its earlier text. Ten bytes let the write begin before it
        // fails.
        AtomicFileWriter::setFailureAfterBytes(10);
        // Counts boxes by their exact message with the file name, so the replace question and the
        // failures of earlier formats do not disturb the result.
        const auto failureBoxes = [&]
        {
            return std::count_if(stage.dialogs.messageBoxes.begin(), stage.dialogs.messageBoxes.end(),
                                 [&](const juce::MessageBoxOptions& box) {
                                     return box.getMessage() == "The file could not be saved. " + juce::String(c.name);
                                 });
        };
        const auto boxes = failureBoxes();
        // The failure box's OK.
        stage.dialogs.replyToNextMessageBox(1);
        // For the dialog formats the helper queues a second reply, as the target exists: one
        // answers the replace question, the other the failure box. Both are 1, so their order does
        // not matter.
        c.run(target);
        // Lifted before the checks, so that the next format starts with a working writer.
        AtomicFileWriter::setFailureAfterBytes(-1);
        EXPECT_EQ(failureBoxes(), boxes + 1) << c.name;
        EXPECT_EQ(stage.main().getStatusBar()->getMessage().first, 1) << c.name;
        EXPECT_EQ(target.loadFileAsString(), "the earlier export") << c.name;
        EXPECT_EQ(AtomicFileWriter::countTemporaryFiles(out), 0) << c.name;
    }
}

// While a one-track dialog is open, a second one-track command must leave it alone. After it
// closes, the next command gets a dialog with its own file name.
TEST_F(ExportCommands, AnOpenDialogKeepsItsContentUntilItCloses)
{
    stage.main().ExportMusicXML();
    auto* first = stage.main().getTrackDataExportSetting();
    ASSERT_NE(first, nullptr);
    auto* window = first->findParentComponentOfClass<juce::DialogWindow>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getName(), "Export Settings");
    EXPECT_FALSE(window->isResizable());
    EXPECT_FALSE(window->isUsingNativeTitleBar());
    // False means the window did not handle Escape, so the key does not close the dialog.
    EXPECT_FALSE(window->escapeKeyPressed());

    // Another one-track export while it shows: nothing is replaced under the open window.
    stage.main().ExportTrackData();
    // The same panel as before: the second command neither replaced nor rebuilt it.
    EXPECT_EQ(stage.main().getTrackDataExportSetting(), first);
    first->getCancelButton().onClick();
    ASSERT_TRUE(pumpUntil([first] { return first->getParentComponent() == nullptr; }, "the dialog to close"));
    // Lets whatever the closing has posted run before the next command opens a dialog.
    pumpPosted();
    EXPECT_FALSE(out.getChildFile("Lead.xml").exists());

    stage.main().ExportTrackData();
    auto* second = stage.main().getTrackDataExportSetting();
    ASSERT_NE(second, nullptr);
    // Chooser folder, track name and the command's extension together make the suggestion.
    EXPECT_EQ(second->getFilePath(), out.getChildFile("Lead.hvsprj").getFullPathName());
    second->getCancelButton().onClick();
    ASSERT_TRUE(pumpUntil([second] { return second->getParentComponent() == nullptr; }, "the dialog to close"));
}

// With song track 0 deleted just the audio track is left, and these four commands must return
// without creating a panel.
TEST_F(ExportCommands, NoSongTrackShowsNoOneTrackDialog)
{
    ASSERT_TRUE(stage.controller().DeleteTrack(0));
    stage.main().ExportMusicXML();
    stage.main().ExportZQXT();
    stage.main().ExportTrackData();
    stage.main().ExportMobileProject();
    EXPECT_EQ(stage.main().getTrackDataExportSetting(), nullptr);
    EXPECT_EQ(stage.main().getMobileExportSetting(), nullptr);
}

} // namespace

// A fake given to the main component alone gets every chooser and question of the exports; the
// process's own seam (here another fake) is never asked.
TEST_F(ExportCommands, ChoosersAndQuestionsGoThroughTheMainComponentsSeam)
{
    editor_testing::FakeDialogService processWide;
    // Declared after the fake it refers to, so it is destroyed before it.
    const DialogService::Scope scope(processWide);

    // Every chooser is cancelled.
    for (int i = 0; i < 6; ++i)
        stage.dialogs.replyToNextFileChooser({});
    // These two take the first two of the six queued cancellations. The browse buttons of the four
    // panels below take the other four.
    stage.main().ExportMIDI();
    stage.main().ExportZQX();
    ASSERT_EQ(stage.dialogs.fileChoosers.size(), 2u);

    const auto existing = out.getChildFile("there.xml");
    ASSERT_TRUE(existing.replaceWithText("kept"));
    // One dialog command with the way to reach its panel. `panel` is a function because the panel
    // does not exist until the command has run, and it returns a plain Component so that different
    // panel types fit in one table.
    struct Case
    {
        const char* name;
        void (MainComponent::*command)();
        std::function<juce::Component*()> panel;
        std::function<void()> okOnExisting; // empty: a folder panel, which asks nothing
    };
    auto& main = stage.main();
    const Case cases[]{
        {"mixdown", &MainComponent::ExportAudioMixdown, [&main] { return main.getMixdownExportSetting(); },
         [&main, existing]
         {
             main.getMixdownExportSetting()->getLocation().label->setText(existing.getFullPathName(),
                                                                          juce::sendNotification);
             main.getMixdownExportSetting()->getOkButton().onClick();
         }},
        {"per track", &MainComponent::ExportWAVPerTrack, [&main] { return main.getPerTrackExportSetting(); }, {}},
        {"mobile", &MainComponent::ExportMobileProject, [&main] { return main.getMobileExportSetting(); },
         [&main, existing]
         {
             main.getMobileExportSetting()->getLocation().label->setText(existing.getFullPathName(),
                                                                         juce::sendNotification);
             main.getMobileExportSetting()->getOkButton().onClick();
         }},
        {"one track", &MainComponent::ExportMusicXML, [&main] { return main.getTrackDataExportSetting(); },
         [&main, existing]
         {
             main.getTrackDataExportSetting()->getTrackToggle(0).setToggleState(true, juce::dontSendNotification);
             main.getTrackDataExportSetting()->getLocation().label->setText(existing.getFullPathName(),
                                                                            juce::sendNotification);
             main.getTrackDataExportSetting()->getOkButton().onClick();
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        (main.*c.command)();
        auto* panel = c.panel();
        ASSERT_NE(panel, nullptr);
        const auto choosers = stage.dialogs.fileChoosers.size();
        // The table knows the panels just as components, so the browse button is found by its
        // text. Were there none, the chooser count below would not rise and the check would fail.
        for (auto* child : panel->getChildren())
            if (auto* button = dynamic_cast<juce::Button*>(child);
                button != nullptr && button->getButtonText() == "...")
                button->onClick();
        pumpPosted();
        EXPECT_EQ(stage.dialogs.fileChoosers.size(), choosers + 1) << "the browse button's chooser";
        // Taken after the browse button, so that the difference below is the replace question
        // alone.
        const auto questions = stage.dialogs.messageBoxes.size();
        if (c.okOnExisting)
        {
            // Answered Cancel: the file stays and the dialog closes with 0.
            stage.dialogs.replyToNextMessageBox(0);
            c.okOnExisting();
            EXPECT_EQ(stage.dialogs.messageBoxes.size(), questions + 1) << "the replace question";
        }
        else if (auto* window = panel->findParentComponentOfClass<juce::DialogWindow>())
            window->exitModalState(0);
        // The per-track panel has no OK step here, so its window was ended with 0 directly. The
        // others close through the cancelled question.
        ASSERT_TRUE(pumpUntil([panel] { return panel->getParentComponent() == nullptr; }, "the dialog to close"));
        pumpPosted();
    }
    // Three of the dialogs were pointed at this file, and each replace question was answered with
    // Cancel.
    EXPECT_EQ(existing.loadFileAsString(), "kept");
    EXPECT_TRUE(processWide.fileChoosers.empty());
    EXPECT_TRUE(processWide.messageBoxes.empty());
}

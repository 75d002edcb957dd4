// The program as a process, started without a path: a song imported through the File menu into the new
// project, saved under a new name from the keys, and File > Quit without a question. The file then opens in
// this process as the program opens it, with the imported track in place of the new project's two.
#include "AppStage.h"

#include "document/EventTrack.h"
#include "document/ParameterTrees.h"
#include "editor/testing/Screenshots.h"
#include "standalone/testing/ProgramProcess.h"
#include "standalone/testing/ProgramRun.h"

#include <X11/keysym.h>

#include <cstdlib>

namespace
{

constexpr const char* kNewTitle = "(New Project) - Voxtrel";
// The debug-asan program shows its window about 2 s after its start; 20 times that.
constexpr int kStartMilliseconds = 40000;
// A chooser's answer, a save or a quit takes well under a second here.
constexpr int kStepMilliseconds = 20000;

using program_run::askedQuestions;

void screenshot(ProgramProcess& program, ProgramProcess::WindowId window, const char* step)
{
    const auto image = program.capture(window);
    ASSERT_TRUE(image.isValid()) << step;
    editor_testing::saveScreenshot(image, step);
}

// Note by note, what the score of song track `index` holds.
juce::StringArray notesOf(AudioController& controller, int index)
{
    juce::StringArray notes;
    auto* processor = controller.GetSingerProcessor(index);
    if (processor == nullptr || processor->GetNoteTrack() == nullptr)
        return notes;
    const auto& track = *processor->GetNoteTrack();
    for (int k = 0; k < track.GetNumEvents(); ++k)
    {
        const auto note = track.GetEvent(k);
        notes.add(juce::String(EventTrack::ClockOf(note)) + " " + note["Duration"].toString() + " " +
                  juce::String(GetNoteNumber(note)) + " " + note["Lyric"].toString());
    }
    return notes;
}

} // namespace

TEST(EndToEndImport, ASongImportedFromTheFileMenuIsSavedUnderANewNameAndQuitFromTheMenuAsksNothing)
{
    const juce::File song(VOXTREL_EXAMPLE_SONG);
    ASSERT_TRUE(song.existsAsFile());
    ::setenv("LSAN_OPTIONS", "suppressions=" VOXTREL_LSAN_SUPPRESSIONS, 1);
    const program_run::Home home(TemporaryFolder().getChildFile("voxtrel-end-to-end-" + juce::Uuid().toString()));
    const auto saved = home.folder.getChildFile("imported.hvsln");
    // The import chooser, Yes to the marks question, the Save As chooser.
    home.answers.replaceWithText("file " + song.getFullPathName() + "\n1\nfile " + saved.getFullPathName() + "\n");

    ProgramProcess program({juce::File(VOXTREL_PROGRAM), home.folder, {}, home.answers});
    ASSERT_TRUE(program.started());
    auto window = program.waitUntilReady(kNewTitle, kStartMilliseconds);
    ASSERT_NE(window, 0u) << "no window titled " << kNewTitle;
    screenshot(program, window, "1-new-project");

    // "File" is the first name in the window's menu bar (24 pixels high, at the top).
    const auto menu = program.openMenu(window, {16, 12}, kStepMilliseconds);
    ASSERT_NE(menu, 0u) << "the File menu did not open";
    screenshot(program, menu, "2-file-menu");
    // New Project, Open..., Save, Save As..., then "Import...".
    program.pressInMenu(XK_Down, 5);
    program.pressInMenu(XK_Return);
    ASSERT_TRUE(program.waitNudging(
        window, [&] { return askedQuestions(home.answers).size() >= 2; }, kStepMilliseconds))
        << "no import chooser and marks question";
    screenshot(program, window, "3-imported");
    // The program analyses the new track's song for a while after the import.
    ASSERT_TRUE(program.holdKeyUntil(
        window, XK_s, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier,
        [&] { return program.waitForWindow("imported - Voxtrel", 0) != 0; }, kStepMilliseconds))
        << "Save As did not name the project after its file";
    window = program.waitForWindow("imported - Voxtrel", kStepMilliseconds);
    EXPECT_TRUE(saved.existsAsFile());
    screenshot(program, window, "4-saved");

    // File > Quit, the menu's last item: the project is saved, so nothing is asked.
    ASSERT_NE(program.openMenu(window, {16, 12}, kStepMilliseconds), 0u) << "the File menu did not open";
    // New Project, Open..., Save, Save As..., Import..., Export, Open Recent, then Quit.
    program.pressInMenu(XK_Down, 8);
    program.pressInMenu(XK_Return);
    program.waitNudging(
        window, [&] { return program.waitForExit(0).has_value(); }, kStepMilliseconds);
    const auto status = program.waitForExit(0);
    ASSERT_TRUE(status.has_value()) << "still running after File > Quit";
    // AddressSanitizer's reports end the program with another status.
    EXPECT_EQ(*status, 0);

    const auto asked = askedQuestions(home.answers);
    ASSERT_EQ(asked.size(), 3u) << juce::File(home.answers.getFullPathName() + ".asked").loadFileAsString();
    EXPECT_EQ(asked[0]["kind"].toString(), "file");
    EXPECT_EQ(asked[0]["title"].toString(), "Import File");
    EXPECT_EQ(asked[0]["pattern"].toString(), "*.zqx;*.zqxt;*.xml;*.musicxml;*.mid;*.midi;*.hvsprj;*.hvmsln");
    EXPECT_EQ(asked[1]["kind"].toString(), "message");
    EXPECT_EQ(asked[1]["title"].toString(), "Load MusicXML");
    EXPECT_EQ(asked[1]["message"].toString(), "Load tempo, time signature, and key signature?");
    EXPECT_EQ(asked[2]["kind"].toString(), "file");
    EXPECT_EQ(asked[2]["title"].toString(), "Save As");
    for (const auto& question : asked)
        EXPECT_FALSE(question.hasProperty("unanswered")) << juce::JSON::toString(question, true);

    // Opened here as the program opens a file from its command line: the import replaced the new
    // project's empty tracks.
    app_testing::Stage stage;
    stage.open(saved.getFullPathName());
    ASSERT_EQ(stage.main().MakeTitle("Voxtrel"), "imported - Voxtrel");
    stage.waitForSongTracks();
    const auto records = stage.controller().GetTrackRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "sakura");
    EXPECT_EQ(records[0].type, TrackRecord::SongTrack);

    // The saved track holds the whole song: the same notes as the song imported here.
    stage.dialogs.replyToNextMessageBox(1);
    stage.main().ImportMusicXMLFile(song.getFullPathName());
    ASSERT_TRUE(editor_testing::pumpUntil([&] { return !notesOf(stage.controller(), 1).isEmpty(); }, "the score",
                                          juce::RelativeTime::seconds(120)));
    stage.waitForSongTracks();
    const auto expected = notesOf(stage.controller(), 1);
    EXPECT_GT(expected.size(), 10);
    EXPECT_EQ(notesOf(stage.controller(), 0).joinIntoString("\n"), expected.joinIntoString("\n"));
}

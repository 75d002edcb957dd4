// The whole job with the real program as a separate process, driven only by keys, clicks and the close
// request: open a song that voxtrel-solution made, move it up a semitone and undo and redo that, save
// from the File menu, export the mixdown from File > Export and check it against the saved song sung
// here, show the version window from the Help menu, then quit after an edit with the question answered
// Cancel and then No (the file keeps the saved song) or Yes (the file takes the edit).
#include "document/testing/WrapperTestSupport.h"
#include "editor/testing/Pump.h"
#include "editor/testing/Screenshots.h"
#include "standalone/app/SolutionFile.h"
#include "standalone/testing/ProgramProcess.h"
#include "standalone/testing/ProgramRun.h"
#include "standalone/testing/ReferenceSinger.h"
#include "standalone/testing/TestWav.h"
#include "standalone/tracks/AudioController.h"

#include "document/Singer.h"
#include "document/SongTreeIds.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

using program_run::askedQuestions;
using program_run::bytesOf;
using program_run::waitFor;

namespace ids = SongTreeIds;

// The debug-asan program takes a while to build its first window and to load the song's voice.
constexpr int kStartMilliseconds = 30000;
// The window's menu bar lies above the main component.
constexpr int kMenuBarHeight = 24;
// Points on the names "File" and "Help" in the bar.
constexpr int kFileX = 20;
constexpr int kHelpX = 192;
// Window points (menu bar included) on the editor's selection tool and on the piano roll where the
// song has no note, and the piano roll's area.
constexpr juce::Point<int> kSelectionTool{25, 435};
constexpr juce::Point<int> kEmptyRoll{300, 620};
const juce::Rectangle<int> kRoll{180, 340, 765, 345};
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kCancel = 0;
constexpr int kYes = 1;
constexpr int kNo = 2;

// The song track's stored state in a solution file (the first track), or an invalid tree.
juce::ValueTree songState(const juce::File& solution)
{
    const auto root = SolutionFile::Read(solution);
    const auto track = root.getChildWithName("Tracks").getChild(0);
    const auto* data = track["PluginData"].getBinaryData();
    return data != nullptr ? AudioController::DecodeTrackState(*data) : juce::ValueTree();
}

// The note numbers of the song track, in order.
std::vector<int> pitchesOf(const juce::File& solution)
{
    std::vector<int> pitches;
    const auto score = songState(solution).getChildWithName(ids::Song).getChildWithName(ids::Score);
    for (const auto& note : score)
        if (note.hasType(ids::Note))
            pitches.push_back(static_cast<int>(note[ids::PitchOctave]) * 12 + static_cast<int>(note[ids::PitchStep]));
    return pitches;
}

std::vector<int> raised(std::vector<int> pitches, int semitones)
{
    for (auto& p : pitches)
        p += semitones;
    return pitches;
}

// The song track of `solution` sung here with the default voice, offline at 48 kHz, on the program's
// scale (x 2^-15, clamped) and over the length the program's export takes, then written and read back
// through a 16-bit stereo WAV file as the export writes its own.
juce::AudioBuffer<float> referenceRender(const juce::File& solution, const juce::File& wavFile)
{
    DefaultVoiceFolders folders;
    ReferenceSinger reference(songState(solution), DefaultVoiceRecord());
    if (!reference.waitUntilReady(juce::RelativeTime::seconds(120)))
        return {};
    const double samplesSpanned = reference.songLength() * kRate;
    const int length = (static_cast<int>(std::floor(samplesSpanned / kBlock)) + 1) * kBlock;
    juce::AudioBuffer<float> rendered;
    if (!reference.render(rendered, length, kRate, kBlock))
        return {};
    {
        juce::WavAudioFormat wav;
        wavFile.deleteFile();
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(new juce::FileOutputStream(wavFile), kRate, 2, 16, {}, 0));
        if (writer == nullptr || !writer->writeFromAudioSampleBuffer(rendered, 0, length))
            return {};
    }
    double rate = 0.0;
    int bits = 0;
    return ReadTestWav(wavFile, rate, bits);
}

// A fresh home with the settings the run starts from, the song as voxtrel-solution writes it, and the
// program started on it.
class EndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.createDirectory());
        ::setenv("LSAN_OPTIONS", "suppressions=" VOXTREL_LSAN_SUPPRESSIONS, 1);
        // Sanitizer reports go to files the test reads; the program finds no sound server either.
        const juce::String logs = "log_path=" + home.getChildFile("sanitizer").getFullPathName();
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"})
        {
            const char* options = std::getenv(name);
            ::setenv(name, (options != nullptr ? juce::String(options) + ":" + logs : logs).toRawUTF8(), 1);
        }
        ::setenv("JACK_NO_START_SERVER", "1", 1);
        ::setenv("JACK_DEFAULT_SERVER", ("voxtrel-none-" + juce::Uuid().toString()).toRawUTF8(), 1);

        ASSERT_TRUE(exportFolder.createDirectory());
        auto settings = home.getChildFile(".config/Halvern/Voxtrel/Host");
        ASSERT_TRUE(settings.createDirectory());
        juce::DynamicObject::Ptr config = new juce::DynamicObject();
        config->setProperty("default_chooser_dir", exportFolder.getFullPathName());
        ASSERT_TRUE(settings.getChildFile("config.json").replaceWithText(juce::JSON::toString(config.get())));

        juce::ChildProcess tool;
        ASSERT_TRUE(
            tool.start(juce::StringArray{VOXTREL_SOLUTION_TOOL, VOXTREL_EXAMPLE_SONG, solution.getFullPathName()},
                       juce::ChildProcess::wantStdErr));
        const auto toolErrors = tool.readAllProcessOutput();
        ASSERT_TRUE(tool.waitForProcessToFinish(300000));
        ASSERT_EQ(tool.getExitCode(), 0u) << toolErrors;
        original = pitchesOf(solution);
        ASSERT_FALSE(original.empty()) << "the tool's song has no notes";
    }
    void TearDown() override
    {
        program.reset();
        home.deleteRecursively();
    }

    // Starts the program on the song with these answers; returns its main window once it takes input.
    ProgramProcess::WindowId start(const juce::String& script)
    {
        answers.replaceWithText(script);
        program = std::make_unique<ProgramProcess>(
            ProgramProcess::Options{juce::File(VOXTREL_PROGRAM), home, {solution.getFullPathName()}, answers});
        return program->started() ? program->waitUntilReady(kTitle, kStartMilliseconds) : 0;
    }

    // The window once it has stopped changing (the engine sings and the views repaint after an edit).
    // The window once `stillFor` captures 400 ms apart showed the same as the one before them.
    juce::Image settled(ProgramProcess::WindowId window, int stillFor = 1)
    {
        auto last = program->capture(window);
        int still = 0;
        for (int waited = 0; waited < 20000; waited += 400)
        {
            juce::Thread::sleep(400);
            auto next = program->capture(window);
            if (next.isValid() && last.isValid() && next.getBounds() == last.getBounds() &&
                editor_testing::fractionDiffering(next, last, next.getBounds()) == 0.0)
            {
                if (++still >= stillFor)
                    return next;
            }
            else
            {
                still = 0;
            }
            last = next;
        }
        return last;
    }

    void screenshot(ProgramProcess::WindowId window, const juce::String& step)
    {
        const auto image = program->capture(window);
        EXPECT_TRUE(image.isValid()) << step;
        if (image.isValid())
            editor_testing::saveScreenshot(image, step);
    }

    // A click on a name in the menu bar: "File" is the first, "Help" the fourth.
    // The menu keeps the input focus, so its keys go wherever the focus is.
    void openMenu(ProgramProcess::WindowId window, int x)
    {
        EXPECT_NE(program->openMenu(window, {x, kMenuBarHeight / 2}, 20000), 0u) << "no menu opened at " << x;
    }
    void pressInMenu(unsigned long key, int times = 1) { program->pressInMenu(key, times); }
    // The window with the menus over it.
    void menuScreenshot(ProgramProcess::WindowId window, const juce::String& step)
    {
        juce::Thread::sleep(500);
        const auto image = program->captureScreen(program->getBounds(window));
        EXPECT_TRUE(image.isValid()) << step;
        if (image.isValid())
            editor_testing::saveScreenshot(image, step);
    }
    // A key or chord for the piano roll, its modifiers held until the roll differs from `before`, as a
    // person waits to see a key take effect (a busy program may get to the key after the chord is up,
    // or leave it queued until more input comes); whether it did within 20 s.
    bool pressUntilTheRollChanges(ProgramProcess::WindowId window, unsigned long key, int modifiers,
                                  const juce::Image& before)
    {
        return program->holdKeyUntil(
            window, key, modifiers,
            [&]
            {
                const auto now = program->capture(window);
                return now.isValid() && now.getBounds() == before.getBounds() &&
                       editor_testing::fractionDiffering(before, now, kRoll.getIntersection(now.getBounds())) > 0.0;
            },
            20000);
    }

    // Steps 1 and 2: the title, then the whole song a semitone up from the keys, undone and redone.
    void editTheSong(ProgramProcess::WindowId window);
    // Step 3: File > Save, and the file read here.
    void saveFromTheMenu(ProgramProcess::WindowId window);
    // Step 4: File > Export > "Audio Mixdown...", OK, and the file against the saved song sung here.
    void exportTheMixdown(ProgramProcess::WindowId window);
    // Step 5: Help > "About Voxtrel", then Escape.
    void showTheVersion(ProgramProcess::WindowId window);
    // Step 6: one more semitone, then the close request answered Cancel.
    void editAndCancelTheQuit(ProgramProcess::WindowId window);
    // Steps 1 to 6, up to the close request answered Cancel.
    void runToTheLastQuestion(ProgramProcess::WindowId window)
    {
        editTheSong(window);
        if (HasFatalFailure())
            return;
        saveFromTheMenu(window);
        if (HasFatalFailure())
            return;
        exportTheMixdown(window);
        showTheVersion(window);
        editAndCancelTheQuit(window);
    }
    // Steps 1 to 6 with the program started on the song, then step 7: the close request again, answered
    // `lastAnswer`, ends the program with status 0.
    void runAndQuitAnswering(int lastAnswer, const char* answerName);
    // Step 8: the questions asked are those of the script, and no sanitizer spoke.
    void expectTheScriptAndNoReports();

    static constexpr const char* kTitle = "song - Voxtrel";
    juce::File home = TemporaryFolder().getChildFile("voxtrel-e2e-" + juce::Uuid().toString());
    juce::File solution = home.getChildFile("song.hvsln");
    juce::File answers = home.getChildFile("answers.txt");
    juce::File exportFolder = home.getChildFile("exports");
    std::vector<int> original;
    juce::MemoryBlock saved;
    std::unique_ptr<ProgramProcess> program;
};

void EndToEnd::editTheSong(ProgramProcess::WindowId window)
{
    screenshot(window, "1-opened");
    // A click on the song track's header shows its editor; the selection tool, then a click on an empty
    // place of the piano roll, gives the editor the keys without adding a note.
    program->focus(window);
    program->click(window, {60, 70 + kMenuBarHeight});
    juce::Thread::sleep(1500);
    program->click(window, kSelectionTool);
    juce::Thread::sleep(300);
    program->click(window, kEmptyRoll);
    // What every later roll is compared with: a slow build may pause between the editor's first
    // paints, so the roll must stay the same a while.
    const auto ready = settled(window, 4);
    ASSERT_TRUE(pressUntilTheRollChanges(window, XK_a, juce::ModifierKeys::ctrlModifier, ready))
        << "Ctrl+A selected nothing on screen";
    ASSERT_TRUE(pressUntilTheRollChanges(window, XK_Up, 0, settled(window))) << "Up moved nothing on screen";
    const auto up = settled(window);
    editor_testing::saveScreenshot(up, "2-up");
    ASSERT_TRUE(pressUntilTheRollChanges(window, XK_z, juce::ModifierKeys::ctrlModifier, up))
        << "Ctrl+Z changed nothing on screen";
    const auto undone = settled(window);
    editor_testing::saveScreenshot(undone, "2-undone");
    ASSERT_TRUE(pressUntilTheRollChanges(window, XK_y, juce::ModifierKeys::ctrlModifier, undone))
        << "Ctrl+Y changed nothing on screen";
    const auto redone = settled(window);
    editor_testing::saveScreenshot(redone, "2-redone");
    ASSERT_TRUE(ready.isValid() && up.isValid() && undone.isValid() && redone.isValid());
    // The piano roll below the track list. Undo and redo leave the notes unselected, so the undone roll
    // is the roll before the selection; the saved file tells the redo (step 3).
    const auto roll = kRoll.getIntersection(up.getBounds());
    const double moved = editor_testing::fractionDiffering(ready, up, roll);
    EXPECT_GT(moved, 0.0) << "Up moved nothing on screen";
    // What the engine paints late (a curve, a hover) may still differ by a few pixels; a move that
    // stayed differs by as much as the move itself.
    EXPECT_LT(editor_testing::fractionDiffering(ready, undone, roll), moved / 10) << "Ctrl+Z did not undo the move";
    EXPECT_GT(editor_testing::fractionDiffering(undone, redone, roll), 0.0) << "Ctrl+Y changed nothing on screen";
}

void EndToEnd::saveFromTheMenu(ProgramProcess::WindowId window)
{
    const auto bytesBefore = bytesOf(solution);
    openMenu(window, kFileX);
    // New Project, "Open...", Save.
    pressInMenu(XK_Down, 3);
    menuScreenshot(window, "3-file-menu");
    pressInMenu(XK_Return);
    ASSERT_TRUE(waitFor([&] { return bytesOf(solution) != bytesBefore; }, 20000)) << "File > Save wrote nothing";
    saved = bytesOf(solution);
    EXPECT_EQ(pitchesOf(solution), raised(original, 1));
    screenshot(window, "3-saved");
}

void EndToEnd::exportTheMixdown(ProgramProcess::WindowId window)
{
    const auto wav = exportFolder.getChildFile("export.wav");
    openMenu(window, kFileX);
    // Down to Export (New Project, "Open...", Save, "Save As...", "Import...", Export), then Right opens
    // it with its first item, "Audio Mixdown...", highlighted.
    pressInMenu(XK_Down, 6);
    pressInMenu(XK_Right);
    juce::Thread::sleep(500);
    menuScreenshot(window, "4-export-menu");
    pressInMenu(XK_Return);
    const auto dialog = program->waitForWindow("Export Settings", 20000);
    ASSERT_NE(dialog, 0u) << "no export settings window";
    juce::Thread::sleep(500);
    screenshot(dialog, "4-export-settings");
    // OK lies 150 pixels left of and 30 above the content's bottom-right corner, inside a one-pixel border.
    const auto bounds = program->getBounds(dialog);
    program->focus(dialog);
    program->click(dialog, {bounds.getWidth() - 1 - 150, bounds.getHeight() - 1 - 30});
    const auto progress = program->waitForWindow("Exporting...", 20000);
    ASSERT_NE(progress, 0u) << "no progress window";
    // The screen over it, once it has painted, while it still shows.
    const auto progressBounds = program->getBounds(progress);
    juce::Thread::sleep(300);
    if (program->countWindows("Exporting...") > 0)
        editor_testing::saveScreenshot(program->captureScreen(progressBounds), "4-exporting");
    ASSERT_TRUE(program->waitForWindowToGo("Exporting...", 600000)) << "the render did not end";
    EXPECT_TRUE(program->waitForWindowToGo("Export Settings", 5000));
    screenshot(window, "4-exported");

    double rate = 0.0;
    int bits = 0;
    const auto got = ReadTestWav(wav, rate, bits);
    ASSERT_GT(got.getNumSamples(), 0) << "no export.wav in the chooser folder";
    EXPECT_EQ(rate, kRate);
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(got.getNumChannels(), 2);
    const auto expected = referenceRender(solution, home.getChildFile("reference.wav"));
    ASSERT_GT(expected.getNumSamples(), 0) << "no reference render";
    EXPECT_EQ(got.getNumSamples(), expected.getNumSamples());
    float worst = 0.0f;
    float loudest = 0.0f;
    const int length = juce::jmin(got.getNumSamples(), expected.getNumSamples());
    for (int c = 0; c < juce::jmin(2, got.getNumChannels()); ++c)
        for (int i = 0; i < length; ++i)
        {
            worst = juce::jmax(worst, std::abs(got.getSample(c, i) - expected.getSample(c, i)));
            loudest = juce::jmax(loudest, std::abs(expected.getSample(c, i)));
        }
    EXPECT_GT(loudest, 0.01f) << "the reference is silent";
    EXPECT_LE(worst, 1.0f / 32768.0f + 1e-6f) << "the export differs from the saved song sung here";
}

void EndToEnd::showTheVersion(ProgramProcess::WindowId window)
{
    // Help is the fourth name in the bar: "Check for Update", "View Manual", "Terms of Use",
    // "System information", "About Voxtrel".
    openMenu(window, kHelpX);
    pressInMenu(XK_Down, 5);
    menuScreenshot(window, "5-help-menu");
    pressInMenu(XK_Return);
    const auto about = program->waitForWindow("Version information", 20000);
    ASSERT_NE(about, 0u) << "no version window";
    juce::Thread::sleep(500);
    screenshot(about, "5-version");
    program->pressKey(about, XK_Escape);
    EXPECT_TRUE(program->waitForWindowToGo("Version information", 10000)) << "Escape left the version window";
}

void EndToEnd::editAndCancelTheQuit(ProgramProcess::WindowId window)
{
    program->focus(window);
    program->click(window, kEmptyRoll);
    ASSERT_TRUE(pressUntilTheRollChanges(window, XK_a, juce::ModifierKeys::ctrlModifier, settled(window)))
        << "Ctrl+A selected nothing on screen";
    ASSERT_TRUE(pressUntilTheRollChanges(window, XK_Up, 0, settled(window))) << "Up moved nothing on screen";
    settled(window);
    program->requestClose(window);
    ASSERT_TRUE(waitFor([this] { return askedQuestions(answers).size() == 1; }, 20000)) << "no question";
    const auto question = askedQuestions(answers)[0];
    EXPECT_EQ(question["title"].toString(), "Voxtrel");
    EXPECT_EQ(question["message"].toString(), "Save the current project?");
    const auto buttons = question["buttons"];
    ASSERT_TRUE(buttons.isArray());
    EXPECT_EQ(buttons[0].toString() + "/" + buttons[1].toString() + "/" + buttons[2].toString(), "Yes/No/Cancel");
    EXPECT_EQ(buttons.size(), 3);
    juce::Thread::sleep(1000);
    EXPECT_FALSE(program->waitForExit(0).has_value()) << "Cancel quit";
    // Still open, and still marked as unsaved.
    EXPECT_NE(program->waitForWindow(juce::String("*") + kTitle, 1000), 0u) << "Cancel closed the window";
    EXPECT_TRUE(bytesOf(solution) == saved) << "Cancel wrote the file";
    screenshot(window, "6-cancelled");
}

void EndToEnd::runAndQuitAnswering(int lastAnswer, const char* answerName)
{
    const auto window = start(juce::String(kCancel) + "\n" + juce::String(lastAnswer) + "\n");
    ASSERT_NE(window, 0u) << "no window titled after the song";
    runToTheLastQuestion(window);
    if (HasFatalFailure())
        return;
    program->requestClose(window);
    const auto status = program->waitForExit(10000);
    ASSERT_TRUE(status.has_value()) << "still running 10 s after the close request answered " << answerName;
    EXPECT_EQ(*status, 0);
}

void EndToEnd::expectTheScriptAndNoReports()
{
    const auto questions = askedQuestions(answers);
    ASSERT_EQ(questions.size(), 2u) << juce::File(answers.getFullPathName() + ".asked").loadFileAsString();
    for (const auto& q : questions)
    {
        EXPECT_EQ(q["kind"].toString(), "message");
        EXPECT_EQ(q["message"].toString(), "Save the current project?");
        EXPECT_FALSE(q.hasProperty("unanswered"));
    }
    for (const auto& report : home.findChildFiles(juce::File::findFiles, false, "sanitizer*"))
        ADD_FAILURE() << report.loadFileAsString();
}

} // namespace

TEST_F(EndToEnd, OpensEditsSavesExportsAndQuitsWithoutLosingTheSavedSong)
{
    runAndQuitAnswering(kNo, "No");
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(bytesOf(solution) == saved) << "No changed the saved file";
    expectTheScriptAndNoReports();
}

TEST_F(EndToEnd, YesAtTheLastQuestionSavesTheLastEdit)
{
    runAndQuitAnswering(kYes, "Yes");
    if (HasFatalFailure())
        return;
    EXPECT_EQ(pitchesOf(solution), raised(original, 2));
    expectTheScriptAndNoReports();
}

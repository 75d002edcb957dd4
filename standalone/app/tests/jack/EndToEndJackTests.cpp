// The program as a process on a JACK dummy server that its device settings name: Space plays for a
// second, Space stops, and Save As keeps the play position where playback stopped.
#include "document/testing/WrapperTestSupport.h"
#include "editor/testing/Screenshots.h"
#include "standalone/app/SolutionFile.h"
#include "standalone/testing/JackServer.h"
#include "standalone/testing/ProgramProcess.h"
#include "standalone/testing/ProgramRun.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdlib>

namespace
{

constexpr const char* kNewTitle = "(New Project) - Voxtrel";
// The debug-asan program shows its window about 2 s after its start; 20 times that.
constexpr int kStartMilliseconds = 40000;
// A key's effect, a save or a quit takes well under a second here.
constexpr int kStepMilliseconds = 20000;

// Beside the program's other process runs, whatever this executable is called.
void screenshot(ProgramProcess& program, ProgramProcess::WindowId window, const char* step)
{
    const auto image = program.capture(window);
    ASSERT_TRUE(image.isValid()) << step;
    const auto own = editor_testing::screenshotFile(step);
    const auto file = own.getParentDirectory().getSiblingFile("standalone_app").getChildFile(own.getFileName());
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    file.deleteFile();
    juce::FileOutputStream out(file);
    EXPECT_TRUE(out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out)) << file.getFullPathName();
}

// Waits `milliseconds`, nudging the window so that it reads its input meanwhile.
void playFor(ProgramProcess& program, ProgramProcess::WindowId window, int milliseconds)
{
    program.waitNudging(
        window, [] { return false; }, milliseconds);
}

} // namespace

TEST(EndToEndJack, SpacePlaysForASecondThroughTheServerAndSaveAsKeepsWherePlaybackStopped)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "JUCE's JACK device sets its active ports in open() while its process callback reads them";
#endif
    // The program finds the server by the name this puts into the environment it inherits.
    JackServer server;
    const program_run::Home run(TemporaryFolder().getChildFile("voxtrel-end-to-end-jack-" + juce::Uuid().toString()));
    const auto& home = run.folder;
    ASSERT_TRUE(home.isDirectory());
    ::setenv("LSAN_OPTIONS", "suppressions=" VOXTREL_LSAN_SUPPRESSIONS, 1);

    // The server's playback ports belong to its client "system".
    const auto settings = home.getChildFile(".config/Halvern/Voxtrel/Host");
    ASSERT_TRUE(settings.createDirectory());
    ASSERT_TRUE(settings.getChildFile("device_settings.xml")
                    .replaceWithText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                     "<DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\" "
                                     "audioInputDeviceName=\"\" audioDeviceRate=\"48000\" "
                                     "audioDeviceBufferSize=\"512\"/>\n"));
    const auto saved = home.getChildFile("played.hvsln");
    const auto answers = home.getChildFile("answers.txt");
    answers.replaceWithText("file " + saved.getFullPathName() + "\n");

    ProgramProcess program({juce::File(VOXTREL_PROGRAM), home, {}, answers});
    ASSERT_TRUE(program.started());
    auto window = program.waitUntilReady(kNewTitle, kStartMilliseconds);
    ASSERT_NE(window, 0u) << "no window titled " << kNewTitle;
    screenshot(program, window, "1-started");

    program.focus(window);
    program.pressKey(window, XK_space);
    playFor(program, window, 1000);
    screenshot(program, window, "2-playing");
    program.pressKey(window, XK_space);
    playFor(program, window, 300);
    screenshot(program, window, "3-stopped");

    ASSERT_TRUE(program.holdKeyUntil(
        window, XK_s, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier,
        [&] { return program.waitForWindow("played - Voxtrel", 0) != 0; }, kStepMilliseconds))
        << "Save As did not name the project after its file";
    window = program.waitForWindow("played - Voxtrel", kStepMilliseconds);
    program.requestClose(window);
    program.waitNudging(
        window, [&] { return program.waitForExit(0).has_value(); }, kStepMilliseconds);
    const auto status = program.waitForExit(0);
    ASSERT_TRUE(status.has_value()) << "still running after the close request";
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(juce::File(answers.getFullPathName() + ".asked").loadFileAsString().contains("Save As"));

    // Without a running device the position would still be 0.
    const auto tree = SolutionFile::Read(saved);
    ASSERT_TRUE(tree.isValid());
    const auto play = tree.getChildWithName("PlayControl");
    ASSERT_TRUE(play.hasProperty("PlayPosition"));
    const double position = play["PlayPosition"];
    EXPECT_GE(position, 0.5);
    EXPECT_LE(position, 2.0);
    std::printf("JACK dummy server %s: played to %.3f s\n", server.GetName().c_str(), position);
}

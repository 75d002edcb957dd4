// The program as a process with a solution that voxtrel-solution wrote: the title names it, Save As
// from the keys writes the same bytes, and quitting after an edit asks before anything goes.
#include "document/testing/WrapperTestSupport.h"
#include "editor/settings/Config.h"
#include "services/catalogue/VoiceCatalog.h"
#include "standalone/testing/ProgramProcess.h"
#include "standalone/testing/ProgramRun.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdlib>

namespace
{

using program_run::bytesOf;
using program_run::waitFor;

// The debug-asan program takes a while to build its first window and to load the song's voice.
constexpr int kStartMilliseconds = 30000;

juce::StringArray askedLines(const juce::File& answers)
{
    return juce::StringArray::fromLines(juce::File(answers.getFullPathName() + ".asked").loadFileAsString().trim());
}

} // namespace

TEST(ProjectProcess, OpensSavesAndAsksBeforeQuittingWithChanges)
{
    const program_run::Home run(TemporaryFolder().getChildFile("voxtrel-project-" + juce::Uuid().toString()));
    const auto& home = run.folder;
    ASSERT_TRUE(home.isDirectory());
    ::setenv("LSAN_OPTIONS", "suppressions=" VOXTREL_LSAN_SUPPRESSIONS, 1);

    const auto solution = home.getChildFile("sakura.hvsln");
    juce::ChildProcess tool;
    ASSERT_TRUE(tool.start(juce::StringArray{VOXTREL_SOLUTION_TOOL, VOXTREL_EXAMPLE_SONG, solution.getFullPathName()},
                           juce::ChildProcess::wantStdErr));
    const auto toolErrors = tool.readAllProcessOutput();
    ASSERT_TRUE(tool.waitForProcessToFinish(300000));
    ASSERT_EQ(tool.getExitCode(), 0u) << toolErrors;
    ASSERT_TRUE(solution.existsAsFile());
    const auto written = bytesOf(solution);

    const auto copy = home.getChildFile("copy.hvsln");
    const auto answers = home.getChildFile("answers.txt");
    answers.replaceWithText("file " + copy.getFullPathName() + "\n2\n");
    ProgramProcess program({juce::File(VOXTREL_PROGRAM), home, {solution.getFullPathName()}, answers});
    ASSERT_TRUE(program.started());
    auto window = program.waitUntilReady("sakura - Voxtrel", kStartMilliseconds);
    ASSERT_NE(window, 0u) << "no window titled after the solution";

    program.focus(window);
    program.pressKey(window, XK_s, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
    ASSERT_TRUE(waitFor([&copy] { return copy.existsAsFile(); }, 20000)) << "Save As wrote nothing";
    ASSERT_NE(program.waitForWindow("copy - Voxtrel", 10000), 0u);
    EXPECT_TRUE(bytesOf(copy) == written) << "the opened solution saved again differs from the tool's";
    const auto saved = bytesOf(copy);

    // An edit from the keys, then the close request: the question comes, No quits and writes nothing.
    // The song track is selected by a click on its header, then the editor takes the keys.
    window = program.waitForWindow("copy - Voxtrel", 1000);
    program.focus(window);
    // The window's menu bar (24 pixels) lies above the main component.
    program.click(window, {60, 70 + 24});
    juce::Thread::sleep(1500);
    program.click(window, {480, 500 + 24});
    juce::Thread::sleep(500);
    program.pressKey(window, XK_a, juce::ModifierKeys::ctrlModifier);
    juce::Thread::sleep(300);
    program.pressKey(window, XK_Up);
    juce::Thread::sleep(1000);
    program.requestClose(window);
    const auto status = program.waitForExit(20000);
    ASSERT_TRUE(status.has_value()) << "still running after the close request";
    EXPECT_EQ(*status, 0);
    const auto asked = askedLines(answers);
    ASSERT_EQ(asked.size(), 2) << asked.joinIntoString("\n");
    EXPECT_TRUE(asked[1].contains("Save the current project?")) << asked[1];
    EXPECT_TRUE(bytesOf(copy) == saved);
    EXPECT_TRUE(bytesOf(solution) == written);
}

// The tool's failures: one line, status 2 for the usage and 1 otherwise, and no file.
TEST(ProjectProcess, TheSolutionToolFailsInOneLineAndWritesNothing)
{
    ::setenv("LSAN_OPTIONS", "suppressions=" VOXTREL_LSAN_SUPPRESSIONS, 1);
    const auto folder = TemporaryFolder().getChildFile("voxtrel-solution-" + juce::Uuid().toString());
    ASSERT_TRUE(folder.createDirectory());
    const auto notSong = folder.getChildFile("noise.musicxml");
    notSong.replaceWithText("not a score");
    const auto out = folder.getChildFile("out.hvsln");
    struct Case
    {
        juce::StringArray arguments;
        unsigned status;
    };
    const Case cases[]{
        {{VOXTREL_SOLUTION_TOOL}, 2},
        {{VOXTREL_SOLUTION_TOOL, VOXTREL_EXAMPLE_SONG}, 2},
        {{VOXTREL_SOLUTION_TOOL, folder.getChildFile("missing.musicxml").getFullPathName(), out.getFullPathName()}, 1},
        {{VOXTREL_SOLUTION_TOOL, notSong.getFullPathName(), out.getFullPathName()}, 1},
        {{VOXTREL_SOLUTION_TOOL, VOXTREL_EXAMPLE_SONG, folder.getChildFile("no/such/folder.hvsln").getFullPathName()},
         1},
    };
    for (const auto& c : cases)
    {
        juce::ChildProcess tool;
        ASSERT_TRUE(tool.start(c.arguments, juce::ChildProcess::wantStdErr));
        juce::StringArray lines;
        // A debug build of the library prints its version before the program starts.
        for (const auto& line : juce::StringArray::fromLines(tool.readAllProcessOutput().trim()))
            if (!line.startsWith("JUCE v"))
                lines.add(line);
        const auto errors = lines.joinIntoString("\n");
        ASSERT_TRUE(tool.waitForProcessToFinish(300000));
        EXPECT_EQ(tool.getExitCode(), c.status) << c.arguments.joinIntoString(" ");
        EXPECT_EQ(lines.size(), 1) << errors;
        EXPECT_FALSE(out.exists());
    }
    folder.deleteRecursively();
}

// The tool keeps no settings: two fresh homes and a home that the program has used give the same file,
// and no file appears under any of them.
TEST(ProjectProcess, TheSolutionToolWritesTheSameBytesInAnyHomeAndNothingThere)
{
    ::setenv("LSAN_OPTIONS", "suppressions=" VOXTREL_LSAN_SUPPRESSIONS, 1);
    const program_run::Home run(TemporaryFolder().getChildFile("voxtrel-solution-homes-" + juce::Uuid().toString()));
    const auto out = run.folder.getChildFile("out");
    ASSERT_TRUE(out.createDirectory());

    // The used home holds the settings the program leaves: a last selected voice without its symbols.
    const auto used = run.folder.getChildFile("used");
    {
        Config settings(used.getChildFile(".config/Halvern/Voxtrel/Host"), used.getChildFile(".config/Halvern/Host"));
        auto voice = VoiceCatalog(InstalledVoicesFolder()).createDefaultVoiceTree();
        ASSERT_TRUE(voice.isValid());
        voice.removeChild(voice.getChildWithName("SpecialSymbol"), nullptr);
        settings.setLastSelectedVoiceInfo(voice);
    }
    const auto filesUnder = [](const juce::File& home)
    {
        juce::StringArray files;
        for (const auto& file : home.findChildFiles(juce::File::findFiles, true, "*"))
            files.add(file.getRelativePathFrom(home) + " " + juce::String(file.getSize()));
        files.sort(false);
        return files;
    };
    const auto usedFiles = filesUnder(used);
    ASSERT_FALSE(usedFiles.isEmpty());

    std::vector<juce::MemoryBlock> written;
    for (const char* name : {"fresh1", "fresh2", "used"})
    {
        const auto home = run.folder.getChildFile(name);
        ASSERT_TRUE(home.createDirectory());
        const auto before = filesUnder(home);
        const auto solution = out.getChildFile(juce::String(name) + ".hvsln");
        juce::ChildProcess tool;
        ASSERT_TRUE(
            tool.start(juce::StringArray{"/usr/bin/env", "-u", "XDG_CONFIG_HOME", "HOME=" + home.getFullPathName(),
                                         VOXTREL_SOLUTION_TOOL, VOXTREL_EXAMPLE_SONG, solution.getFullPathName()},
                       juce::ChildProcess::wantStdErr));
        const auto errors = tool.readAllProcessOutput();
        ASSERT_TRUE(tool.waitForProcessToFinish(300000));
        ASSERT_EQ(tool.getExitCode(), 0u) << name << ": " << errors;
        written.push_back(bytesOf(solution));
        EXPECT_GT(written.back().getSize(), 0u) << name;
        EXPECT_EQ(filesUnder(home), before) << name << ": the tool left files in the home";
    }
    EXPECT_TRUE(written[0] == written[1]) << "two fresh homes gave different files";
    EXPECT_TRUE(written[0] == written[2]) << "a used home gave another file";
}

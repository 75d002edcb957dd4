// The program run as a process on a fresh home: its window, its picture, a clean quit on the close
// request, what it leaves in the settings and the song-voice folder, and one instance per user.
#include "document/testing/WrapperTestSupport.h"
#include "editor/testing/Screenshots.h"
#include "standalone/testing/ProgramProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

constexpr const char* kTitle = "(New Project) - Voxtrel";
// The debug-asan program takes a while to build its first window.
constexpr int kStartMilliseconds = 20000;

struct Home
{
    Home() : folder(TemporaryFolder().getChildFile("voxtrel-process-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
        answers.replaceWithText("");
        ::setenv("LSAN_OPTIONS", "suppressions=" VOXTREL_LSAN_SUPPRESSIONS, 1);
    }
    ~Home() { folder.deleteRecursively(); }

    ProgramProcess::Options options(juce::StringArray arguments = {}) const
    {
        return {juce::File(VOXTREL_PROGRAM), folder, std::move(arguments), answers};
    }
    juce::File settings(const char* name) const
    {
        return folder.getChildFile(".config/Halvern/Voxtrel/Host").getChildFile(name);
    }
    juce::File voice() const
    {
        return folder.getChildFile(".config/Halvern/Voxtrel/voices/Singer/Default")
            .getChildFile(VOXTREL_DEFAULT_VOICE_VERSION)
            .getChildFile("Default.voice");
    }

    juce::File folder;
    juce::File answers = folder.getChildFile("answers.txt");
};

// Starts, shows the main window, then quits on the close request.
void runOnce(const Home& home, bool screenshot)
{
    ProgramProcess program(home.options());
    ASSERT_TRUE(program.started());
    ASSERT_NE(program.waitForWindow(kTitle, kStartMilliseconds), 0u) << "no main window";
    // The program reports when its window takes input (the splash gone); the window may have got a new
    // X window meanwhile (a look-and-feel change re-creates it), so it is looked up again.
    const auto window = program.waitUntilReady(kTitle, kStartMilliseconds);
    ASSERT_NE(window, 0u) << "the main window never took input";
    EXPECT_EQ(program.countWindows("Welcome to Voxtrel!"), 0);
    const auto bounds = program.getBounds(window);
    EXPECT_GE(bounds.getWidth(), 720);
    EXPECT_GE(bounds.getHeight(), 720);
    if (screenshot)
    {
        const auto image = program.capture(window);
        ASSERT_TRUE(image.isValid());
        EXPECT_TRUE(editor_testing::saveScreenshot(image).existsAsFile());
    }
    program.requestClose(window);
    const auto status = program.waitForExit(5000);
    ASSERT_TRUE(status.has_value()) << "still running 5 s after the close request";
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(juce::File(home.answers.getFullPathName() + ".asked").loadFileAsString().isEmpty())
        << "it asked a question";
}

} // namespace

TEST(ProgramProcess, StartsOnAFreshHomeQuitsCleanlyAndKeepsTheDefaultVoice)
{
    Home home;
    runOnce(home, true);
    if (HasFatalFailure())
        return;
    const auto config = juce::JSON::parse(home.settings("config.json"));
    EXPECT_TRUE(config.hasProperty("window_state"));
    EXPECT_TRUE(config.hasProperty("recent_files"));

    const auto voice = home.voice();
    ASSERT_TRUE(voice.existsAsFile());
    juce::MemoryBlock copied, built;
    voice.loadFileAsData(copied);
    juce::File(VOXTREL_INSTALLED_VOICES)
        .getChildFile("Default")
        .getChildFile(VOXTREL_DEFAULT_VOICE_VERSION)
        .getChildFile("Default.voice")
        .loadFileAsData(built);
    EXPECT_TRUE(copied == built);

    // The second start copies nothing; a different file at that path stays as it is.
    const auto modified = voice.getLastModificationTime();
    runOnce(home, false);
    EXPECT_EQ(voice.getLastModificationTime(), modified);
    voice.replaceWithText("planted");
    runOnce(home, false);
    EXPECT_EQ(voice.loadFileAsString(), "planted");
}

TEST(ProgramProcess, OneInstancePerUser)
{
    Home home, other;
    ProgramProcess first(home.options());
    const auto window = first.waitForWindow(kTitle, kStartMilliseconds);
    ASSERT_NE(window, 0u);

    const auto solution = home.folder.getChildFile("song.hvsln");
    solution.replaceWithText("x");
    ProgramProcess second(home.options({solution.getFullPathName()}));
    const auto status = second.waitForExit(kStartMilliseconds);
    ASSERT_TRUE(status.has_value()) << "a second start by the same user kept running";
    EXPECT_EQ(*status, 0);
    EXPECT_FALSE(first.waitForExit(0).has_value()) << "the first one ended";
    EXPECT_NE(first.waitForWindow(kTitle, 1000), 0u) << "the first one's title changed";
    EXPECT_EQ(second.countWindows(kTitle), 0);

    ProgramProcess elsewhere(other.options());
    EXPECT_NE(elsewhere.waitForWindow(kTitle, kStartMilliseconds), 0u) << "another home was held up";
    EXPECT_FALSE(first.waitForExit(0).has_value()) << "the first one ended";
}

#include "services/diagnostics/SentryWrapper.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

juce::File freshLog(const char* name)
{
    auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("voxtrel-diagnostics");
    auto file = folder.getChildFile(name);
    file.deleteFile();
    return file;
}

} // namespace

TEST(SentryWrapper, WritesOneLinePerBreadcrumbWithItsLevel)
{
    const auto log = freshLog("levels.log");
    {
        SentryWrapper sentry(log);
        EXPECT_EQ(sentry.getLogFile(), log);
        sentry.addBreadcrumb(SentryWrapper::Normal, "SetVoice");
        sentry.addBreadcrumb(SentryWrapper::Problem, "voice file is not exist");
        sentry.addBreadcrumb(7, "any other level is a problem");
        // Flushed per line: readable while the process still runs.
        EXPECT_EQ(log.loadFileAsString(),
                  "Normal : SetVoice\nProblem : voice file is not exist\nProblem : any other level is a problem\n");
    }
    EXPECT_TRUE(log.existsAsFile());
}

TEST(SentryWrapper, WithoutALogFileOrWithAnUnwritableOneReportsAreDroppedSilently)
{
    SentryWrapper off;
    off.addBreadcrumb(SentryWrapper::Problem, "nowhere");
    EXPECT_EQ(off.getLogFile(), juce::File());

    // A log below a plain file cannot be created.
    const auto blocker = freshLog("blocker");
    ASSERT_TRUE(blocker.replaceWithText("x"));
    SentryWrapper unwritable(blocker.getChildFile("sub").getChildFile("x.log"));
    unwritable.addBreadcrumb(SentryWrapper::Normal, "still fine");
    EXPECT_EQ(unwritable.getLogFile(), juce::File());
}

TEST(SentryWrapper, LinesFromSeveralThreadsNeverInterleave)
{
    const auto log = freshLog("threads.log");
    constexpr int threadCount = 4;
    constexpr int linesPerThread = 200;
    {
        SentryWrapper sentry(log);
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t)
            threads.emplace_back(
                [&sentry, t]
                {
                    for (int i = 0; i < linesPerThread; ++i)
                        sentry.addBreadcrumb(SentryWrapper::Normal,
                                             "thread " + juce::String(t) + " line " + juce::String(i));
                });
        for (auto& thread : threads)
            thread.join();
    }
    juce::StringArray lines;
    lines.addLines(log.loadFileAsString());
    lines.removeEmptyStrings();
    ASSERT_EQ(lines.size(), threadCount * linesPerThread);
    for (const auto& line : lines)
        EXPECT_TRUE(line.matchesWildcard("Normal : thread * line *", false)) << line;
}

TEST(SentryWrapper, WarningsCarryTheirSource)
{
    const auto log = freshLog("warnings.log");
    {
        SentryWrapper sentry(log);
        sentry.captureWarning("audio", "I/O node is invalid.");
        sentry.addBreadcrumb(SentryWrapper::Normal, "after");
    }
    EXPECT_EQ(log.loadFileAsString(), "[WARN] audio : I/O node is invalid.\nNormal : after\n");
    SentryWrapper off;
    off.captureWarning("audio", "nowhere");
}

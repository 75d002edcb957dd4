// The program run as a process against the loopback web service, its deployment and account given in
// the environment: the start-up check offers the service's editor and the installer arrives whole; a
// damaged installer leaves the folder as it was; a silent service holds up neither keys nor quitting.
#include "document/testing/WrapperTestSupport.h"
#include "services/web/testing/LoopbackHttpsService.h"
#include "standalone/testing/ProgramProcess.h"
#include "standalone/testing/ProgramRun.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdlib>

namespace
{
constexpr const char* kTitle = "(New Project) - Voxtrel";
constexpr int kStartMilliseconds = 30000;
constexpr int kStepMilliseconds = 30000;
// SetUp pairs these names with its values by position, so a new name needs its value at the same
// index there. TearDown unsets the same list.
constexpr const char* kEnvironment[] = {
    "VOXTREL_WEB_BASE_URL",      "VOXTREL_WEB_CREDENTIAL",       "VOXTREL_WEB_RESPONSE_KEYS", "VOXTREL_WEB_CA_FILE",
    "VOXTREL_WEB_ACCOUNT_EMAIL", "VOXTREL_WEB_ACCOUNT_PASSWORD", "VOXTREL_WEB_ACCOUNT_TYPE"};

// The service lives as long as the suite, while gtest builds a new fixture object, and so a new
// home, for each test. SetUp writes the environment of the test process itself, so it must have
// run before a test constructs its ProgramProcess.
class WebProgramTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { service = std::make_unique<LoopbackHttpsService>(LoopbackHttpsService::WithApi{}); }
    static void TearDownTestSuite() { service.reset(); }

    void SetUp() override
    {
        // The service is shared, so what one test scripted or caused is dropped here. Otherwise a
        // silent token route would carry over to the next test, and a "countRequests(...) > 0"
        // could be met by an earlier program's request.
        service->setScenarios("{}");
        service->clearRequests();
        ::setenv("LSAN_OPTIONS", "suppressions=" VOXTREL_LSAN_SUPPRESSIONS, 1);
        // Same order as kEnvironment. The address, keys and certificate are read from the running
        // service, so none of them can be a constant.
        const juce::String values[] = {service->address(""),
                                       LoopbackHttpsService::credential,
                                       service->responseKeys().joinIntoString(","),
                                       service->certificate().getFullPathName(),
                                       LoopbackHttpsService::email,
                                       LoopbackHttpsService::password,
                                       "personal"};
        // The bound is the number of names, and the index also reads values: both arrays must hold
        // seven entries.
        for (std::size_t i = 0; i < std::size(kEnvironment); ++i)
            ::setenv(kEnvironment[i], values[i].toRawUTF8(), 1);
    }
    void TearDown() override
    {
        // Tests that run later in this process must not find the loopback deployment in their
        // environment.
        for (const auto* name : kEnvironment)
            ::unsetenv(name);
    }

    // Every file under the home's documents folder.
    juce::StringArray documents() const
    {
        juce::StringArray names;
        const auto folder = home.folder.getChildFile("Documents");
        // Files only, at any depth: a folder the program creates, such as an empty
        // Halvern/Voxtrel, does not count, but a partial file left in it does, even a hidden one.
        for (const auto& entry : juce::RangedDirectoryIterator(folder, true, "*", juce::File::findFiles))
            names.add(entry.getFile().getRelativePathFrom(folder));
        return names;
    }

    // Asks the window to close and expects exit status 0 within the limit, which serves both as
    // the wait's timeout and as the bound on the measured time.
    static void quit(ProgramProcess& program, ProgramProcess::WindowId window, double withinMilliseconds)
    {
        const auto asked = juce::Time::getMillisecondCounterHiRes();
        program.requestClose(window);
        const auto status = program.waitForExit(static_cast<int>(withinMilliseconds));
        // An empty status means that the wait timed out; the assertion returns here, before
        // *status is read below.
        ASSERT_TRUE(status.has_value()) << "still running after the close request";
        EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - asked, withinMilliseconds);
        EXPECT_EQ(*status, 0);
    }

    static inline std::unique_ptr<LoopbackHttpsService> service;
    // The random name keeps the documents and the answers file of one test out of the next.
    const program_run::Home home{TemporaryFolder().getChildFile("voxtrel-web-" + juce::Uuid().toString())};
};
} // namespace

TEST_F(WebProgramTest, TheStartUpCheckOffersTheServicesEditorAndTheInstallerArrivesWhole)
{
    // Yes to the offer.
    home.answers.replaceWithText("1\n");
    ProgramProcess program({juce::File(VOXTREL_PROGRAM), home.folder, {}, home.answers});
    ASSERT_TRUE(program.started());
    const auto window = program.waitUntilReady(kTitle, kStartMilliseconds);
    ASSERT_NE(window, 0u);
    // The offer is the first question and the reveal the second, so waiting for two also waits out
    // the download between them. The assertion guards the indexing of questions[0] and
    // questions[1] below.
    ASSERT_TRUE(program.waitNudging(
        window, [&] { return program_run::askedQuestions(home.answers).size() >= 2; }, kStepMilliseconds))
        << "no offer and reveal";
    const auto questions = program_run::askedQuestions(home.answers);
    EXPECT_EQ(questions[0]["message"].toString(),
              "A new version of the application is available.\nWould you like to download it now?");
    EXPECT_EQ(questions[1]["kind"].toString(), "reveal");
    const juce::File installer(questions[1]["file"].toString());
    EXPECT_EQ(installer.getFileName(), "Voxtrel-1.12.3.run");
    // The loopback's generated body of that size, compared byte for byte; a right name or length
    // alone would not do.
    EXPECT_TRUE(program_run::bytesOf(installer) == LoopbackHttpsService::body(200000));
    // Exactly one file: a temporary one left beside the installer would make it two.
    EXPECT_EQ(documents().size(), 1);
    quit(program, window, 10000);
}

TEST_F(WebProgramTest, ADamagedInstallerLeavesTheFolderAsItWas)
{
    // 32 times "ab" gives 64 hex digits, the length of a SHA-256 digest, so the value is well
    // formed and simply belongs to other bytes.
    const auto wrong = juce::String::repeatedString("ab", 32);
    // Only the digest is wrong: the address still serves all 200000 bytes, so neither the length
    // nor the transfer gives the program a reason to refuse.
    service->setScenarios(R"({"editor": {"mode": "body", "body": ")" + service->address("") +
                          "/files/Voxtrel-1.12.3.run?size=200000&sha256=" + wrong + R"("}})");
    home.answers.replaceWithText("1\n");
    ProgramProcess program({juce::File(VOXTREL_PROGRAM), home.folder, {}, home.answers});
    ASSERT_TRUE(program.started());
    const auto window = program.waitUntilReady(kTitle, kStartMilliseconds);
    ASSERT_NE(window, 0u);
    // Waits on the service's request count, since a refused installer adds no question to the
    // answers file that could be waited for.
    ASSERT_TRUE(program.waitNudging(
        window, [&] { return service->countRequests("/api/v1/editors/HVSinger/1.12.3/download/") > 0; },
        kStepMilliseconds));
    quit(program, window, 10000);
    // The one question is the offer; a reveal would be the second. Read after the exit, when the
    // program can add no more.
    EXPECT_EQ(program_run::askedQuestions(home.answers).size(), 1u) << "nothing revealed";
    EXPECT_TRUE(documents().isEmpty()) << documents().joinIntoString(", ");
}

TEST_F(WebProgramTest, WithTheServiceSilentTheWindowAnswersKeysAndQuitsWithinThreeSeconds)
{
    // 120 seconds outlast the 30 second wait for the requests, the menu's 5 and the quit's 3
    // together, so no answer arrives to release the program while the test looks.
    service->setScenarios(
        R"({"token": {"mode": "silent", "seconds": 120}, "news": {"mode": "silent", "seconds": 120}})");
    ProgramProcess program({juce::File(VOXTREL_PROGRAM), home.folder, {}, home.answers});
    ASSERT_TRUE(program.started());
    const auto window = program.waitUntilReady(kTitle, kStartMilliseconds);
    ASSERT_NE(window, 0u);
    // Both requests must have reached the service first; otherwise the menu and the quit would be
    // tried with nothing held.
    ASSERT_TRUE(program_run::waitFor(
        [&]
        { return service->countRequests("/api/v1/auth/token/") > 0 && service->countRequests("/api/v1/news/") > 0; },
        kStepMilliseconds))
        << "the program asked neither for a token nor for the news";
    // The File menu opens while both requests are held.
    const auto menu = program.openMenu(window, {16, 12}, 5000);
    EXPECT_NE(menu, 0u) << "the window did not answer";
    program.pressFocusedKey(XK_Escape);
    // A program that waited for its requests would need up to two minutes here, far beyond the
    // 3000 ms.
    quit(program, window, 3000);
}

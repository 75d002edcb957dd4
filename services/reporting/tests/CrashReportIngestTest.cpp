/*
 * Drives the crash reporter end to end against a loopback https service that records what it is
 * sent. The fixture makes a new service and a temporary folder for each test, and start() builds a
 * SentryWrapper whose transport accepts that service's certificate. Reports leave on another
 * thread, so a test waits for a count of posts or for an idle client before it reads them. The
 * crash test needs a real process to die, so it runs a helper program on the same database folder
 * and then starts reporters here to deliver what the helper left.
 */
#include "services/diagnostics/CrashCapture.h"
#include "services/diagnostics/CrashReportEnvelope.h"
#include "services/diagnostics/SentryWrapper.h"
#include "services/reporting/HttpsEnvelopeTransport.h"
#include "services/web/HttpsTransfer.h"
#include "services/web/testing/LoopbackHttpsService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
// Sleeps 1 ms between tries and gives up after 20000 of them, so a failure takes 20 seconds or
// more. The condition is asked once more at the end, also after it has held, so it must be
// repeatable and stay true.
bool waitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 20000 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return condition();
}

// The loopback service as the crash-report ingest of project 42.
class CrashReportIngest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ingest = std::make_unique<LoopbackHttpsService>();
        // This only picks an unused name; the folder itself is made on the next line.
        root = juce::File::createTempFile("voxtrel-ingest");
        ASSERT_TRUE(root.createDirectory());
    }
    void TearDown() override { root.deleteRecursively(); }

    juce::String dsn() const
    {
        return "https://0123abcd@" + ingest->address("").fromFirstOccurrenceOf("://", false, false) + "/42";
    }
    // Nobody listens there: the ingest is down.
    static juce::String downDsn() { return "https://0123abcd@127.0.0.1:1/42"; }
    // The helper process and the reporters started here must share this folder, or a later start
    // would not find the crash record.
    juce::File database() const { return root.getChildFile("crash-reports"); }

    // Returns once the wrapper says it is initialised. A timeout is only recorded as a failure and
    // the wrapper is still returned, so callers that need a client assert on it or wait on it
    // themselves.
    std::unique_ptr<SentryWrapper> start(const juce::String& dsnText,
                                         CrashReportDeliverable deliverable = CrashReportDeliverable::standalone)
    {
        SentryWrapper::Setup setup;
        setup.deliverable = deliverable;
        setup.transport = std::make_shared<HttpsEnvelopeTransport>(ingest->certificate());
        setup.crashDatabase = database();
        auto sentry = std::make_unique<SentryWrapper>(dsnText, CrashReportSettings::releaseOf(deliverable), "", true,
                                                      root.getChildFile("log").getFullPathName(), setup);
        EXPECT_TRUE(waitFor([&] { return sentry->isInitialised(); }));
        return sentry;
    }

    // One entry per post, in the order of ingest->posts(), so an index into one list is valid in
    // the other.
    std::vector<juce::var> events() const
    {
        std::vector<juce::var> result;
        for (const auto& post : ingest->posts())
            result.push_back(CrashReportEnvelope::eventOf(post.body));
        return result;
    }
    bool waitForEvents(std::size_t count) const
    {
        return waitFor([&] { return ingest->posts().size() >= count; });
    }

    // Runs the helper that crashes in `mode` under the standalone program's reporter.
    int crashHelper(const char* mode)
    {
        // The helper gets the address where nobody listens, so the crashed run cannot deliver its
        // own report and the record has to wait on disk.
        juce::ChildProcess helper;
        const juce::StringArray command{VOXTREL_CRASH_HELPER, mode, database().getFullPathName(), downDsn(),
                                        ingest->certificate().getFullPathName()};
        EXPECT_TRUE(helper.start(command, juce::ChildProcess::wantStdErr | juce::ChildProcess::wantStdOut));
        // Reads until the helper closes its output. Waiting for the exit first could hang, since a
        // process blocks when nobody empties its full pipe.
        helper.readAllProcessOutput();
        EXPECT_TRUE(helper.waitForProcessToFinish(60000));
        return static_cast<int>(helper.getExitCode());
    }

    // Gives one "type : message" line per breadcrumb in the event's order; an event without
    // breadcrumbs gives an empty list.
    static juce::StringArray crumbTexts(const juce::var& event)
    {
        juce::StringArray texts;
        if (auto* values = event["breadcrumbs"]["values"].getArray())
            for (const auto& crumb : *values)
                texts.add(crumb["type"].toString() + " : " + crumb["message"].toString());
        return texts;
    }

    std::unique_ptr<LoopbackHttpsService> ingest;
    juce::File root;
};
} // namespace

TEST_F(CrashReportIngest, TheTransportPostsTheBodyAndAuthAndReportsEachStatus)
{
    HttpsEnvelopeTransport transport(ingest->certificate());
    const auto started = HttpsTransfer::startedTransfers();
    // The size is given because of the zero byte: 8 letters and spaces, a newline, the zero and 3
    // letters make 13. A body handled as a C string would end after 9 bytes and fail the
    // comparison below.
    const juce::MemoryBlock body("line one\n\0two", 13);
    // No redirect is followed: a 302 is the reply.
    const std::pair<const char*, int> cases[] = {
        {"/api/7/envelope/", 200}, {"/status/202", 202}, {"/status/500", 500}, {"/status/302", 302}};
    for (const auto& [path, status] : cases)
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(transport.post(ingest->address(path), "Sentry sentry_key=k", body, 10), status);
    }
    // One transfer for each of the four cases. The same count is compared again at the end, where
    // it must not have moved.
    EXPECT_EQ(HttpsTransfer::startedTransfers(), started + 4);
    const auto posts = ingest->posts();
    ASSERT_EQ(posts.size(), 4u);
    EXPECT_EQ(posts[0].path, "/api/7/envelope/");
    EXPECT_EQ(posts[0].auth, "Sentry sentry_key=k");
    EXPECT_EQ(posts[0].body, body);

    // Https only, and an auth line that could add a header of its own is never sent.
    EXPECT_EQ(transport.post("http://127.0.0.1/api/7/envelope/", "k", body, 10), 0);
    EXPECT_EQ(transport.post(ingest->address("/api/7/envelope/"), "k\r\nX-Other: 1", body, 10), 0);
    // Still four: both refusals came before any connection was begun, so the 0 is not that of a
    // failed transfer.
    EXPECT_EQ(HttpsTransfer::startedTransfers(), started + 4);
}

TEST_F(CrashReportIngest, AWarningArrivesWithItsLevelLoggerTagsUserAndBreadcrumbs)
{
    auto sentry = start(dsn());
    sentry->setUser("user-7");
    sentry->addBreadcrumb(SentryWrapper::Normal, "SetVoice");
    sentry->addBreadcrumb(SentryWrapper::Problem, "Failed to set score.");
    sentry->captureWarning("audio", "I/O node is invalid.");
    // Asserted, not expected, because posts[0] and events()[0] below need an element to be there.
    ASSERT_TRUE(waitForEvents(1));
    const auto posts = ingest->posts();
    EXPECT_EQ(posts[0].path, "/api/42/envelope/");
    EXPECT_EQ(posts[0].auth, "Sentry sentry_version=7, sentry_client=voxtrel.crash/1.0.0, sentry_key=0123abcd");
    EXPECT_EQ(posts[0].contentType, "application/x-sentry-envelope");
    const auto event = events()[0];
    ASSERT_TRUE(event.isObject());
    EXPECT_EQ(event["level"].toString(), "warning");
    EXPECT_EQ(event["logger"].toString(), "audio");
    EXPECT_EQ(event["message"]["formatted"].toString(), "I/O node is invalid.");
    EXPECT_EQ(event["release"].toString(), "Voxtrel@1.12.2.1");
    for (const char* tag : {"locale", "cpu", "memory"})
        EXPECT_TRUE(event["tags"].hasProperty(tag)) << tag;
    // Compared with the wrapper's own calculation, so the test does not depend on how much memory
    // the machine has.
    EXPECT_EQ(event["tags"]["memory"].toString(), SentryWrapper::memoryTag(SentryWrapper::installedMemoryBytes()));
    // The whole object is compared as text, so an extra field beside the id would fail the test.
    EXPECT_EQ(juce::JSON::toString(event["user"], true), "{\"id\": \"user-7\"}");
    EXPECT_EQ(crumbTexts(event), juce::StringArray({"Normal : SetVoice", "Problem : Failed to set score."}));
}

// Each mode goes through four runs on one database: the helper crashes, a start fails to deliver,
// a start delivers, and a last start finds nothing left to send.
TEST_F(CrashReportIngest, ACrashIsReportedOnceAtTheNextStartAndWaitsWhileTheIngestIsDown)
{
    struct Case
    {
        const char* mode;
        const char* type;
    };
    for (const auto& c : {Case{"segv", "SIGSEGV"}, Case{"abort", "SIGABRT"}})
    {
        SCOPED_TRACE(c.mode);
        // Both modes share the fixture's folder, so each begins with no records and the count of 1
        // below belongs to its own crash.
        database().deleteRecursively();
        // Killed by its signal (JUCE gives 0 then) or ended by the sanitizer's report of it.
        const int exit = crashHelper(c.mode);
        // 3 and 4 are the helper's own exit codes for reporting that never started and for a crash
        // that did not happen.
        EXPECT_TRUE(exit != 3 && exit != 4) << exit;
        ASSERT_EQ(CrashCapture::storedRecords(database()).size(), 1);
        EXPECT_EQ(database().getFileName(), "crash-reports");

        // The ingest is down at the next start: the record stays.
        {
            auto sentry = start(downDsn());
            ASSERT_NE(sentry->getClient(), nullptr);
            // The attempt has to be over before failedCount is read, and before the wrapper goes
            // away at the end of the block.
            ASSERT_TRUE(sentry->getClient()->waitUntilIdle(30000));
            EXPECT_EQ(sentry->getClient()->failedCount(), 1);
        }
        // Counted after the wrapper is destroyed, so neither the failed attempt nor the shutdown
        // may remove the record.
        ASSERT_EQ(CrashCapture::storedRecords(database()).size(), 1);

        // The start after sends it, then it is gone; a later start sends it no more.
        const auto before = ingest->posts().size();
        {
            auto sentry = start(dsn());
            ASSERT_TRUE(sentry->getClient()->waitUntilIdle(30000));
        }
        EXPECT_EQ(CrashCapture::storedRecords(database()).size(), 0);
        {
            auto sentry = start(dsn());
            // The warning proves that this start does deliver, so the absence of a second crash
            // report means something.
            sentry->captureWarning("audio", "after the crash");
            ASSERT_TRUE(sentry->getClient()->waitUntilIdle(30000));
        }
        const auto all = events();
        // Exactly two more: the crash from the one start and the warning from the other. A crash
        // sent twice would make it three.
        ASSERT_EQ(all.size(), before + 2);
        const auto& fatal = all[before];
        EXPECT_EQ(fatal["level"].toString(), "fatal");
        EXPECT_EQ(fatal["release"].toString(), "Voxtrel@1.12.2.1");
        // The user and the breadcrumbs were set in the process that died, so they can only have
        // come through the stored record.
        EXPECT_EQ(fatal["user"]["id"].toString(), "helper-user");
        EXPECT_EQ(fatal["exception"]["values"][0]["type"].toString(), c.type);
        EXPECT_EQ(crumbTexts(fatal), juce::StringArray(juce::String("Normal : before the crash"),
                                                       juce::String("Problem : crashing by ") + c.mode));
        const auto* frames = fatal["exception"]["values"][0]["stacktrace"]["frames"].getArray();
        ASSERT_NE(frames, nullptr);
        juce::StringArray functions;
        for (const auto& frame : *frames)
            functions.add(frame["function"].toString());
        // Only the abort case asks for a function by name; for segv it is enough that a list of
        // frames exists.
        if (juce::String(c.mode) == "abort")
        {
            EXPECT_TRUE(functions.contains("abort")) << functions.joinIntoString(", ").toStdString();
        }
        EXPECT_EQ(all[before + 1]["message"]["formatted"].toString(), "after the crash");
    }
}

TEST_F(CrashReportIngest, NoDsnMeansNoConnectionAttempt)
{
    // Taken before the wrapper is built and compared after it is destroyed, so an attempt made
    // during construction or shutdown would count as well.
    const auto started = HttpsTransfer::startedTransfers();
    {
        auto sentry = start("");
        EXPECT_EQ(sentry->getClient(), nullptr);
        sentry->setUser("nobody");
        sentry->addBreadcrumb(SentryWrapper::Normal, "works");
        sentry->captureWarning("audio", "I/O node is invalid.");
    }
    EXPECT_EQ(HttpsTransfer::startedTransfers(), started);
    EXPECT_TRUE(ingest->posts().empty());
}

// The service's own JavaScript SDK reads what we send.
TEST_F(CrashReportIngest, TheServicesOwnParserReadsOurEnvelopes)
{
    const juce::File npmFolder(VOXTREL_NPM_FOLDER);
    // The installed package.json marks a finished install, so npm needs the network only on the
    // first run. When npm fails the test is skipped, not failed.
    if (!npmFolder.getChildFile("node_modules/@sentry/core/package.json").existsAsFile())
    {
        juce::ChildProcess npm;
        const juce::StringArray command{VOXTREL_NPM,  "install",   "--prefix",         npmFolder.getFullPathName(),
                                        "--no-audit", "--no-fund", "--ignore-scripts", "@sentry/core@11.28.0"};
        npmFolder.createDirectory();
        // The comma expression empties npm's output before waiting for its exit, for the same
        // reason as in crashHelper, and its value is that of the wait.
        if (!npm.start(command) || (npm.readAllProcessOutput(), !npm.waitForProcessToFinish(180000)) ||
            npm.getExitCode() != 0)
            GTEST_SKIP() << "npm could not fetch @sentry/core";
    }
    {
        auto sentry = start(dsn(), CrashReportDeliverable::instrument);
        // Quotes, a character outside ASCII and, in the warning, a line break: an envelope is
        // split at newlines, so a break that was not escaped would cut the event in two.
        sentry->addBreadcrumb(SentryWrapper::Normal, juce::String::fromUTF8("prepareToPlay \"quoted\" \xe3\x81\x82"));
        sentry->captureWarning("audio", "I/O node is invalid.\nsecond line");
        sentry->captureWarning("audio", "again");
        ASSERT_TRUE(sentry->getClient()->waitUntilIdle(30000));
    }
    const auto posts = ingest->posts();
    ASSERT_EQ(posts.size(), 2u);
    juce::StringArray command{VOXTREL_NODE, VOXTREL_PARSE_ENVELOPES, npmFolder.getFullPathName()};
    for (std::size_t i = 0; i < posts.size(); ++i)
    {
        const auto file = root.getChildFile("envelope" + juce::String(static_cast<int>(i)));
        // Written as raw bytes, so the parser reads exactly what was posted.
        ASSERT_TRUE(file.replaceWithData(posts[i].body.getData(), posts[i].body.getSize()));
        command.add(file.getFullPathName());
    }
    juce::ChildProcess node;
    ASSERT_TRUE(node.start(command));
    const auto output = node.readAllProcessOutput();
    ASSERT_TRUE(node.waitForProcessToFinish(60000));
    ASSERT_EQ(node.getExitCode(), 0u) << output;
    juce::StringArray lines;
    lines.addLines(output.trim());
    // One line of output per envelope, in the order of the files on the command line, so line i is
    // compared with posts[i].
    ASSERT_EQ(lines.size(), 2) << output;
    for (int i = 0; i < lines.size(); ++i)
    {
        const auto parsed = juce::JSON::parse(lines[i]);
        const auto ours = CrashReportEnvelope::eventOf(posts[static_cast<std::size_t>(i)].body);
        EXPECT_EQ(parsed["event_id"].toString(), ours["event_id"].toString());
        EXPECT_EQ(parsed["sdk"].toString(), "voxtrel.crash");
        EXPECT_EQ(parsed["items"][0]["type"].toString(), "event");
        EXPECT_EQ(parsed["items"][0]["event_id"].toString(), ours["event_id"].toString());
        EXPECT_EQ(parsed["items"][0]["level"].toString(), "warning");
    }
}

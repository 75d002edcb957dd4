#include "services/diagnostics/CrashCapture.h"
#include "services/diagnostics/CrashReportClient.h"
#include "services/diagnostics/CrashReportEnvelope.h"
#include "services/diagnostics/RealTimeThread.h"
#include "services/diagnostics/SentryWrapper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace
{
const juce::String kDsn = "https://abc123@ingest.invalid/42";

// Keeps every envelope; answers `status`, or with `blocking` waits for cancel (a service that hangs).
class FakeTransport : public EnvelopeTransport
{
public:
    int post(const juce::String& address, const juce::String& auth, const juce::MemoryBlock& body,
             int limitSeconds) override
    {
        std::unique_lock guard(lock);
        addresses.add(address);
        auths.add(auth);
        bodies.push_back(body);
        limits.push_back(limitSeconds);
        changed.notify_all();
        if (blocking)
            changed.wait(guard, [this] { return cancelled; });
        return cancelled ? 0 : status;
    }
    void cancel() override
    {
        const std::lock_guard guard(lock);
        cancelled = true;
        changed.notify_all();
    }
    // Waits for `count` posts (a hang guard of 20 s).
    bool waitForPosts(std::size_t count)
    {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(20), [&] { return bodies.size() >= count; });
    }
    std::vector<juce::var> events()
    {
        const std::lock_guard guard(lock);
        std::vector<juce::var> result;
        for (const auto& body : bodies)
            result.push_back(CrashReportEnvelope::eventOf(body));
        return result;
    }

    std::mutex lock;
    std::condition_variable changed;
    juce::StringArray addresses, auths;
    std::vector<juce::MemoryBlock> bodies;
    std::vector<int> limits;
    int status = 200;
    bool blocking = false;
    bool cancelled = false;
};

// Holds the start-up thread until opened.
class Gate
{
public:
    std::function<void()> hook()
    {
        return [this]
        {
            std::unique_lock guard(lock);
            changed.wait(guard, [this] { return open; });
        };
    }
    void release()
    {
        const std::lock_guard guard(lock);
        open = true;
        changed.notify_all();
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
};

struct Folders
{
    Folders() : root(juce::File::createTempFile("voxtrel-crash")) { root.createDirectory(); }
    ~Folders() { root.deleteRecursively(); }
    juce::File log() const { return root.getChildFile("log"); }
    juce::File database() const { return root.getChildFile("db"); }
    juce::File root;
};

bool waitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 20000 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return condition();
}

std::unique_ptr<SentryWrapper> makeWrapper(const Folders& folders, std::shared_ptr<EnvelopeTransport> transport,
                                           CrashReportDeliverable deliverable = CrashReportDeliverable::standalone,
                                           std::function<void()> gate = {}, bool writeLog = true,
                                           const juce::String& dsn = kDsn)
{
    SentryWrapper::Setup setup;
    setup.deliverable = deliverable;
    setup.transport = std::move(transport);
    setup.crashDatabase = folders.database();
    setup.startupGate = std::move(gate);
    return std::make_unique<SentryWrapper>(dsn, CrashReportSettings::releaseOf(deliverable), "/opt/none", writeLog,
                                           folders.log().getFullPathName(), setup);
}

juce::StringArray logLines(const Folders& folders)
{
    juce::StringArray lines;
    lines.addLines(folders.log().getChildFile("log.txt").loadFileAsString());
    lines.removeEmptyStrings();
    return lines;
}

juce::StringArray crumbTexts(const juce::var& event)
{
    juce::StringArray texts;
    if (auto* values = event["breadcrumbs"]["values"].getArray())
        for (const auto& crumb : *values)
            texts.add(crumb["type"].toString() + " : " + crumb["message"].toString());
    return texts;
}
} // namespace

TEST(SentryWrapperPure, MemoryTagAndHostName)
{
    EXPECT_EQ(SentryWrapper::memoryTag(17179869184ull), "16385MB");
    EXPECT_EQ(SentryWrapper::memoryTag(0), "1MB");
    EXPECT_EQ(SentryWrapper::memoryTag((1ull << 20) - 1), "1MB");
    const std::pair<const char*, const char*> hosts[] = {
        {"My.Host.exe", "My.Host"},
        {"/opt/x/My.Host.exe", "My.Host"},
        {"C:\\Program Files\\My.Host.exe", "My.Host"},
        {"/usr/bin/ardour7", "ardour7"},
        {"/home/u/.hidden", ".hidden"},
        {"", ""},
    };
    for (const auto& [path, name] : hosts)
        EXPECT_EQ(SentryWrapper::hostNameOf(path), name) << path;
    EXPECT_GT(SentryWrapper::installedMemoryBytes(), 0u);
}

TEST(SentryWrapperPure, DeliverablesAndDsns)
{
    using D = CrashReportDeliverable;
    struct Row
    {
        D deliverable;
        const char *release, *key, *folder;
        bool catches;
    };
    const Row rows[] = {
        {D::standalone, "Voxtrel@1.12.2.1", "standalone", "Host", true},
        {D::instrument, "Voxtrel Song Editor@1.12.2.1", "instrument", "Singer", false},
        {D::effect, "Voxtrel Song Editor(Effect)@1.12.2.1", "effect", "Singer", false},
        {D::extension, "Voxtrel Song Editor(Effect)@1.12.2.1", "extension", "Singer", false},
    };
    ::setenv("XDG_CACHE_HOME", "/tmp/voxtrel-cache", 1);
    for (const auto& row : rows)
    {
        EXPECT_EQ(CrashReportSettings::releaseOf(row.deliverable), row.release);
        EXPECT_STREQ(CrashReportSettings::dsnKeyOf(row.deliverable), row.key);
        EXPECT_EQ(CrashReportSettings::catchesCrashes(row.deliverable), row.catches);
        EXPECT_EQ(CrashReportSettings::crashDatabaseOf(row.deliverable).getFullPathName(),
                  juce::String("/tmp/voxtrel-cache/Halvern/Voxtrel/") + row.folder + "/crash-reports");
        EXPECT_TRUE(CrashReportSettings::logFolderOf(row.deliverable)
                        .getFullPathName()
                        .endsWith(juce::String("/Halvern/") + row.folder));
    }
    ::unsetenv("XDG_CACHE_HOME");

    const auto dsn = CrashReportDsn::parse(" https://abc123@127.0.0.1:8443/42 ");
    ASSERT_TRUE(dsn);
    EXPECT_EQ(dsn->envelopeAddress(), "https://127.0.0.1:8443/api/42/envelope/");
    EXPECT_EQ(dsn->authHeader("voxtrel.crash/1.0.0"),
              "Sentry sentry_version=7, sentry_client=voxtrel.crash/1.0.0, sentry_key=abc123");
    for (const char* bad : {"", "http://abc@host/1", "https://host/1", "https://abc@host/", "https://abc:secret@host/1",
                            "https://abc@host/a/1", "https://abc@host/1?x=y", "https://abc@ho st/1",
                            "https://abc@host:99999/1", "https://a\nb@host/1", "https://abc@/1"})
        EXPECT_FALSE(CrashReportDsn::parse(bad)) << bad;
}

// The owner creates a wrapper only with "send_report"; it writes a log only with "generate_log_file".
TEST(SentryWrapperLog, OnlyBothSettingsWriteALogAndItsLinesAreExact)
{
    for (const bool sendReport : {false, true})
        for (const bool generateLog : {false, true})
        {
            Folders folders;
            auto transport = std::make_shared<FakeTransport>();
            Gate gate;
            std::unique_ptr<SentryWrapper> sentry;
            if (sendReport)
                sentry = makeWrapper(folders, transport, CrashReportDeliverable::instrument, gate.hook(), generateLog);
            if (sentry != nullptr)
            {
                // Before start-up ends: the log only.
                sentry->addBreadcrumb(SentryWrapper::Normal, "early");
                sentry->setHostTag("");
                gate.release();
                ASSERT_TRUE(waitFor([&] { return sentry->isInitialised(); }));
                sentry->addBreadcrumb(SentryWrapper::Problem, "late");
                sentry->captureWarning("audio", "I/O node is invalid.");
                sentry->setUser("user-1");
                ASSERT_TRUE(transport->waitForPosts(1));
                const auto event = transport->events().at(0);
                EXPECT_EQ(crumbTexts(event), juce::StringArray("Problem : late"));
                EXPECT_FALSE(event["tags"].hasProperty("host")) << "an empty host name sets no tag";
                sentry.reset();
            }
            const auto log = folders.log().getChildFile("log.txt");
            ASSERT_EQ(log.existsAsFile(), sendReport && generateLog) << sendReport << generateLog;
            if (!log.existsAsFile())
                continue;
            const juce::StringArray expected{"App Start",
                                             "Normal : early",
                                             "HostType : ",
                                             "locale : " + juce::SystemStats::getDisplayLanguage(),
                                             "cpu : " + juce::SystemStats::getCpuModel(),
                                             "memory : " +
                                                 SentryWrapper::memoryTag(SentryWrapper::installedMemoryBytes()),
                                             "Problem : late",
                                             "[WARN] audio : I/O node is invalid.",
                                             "id : user-1"};
            EXPECT_EQ(logLines(folders), expected);
        }
}

TEST(SentryWrapperLog, AnEarlierLogIsTrimmedToItsLast131072BytesAtOpen)
{
    Folders folders;
    folders.log().createDirectory();
    const auto log = folders.log().getChildFile("log.txt");
    juce::MemoryOutputStream old;
    for (int i = 0; i < 20000; ++i)
        old << "Normal : old line " << i << "\n";
    ASSERT_TRUE(log.replaceWithText(old.toString()));
    ASSERT_GT(log.getSize(), 131072);
    {
        auto sentry = makeWrapper(folders, nullptr);
        EXPECT_LE(log.getSize(), 131072 + 10);
    }
    const auto lines = logLines(folders);
    EXPECT_EQ(lines[lines.indexOf("App Start") - 1], "Normal : old line 19999");
    EXPECT_TRUE(lines[0].startsWith("Normal : old line ")) << "cut at a line end: " << lines[0];
}

TEST(SentryWrapperClient, AWarningCarriesTagsUserBreadcrumbsAndRelease)
{
    Folders folders;
    auto transport = std::make_shared<FakeTransport>();
    Gate gate;
    auto sentry = makeWrapper(folders, transport, CrashReportDeliverable::standalone, gate.hook());
    // Held back while start-up runs, applied when it ends.
    sentry->setUser("held-user");
    gate.release();
    ASSERT_TRUE(waitFor([&] { return sentry->isInitialised(); }));
    sentry->addBreadcrumb(SentryWrapper::Normal, "SetVoice");
    sentry->addBreadcrumb(SentryWrapper::Problem, "voice file is not exist");
    sentry->captureWarning("audio", "I/O node is invalid.");
    ASSERT_TRUE(transport->waitForPosts(1));
    sentry->setUser("later-user");
    sentry->captureWarning("audio", "again");
    ASSERT_TRUE(transport->waitForPosts(2));

    const auto events = transport->events();
    const auto& event = events[0];
    ASSERT_TRUE(event.isObject());
    EXPECT_EQ(event["level"].toString(), "warning");
    EXPECT_EQ(event["logger"].toString(), "audio");
    EXPECT_EQ(event["message"]["formatted"].toString(), "I/O node is invalid.");
    EXPECT_EQ(event["release"].toString(), "Voxtrel@1.12.2.1");
    EXPECT_EQ(event["tags"]["locale"].toString(), juce::SystemStats::getDisplayLanguage());
    EXPECT_EQ(event["tags"]["cpu"].toString(), juce::SystemStats::getCpuModel());
    EXPECT_EQ(event["tags"]["memory"].toString(), SentryWrapper::memoryTag(SentryWrapper::installedMemoryBytes()));
    EXPECT_EQ(event["user"]["id"].toString(), "held-user");
    EXPECT_EQ(crumbTexts(event), juce::StringArray({"Normal : SetVoice", "Problem : voice file is not exist"}));
    EXPECT_EQ(events[1]["user"]["id"].toString(), "later-user");
    EXPECT_EQ(transport->addresses[0], "https://ingest.invalid/api/42/envelope/");
    EXPECT_EQ(transport->auths[0], "Sentry sentry_version=7, sentry_client=voxtrel.crash/1.0.0, sentry_key=abc123");
    EXPECT_EQ(transport->limits[0], 10);
}

TEST(SentryWrapperClient, APlugInCatchesNoCrashesAndTagsItsHost)
{
    Folders folders;
    auto transport = std::make_shared<FakeTransport>();
    Gate gate;
    auto sentry = makeWrapper(folders, transport, CrashReportDeliverable::effect, gate.hook());
    sentry->setHostTag(SentryWrapper::hostNameOf("/usr/lib/ardour7/ardour-7.3.0"));
    gate.release();
    ASSERT_TRUE(waitFor([&] { return sentry->isInitialised(); }));
    EXPECT_FALSE(CrashCapture::isInstalled());
    sentry->captureWarning("audio", "x");
    ASSERT_TRUE(transport->waitForPosts(1));
    const auto event = transport->events()[0];
    EXPECT_EQ(event["tags"]["host"].toString(), "ardour-7.3");
    EXPECT_EQ(event["release"].toString(), "Voxtrel Song Editor(Effect)@1.12.2.1");
}

TEST(SentryWrapperClient, TheClientIsSharedAndOutlivesTheFirstWrapper)
{
    Folders folders;
    auto transport = std::make_shared<FakeTransport>();
    auto first = makeWrapper(folders, transport);
    auto second = makeWrapper(folders, std::make_shared<FakeTransport>());
    ASSERT_TRUE(waitFor([&] { return first->isInitialised() && second->isInitialised(); }));
    EXPECT_EQ(first->getClient(), second->getClient());
    EXPECT_TRUE(CrashCapture::isInstalled());
    first.reset();
    EXPECT_TRUE(CrashReportClient::exists());
    EXPECT_TRUE(CrashCapture::isInstalled());
    second->captureWarning("audio", "still reporting");
    ASSERT_TRUE(transport->waitForPosts(1));
    EXPECT_EQ(transport->events()[0]["message"]["formatted"].toString(), "still reporting");
    second.reset();
    EXPECT_FALSE(CrashReportClient::exists());
    EXPECT_FALSE(CrashCapture::isInstalled());
}

TEST(SentryWrapperClient, NoDsnMeansNoClientAndNoPost)
{
    for (const char* dsn : {"", "http://abc@host/1", "https://abc@host/"})
    {
        Folders folders;
        auto transport = std::make_shared<FakeTransport>();
        auto sentry = makeWrapper(folders, transport, CrashReportDeliverable::standalone, {}, true, dsn);
        ASSERT_TRUE(waitFor([&] { return sentry->isInitialised(); }));
        EXPECT_EQ(sentry->getClient(), nullptr);
        EXPECT_FALSE(CrashCapture::isInstalled());
        sentry->captureWarning("audio", "I/O node is invalid.");
        sentry->addBreadcrumb(SentryWrapper::Normal, "works");
        sentry.reset();
        EXPECT_TRUE(transport->bodies.empty()) << dsn;
        EXPECT_TRUE(logLines(folders).contains("Normal : works"));
    }
}

TEST(SentryWrapperClient, RepeatsWithinASecondAreCountedAndRealTimeCallsOnlyCounted)
{
    Folders folders;
    auto sentry = makeWrapper(folders, nullptr);
    for (int i = 0; i < 5; ++i)
        sentry->addBreadcrumb(SentryWrapper::Normal, "processBlock");
    sentry->addBreadcrumb(SentryWrapper::Problem, "processBlock");
    sentry->addBreadcrumb(SentryWrapper::Normal, "stop");

    const auto dropped = droppedRealTimeDiagnostics();
    std::thread audio(
        [&]
        {
            const ScopedRealTimeThread realTime;
            sentry->addBreadcrumb(SentryWrapper::Normal, "on the audio thread");
            sentry->captureWarning("audio", "on the audio thread");
            sentry->setUser("on the audio thread");
        });
    audio.join();
    EXPECT_EQ(droppedRealTimeDiagnostics(), dropped + 3);
    EXPECT_FALSE(ScopedRealTimeThread::isCurrentThreadMarked());
    sentry.reset();

    juce::StringArray lines = logLines(folders);
    lines.removeString("App Start");
    for (int i = lines.size(); --i >= 0;)
        if (lines[i].startsWith("locale : ") || lines[i].startsWith("cpu : ") || lines[i].startsWith("memory : "))
            lines.remove(i);
    EXPECT_EQ(lines, juce::StringArray({"Normal : processBlock", "Normal : processBlock (repeated 4 more times)",
                                        "Problem : processBlock", "Normal : stop"}));
}

TEST(SentryWrapperClient, ShutdownIsBoundedWhileTheServiceHangs)
{
    Folders folders;
    auto transport = std::make_shared<FakeTransport>();
    transport->blocking = true;
    auto sentry = makeWrapper(folders, transport);
    ASSERT_TRUE(waitFor([&] { return sentry->isInitialised(); }));
    sentry->captureWarning("audio", "never answered");
    sentry->captureWarning("audio", "never sent");
    ASSERT_TRUE(transport->waitForPosts(1));
    sentry.reset();
    // The destructor cancelled the hanging post and the sender ended: nothing is left running.
    EXPECT_TRUE(transport->cancelled);
    EXPECT_FALSE(CrashReportClient::exists());
    EXPECT_EQ(transport->bodies.size(), 1u);
}

TEST(SentryWrapperThreads, BreadcrumbsFromFourThreadsDuringStartUpAndDestruction)
{
    Folders folders;
    auto transport = std::make_shared<FakeTransport>();
    constexpr int kThreads = 4;
    constexpr int kEach = 300;
    auto sentry = makeWrapper(folders, transport);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kEach; ++i)
                {
                    sentry->addBreadcrumb(i % 2, "thread " + juce::String(t) + " crumb " + juce::String(i));
                    if (i % 50 == 0)
                    {
                        sentry->setUser("user " + juce::String(t));
                        sentry->captureWarning("thread", juce::String(i));
                    }
                }
            });
    for (auto& thread : threads)
        thread.join();
    sentry.reset();
    int crumbs = 0;
    for (const auto& line : logLines(folders))
        crumbs += line.contains(" crumb ") ? 1 : 0;
    EXPECT_EQ(crumbs, kThreads * kEach);
    EXPECT_FALSE(CrashReportClient::exists());
}

TEST(CrashReportRecords, AStoredCrashIsSentOnceAtTheNextStartAndKeptUntilAccepted)
{
    Folders folders;
    {
        auto sentry = makeWrapper(folders, std::make_shared<FakeTransport>());
        ASSERT_TRUE(waitFor([&] { return sentry->isInitialised(); }));
        ASSERT_TRUE(CrashCapture::isInstalled());
        sentry->setUser("crash-user");
        sentry->addBreadcrumb(SentryWrapper::Normal, "LoadProject");
        sentry->addBreadcrumb(SentryWrapper::Problem, "Failed to set score.");
        CrashCapture::writeRecordNow(SIGSEGV);
    }
    ASSERT_EQ(CrashCapture::storedRecords(folders.database()).size(), 1);
    struct stat info
    {
    };
    ASSERT_EQ(::stat(folders.database().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // The service refuses: the record stays.
    auto refusing = std::make_shared<FakeTransport>();
    refusing->status = 503;
    {
        auto sentry = makeWrapper(folders, refusing);
        ASSERT_TRUE(refusing->waitForPosts(1));
        ASSERT_TRUE(waitFor([&] { return sentry->getClient() != nullptr; }));
        ASSERT_TRUE(sentry->getClient()->waitUntilIdle(20000));
    }
    ASSERT_EQ(CrashCapture::storedRecords(folders.database()).size(), 1);

    auto accepting = std::make_shared<FakeTransport>();
    {
        auto sentry = makeWrapper(folders, accepting);
        ASSERT_TRUE(accepting->waitForPosts(1));
        ASSERT_TRUE(waitFor([&] { return sentry->getClient() != nullptr; }));
        ASSERT_TRUE(sentry->getClient()->waitUntilIdle(20000));
    }
    EXPECT_EQ(CrashCapture::storedRecords(folders.database()).size(), 0);
    const auto event = accepting->events().at(0);
    EXPECT_EQ(event["level"].toString(), "fatal");
    EXPECT_EQ(event["release"].toString(), "Voxtrel@1.12.2.1");
    EXPECT_EQ(event["user"]["id"].toString(), "crash-user");
    EXPECT_EQ(event["tags"]["memory"].toString(), SentryWrapper::memoryTag(SentryWrapper::installedMemoryBytes()));
    EXPECT_EQ(event["exception"]["values"][0]["type"].toString(), "SIGSEGV");
    EXPECT_EQ(crumbTexts(event), juce::StringArray({"Normal : LoadProject", "Problem : Failed to set score."}));
    const auto* frames = event["exception"]["values"][0]["stacktrace"]["frames"].getArray();
    ASSERT_NE(frames, nullptr);
    EXPECT_GT(frames->size(), 2);

    // Once: the next start has nothing to send.
    auto quiet = std::make_shared<FakeTransport>();
    {
        auto sentry = makeWrapper(folders, quiet);
        ASSERT_TRUE(waitFor([&] { return sentry->isInitialised(); }));
    }
    EXPECT_TRUE(quiet->bodies.empty());
}

TEST(CrashReportRecords, OnlyTheTwentyNewestRecordsAreKept)
{
    Folders folders;
    ASSERT_TRUE(folders.database().createDirectory());
    for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(folders.database()
                        .getChildFile("crash-" + juce::String(1000 + i) + "-1-0.rec")
                        .replaceWithText("signal 6\ntime " + juce::String(1000 + i) + "\nrelease Voxtrel@1.12.2.1\n"));
    ASSERT_TRUE(folders.database().getChildFile("crash-5-1-0.rec").replaceWithText("not a record"));
    auto refusing = std::make_shared<FakeTransport>();
    refusing->status = 500;
    {
        auto sentry = makeWrapper(folders, refusing);
        ASSERT_TRUE(refusing->waitForPosts(20));
        ASSERT_TRUE(waitFor([&] { return sentry->getClient() != nullptr; }));
        ASSERT_TRUE(sentry->getClient()->waitUntilIdle(20000));
    }
    const auto kept = CrashCapture::storedRecords(folders.database());
    ASSERT_EQ(kept.size(), 20);
    EXPECT_EQ(kept.getFirst().getFileName(), "crash-1005-1-0.rec");
    EXPECT_EQ(refusing->bodies.size(), 20u);
}

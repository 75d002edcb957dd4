#pragma once
// Our own crash-report client: the calls a crash-report SDK offers (options, init, tags, user,
// breadcrumbs, message events, capture, close), speaking the service's envelope protocol through an
// EnvelopeTransport. One per process, shared by every wrapper that holds it: initialised by the first
// `acquire`, closed when the last holder lets go. A deployment could back the same calls with the
// service's own SDK instead.

#include "services/diagnostics/CrashReportSettings.h"
#include "services/diagnostics/EnvelopeTransport.h"

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// The SDK's value functions over JUCE's var (objects are DynamicObjects).
namespace CrashReportValue
{
juce::var newObject();
juce::var newString(const juce::String& text);
void setByKey(juce::var& object, const juce::String& key, const juce::var& value);
juce::var newBreadcrumb(const juce::String& type, const juce::String& message);
// An event of `level` ("warning", "fatal", ...) with `logger` and the message text.
juce::var newMessageEvent(const juce::String& level, const juce::String& logger, const juce::String& message);
} // namespace CrashReportValue

class CrashReportClient
{
public:
    struct Options
    {
        juce::String dsn;
        juce::String release;
        // Where a crash handler program would live; this client has none and keeps it for a backing SDK.
        juce::File handlerPath;
        juce::File database;
        bool captureCrashes = false;
        std::shared_ptr<EnvelopeTransport> transport;
    };

    // What one wrapper adds to each event it captures: its own tags and user.
    struct Scope
    {
        std::vector<std::pair<juce::String, juce::String>> tags;
        juce::var user;
    };

    // Start-up thread of a wrapper. The process's client: the first call initialises it from `options`
    // (and sends the crash records stored by earlier runs); later calls share it while any holder is
    // left. Null without an accepted DSN or a transport: no client, no connection.
    static std::shared_ptr<CrashReportClient> acquire(const Options& options);
    // Any thread: whether a client exists in this process now.
    static bool exists();

    // Whoever drops the last holder (a wrapper's destructor or its start-up thread): closes the client.
    // Sending envelopes get 2 s to finish, then the transfer is cancelled; the sender has ended on return.
    ~CrashReportClient();

    // Any thread but a real-time one.
    void setTag(const juce::String& key, const juce::String& value);
    void removeUser();
    void setUser(const juce::var& user);
    void addBreadcrumb(const juce::var& breadcrumb);
    // Queues the event for sending with the process's tags, breadcrumbs and release, then the scope's
    // tags and user over them.
    void captureEvent(juce::var event, const Scope& scope);

    // Any thread: envelopes the service accepted (2xx) and envelopes that could not be delivered.
    int acceptedCount() const;
    int failedCount() const;
    // Any thread: blocks until nothing is queued or being sent, at most `milliseconds`. Tests.
    bool waitUntilIdle(int milliseconds) const;

    // The SDK name in the envelope and the auth header.
    static constexpr const char* sdkName = "voxtrel.crash";
    static constexpr const char* sdkVersion = "1.0.0";
    static constexpr int maxStoredRecords = 20;
    static constexpr int maxBreadcrumbs = 100;
    static constexpr int transferLimitSeconds = 10;
    static constexpr int closeLimitMilliseconds = 2000;

    CrashReportClient(const CrashReportClient&) = delete;
    CrashReportClient& operator=(const CrashReportClient&) = delete;

private:
    CrashReportClient(const Options& options, const CrashReportDsn& dsn);

    struct Job
    {
        juce::MemoryBlock envelope;
        juce::File record; // deleted once the service accepted the envelope
    };

    // The sender thread.
    void sendLoop();
    void queue(Job job);
    void noteScopeForCrashes();

    const Options options;
    const CrashReportDsn dsn;

    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::vector<std::pair<juce::String, juce::String>> tags;
    juce::var user;
    std::deque<juce::var> breadcrumbs;
    std::deque<Job> jobs;
    bool sending = false;
    bool closing = false;
    bool abandoned = false;
    bool senderDone = false;
    int accepted = 0;
    int failed = 0;
    bool capturing = false;

    std::thread sender;
};

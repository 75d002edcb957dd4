#pragma once
// The one place through which a deliverable writes its log file and talks to the crash-report client.
// It exists only when the user allows reports. Reporting starts on the thread "SentryInitializeThread"
// so that start-up is not delayed; until that thread has finished, breadcrumbs and warnings reach the
// log only and the user id and host name are held back. Each wrapper has its own log, user and host
// tag; the client behind them is the process's one (see CrashReportClient).
//
// Never on the audio thread: a call from a thread marked real-time (ScopedRealTimeThread) is only
// counted. The same breadcrumb again within a second is counted, and written once more with its count
// when something else (or the same a second later) comes.

#include "services/diagnostics/CrashReportClient.h"
#include "services/diagnostics/CrashReportSettings.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class SentryWrapper : public juce::Thread::Listener
{
public:
    enum Level
    {
        Normal = 0,
        Problem = 1,
    };

    // What differs between the deliverables, and the seam to the network.
    struct Setup
    {
        // Only the standalone program catches crashes; a plug-in reports breadcrumbs and warnings.
        CrashReportDeliverable deliverable = CrashReportDeliverable::standalone;
        // Without one the client is not started: the log only, no connection.
        std::shared_ptr<EnvelopeTransport> transport;
        // Empty: CrashReportSettings::crashDatabaseOf(deliverable).
        juce::File crashDatabase;
        // Tests: runs first on the start-up thread, so that a test can hold start-up back.
        std::function<void()> startupGate;
    };

    // Message thread. A log-only wrapper, for tools and tests: every breadcrumb and warning is one line
    // of `logFile` (none when empty or when it cannot be opened), with no client and no start-up thread.
    explicit SentryWrapper(const juce::File& logFile = {});

    // Message thread (a plug-in: the host's thread that creates the processor). With `writeLog`, opens
    // "log.txt" in `logFolder` (the documents folder when empty; created when missing), keeping at most
    // the last 131072 bytes of an earlier log, and writes "App Start"; then starts the start-up thread.
    // An empty or malformed DSN means no client: the log only.
    SentryWrapper(const juce::String& dsn, const juce::String& release, const juce::String& handlerFolder,
                  bool writeLog, const juce::String& logFolder, Setup setup);

    // The owner's thread. Waits at most 2 s for the start-up thread (it never blocks on the network);
    // the client closes when this was its last holder. Nothing of this wrapper runs afterwards.
    ~SentryWrapper() override;

    SentryWrapper(const SentryWrapper&) = delete;
    SentryWrapper& operator=(const SentryWrapper&) = delete;

    // Any thread but a real-time one: "Normal : text" or "Problem : text" (any level but 0 is a
    // problem); after start-up, a breadcrumb of that type in the client.
    void addBreadcrumb(int level, const juce::String& text);

    // Any thread but a real-time one: "[WARN] source : text"; after start-up, a warning event with the
    // source as logger name.
    void captureWarning(const juce::String& source, const juce::String& text);

    // Any thread but a real-time one: "id : <id>"; held back until start-up has finished.
    void setUser(const juce::String& id);

    // Plug-ins, any thread but a real-time one: "HostType : <name>" (also for an empty name); the tag
    // "host" when the name is not empty, held back until start-up has finished.
    void setHostTag(const juce::String& hostName);

    // "SentryInitializeThread", when it signals its end: applies what was held back.
    void exitSignalSent() override;

    // Any thread. The log file in use, or an empty file when logging is off.
    juce::File getLogFile() const;
    // Any thread: whether start-up has finished.
    bool isInitialised() const { return initialised.load(std::memory_order_acquire); }
    // Any thread: the client this wrapper holds, null before start-up or without a DSN.
    std::shared_ptr<CrashReportClient> getClient() const;

    // Pure helpers, any thread.
    // Installed memory as the "memory" tag: bytes / 2^20 + 1, then "MB".
    static juce::String memoryTag(std::uint64_t totalBytes);
    // The host's name from its executable's path: between the last "/" or "\" and the last dot when a
    // character lies between them, else all after the separator.
    static juce::String hostNameOf(const juce::String& executablePath);
    // The installed memory in bytes, from the system.
    static std::uint64_t installedMemoryBytes();

protected:
    // Any thread but a real-time one. One line to the log, when there is one. Virtual so that a test
    // can note what was reported and on which thread.
    virtual void writeLine(const juce::String& line);

private:
    class InitializeThread;

    void openLog(const juce::File& file, bool trim);
    // "SentryInitializeThread": the start-up steps.
    void initialise(const juce::String& dsn, const juce::String& release, const juce::String& handlerFolder);
    // Called with `lock` held once initialised.
    void applyUser(const juce::String& id);
    void applyHost(const juce::String& name);
    // The log line and the client's breadcrumb of one breadcrumb.
    void writeBreadcrumb(bool problem, const juce::String& text);

    const Setup setup;
    const bool reporting = false;
    std::unique_ptr<InitializeThread> initThread;

    // Guards the pending values, the state and this wrapper's scope (the same lock that
    // exitSignalSent takes, so that a value is either held back and applied, or applied at once).
    mutable std::mutex lock;
    juce::String pendingUserId;
    juce::String pendingHostName;
    bool initialisedUnderLock = false;
    std::atomic<bool> initialised{false};
    std::shared_ptr<CrashReportClient> client;
    CrashReportClient::Scope scope;

    mutable std::mutex logLock;
    juce::File file;
    std::unique_ptr<juce::FileOutputStream> stream;

    // The last breadcrumb written, for counting repeats of it.
    std::mutex repeatLock;
    bool lastProblem = false;
    juce::String lastText;
    double lastTime = 0.0;
    int repeats = 0;
};

#include "services/diagnostics/SentryWrapper.h"

#include "services/diagnostics/RealTimeThread.h"

#include <unistd.h>

#include <utility>

class SentryWrapper::InitializeThread : public juce::Thread
{
public:
    InitializeThread(SentryWrapper& owner_, const juce::String& dsn_, const juce::String& release_,
                     const juce::String& handlerFolder_)
        : juce::Thread("SentryInitializeThread"), owner(owner_), dsn(dsn_), release(release_),
          handlerFolder(handlerFolder_)
    {
    }

    // "SentryInitializeThread".
    void run() override
    {
        owner.initialise(dsn, release, handlerFolder);
        // Our own end: the listeners (the wrapper) run here, on this thread.
        signalThreadShouldExit();
    }

private:
    SentryWrapper& owner;
    const juce::String dsn;
    const juce::String release;
    const juce::String handlerFolder;
};

SentryWrapper::SentryWrapper(const juce::File& logFile)
{
    if (logFile != juce::File())
        openLog(logFile, false);
}

SentryWrapper::SentryWrapper(const juce::String& dsn, const juce::String& release, const juce::String& handlerFolder,
                             bool writeLog, const juce::String& logFolder, Setup setup_)
    : setup(std::move(setup_)), reporting(true)
{
    if (writeLog)
    {
        auto folder = juce::File::isAbsolutePath(logFolder)
                          ? juce::File(logFolder)
                          : juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
        if (folder.createDirectory())
            openLog(folder.getChildFile("log.txt"), true);
    }
    initThread = std::make_unique<InitializeThread>(*this, dsn, release, handlerFolder);
    initThread->addListener(this);
    initThread->startThread();
}

SentryWrapper::~SentryWrapper()
{
    if (initThread != nullptr)
    {
        initThread->removeListener(this);
        initThread->signalThreadShouldExit();
        // Start-up reads a few small files and never waits on the network, so this ends well within.
        if (!initThread->waitForThreadToExit(2000))
            initThread->waitForThreadToExit(-1);
    }
    std::shared_ptr<CrashReportClient> last;
    {
        const std::lock_guard guard(lock);
        last = std::move(client);
    }
    // Closes the client when no other wrapper holds it.
    last.reset();
    initThread.reset();
}

void SentryWrapper::openLog(const juce::File& logFile, bool trim)
{
    if (!logFile.getParentDirectory().createDirectory())
        return;
    if (trim)
        juce::FileLogger::trimFileSize(logFile, 131072);
    auto opened = std::make_unique<juce::FileOutputStream>(logFile);
    if (opened->failedToOpen())
        return;
    {
        const std::lock_guard guard(logLock);
        file = logFile;
        stream = std::move(opened);
    }
    if (trim)
        writeLine("App Start");
}

void SentryWrapper::initialise(const juce::String& dsn, const juce::String& release, const juce::String& handlerFolder)
{
    if (setup.startupGate)
        setup.startupGate();
    CrashReportClient::Options options;
    options.dsn = dsn;
    options.release = release;
    if (juce::File::isAbsolutePath(handlerFolder))
        options.handlerPath = juce::File(handlerFolder).getChildFile("crashpad_handler");
    options.database = setup.crashDatabase != juce::File() ? setup.crashDatabase
                                                           : CrashReportSettings::crashDatabaseOf(setup.deliverable);
    options.captureCrashes = CrashReportSettings::catchesCrashes(setup.deliverable);
    options.transport = setup.transport;
    auto started = CrashReportClient::acquire(options);

    const auto locale = juce::SystemStats::getDisplayLanguage();
    const auto cpu = juce::SystemStats::getCpuModel();
    const auto memory = memoryTag(installedMemoryBytes());
    {
        const std::lock_guard guard(lock);
        client = started;
        scope.tags = {{"locale", locale}, {"cpu", cpu}, {"memory", memory}};
        if (client != nullptr)
            for (const auto& [key, value] : scope.tags)
                client->setTag(key, value);
    }
    writeLine("locale : " + locale);
    writeLine("cpu : " + cpu);
    writeLine("memory : " + memory);
}

void SentryWrapper::exitSignalSent()
{
    const std::lock_guard guard(lock);
    if (initialisedUnderLock)
        return;
    if (pendingUserId.isNotEmpty())
        applyUser(std::exchange(pendingUserId, {}));
    if (pendingHostName.isNotEmpty())
        applyHost(std::exchange(pendingHostName, {}));
    initialisedUnderLock = true;
    initialised.store(true, std::memory_order_release);
}

void SentryWrapper::applyUser(const juce::String& id)
{
    auto user = CrashReportValue::newObject();
    CrashReportValue::setByKey(user, "id", id);
    scope.user = user;
    if (client != nullptr)
    {
        client->removeUser();
        client->setUser(user);
    }
}

void SentryWrapper::applyHost(const juce::String& name)
{
    if (name.isEmpty())
        return;
    bool found = false;
    for (auto& tag : scope.tags)
        if (tag.first == "host")
        {
            tag.second = name;
            found = true;
        }
    if (!found)
        scope.tags.emplace_back("host", name);
    if (client != nullptr)
        client->setTag("host", name);
}

void SentryWrapper::addBreadcrumb(int level, const juce::String& text)
{
    if (ScopedRealTimeThread::isCurrentThreadMarked())
    {
        countDroppedRealTimeDiagnostic();
        return;
    }
    const bool problem = level != Normal;
    if (!reporting)
    {
        writeLine(juce::String(problem ? "Problem" : "Normal") + " : " + text);
        return;
    }
    int repeated = 0;
    bool repeatedProblem = false;
    juce::String repeatedText;
    {
        const std::lock_guard guard(repeatLock);
        const double now = juce::Time::getMillisecondCounterHiRes();
        if (problem == lastProblem && text == lastText && now - lastTime < 1000.0)
        {
            ++repeats;
            return;
        }
        repeated = std::exchange(repeats, 0);
        repeatedProblem = lastProblem;
        repeatedText = lastText;
        lastProblem = problem;
        lastText = text;
        lastTime = now;
    }
    if (repeated > 0)
        writeBreadcrumb(repeatedProblem, repeatedText + " (repeated " + juce::String(repeated) + " more times)");
    writeBreadcrumb(problem, text);
}

void SentryWrapper::writeBreadcrumb(bool problem, const juce::String& text)
{
    const juce::String type = problem ? "Problem" : "Normal";
    writeLine(type + " : " + text);
    if (isInitialised())
        if (auto* started = client.get())
            started->addBreadcrumb(CrashReportValue::newBreadcrumb(type, text));
}

void SentryWrapper::captureWarning(const juce::String& source, const juce::String& text)
{
    if (ScopedRealTimeThread::isCurrentThreadMarked())
    {
        countDroppedRealTimeDiagnostic();
        return;
    }
    writeLine("[WARN] " + source + " : " + text);
    if (!isInitialised() || client == nullptr)
        return;
    CrashReportClient::Scope copy;
    {
        const std::lock_guard guard(lock);
        copy = scope;
    }
    client->captureEvent(CrashReportValue::newMessageEvent("warning", source, text), copy);
}

void SentryWrapper::setUser(const juce::String& id)
{
    if (ScopedRealTimeThread::isCurrentThreadMarked())
    {
        countDroppedRealTimeDiagnostic();
        return;
    }
    writeLine("id : " + id);
    if (!reporting)
        return;
    const std::lock_guard guard(lock);
    if (!initialisedUnderLock)
        pendingUserId = id;
    else
        applyUser(id);
}

void SentryWrapper::setHostTag(const juce::String& hostName)
{
    if (ScopedRealTimeThread::isCurrentThreadMarked())
    {
        countDroppedRealTimeDiagnostic();
        return;
    }
    writeLine("HostType : " + hostName);
    if (!reporting)
        return;
    const std::lock_guard guard(lock);
    if (!initialisedUnderLock)
        pendingHostName = hostName;
    else
        applyHost(hostName);
}

juce::File SentryWrapper::getLogFile() const
{
    const std::lock_guard guard(logLock);
    return file;
}

std::shared_ptr<CrashReportClient> SentryWrapper::getClient() const
{
    const std::lock_guard guard(lock);
    return client;
}

juce::String SentryWrapper::memoryTag(std::uint64_t totalBytes)
{
    return juce::String(static_cast<juce::int64>((totalBytes >> 20) + 1)) + "MB";
}

juce::String SentryWrapper::hostNameOf(const juce::String& executablePath)
{
    const auto separator = std::max(executablePath.lastIndexOfChar('/'), executablePath.lastIndexOfChar('\\'));
    const auto name = executablePath.substring(separator + 1);
    const auto dot = name.lastIndexOfChar('.');
    return dot > 0 ? name.substring(0, dot) : name;
}

std::uint64_t SentryWrapper::installedMemoryBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) : 0;
}

void SentryWrapper::writeLine(const juce::String& line)
{
    const std::lock_guard guard(logLock);
    if (stream == nullptr)
        return;
    // One write per line, flushed, so lines from several threads never interleave and the log
    // survives a crash.
    stream->writeText(line + "\n", false, false, nullptr);
    stream->flush();
}

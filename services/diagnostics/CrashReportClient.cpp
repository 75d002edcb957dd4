/*
 * Collects tags, a user and breadcrumbs, merges them into events and posts these from one sender
 * thread. captureEvent serialises the merged event, and queue hands it to sendLoop, which takes
 * jobs in order. Crash records left on disk enter the same queue in the constructor, ahead of new
 * events. The member lock guards the scope, the queue and the counters, and one condition variable
 * announces new jobs, finished jobs and the close.
 */
#include "services/diagnostics/CrashReportClient.h"

#include "services/diagnostics/CrashCapture.h"
#include "services/diagnostics/CrashReportEnvelope.h"

#include <chrono>
#include <sys/stat.h>

namespace CrashReportValue
{
juce::var newObject()
{
    return juce::var(new juce::DynamicObject());
}

juce::var newString(const juce::String& text)
{
    return juce::var(text);
}

// Changes the object behind the var, so other vars that refer to the same object see the new
// property too. A var that holds no object stays as it is.
void setByKey(juce::var& object, const juce::String& key, const juce::var& value)
{
    if (auto* dynamic = object.getDynamicObject())
        dynamic->setProperty(key, value);
}

juce::var newBreadcrumb(const juce::String& type, const juce::String& message)
{
    auto crumb = newObject();
    setByKey(crumb, "timestamp", CrashReportEnvelope::timestamp(juce::Time::getCurrentTime()));
    setByKey(crumb, "type", type);
    setByKey(crumb, "message", message);
    return crumb;
}

juce::var newMessageEvent(const juce::String& level, const juce::String& logger, const juce::String& message)
{
    auto event = newObject();
    setByKey(event, "level", level);
    if (logger.isNotEmpty())
        setByKey(event, "logger", logger);
    auto formatted = newObject();
    setByKey(formatted, "formatted", message);
    setByKey(event, "message", formatted);
    return event;
}
} // namespace CrashReportValue

namespace
{
// Guards the process's one client from creation to the end of its close, so that a new client never
// starts while the last one is still closing (and taking the crash handlers down).
std::mutex& registryLock()
{
    static std::mutex lock;
    return lock;
}

// A weak reference, so the registry itself never keeps a client alive.
std::weak_ptr<CrashReportClient>& registry()
{
    static std::weak_ptr<CrashReportClient> client;
    return client;
}

juce::var tagsObject(const std::vector<std::pair<juce::String, juce::String>>& tags)
{
    auto object = CrashReportValue::newObject();
    for (const auto& [key, value] : tags)
        CrashReportValue::setByKey(object, key, value);
    return object;
}

// Keeps keys unique: a known key gets its new value in place, a new key goes to the end. With a=1,
// b=2, setting a=3 gives a=3, b=2.
void setTagIn(std::vector<std::pair<juce::String, juce::String>>& tags, const juce::String& key,
              const juce::String& value)
{
    for (auto& tag : tags)
        if (tag.first == key)
        {
            tag.second = value;
            return;
        }
    tags.emplace_back(key, value);
}
} // namespace

std::shared_ptr<CrashReportClient> CrashReportClient::acquire(const Options& options)
{
    const std::lock_guard guard(registryLock());
    // A living client wins over the arguments: `options` is not read then, not even its DSN.
    if (auto existing = registry().lock())
        return existing;
    const auto dsn = CrashReportDsn::parse(options.dsn);
    if (!dsn || options.transport == nullptr)
        return nullptr;
    // The deleter holds the registry lock through the whole close, so acquire and exists wait
    // while it runs. The mutex is not recursive, so code that holds it must not drop the last
    // holder.
    std::shared_ptr<CrashReportClient> client(new CrashReportClient(options, *dsn),
                                              [](CrashReportClient* closing)
                                              {
                                                  const std::lock_guard lastGuard(registryLock());
                                                  delete closing;
                                              });
    registry() = client;
    return client;
}

bool CrashReportClient::exists()
{
    const std::lock_guard guard(registryLock());
    return !registry().expired();
}

CrashReportClient::CrashReportClient(const Options& options_, const CrashReportDsn& dsn_) : options(options_), dsn(dsn_)
{
    const auto database = options.database;
    // Owner-only: records carry the user's id and breadcrumbs.
    if (database != juce::File() && database.createDirectory() &&
        ::chmod(database.getFullPathName().toRawUTF8(), 0700) == 0)
    {
        // Trimmed before reading, so only the newest 20 records become jobs. `jobs` needs no lock
        // here because the sender thread starts at the very end of the constructor.
        CrashCapture::trimStoredRecords(database, maxStoredRecords);
        for (const auto& record : CrashCapture::storedRecords(database))
        {
            const auto event = CrashCapture::eventOfRecord(record);
            if (event.isObject())
                jobs.push_back({CrashReportEnvelope::ofEvent(event, dsn, sdkName, sdkVersion), record});
            else
                record.deleteFile();
        }
        if (options.captureCrashes)
            capturing = CrashCapture::install(database, options.release);
    }
    if (capturing)
        noteScopeForCrashes();
    sender = std::thread([this] { sendLoop(); });
}

CrashReportClient::~CrashReportClient()
{
    if (capturing)
        CrashCapture::uninstall();
    std::unique_lock guard(lock);
    closing = true;
    changed.notify_all();
    // The sender goes on emptying the queue during this wait, as `closing` stops it only once no
    // job is left. After 2000 ms `abandoned` makes it leave after the current job. The lock is
    // released around the cancel, and the sender needs it to finish that job.
    if (!changed.wait_for(guard, std::chrono::milliseconds(closeLimitMilliseconds), [this] { return senderDone; }))
    {
        abandoned = true;
        guard.unlock();
        options.transport->cancel();
        guard.lock();
    }
    guard.unlock();
    sender.join();
}

void CrashReportClient::sendLoop()
{
    std::unique_lock guard(lock);
    for (;;)
    {
        changed.wait(guard, [this] { return closing || !jobs.empty(); });
        // Past the close limit the rest stays unsent (a crash record stays on disk for the next start).
        if (jobs.empty() || abandoned)
            break;
        auto job = std::move(jobs.front());
        jobs.pop_front();
        // Set under the same lock as the pop, so waitUntilIdle cannot take the empty queue for
        // idle while this job is on its way. The post itself runs unlocked, so callers can queue
        // events meanwhile.
        sending = true;
        guard.unlock();
        const int status =
            options.transport->post(dsn.envelopeAddress(), dsn.authHeader(juce::String(sdkName) + "/" + sdkVersion),
                                    job.envelope, transferLimitSeconds);
        // A status of 204 counts as accepted, 429 as failed. A failed job is not queued again in
        // this run.
        const bool ok = status >= 200 && status < 300;
        // A crash record that could not be sent stays for the next start.
        if (ok && job.record != juce::File())
            job.record.deleteFile();
        guard.lock();
        sending = false;
        ++(ok ? accepted : failed);
        changed.notify_all();
    }
    senderDone = true;
    changed.notify_all();
}

void CrashReportClient::queue(Job job)
{
    const std::lock_guard guard(lock);
    // An event that comes after the close began is dropped and appears in neither counter.
    if (closing)
        return;
    jobs.push_back(std::move(job));
    changed.notify_all();
}

void CrashReportClient::noteScopeForCrashes()
{
    // Called with `lock` held or before the sender starts.
    CrashCapture::noteScope(tags, user.getProperty("id", {}).toString());
}

void CrashReportClient::setTag(const juce::String& key, const juce::String& value)
{
    const std::lock_guard guard(lock);
    setTagIn(tags, key, value);
    if (capturing)
        noteScopeForCrashes();
}

void CrashReportClient::removeUser()
{
    const std::lock_guard guard(lock);
    user = juce::var();
    if (capturing)
        noteScopeForCrashes();
}

void CrashReportClient::setUser(const juce::var& user_)
{
    const std::lock_guard guard(lock);
    user = user_;
    if (capturing)
        noteScopeForCrashes();
}

void CrashReportClient::addBreadcrumb(const juce::var& breadcrumb)
{
    {
        const std::lock_guard guard(lock);
        breadcrumbs.push_back(breadcrumb);
        // With 100 crumbs held, the 101st pushes out the oldest.
        while (breadcrumbs.size() > static_cast<std::size_t>(maxBreadcrumbs))
            breadcrumbs.pop_front();
    }
    // `capturing` is written only in the constructor, so it can be read here without the lock.
    if (capturing)
        CrashCapture::noteBreadcrumb(breadcrumb.getProperty("type", {}).toString(),
                                     breadcrumb.getProperty("message", {}).toString());
}

// The var is passed by value but still shares its object, so the fields set here also appear in
// the caller's event.
void CrashReportClient::captureEvent(juce::var event, const Scope& scope)
{
    if (!event.isObject())
        return;
    {
        const std::lock_guard guard(lock);
        // Works on a copy: with mode=a in the process and mode=b in the scope, the event carries
        // mode=b and `tags` keeps mode=a.
        auto merged = tags;
        for (const auto& [key, value] : scope.tags)
            setTagIn(merged, key, value);
        CrashReportValue::setByKey(event, "tags", tagsObject(merged));
        const auto& who = scope.user.isObject() ? scope.user : user;
        if (who.isObject())
            CrashReportValue::setByKey(event, "user", who);
        auto values = CrashReportValue::newObject();
        juce::Array<juce::var> list;
        for (const auto& crumb : breadcrumbs)
            list.add(crumb);
        CrashReportValue::setByKey(values, "values", list);
        CrashReportValue::setByKey(event, "breadcrumbs", values);
    }
    CrashReportValue::setByKey(event, "event_id", CrashReportEnvelope::newEventId());
    CrashReportValue::setByKey(event, "timestamp", CrashReportEnvelope::timestamp(juce::Time::getCurrentTime()));
    CrashReportValue::setByKey(event, "platform", "native");
    CrashReportValue::setByKey(event, "release", options.release);
    // Must stay outside the block above, because queue takes the same non-recursive lock. The
    // envelope is plain bytes by now, so later changes to the event do not reach it.
    queue({CrashReportEnvelope::ofEvent(event, dsn, sdkName, sdkVersion), {}});
}

int CrashReportClient::acceptedCount() const
{
    const std::lock_guard guard(lock);
    return accepted;
}

int CrashReportClient::failedCount() const
{
    const std::lock_guard guard(lock);
    return failed;
}

bool CrashReportClient::waitUntilIdle(int milliseconds) const
{
    std::unique_lock guard(lock);
    // Gives false when the time runs out first. A failed post also counts as done.
    return changed.wait_for(guard, std::chrono::milliseconds(milliseconds),
                            [this] { return jobs.empty() && !sending; });
}

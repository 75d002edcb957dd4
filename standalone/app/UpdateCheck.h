#pragma once
// The update check's rules and its worker. The rules: which announced version counts as newer, and
// what the automatic and the manual check show for an answer. The worker: the update service's
// requests, each a blocking call, run one after another on a thread of their own; each answer is
// handed to the message thread, where its reply runs. Destroying the worker cancels the service and
// waits for its thread at most a bounded time, so that quitting never hangs on the network.

#include "standalone/app/UpdateService.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <optional>

// Any thread. True when `latest` names a version after `current`. An empty text, or one whose first
// field has no digit, names no release and is never newer.
bool isNewerEditorVersion(const juce::String& latest, const juce::String& current);

enum class UpdateAnswer
{
    silent,   // the automatic check shows nothing
    upToDate, // "This application is up to date."
    offer     // the question, with "Ignore" in the automatic form only
};

// Any thread. What a check shows for `latest` (nothing when the request failed); `ignored` is the
// stored "app_version_ignoring_update", which only the automatic form heeds.
UpdateAnswer decideUpdateAnswer(const std::optional<juce::String>& latest, const juce::String& current, bool automatic,
                                const juce::String& ignored);

class UpdateWorker
{
public:
    // `service` outlives the worker's thread: the thread may outlive the worker by the bounded wait.
    explicit UpdateWorker(UpdateService& service);
    // Message thread: cancels the service, drops the replies not yet run and waits at most
    // `shutdownWait` for the thread.
    ~UpdateWorker();

    static constexpr int shutdownWaitMilliseconds = 2000;

    // Message thread. The request runs on the worker; `reply` runs later on the message thread, unless
    // the worker was destroyed first.
    void fetchLatestVersion(std::function<void(std::optional<juce::String>)> reply);
    void fetchInstallerAddress(std::function<void(std::optional<InstallerAddress>)> reply);

private:
    struct Shared;
    void post(std::function<std::function<void()>(UpdateService&)> request);

    std::shared_ptr<Shared> shared;

    JUCE_DECLARE_NON_COPYABLE(UpdateWorker)
};

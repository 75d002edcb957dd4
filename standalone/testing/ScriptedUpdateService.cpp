/*
 * Answers update requests from a script that a test can swap at any time. A request copies the
 * script, sleeps on the condition variable for the scripted delay or until cancel, then returns
 * the scripted value or nothing; one mutex guards the script, the counters and the cancelled flag.
 */
#include "standalone/testing/ScriptedUpdateService.h"

void ScriptedUpdateService::setScript(Script next)
{
    const std::lock_guard<std::mutex> guard(lock);
    script = std::move(next);
}

int ScriptedUpdateService::getRequestCount() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return requests;
}

int ScriptedUpdateService::getAnswerCount() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return answers;
}

// Called with the lock held; the wait releases it, so the counters can be read and cancel can get
// in meanwhile. A cancelled request counts as answered too.
bool ScriptedUpdateService::waitAsScripted(std::unique_lock<std::mutex>& held, const Script& current)
{
    ++requests;
    if (current.waitForCancel)
        wake.wait(held, [this] { return cancelled; });
    else
        wake.wait_for(held, current.delay, [this] { return cancelled; });
    ++answers;
    return !cancelled;
}

std::optional<juce::String> ScriptedUpdateService::fetchLatestVersion()
{
    std::unique_lock<std::mutex> held(lock);
    // Copied because setScript may replace the script while the wait has the lock released.
    const Script current = script;
    if (!waitAsScripted(held, current))
        return std::nullopt;
    return current.latestVersion;
}

std::optional<InstallerAddress> ScriptedUpdateService::fetchInstallerAddress()
{
    std::unique_lock<std::mutex> held(lock);
    const Script current = script;
    if (!waitAsScripted(held, current))
        return std::nullopt;
    return current.installer;
}

void ScriptedUpdateService::cancel()
{
    {
        const std::lock_guard<std::mutex> guard(lock);
        // Nothing resets the flag: later requests find it set and return nothing without waiting.
        cancelled = true;
    }
    wake.notify_all();
}

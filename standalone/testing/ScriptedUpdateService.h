#pragma once
// An update service for tests, answering as each test scripts it: a latest version or a failure, an
// installer address with or without a digest, after a delay, or only when cancelled. Counts requests.

#include "standalone/app/UpdateService.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

class ScriptedUpdateService final : public UpdateService
{
public:
    struct Script
    {
        // Nothing: the request fails.
        std::optional<juce::String> latestVersion;
        std::optional<InstallerAddress> installer;
        std::chrono::milliseconds delay{0};
        // The request returns (with nothing) only when cancelled.
        bool waitForCancel = false;
    };

    // Any thread: the answers of the requests that start from now on.
    void setScript(Script next);
    // Any thread.
    int getRequestCount() const;
    // Any thread: the requests that have returned their answer.
    int getAnswerCount() const;

    // Worker thread.
    std::optional<juce::String> fetchLatestVersion() override;
    std::optional<InstallerAddress> fetchInstallerAddress() override;
    // Any thread.
    void cancel() override;

private:
    // False when cancelled meanwhile.
    bool waitAsScripted(std::unique_lock<std::mutex>& lock, const Script& current);

    mutable std::mutex lock;
    std::condition_variable wake;
    Script script;
    int requests = 0;
    int answers = 0;
    bool cancelled = false;
};

#pragma once
// What the program asks of the maker's web service about the editor itself: the latest version, and
// where its installer is (with the installer's SHA-256 when the service gives one). The program
// downloads the installer itself (InstallerDownload), so that its safety does not rest on the service.

#include <juce_core/juce_core.h>

#include <optional>

struct InstallerAddress
{
    juce::String address;
    // Hexadecimal; empty when the service gives none.
    juce::String sha256;
};

class UpdateService
{
public:
    virtual ~UpdateService() = default;

    // Worker thread: blocks until the answer, a failure (nothing) or `cancel`.
    virtual std::optional<juce::String> fetchLatestVersion() = 0;
    // Worker thread: as fetchLatestVersion.
    virtual std::optional<InstallerAddress> fetchInstallerAddress() = 0;
    // Any thread: makes a running request, and every later one, end at once with nothing.
    virtual void cancel() = 0;
};

// The service of a build with no web service configured: every request fails at once.
class UnconfiguredUpdateService final : public UpdateService
{
public:
    std::optional<juce::String> fetchLatestVersion() override { return std::nullopt; }
    std::optional<InstallerAddress> fetchInstallerAddress() override { return std::nullopt; }
    void cancel() override {}
};

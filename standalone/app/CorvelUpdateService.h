#pragma once
// The update service over the web-service client: the latest editor's version, and the signed address
// of its installer with the installer's SHA-256 when the address carries one (its "sha256" query
// parameter, covered by the reply's signature). The installer itself is fetched by InstallerDownload.

#include "services/web/CorvelApiClient.h"
#include "standalone/app/UpdateService.h"

class CorvelUpdateService final : public UpdateService
{
public:
    // `client` outlives the service.
    explicit CorvelUpdateService(CorvelApiClient& client) : client(client) {}

    // Update worker thread: blocks within the client's deadlines.
    std::optional<juce::String> fetchLatestVersion() override;
    std::optional<InstallerAddress> fetchInstallerAddress() override;
    // Any thread: ends the client's running request and every later one.
    void cancel() override { client.cancel(); }

    // Any thread: the 64-hexadecimal-digit "sha256" query parameter of `address`, lower-cased; empty
    // when there is none or it is malformed.
    static juce::String digestOf(const juce::String& address);

private:
    CorvelApiClient& client;
};

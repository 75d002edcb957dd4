/*
 * Turns the client's replies into optionals, so that a failed version request or an empty address
 * reaches the caller as nullopt, and takes the installer's digest from the address itself; an
 * address without a usable digest is still returned.
 */
#include "standalone/app/CorvelUpdateService.h"

std::optional<juce::String> CorvelUpdateService::fetchLatestVersion()
{
    juce::String version;
    if (client.fetchLatestEditorInfo(version) != CorvelApiClient::success)
        return std::nullopt;
    return version;
}

std::optional<InstallerAddress> CorvelUpdateService::fetchInstallerAddress()
{
    const auto address = client.fetchInstallerAddress();
    if (address.isEmpty())
        return std::nullopt;
    return InstallerAddress{address, digestOf(address)};
}

juce::String CorvelUpdateService::digestOf(const juce::String& address)
{
    const juce::URL url(address);
    const auto& names = url.getParameterNames();
    const auto& values = url.getParameterValues();
    for (int i = 0; i < names.size(); ++i)
        if (names[i] == "sha256")
        {
            // Lower-casing comes before the check, which accepts only a to f; a value of 63 digits
            // gives an empty string.
            const auto digest = values[i].toLowerCase();
            return digest.length() == 64 && digest.containsOnly("0123456789abcdef") ? digest : juce::String();
        }
    return {};
}

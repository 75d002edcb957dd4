#pragma once
// The maker's web service as this deployment knows it: its base address (https, a host, no trailing
// slash), the credential of its token and news requests (6 lower-case letters, ":", 12 characters), the
// five response keys its replies are checked against (comma-separated, 64 hexadecimal digits each; all
// five or none) and, for tests and private deployments, a file of certificates to trust instead of the
// system's. None is built in: they come from the environment (VOXTREL_WEB_BASE_URL,
// VOXTREL_WEB_CREDENTIAL, VOXTREL_WEB_RESPONSE_KEYS, VOXTREL_WEB_CA_FILE), else from "deployment.json"
// ({"web_base_url", "web_credential", "web_response_keys", "web_ca_file"}) in the settings folder, else
// from the same file in the installation folder. Without a base address every web address is empty;
// without a valid credential the requests carry no authorization; without response keys no signed
// request is made. Never log any of them.
// The crash-report DSN of each deliverable comes the same way: VOXTREL_CRASH_REPORT_DSN (for whichever
// deliverable the process is), else "crash_report_dsn": {"standalone": ..., "instrument": ...,
// "effect": ..., "extension": ...}; only a DSN that CrashReportDsn accepts counts.

#include "services/diagnostics/CrashReportSettings.h"

#include <juce_core/juce_core.h>

#include <array>

struct WebConfiguration
{
    juce::String baseUrl;
    juce::String credential;
    juce::String responseKeys;
    juce::File caFile;
    // By CrashReportDeliverable.
    std::array<juce::String, 4> crashReportDsns;

    // Reads the sources in order; a value that is malformed counts as not given. Any thread.
    static WebConfiguration read(const juce::File& settingsFolder, const juce::File& installFolder);
    // This process's configuration, read on first use from FolderLayout::process(). Any thread.
    static const WebConfiguration& process();

    static bool isValidCredential(const juce::String& text);
    static bool isValidBaseUrl(const juce::String& text);
    static bool isValidResponseKeys(const juce::String& text);

    // The deliverable's crash-report DSN; empty: no crash reports are sent.
    juce::String crashReportDsn(CrashReportDeliverable deliverable) const
    {
        return crashReportDsns[static_cast<std::size_t>(deliverable)];
    }

    // The base address followed by `path`; empty without a base address.
    juce::String address(const char* path) const { return baseUrl.isEmpty() ? juce::String() : baseUrl + path; }
};

#pragma once
// The maker's web service as this deployment knows it: its base address (scheme and host, no trailing
// slash) and the credential of its token and news requests (6 lower-case letters, ":", 12 characters).
// Neither is built in: they come from the environment (VOXTREL_WEB_BASE_URL, VOXTREL_WEB_CREDENTIAL),
// else from "deployment.json" ({"web_base_url": ..., "web_credential": ...}) in the settings folder,
// else from the same file in the installation folder. Without a base address every web address is
// empty; without a valid credential the requests carry no authorization. Never log either value.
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
    // By CrashReportDeliverable.
    std::array<juce::String, 4> crashReportDsns;

    // Reads the sources in order; a value that is malformed counts as not given. Any thread.
    static WebConfiguration read(const juce::File& settingsFolder, const juce::File& installFolder);
    // This process's configuration, read on first use from FolderLayout::process(). Any thread.
    static const WebConfiguration& process();

    static bool isValidCredential(const juce::String& text);
    static bool isValidBaseUrl(const juce::String& text);

    // The deliverable's crash-report DSN; empty: no crash reports are sent.
    juce::String crashReportDsn(CrashReportDeliverable deliverable) const
    {
        return crashReportDsns[static_cast<std::size_t>(deliverable)];
    }

    // The base address followed by `path`; empty without a base address.
    juce::String address(const char* path) const { return baseUrl.isEmpty() ? juce::String() : baseUrl + path; }
};

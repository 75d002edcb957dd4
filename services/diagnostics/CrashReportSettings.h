#pragma once
// What differs between the four deliverables for crash reports and the log, and the DSN a deployment
// gives each of them: "https://<public key>@<host>[:port]/<project>", nothing else.

#include <juce_core/juce_core.h>

#include <optional>

enum class CrashReportDeliverable
{
    standalone,
    instrument,
    effect,
    extension
};

namespace CrashReportSettings
{
// "Voxtrel@1.12.2.1", "Voxtrel Song Editor@1.12.2.1" or "Voxtrel Song Editor(Effect)@1.12.2.1" (the
// effect and the extension share the last).
juce::String releaseOf(CrashReportDeliverable deliverable);
// The key of the deliverable's DSN in the deployment settings: "standalone", "instrument", "effect"
// or "extension".
const char* dsnKeyOf(CrashReportDeliverable deliverable);
// Only the standalone program catches crashes: a plug-in must not take over its host's signals.
bool catchesCrashes(CrashReportDeliverable deliverable);
// "Host" for the standalone program, "Singer" for the plug-ins.
const char* folderNameOf(CrashReportDeliverable deliverable);
// The user's documents folder / "Halvern" / "Host" or "Singer".
juce::File logFolderOf(CrashReportDeliverable deliverable);
// One stable folder per deliverable, so that a crash stored there is sent at the next start:
// $XDG_CACHE_HOME (else ~/.cache) / "Halvern" / "Voxtrel" / "Host" or "Singer" / "crash-reports".
juce::File crashDatabaseOf(CrashReportDeliverable deliverable);
} // namespace CrashReportSettings

struct CrashReportDsn
{
    juce::String publicKey;
    juce::String host; // with ":port" when the DSN names one
    juce::String project;

    // Any thread. Empty for anything but https://<key>@<host>[:port]/<project> with a key and a
    // project of letters, digits, "-" and "_" (no password, path prefix, query or fragment).
    static std::optional<CrashReportDsn> parse(const juce::String& text);

    // "https://<host>/api/<project>/envelope/".
    juce::String envelopeAddress() const;
    // The X-Sentry-Auth header's value for a client named `client`.
    juce::String authHeader(const juce::String& client) const;
};

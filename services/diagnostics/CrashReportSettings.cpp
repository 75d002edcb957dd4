/*
 * Maps each deliverable to its release name, DSN key and folders, and splits a DSN into the parts
 * from which the envelope address and the auth header are built. Parsing admits only plain
 * characters, so both can be joined later without escaping.
 */
#include "services/diagnostics/CrashReportSettings.h"

namespace
{
bool isPlainName(const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_");
}

bool isHostAndPort(const juce::String& text)
{
    if (text.isEmpty() || text.startsWithChar(':'))
        return false;
    // Splits at the last colon: "host:8443" gives "host" and 8443. Any earlier colon stays in the
    // host part and fails the character check at the end.
    const auto colon = text.lastIndexOfChar(':');
    const auto host = colon < 0 ? text : text.substring(0, colon);
    if (colon >= 0)
    {
        const auto port = text.substring(colon + 1);
        // The limit of five digits comes before the range check, so the number fits an int.
        // "70000" has five digits and fails on the range.
        if (port.isEmpty() || !port.containsOnly("0123456789") || port.length() > 5 || port.getIntValue() < 1 ||
            port.getIntValue() > 65535)
            return false;
    }
    return host.isNotEmpty() && host.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.");
}
} // namespace

namespace CrashReportSettings
{
juce::String releaseOf(CrashReportDeliverable deliverable)
{
    // The effect and the extension share one release text, while dsnKeyOf keeps them apart. The
    // return after the switch covers values outside the enum.
    switch (deliverable)
    {
    case CrashReportDeliverable::standalone:
        return "Voxtrel@1.12.2.1";
    case CrashReportDeliverable::instrument:
        return "Voxtrel Song Editor@1.12.2.1";
    case CrashReportDeliverable::effect:
    case CrashReportDeliverable::extension:
        return "Voxtrel Song Editor(Effect)@1.12.2.1";
    }
    return "Voxtrel@1.12.2.1";
}

const char* dsnKeyOf(CrashReportDeliverable deliverable)
{
    switch (deliverable)
    {
    case CrashReportDeliverable::standalone:
        return "standalone";
    case CrashReportDeliverable::instrument:
        return "instrument";
    case CrashReportDeliverable::effect:
        return "effect";
    case CrashReportDeliverable::extension:
        return "extension";
    }
    return "standalone";
}

bool catchesCrashes(CrashReportDeliverable deliverable)
{
    return deliverable == CrashReportDeliverable::standalone;
}

const char* folderNameOf(CrashReportDeliverable deliverable)
{
    // Everything but the standalone shares "Singer", and so also one log folder and one crash
    // database.
    return deliverable == CrashReportDeliverable::standalone ? "Host" : "Singer";
}

juce::File logFolderOf(CrashReportDeliverable deliverable)
{
    return juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
        .getChildFile("Halvern")
        .getChildFile(folderNameOf(deliverable));
}

juce::File crashDatabaseOf(CrashReportDeliverable deliverable)
{
    // An unset variable gives an empty text, which is not an absolute path, so `.cache` in the
    // home folder is used. This only builds the path and creates nothing.
    const auto cache = juce::SystemStats::getEnvironmentVariable("XDG_CACHE_HOME", {});
    // XDG: a relative value is to be ignored.
    const auto base = juce::File::isAbsolutePath(cache)
                          ? juce::File(cache)
                          : juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".cache");
    return base.getChildFile("Halvern")
        .getChildFile("Voxtrel")
        .getChildFile(folderNameOf(deliverable))
        .getChildFile("crash-reports");
}
} // namespace CrashReportSettings

std::optional<CrashReportDsn> CrashReportDsn::parse(const juce::String& text)
{
    const auto trimmed = text.trim();
    if (!trimmed.startsWith("https://"))
        return std::nullopt;
    const auto rest = trimmed.substring(8);
    const auto at = rest.indexOfChar('@');
    const auto slash = rest.indexOfChar('/');
    // Without a slash the index is -1, which is below `at`, so this test refuses that case as well
    // as a slash ahead of the "@".
    if (at <= 0 || slash < at)
        return std::nullopt;
    CrashReportDsn dsn;
    // After the prefix, "key1@host:8443/42/" has `at` 4 and `slash` 14, which gives "key1",
    // "host:8443" and "42". Only one closing slash is dropped, so "42//" leaves "42/" and is
    // refused.
    dsn.publicKey = rest.substring(0, at);
    dsn.host = rest.substring(at + 1, slash);
    dsn.project = rest.substring(slash + 1);
    if (dsn.project.endsWithChar('/'))
        dsn.project = dsn.project.dropLastCharacters(1);
    if (!isPlainName(dsn.publicKey) || !isHostAndPort(dsn.host) || !isPlainName(dsn.project))
        return std::nullopt;
    return dsn;
}

juce::String CrashReportDsn::envelopeAddress() const
{
    // `host` still includes its port, if one was given.
    return "https://" + host + "/api/" + project + "/envelope/";
}

juce::String CrashReportDsn::authHeader(const juce::String& client) const
{
    return "Sentry sentry_version=7, sentry_client=" + client + ", sentry_key=" + publicKey;
}

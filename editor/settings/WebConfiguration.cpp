/*
 * Collects the web base URL, credential, response keys, CA file and crash-report DSNs for this
 * process. read() takes the environment first, then deployment.json in the settings folder, then
 * the one in the installation folder, and each file fills just the fields still empty. Values pass
 * a validity check on the way in and a failed one becomes empty, so a malformed setting counts as
 * missing and the next source gets its turn. process() does this once and keeps the result.
 */
#include "editor/settings/WebConfiguration.h"

#include "editor/settings/FolderLayout.h"

#include <cstdlib>

namespace
{

juce::String environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? juce::String::fromUTF8(value).trim() : juce::String();
}

juce::String normalisedBase(juce::String text)
{
    text = text.trim();
    // All trailing slashes go, not just one: a text ending in "/api//" ends in "/api" afterwards.
    // The check then runs on the shortened text.
    while (text.endsWithChar('/'))
        text = text.dropLastCharacters(1);
    return WebConfiguration::isValidBaseUrl(text) ? text : juce::String();
}

juce::String validCredential(const juce::String& text)
{
    return WebConfiguration::isValidCredential(text) ? text : juce::String();
}

juce::String validKeys(const juce::String& text)
{
    // Whitespace is dropped anywhere, so the keys may be written with spaces or line breaks after
    // the commas.
    const auto keys = text.removeCharacters(" \t\r\n");
    return WebConfiguration::isValidResponseKeys(keys) ? keys : juce::String();
}

// Only an absolute path to an existing file.
juce::File validCaFile(const juce::String& text)
{
    // Tested before the File is built, because JUCE expects an absolute path there and would
    // resolve a relative one against the current folder.
    if (!juce::File::isAbsolutePath(text))
        return {};
    const juce::File file(text);
    return file.existsAsFile() ? file : juce::File();
}
juce::String validDsn(const juce::String& text)
{
    return CrashReportDsn::parse(text) ? text.trim() : juce::String();
}

// Each value, cast to an integer, is its index into crashReportDsns. A deliverable has to be
// listed here for its DSN to be read from deployment.json.
constexpr CrashReportDeliverable kDeliverables[] = {CrashReportDeliverable::standalone,
                                                    CrashReportDeliverable::instrument, CrashReportDeliverable::effect,
                                                    CrashReportDeliverable::extension};

void fillFromFile(WebConfiguration& configuration, const juce::File& folder)
{
    if (folder == juce::File())
        return;
    const auto file = folder.getChildFile("deployment.json");
    if (!file.existsAsFile())
        return;
    const auto root = juce::JSON::parse(file.loadFileAsString());
    // Broken JSON parses to a void var and a top-level array has no dynamic object, so both end
    // here with the fields untouched.
    if (root.getDynamicObject() == nullptr)
        return;
    if (configuration.baseUrl.isEmpty())
        configuration.baseUrl = normalisedBase(root.getProperty("web_base_url", {}).toString());
    if (configuration.credential.isEmpty())
        configuration.credential = validCredential(root.getProperty("web_credential", {}).toString().trim());
    if (configuration.responseKeys.isEmpty())
        configuration.responseKeys = validKeys(root.getProperty("web_response_keys", {}).toString());
    if (configuration.caFile == juce::File())
        configuration.caFile = validCaFile(root.getProperty("web_ca_file", {}).toString().trim());
    const auto dsns = root.getProperty("crash_report_dsn", {});
    for (const auto deliverable : kDeliverables)
    {
        auto& dsn = configuration.crashReportDsns[static_cast<std::size_t>(deliverable)];
        // The object test covers an absent or mistyped "crash_report_dsn"; a key missing for one
        // deliverable leaves the others unaffected.
        if (dsn.isEmpty() && dsns.isObject())
            dsn = validDsn(dsns.getProperty(CrashReportSettings::dsnKeyOf(deliverable), {}).toString());
    }
}

} // namespace

bool WebConfiguration::isValidCredential(const juce::String& text)
{
    // Six lower-case letters, a colon and twelve printable ASCII characters without spaces: 6 + 1
    // + 12 = 19.
    if (text.length() != 19 || text[6] != ':')
        return false;
    for (int i = 0; i < 6; ++i)
        if (text[i] < 'a' || text[i] > 'z')
            return false;
    for (int i = 7; i < 19; ++i)
        if (text[i] <= ' ' || text[i] > '~')
            return false;
    return true;
}

bool WebConfiguration::isValidBaseUrl(const juce::String& text)
{
    // Never http: the credential, the password and the tokens would travel in clear.
    const auto rest = text.fromFirstOccurrenceOf("://", false, false);
    return text.startsWith("https://") && rest.isNotEmpty() && !rest.startsWithChar('/') &&
           !rest.containsAnyOf(" \t\r\n\\");
}

bool WebConfiguration::isValidResponseKeys(const juce::String& text)
{
    // Empty tokens count, so a trailing comma after the fifth key gives six and is refused. A
    // valid text has 5 * 64 + 4 = 324 characters.
    const auto keys = juce::StringArray::fromTokens(text, ",", "");
    if (keys.size() != 5)
        return false;
    for (const auto& key : keys)
        if (key.length() != 64 || !key.containsOnly("0123456789abcdefABCDEF"))
            return false;
    return true;
}

WebConfiguration WebConfiguration::read(const juce::File& settingsFolder, const juce::File& installFolder)
{
    WebConfiguration configuration;
    configuration.baseUrl = normalisedBase(environment("VOXTREL_WEB_BASE_URL"));
    configuration.credential = validCredential(environment("VOXTREL_WEB_CREDENTIAL"));
    configuration.responseKeys = validKeys(environment("VOXTREL_WEB_RESPONSE_KEYS"));
    configuration.caFile = validCaFile(environment("VOXTREL_WEB_CA_FILE"));
    // One variable serves all deliverables; when it is valid, no "crash_report_dsn" entry of
    // either file is used.
    configuration.crashReportDsns.fill(validDsn(environment("VOXTREL_CRASH_REPORT_DSN")));
    // Priority works per field: the base URL may come from the settings folder while the
    // credential comes from the installation.
    fillFromFile(configuration, settingsFolder);
    fillFromFile(configuration, installFolder);
    return configuration;
}

const WebConfiguration& WebConfiguration::process()
{
    // The first call also fixes the settings word through FolderLayout::process(), so
    // fixSettingsWord() has to come before it.
    static const WebConfiguration configuration =
        read(FolderLayout::process().SettingsFolder, FolderLayout::process().InstallFolder);
    return configuration;
}

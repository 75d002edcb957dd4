#include "editor/shell/settings/WebConfiguration.h"

#include "editor/shell/settings/FolderLayout.h"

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
    while (text.endsWithChar('/'))
        text = text.dropLastCharacters(1);
    return WebConfiguration::isValidBaseUrl(text) ? text : juce::String();
}

juce::String validCredential(const juce::String& text)
{
    return WebConfiguration::isValidCredential(text) ? text : juce::String();
}

juce::String validDsn(const juce::String& text)
{
    return CrashReportDsn::parse(text) ? text.trim() : juce::String();
}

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
    if (root.getDynamicObject() == nullptr)
        return;
    if (configuration.baseUrl.isEmpty())
        configuration.baseUrl = normalisedBase(root.getProperty("web_base_url", {}).toString());
    if (configuration.credential.isEmpty())
        configuration.credential = validCredential(root.getProperty("web_credential", {}).toString().trim());
    const auto dsns = root.getProperty("crash_report_dsn", {});
    for (const auto deliverable : kDeliverables)
    {
        auto& dsn = configuration.crashReportDsns[static_cast<std::size_t>(deliverable)];
        if (dsn.isEmpty() && dsns.isObject())
            dsn = validDsn(dsns.getProperty(CrashReportSettings::dsnKeyOf(deliverable), {}).toString());
    }
}

} // namespace

bool WebConfiguration::isValidCredential(const juce::String& text)
{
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
    const auto rest = text.fromFirstOccurrenceOf("://", false, false);
    return (text.startsWith("https://") || text.startsWith("http://")) && rest.isNotEmpty() &&
           !rest.containsAnyOf(" \t\r\n");
}

WebConfiguration WebConfiguration::read(const juce::File& settingsFolder, const juce::File& installFolder)
{
    WebConfiguration configuration;
    configuration.baseUrl = normalisedBase(environment("VOXTREL_WEB_BASE_URL"));
    configuration.credential = validCredential(environment("VOXTREL_WEB_CREDENTIAL"));
    configuration.crashReportDsns.fill(validDsn(environment("VOXTREL_CRASH_REPORT_DSN")));
    fillFromFile(configuration, settingsFolder);
    fillFromFile(configuration, installFolder);
    return configuration;
}

const WebConfiguration& WebConfiguration::process()
{
    static const WebConfiguration configuration =
        read(FolderLayout::process().SettingsFolder, FolderLayout::process().InstallFolder);
    return configuration;
}

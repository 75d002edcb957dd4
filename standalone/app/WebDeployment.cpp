/*
 * Maps deployment values, from the environment and the web configuration, onto the structures the
 * web client and the news request take. Each function builds a fresh value and keeps no state, but
 * reading the account also changes the process environment, so a second read finds no password.
 */
#include "standalone/app/WebDeployment.h"

#include "voxtrel/BuildConstants.h"

#include <cstdlib>

namespace
{
juce::String environment(const char* name)
{
    const char* value = std::getenv(name);
    // The text is copied into the juce::String, so it remains valid after the variable is unset.
    return value != nullptr ? juce::String::fromUTF8(value) : juce::String();
}
} // namespace

WebAccount WebAccount::takeFromEnvironment()
{
    // Email and type are trimmed; the password is taken exactly as given, since spaces can belong
    // to it.
    WebAccount account{environment("VOXTREL_WEB_ACCOUNT_EMAIL").trim(), environment("VOXTREL_WEB_ACCOUNT_PASSWORD"),
                       environment("VOXTREL_WEB_ACCOUNT_TYPE").trim()};
    ::unsetenv("VOXTREL_WEB_ACCOUNT_PASSWORD");
    return account;
}

CorvelApiSettings apiSettingsFor(const WebConfiguration& web, const juce::String& apiBase)
{
    CorvelApiSettings settings;
    settings.baseAddress = apiBase;
    settings.credential = web.credential;
    // Keys that do not parse leave the settings' default keys in place.
    if (auto keys = CorvelApiSettings::parseResponseKeys(web.responseKeys))
        settings.responseKeys = std::move(*keys);
    settings.caFile = web.caFile;
    return settings;
}

NewsFetchOptions newsOptionsFor(const WebConfiguration& web)
{
    NewsFetchOptions options;
    options.credential = web.credential;
    options.caFile = web.caFile;
    return options;
}

CorvelApiClient::ApplicationInfo programApplicationInfo()
{
    return {voxtrel::build::editorVersion,
            voxtrel::build::productName,
            "instrument",
            juce::SystemStats::getOperatingSystemName(),
            0,
            0};
}

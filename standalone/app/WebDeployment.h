#pragma once
// What the program takes from the deployment for the web service: the client's settings and the news
// request's options from the web configuration, and the account from the environment
// (VOXTREL_WEB_ACCOUNT_EMAIL, VOXTREL_WEB_ACCOUNT_PASSWORD, VOXTREL_WEB_ACCOUNT_TYPE). The password is
// held in memory only: it is removed from the environment once read, so that no child process sees it.

#include "editor/settings/WebConfiguration.h"
#include "services/news/NewsList.h"
#include "services/web/CorvelApiClient.h"

struct WebAccount
{
    juce::String email;
    juce::String password;
    juce::String type;

    bool isComplete() const { return email.isNotEmpty() && password.isNotEmpty(); }
    // Message thread, at start-up.
    static WebAccount takeFromEnvironment();
};

// Any thread. `apiBase` is the base address followed by "/api/v1".
CorvelApiSettings apiSettingsFor(const WebConfiguration& web, const juce::String& apiBase);
NewsFetchOptions newsOptionsFor(const WebConfiguration& web);
// The program's own application values: its version, "Voxtrel", "instrument", this system's name.
CorvelApiClient::ApplicationInfo programApplicationInfo();

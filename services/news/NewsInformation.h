#pragma once
// One news entry of the web service: its id, its title and summary per language, the address of its
// page, its release time and the version after which it is no longer shown. Read from one element of
// the service's reply; missing or mistyped fields keep their defaults. Any thread (plain values).

#include <juce_core/juce_core.h>

class NewsInformation
{
public:
    struct LocaleInfo
    {
        virtual ~LocaleInfo() = default;
        juce::String title;
        juce::String summary;
        juce::String language; // such as "ja" or "en"
    };

    NewsInformation() = default;
    explicit NewsInformation(const juce::var& json);
    virtual ~NewsInformation() = default;
    NewsInformation(const NewsInformation&) = default;
    NewsInformation& operator=(const NewsInformation&) = default;

    // With one locale its text whatever the language; with several the first whose language begins
    // with `language`, else the first; empty with none.
    juce::String getTitle(const juce::String& language) const;
    juce::String getSummary(const juce::String& language) const;
    // Whether the entry is listed for the program at `version`.
    bool isShownFor(const juce::String& version) const;

    int id = -1;
    juce::Array<LocaleInfo> locales;
    juce::String url;
    juce::Time releasedAt;
    juce::Time newArrivalsPeriod;
    juce::String hiddenAfterThisVersion; // empty: never hidden

private:
    const LocaleInfo* localeFor(const juce::String& language) const;
};

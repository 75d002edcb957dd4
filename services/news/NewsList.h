#pragma once
// The news entries of the web service in reply order, those hidden for the running version left out.
// Any thread (plain values).

#include "services/news/NewsInformation.h"
#include "voxtrel/BuildConstants.h"

#include <vector>

// The editor version entries are filtered against.
inline constexpr const char* newsRunningVersion = voxtrel::build::editorVersion;

class NewsList
{
public:
    virtual ~NewsList() = default;

    // Appends the shown entries of a parsed reply; false when the reply is not an array.
    bool parse(const juce::var& reply);
    // False with no entries; true when `readIds` is empty or misses some entry's id.
    bool hasUnread(const juce::Array<int>& readIds) const;

    std::vector<NewsInformation> entries;
};

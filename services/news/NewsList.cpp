#include "services/news/NewsList.h"

bool NewsList::parse(const juce::var& reply)
{
    const auto* array = reply.getArray();
    if (array == nullptr)
        return false;
    for (const auto& element : *array)
        if (NewsInformation entry(element); entry.isShownFor(newsRunningVersion))
            entries.push_back(std::move(entry));
    return true;
}

bool NewsList::hasUnread(const juce::Array<int>& readIds) const
{
    if (entries.empty())
        return false;
    if (readIds.isEmpty())
        return true;
    for (const auto& entry : entries)
        if (!readIds.contains(entry.id))
            return true;
    return false;
}

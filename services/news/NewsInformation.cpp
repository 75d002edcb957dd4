#include "services/news/NewsInformation.h"

#include <limits>

namespace
{

juce::String textOf(const juce::var& object, const char* key)
{
    const auto& value = object[key];
    return value.isString() ? value.toString() : juce::String();
}

juce::Time timeOf(const juce::var& object, const char* key)
{
    const auto& value = object[key];
    return value.isString() ? juce::Time::fromISO8601(value.toString()) : juce::Time();
}

// Dot-separated numbers compared one by one over the shorter list: 1, 0 or -1.
int compareVersions(const juce::String& a, const juce::String& b)
{
    const auto left = juce::StringArray::fromTokens(a, ".", "");
    const auto right = juce::StringArray::fromTokens(b, ".", "");
    for (int i = 0; i < juce::jmin(left.size(), right.size()); ++i)
    {
        const auto x = left[i].getLargeIntValue();
        const auto y = right[i].getLargeIntValue();
        if (x != y)
            return x > y ? 1 : -1;
    }
    return 0;
}

} // namespace

NewsInformation::NewsInformation(const juce::var& json)
{
    // An id beyond 32 bits is no id: cut short it could match another entry's.
    if (const auto& value = json["id"]; value.isInt())
        id = static_cast<int>(value);
    else if (value.isInt64())
    {
        const auto wide = static_cast<juce::int64>(value);
        id = wide >= std::numeric_limits<int>::min() && wide <= std::numeric_limits<int>::max() ? static_cast<int>(wide)
                                                                                                : -1;
    }
    if (const auto* array = json["newsinformations"].getArray())
        for (const auto& element : *array)
        {
            const auto& language = element["language"];
            if (!language.isObject() || !language.hasProperty("name"))
                continue;
            LocaleInfo locale;
            locale.title = textOf(element, "title");
            locale.summary = textOf(element, "summary_gui");
            locale.language = language["name"].toString();
            locales.add(locale);
        }
    url = textOf(json, "url");
    releasedAt = timeOf(json, "released_at");
    newArrivalsPeriod = timeOf(json, "new_arrivals_period");
    hiddenAfterThisVersion = textOf(json, "hidden_after_this_version");
}

const NewsInformation::LocaleInfo* NewsInformation::localeFor(const juce::String& language) const
{
    if (locales.isEmpty())
        return nullptr;
    if (locales.size() > 1)
        for (const auto& locale : locales)
            if (locale.language.substring(0, 2) == language)
                return &locale;
    return &locales.getReference(0);
}

juce::String NewsInformation::getTitle(const juce::String& language) const
{
    const auto* locale = localeFor(language);
    return locale != nullptr ? locale->title : juce::String();
}

juce::String NewsInformation::getSummary(const juce::String& language) const
{
    const auto* locale = localeFor(language);
    return locale != nullptr ? locale->summary : juce::String();
}

bool NewsInformation::isShownFor(const juce::String& version) const
{
    return hiddenAfterThisVersion.isEmpty() || compareVersions(hiddenAfterThisVersion, version) > 0;
}

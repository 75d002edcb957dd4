/*
 * Supplies the interface texts and switches between them: setDisplayLanguage() picks one text and
 * hands it to JUCE, after which translateReplacing() looks its keys up there. Japanese and Chinese
 * are read from embedded resources, while English is generated from the same key list that keys()
 * returns unescaped.
 */
#include "editor/settings/Translations.h"

#include "editor/settings/Config.h"

#include <VoxtrelTranslationTexts.h>

namespace
{

juce::String embeddedText(const char* fileName)
{
    for (int i = 0; i < VoxtrelTranslationTexts::namedResourceListSize; ++i)
        if (juce::String(fileName) == VoxtrelTranslationTexts::originalFilenames[i])
        {
            int size = 0;
            const char* data =
                VoxtrelTranslationTexts::getNamedResource(VoxtrelTranslationTexts::namedResourceList[i], size);
            return juce::String::fromUTF8(data, size);
        }
    // Debug builds stop here on an unknown name; release builds carry on with an empty text.
    jassertfalse;
    return {};
}

// The key list as written in the file: escaped line breaks and quotes.
const juce::StringArray& escapedKeys()
{
    static const juce::StringArray lines = []
    {
        juce::StringArray list;
        list.addLines(embeddedText("keys.txt"));
        // The false keeps lines made only of spaces; just the empty ones go.
        list.removeEmptyStrings(false);
        return list;
    }();
    return lines;
}

} // namespace

namespace Translations
{

const juce::String& japaneseText()
{
    static const juce::String text = embeddedText("japanese.txt");
    return text;
}

const juce::String& englishText()
{
    static const juce::String text = []
    {
        juce::String english("language: English\ncountries: en\n\n");
        // Keys go in still escaped, because LocalisedStrings undoes the escapes when it parses the
        // text.
        for (const auto& key : escapedKeys())
            english << "\"" << key << "\" = \"" << key << "\" \n";
        return english;
    }();
    return text;
}

const juce::String& chineseText()
{
    static const juce::String text = embeddedText("chinese.txt");
    return text;
}

const juce::StringArray& keys()
{
    static const juce::StringArray list = []
    {
        juce::StringArray unescaped;
        // The two characters \n become a real line break and \" a plain quote, the form keys have
        // once JUCE has parsed a text.
        for (const auto& key : escapedKeys())
            unescaped.add(key.replace("\\\"", "\"").replace("\\n", "\n"));
        return unescaped;
    }();
    return list;
}

} // namespace Translations

void setDisplayLanguage(const juce::String& code)
{
    const auto language = code.isEmpty() ? Config::localeLanguage() : code;
    const auto& text = language == "ja"   ? Translations::japaneseText()
                       : language == "zh" ? Translations::chineseText()
                                          : Translations::englishText();
    // JUCE owns the mapping from here on and deletes the previous one.
    juce::LocalisedStrings::setCurrentMappings(new juce::LocalisedStrings(text, false));
}

juce::String translateReplacing(const juce::String& text,
                                std::initializer_list<std::pair<const char*, juce::String>> placeholders)
{
    auto result = juce::translate(text);
    // Replacement runs in list order over the whole result, so text brought in by one value is
    // searched for the later placeholders too.
    for (const auto& [placeholder, value] : placeholders)
        result = result.replace(placeholder, value);
    return result;
}

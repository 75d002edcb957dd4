#pragma once
// The built-in translations of the user interface, keyed by the English text. Three texts in JUCE's
// LocalisedStrings format are compiled into the program: Japanese, English and Simplified Chinese. The
// English text maps every key of translations/keys.txt (one key a line, written as inside the
// quotes of the format) to itself and is generated from that list; the other two hold the header lines
// and whatever entries exist for their language, so a key without one shows its English text.
//
// Message thread (JUCE's current mappings are not guarded).

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <utility>

namespace Translations
{
// The three texts, each converted from its UTF-8 bytes on first use.
const juce::String& japaneseText();
const juce::String& englishText();
const juce::String& chineseText();
// The keys in list order, with their line breaks and quotes.
const juce::StringArray& keys();
} // namespace Translations

// Installs the text of a "display_language" code as JUCE's current mapping: "ja" Japanese, "zh" Simplified
// Chinese, any other code English. The codes are compared exactly ("Ja" is English); an empty code is the
// locale's language, as the settings getter gives it. Keys are case-sensitive.
void setDisplayLanguage(const juce::String& code);

// The text translated, then each placeholder ("XXX", "YYY", "CMDN") replaced by its value: the
// translations keep the placeholders, so replacing first would find no translation.
juce::String translateReplacing(const juce::String& text,
                                std::initializer_list<std::pair<const char*, juce::String>> placeholders);

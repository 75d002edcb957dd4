#include "engine/lyric/FrenchTextNormalizer.h"

#include "engine/foundation/Configuration.h"
#include "engine/foundation/StringTokenizer.h"
#include "engine/foundation/StringUtil.h"

#include <algorithm>

namespace hvsinger2
{

bool FrenchTextNormalizer::Load(const Configuration& configuration)
{
    rules_.clear();
    StringTokenizer rules(configuration.GetValue("NORMALIZATION_RULES"), ",", false);
    if (rules.GetTokens().empty())
        return false;
    for (const std::string& rule : rules.GetTokens())
    {
        // Exactly one ":"; an empty replacement deletes the character.
        if (std::count(rule.begin(), rule.end(), ':') != 1)
            return false;
        const size_t colon = rule.find(':');
        std::string key = rule.substr(0, colon);
        std::string value = rule.substr(colon + 1);
        Trim(key);
        Trim(value);
        if (!rules_.emplace(std::move(key), std::move(value)).second)
            return false;
    }
    return true;
}

bool FrenchTextNormalizer::Normalize(StructuredText& text) const
{
    for (size_t i = 0; i < text.GetWordCount(); ++i)
    {
        StructuredText::Word& word = *text.GetWord(i);
        const std::string& source = word.text;
        std::string result;
        for (size_t position = 0; position < source.size();)
        {
            const uint64_t size = charRange_.GetCharSize(static_cast<uint8_t>(source[position]));
            if (size > source.size() - position)
                return false;
            const std::string character = source.substr(position, size);
            const auto rule = rules_.find(character);
            result += rule != rules_.end() ? rule->second : character;
            position += size;
        }
        word.text = std::move(result);
        word.subwords.clear();
    }
    return true;
}

} // namespace hvsinger2

#include "engine/lyric/StretchRule.h"

#include "engine/foundation/StringTokenizer.h"

#include <vector>

namespace hvsinger2
{

bool StretchRule::Load(const std::string& text)
{
    std::vector<std::string> rules;
    StringTokenizer(text, "; \t", true, &rules);
    for (const std::string& rule : rules)
    {
        std::vector<std::string> parts;
        StringTokenizer(rule, ": \t", true, &parts);
        if (parts.size() != 2)
            return false;
        std::vector<std::string> values;
        StringTokenizer(parts[1], ", \t", true, &values);
        if (values.size() != 2)
            return false;
        if (!Add(parts[0], values[0], values[1]))
            return false;
    }
    return true;
}

bool StretchRule::Add(const std::string& vowel, const std::string& first, const std::string& second)
{
    return rules_.emplace(vowel, Result(first, second)).second;
}

const StretchRule::Result& StretchRule::Find(const std::string& vowel) const
{
    const auto found = rules_.find(vowel);
    return found != rules_.end() ? found->second : none_;
}

} // namespace hvsinger2

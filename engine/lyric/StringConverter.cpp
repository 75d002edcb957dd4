#include "engine/lyric/StringConverter.h"

#include "engine/foundation/StringTokenizer.h"
#include "engine/foundation/StringUtil.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace hvsinger2
{

bool StringConverter::Add(const std::string& key, const std::string& value)
{
    if (key.size() > longestKey_)
        longestKey_ = key.size();
    return values_.emplace(key, value).second;
}

bool StringConverter::Load(const std::string& text)
{
    std::vector<std::string> rules;
    StringTokenizer(text, ";", false, &rules);
    for (const std::string& rule : rules)
    {
        std::vector<std::string> parts;
        StringTokenizer(rule, ":", false, &parts);
        if (parts.size() != 2)
            return false;
        Trim(parts[0]);
        Trim(parts[1]);
        if (!Add(parts[0], parts[1]))
            return false;
    }
    return true;
}

void StringConverter::Clear()
{
    values_.clear();
    longestKey_ = 0;
}

std::string StringConverter::Convert(const std::string& text) const
{
    // The text ends at its first NUL byte.
    const std::string_view view(text.c_str(), std::strlen(text.c_str()));
    std::string output;
    size_t position = 0;
    while (position < view.size())
    {
        const size_t remaining = view.size() - position;
        bool matched = false;
        for (size_t length = std::min<uint64_t>(longestKey_, remaining); length > 0; --length)
        {
            const auto found = values_.find(view.substr(position, length));
            if (found != values_.end())
            {
                output += found->second;
                position += length;
                matched = true;
                break;
            }
        }
        if (!matched)
            output += view[position++];
    }
    return output;
}

} // namespace hvsinger2

/*
 * Load reads one entry per line into an ordered map and tracks the longest key, which bounds the
 * prefix search. Results point into the map's entries, so Load and Clear invalidate them.
 */
#include "engine/lyric/PhonemeTable.h"

#include "engine/foundation/StreamTokenizer.h"
#include "engine/foundation/StringTokenizer.h"

#include <algorithm>
#include <string_view>

namespace hvsinger2
{

bool PhonemeTable::Load(IInputStream& input)
{
    Clear();
    StreamTokenizer lines(input);
    lines.delimiters = "\r\n";
    while (lines.Next())
    {
        if (lines.token.empty())
            continue;
        std::vector<std::string> fields;
        StringTokenizer(lines.token, " \t\r\n", true, &fields);
        if (fields.size() < 2)
            return false;
        const std::string key = fields.front();
        fields.erase(fields.begin());
        // A repeated key fails the load, leaving the first entry in place.
        if (!entries_.emplace(key, std::move(fields)).second)
            return false;
        if (key.size() > longestKey_)
            longestKey_ = key.size();
    }
    return true;
}

PhonemeTable::Result PhonemeTable::FindLongestPrefix(const std::string& text) const
{
    // No key is longer than the longest one loaded.
    const std::string_view view(text);
    // Lengths are bytes: with a longest key of 6, a 9-byte text is tried from 6 down to 1. Empty
    // text or an empty table skips the loop and gives an empty result.
    for (size_t length = std::min(text.size(), longestKey_); length > 0; --length)
    {
        const auto found = entries_.find(view.substr(0, length));
        if (found != entries_.end())
            return Result(&found->first, &found->second);
    }
    return Result();
}

PhonemeTable::Result PhonemeTable::Find(const std::string& text) const
{
    const auto found = entries_.find(text);
    return found != entries_.end() ? Result(&found->first, &found->second) : Result();
}

} // namespace hvsinger2

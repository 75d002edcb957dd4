/*
 * Parses the file line by line into a local map that takes the member's place only once every line
 * has passed, and answers look-ups by trying ever shorter prefixes of the text.
 */
#include "document/PhonemeTable.h"

#include "engine/foundation/StringTokenizer.h"

#include <algorithm>
#include <fstream>

void PhonemeTable::Clear()
{
    entries_.clear();
}

bool PhonemeTable::Load(const std::string& pathUtf8)
{
    std::ifstream file(pathUtf8, std::ios::binary);
    if (!file)
        return false;
    // Read into a fresh table, so that a bad line leaves the one in use whole.
    std::map<std::string, std::unique_ptr<Phonemes>> loaded;
    std::string line;
    while (std::getline(file, line))
    {
        const hvsinger2::StringTokenizer tokens(line, " \t\r\n", false);
        const std::vector<std::string>& fields = tokens.GetTokens();
        if (fields.empty())
            continue;
        if (fields.size() == 1)
            return false;
        auto phonemes = std::make_unique<Phonemes>(fields.begin() + 1, fields.end());
        if (!loaded.emplace(fields.front(), std::move(phonemes)).second)
            return false;
    }
    // The loop also ends on a read error, so without this check a half-read file would replace the
    // table.
    if (file.bad())
        return false;
    entries_ = std::move(loaded);
    return true;
}

PhonemeTable::Result PhonemeTable::Find(const std::string& textUtf8) const
{
    // Longest first: with keys "a" and "ab", the text "abc" fails at 3 bytes and matches "ab" at
    // 2.
    for (size_t length = std::min<size_t>(textUtf8.size(), 10); length > 0; --length)
    {
        const auto found = entries_.find(textUtf8.substr(0, length));
        if (found != entries_.end())
            return Result(&found->first, found->second.get());
    }
    return {};
}

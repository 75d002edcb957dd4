#include "engine/lyric/PinyinTable.h"

#include "engine/foundation/BufferedInputStream.h"
#include "engine/foundation/StreamTokenizer.h"
#include "engine/foundation/StringTokenizer.h"

#include <algorithm>
#include <vector>

namespace hvsinger2
{

const std::string& PinyinTable::Result::GetValue() const
{
    static const std::string empty;
    return value != nullptr ? *value : empty;
}

void PinyinTable::Clear()
{
    entries_.clear();
    longestKey_ = 0;
}

bool PinyinTable::Load(IInputStream& input)
{
    Clear();
    // The table is read to its end anyway, so reading ahead takes nothing from the caller.
    BufferedInputStream buffered(input);
    StreamTokenizer lines(buffered);
    lines.delimiters = "\r\n";
    std::vector<std::string> fields;
    while (lines.Next())
    {
        std::string line = lines.token;
        const size_t comment = line.find('#');
        if (comment != std::string::npos)
            line.erase(comment);
        StringTokenizer(line, " \t\r\n", true, &fields);
        // A line that starts with blanks yields an empty first field; it is no field.
        std::erase(fields, std::string());
        if (fields.empty())
            continue;
        if (fields.size() == 1)
            return false;
        longestKey_ = std::max<uint64_t>(longestKey_, fields[0].size());
        if (!entries_.emplace(fields[0], fields[1]).second)
            return false;
    }
    return true;
}

PinyinTable::Result PinyinTable::Find(const std::string& text) const
{
    for (uint64_t length = std::min<uint64_t>(text.size(), longestKey_); length > 0; --length)
    {
        const auto found = entries_.find(text.substr(0, length));
        if (found != entries_.end())
            return Result(&found->first, &found->second, length);
    }
    return Result();
}

} // namespace hvsinger2

#include "engine/foundation/IdConverter.h"

#include "engine/foundation/BufferedInputStream.h"
#include "engine/foundation/FileStream.h"
#include "engine/foundation/StreamTokenizer.h"
#include "engine/foundation/StringTokenizer.h"
#include "engine/foundation/StringUtil.h"

#include <vector>

namespace hvsinger2
{

uint64_t IdConverter::Convert(uint64_t id) const
{
    const auto found = map_.find(id);
    return found == map_.end() ? 0 : found->second;
}

bool IdConverter::LoadText(const std::string& path, IStringIdMapper& words, IStringIdMapper& classes)
{
    Clear();
    InputFile file(path, std::ios_base::in);
    if (!file.IsOpen())
        return false;
    BufferedInputStream buffered(file);
    StreamTokenizer tokenizer(buffered);
    const auto fail = [this]
    {
        Clear();
        return false;
    };

    tokenizer.delimiters = ":";
    if (!tokenizer.Next())
        return true; // an empty file is an empty map
    for (;;)
    {
        // Line feeds before a class name end up in its token and are trimmed away.
        std::string className = tokenizer.token;
        Trim(className);
        if (className.empty())
            return fail();

        tokenizer.delimiters = "\n";
        if (!tokenizer.Next())
            return fail();
        std::string line = tokenizer.token;
        Trim(line);
        std::vector<std::string> members;
        StringTokenizer(line, " \t\r", false, &members);
        if (members.empty())
            return fail();

        const uint64_t classId = classes.Add(className);
        for (std::string& word : members)
        {
            Trim(word);
            if (!map_.emplace(words.Add(word), classId).second)
                return fail(); // a word in two places
        }

        tokenizer.delimiters = ":";
        if (!tokenizer.Next())
            return true;
    }
}

IInputStream& IdConverter::FromStream(IInputStream& input)
{
    Clear();
    return StreamReadableMap<UInt64Map>(map_).FromStream(input);
}

IOutputStream& IdConverter::ToStream(IOutputStream& output) const
{
    return StreamWritableMap<UInt64Map>(map_).ToStream(output);
}

} // namespace hvsinger2

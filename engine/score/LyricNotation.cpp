#include "engine/score/LyricNotation.h"

#include "engine/foundation/StringUtil.h"

namespace hvsinger2
{

namespace
{

constexpr char kMarkCharacters[8] = {'\0', '=', '_', '#', '$', '@', '^', '%'};

size_t CharSize(const std::string& text, size_t position, const ICharRange* range)
{
    if (range == nullptr)
        return 1;
    const uint64_t size = range->GetCharSize(static_cast<uint8_t>(text[position]));
    return size == 0 ? 1 : static_cast<size_t>(size);
}

// Position of the first character `wanted` at or after `position` (a character start), or npos.
size_t FindChar(const std::string& text, size_t position, char wanted, const ICharRange* range)
{
    while (position < text.size())
    {
        if (text[position] == wanted)
            return position;
        position += CharSize(text, position, range);
    }
    return std::string::npos;
}

// "k, a | N" -> (k, a) (N); empty names and groups are dropped.
void AppendGroups(const std::string& content, PhonemeGroups& groups)
{
    size_t groupStart = 0;
    for (;;)
    {
        const size_t groupEnd = content.find('|', groupStart);
        const std::string group = content.substr(groupStart, groupEnd - groupStart);
        PhonemeList names;
        size_t nameStart = 0;
        for (;;)
        {
            const size_t nameEnd = group.find(',', nameStart);
            std::string name = group.substr(nameStart, nameEnd - nameStart);
            Trim(name);
            if (!name.empty())
                names.push_back(std::move(name));
            if (nameEnd == std::string::npos)
                break;
            nameStart = nameEnd + 1;
        }
        if (!names.empty())
            groups.push_back(std::move(names));
        if (groupEnd == std::string::npos)
            break;
        groupStart = groupEnd + 1;
    }
}

} // namespace

bool ExtractBracketedPhonemes(std::string& lyric, PhonemeGroups& groups, const ICharRange* range)
{
    groups.clear();
    Trim(lyric);
    size_t position = 0;
    for (;;)
    {
        const size_t open = FindChar(lyric, position, '[', range);
        if (open == std::string::npos)
        {
            Trim(lyric);
            return true;
        }
        const size_t close = FindChar(lyric, open + 1, ']', range);
        if (close == std::string::npos)
            return false;
        AppendGroups(lyric.substr(open + 1, close - open - 1), groups);
        lyric.erase(open, close - open + 1);
        position = open;
    }
}

bool RemoveBracketedPhonemes(std::string& lyric, const ICharRange* range)
{
    PhonemeGroups groups;
    return ExtractBracketedPhonemes(lyric, groups, range);
}

uint8_t RemoveLyricMarks(std::string& lyric, const ICharRange* range)
{
    uint8_t flags = 0;
    size_t position = 0;
    while (position < lyric.size())
    {
        bool removed = false;
        for (int i = 0; i < 8; ++i)
        {
            if (lyric[position] == kMarkCharacters[i])
            {
                lyric.erase(position, 1);
                flags |= static_cast<uint8_t>(0x80u >> i);
                removed = true;
                break;
            }
        }
        if (!removed)
            position += CharSize(lyric, position, range);
    }
    return flags;
}

uint8_t RemoveMarkStrings(std::string& lyric, const ICharRange* range, const ScoreMarkGroups& groups)
{
    uint8_t flags = 0;
    const size_t groupCount = groups.size() < 8 ? groups.size() : 8;
    size_t position = 0;
    while (position < lyric.size())
    {
        const size_t size = CharSize(lyric, position, range);
        const std::string character = lyric.substr(position, size);
        bool removed = false;
        for (size_t i = 0; i < groupCount && !removed; ++i)
        {
            for (const std::string& entry : groups[i])
            {
                if (entry == character)
                {
                    lyric.erase(position, character.size());
                    flags |= static_cast<uint8_t>(0x80u >> i);
                    removed = true;
                    break;
                }
            }
        }
        if (!removed)
            position += size;
    }
    return flags;
}

std::string MakeLyricMarkString(uint64_t flags)
{
    std::string text;
    // Bit 0x80 stands for the NUL character, which has no place in a text.
    for (int i = 1; i < 8; ++i)
    {
        if (flags & (0x80u >> i))
            text.push_back(kMarkCharacters[i]);
    }
    return text;
}

std::string ToHexByte(uint64_t value)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    const unsigned byte = static_cast<unsigned>(value & 0xFF);
    return {kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

void SetHighFlagBit(uint8_t& flags)
{
    flags |= 0x80;
}

} // namespace hvsinger2

#include "engine/lyric/PinyinTable.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace hvsinger2
{

namespace
{

constexpr uint64_t kOffset = 14695981039346656037u;
constexpr uint64_t kPrime = 1099511628211u;

uint64_t HashStep(uint64_t hash, char c)
{
    return (hash ^ static_cast<unsigned char>(c)) * kPrime;
}

uint64_t Hash(std::string_view text)
{
    uint64_t hash = kOffset;
    for (const char c : text)
        hash = HashStep(hash, c);
    return hash;
}

// The whole rest of the stream; a stream error ends it like the end of the data.
std::string ReadAll(IInputStream& input)
{
    std::string text;
    const uint64_t remaining = GetRemainingBytes(input);
    size_t used = 0;
    text.resize(remaining > 0 ? static_cast<size_t>(remaining) + 1 : 64 * 1024);
    try
    {
        for (;;)
        {
            if (used == text.size())
                text.resize(text.size() * 2);
            const uint64_t got = input.Read(text.data() + used, text.size() - used);
            if (got == 0)
                break;
            used += static_cast<size_t>(got);
        }
    }
    catch (const StreamException&)
    {
    }
    text.resize(used);
    return text;
}

} // namespace

void PinyinTable::Clear()
{
    text_.clear();
    entries_.clear();
    index_.clear();
    longestKey_ = 0;
}

uint32_t PinyinTable::Lookup(std::string_view key, uint64_t hash) const
{
    if (index_.empty())
        return kNoEntry;
    const size_t mask = index_.size() - 1;
    for (size_t slot = hash & mask; index_[slot] != kNoEntry; slot = (slot + 1) & mask)
    {
        const Entry& candidate = entries_[index_[slot]];
        if (candidate.keyLength == key.size() && std::memcmp(text_.data() + candidate.key, key.data(), key.size()) == 0)
            return index_[slot];
    }
    return kNoEntry;
}

bool PinyinTable::Insert(std::string_view key, std::string_view value)
{
    if ((entries_.size() + 1) * 2 > index_.size())
    {
        std::vector<uint32_t> larger(std::max<size_t>(index_.size() * 2, 1024), kNoEntry);
        const size_t mask = larger.size() - 1;
        for (uint32_t entry = 0; entry < entries_.size(); ++entry)
        {
            size_t slot = Hash(KeyOf(entries_[entry])) & mask;
            while (larger[slot] != kNoEntry)
                slot = (slot + 1) & mask;
            larger[slot] = entry;
        }
        index_ = std::move(larger);
    }
    const uint64_t hash = Hash(key);
    if (Lookup(key, hash) != kNoEntry)
        return false;
    const size_t mask = index_.size() - 1;
    size_t slot = hash & mask;
    while (index_[slot] != kNoEntry)
        slot = (slot + 1) & mask;
    index_[slot] = static_cast<uint32_t>(entries_.size());
    const auto offset = [this](std::string_view part) { return static_cast<uint32_t>(part.data() - text_.data()); };
    entries_.push_back(
        {offset(key), static_cast<uint32_t>(key.size()), offset(value), static_cast<uint32_t>(value.size())});
    return true;
}

bool PinyinTable::Load(IInputStream& input)
{
    Clear();
    // The table is read to its end anyway: read it at once and keep it, the pairs pointing into it.
    // Lines are the runs between line breaks, a "#" ends a line's content and fields are the runs
    // between blanks.
    text_ = ReadAll(input);
    // Places are 32-bit: a table beyond that cannot be a pronunciation table.
    if (text_.size() >= UINT32_MAX)
    {
        Clear();
        return false;
    }
    // Room for a pair per line, so that neither the pairs nor the index grow while reading.
    const size_t lines = static_cast<size_t>(std::count(text_.begin(), text_.end(), '\n')) + 1;
    entries_.reserve(lines);
    size_t slots = 1024;
    while (slots < lines * 2)
        slots *= 2;
    index_.assign(slots, kNoEntry);

    // What each byte is to the table: part of a field, a blank, a line break or the comment mark.
    enum : uint8_t
    {
        kField,
        kBlank,
        kLineBreak,
        kComment,
    };
    static const auto kKinds = []
    {
        std::array<uint8_t, 256> kinds{};
        kinds[' '] = kinds['\t'] = kBlank;
        kinds['\r'] = kinds['\n'] = kLineBreak;
        kinds['#'] = kComment;
        return kinds;
    }();
    const auto kind = [](const char* c) { return kKinds[static_cast<unsigned char>(*c)]; };

    const char* p = text_.data();
    const char* const end = p + text_.size();
    while (p != end)
    {
        // The first two fields of the line, then on to its end.
        std::string_view fields[2];
        size_t count = 0;
        while (p != end && count < 2)
        {
            const uint8_t at = kind(p);
            if (at == kBlank)
            {
                ++p;
                continue;
            }
            if (at != kField)
                break;
            const char* start = p;
            while (p != end && kind(p) == kField)
                ++p;
            fields[count++] = std::string_view(start, static_cast<size_t>(p - start));
        }
        while (p != end && kind(p) != kLineBreak)
            ++p;
        if (p != end)
            ++p;
        if (count == 0)
            continue;
        if (count == 1)
            return false;
        longestKey_ = std::max<uint64_t>(longestKey_, fields[0].size());
        if (!Insert(fields[0], fields[1]))
            return false;
    }
    return true;
}

PinyinTable::Result PinyinTable::Find(const std::string& text) const
{
    const uint64_t longest = std::min<uint64_t>(text.size(), longestKey_);
    if (longest == 0 || entries_.empty())
        return Result();
    // The hashes of the shorter prefixes come on the way to the longest one.
    constexpr uint64_t kKeptHashes = 64;
    uint64_t hashes[kKeptHashes];
    uint64_t hash = kOffset;
    for (uint64_t i = 0; i < std::min(longest, kKeptHashes); ++i)
        hashes[i] = hash = HashStep(hash, text[i]);
    for (uint64_t length = longest; length > 0; --length)
    {
        const std::string_view prefix(text.data(), length);
        const uint32_t entry = Lookup(prefix, length <= kKeptHashes ? hashes[length - 1] : Hash(prefix));
        if (entry != kNoEntry)
            return Result(KeyOf(entries_[entry]), ValueOf(entries_[entry]), length);
    }
    return Result();
}

} // namespace hvsinger2

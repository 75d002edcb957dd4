/*
 * Load fills a map from phoneme list to a head and tail pair, and Split looks up ever shorter
 * suffixes of a syllable in it. A failed Load keeps the entries read before the bad line.
 */
#include "engine/lyric/MacronTable.h"

#include "engine/foundation/StreamTokenizer.h"
#include "engine/foundation/StringTokenizer.h"

namespace hvsinger2
{

bool MacronTable::Load(IInputStream& input)
{
    Clear();
    StreamTokenizer lines(input);
    lines.delimiters = "\r\n";
    while (lines.Next())
    {
        if (lines.token.empty())
            continue;
        std::vector<std::string> fields;
        StringTokenizer(lines.token, " \t\r\n", false, &fields);
        if (fields.size() != 3)
            return false;
        Phonemes lists[3];
        for (int i = 0; i < 3; ++i)
            StringTokenizer(fields[i], ",", false, &lists[i]);
        if (!entries_.emplace(std::move(lists[0]), std::make_pair(std::move(lists[1]), std::move(lists[2]))).second)
            return false;
    }
    return true;
}

// The outputs are emptied first, so neither may be the same object as `syllable`.
bool MacronTable::Split(const Phonemes& syllable, Phonemes& head, Phonemes& tail) const
{
    head.clear();
    tail.clear();
    // Going from the whole syllable towards its last phoneme makes the first hit the longest. For
    // k, a with only a as key, the second try matches and k begins the head.
    for (size_t start = 0; start < syllable.size(); ++start)
    {
        const Phonemes suffix(syllable.begin() + static_cast<std::ptrdiff_t>(start), syllable.end());
        const auto found = entries_.find(suffix);
        if (found == entries_.end())
            continue;
        head.assign(syllable.begin(), syllable.begin() + static_cast<std::ptrdiff_t>(start));
        head.insert(head.end(), found->second.first.begin(), found->second.first.end());
        tail = found->second.second;
        return true;
    }
    return false;
}

} // namespace hvsinger2

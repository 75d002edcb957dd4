#pragma once
// How a syllable continues into a following long-vowel unit: the longest phoneme suffix of the
// syllable found in the table splits it into a head that stays and a tail sung on the next unit.
// Lines hold three fields, key, head and tail, each a comma-separated phoneme list.

#include "engine/foundation/Stream.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace hvsinger2
{

class MacronTable
{
public:
    using Phonemes = std::vector<std::string>;

    virtual ~MacronTable() = default;

    // Replaces the content; false at a line without exactly three fields or with a repeated key.
    bool Load(IInputStream& input);
    void Clear() { entries_.clear(); }
    // head = the phonemes before the matched suffix followed by the entry's head; false (both
    // empty) when no suffix is a key.
    bool Split(const Phonemes& syllable, Phonemes& head, Phonemes& tail) const;
    size_t GetSize() const { return entries_.size(); }

private:
    std::map<Phonemes, std::pair<Phonemes, Phonemes>> entries_;
};

} // namespace hvsinger2

#pragma once
// Pronunciation dictionary keyed by the IDs of a caller's vocabulary: per word an ordered list of
// candidates, each a pronunciation text with named attributes. Read from dictionary text or from its
// binary image; knows nothing of phonemes or of what the attributes mean.

#include "engine/foundation/BinaryImage.h"
#include "engine/foundation/IStringIdMapper.h"
#include "engine/foundation/IdTable.h"
#include "engine/foundation/Stream.h"
#include "engine/foundation/StringIdTree.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace hvsinger2
{

class WordDictionary : public IStreamReadable, public IStreamWritable
{
public:
    // Valid while the dictionary is neither cleared nor reloaded.
    class Candidate
    {
    public:
        Candidate(const WordDictionary& dictionary, uint32_t pronunciation, uint32_t attributeSet)
            : dictionary_(&dictionary), pronunciation_(pronunciation), attributeSet_(attributeSet)
        {
        }
        virtual ~Candidate() = default;

        const char* GetPronunciation() const;
        // The value of the first attribute with that name; empty when there is none.
        std::string GetAttribute(const std::string& name) const;

    private:
        const WordDictionary* dictionary_;
        uint32_t pronunciation_;
        uint32_t attributeSet_;
    };

    class CandidateList
    {
    public:
        CandidateList(const WordDictionary& dictionary, IdTable::ResultList results)
            : dictionary_(&dictionary), results_(results)
        {
        }
        virtual ~CandidateList() = default;

        uint64_t GetCount() const { return results_.GetCount(); }
        // Raises std::out_of_range for an index at or beyond the count.
        Candidate GetCandidate(uint64_t index) const;

    private:
        const WordDictionary* dictionary_;
        IdTable::ResultList results_;
    };

    WordDictionary() = default;
    ~WordDictionary() override { Clear(); }

    void Clear();
    // False when the file cannot be opened or does not follow the dictionary text format.
    bool LoadText(const std::string& path, IStringIdMapper& vocabulary);
    // Words are added to `vocabulary` (and stay there when the load fails).
    bool LoadTextFromStream(IInputStream& input, IStringIdMapper& vocabulary);

    // An ID that is 0 or unknown gives the empty list.
    CandidateList GetCandidates(uint64_t wordId) const;
    const std::string& GetName() const { return name_; }

    // The image does not hold the vocabulary: it is only meaningful beside the vocabulary's image.
    IInputStream& FromStream(IInputStream& input) override;
    IOutputStream& ToStream(IOutputStream& output) const override;

private:
    using AttributeList = std::vector<std::pair<std::string, std::string>>;

    // Splits "name=value, name='value'..." into its pairs; false when the text is malformed.
    static bool ParseAttributes(const std::string& text, AttributeList& attributes);
    bool AddEntry(uint64_t wordId, uint64_t pronunciation, const std::string& attributeText);
    // Every stored reference must point inside the tables, or look-ups would read past them.
    void CheckReferences() const;

    std::string name_;
    StreamableStringList pronunciations_;
    IdTable entries_;
    IdTable attributeSets_;
    StringIdTree attributeStrings_;
};

} // namespace hvsinger2

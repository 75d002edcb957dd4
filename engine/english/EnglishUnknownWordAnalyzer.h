#pragma once
// Letter-to-sound for words no dictionary knows: the syllable CRF cuts the letters into syllables
// and three decision trees give each syllable its consonants before the vowel, its vowel and its
// consonants after it. Only the word's first vowel is stressed.

#include "engine/english/StructuredText.h"
#include "engine/foundation/CrfClassifier.h"
#include "engine/foundation/Stream.h"
#include "engine/foundation/StreamableDecisionTree.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hvsinger2
{

struct SyllableInfo
{
    uint64_t number = 0; // syllables in the word
    uint64_t index = 0;
    std::string text; // lower-case ASCII letters

    // Raises std::logic_error when the index is not below the number.
    void SetSyllablePosition(uint64_t syllableIndex, uint64_t syllableCount);
};

class EnglishUnknownWordAnalyzer : public IStreamReadable, public IStreamWritable
{
public:
    // The classifier is not owned; it is the analyzer's syllable-boundary model.
    explicit EnglishUnknownWordAnalyzer(CrfClassifier* syllableClassifier) : syllableClassifier_(syllableClassifier) {}
    ~EnglishUnknownWordAnalyzer() override { Clear(); }

    // Reads g2p_l, g2p_v and g2p_r (".tree" and ".desc" each) from the folder; false, with all
    // three trees empty, when any of them does not load.
    bool Load(const std::string& folder);
    void Clear();

    // Appends the estimated syllables of `written` to the word; false when a tree has no answer
    // (the syllables appended before stay).
    bool AnalyzeWord(std::string written, StructuredText::Word& word) const;

    // The feature lists the left (11), vowel (17) and right (11) trees are asked with.
    static void BuildFeatures(const SyllableInfo& syllable, std::vector<std::string>& left,
                              std::vector<std::string>& vowel, std::vector<std::string>& right);

    // Left, vowel, then right tree.
    IInputStream& FromStream(IInputStream& input) override;
    IOutputStream& ToStream(IOutputStream& output) const override;

protected:
    // One label per letter from the syllable model; "1" ends a syllable.
    virtual bool EstimateSyllableEnds(const CrfClassifier::TokenSequence& letters,
                                      std::vector<std::string>& labels) const;

private:
    static void AppendPhonemes(const std::string& answer, const char* kind, StructuredText::Syllable& syllable);

    CrfClassifier* syllableClassifier_;
    StreamableDecisionTree leftTree_;
    StreamableDecisionTree vowelTree_;
    StreamableDecisionTree rightTree_;
};

} // namespace hvsinger2

#pragma once
// Rewrites the words of a French structured text into ordinary words (with dictionary ids and
// tokens between joiners such as hyphens and apostrophes) and mark words (punctuation, blanks).
// Made for one analysis; borrows the analyser's word ids, lower-case rules and letter list.

#include "engine/english/StructuredText.h"
#include "engine/foundation/CharRange.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hvsinger2
{

class StringConverter;
class StringIdTree;

class FrenchWordSeparator
{
public:
    struct WordPiece
    {
        std::string text;
        uint64_t id = 0;
        // The non-letter characters that follow the text.
        std::string trail;
    };
    using WordPieces = std::vector<WordPiece>;

    FrenchWordSeparator(const StringIdTree& wordIds, const StringConverter& lowerConverter,
                        const std::vector<std::string>& multibyteChars);
    virtual ~FrenchWordSeparator() = default;

    bool Separate(StructuredText& text) const;

    void SplitAt(WordPieces& pieces, const std::string& characters) const;
    void SplitApostrophes(WordPieces& pieces) const;
    void SplitNonWord(WordPieces& pieces) const;
    void MoveTrailingJoiners(WordPieces& pieces) const;
    void LookUpIds(WordPieces& pieces) const;
    size_t InsertWordPieces(StructuredText& text, size_t index, const std::string& pieceText, uint64_t id,
                            bool isMark) const;

    static const char* const kBreakCharacters;
    static const char* const kJoiners;
    static const char* const kSymbolCharacters;

private:
    bool IsWordCharacter(const std::string& character) const;
    size_t GetCharSize(const std::string& text, size_t position) const;

    const StringIdTree& wordIds_;
    const StringConverter& lowerConverter_;
    const std::vector<std::string>& multibyteChars_;
    Utf8CharRange charRange_;
};

} // namespace hvsinger2

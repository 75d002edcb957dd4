#pragma once
// Cuts the normalized text of a structured text into English words and mark words, looks every word
// up in the vocabulary ("_OOV_" for unknown ones), fills the words' subwords and marks the places
// where a boundary mark forbids joining two words.

#include "engine/english/StructuredText.h"
#include "engine/foundation/IStringIdMapper.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hvsinger2
{

// A piece of the word being split and the marks that follow it there.
struct SeparatorToken
{
    std::string text;
    uint64_t wordId = 0; // a token with an ID is never split again
    std::string trailing;
};

class EnglishWordSeparator
{
public:
    // The vocabulary is not owned and only read.
    explicit EnglishWordSeparator(const IStringIdMapper* vocabulary) : vocabulary_(vocabulary) {}
    virtual ~EnglishWordSeparator() = default;

    // Rewrites the words of the text; always true.
    bool Separate(StructuredText& text) const;

private:
    using TokenList = std::vector<SeparatorToken>;

    void SeparateWholeWord(StructuredText::Word& word, bool& firstWord) const;
    // Replaces word `index` by its pieces; returns the index of the word that followed it.
    uint64_t SplitWord(StructuredText& text, uint64_t index, bool& firstWord) const;

    static void SplitAtBoundaryMark(TokenList& tokens, const std::string& mark);
    static void SplitAtCharacters(TokenList& tokens, const std::string& characters);
    void LookUpTokens(TokenList& tokens) const;
    static void MoveTrailingCharacters(TokenList& tokens, const std::string& characters);
    static void SeparateQuotes(TokenList& tokens);
    static void SplitAtNonAlphanumerics(TokenList& tokens);
    static bool IsApostropheSuffix(const std::string& text);

    uint64_t InsertChunk(StructuredText& text, uint64_t index, const std::string& chunk, uint64_t wordId,
                         bool asMark) const;
    static bool InsertPiece(StructuredText& text, uint64_t index, const std::string& piece, bool isMark);
    void AddSubwords(const std::string& chunk, uint64_t wordId, const std::string& delimiters,
                     StructuredText::Word& word) const;

    uint64_t GetOovId() const { return vocabulary_->GetId("_OOV_"); }

    const IStringIdMapper* vocabulary_;
};

} // namespace hvsinger2

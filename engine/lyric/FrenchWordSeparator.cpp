#include "engine/lyric/FrenchWordSeparator.h"

#include "engine/foundation/StringIdTree.h"
#include "engine/foundation/StringTokenizer.h"
#include "engine/foundation/StringUtil.h"
#include "engine/lyric/StringConverter.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace hvsinger2
{

const char* const FrenchWordSeparator::kBreakCharacters = " \t\r\n(){}[]<>!#$%&?,;";
const char* const FrenchWordSeparator::kJoiners = "-'.:_";
const char* const FrenchWordSeparator::kSymbolCharacters = "/@*\\";

namespace
{

bool IsUnsettled(const FrenchWordSeparator::WordPiece& piece)
{
    return piece.id == 0 && !piece.text.empty();
}

} // namespace

FrenchWordSeparator::FrenchWordSeparator(const StringIdTree& wordIds, const StringConverter& lowerConverter,
                                         const std::vector<std::string>& multibyteChars)
    : wordIds_(wordIds), lowerConverter_(lowerConverter), multibyteChars_(multibyteChars)
{
}

size_t FrenchWordSeparator::GetCharSize(const std::string& text, size_t position) const
{
    const size_t size = charRange_.GetCharSize(static_cast<uint8_t>(text[position]));
    return std::min(size, text.size() - position);
}

bool FrenchWordSeparator::IsWordCharacter(const std::string& character) const
{
    if (character.size() == 1)
    {
        const char c = character[0];
        return IsAsciiLetter(c) || IsDigit(c) || std::string_view(kJoiners).find(c) != std::string_view::npos;
    }
    return std::find(multibyteChars_.begin(), multibyteChars_.end(), character) != multibyteChars_.end();
}

bool FrenchWordSeparator::Separate(StructuredText& text) const
{
    size_t i = 0;
    while (i < text.GetWordCount())
    {
        const StructuredText::Word& word = *text.GetWord(i);
        if (word.isMark || word.isUnsplittable)
        {
            ++i;
            continue;
        }
        WordPieces pieces{WordPiece{word.text, 0, ""}};
        SplitAt(pieces, kBreakCharacters);
        LookUpIds(pieces);
        MoveTrailingJoiners(pieces);
        SplitApostrophes(pieces);
        LookUpIds(pieces);
        SplitAt(pieces, kSymbolCharacters);
        LookUpIds(pieces);
        SplitNonWord(pieces);
        LookUpIds(pieces);
        MoveTrailingJoiners(pieces);
        LookUpIds(pieces);
        const uint64_t unknownId = wordIds_.GetId("_OOV_");
        for (WordPiece& piece : pieces)
            if (IsUnsettled(piece))
                piece.id = unknownId;

        // Each piece's text becomes a word; the trails between them become mark words.
        std::string pendingText;
        uint64_t pendingId = 0;
        std::string pendingTrail;
        for (const WordPiece& piece : pieces)
        {
            if (!piece.text.empty())
            {
                i = InsertWordPieces(text, i, pendingText, pendingId, false);
                i = InsertWordPieces(text, i, pendingTrail, 0, true);
                pendingText = piece.text;
                pendingId = piece.id;
                pendingTrail.clear();
            }
            pendingTrail += piece.trail;
        }
        i = InsertWordPieces(text, i, pendingText, pendingId, false);
        i = InsertWordPieces(text, i, pendingTrail, 0, true);
        text.dataManager.DeleteWord(i);
    }
    return true;
}

void FrenchWordSeparator::SplitAt(WordPieces& pieces, const std::string& characters) const
{
    WordPieces result;
    for (WordPiece& piece : pieces)
    {
        if (!IsUnsettled(piece))
        {
            result.push_back(std::move(piece));
            continue;
        }
        const std::string& source = piece.text;
        size_t position = 0;
        while (position < source.size())
        {
            size_t cut = source.find_first_of(characters, position);
            if (cut == std::string::npos)
                cut = source.size();
            size_t after = source.find_first_not_of(characters, cut);
            if (after == std::string::npos)
                after = source.size();
            result.push_back(WordPiece{source.substr(position, cut - position), 0, source.substr(cut, after - cut)});
            position = after;
        }
        result.back().trail += piece.trail;
    }
    pieces = std::move(result);
}

void FrenchWordSeparator::MoveTrailingJoiners(WordPieces& pieces) const
{
    if (pieces.empty() || !IsUnsettled(pieces.back()))
        return;
    WordPiece& last = pieces.back();
    const size_t keep = last.text.find_last_not_of(kJoiners);
    const size_t cut = keep == std::string::npos ? 0 : keep + 1;
    last.trail.insert(0, last.text, cut);
    last.text.resize(cut);
}

void FrenchWordSeparator::SplitApostrophes(WordPieces& pieces) const
{
    WordPieces result;
    for (WordPiece& piece : pieces)
    {
        if (IsUnsettled(piece) && piece.text.front() == '\'')
        {
            if (piece.text == "'")
            {
                piece.trail.insert(0, "'");
                piece.text.clear();
            }
            else
            {
                result.push_back(WordPiece{"", 0, "'"});
                piece.text.erase(0, 1);
            }
        }
        if (IsUnsettled(piece) && piece.text.back() == '\'')
        {
            piece.text.pop_back();
            piece.trail.insert(0, "'");
        }
        result.push_back(std::move(piece));
    }
    pieces = std::move(result);
}

void FrenchWordSeparator::SplitNonWord(WordPieces& pieces) const
{
    WordPieces result;
    for (WordPiece& piece : pieces)
    {
        if (!IsUnsettled(piece))
        {
            result.push_back(std::move(piece));
            continue;
        }
        // Alternating runs: each new piece is a run of word characters and the non-word run after it.
        std::string text;
        std::string trail;
        for (size_t position = 0; position < piece.text.size();)
        {
            const size_t size = GetCharSize(piece.text, position);
            const std::string character = piece.text.substr(position, size);
            position += size;
            const bool isWord = IsWordCharacter(character);
            if (isWord && !trail.empty())
            {
                result.push_back(WordPiece{std::move(text), 0, std::move(trail)});
                text.clear();
                trail.clear();
            }
            (isWord ? text : trail) += character;
        }
        if (!text.empty() || !trail.empty())
            result.push_back(WordPiece{std::move(text), 0, std::move(trail)});
        result.back().trail += piece.trail;
    }
    pieces = std::move(result);
}

void FrenchWordSeparator::LookUpIds(WordPieces& pieces) const
{
    for (size_t k = 0; k < pieces.size(); ++k)
    {
        WordPiece& piece = pieces[k];
        if (!IsUnsettled(piece))
            continue;
        std::string copy = piece.text;
        uint64_t id = wordIds_.GetId(copy);
        if (id == 0 && k == 0)
        {
            // A sentence may start with a capital: try the lowered first letter.
            const size_t size = GetCharSize(copy, 0);
            if (size == 1)
                copy[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(copy[0])));
            else
                copy = lowerConverter_.Convert(copy.substr(0, size)) + copy.substr(size);
            id = wordIds_.GetId(copy);
        }
        if (id == 0)
            id = wordIds_.GetId(lowerConverter_.Convert(copy));
        piece.id = id;
    }
}

size_t FrenchWordSeparator::InsertWordPieces(StructuredText& text, size_t index, const std::string& pieceText,
                                             uint64_t id, bool isMark) const
{
    if (pieceText.empty())
        return index;
    std::string letters = pieceText;
    const std::string nonLetters = std::string(kJoiners) + kBreakCharacters + kSymbolCharacters;
    std::erase_if(letters, [&](char c) { return nonLetters.find(c) != std::string::npos; });
    const bool asMark = isMark || letters.empty();

    auto& manager = text.dataManager;
    manager.InsertWord(index, pieceText, asMark, false);
    StructuredText::Word& word = *manager.GetWord(index);
    // Every word made from a replaced word keeps that word's attributes (a given pronunciation, say).
    word.MergeAttributes(*manager.GetWord(index + 1), true);
    if (asMark)
        return index + 1;

    word.wordId = id;
    std::vector<std::string> tokens;
    StringTokenizer tokenizer(pieceText, kJoiners, true, &tokens);
    if (tokens.size() == 1 && tokens[0] == pieceText)
    {
        word.AddSubword(pieceText, id);
        return index + 1;
    }
    const uint64_t unknownId = wordIds_.GetId("_OOV_");
    for (size_t k = 0; k < tokens.size(); ++k)
    {
        if (tokens[k].empty())
            continue;
        uint64_t tokenId = wordIds_.GetId(tokens[k]);
        if (tokenId == 0)
            tokenId = wordIds_.GetId(lowerConverter_.Convert(tokens[k]));
        if (tokenId == 0)
            tokenId = unknownId;
        word.AddSubword(tokens[k], tokenId);
        if (!tokenizer.GetDelimiter(k).empty())
            word.AddSubword(tokenizer.GetDelimiter(k), 0);
    }
    return index + 1;
}

} // namespace hvsinger2

/*
 * Replaces each splittable word of the text by the words and marks found in it. SplitWord() holds
 * the pieces as tokens, each a text plus the marks that followed it, and alternates between
 * cutting them and looking them up. A piece found in the vocabulary gets an ID and is left whole
 * by the later steps, so the order of the steps decides the result. InsertChunk() then writes the
 * pieces back into the text, and AddSubwords() divides each word further. Unsplittable words are
 * looked up without being cut.
 */
#include "engine/english/EnglishWordSeparator.h"

#include "engine/foundation/StringTokenizer.h"
#include "engine/foundation/StringUtil.h"

#include <algorithm>

namespace hvsinger2
{

namespace
{

// Allowed inside a word and only taken off the end of an unknown one: "well-known." loses its dot
// but keeps the hyphen.
const std::string kJoining = "-.:_";
// Cut before the first lookup, so SplitWord() cannot match a vocabulary entry that contains one of
// these.
const std::string kSeparating = std::string(" \t\r\n(){}[]<>!#$%&?,;") + '"';
// Cut only in pieces the vocabulary does not know, so an entry such as "and/or" would stay whole.
const std::string kSymbols = "/@*+\\";
const std::string kApostrophe = "'";
// Must come after the four strings it is built from, since they are initialised in the order of
// their definitions.
const std::string kAllDelimiters = kJoining + kSeparating + kSymbols + kApostrophe;

bool Contains(const std::string& set, char c)
{
    return set.find(c) != std::string::npos;
}

void RemoveCharacters(std::string& text, const std::string& set)
{
    text.erase(std::remove_if(text.begin(), text.end(), [&set](char c) { return Contains(set, c); }), text.end());
}

void LowerFirstByte(std::string& text)
{
    if (!text.empty())
    {
        std::string first(1, text[0]);
        ToLower(first);
        text[0] = first[0];
    }
}

bool IsAlphanumericOrJoining(char c)
{
    return IsAsciiLetter(c) || IsDigit(c) || Contains(kJoining, c);
}

} // namespace

bool EnglishWordSeparator::Separate(StructuredText& text) const
{
    bool firstWord = true;
    uint64_t i = 0;
    while (i < text.GetWordCount())
    {
        StructuredText::Word& word = *text.GetWord(i);
        if (word.isMark)
        {
            ++i;
        }
        else if (word.isUnsplittable)
        {
            SeparateWholeWord(word, firstWord);
            ++i;
        }
        else
        {
            // The word may become several or none, so SplitWord() reports where to go on; the
            // pieces it inserted are not visited again.
            i = SplitWord(text, i, firstWord);
        }
    }
    return true;
}

// Looks the text up as written, then for the first word with a lowered first letter, then all in
// lower case, and falls back to "_OOV_". Only the copy is lowered; the word keeps its spelling.
void EnglishWordSeparator::SeparateWholeWord(StructuredText::Word& word, bool& firstWord) const
{
    std::string copy = word.text;
    uint64_t id = vocabulary_->GetId(word.text);
    if (id == 0 && !word.text.empty())
    {
        if (firstWord)
        {
            LowerFirstByte(copy);
            id = vocabulary_->GetId(copy);
        }
        if (id == 0)
        {
            ToLower(copy);
            id = vocabulary_->GetId(copy);
        }
        if (id == 0)
            id = GetOovId();
    }
    word.wordId = id;
    AddSubwords(word.text, id, kAllDelimiters, word);
    // A word of nothing but delimiters turns into a mark and does not count as the first word.
    RemoveCharacters(copy, kAllDelimiters);
    if (copy.empty())
        word.isMark = true;
    else
        firstWord = false;
}

uint64_t EnglishWordSeparator::SplitWord(StructuredText& text, uint64_t index, bool& firstWord) const
{
    TokenList tokens{{text.GetWord(index)->text, 0, std::string()}};
    SplitAtBoundaryMark(tokens, text.boundaryMark);
    SplitAtCharacters(tokens, kSeparating);
    // Every lookup shields known pieces from the next cut. This one comes before the trailing
    // characters move, so an entry like "etc." keeps its dot.
    LookUpTokens(tokens);
    MoveTrailingCharacters(tokens, kJoining);
    SeparateQuotes(tokens);
    LookUpTokens(tokens);
    SplitAtCharacters(tokens, kSymbols);
    LookUpTokens(tokens);
    SplitAtCharacters(tokens, kApostrophe);
    // Gives the apostrophe back to a suffix before the next lookup. An unknown "rock's" was cut
    // into "rock" with trailing "'" and "s"; it becomes "rock" and "'s". If "'s" is unknown too,
    // SplitAtNonAlphanumerics() takes the apostrophe off again.
    for (size_t k = 0; k + 1 < tokens.size(); ++k)
    {
        if (tokens[k].trailing == kApostrophe && IsApostropheSuffix(tokens[k + 1].text))
        {
            tokens[k + 1].text = kApostrophe + tokens[k + 1].text;
            tokens[k].trailing.clear();
        }
    }
    LookUpTokens(tokens);
    SplitAtNonAlphanumerics(tokens);
    LookUpTokens(tokens);
    // The last cut can expose joining characters at the end of a piece: "a-~b" became "a-" and
    // "b", and now the hyphen moves in front of "~".
    MoveTrailingCharacters(tokens, kJoining);
    LookUpTokens(tokens);
    for (SeparatorToken& token : tokens)
    {
        if (token.wordId == 0 && !token.text.empty())
            token.wordId = GetOovId();
    }

    // Words and the runs of marks between them, in order.
    std::string pendingWord;
    uint64_t pendingId = 0;
    std::string pendingMarks;
    uint64_t n = index;
    // A word is held back until the next text arrives, because only then is its run of marks
    // complete. Tokens without text just extend the run: "a" with "," followed by an empty text
    // with "!" gives the word "a" and a single mark ",!".
    for (const SeparatorToken& token : tokens)
    {
        if (!token.text.empty())
        {
            if (!pendingWord.empty())
            {
                n = InsertChunk(text, n, pendingWord, pendingId, false);
                firstWord = false;
            }
            if (!pendingMarks.empty())
                n = InsertChunk(text, n, pendingMarks, 0, true);
            pendingMarks.clear();
            pendingWord = token.text;
            pendingId = token.wordId;
        }
        pendingMarks += token.trailing;
    }
    if (!pendingWord.empty())
    {
        n = InsertChunk(text, n, pendingWord, pendingId, false);
        firstWord = false;
    }
    if (!pendingMarks.empty())
        n = InsertChunk(text, n, pendingMarks, 0, true);

    // Each insertion pushed the original word back by one, so it now stands at n. It had to stay
    // until here because InsertPiece() copies its attributes. Once it is gone, n is the index of
    // the word that followed.
    text.dataManager.DeleteWord(n);
    return n;
}

// Matches the mark as a whole string, not as a set of characters, and keeps it in the trailing
// part for InsertPiece() to find. With "|" as the mark, "a|b|" gives "a" and "b", each followed by
// "|", and no empty token at the end.
void EnglishWordSeparator::SplitAtBoundaryMark(TokenList& tokens, const std::string& mark)
{
    // An empty mark would be found again and again without moving `start`, and the loop would not
    // end.
    if (mark.empty())
        return;
    TokenList result;
    for (SeparatorToken& token : tokens)
    {
        if (token.text.empty())
        {
            result.push_back(std::move(token));
            continue;
        }
        const size_t first = result.size();
        size_t start = 0;
        for (;;)
        {
            const size_t found = token.text.find(mark, start);
            if (found == std::string::npos)
            {
                if (start < token.text.size())
                    result.push_back({token.text.substr(start), 0, std::string()});
                break;
            }
            result.push_back({token.text.substr(start, found - start), 0, mark});
            start = found + mark.size();
        }
        if (result.size() == first)
            result.push_back({std::string(), 0, std::string()});
        result.back().trailing += token.trailing;
    }
    tokens = std::move(result);
}

// Cuts unknown tokens at runs of the given characters and stores each run behind the piece before
// it. Cutting "(a/b" at "(" and "/" gives an empty text with "(", then "a" with "/", then "b". The
// pieces have no ID until the next lookup.
void EnglishWordSeparator::SplitAtCharacters(TokenList& tokens, const std::string& characters)
{
    TokenList result;
    for (SeparatorToken& token : tokens)
    {
        if (token.wordId != 0 || token.text.empty())
        {
            result.push_back(std::move(token));
            continue;
        }
        const std::string& text = token.text;
        size_t position = 0;
        while (position < text.size())
        {
            size_t cut = position;
            while (cut < text.size() && !Contains(characters, text[cut]))
                ++cut;
            size_t next = cut;
            while (next < text.size() && Contains(characters, text[next]))
                ++next;
            result.push_back({text.substr(position, cut - position), 0, text.substr(cut, next - cut)});
            position = next;
        }
        // What followed the uncut token now follows its last piece; one exists because the text
        // was not empty.
        result.back().trailing += token.trailing;
    }
    tokens = std::move(result);
}

// Gives IDs to tokens that have none; 0 means unknown and leaves the token open to further cuts.
// The first token is also tried with just its first letter lowered, so "IPhone" can match "iPhone"
// before "iphone" is tried.
void EnglishWordSeparator::LookUpTokens(TokenList& tokens) const
{
    for (size_t k = 0; k < tokens.size(); ++k)
    {
        SeparatorToken& token = tokens[k];
        if (token.wordId != 0 || token.text.empty())
            continue;
        uint64_t id = vocabulary_->GetId(token.text);
        if (id == 0)
        {
            std::string copy = token.text;
            if (k == 0)
            {
                LowerFirstByte(copy);
                id = vocabulary_->GetId(copy);
            }
            if (id == 0)
            {
                ToLower(copy);
                id = vocabulary_->GetId(copy);
            }
        }
        token.wordId = id;
    }
}

void EnglishWordSeparator::MoveTrailingCharacters(TokenList& tokens, const std::string& characters)
{
    for (SeparatorToken& token : tokens)
    {
        if (token.wordId != 0 || token.text.empty())
            continue;
        size_t keep = token.text.size();
        while (keep > 0 && Contains(characters, token.text[keep - 1]))
            --keep;
        // The moved characters stood before the marks already there, so they go in front: "end."
        // followed by "," becomes "end" followed by ".,". A text made only of such characters ends
        // up empty.
        token.trailing = token.text.substr(keep) + token.trailing;
        token.text.resize(keep);
    }
}

void EnglishWordSeparator::SeparateQuotes(TokenList& tokens)
{
    TokenList result;
    for (SeparatorToken& token : tokens)
    {
        if (token.wordId != 0 || token.text.empty())
        {
            result.push_back(std::move(token));
            continue;
        }
        // A leading apostrophe becomes a token without text, placed before the word, because
        // trailing marks can only follow a text: "'tis" gives an empty text with "'" and then
        // "tis". A lone apostrophe needs no second token and moves to its own trailing part.
        if (token.text[0] == '\'')
        {
            if (token.text == kApostrophe)
                token.trailing = kApostrophe + token.trailing;
            else
                result.push_back({std::string(), 0, kApostrophe});
            token.text.erase(0, 1);
        }
        if (!token.text.empty() && token.text.back() == '\'')
        {
            token.text.pop_back();
            token.trailing += kApostrophe;
        }
        result.push_back(std::move(token));
    }
    tokens = std::move(result);
}

// Last cut for pieces still unknown: whatever is not a letter, digit or joining character becomes
// a mark. "ab~cd" gives "ab" followed by "~" and then "cd"; a leading "~" gets a token with an
// empty text.
void EnglishWordSeparator::SplitAtNonAlphanumerics(TokenList& tokens)
{
    TokenList result;
    for (SeparatorToken& token : tokens)
    {
        if (token.wordId != 0 || token.text.empty())
        {
            result.push_back(std::move(token));
            continue;
        }
        SeparatorToken current;
        for (const char c : token.text)
        {
            if (IsAlphanumericOrJoining(c))
            {
                if (!current.trailing.empty())
                {
                    result.push_back(std::move(current));
                    current = SeparatorToken();
                }
                current.text += c;
            }
            else
            {
                current.trailing += c;
            }
        }
        if (!current.text.empty() || !current.trailing.empty())
            result.push_back(std::move(current));
        result.back().trailing += token.trailing;
    }
    tokens = std::move(result);
}

// Compares exactly, so a capital "S" is no suffix and its apostrophe stays a mark.
bool EnglishWordSeparator::IsApostropheSuffix(const std::string& text)
{
    static const char* const suffixes[] = {"s", "m", "re", "d", "st", "nd", "rd"};
    return std::any_of(std::begin(suffixes), std::end(suffixes), [&text](const char* s) { return text == s; });
}

// Returns the index for the next chunk, which moves on only if a word was really inserted;
// SplitWord() relies on this to find the original word at the end.
uint64_t EnglishWordSeparator::InsertChunk(StructuredText& text, uint64_t index, const std::string& chunk,
                                           uint64_t wordId, bool asMark) const
{
    if (chunk.empty())
        return index;
    bool inserted = false;
    if (asMark)
    {
        inserted = InsertPiece(text, index, chunk, true);
    }
    else
    {
        std::string letters = chunk;
        RemoveCharacters(letters, kAllDelimiters);
        // A chunk without a single character besides delimiters goes in as a mark, even when it
        // was passed as a word.
        if (letters.empty())
        {
            inserted = InsertPiece(text, index, chunk, true);
        }
        else
        {
            inserted = InsertPiece(text, index, chunk, false);
            if (inserted)
            {
                StructuredText::Word& word = *text.GetWord(index);
                word.wordId = wordId;
                AddSubwords(chunk, wordId, kJoining, word);
            }
        }
    }
    return inserted ? index + 1 : index;
}

// Expects the word being split at `index`; the piece goes in before it and takes over its
// attributes. Boundary marks are removed from the piece but leave "_connectable_to_next" set to
// "off".
bool EnglishWordSeparator::InsertPiece(StructuredText& text, uint64_t index, const std::string& piece, bool isMark)
{
    std::string remaining = piece;
    Trim(remaining);
    bool markRemoved = false;
    const std::string& mark = text.boundaryMark;
    if (!mark.empty())
    {
        for (size_t found = remaining.find(mark); found != std::string::npos; found = remaining.find(mark, found))
        {
            remaining.erase(found, mark.size());
            markRemoved = true;
        }
    }
    if (remaining.empty())
    {
        // The piece was only a boundary mark or blanks. No word is inserted, so the ban on joining
        // goes to the word before, if there is one.
        if (index > 0 && markRemoved)
            text.GetWord(index - 1)->SetAttribute("_connectable_to_next", "off");
        return false;
    }
    text.InsertWord(index, remaining, isMark, false);
    StructuredText::Word& word = *text.GetWord(index);
    // The insertion moved the original word to index + 1. Merging comes before the "off" below, so
    // that a merged value cannot replace it.
    word.MergeAttributes(*text.GetWord(index + 1), true);
    if (markRemoved)
        word.SetAttribute("_connectable_to_next", "off");
    return true;
}

void EnglishWordSeparator::AddSubwords(const std::string& chunk, uint64_t wordId, const std::string& delimiters,
                                       StructuredText::Word& word) const
{
    const StringTokenizer tokenizer(chunk, delimiters, true);
    // Without a delimiter the word is its own single subword and reuses the ID already found.
    if (tokenizer.GetSize() == 1 && tokenizer.GetToken(0) == chunk)
    {
        word.AddSubword(chunk, wordId);
        return;
    }
    // Each part is looked up by itself, as written, then in lower case, then as "_OOV_", and
    // delimiter runs get ID 0: "rock-roll" gives "rock", "-" and "roll".
    for (size_t i = 0; i < tokenizer.GetSize(); ++i)
    {
        const std::string& token = tokenizer.GetToken(i);
        if (token.empty())
            continue;
        uint64_t id = vocabulary_->GetId(token);
        if (id == 0)
        {
            std::string lower = token;
            ToLower(lower);
            id = vocabulary_->GetId(lower);
        }
        if (id == 0)
            id = GetOovId();
        word.AddSubword(token, id);
        const std::string& run = tokenizer.GetDelimiter(i);
        if (!run.empty())
            word.AddSubword(run, 0);
    }
}

} // namespace hvsinger2

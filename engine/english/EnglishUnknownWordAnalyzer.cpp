/*
 * Turns a word's letters into syllables of phonemes. AnalyzeWord() strips the word to lower-case
 * letters, has the CRF label where syllables end, numbers the syllables and asks three decision
 * trees about each one, using the features BuildFeatures() derives from its letters and position.
 * The answers become phonemes, appended to the word syllable by syllable. The trees have to be
 * filled by Load() or FromStream() beforehand; the CRF belongs to the caller and has to stay alive
 * while words are analysed.
 */
#include "engine/english/EnglishUnknownWordAnalyzer.h"

#include "engine/foundation/StringTokenizer.h"
#include "engine/foundation/StringUtil.h"

#include <algorithm>
#include <stdexcept>

namespace hvsinger2
{

namespace
{

// "y" counts as a vowel, so "rhythm" has its first vowel at index 2. Capitals do not match;
// AnalyzeWord() lowers the letters first.
bool IsVowelLetter(char c)
{
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y';
}

// The first k characters, filled up on the right with "-".
std::string Left(const std::string& text, size_t k)
{
    std::string result = text.substr(0, std::min(k, text.size()));
    result.resize(k, '-');
    return result;
}

// The last k characters, filled up on the left with "-".
std::string Right(const std::string& text, size_t k)
{
    const size_t taken = std::min(k, text.size());
    return std::string(k - taken, '-') + text.substr(text.size() - taken);
}

// Empty when nothing is left after the cut; Left() then pads it to dashes, so short syllables
// still give features of full width.
std::string DropFront(const std::string& text, size_t count)
{
    return text.size() > count ? text.substr(count) : std::string();
}

std::string DropBack(const std::string& text, size_t count)
{
    return text.size() > count ? text.substr(0, text.size() - count) : std::string();
}

} // namespace

// The check also keeps number - index - 1 in BuildFeatures() from wrapping around, as both are
// unsigned. A rejected call changes neither field.
void SyllableInfo::SetSyllablePosition(uint64_t syllableIndex, uint64_t syllableCount)
{
    if (syllableIndex >= syllableCount)
        throw std::logic_error("SyllableInfo::SetSyllablePosition() Index is larger than number.");
    index = syllableIndex;
    number = syllableCount;
}

bool EnglishUnknownWordAnalyzer::Load(const std::string& folder)
{
    Clear();
    const bool loaded = leftTree_.LoadLispFiles(folder + "/g2p_l.tree", folder + "/g2p_l.desc") &&
                        vowelTree_.LoadLispFiles(folder + "/g2p_v.tree", folder + "/g2p_v.desc") &&
                        rightTree_.LoadLispFiles(folder + "/g2p_r.tree", folder + "/g2p_r.desc");
    // The && chain stops at the first failure, so trees loaded before it are emptied again and no
    // partial set remains.
    if (!loaded)
        Clear();
    return loaded;
}

void EnglishUnknownWordAnalyzer::Clear()
{
    leftTree_.Clear();
    vowelTree_.Clear();
    rightTree_.Clear();
}

bool EnglishUnknownWordAnalyzer::AnalyzeWord(std::string written, StructuredText::Word& word) const
{
    // Only ASCII letters count: "o'er" is analysed as "oer". With no letter left, the word gets no
    // syllables and the call still succeeds.
    written.erase(std::remove_if(written.begin(), written.end(), [](char c) { return !IsAsciiLetter(c); }),
                  written.end());
    if (written.empty())
        return true;
    ToLower(written);

    CrfClassifier::TokenSequence tokens;
    for (const char letter : written)
        tokens.push_back({std::string(1, letter)});
    std::vector<std::string> labels;
    if (!EstimateSyllableEnds(tokens, labels))
        return false;
    // Labels and letters are paired by index below, so their lengths must agree before the last
    // label is overwritten.
    if (labels.size() != written.size())
        throw std::logic_error(
            "EnglishUnknownWordAnalyzer::AnalyzeWord() Crf classifier returned vector of invalid size.");
    // The last letter closes a syllable whatever the model says; otherwise letters after the last
    // "1" would stay in `current` and be lost. For "open", labels 0 1 0 0 become 0 1 0 1 and give
    // "op" and "en".
    labels.back() = "1";

    std::vector<SyllableInfo> syllables;
    std::string current;
    for (size_t i = 0; i < written.size(); ++i)
    {
        current += written[i];
        if (labels[i] == "1")
        {
            syllables.push_back({0, 0, current});
            current.clear();
        }
    }
    // The number of syllables is known only after the cutting, hence a second pass.
    for (size_t i = 0; i < syllables.size(); ++i)
        syllables[i].SetSyllablePosition(i, syllables.size());

    // Lives outside the loop so that "1" is spent once per word; later vowel phonemes get "0",
    // even within the same syllable.
    std::string stress = "1";
    std::vector<std::string> leftFeatures;
    std::vector<std::string> vowelFeatures;
    std::vector<std::string> rightFeatures;
    for (const SyllableInfo& info : syllables)
    {
        BuildFeatures(info, leftFeatures, vowelFeatures, rightFeatures);
        std::string left;
        std::string vowel;
        std::string right;
        if (!leftTree_.Decide(leftFeatures, left) || !vowelTree_.Decide(vowelFeatures, vowel) ||
            !rightTree_.Decide(rightFeatures, right))
            return false;

        StructuredText::Syllable syllable;
        AppendPhonemes(left, "c", syllable);
        AppendPhonemes(vowel, "v", syllable);
        AppendPhonemes(right, "c", syllable);
        for (StructuredText::Phoneme& phoneme : syllable.phonemes)
        {
            if (phoneme.kind == "v")
            {
                phoneme.symbol += stress;
                stress = "0";
            }
        }
        word.syllables.push_back(std::move(syllable));
    }
    return true;
}

bool EnglishUnknownWordAnalyzer::EstimateSyllableEnds(const CrfClassifier::TokenSequence& letters,
                                                      std::vector<std::string>& labels) const
{
    if (syllableClassifier_ == nullptr)
        throw std::logic_error("CrfClassifier::estimate() CRF is not loaded");
    return syllableClassifier_->estimate(letters, labels);
}

void EnglishUnknownWordAnalyzer::AppendPhonemes(const std::string& answer, const char* kind,
                                                StructuredText::Syllable& syllable)
{
    // "-" stands for no phoneme at all.
    if (answer.empty() || answer[0] == '-')
        return;
    // One answer may hold several phonemes: "s/t" adds "s" and then "t", both of the same kind.
    const StringTokenizer parts(answer, "/", false);
    for (const std::string& part : parts.GetTokens())
        syllable.AddPhoneme(StructuredText::Phoneme(part, kind));
}

void EnglishUnknownWordAnalyzer::BuildFeatures(const SyllableInfo& syllable, std::vector<std::string>& left,
                                               std::vector<std::string>& vowel, std::vector<std::string>& right)
{
    const std::string& s = syllable.text;
    const size_t firstVowel = std::find_if(s.begin(), s.end(), IsVowelLetter) - s.begin();
    const bool hasVowel = firstVowel < s.size();
    size_t lastVowel = 0;
    // These values stand when there is no vowel letter: the whole syllable is onset, all but its
    // first letter is coda, and the empty vowel runs are padded to dashes.
    std::string onset = s;
    std::string coda = DropFront(s, 1);
    std::string firstRun;
    std::string lastRun;
    // In "stream" firstVowel is 3 and lastVowel is 6 - 1 - 1 = 4, giving onset "str", coda "m" and
    // "ea" for both runs. In "house" the runs differ: "ou" first, "e" last, with an empty coda.
    if (hasVowel)
    {
        lastVowel = s.size() - 1 - (std::find_if(s.rbegin(), s.rend(), IsVowelLetter) - s.rbegin());
        onset = s.substr(0, firstVowel);
        coda = s.substr(lastVowel + 1);
        size_t runEnd = firstVowel;
        while (runEnd < s.size() && IsVowelLetter(s[runEnd]))
            ++runEnd;
        firstRun = s.substr(firstVowel, runEnd - firstVowel);
        size_t runStart = lastVowel;
        while (runStart > 0 && IsVowelLetter(s[runStart - 1]))
            --runStart;
        lastRun = s.substr(runStart, lastVowel - runStart + 1);
    }

    const std::string length = std::to_string(s.size());
    const std::string index = std::to_string(syllable.index);
    const std::string fromEnd = std::to_string(syllable.number - syllable.index - 1);

    // The lists carry no names, so a value is identified by its position alone; the order must
    // stay the one the trees expect.
    left = {length,          index,           fromEnd,         Left(s, 1),        Left(s, 2),       Left(s, 3),
            Right(onset, 1), Right(onset, 2), Right(onset, 3), Left(firstRun, 1), Left(firstRun, 2)};
    // Three-letter windows move in from both ends: "stream" gives "str", "tre", "rea" from the
    // front and "eam", "rea", "tre" from the back.
    vowel = {length,
             index,
             fromEnd,
             Left(s, 3),
             Left(DropFront(s, 1), 3),
             Left(DropFront(s, 2), 3),
             Right(s, 3),
             Right(DropBack(s, 1), 3),
             Right(DropBack(s, 2), 3),
             Left(firstRun, 1),
             Left(firstRun, 2),
             Right(lastRun, 1),
             Right(lastRun, 2),
             Right(onset, 1),
             Right(onset, 2),
             Left(coda, 1),
             Left(coda, 2)};
    right = {length,        index,         fromEnd,       Right(s, 1),       Right(s, 2),      Right(s, 3),
             Left(coda, 1), Left(coda, 2), Left(coda, 3), Right(lastRun, 1), Right(lastRun, 2)};
}

// Must read the trees in the order ToStream() writes them. The CRF is not part of the stream.
IInputStream& EnglishUnknownWordAnalyzer::FromStream(IInputStream& input)
{
    Clear();
    leftTree_.FromStream(input);
    vowelTree_.FromStream(input);
    rightTree_.FromStream(input);
    return input;
}

IOutputStream& EnglishUnknownWordAnalyzer::ToStream(IOutputStream& output) const
{
    leftTree_.ToStream(output);
    vowelTree_.ToStream(output);
    rightTree_.ToStream(output);
    return output;
}

} // namespace hvsinger2

#include "engine/english/WordBoundaryEstimator.h"

#include "engine/foundation/Configuration.h"
#include "engine/foundation/ConverterFromStringToInputStream.h"
#include "engine/foundation/WfstDecoder.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace hvsinger2
{
namespace
{

const char* const kBoundary = "<wb>";
const char* const kPauseBoundary = "<wb_pau>";
const char* const kEpsilon = "<eps>";

bool HasSyllables(const StructuredText::Word& word)
{
    return !word.syllables.empty();
}

} // namespace

bool TakesPartInAlignment(const StructuredText::Word& word)
{
    return !word.isMark && HasSyllables(word);
}

void WordBoundaryEstimator::Result::AddPhonemeList(const std::vector<std::string>& phonemes, bool pauseAfter)
{
    phonemeLists_.push_back(phonemes);
    pauseFlags_.push_back(pauseAfter);
}

const std::vector<std::string>& WordBoundaryEstimator::Result::GetPhonemeList(size_t index) const
{
    if (index >= phonemeLists_.size())
        throw std::out_of_range("WordBoundaryEstimator::Result::GetPhonemeList() index is larger than list size.");
    return phonemeLists_[index];
}

bool WordBoundaryEstimator::Result::HasPauseAfter(size_t index) const
{
    return pauseFlags_.at(index);
}

void WordBoundaryEstimator::Result::Clear()
{
    phonemeLists_.clear();
    pauseFlags_.clear();
}

bool WordBoundaryEstimator::Result::CheckWordCount(const StructuredText& text) const
{
    size_t words = 0;
    for (size_t i = 0; i < text.GetWordCount(); ++i)
        if (TakesPartInAlignment(*text.GetWord(i)))
            ++words;
    return words == phonemeLists_.size();
}

bool WordBoundaryEstimator::Result::ApplyPauses(StructuredText& text) const
{
    const size_t count = text.GetWordCount();
    size_t list = 0;
    for (size_t i = 0; i < count; ++i)
    {
        StructuredText::Word& word = *text.GetWord(i);
        if (TakesPartInAlignment(word))
        {
            if (list >= pauseFlags_.size())
                return false;
            word.SetEndOfAcousticPhrase(pauseFlags_[list]);
            ++list;
        }
        else if (i + 1 < count)
        {
            word.SetEndOfAcousticPhrase(false);
        }
    }
    // A phrase end moves over the words without phonemes that follow it (trailing punctuation).
    for (size_t k = 1; k < count; ++k)
    {
        StructuredText::Word& previous = *text.GetWord(k - 1);
        StructuredText::Word& word = *text.GetWord(k);
        if (previous.IsEndOfAcousticPhrase() && !TakesPartInAlignment(word))
        {
            previous.SetEndOfAcousticPhrase(false);
            word.SetEndOfAcousticPhrase(true);
        }
    }
    return true;
}

WordBoundaryEstimator::WordBoundaryEstimator() = default;

WordBoundaryEstimator::~WordBoundaryEstimator()
{
    network_.Clear();
    symbols_.Clear();
}

bool WordBoundaryEstimator::Load(const Configuration& configuration)
{
    const std::string silence = configuration.GetValue("SILENCE_PHONEME");
    if (!silence.empty())
        silencePhoneme_ = silence;
    const std::string pause = configuration.GetValue("PAUSE_PHONEME");
    if (!pause.empty())
        pausePhoneme_ = pause;
    return true;
}

bool WordBoundaryEstimator::Estimate(const StructuredText& text, const std::vector<std::string>& phonemes,
                                     Result& result)
{
    if (!BuildNetwork(text, phonemes))
        return false;
    if (!Decode(phonemes, result))
        return false;
    network_.Clear();
    symbols_.Clear();
    return true;
}

std::string WordBoundaryEstimator::BuildNetworkText(const StructuredText& text,
                                                    const std::vector<std::string>& phonemes) const
{
    const auto isSpecial = [this](const std::string& p) { return p == silencePhoneme_ || p == pausePhoneme_; };
    std::vector<std::string> inventory;
    const auto addToInventory = [&](const std::string& p)
    {
        if (!isSpecial(p) && std::find(inventory.begin(), inventory.end(), p) == inventory.end())
            inventory.push_back(p);
    };
    for (const std::string& p : phonemes)
        addToInventory(p);

    // Reference: each word's phonemes followed by a boundary element (an empty string).
    std::vector<std::string> reference;
    for (size_t i = 0; i < text.GetWordCount(); ++i)
    {
        const StructuredText::Word& word = *text.GetWord(i);
        if (!TakesPartInAlignment(word))
            continue;
        std::vector<std::string> symbols;
        word.GetPhonemeSymbols(symbols);
        if (symbols.empty())
            continue;
        for (const std::string& symbol : symbols)
        {
            reference.push_back(symbol);
            addToInventory(symbol);
        }
        reference.emplace_back();
    }
    std::sort(inventory.begin(), inventory.end());

    std::ostringstream out;
    const auto arc = [&out](size_t from, size_t to, const std::string& input, const std::string& output, double weight)
    { out << from << '\t' << to << '\t' << input << '\t' << output << '\t' << weight << '\n'; };
    for (size_t i = 0; i < reference.size(); ++i)
    {
        const size_t next = i + 1;
        const std::string& element = reference[i];
        if (element.empty())
        {
            arc(i, next, kEpsilon, kBoundary, 0);
            arc(i, next, pausePhoneme_, kPauseBoundary, 0);
            continue;
        }
        // Later insertions and earlier deletions are cheaper, so equal edit counts resolve one way.
        const double position = static_cast<double>(i) * 0.0001;
        for (const std::string& q : inventory)
            arc(i, i, q, q, 1 - position);
        arc(i, next, element, element, 0);
        arc(i, next, kEpsilon, kEpsilon, 1 + position);
        for (const std::string& s : inventory)
            if (s != element)
                arc(i, next, s, s, 1);
    }
    out << reference.size() << '\n';
    return out.str();
}

bool WordBoundaryEstimator::BuildNetwork(const StructuredText& text, const std::vector<std::string>& phonemes)
{
    network_.Clear();
    symbols_.Clear();
    ConverterFromStringToInputStream input(BuildNetworkText(text, phonemes));
    return network_.LoadText(input, symbols_, symbols_);
}

bool WordBoundaryEstimator::Decode(const std::vector<std::string>& phonemes, Result& result)
{
    WfstDecoder decoder(network_);
    decoder.SetPolicy(1);
    decoder.SetSearchBandWidth(10000);
    for (const std::string& phoneme : phonemes)
    {
        if (phoneme == silencePhoneme_)
            continue;
        if (!decoder.Input(symbols_.GetId(phoneme)))
            return false;
    }
    if (!decoder.Finish() || decoder.GetResultCount() == 0)
        return false;

    std::vector<uint64_t> labels;
    decoder.GetResult(0, labels);
    Result decoded;
    std::vector<std::string> current;
    for (const uint64_t label : labels)
    {
        const std::string symbol = symbols_.GetString(label);
        if (symbol == kBoundary || symbol == kPauseBoundary)
        {
            decoded.AddPhonemeList(current, symbol == kPauseBoundary);
            current.clear();
        }
        else
        {
            current.push_back(symbol);
        }
    }
    for (size_t i = 0; i < decoded.GetCount(); ++i)
        result.AddPhonemeList(decoded.GetPhonemeList(i), decoded.HasPauseAfter(i));
    return true;
}

void TidyAcousticPhraseEnds(StructuredText& text)
{
    const size_t count = text.GetWordCount();
    for (size_t i = 0; i < count; ++i)
    {
        StructuredText::Word& word = *text.GetWord(i);
        if (HasSyllables(word))
            break;
        word.SetEndOfAcousticPhrase(false);
    }
    size_t lastEnd = 0;
    bool onlyWithoutSyllables = true;
    for (size_t i = 1; i < count; ++i)
    {
        StructuredText::Word& word = *text.GetWord(i);
        if (HasSyllables(word))
            onlyWithoutSyllables = false;
        if (word.IsEndOfAcousticPhrase())
        {
            if (onlyWithoutSyllables)
                text.GetWord(lastEnd)->SetEndOfAcousticPhrase(false);
            lastEnd = i;
            onlyWithoutSyllables = true;
        }
    }
}

void SetPhonemeAttributes(StructuredText& text)
{
    for (size_t i = 0; i < text.GetWordCount(); ++i)
    {
        StructuredText::Word& word = *text.GetWord(i);
        word.RemoveAttribute("phoneme");
        std::string value;
        for (size_t s = 0; s < word.syllables.size(); ++s)
        {
            if (s > 0)
                value += '|';
            const auto& phonemes = word.syllables[s].phonemes;
            for (size_t p = 0; p < phonemes.size(); ++p)
            {
                if (p > 0)
                    value += ',';
                value += phonemes[p].symbol;
            }
        }
        if (!value.empty())
            word.SetAttribute("phoneme", value);
    }
}

void SetDefaultAttributes(StructuredText& text)
{
    for (size_t i = 0; i < text.GetWordCount(); ++i)
    {
        StructuredText::Word& word = *text.GetWord(i);
        if (word.FindAttribute("phoneme") == nullptr)
            word.SetAttribute("phoneme", "");
        if (word.FindAttribute("pronunciation") == nullptr)
            word.SetAttribute("pronunciation", "");
    }
}

} // namespace hvsinger2

#include "engine/english/EnglishTextAnalyzer.h"

#include "engine/english/EnglishPosInfo.h"
#include "engine/english/EnglishPronunciationAnalyzer.h"
#include "engine/english/EnglishWordSeparator.h"
#include "engine/english/Flapping.h"
#include "engine/english/WordBoundaryEstimator.h"
#include "engine/foundation/BufferedInputStream.h"
#include "engine/foundation/InputFileSet.h"
#include "engine/foundation/ReplaceFile.h"
#include "engine/foundation/StreamDictionary.h"
#include "engine/foundation/StringUtil.h"

#include <cctype>
#include <charconv>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

namespace hvsinger2
{
namespace
{

const char* const kDataFolder = "en_US";

std::string LowerBytes(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

uint64_t ReadFlags(const StructuredText::AttributeData& data, const char* name)
{
    const std::string* value = data.FindAttribute(name);
    uint64_t flags = 0;
    if (value != nullptr)
        std::from_chars(value->data(), value->data() + value->size(), flags);
    return flags;
}

} // namespace

EnglishTextAnalyzer::EnglishTextAnalyzer() : unknownWordAnalyzer_(&syllableClassifier_) {}

EnglishTextAnalyzer::~EnglishTextAnalyzer()
{
    Clear();
}

void EnglishTextAnalyzer::Clear()
{
    configuration_.Clear();
    vocabulary_.Clear();
    posTagIds_.Clear();
    posClassIds_.Clear();
    wordClassIds_.Clear();
    phraseMarkIds_.Clear();
    normalizer_.Clear();
    systemDictionary_.Clear();
    userDictionary_.Clear();
    syllableClassifier_.Unload();
    unknownWordAnalyzer_.Clear();
    posAnalyzer_.Clear();
    posClassConverter_.Clear();
    wordClassConverter_.Clear();
    phraseAnalyzer_.Clear();
    tobiAnalyzer_.Clear();
    linkingConverter_.Clear();
    flapping_ = true;
    linking_ = true;
}

bool EnglishTextAnalyzer::SetOptions(const Configuration& options)
{
    // Everything is checked before anything is applied.
    bool linking = linking_;
    bool flapping = flapping_;
    for (auto [key, target] : {std::pair<const char*, bool*>{"ENGLISH_LINKING", &linking},
                               std::pair<const char*, bool*>{"ENGLISH_FLAPPING", &flapping}})
    {
        const std::string value = options.GetValue(key);
        if (value.empty())
            continue;
        const int parsed = ParseOkNg(value);
        if (parsed == 0)
            return false;
        *target = parsed > 0;
    }
    const std::string scale = options.GetValue("PHRASE_BREAK_SCALE");
    if (!scale.empty())
    {
        std::istringstream in(scale);
        double value = 0.0;
        if (!(in >> value))
            value = 0.0;
        phraseAnalyzer_.SetBreakScale(value);
    }
    linking_ = linking;
    flapping_ = flapping;
    return true;
}

bool EnglishTextAnalyzer::AddFinalPeriod(StructuredText& text)
{
    const size_t count = text.GetWordCount();
    if (count == 0)
        return true;
    for (size_t i = count; i-- > 0;)
    {
        const StructuredText::Word& word = *text.GetWord(i);
        if (!word.isMark)
            break;
        std::string trimmed = word.text;
        Trim(trimmed);
        if (!trimmed.empty())
            return true;
    }
    StructuredText::Word& last = *text.GetWord(count - 1);
    if (last.isMark)
    {
        last.text += ".";
        last.subwords.clear();
        return true;
    }
    text.InsertWord(count, ".", true, false);
    last.SetEndOfAcousticPhrase(false);
    last.SetEndOfLinguisticPhrase(false);
    return true;
}

void EnglishTextAnalyzer::SetPosClasses(EnglishPosInfo& info) const
{
    for (size_t k = 0; k < info.GetUnitCount(); ++k)
    {
        IEnglishPosUnit& unit = info.GetUnit(k);
        const uint64_t tag = unit.GetDetailedPosId();
        if (tag != 0)
            unit.SetPos(posClassConverter_.Convert(tag));
    }
}

void EnglishTextAnalyzer::SetWordClasses(EnglishPosInfo& info) const
{
    const uint64_t content = wordClassIds_.GetId("content");
    for (size_t k = 0; k < info.GetUnitCount(); ++k)
    {
        IEnglishPosUnit& unit = info.GetUnit(k);
        // Punctuation units take no word class.
        if (unit.GetWordId() == 0 || dynamic_cast<const MarkPosUnit*>(&unit) != nullptr)
            continue;
        uint64_t wordClass = 0;
        const std::string className = posClassIds_.GetString(unit.GetPosId());
        if (!className.empty())
            wordClass = wordClassIds_.GetId(className);
        if (wordClass == 0)
            wordClass = wordClassConverter_.Convert(unit.GetWordId());
        if (wordClass == 0)
        {
            const std::string text = unit.GetWordText();
            const size_t apostrophe = text.find('\'');
            if (apostrophe != std::string::npos)
            {
                const uint64_t stem = vocabulary_.GetId(LowerBytes(text.substr(0, apostrophe)));
                if (stem != 0)
                    wordClass = wordClassConverter_.Convert(stem);
            }
        }
        if (wordClass == 0)
            wordClass = content;
        unit.SetWordClass(wordClass);
    }
}

bool EnglishTextAnalyzer::ChangeTheBeforeVowel(StructuredText& text)
{
    const size_t count = text.GetWordCount();
    for (size_t i = 0; i + 1 < count; ++i)
    {
        StructuredText::Word& the = *text.GetWord(i);
        if (the.isMark || the.FindAttribute("pronunciation") != nullptr || LowerBytes(the.text) != "the")
            continue;
        if (the.IsEndOfAcousticPhrase())
            continue;
        const StructuredText::Word* target = nullptr;
        for (size_t j = i + 1; j < count; ++j)
        {
            const StructuredText::Word& word = *text.GetWord(j);
            if (word.IsEndOfAcousticPhrase())
                break;
            if (!word.isMark)
            {
                target = &word;
                break;
            }
        }
        if (target == nullptr)
            continue;
        const StructuredText::Phoneme* first = target->GetFirstPhoneme();
        StructuredText::Phoneme* last = the.GetLastPhoneme();
        if (first != nullptr && first->kind == "v" && last != nullptr && last->kind == "v")
            last->symbol = "iy";
    }
    return true;
}

bool EnglishTextAnalyzer::MergePossessive(StructuredText& text)
{
    for (size_t i = 1; i < text.GetWordCount(); ++i)
    {
        StructuredText::Word& possessive = *text.GetWord(i);
        if (possessive.isMark || LowerBytes(possessive.text) != "'s")
            continue;
        StructuredText::Word& owner = *text.GetWord(i - 1);
        if (owner.isMark || owner.GetLastPhoneme() == nullptr)
            continue;
        if (possessive.syllables.empty() || possessive.syllables.front().phonemes.size() != 1 ||
            possessive.FindAttribute("pronunciation") != nullptr)
            continue;

        const std::string last = owner.GetLastPhoneme()->symbol;
        if (last != "s" && last != "z")
        {
            owner.syllables.back().AddPhoneme(StructuredText::Phoneme("z", "c"));
        }
        else
        {
            StructuredText::Syllable syllable;
            syllable.AddPhoneme(StructuredText::Phoneme("ih", "v"));
            syllable.AddPhoneme(StructuredText::Phoneme("z", "c"));
            owner.syllables.push_back(syllable);
        }
        owner.text += "'s";
        owner.subwords.clear();
        possessive.text.clear();
        possessive.subwords.clear();
    }
    return true;
}

void SetPronunciationAttributes(StructuredText& text)
{
    for (size_t i = 0; i < text.GetWordCount(); ++i)
    {
        StructuredText::Word& word = *text.GetWord(i);
        if (!word.GetAttribute("pronunciation").empty() || word.syllables.empty())
            continue;
        std::string value;
        for (const auto& syllable : word.syllables)
        {
            if (syllable.phonemes.empty())
                continue;
            const uint64_t flags = ReadFlags(syllable, "_lang_dependent_flag");
            const char stress = (flags & 2) != 0 ? '1' : (flags & 1) != 0 ? '2' : '0';
            if (!value.empty())
                value += '|';
            for (size_t p = 0; p < syllable.phonemes.size(); ++p)
            {
                if (p > 0)
                    value += ',';
                value += syllable.phonemes[p].symbol;
                if (syllable.phonemes[p].kind == "v")
                    value += stress;
            }
        }
        if (!value.empty())
            word.SetAttribute("pronunciation", value);
    }
}

bool EnglishTextAnalyzer::Analyze(StructuredText& text, const std::vector<std::string>* phonemes)
{
    if (text.GetText().empty())
        return false;
    if (!normalizer_.Normalize(text))
        return false;
    if (!EnglishWordSeparator(&vocabulary_).Separate(text))
        return false;
    AddFinalPeriod(text);

    EnglishPosInfo info(vocabulary_);
    info.Build(text, posTagIds_, posClassIds_, wordClassIds_);
    if (!posAnalyzer_.Analyze(info))
        return false;
    SetPosClasses(info);
    SetWordClasses(info);

    if (!EnglishPronunciationAnalyzer(systemDictionary_, userDictionary_, unknownWordAnalyzer_).Analyze(text))
        return false;
    ChangeTheBeforeVowel(text);
    MergePossessive(text);

    WordBoundaryEstimator::Result estimation;
    bool estimated = false;
    if (phonemes != nullptr)
    {
        WordBoundaryEstimator estimator;
        if (!estimator.Load(configuration_))
            return false;
        estimated = estimator.Estimate(text, *phonemes, estimation);
        if (!estimation.CheckWordCount(text) || !estimation.ApplyPauses(text))
            return false;
        ReflectLinkingOff(estimation, text);
    }
    else if (!phraseAnalyzer_.Analyze(info))
    {
        return false;
    }

    if (linking_)
        linkingConverter_.Convert(text);
    if (flapping_)
    {
        ApplyFlapping(text);
        if (estimated)
            ReflectFlapping(estimation, text);
    }

    for (size_t i = 0; i < text.GetWordCount();)
    {
        if (text.GetWord(i)->text.empty())
            text.dataManager.DeleteWord(i);
        else
            ++i;
    }

    if (!tobiAnalyzer_.Analyze(text))
        return false;

    TidyAcousticPhraseEnds(text);
    SetPronunciationAttributes(text);
    SetPhonemeAttributes(text);
    SetDefaultAttributes(text);
    return true;
}

bool EnglishTextAnalyzer::Load(const std::string& folder, const std::string& userDictionaryPath, bool compiled)
{
    return compiled ? LoadCompiled(folder, userDictionaryPath) : LoadSource(folder, userDictionaryPath);
}

bool EnglishTextAnalyzer::LoadCompiledDict(const std::string& folder)
{
    return Load(folder, std::string(), true);
}

bool EnglishTextAnalyzer::OpenCompiledFiles(const std::string& folder, InputFileSet& files)
{
    const std::string base = folder + "/" + kDataFolder;
    for (const char* name : {"/dict.bin", "/tobi.bin", "/ssep.bin"})
        if (!files.Open(base + name))
            return false;
    return true;
}

bool EnglishTextAnalyzer::HasCompiledData(const std::string& folder)
{
    StreamDictionary streams;
    InputFileSet files(streams);
    return OpenCompiledFiles(folder, files);
}

bool EnglishTextAnalyzer::LoadCompiled(const std::string& folder, const std::string& userDictionaryPath)
{
    // Every file is opened before anything is cleared, so a missing one leaves the data as it was.
    StreamDictionary streams;
    InputFileSet files(streams);
    if (!OpenCompiledFiles(folder, files))
        return false;
    if (!userDictionaryPath.empty() &&
        !files.Open(userDictionaryPath, std::string(kDataFolder) + "/user.dict", std::ios_base::in))
        return false;
    return LoadFromStreamDictionary(streams);
}

bool EnglishTextAnalyzer::LoadFromStreamDictionary(StreamDictionary& streams)
{
    // A failure part-way must not leave the data read before it in use.
    if (ReadFromStreamDictionary(streams))
        return true;
    Clear();
    return false;
}

bool EnglishTextAnalyzer::ReadFromStreamDictionary(StreamDictionary& streams)
{
    Clear();
    try
    {
        BufferedInputStream dict(streams.GetByPath(kDataFolder, "/dict.bin"));
        LoadCompiledDictFromStream(dict);
        if (!linkingConverter_.Load(configuration_, vocabulary_))
            return false;
        const std::string userKey = std::string(kDataFolder) + "/user.dict";
        if (streams.Contains(userKey) && !userDictionary_.LoadTextFromStream(streams.Get(userKey), vocabulary_))
            return false;
        if (!tobiAnalyzer_.LoadFromStream(streams.GetByPath(kDataFolder, "/tobi.bin")))
            return false;
        if (!syllableClassifier_.LoadFromStream(streams.GetByPath(kDataFolder, "/ssep.bin")))
            return false;
    }
    catch (const std::exception&)
    {
        return false;
    }
    phraseAnalyzer_.SetBreakScale(kDefaultBreakScale);
    return true;
}

void EnglishTextAnalyzer::LoadCompiledDictFromStream(IInputStream& input)
{
    uint16_t major = 0;
    uint16_t minor = 0;
    input >> major >> minor;
    if (major != kMajorVersion)
        throw StreamException("EnglishTextAnalyzer::LoadCompiledDictFromStream() Major version is different.");
    if (minor < kMinorVersion)
        throw StreamException("EnglishTextAnalyzer::LoadCompiledDictFromStream() Minor version of model file is "
                              "smaller than current code version.");
    configuration_.FromStream(input);
    vocabulary_.FromStream(input);
    posTagIds_.FromStream(input);
    posClassIds_.FromStream(input);
    wordClassIds_.FromStream(input);
    phraseMarkIds_.FromStream(input);
    normalizer_.FromStream(input);
    systemDictionary_.FromStream(input);
    posAnalyzer_.FromStream(input);
    posClassConverter_.FromStream(input);
    wordClassConverter_.FromStream(input);
    phraseAnalyzer_.FromStream(input);
    // The image has no padding class; take it from the class names as the source load does, so
    // compiled and source data break phrases alike.
    phraseAnalyzer_.SetPadClassId(posClassIds_.GetId("n"));
    unknownWordAnalyzer_.FromStream(input);
}

void EnglishTextAnalyzer::SaveCompiledDictToStream(IOutputStream& output) const
{
    output << kMajorVersion << kMinorVersion;
    configuration_.ToStream(output);
    vocabulary_.ToStream(output);
    posTagIds_.ToStream(output);
    posClassIds_.ToStream(output);
    wordClassIds_.ToStream(output);
    phraseMarkIds_.ToStream(output);
    normalizer_.ToStream(output);
    systemDictionary_.ToStream(output);
    posAnalyzer_.ToStream(output);
    posClassConverter_.ToStream(output);
    wordClassConverter_.ToStream(output);
    phraseAnalyzer_.ToStream(output);
    unknownWordAnalyzer_.ToStream(output);
}

bool EnglishTextAnalyzer::SaveCompiledDict(const std::string& folder)
{
    const std::string target = folder + "/" + kDataFolder + "/dict.bin";
    return ReplaceFile(target, target + ".tmp" + std::to_string(::getpid()),
                       [this](IOutputStream& output) { SaveCompiledDictToStream(output); });
}

bool EnglishTextAnalyzer::LoadSource(const std::string& folder, const std::string& userDictionaryPath)
{
    Clear();
    const std::string base = folder + "/" + kDataFolder;
    if (!configuration_.Load(base + "/english.conf"))
    {
        Clear();
        return false;
    }
    try
    {
        if (!normalizer_.Load((base + "/number.fst").c_str()) ||
            !posAnalyzer_.Load(base + "/pos.ngram.bin", base + "/pos.table", vocabulary_, posTagIds_) ||
            !posClassConverter_.LoadText(base + "/pos.class", posTagIds_, posClassIds_) ||
            !phraseAnalyzer_.Load(base + "/phrase.ngram.bin", base + "/phrase_pos.ngram.bin", posClassIds_,
                                  phraseMarkIds_) ||
            !wordClassConverter_.LoadText(base + "/word.class", vocabulary_, wordClassIds_))
            return false;
        wordClassIds_.Add("content");
        if (!systemDictionary_.LoadText(base + "/system.dict", vocabulary_) ||
            !unknownWordAnalyzer_.Load(base + "/g2p") || !linkingConverter_.Load(configuration_, vocabulary_))
            return false;
        if (!userDictionaryPath.empty() && !userDictionary_.LoadText(userDictionaryPath, vocabulary_))
            return false;
        if (!tobiAnalyzer_.Load(base + "/tobi.bin") || !syllableClassifier_.LoadFile(base + "/ssep.bin"))
            return false;
    }
    catch (const std::exception&)
    {
        // A malformed source file is a failed load, whichever reader noticed it.
        return false;
    }
    phraseAnalyzer_.SetBreakScale(kDefaultBreakScale);
    return true;
}

bool EnglishTextAnalyzer::Separate(const std::string& word, std::vector<uint64_t>& boundaries)
{
    if (GetSyllableBoundariesFromDictionary(userDictionary_, word, boundaries) ||
        GetSyllableBoundariesFromDictionary(systemDictionary_, word, boundaries))
        return true;
    const std::string lower = LowerBytes(word);
    if (GetSyllableBoundariesFromDictionary(userDictionary_, lower, boundaries) ||
        GetSyllableBoundariesFromDictionary(systemDictionary_, lower, boundaries))
        return true;
    return GetSyllableBoundaries(lower, boundaries);
}

bool EnglishTextAnalyzer::GetSyllableBoundariesFromDictionary(const WordDictionary& dictionary, const std::string& word,
                                                              std::vector<uint64_t>& boundaries) const
{
    const size_t n = word.size();
    if (n == 0)
        return false;
    boundaries.assign(n, 0);
    const uint64_t id = vocabulary_.GetId(word);
    if (id == 0)
        return false;

    const auto candidates = dictionary.GetCandidates(id);
    std::string syllables;
    for (uint64_t j = 0; j < candidates.GetCount() && syllables.empty(); ++j)
        syllables = candidates.GetCandidate(j).GetAttribute("SYLLABLE");
    if (syllables.empty())
        return false;

    // Items end at each "|"; the text after the last one counts unless it is empty.
    std::vector<std::string> items;
    size_t start = 0;
    for (size_t bar = syllables.find('|'); bar != std::string::npos; bar = syllables.find('|', start))
    {
        items.push_back(syllables.substr(start, bar - start));
        start = bar + 1;
    }
    if (start < syllables.size())
        items.push_back(syllables.substr(start));

    int64_t previous = 0;
    for (const std::string& item : items)
    {
        if (!IsIntegerString(item))
            return false;
        const int64_t position = StringToInt(item);
        if (position <= 0 || position < previous || position > static_cast<int64_t>(n))
            return false;
        ++boundaries[static_cast<size_t>(position - 1)];
        previous = position;
    }
    if (boundaries[n - 1] == 0)
        boundaries[n - 1] = 1;
    return true;
}

bool EnglishTextAnalyzer::GetSyllableBoundaries(const std::string& word, std::vector<uint64_t>& boundaries)
{
    if (!syllableClassifier_.IsLoaded() || word.empty())
        return false;
    CrfClassifier::TokenSequence tokens;
    tokens.reserve(word.size());
    for (const char c : word)
        tokens.push_back({std::string(1, c)});
    std::vector<std::string> labels;
    if (!syllableClassifier_.estimate(tokens, labels))
        return false;
    if (labels.size() != word.size())
        throw std::logic_error(
            "EnglishTextAnalyzer::GetSyllableBoundaries() Crf classifier returned vector of invalid size.");
    boundaries.assign(word.size(), 0);
    for (size_t k = 0; k < labels.size(); ++k)
    {
        std::istringstream in(labels[k]);
        uint64_t count = 0;
        if (!(in >> count))
            count = 0;
        boundaries[k] = count;
    }
    boundaries.back() = 1;
    return true;
}

} // namespace hvsinger2

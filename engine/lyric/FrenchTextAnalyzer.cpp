#include "engine/lyric/FrenchTextAnalyzer.h"

#include "engine/foundation/InputFileSet.h"
#include "engine/foundation/ReplaceFile.h"
#include "engine/foundation/StreamDictionary.h"
#include "engine/foundation/StringTokenizer.h"
#include "engine/foundation/StringUtil.h"
#include "engine/lyric/FrenchWordSeparator.h"

namespace hvsinger2
{

namespace
{

const char* const kLanguageFolder = "fr_FR";
const char* const kConfigurationName = "/french.conf";
const char* const kSystemDictionaryName = "/system.dict";
const char* const kUserDictionaryName = "/user.dict";
const char* const kTransducerName = "/g2p.wfst";
const char* const kCompiledName = "/dict.bin";

} // namespace

FrenchTextAnalyzer::FrenchTextAnalyzer()
    : pronunciationAnalyzer_(systemDictionary_, userDictionary_, unknownWordAnalyzer_), phraseAnalyzer_(lowerConverter_)
{
}

FrenchTextAnalyzer::~FrenchTextAnalyzer()
{
    Clear();
}

bool FrenchTextAnalyzer::SetOptions(const Configuration& options)
{
    return true;
}

bool FrenchTextAnalyzer::LoadCompiledDict(const std::string& folder)
{
    return Load(folder, "", true);
}

bool FrenchTextAnalyzer::Load(const std::string& folder, const std::string& userDictionaryPath, bool compiled)
{
    const std::string languageFolder = folder + "/" + kLanguageFolder;
    StreamDictionary streams;
    InputFileSet files(streams);
    const std::ios_base::openmode text = std::ios_base::in;
    if (compiled)
    {
        if (!files.Open(languageFolder + kCompiledName))
            return false;
    }
    else
    {
        for (const char* name : {kConfigurationName, kSystemDictionaryName, kTransducerName})
            if (!files.Open(languageFolder + name, languageFolder + name, text))
                return false;
    }
    // The user dictionary may lie anywhere; it is always read under its standard name.
    if (!userDictionaryPath.empty() &&
        !files.Open(userDictionaryPath, std::string(kLanguageFolder) + kUserDictionaryName, text))
        return false;
    return LoadFromStreams(streams, compiled);
}

bool FrenchTextAnalyzer::LoadFromStreams(StreamDictionary& streams, bool compiled)
{
    // A failure part-way must not leave the data read before it in use.
    if (ReadFromStreams(streams, compiled))
        return true;
    Clear();
    return false;
}

bool FrenchTextAnalyzer::ReadFromStreams(StreamDictionary& streams, bool compiled)
{
    Clear();
    try
    {
        if (compiled)
            LoadCompiledDictFromStream(streams.GetByPath(kLanguageFolder, kCompiledName));
        else
        {
            if (!configuration_.ParseText(streams.GetByPath(kLanguageFolder, kConfigurationName)))
                return false;
            if (!systemDictionary_.LoadTextFromStream(streams.GetByPath(kLanguageFolder, kSystemDictionaryName),
                                                      wordIds_))
                return false;
            if (!unknownWordAnalyzer_.LoadText(streams.GetByPath(kLanguageFolder, kTransducerName)))
                return false;
        }
        const std::string userKey = std::string(kLanguageFolder) + kUserDictionaryName;
        if (streams.Contains(userKey) && !userDictionary_.LoadTextFromStream(streams.Get(userKey), wordIds_))
            return false;
    }
    catch (const std::exception&)
    {
        return false;
    }

    if (!pronunciationAnalyzer_.Initialize(configuration_))
        return false;
    if (!lowerConverter_.Load(configuration_.GetValue("LOWER_RULES")))
        return false;
    if (!normalizer_.Load(configuration_))
        return false;
    StringTokenizer items(configuration_.GetValue("MULTIBYTE_CHARS"), ",", false);
    for (std::string item : items.GetTokens())
    {
        Trim(item);
        multibyteChars_.push_back(std::move(item));
    }
    return !multibyteChars_.empty();
}

void FrenchTextAnalyzer::LoadCompiledDictFromStream(IInputStream& input)
{
    uint16_t major = 0;
    uint16_t minor = 0;
    input >> major >> minor;
    if (major != kMajorVersion)
        throw StreamException("FrenchTextInfoAnalyzer::LoadCompiledDictFromStream() Major version is different.");
    if (static_cast<int>(minor) < static_cast<int>(kMinorVersion))
        throw StreamException("FrenchTextInfoAnalyzer::LoadCompiledDictFromStream() Minor version of model file is "
                              "smaller than current code version.");
    configuration_.FromStream(input);
    wordIds_.FromStream(input);
    systemDictionary_.FromStream(input);
    unknownWordAnalyzer_.FromStream(input);
}

void FrenchTextAnalyzer::SaveCompiledDictToStream(IOutputStream& output) const
{
    output << kMajorVersion << kMinorVersion;
    configuration_.ToStream(output);
    wordIds_.ToStream(output);
    systemDictionary_.ToStream(output);
    unknownWordAnalyzer_.ToStream(output);
}

bool FrenchTextAnalyzer::SaveCompiledDict(const std::string& folder)
{
    const std::string path = folder + "/" + kLanguageFolder + kCompiledName;
    return ReplaceFile(path, path + ".tmp", [this](IOutputStream& output) { SaveCompiledDictToStream(output); });
}

void FrenchTextAnalyzer::Clear()
{
    configuration_.Clear();
    wordIds_.Clear();
    normalizer_.Clear();
    systemDictionary_.Clear();
    userDictionary_.Clear();
    unknownWordAnalyzer_.Clear();
    pronunciationAnalyzer_.Clear();
    lowerConverter_.Clear();
    multibyteChars_.clear();
}

bool FrenchTextAnalyzer::Analyze(StructuredText& text, const std::vector<std::string>* phonemes)
{
    if (text.GetText().empty())
        return false;
    if (!normalizer_.Normalize(text))
        return false;
    FrenchWordSeparator(wordIds_, lowerConverter_, multibyteChars_).Separate(text);
    if (phonemes == nullptr)
        phraseAnalyzer_.Analyze(text);
    if (!pronunciationAnalyzer_.Analyze(text, lowerConverter_))
        return false;
    return phonemes == nullptr || pronunciationAnalyzer_.AlignPhonemes(*phonemes, text);
}

} // namespace hvsinger2

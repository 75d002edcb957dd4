#pragma once
// French text analysis over a structured text: normalisation, word separation, phrase ends,
// pronunciation with liaison and elision, letter-to-sound for unknown words. Loads the "fr_FR"
// folder of the dictionary folder from its source files or from its compiled dict.bin.

#include "engine/english/IStructuredTextAnalyzer.h"
#include "engine/english/StructuredText.h"
#include "engine/english/WordDictionary.h"
#include "engine/foundation/CharRange.h"
#include "engine/foundation/Configuration.h"
#include "engine/foundation/Stream.h"
#include "engine/foundation/StringIdTree.h"
#include "engine/lyric/FrenchPhraseAnalyzer.h"
#include "engine/lyric/FrenchPronunciationAnalyzer.h"
#include "engine/lyric/FrenchTextNormalizer.h"
#include "engine/lyric/FrenchUnknownWordAnalyzer.h"
#include "engine/lyric/StringConverter.h"

#include <string>
#include <vector>

namespace hvsinger2
{

class StreamDictionary;

class FrenchTextAnalyzer : public IStructuredTextAnalyzerAndDictCompiler
{
public:
    static constexpr uint16_t kMajorVersion = 1;
    static constexpr uint16_t kMinorVersion = 0;

    FrenchTextAnalyzer();
    ~FrenchTextAnalyzer() override;
    FrenchTextAnalyzer(const FrenchTextAnalyzer&) = delete;
    FrenchTextAnalyzer& operator=(const FrenchTextAnalyzer&) = delete;

    // With `phonemes` the sung phoneme sequence places the phrase ends instead of punctuation.
    bool Analyze(StructuredText& text, const std::vector<std::string>* phonemes) override;
    const ICharRange& GetCharRange() const override { return charRange_; }
    // French takes no options; kept so that every analyser can be handed the same settings.
    virtual bool SetOptions(const Configuration& options);

    bool LoadCompiledDict(const std::string& folder) override;
    // Writes <folder>/fr_FR/dict.bin through a temporary file, so a failed save keeps the old file.
    bool SaveCompiledDict(const std::string& folder) override;

    bool Load(const std::string& folder, const std::string& userDictionaryPath, bool compiled);
    void Clear();
    // False, with nothing loaded, when any part fails.
    bool LoadFromStreams(StreamDictionary& streams, bool compiled);
    // Raises StreamException on a version mismatch or a bad image.
    void LoadCompiledDictFromStream(IInputStream& input);
    void SaveCompiledDictToStream(IOutputStream& output) const;

    const Configuration& GetConfiguration() const { return configuration_; }
    const StringIdTree& GetWordIds() const { return wordIds_; }
    const WordDictionary& GetSystemDictionary() const { return systemDictionary_; }
    const FrenchUnknownWordAnalyzer& GetUnknownWordAnalyzer() const { return unknownWordAnalyzer_; }

private:
    bool ReadFromStreams(StreamDictionary& streams, bool compiled);
    Configuration configuration_;
    StringIdTree wordIds_;
    FrenchTextNormalizer normalizer_;
    WordDictionary systemDictionary_;
    WordDictionary userDictionary_;
    FrenchUnknownWordAnalyzer unknownWordAnalyzer_;
    FrenchPronunciationAnalyzer pronunciationAnalyzer_;
    StringConverter lowerConverter_;
    FrenchPhraseAnalyzer phraseAnalyzer_;
    std::vector<std::string> multibyteChars_;
    Utf8CharRange charRange_;
};

} // namespace hvsinger2

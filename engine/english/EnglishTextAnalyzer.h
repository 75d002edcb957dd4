#pragma once
// The English analysis engine: owns all English language data and runs the fixed chain of analysis
// steps over one structured text (words, parts of speech, pronunciations, phrases, linking, flapping,
// intonation, attributes); loads its data from source files or the compiled dict.bin and writes
// that file; cuts English words into syllables.

#include "engine/english/EnglishPhraseAnalyzer.h"
#include "engine/english/EnglishPosAnalyzer.h"
#include "engine/english/EnglishTextNormalizer.h"
#include "engine/english/EnglishTobiAnalyzer.h"
#include "engine/english/EnglishUnknownWordAnalyzer.h"
#include "engine/english/IStructuredTextAnalyzer.h"
#include "engine/english/LinkingConverter.h"
#include "engine/english/StructuredText.h"
#include "engine/english/WordDictionary.h"
#include "engine/foundation/CharRange.h"
#include "engine/foundation/Configuration.h"
#include "engine/foundation/CrfClassifier.h"
#include "engine/foundation/IdConverter.h"
#include "engine/foundation/StringIdMap.h"
#include "engine/foundation/StringIdTree.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hvsinger2
{

class EnglishPosInfo;
class InputFileSet;
class StreamDictionary;

class EnglishTextAnalyzer : public IStructuredTextAnalyzerAndDictCompiler, public ISyllableSeparator
{
public:
    static constexpr uint16_t kMajorVersion = 1;
    static constexpr uint16_t kMinorVersion = 0;
    static constexpr double kDefaultBreakScale = 2.5;

    EnglishTextAnalyzer();
    ~EnglishTextAnalyzer() override;
    EnglishTextAnalyzer(const EnglishTextAnalyzer&) = delete;
    EnglishTextAnalyzer& operator=(const EnglishTextAnalyzer&) = delete;

    // IStructuredTextAnalyzer
    bool Analyze(StructuredText& text, const std::vector<std::string>* phonemes) override;
    const ICharRange& GetCharRange() const override { return charRange_; }
    virtual void Clear();

    // IDictCompiler
    bool LoadCompiledDict(const std::string& folder) override;
    // Writes <folder>/en_US/dict.bin through a temporary file renamed over it, so a failed save
    // leaves an existing dict.bin as it was.
    bool SaveCompiledDict(const std::string& folder) override;

    // ISyllableSeparator
    bool Separate(const std::string& word, std::vector<uint64_t>& boundaries) override;

    // Loads <folder>/en_US in source form or, with `compiled`, from dict.bin, tobi.bin and ssep.bin.
    bool Load(const std::string& folder, const std::string& userDictionaryPath, bool compiled);
    // Whether <folder>/en_US holds the compiled files, each readable; nothing is read.
    static bool HasCompiledData(const std::string& folder);
    // False, with nothing loaded, when any part fails.
    bool LoadFromStreamDictionary(StreamDictionary& streams);
    // Raises StreamException for another major version or a damaged image.
    void LoadCompiledDictFromStream(IInputStream& input);
    void SaveCompiledDictToStream(IOutputStream& output) const;

    // ENGLISH_LINKING, ENGLISH_FLAPPING, PHRASE_BREAK_SCALE; a bad value changes nothing and gives
    // false (a negative scale raises the phrase analyzer's range error, also changing nothing).
    bool SetOptions(const Configuration& options);

    bool GetSyllableBoundariesFromDictionary(const WordDictionary& dictionary, const std::string& word,
                                             std::vector<uint64_t>& boundaries) const;
    bool GetSyllableBoundaries(const std::string& word, std::vector<uint64_t>& boundaries);

    // Pronunciation adjustments that a word-by-word lookup cannot make.
    static bool ChangeTheBeforeVowel(StructuredText& text);
    static bool MergePossessive(StructuredText& text);
    static bool AddFinalPeriod(StructuredText& text);

    const Configuration& GetConfiguration() const { return configuration_; }
    const StringIdTree& GetVocabulary() const { return vocabulary_; }
    const StringIdMap& GetPosTagIds() const { return posTagIds_; }
    const StringIdMap& GetPosClassIds() const { return posClassIds_; }
    const StringIdMap& GetWordClassIds() const { return wordClassIds_; }
    const StringIdMap& GetPhraseMarkIds() const { return phraseMarkIds_; }
    const EnglishPhraseAnalyzer& GetPhraseAnalyzer() const { return phraseAnalyzer_; }
    const LinkingConverter& GetLinkingConverter() const { return linkingConverter_; }
    const WordDictionary& GetUserDictionary() const { return userDictionary_; }
    const EnglishUnknownWordAnalyzer& GetUnknownWordAnalyzer() const { return unknownWordAnalyzer_; }
    bool IsLinkingEnabled() const { return linking_; }
    bool IsFlappingEnabled() const { return flapping_; }

private:
    bool ReadFromStreamDictionary(StreamDictionary& streams);
    bool LoadSource(const std::string& folder, const std::string& userDictionaryPath);
    bool LoadCompiled(const std::string& folder, const std::string& userDictionaryPath);
    static bool OpenCompiledFiles(const std::string& folder, InputFileSet& files);
    void SetPosClasses(EnglishPosInfo& info) const;
    void SetWordClasses(EnglishPosInfo& info) const;

    Configuration configuration_;
    StringIdTree vocabulary_;
    StringIdMap posTagIds_;
    StringIdMap posClassIds_;
    StringIdMap wordClassIds_;
    StringIdMap phraseMarkIds_;
    EnglishTextNormalizer normalizer_;
    WordDictionary systemDictionary_;
    WordDictionary userDictionary_;
    EnglishPosAnalyzer posAnalyzer_;
    IdConverter posClassConverter_;
    IdConverter wordClassConverter_;
    EnglishPhraseAnalyzer phraseAnalyzer_;
    EnglishTobiAnalyzer tobiAnalyzer_;
    LinkingConverter linkingConverter_;
    CrfClassifier syllableClassifier_;
    EnglishUnknownWordAnalyzer unknownWordAnalyzer_;
    bool flapping_ = true;
    bool linking_ = true;
    Utf8CharRange charRange_;
};

// Writes each word's syllables into "pronunciation" with the stress digits of its vowels.
void SetPronunciationAttributes(StructuredText& text);

} // namespace hvsinger2

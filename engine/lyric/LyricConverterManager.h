#pragma once
// Creates, loads, orders and owns the language converters of one analyser from a language list
// ("j,e", "je", "ja-JP"), and answers for them as a whole: character range of an encoding, silence
// phoneme, mark text of a flag set, and the chain that score conversion runs.

#include "engine/english/EnglishTextAnalyzer.h"
#include "engine/foundation/CharRange.h"
#include "engine/foundation/Configuration.h"
#include "engine/lyric/FrenchTextAnalyzer.h"
#include "engine/lyric/ILanguageInfo.h"
#include "engine/lyric/ILyricConverter.h"
#include "engine/lyric/UnknownLyricConverter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hvsinger2
{

class JapaneseLyricAnalyzer;
class LyricConverterGroup;

class LyricConverterManager
{
public:
    LyricConverterManager();
    virtual ~LyricConverterManager();
    LyricConverterManager(const LyricConverterManager&) = delete;
    LyricConverterManager& operator=(const LyricConverterManager&) = delete;

    // Clears, then sets up every listed language in order; false at the first that fails, keeping
    // the converters set up before it.
    bool Initialize(const std::string& languages, const std::string& folder, const Configuration& options);
    void Clear();

    // The Japanese analyser's UTF-8 range when it is loaded and accepts the encoding name.
    const ICharRange* GetCharRange(const std::string& encoding) const;
    std::string GetSilencePhoneme() const;
    // Asks the converters in order; false when none handles the language.
    bool MakeMarkString(uint64_t flags, uint32_t language, std::string& text) const;
    // Empties `group`, then adds the converters in order of use and the unknown-lyric converter last.
    void SetUpGroup(LyricConverterGroup& group);

    // Items at ",": a language tag, or a run of the letters j e c t k f; false on any other letter.
    static bool ParseLanguageList(const std::string& text, std::vector<int32_t>& languages);

    const std::vector<ILyricConverter*>& GetConverters() const { return converters_; }
    const JapaneseLyricAnalyzer* GetJapaneseAnalyzer() const { return japanese_; }

private:
    bool SetUpJapanese(const std::string& folder, const Configuration& options);
    bool SetUpEnglish(const std::string& folder, const Configuration& options);
    bool SetUpJapaneseModeEnglish(const std::string& folder, const Configuration& options);
    // Loads the shared English analyser and applies the options; clears it on failure.
    bool LoadEnglish(const std::string& folder, const Configuration& options);
    bool SetUpFrench(const std::string& folder, const Configuration& options);
    template <typename Analyzer>
    bool SetUpAnalyzer(const std::string& folder);
    void Use(std::unique_ptr<ILyricConverter> converter);

    JapaneseLyricAnalyzer* japanese_ = nullptr;
    LyricConverterGroup* japaneseGroup_ = nullptr;
    UnknownLyricConverter unknown_;
    std::vector<ILyricConverter*> converters_;
    std::vector<std::unique_ptr<ILyricConverter>> owned_;
    std::vector<std::unique_ptr<ILanguageInfo>> infos_;
    // Shared by every English converter of the manager.
    EnglishTextAnalyzer english_;
    // Whether `english_` holds the data of the last load.
    bool englishLoaded_ = false;
    FrenchTextAnalyzer french_;
};

} // namespace hvsinger2

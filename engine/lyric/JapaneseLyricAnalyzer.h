#pragma once
// Language converter for Japanese lyrics in kana: the longest known kana sequence at the front of a
// unit's text becomes its phonemes, and Japanese rules build the syllables (closure mora, vowel
// reduction, long-vowel continuation, repeated vowels). Its data files sit directly in the
// dictionary folder and are checked against "japanese.check" before they are read.

#include "engine/foundation/CharRange.h"
#include "engine/lyric/ILyricConverter.h"
#include "engine/lyric/MacronTable.h"
#include "engine/lyric/PhonemeTable.h"
#include "engine/score/LyricNotation.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace hvsinger2
{

// True when the file opens and the XOR and the number of its 32-bit words (machine byte order, a
// trailing 1-3 bytes ignored) equal the expected values. A corruption check, not a signature.
bool CheckDataFile(const std::string& path, uint32_t expectedXor, uint32_t expectedWordCount);

class JapaneseLyricAnalyzer : public ILyricConverter
{
public:
    // Tells vowels ("v") and closure phonemes ("b") from consonants ("c").
    class PhonemeJudge
    {
    public:
        virtual ~PhonemeJudge() = default;
        // Both texts are comma-separated lists; items are trimmed and empty ones skipped.
        void Set(const std::string& vowels, const std::string& closures);
        void Clear();
        std::string Judge(const std::string& phoneme) const;

    private:
        std::set<std::string> vowels_;
        std::set<std::string> closures_;
    };

    // Collects one unit's syllables during a conversion.
    class InfoAdder;

    static constexpr const char* kTableFile = "japanese.utf_8.table";
    static constexpr const char* kConfigurationFile = "japanese.utf_8.conf";
    static constexpr const char* kMacronFile = "japanese.macron";
    // Configuration text naming, for each data file, "<xor in hex> <word count>".
    static constexpr const char* kCheckFile = "japanese.check";

    // `encodings`: comma-separated encoding names the analyser accepts, case-insensitive.
    explicit JapaneseLyricAnalyzer(const std::string& encodings);

    // False when a data file is missing, fails its check or is malformed.
    bool Load(const std::string& folder);
    void Clear();
    bool SupportsEncoding(const std::string& name) const;
    const ICharRange& GetCharRange() const { return charRange_; }

    bool Convert(const std::string& encoding, IConvertable* const* first, IConvertable* const* last) override;
    std::string GetSilencePhoneme() const override { return "sil"; }
    bool IsTargetLanguage(uint32_t language) const override { return language == kLanguageJapanese; }
    bool MakeMarkString(uint64_t flags, uint32_t language, std::string& text) const override;

    const PhonemeTable& GetPhonemeTable() const { return phonemeTable_; }
    const PhonemeJudge& GetJudge() const { return judge_; }

private:
    // Consumes the first mark of `marks` that starts `text`.
    static bool RemovePrefix(std::string& text, const std::vector<std::string>& marks);

    std::set<std::string> encodings_;
    MultibyteCharRange charRange_;
    PhonemeTable phonemeTable_;
    MacronTable macronTable_;
    ScoreMarkGroups scoreMarks_;
    PhonemeJudge judge_;
    std::vector<std::string> longVowelMarks_;
    std::string closurePhoneme_;
    std::vector<std::string> vowelReductionMarks_;
};

} // namespace hvsinger2

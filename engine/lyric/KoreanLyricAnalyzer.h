#pragma once
// Converts Korean lyrics unit by unit: mark characters are taken out, the rest is cut from the left
// into the longest keys of the phoneme table (one syllable per key), and an empty or long-mark lyric
// continues the previous unit's last syllable from its last vowel.

#include "engine/foundation/CharRange.h"
#include "engine/foundation/StreamDictionary.h"
#include "engine/lyric/ILyricConverter.h"
#include "engine/lyric/KoreanInfo.h"
#include "engine/lyric/PhonemeTable.h"

#include <memory>
#include <string>
#include <vector>

namespace hvsinger2
{

class KoreanLyricAnalyzer : public ILyricConverter
{
public:
    // The syllables one unit collects during one conversion; they reach the unit when it is flushed.
    // (Nested: the Japanese analyser has an adder of its own under the same name.)
    class InfoAdder
    {
    public:
        InfoAdder(IConvertable& unit, const ILanguageInfo& info) : unit(unit), info(info) {}
        virtual ~InfoAdder() { Flush(); }
        InfoAdder(const InfoAdder&) = delete;
        InfoAdder& operator=(const InfoAdder&) = delete;

        // Hands every syllable to the unit (language 5, text "0"), then an unknown rest as "xx", and
        // forgets them.
        void Flush();

        IConvertable& unit;
        const ILanguageInfo& info;
        uint8_t flags = 0;
        std::vector<std::vector<std::string>> groups;
        // The lyric went on with text the table does not know.
        bool unknownRest = false;
    };

    // Loads folder/ko_KR/dict.bin; false when it is missing or broken.
    bool Load(const std::string& folder);
    bool LoadFromStreamDictionary(StreamDictionary& dictionary);
    void Clear();

    bool Convert(const std::string& encoding, IConvertable* const* first, IConvertable* const* last) override;
    std::string GetSilencePhoneme() const override { return "sil"; }
    bool IsTargetLanguage(uint32_t language) const override { return language == info_.GetLanguage(); }
    bool MakeMarkString(uint64_t flags, uint32_t language, std::string& text) const override;

    // Continues `previous`'s last syllable on `current` when `current` has no syllable yet.
    void StretchPrevious(InfoAdder& previous, InfoAdder& current) const;

    const PhonemeTable& GetTable() const { return table_; }
    const ScoreMarkGroups& GetScoreMarks() const { return scoreMarks_; }
    const std::vector<std::string>& GetLongMarks() const { return longMarks_; }

private:
    bool LoadSettings(IInputStream& input);
    void ConvertUnits(IConvertable* const* first, IConvertable* const* last,
                      std::vector<std::unique_ptr<InfoAdder>>& adders) const;
    // The length of the first long mark the text starts with, 0 for none.
    size_t FindLongMark(const std::string& text) const;

    KoreanInfo info_;
    Utf8CharRange range_;
    PhonemeTable table_;
    ScoreMarkGroups scoreMarks_;
    std::vector<std::string> longMarks_;
};

std::unique_ptr<KoreanLyricAnalyzer> CreateKoreanLyricAnalyzer();

} // namespace hvsinger2

#pragma once
// The grapheme-to-pinyin pass of the Mandarin and Taiwanese converter chains: rewrites the lyric of
// every unit into pinyin with tone digits (hanzi words looked up in a pinyin table, their pinyin dealt
// over the units of the word) and hands the rewritten units to the next pass.

#include "engine/lyric/ILyricConverter.h"
#include "engine/lyric/PinyinTable.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace hvsinger2
{

// A lyric unit seen through its own text; everything else, results included, goes to the unit.
class ConvertableWrapper : public IConvertable
{
public:
    explicit ConvertableWrapper(IConvertable& unit) : unit_(unit) {}

    bool IsRest() const override { return unit_.IsRest(); }
    bool IsConverted() const override { return unit_.IsConverted(); }
    bool ParsePhonemeNotation(const ICharRange* range) override { return unit_.ParsePhonemeNotation(range); }
    std::string GetLyric() const override { return text_; }
    uint32_t GetLanguage() const override { return unit_.GetLanguage(); }
    ScoreSyllabic GetSyllabic() const override { return unit_.GetSyllabic(); }
    bool HasBreathMark() const override { return unit_.HasBreathMark(); }
    const PhonemeGroups& GetSpecifiedPhonemes() const override { return unit_.GetSpecifiedPhonemes(); }
    void SetResult(const std::vector<ScorePhonemeInfo>& phonemes, uint32_t language, const std::string& text) override
    {
        unit_.SetResult(phonemes, language, text);
    }
    virtual void SetLyric(const std::string& text)
    {
        if (&text != &text_)
            text_ = text;
    }

    IConvertable& GetUnit() const { return unit_; }

private:
    IConvertable& unit_;
    std::string text_;
};

class GraphemeToPinyinConverter : public ILyricConverter
{
public:
    class Result
    {
    public:
        virtual ~Result() = default;
        std::string pinyin;
        uint64_t consumed = 0;
    };

    explicit GraphemeToPinyinConverter(ILyricConverter* next = nullptr) : next_(next) {}

    bool Convert(const std::string& encoding, IConvertable* const* first, IConvertable* const* last) override;
    std::string GetSilencePhoneme() const override;
    bool IsTargetLanguage(uint32_t language) const override;
    bool MakeMarkString(uint64_t flags, uint32_t language, std::string& text) const override;
    virtual void Clear() { table_.Clear(); }
    // The pinyin of the longest table key that the text starts with.
    virtual Result Lookup(const std::string& text) const;

    // Empties this pass's table (not what a derived pass adds), then reads the table text.
    bool Load(IInputStream& input);
    // The pass that receives the rewritten units; borrowed.
    void SetNextConverter(ILyricConverter* next) { next_ = next; }
    ILyricConverter* GetNextConverter() const { return next_; }
    const PinyinTable& GetTable() const { return table_; }

protected:
    PinyinTable table_;

private:
    struct PendingEntry
    {
        ConvertableWrapper* wrapper;
        std::string remaining;
        uint8_t flags;
    };

    struct DroppedRest
    {
        ConvertableWrapper* wrapper;
        uint8_t flags;
    };

    void ConvertWord(std::deque<PendingEntry>& queue, std::vector<DroppedRest>& dropped) const;

    ILyricConverter* next_ = nullptr;
};

} // namespace hvsinger2

#pragma once
// Lyric units for converter tests: a lyric with its syllabic value and breath mark, recording every
// result set on it.

#include "engine/lyric/IConvertable.h"
#include "engine/score/LyricNotation.h"

#include <memory>
#include <string>
#include <vector>

namespace hvsinger2
{

class TestLyricUnit : public IConvertable
{
public:
    struct Result
    {
        std::vector<ScorePhonemeInfo> phonemes;
        uint32_t language;
        std::string text;
    };

    TestLyricUnit(std::string lyric, const ScoreSyllabic& syllabic, bool breath = false)
        : lyric_(std::move(lyric)), syllabic_(syllabic), breath_(breath)
    {
    }

    bool IsRest() const override { return false; }
    bool IsConverted() const override { return !results.empty(); }
    bool ParsePhonemeNotation(const ICharRange* range) override
    {
        return !groups_.empty() || ExtractBracketedPhonemes(lyric_, groups_, range);
    }
    std::string GetLyric() const override { return lyric_; }
    uint32_t GetLanguage() const override { return language_; }
    ScoreSyllabic GetSyllabic() const override { return syllabic_; }
    bool HasBreathMark() const override { return breath_; }
    const PhonemeGroups& GetSpecifiedPhonemes() const override { return groups_; }
    void SetResult(const std::vector<ScorePhonemeInfo>& phonemes, uint32_t language, const std::string& text) override
    {
        results.push_back({phonemes, language, text});
        if (language != 0)
            language_ = language;
    }

    // The phonemes of each result joined by blanks, and the result's text after a "/".
    std::vector<std::string> Syllables() const
    {
        std::vector<std::string> syllables;
        for (const Result& result : results)
        {
            std::string text;
            for (const ScorePhonemeInfo& phoneme : result.phonemes)
                text += (text.empty() ? "" : " ") + phoneme.GetPhoneme();
            syllables.push_back(text + "/" + result.text);
        }
        return syllables;
    }

    std::vector<Result> results;

private:
    std::string lyric_;
    ScoreSyllabic syllabic_;
    bool breath_;
    uint32_t language_ = 0;
    PhonemeGroups groups_;
};

// Owns the units of one phrase and hands them out as the pointer range converters take.
class TestLyricPhrase
{
public:
    TestLyricUnit& Add(const std::string& lyric, const ScoreSyllabic& syllabic = ScoreSyllabic::kSingle,
                       bool breath = false)
    {
        units_.push_back(std::make_unique<TestLyricUnit>(lyric, syllabic, breath));
        pointers_.push_back(units_.back().get());
        units_.back()->ParsePhonemeNotation(nullptr);
        return *units_.back();
    }

    IConvertable* const* begin() const { return pointers_.data(); }
    IConvertable* const* end() const { return pointers_.data() + pointers_.size(); }
    TestLyricUnit& operator[](size_t index) { return *units_[index]; }
    size_t size() const { return units_.size(); }

private:
    std::vector<std::unique_ptr<TestLyricUnit>> units_;
    std::vector<IConvertable*> pointers_;
};

} // namespace hvsinger2

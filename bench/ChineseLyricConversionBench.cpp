// Mandarin lyric conversion over the installed zh_CN data: loading (and loading the zh_TW data of
// Taiwanese Mandarin), hanzi lyrics, typed pinyin, and spellings the table lacks (two CRF taggings of
// one row each).

#include "engine/lyric/MandarinLyricAnalyzer.h"
#include "engine/lyric/TaiwaneseLyricAnalyzer.h"
#include "engine/testing/DataFolders.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace hvsinger2;

MandarinLyricAnalyzer& Analyzer()
{
    static MandarinLyricAnalyzer* analyzer = []
    {
        auto* loaded = new MandarinLyricAnalyzer();
        if (!loaded->Load(test::InstalledDictionaryFolder()))
            std::abort();
        return loaded;
    }();
    return *analyzer;
}

class Unit : public IConvertable
{
public:
    explicit Unit(std::string lyric) : lyric_(std::move(lyric)) {}
    bool IsRest() const override { return false; }
    bool IsConverted() const override { return syllables_ != 0; }
    bool ParsePhonemeNotation(const ICharRange*) override { return true; }
    std::string GetLyric() const override { return lyric_; }
    uint32_t GetLanguage() const override { return 0; }
    ScoreSyllabic GetSyllabic() const override { return ScoreSyllabic::kSingle; }
    bool HasBreathMark() const override { return false; }
    const PhonemeGroups& GetSpecifiedPhonemes() const override { return groups_; }
    void SetResult(const std::vector<ScorePhonemeInfo>&, uint32_t, const std::string&) override { ++syllables_; }

private:
    std::string lyric_;
    PhonemeGroups groups_;
    int syllables_ = 0;
};

// 240 units cycling through the lyrics.
void ConvertUnits(benchmark::State& state, const std::vector<std::string>& lyrics)
{
    MandarinLyricAnalyzer& analyzer = Analyzer();
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<Unit>> units;
        std::vector<IConvertable*> range;
        for (size_t i = 0; i < 240; ++i)
        {
            units.push_back(std::make_unique<Unit>(lyrics[i % lyrics.size()]));
            range.push_back(units.back().get());
        }
        benchmark::DoNotOptimize(analyzer.Convert("utf-8", range.data(), range.data() + range.size()));
    }
    state.SetItemsProcessed(state.iterations() * 240);
}

void BM_LoadMandarin(benchmark::State& state)
{
    for (auto _ : state)
    {
        MandarinLyricAnalyzer analyzer;
        benchmark::DoNotOptimize(analyzer.Load(test::InstalledDictionaryFolder()));
    }
}
BENCHMARK(BM_LoadMandarin)->Unit(benchmark::kMillisecond);

void BM_LoadTaiwanese(benchmark::State& state)
{
    for (auto _ : state)
    {
        TaiwaneseLyricAnalyzer analyzer;
        benchmark::DoNotOptimize(analyzer.Load(test::InstalledDictionaryFolder()));
    }
}
BENCHMARK(BM_LoadTaiwanese)->Unit(benchmark::kMillisecond);

void BM_ConvertHanzi(benchmark::State& state)
{
    ConvertUnits(state, {"你", "好", "我", "们", "唱", "歌", "中国", "月亮"});
}
BENCHMARK(BM_ConvertHanzi);

void BM_ConvertTypedPinyin(benchmark::State& state)
{
    ConvertUnits(state, {"ni3", "hao3", "wo3men", "chang4ge1", "zhong1guo2"});
}
BENCHMARK(BM_ConvertTypedPinyin);

void BM_ConvertEstimatedSpellings(benchmark::State& state)
{
    ConvertUnits(state, {"shiang2", "gwa1", "zhiu3", "kyo4", "bla1"});
}
BENCHMARK(BM_ConvertEstimatedSpellings);

} // namespace

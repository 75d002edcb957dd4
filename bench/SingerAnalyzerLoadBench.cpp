// Loading the score analysis of a language list from the installed dictionaries, as a singer does
// when a voice is opened: "j" (Japanese, which also sets up English for the alphabet words of
// Japanese lyrics) and "e" (English alone).

#include "engine/analysis/SingerAnalyzer.h"
#include "engine/testing/DataFolders.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

using namespace hvsinger2;

void LoadLanguages(benchmark::State& state, const std::string& languages)
{
    const std::string folder = test::InstalledDictionaryFolder();
    for (auto _ : state)
    {
        SingerAnalyzer analyzer;
        if (!analyzer.Load(languages, folder, ""))
        {
            state.SkipWithError("the installed dictionaries do not load");
            return;
        }
    }
}

void BM_LoadJapanese(benchmark::State& state)
{
    LoadLanguages(state, "j");
}
BENCHMARK(BM_LoadJapanese)->Unit(benchmark::kMillisecond);

void BM_LoadEnglish(benchmark::State& state)
{
    LoadLanguages(state, "e");
}
BENCHMARK(BM_LoadEnglish)->Unit(benchmark::kMillisecond);

} // namespace

// Time of the English syllable split behind one committed lyric: a separator made and loaded for the
// word (what every commit once did), against the document layer's shared separator, loaded once.

#include "document/EnglishSyllables.h"
#include "engine/testing/DataFolders.h"
#include "engine/voice/HVSyllableSeparator.h"

#include <benchmark/benchmark.h>

namespace
{

const char* const kWord = "beautiful";

void FreshSeparatorPerCommit(benchmark::State& state)
{
    const std::string folder = hvsinger2::test::InstalledDictionaryFolder();
    for (auto _ : state)
    {
        hvsinger2::HVSyllableSeparator separator;
        std::vector<std::string> syllables;
        if (separator.Load("e", folder, "") != 0 || separator.Separate(kWord, syllables) != 0)
        {
            state.SkipWithError("the English data did not load");
            break;
        }
        benchmark::DoNotOptimize(syllables.data());
    }
}
BENCHMARK(FreshSeparatorPerCommit)->Unit(benchmark::kMillisecond);

void SharedSeparator(benchmark::State& state)
{
    const std::string folder = hvsinger2::test::InstalledDictionaryFolder();
    if (!hvsinger2::SplitEnglishSyllables(kWord, folder).has_value())
    {
        state.SkipWithError("the English data did not load");
        return;
    }
    for (auto _ : state)
    {
        auto syllables = hvsinger2::SplitEnglishSyllables(kWord, folder);
        benchmark::DoNotOptimize(syllables);
    }
}
BENCHMARK(SharedSeparator)->Unit(benchmark::kMicrosecond);

} // namespace

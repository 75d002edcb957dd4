// Re-analysis of a song held in the score store, as the editor does after every edit: the whole
// analysis (lyric conversion and one label per phoneme) into a result that is kept from one analysis
// to the next. Reports the time per note, so that songs of different lengths compare directly, and
// the heap bytes the result holds per note.

#include "SongGenerator.h"

#include "engine/analysis/SingerAnalyzer.h"
#include "engine/foundation/ConverterFromStringToInputStream.h"
#include "engine/score/MusicXmlReader.h"
#include "engine/score/ScoreRepair.h"
#include "engine/testing/DataFolders.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace
{

using namespace hvsinger2;

SingerAnalyzer& Analyzer()
{
    static SingerAnalyzer analyzer;
    static bool loaded = false;
    if (!loaded)
    {
        // Without English data the Japanese analyser is still set up, which is all this song needs.
        analyzer.Load("j", test::InstalledDictionaryFolder(), "");
        if (analyzer.GetScoreConverter().GetManager().GetJapaneseAnalyzer() == nullptr)
            throw std::runtime_error("the installed Japanese data did not load");
        loaded = true;
    }
    return analyzer;
}

// Bytes of every heap block in use, read from the allocator itself: replacing operator new to count
// them would slow down the very analysis being timed.
int64_t HeapBytesInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

// Pages the process touched for the first time: memory given back to the system and taken again.
uint64_t MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<uint64_t>(usage.ru_minflt);
}

void ReadSong(int notes, SingerScore& score)
{
    ConverterFromStringToInputStream input(bench::MakeSong(notes));
    MusicXmlReader reader;
    if (!reader.Read(input))
        throw std::runtime_error("the generated song is not MusicXML");
    reader.Write(score);
}

void Analyze(SingerScore& score, SingerAnalyzedScore& result)
{
    if (!Analyzer().Analyze(score, result, ScoreLabelMaker::LabelOutputOptions(false, 1, 2)))
        throw std::runtime_error("analysis failed");
}

void ReanalyzeSong(benchmark::State& state)
{
    const int notes = static_cast<int>(state.range(0));
    SingerScore score;
    ReadSong(notes, score);

    // What a first analysis leaves in a new result is what the result holds.
    const int64_t before = HeapBytesInUse();
    auto result = std::make_unique<SingerAnalyzedScore>();
    Analyze(score, *result);
    const int64_t held = HeapBytesInUse() - before;

    const uint64_t faults = MinorFaults();
    for (auto _ : state)
    {
        Analyze(score, *result);
        benchmark::ClobberMemory();
    }
    state.counters["faults_per_analysis"] =
        static_cast<double>(MinorFaults() - faults) / static_cast<double>(state.iterations());
    state.counters["labels"] = static_cast<double>(result->GetLabels().GetSize());
    state.counters["time_per_note"] = benchmark::Counter(
        static_cast<double>(notes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["result_bytes_per_note"] = static_cast<double>(held) / notes;
}

BENCHMARK(ReanalyzeSong)->Arg(250)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

} // namespace

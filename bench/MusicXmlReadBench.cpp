// Reading a 10,000-note MusicXML song from memory into the score store (the song generator of the
// analysis benchmark), measured side by side with a plain DOM parse of the same bytes by pugixml, the
// parsed document freed in both (the comparison only; the engine never uses pugixml).

#include "SongGenerator.h"

#include "engine/foundation/ConverterFromStringToInputStream.h"
#include "engine/score/MusicXmlReader.h"
#include "engine/score/ScoreRepair.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <malloc.h>
#include <sys/resource.h>

#include <time.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace
{

using namespace hvsinger2;

uint64_t MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<uint64_t>(usage.ru_minflt);
}

// The processor time of this thread, kernel time (page faults) included: on a shared machine the
// time the thread waits for a core would otherwise fall on whichever side it happens to.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One iteration reads the song both ways, in turn, so that both see the same machine.
void ReadSongAgainstDomParse(benchmark::State& state)
{
    // Freed memory stays with the allocator. Otherwise whether the top of the heap is handed back to
    // the system after an iteration, and faulted in again by the next, depends on where unrelated
    // blocks happen to lie, and that would decide the figures of both sides. Faults are still counted.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    const std::string song = bench::MakeSong(static_cast<int>(state.range(0)));
    double engine = 0.0;
    double dom = 0.0;
    uint64_t engineFaults = 0;
    uint64_t domFaults = 0;
    uint64_t notes = 0;
    for (auto _ : state)
    {
        // The score store outlives the timing: reading ends with the document freed and the song
        // in the store.
        auto score = std::make_unique<SingerScore>();
        const uint64_t faults = MinorFaults();
        const double start = ThreadSeconds();
        {
            ConverterFromStringToInputStream input(song);
            MusicXmlReader reader;
            if (!reader.Read(input))
                throw std::runtime_error("the generated song is not MusicXML");
            reader.Write(*score);
        }
        const double middle = ThreadSeconds();
        const uint64_t middleFaults = MinorFaults();
        notes = score->GetDoctor().GetEventCount();
        score.reset();
        const uint64_t domStartFaults = MinorFaults();
        const double domStart = ThreadSeconds();
        {
            pugi::xml_document document;
            if (!document.load_buffer(song.data(), song.size()))
                throw std::runtime_error("pugixml refused the generated song");
            benchmark::DoNotOptimize(document.first_child());
        }
        const double end = ThreadSeconds();
        engine += middle - start;
        dom += end - domStart;
        engineFaults += middleFaults - faults;
        domFaults += MinorFaults() - domStartFaults;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["engine_ms"] = engine / iterations * 1e3;
    state.counters["pugixml_ms"] = dom / iterations * 1e3;
    state.counters["ratio"] = engine / dom;
    state.counters["engine_faults"] = static_cast<double>(engineFaults) / iterations;
    state.counters["pugixml_faults"] = static_cast<double>(domFaults) / iterations;
    state.counters["bytes"] = static_cast<double>(song.size());
    state.counters["events"] = static_cast<double>(notes);
}

BENCHMARK(ReadSongAgainstDomParse)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

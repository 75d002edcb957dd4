// Paced real-time playback of eight song tracks of the default voice and one audio track through the
// audio controller and the test device at 48000 Hz in 512-sample blocks, as a sound card would drive
// them. Each song track sings 30 measures of 4/4 at 120 BPM (60 s), one note per beat, さ, く, ら in
// turn, transposed per track; the run lasts 62 s (--seconds=N for a shorter check). Reports the worst
// callback time and its 99th percentile after the first second, the blocks the song tracks delivered
// "not ready" after the first second, and the machine's core count. Goal (Release, at least 9 free
// cores): no callback over 10.7 ms and no not-ready block after the first second.
#include "CallbackStatistics.h"
#include "PacedSongTracks.h"
#include "standalone/testing/ControllerTracks.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <thread>

namespace
{

double runSeconds = 62.0;
double settleSeconds = 0.0;

std::uint64_t UnreadyBlocks(AudioController& controller, int songTracks)
{
    std::uint64_t sum = 0;
    for (int t = 0; t < songTracks; ++t)
        sum += controller.GetSingerProcessor(t)->GetSinger()->GetUnreadyBlockCount();
    return sum;
}

void EightSongTracksPaced(benchmark::State& state)
{
    constexpr int kSongTracks = 8;
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    for (auto _ : state)
    {
        PacedSongTracks paced;
        if (auto error = paced.AddTracks(kSongTracks, 30 * 4); !error.empty())
        {
            state.SkipWithError(error.c_str());
            return;
        }
        const auto wav = TemporaryFolder().getChildFile("voxtrel-bench-song-tracks.wav");
        if (!AddSineAudioTrack(*paced.controller, kSongTracks, wav, kRate, static_cast<int>((runSeconds + 1.0) * kRate),
                               0.1f, 220.0))
        {
            state.SkipWithError("the audio track was not added");
            return;
        }
        if (auto error = paced.Open(kRate, kBlock); !error.empty())
        {
            state.SkipWithError(error.c_str());
            return;
        }
        auto& controller = paced.controller;
        auto& messages = paced.messages;
        auto* device = paced.device;
        messages.PumpFor(static_cast<int>(settleSeconds * 1000.0));
        const std::uint64_t unreadyBeforePlay = UnreadyBlocks(*controller, kSongTracks);
        const int callbacksAtPlay = device->GetCallbackCount();
        controller->TransportPlay(true, false);
        const double period = kBlock / kRate;
        const int firstSecond = static_cast<int>(std::ceil(1.0 / period));
        messages.PumpUntil([&] { return device->GetCallbackCount() >= callbacksAtPlay + firstSecond; }, 60000);
        const std::uint64_t unreadyAtOneSecond = UnreadyBlocks(*controller, kSongTracks);
        const int total = static_cast<int>(std::ceil(runSeconds / period));
        messages.PumpUntil([&] { return device->GetCallbackCount() >= callbacksAtPlay + total; },
                           static_cast<int>(runSeconds * 4000.0));
        const std::uint64_t unreadyAtEnd = UnreadyBlocks(*controller, kSongTracks);
        const std::vector<double> durations = paced.Close();
        wav.deleteFile();

        const auto steadyFrom = static_cast<size_t>(callbacksAtPlay + firstSecond);
        if (!ReportSteadyCallbacks(state, durations, steadyFrom, period))
            return;
        state.counters["not_ready_first_second"] = static_cast<double>(unreadyAtOneSecond - unreadyBeforePlay);
        state.counters["not_ready_after_first_second"] = static_cast<double>(unreadyAtEnd - unreadyAtOneSecond);
        state.counters["cores"] = static_cast<double>(std::thread::hardware_concurrency());
    }
}

} // namespace

BENCHMARK(EightSongTracksPaced)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// --seconds=N shortens the run for a quick check; every other argument is Google Benchmark's.
int main(int argc, char** argv)
{
    return RunPacedBenchmarks(argc, argv, {{"--seconds=", &runSeconds, 2.0}, {"--settle=", &settleSeconds, 0.0}});
}

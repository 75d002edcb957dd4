// The sung audition's latency on the default voice: a song track's audition (the song-track core's
// audio source and voice switch) pulled in 512-sample blocks at 48000 Hz at a device's pace on a thread
// of its own, a key pressed on the message thread, and the time from the press to the block that
// carries the first sung sample (that sample's own place in the block included). Ten keys in turn, each
// released after its excerpt; reports the median and the worst. Goal: the first sung sample within 50 ms
// of the key press.
#include "document/HVSingerWrapper.h"
#include "document/LyricRules.h"
#include "document/testing/TestMessageThread.h"
#include "document/testing/WrapperTestSupport.h"
#include "songtrack/AuditionVoiceSwitch.h"
#include "songtrack/PianoKeysAudioSource.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

using Clock = std::chrono::steady_clock;

// Pulls the source at a device's pace; notes when the first sample that is not zero came after `since`.
class PacedPuller
{
public:
    explicit PacedPuller(PianoKeysAudioSource& source) : source(source)
    {
        thread = std::thread([this] { Run(); });
    }
    ~PacedPuller()
    {
        running = false;
        thread.join();
    }
    // Message thread: from now on the first sounding sample is noted.
    void Arm()
    {
        heard = false;
        armed = true;
    }
    bool Heard() const { return heard.load(); }
    Clock::time_point HeardAt() const { return heardAt; }

private:
    void Run()
    {
        juce::AudioBuffer<float> buffer(2, kBlock);
        auto next = Clock::now();
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kBlock / kRate));
        while (running)
        {
            const auto blockStart = Clock::now();
            source.getNextAudioBlock(juce::AudioSourceChannelInfo(&buffer, 0, kBlock));
            if (armed && !heard)
                for (int i = 0; i < kBlock; ++i)
                    if (buffer.getSample(0, i) != 0.0f)
                    {
                        // A device plays the block from its start: sample i sounds i samples later.
                        heardAt = blockStart +
                                  std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(i / kRate));
                        armed = false;
                        heard = true;
                        break;
                    }
            next += period;
            std::this_thread::sleep_until(next);
        }
    }

    PianoKeysAudioSource& source;
    std::atomic<bool> running{true};
    std::atomic<bool> armed{false};
    std::atomic<bool> heard{false};
    Clock::time_point heardAt;
    std::thread thread;
};

void FirstSungSampleAfterAKeyPress(benchmark::State& state)
{
    for (auto _ : state)
    {
        TestMessageThread messages;
        DefaultVoiceFolders folders;
        BreadcrumbLog log;
        VoiceEvents events;
        HVSingerWrapper wrapper(log.pointer, juce::Identifier("SignerConfig"), nullptr, nullptr, nullptr, nullptr);
        wrapper.AddVoiceListener(&events);
        juce::MidiKeyboardState keys;
        PianoKeysAudioSource source(keys);
        source.prepareToPlay(kBlock, kRate);
        AuditionVoiceSwitch audition(wrapper, source);
        if (!wrapper.SetVoice(DefaultVoiceRecord()) || !messages.PumpUntil([&] { return events.finished; }, 120000) ||
            !wrapper.IsReady())
        {
            wrapper.RemoveVoiceListener(&events);
            state.SkipWithError("the default voice did not load");
            return;
        }
        PacedPuller puller(source);
        // The audition's worker sets up its singer first: one key sung and released before measuring.
        std::vector<double> latencies;
        for (int round = 0; round < 11; ++round)
        {
            const int key = 60 + round % 12;
            puller.Arm();
            const auto pressed = Clock::now();
            keys.noteOn(2, key, EncodeKeyParameter(false, 0));
            const bool sung = messages.PumpUntil([&] { return puller.Heard(); }, 60000);
            messages.PumpFor(300);
            keys.noteOff(2, key, 0.0f);
            messages.PumpFor(200);
            if (!sung)
            {
                wrapper.RemoveVoiceListener(&events);
                state.SkipWithError("a key was not sung");
                return;
            }
            if (round > 0)
                latencies.push_back(std::chrono::duration<double, std::milli>(puller.HeardAt() - pressed).count());
        }
        wrapper.RemoveVoiceListener(&events);
        std::sort(latencies.begin(), latencies.end());
        state.counters["median_ms"] = latencies[latencies.size() / 2];
        state.counters["worst_ms"] = latencies.back();
    }
}

} // namespace

BENCHMARK(FirstSungSampleAfterAKeyPress)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

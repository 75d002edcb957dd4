// Paced playback of the standalone program's audio graph, as a sound card would drive it: four audio
// tracks of eight events each, 48000 Hz, 512-sample blocks, 20 s, while the message thread calls the
// eight transport operations 1000 times. Reports the worst callback time, its 99th percentile and the
// callbacks longer than one block period (10.7 ms), all after the first second. Goal: none over one
// block period after the first second (Release build).
#include "CallbackStatistics.h"
#include "standalone/testing/TestAudioDevice.h"
#include "standalone/testing/TestWav.h"
#include "standalone/tracks/AudioController.h"
#include "standalone/tracks/ControllerAudioSource.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace
{

void PacedPlayback(benchmark::State& state)
{
    for (auto _ : state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        juce::AudioDeviceManager devices;
        auto controller = std::make_unique<AudioController>(devices, nullptr, nullptr, nullptr, nullptr, nullptr);
        const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("voxtrel-bench");
        folder.createDirectory();
        for (int t = 0; t < 4; ++t)
        {
            const auto wav = folder.getChildFile("track" + juce::String(t) + ".wav");
            WriteTestWav(wav, 48000.0, 2, 3 * 48000,
                         [t](int c, int f) { return 0.1f * std::sin(0.01f * static_cast<float>((t + 1) * f + c)); });
            TrackRecord record;
            record.type = TrackRecord::AudioTrack;
            controller->AddTrackToGraph(t, record);
            for (int e = 0; e < 8; ++e)
                controller->GetAudioTrackProcessor(t)->AddEvent(wav.getFullPathName(), Seconds{2.5 * e});
            controller->ConnectTrack(t, false);
        }

        AddTestDeviceType(devices, TestAudioDevice::Pacing::Paced);
        ControllerAudioSource source(controller.get());
        juce::AudioSourcePlayer player;
        player.setSource(&source);
        devices.addAudioCallback(&player);
        if (const auto error = OpenTestDevice(devices, 48000.0, 512); error.isNotEmpty())
        {
            state.SkipWithError(error.toRawUTF8());
            return;
        }
        controller->TransportPlay(true, false);
        juce::Random random(66);
        for (int i = 0; i < 1000; ++i)
        {
            switch (i % 8)
            {
            case 0:
                controller->TransportPlay(true, true);
                break;
            case 1:
                controller->TransportLoop((i / 8) % 2 == 0, true);
                break;
            case 2:
            {
                const double from = random.nextDouble() * 15.0;
                controller->SetLoopRange({Seconds{from}, Seconds{from + 0.5 + random.nextDouble() * 3.0}});
                break;
            }
            case 3:
                benchmark::DoNotOptimize(controller->GetLoopRange());
                break;
            case 4:
                controller->MovePosition(Seconds{0.1});
                break;
            case 5:
                controller->MoveToStartPosition();
                break;
            case 6:
                controller->SetPlayPosition(Seconds{random.nextDouble() * 20.0});
                break;
            default:
                benchmark::DoNotOptimize(controller->IsPlaying());
                break;
            }
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        }
        auto* device = dynamic_cast<TestAudioDevice*>(devices.getCurrentAudioDevice());
        devices.removeAudioCallback(&player);
        if (device != nullptr)
            device->stop();
        std::vector<double> durations = device != nullptr ? device->GetCallbackDurations() : std::vector<double>{};
        devices.closeAudioDevice();
        player.setSource(nullptr);
        controller.reset();

        const double period = 512.0 / 48000.0;
        const auto firstSecond = static_cast<size_t>(std::ceil(1.0 / period));
        ReportSteadyCallbacks(state, durations, firstSecond, period);
    }
}

} // namespace

BENCHMARK(PacedPlayback)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

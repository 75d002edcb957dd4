#pragma once
// The set-up the paced-playback benchmarks share: song tracks of the default voice in a controller,
// and the paced test device that drives it. Message thread.

#include "document/EventTrees.h"
#include "document/testing/TestMessageThread.h"
#include "document/testing/WrapperTestSupport.h"
#include "services/catalogue/VoiceCatalog.h"
#include "standalone/testing/TestAudioDevice.h"
#include "standalone/tracks/AudioController.h"
#include "standalone/tracks/ControllerAudioSource.h"

#include <benchmark/benchmark.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// Adds `count` song tracks at indices 0..count-1, waits until each has its voice, gives each `beats`
// quarter notes of さ, く, ら (track t a little higher than track t-1) and wires it to the output.
// "" when all of that worked, else what did not.
inline std::string AddSungTracks(AudioController& controller, TestMessageThread& messages, int count, int beats)
{
    const char* const lyrics[] = {"さ", "く", "ら"};
    for (int t = 0; t < count; ++t)
    {
        TrackRecord record;
        record.type = TrackRecord::SongTrack;
        std::unique_ptr<Singer> none;
        if (!controller.AddTrackToGraph(t, record, none, {}))
            return "a song track was not added";
        SingerProcessor& track = *controller.GetSingerProcessor(t);
        if (!messages.PumpUntil(
                [&track]
                {
                    const Singer* s = track.GetSinger();
                    return !track.IsStateDirty() && s->IsReady() && !s->IsVoiceHashCheckRunning();
                },
                120000))
            return "the default voice did not load";
        Singer& singer = *track.GetSinger();
        for (int beat = 0; beat < beats; ++beat)
            singer.GetScore().GetNoteTrack().AddEvent(CreateNoteTree(960 * beat, 960, lyrics[beat % 3],
                                                                     55 + 2 * t + (beat % 5), 0, 0, false, false, false,
                                                                     false),
                                                      nullptr);
        if (!singer.SetScoreToHVSinger() || !controller.ConnectTrack(t, false))
            return "a song was not sent to its track";
    }
    return {};
}

// Opens the paced test device at `sampleRate` and `blockSize` with `player` attached. The device, or
// null with `error` set.
inline TestAudioDevice* OpenPacedDevice(juce::AudioDeviceManager& devices, juce::AudioSourcePlayer& player,
                                        double sampleRate, int blockSize, std::string& error)
{
    devices.getAvailableDeviceTypes();
    AddTestDeviceType(devices, TestAudioDevice::Pacing::Paced);
    devices.addAudioCallback(&player);
    if (const auto opened = OpenTestDevice(devices, sampleRate, blockSize); opened.isNotEmpty())
    {
        error = opened.toStdString();
        return nullptr;
    }
    auto* device = dynamic_cast<TestAudioDevice*>(devices.getCurrentAudioDevice());
    if (device == nullptr)
        error = "the test device did not open";
    return device;
}

// A controller over the default voice as the build installs it, its song tracks, and the paced
// device that drives it between Open and Close.
struct PacedSongTracks
{
    // Adds `songTracks` sung tracks of `beats` notes each (AddSungTracks). "" or what went wrong.
    std::string AddTracks(int songTracks, int beats) { return AddSungTracks(*controller, messages, songTracks, beats); }
    // Opens the paced device with the controller's output attached. "" or what went wrong.
    std::string Open(double sampleRate, int blockSize)
    {
        source = std::make_unique<ControllerAudioSource>(controller.get());
        player.setSource(source.get());
        std::string error;
        device = OpenPacedDevice(devices, player, sampleRate, blockSize, error);
        return error;
    }
    // Stops the transport and the device, closes it and ends the controller; the callback durations
    // (seconds) the device measured.
    std::vector<double> Close()
    {
        controller->TransportPlay(false, false);
        devices.removeAudioCallback(&player);
        device->stop();
        std::vector<double> durations = device->GetCallbackDurations();
        devices.closeAudioDevice();
        device = nullptr;
        player.setSource(nullptr);
        source.reset();
        controller.reset();
        return durations;
    }

    TestMessageThread messages;
    DefaultVoiceFolders folders;
    VoiceCatalog catalog{InstalledVoicesFolder()};
    juce::AudioDeviceManager devices;
    std::unique_ptr<AudioController> controller =
        std::make_unique<AudioController>(devices, nullptr, nullptr, &catalog, nullptr, nullptr);
    std::unique_ptr<ControllerAudioSource> source;
    juce::AudioSourcePlayer player;
    TestAudioDevice* device = nullptr;
};

// A benchmark's own "--name=N" option (`prefix` is "--name="): the value it sets and the least it takes.
struct PacedOption
{
    const char* prefix;
    double* value;
    double least;
};

// Takes `options` out of the command line, hands every other argument to Google Benchmark and runs
// the benchmarks. The exit status.
inline int RunPacedBenchmarks(int argc, char** argv, std::initializer_list<PacedOption> options)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i)
    {
        const auto own = std::find_if(options.begin(), options.end(),
                                      [&](const PacedOption& option) {
                                          return std::strncmp(argv[i], option.prefix, std::strlen(option.prefix)) == 0;
                                      });
        if (own != options.end())
            *own->value = std::max(own->least, std::atof(argv[i] + std::strlen(own->prefix)));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

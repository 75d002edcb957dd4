#include "standalone/tracks/ControllerAudioSource.h"

#include "services/diagnostics/RealTimeThread.h"

void ControllerAudioSource::prepareToPlay(int samplesPerBlockExpected, double sampleRate)
{
    if (controller != nullptr)
        controller->PrepareToPlay(samplesPerBlockExpected, sampleRate);
}

void ControllerAudioSource::getNextAudioBlock(const juce::AudioSourceChannelInfo& info)
{
    // Every node of the graph runs inside this call: a crash-report call from any of them is only counted.
    const ScopedRealTimeThread realTime;
    if (info.buffer == nullptr)
        return;
    info.clearActiveBufferRegion();
    if (controller == nullptr || controller->GetGraph().isNonRealtime())
        return;
    controller->GetNextAudioBlock(info, true);
}

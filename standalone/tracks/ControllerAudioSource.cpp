#include "standalone/tracks/ControllerAudioSource.h"

void ControllerAudioSource::prepareToPlay(int samplesPerBlockExpected, double sampleRate)
{
    if (controller != nullptr)
        controller->PrepareToPlay(samplesPerBlockExpected, sampleRate);
}

void ControllerAudioSource::getNextAudioBlock(const juce::AudioSourceChannelInfo& info)
{
    if (info.buffer == nullptr)
        return;
    info.clearActiveBufferRegion();
    if (controller == nullptr || controller->GetGraph().isNonRealtime())
        return;
    controller->GetNextAudioBlock(info, true);
}

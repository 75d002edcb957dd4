/*
 * Writes a mono sine file, then adds a track, gives it the file as an event and connects it.
 */
#include "standalone/testing/SineAudioTrack.h"

#include "standalone/testing/TestWav.h"

bool AddSineAudioTrack(AudioController& controller, int index, const juce::File& wav, double sampleRate, int frames,
                       float amplitude, double frequency)
{
    if (!WriteTestWav(wav, sampleRate, 1, frames, SineSample(amplitude, frequency, sampleRate)))
        return false;
    TrackRecord record;
    record.type = TrackRecord::AudioTrack;
    // The order matters: the processor is looked up by the index just added, and && ends the chain
    // at the first failure.
    return controller.AddTrackToGraph(index, record) &&
           controller.GetAudioTrackProcessor(index)->AddEvent(wav.getFullPathName(), {}) &&
           controller.ConnectTrack(index, false);
}

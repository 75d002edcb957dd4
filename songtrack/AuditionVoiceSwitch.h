#pragma once
// Keeps a track's audition on the track's voice: back to the sine voice when a voice change begins
// (before the wrapper touches its voice), and singing the new voice once it has loaded. The owner of
// the audio source (the song-track processor) holds one; it takes the wrapper's onVoiceChangeBegin
// hook, calling what was there before, and gives it back when destroyed.
//
// Threads: message thread.

#include "document/HVSingerWrapper.h"
#include "editor/pianoroll/PianoKeysAudioSource.h"

#include <functional>

class AuditionVoiceSwitch : private HVSingerWrapper::VoiceListener
{
public:
    // Both must outlive the switch. A voice already loaded starts singing at once.
    AuditionVoiceSwitch(HVSingerWrapper& wrapper, PianoKeysAudioSource& source,
                        AuditionSinger::EngineFactory factory = CreateSingerEngine);
    ~AuditionVoiceSwitch() override;
    AuditionVoiceSwitch(const AuditionVoiceSwitch&) = delete;
    AuditionVoiceSwitch& operator=(const AuditionVoiceSwitch&) = delete;

private:
    void voiceChanged(const juce::ValueTree&, const juce::ValueTree&) override;
    void voiceCheckStarted() override {}
    void voiceCheckFinished(bool) override {}
    void emotionListChanged(const juce::ValueTree&) override {}
    void useTrackVoice();

    HVSingerWrapper& wrapper;
    PianoKeysAudioSource& source;
    AuditionSinger::EngineFactory factory;
    std::function<void()> previousVoiceChangeBegin;
};

#pragma once
// Keeps a track's audition on the track's voice: back to the sine voice when a voice change begins
// (before the wrapper touches its voice), and singing the new voice once it has loaded. The owner of
// the audio source (the song-track processor) holds one; it takes the wrapper's onVoiceChangeBegin
// hook, calling what was there before, and gives it back when destroyed. The lyric sung instead of
// the solfege syllable comes from the owner's settings through `initialLyric` (none: the syllable).
//
// Threads: message thread.

#include "document/HVSingerWrapper.h"
#include "songtrack/PianoKeysAudioSource.h"

#include <functional>
#include <string>

class AuditionVoiceSwitch : private HVSingerWrapper::VoiceListener
{
public:
    using LyricSource = std::function<std::string()>;

    // Both must outlive the switch. A voice already loaded starts singing at once.
    AuditionVoiceSwitch(HVSingerWrapper& wrapper, PianoKeysAudioSource& source,
                        AuditionSinger::EngineFactory factory = CreateSingerEngine, LyricSource initialLyric = {});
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
    LyricSource initialLyric;
    std::function<void()> previousVoiceChangeBegin;
};

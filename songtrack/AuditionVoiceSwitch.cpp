/*
 * Ties the audition source to the wrapper's voice events. The begin hook silences the singer,
 * while a voice change, like construction itself, describes the track afresh and offers a singer
 * built from it, or the sine voice alone when the description fails.
 */
#include "songtrack/AuditionVoiceSwitch.h"

AuditionVoiceSwitch::AuditionVoiceSwitch(HVSingerWrapper& wrapper, PianoKeysAudioSource& source,
                                         AuditionSinger::EngineFactory factory, LyricSource lyric)
    : wrapper(wrapper), source(source), factory(std::move(factory)), initialLyric(std::move(lyric)),
      previousVoiceChangeBegin(wrapper.onVoiceChangeBegin)
{
    wrapper.onVoiceChangeBegin = [this]
    {
        this->source.resetToSineWaveVoice();
        if (previousVoiceChangeBegin)
            previousVoiceChangeBegin();
    };
    wrapper.AddVoiceListener(this);
    useTrackVoice();
}

AuditionVoiceSwitch::~AuditionVoiceSwitch()
{
    wrapper.RemoveVoiceListener(this);
    // Puts back the hook saved at construction, so hooks stacked on one wrapper must be undone in
    // reverse order.
    wrapper.onVoiceChangeBegin = previousVoiceChangeBegin;
}

void AuditionVoiceSwitch::voiceChanged(const juce::ValueTree&, const juce::ValueTree&)
{
    useTrackVoice();
}

void AuditionVoiceSwitch::useTrackVoice()
{
    AuditionSinger::Setup setup;
    // The lyric is read here, on the message thread, never by the audition.
    if (AuditionSinger::DescribeTrack(wrapper, initialLyric ? initialLyric() : std::string(), setup))
        source.useSingerVoice(setup, factory);
    else
        source.resetToSineWaveVoice();
}

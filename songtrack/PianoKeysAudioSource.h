#pragma once
// The audition synthesiser of a song track: the notes played into a keyboard state (by the piano keys
// and the note layer) sound as a sine tone on MIDI channel 1, and sung on channel 2 once useSingerVoice has given it
// the track's voice. The song-track processor owns it and pulls its audio.
//
// Threads: construction, useSineWaveVoice, clearVoicesAndSounds and resetToSineWaveVoice on the
// message thread; prepareToPlay, releaseResources and getNextAudioBlock on the thread that pulls the
// source (the audio thread). The synthesiser's lock guards voice and sound changes; the keyboard
// state, which guards itself, is the link between the two sides.

#include "document/AuditionSinger.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

class PianoKeysAudioSource : public juce::AudioSource
{
public:
    // `keyboardState` is not owned and must outlive the source.
    explicit PianoKeysAudioSource(juce::MidiKeyboardState& keyboardState);

    // Pulling thread; releaseResources (which joins an audition's worker) only while no voice switch runs.
    void prepareToPlay(int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock(const juce::AudioSourceChannelInfo& region) override;

    // Message thread.
    void useSineWaveVoice();
    void clearVoicesAndSounds();
    void resetToSineWaveVoice();
    // The sine voice and a singer voice (channel 2) singing the track's voice in `setup` through an
    // engine of its own, set up on the audition's worker; it sings once that is done.
    void useSingerVoice(const AuditionSinger::Setup& setup, AuditionSinger::EngineFactory factory = CreateSingerEngine);

private:
    juce::MidiKeyboardState& keyboardState;
    juce::Synthesiser synthesiser;
    // Also held here so that its worker is joined outside the synthesiser's lock.
    std::shared_ptr<AuditionSinger> audition;
};

// Plays a sine tone on MIDI channel 1; a note of velocity 1.0 sustains until released and then
// fades by 0.99 a sample, any other velocity fades by 0.9999 a sample at once. Pulling thread.
class SineWaveVoice : public juce::SynthesiserVoice
{
public:
    bool canPlaySound(juce::SynthesiserSound*) override;
    void startNote(int key, float velocity, juce::SynthesiserSound*, int pitchWheel) override;
    void stopNote(float velocity, bool allowTailOff) override;
    void pitchWheelMoved(int) override {}
    void controllerMoved(int, int) override {}
    void renderNextBlock(juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

private:
    double angle = 0.0;
    double step = 0.0;      // 0: silent
    double tailLevel = 0.0; // 0: sustaining
    double level = 0.15;
    double tailFactor = 0.0;
};

struct SineWaveSound : juce::SynthesiserSound
{
    bool appliesToNote(int) override { return true; }
    bool appliesToChannel(int channel) override { return channel == 1; }
};

// Sends the note-on of a played key: "piano_key_sound_type" 1 is the sine tone on channel 1 at
// velocity `sineVelocity`, 2 the sung syllable on channel 2 with the key signature (minor, fifths) in
// the velocity; any other type sends nothing (and returns false). Message thread.
bool sendAuditionNoteOn(juce::MidiKeyboardState& keyboardState, int soundType, int key, float sineVelocity, bool minor,
                        int fifths);

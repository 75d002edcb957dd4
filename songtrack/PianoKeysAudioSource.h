#pragma once
// The audition synthesiser of a song track: the notes played into a keyboard state (by the piano keys
// and the note layer) sound as a sine tone on MIDI channel 1, and sung on channel 2 once useSingerVoice
// has given it the track's voice. The song-track processor owns it and pulls its audio.
//
// The keyboard state's events reach the audio thread through a fixed single-producer, single-consumer
// queue that this source fills as the state's listener, and the audio thread moves them into a MIDI
// buffer reserved once: it never takes the keyboard state's lock. The synthesiser's voices and sounds
// are set once, so the message thread never takes the synthesiser's lock either; a voice switch only
// offers the sung voice another audition (see SingerVoice).
//
// Threads: construction, destruction, useSineWaveVoice, clearVoicesAndSounds, resetToSineWaveVoice,
// useSingerVoice and collectRetired on the message thread, which is also the thread that plays notes
// into the keyboard state (the queue's one producer); prepareToPlay and releaseResources while no block
// is pulled; getNextAudioBlock, allNotesOff and discardKeyEvents on the thread that pulls the source
// (the audio thread).

#include "document/AuditionSinger.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class SingerVoice;

// The audition's synthesiser: one voice per channel, so a new key first stops the one its channel
// sounds, as voice stealing would, without the allocation JUCE's stealing makes on every steal.
class AuditionSynthesiser : public juce::Synthesiser
{
public:
    // Audio thread.
    void noteOn(int midiChannel, int midiNoteNumber, float velocity) override;
};

class PianoKeysAudioSource : public juce::AudioSource, private juce::MidiKeyboardState::Listener
{
public:
    // `keyboardState` is not owned and must outlive the source.
    explicit PianoKeysAudioSource(juce::MidiKeyboardState& keyboardState);
    ~PianoKeysAudioSource() override;

    // While no block is pulled.
    void prepareToPlay(int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    // Audio thread.
    void getNextAudioBlock(const juce::AudioSourceChannelInfo& region) override;
    // Audio thread: every sounding key stops at once and the key events not played yet are dropped
    // (the start of playback).
    void allNotesOff();
    // Audio thread: drops the key events not played yet (while the song plays).
    void discardKeyEvents();

    // Message thread: the sine tone only (the sung voice falls silent; a key held on it sings again once
    // useSingerVoice has given it an audition).
    void useSineWaveVoice();
    void clearVoicesAndSounds();
    void resetToSineWaveVoice();
    // Message thread: the sine voice and a singer voice (channel 2) singing the track's voice in
    // `setup` through an engine of its own, set up on the audition's worker; it sings once that is
    // done, and until then a key on channel 2 is silent.
    void useSingerVoice(const AuditionSinger::Setup& setup, AuditionSinger::EngineFactory factory = CreateSingerEngine);
    // Message thread: frees what the audio thread let go of since (the owner's timer calls it).
    void collectRetired();
    // Message thread: an audition was offered or let go of and is not freed yet (collectRetired has
    // work to come).
    bool hasVoicesToCollect() const;
    // Message thread: called after each voice offered to the audio thread (the owner's timer wakes
    // for what it will let go of).
    std::function<void()> onVoiceOffered;

    // The key events the queue holds between two blocks; more are dropped.
    static constexpr std::size_t kQueuedEvents = 256;

private:
    struct KeyEvent
    {
        std::array<std::uint8_t, 3> bytes{};
    };

    // The keyboard state's listener, on the thread that plays the note.
    void handleNoteOn(juce::MidiKeyboardState*, int channel, int key, float velocity) override;
    void handleNoteOff(juce::MidiKeyboardState*, int channel, int key, float velocity) override;
    void push(const juce::MidiMessage& message);

    juce::MidiKeyboardState& keyboardState;
    AuditionSynthesiser synthesiser;
    SingerVoice* singerVoice = nullptr; // owned by the synthesiser
    juce::MidiBuffer events;
    std::array<KeyEvent, kQueuedEvents> queue{};
    std::atomic<std::size_t> queueWritten{0};
    std::atomic<std::size_t> queueRead{0};
};

// Plays a sine tone on MIDI channel 1; a note of velocity 1.0 sustains until released and then
// fades by 0.99 a sample, any other velocity fades by 0.9999 a sample at once. Audio thread.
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

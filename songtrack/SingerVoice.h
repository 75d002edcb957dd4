#pragma once
// The sung audition: a key on MIDI channel 2 sung as one short note by the track's voice, through an
// AuditionSinger that prepares and synthesises each excerpt on its own worker. The voice stays in its
// synthesiser for good; a voice switch only hands it another AuditionSinger. The message thread offers
// one (or silence), the audio thread takes it up between two blocks and hands the one it let go of
// back, and the message thread frees that: the audio thread never frees, allocates, locks or waits.
// A key held while the switch runs is silent until the new audition is taken up, and then sings.
//
// Threads: construction, destruction, Offer, CollectRetired and Wake on the message thread (the
// destructor while no block is rendered); TakeOffer and every synthesiser override on the audio thread
// (the thread that pulls the synthesiser), setCurrentPlaybackSampleRate while no block is rendered.

#include "document/AuditionSinger.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <memory>

struct SingerSound : juce::SynthesiserSound
{
    bool appliesToNote(int) override { return true; }
    bool appliesToChannel(int channel) override { return channel == 2; }
};

class SingerVoice : public juce::SynthesiserVoice
{
public:
    SingerVoice() = default;
    ~SingerVoice() override;
    SingerVoice(const SingerVoice&) = delete;
    SingerVoice& operator=(const SingerVoice&) = delete;

    // Message thread: the audition that sings from the next block on (null: silence). An offer not
    // taken up yet is replaced (and freed here).
    void Offer(std::unique_ptr<AuditionSinger> next);
    // Message thread: frees the auditions the audio thread has let go of.
    void CollectRetired();
    // Message thread: an offer is not taken up yet or a retired audition not freed yet.
    bool HasVoicesToCollect() const;
    // Message thread: a key is on its way to the audition offered last.
    void Wake();
    // Audio thread, before a block: takes up an offered audition (a later block when the hand-back
    // slots are full).
    void TakeOffer();

    bool canPlaySound(juce::SynthesiserSound*) override;
    void setCurrentPlaybackSampleRate(double newRate) override;
    void startNote(int key, float velocity, juce::SynthesiserSound*, int pitchWheel) override;
    void stopNote(float velocity, bool allowTailOff) override;
    void pitchWheelMoved(int) override {}
    void controllerMoved(int, int) override {}
    void renderNextBlock(juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

private:
    static constexpr std::size_t kRetiredSlots = 8;

    // Audio thread.
    AuditionSinger* current = nullptr;
    int heldKey = -1;
    float heldVelocity = 0.0f;
    std::array<double, 256> scratch{};
    // Message thread -> audio thread: null when nothing is offered, Silence() for no audition.
    std::atomic<AuditionSinger*> offered{nullptr};
    // Audio thread -> message thread: auditions let go of, each slot null or one to free.
    std::array<std::atomic<AuditionSinger*>, kRetiredSlots> retired{};
    // Message thread: the audition offered last (null for silence), kept alive until a later offer.
    AuditionSinger* latest = nullptr;
};

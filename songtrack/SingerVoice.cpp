/*
 * Passes auditions between two threads by swapping atomic pointers, so each one has a single owner
 * at any time. An offer waits in one slot until a block takes it up, and the audition it displaces
 * goes into a retired slot for the message thread to free. The held key is remembered apart from
 * the audition, which lets a note carry over to the next one.
 */
#include "songtrack/SingerVoice.h"

#include <algorithm>

namespace
{

// Stands for an offer of silence; never dereferenced.
char silenceTag;

AuditionSinger* Silence()
{
    // Null already means that nothing is offered, so silence needs an address of its own.
    return reinterpret_cast<AuditionSinger*>(&silenceTag);
}

void Free(AuditionSinger* audition)
{
    if (audition != nullptr && audition != Silence())
        delete audition;
}

} // namespace

SingerVoice::~SingerVoice()
{
    Free(offered.exchange(nullptr));
    CollectRetired();
    Free(current);
}

void SingerVoice::Offer(std::unique_ptr<AuditionSinger> next)
{
    CollectRetired();
    latest = next.get();
    AuditionSinger* const previous = offered.exchange(next ? next.release() : Silence(), std::memory_order_acq_rel);
    // Never taken up: the audio thread has not seen it.
    Free(previous);
}

void SingerVoice::CollectRetired()
{
    for (auto& slot : retired)
        Free(slot.exchange(nullptr, std::memory_order_acq_rel));
}

bool SingerVoice::HasVoicesToCollect() const
{
    if (offered.load(std::memory_order_acquire) != nullptr)
        return true;
    for (const auto& slot : retired)
        if (slot.load(std::memory_order_acquire) != nullptr)
            return true;
    return false;
}

void SingerVoice::Wake()
{
    // Still alive here: only a later Offer, on this same thread, can lead to its being replaced or
    // retired.
    if (latest != nullptr)
        latest->Wake();
}

void SingerVoice::TakeOffer()
{
    if (offered.load(std::memory_order_acquire) == nullptr)
        return;
    // A free slot is found before the offer is taken. With all eight full the offer stays for a
    // later block, as the displaced audition would have nowhere to go.
    std::atomic<AuditionSinger*>* slot = nullptr;
    if (current != nullptr)
    {
        for (auto& candidate : retired)
            if (candidate.load(std::memory_order_acquire) == nullptr)
            {
                slot = &candidate;
                break;
            }
        if (slot == nullptr)
            return;
    }
    // Exchanged rather than reusing the pointer loaded above, since the message thread may have
    // replaced and freed that one meanwhile.
    AuditionSinger* const next = offered.exchange(nullptr, std::memory_order_acq_rel);
    if (next == nullptr)
        return;
    if (current != nullptr)
    {
        // Stopped before it is stored: from then on the message thread may delete it.
        current->Stop();
        slot->store(current, std::memory_order_release);
    }
    current = next == Silence() ? nullptr : next;
    // A key held through the switch sings on the new audition.
    if (current != nullptr && heldKey >= 0)
        current->Start(heldKey, heldVelocity, getSampleRate());
}

bool SingerVoice::canPlaySound(juce::SynthesiserSound* sound)
{
    return dynamic_cast<SingerSound*>(sound) != nullptr;
}

void SingerVoice::setCurrentPlaybackSampleRate(double newRate)
{
    juce::SynthesiserVoice::setCurrentPlaybackSampleRate(newRate);
    // Start was given the old rate, so its excerpt cannot go on at the new one.
    if (current != nullptr)
        current->Stop();
}

void SingerVoice::startNote(int key, float velocity, juce::SynthesiserSound*, int)
{
    // Remembered even without an audition, so that TakeOffer can start the key later.
    heldKey = key;
    heldVelocity = velocity;
    if (current != nullptr)
        current->Start(key, velocity, getSampleRate());
}

void SingerVoice::stopNote(float, bool)
{
    // No tail: the excerpt ends with the key.
    heldKey = -1;
    if (current != nullptr)
        current->Stop();
    clearCurrentNote();
}

void SingerVoice::renderNextBlock(juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (!isVoiceActive() || current == nullptr)
        return;
    for (int done = 0; done < numSamples;)
    {
        // Reads through the fixed scratch buffer: a block of 600 samples asks for 256, 256 and 88.
        const int wanted = std::min(numSamples - done, static_cast<int>(scratch.size()));
        const int count = current->Read(scratch.data(), wanted);
        for (int i = 0; i < count; ++i)
        {
            const float value =
                juce::jlimit(-1.0f, 1.0f, static_cast<float>(scratch[static_cast<std::size_t>(i)] / 32768.0));
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                buffer.addSample(channel, startSample + done + i, value);
        }
        // The rest of the block is silent: the source cleared it before rendering.
        if (count < wanted)
            break;
        done += count;
    }
}

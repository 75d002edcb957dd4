/*
 * Turns keyboard-state notes into audio in two stages. The listener callbacks copy each three-byte
 * message into a ring of slots, and the next pulled block moves the waiting ones into a MIDI
 * buffer that the synthesiser renders. Voice changes travel separately, as offers to the singer
 * voice that are taken up at the start of a block.
 */
#include "songtrack/PianoKeysAudioSource.h"

#include "document/LyricRules.h"
#include "songtrack/SingerVoice.h"

#include <algorithm>
#include <cmath>

void AuditionSynthesiser::noteOn(int midiChannel, int midiNoteNumber, float velocity)
{
    allNotesOff(midiChannel, false);
    juce::Synthesiser::noteOn(midiChannel, midiNoteNumber, velocity);
}

PianoKeysAudioSource::PianoKeysAudioSource(juce::MidiKeyboardState& keyboardState) : keyboardState(keyboardState)
{
    // Each queued event takes a few bytes of the buffer (time, size, data): room for a full queue.
    events.ensureSize(kQueuedEvents * 16);
    synthesiser.addVoice(new SineWaveVoice());
    synthesiser.addSound(new SineWaveSound());
    singerVoice = new SingerVoice();
    synthesiser.addVoice(singerVoice);
    synthesiser.addSound(new SingerSound());
    // Registered last, so the queue and the singer voice exist before the first callback can use
    // them.
    keyboardState.addListener(this);
}

PianoKeysAudioSource::~PianoKeysAudioSource()
{
    keyboardState.removeListener(this);
}

void PianoKeysAudioSource::prepareToPlay(int, double sampleRate)
{
    synthesiser.setCurrentPlaybackSampleRate(sampleRate);
}

void PianoKeysAudioSource::releaseResources()
{
    synthesiser.allNotesOff(0, false);
}

void PianoKeysAudioSource::handleNoteOn(juce::MidiKeyboardState*, int channel, int key, float velocity)
{
    // The velocity goes through MIDI's seven bits, as it always reached the voices.
    push(juce::MidiMessage::noteOn(channel, key, velocity));
    if (channel == 2)
        singerVoice->Wake();
}

void PianoKeysAudioSource::handleNoteOff(juce::MidiKeyboardState*, int channel, int key, float velocity)
{
    push(juce::MidiMessage::noteOff(channel, key, velocity));
}

void PianoKeysAudioSource::push(const juce::MidiMessage& message)
{
    const std::size_t written = queueWritten.load(std::memory_order_relaxed);
    // Both counters only grow, and their difference is the number of events waiting. With 300
    // written and 44 read, 256 wait and the new event is dropped; with 45 read, it goes into slot
    // 300 % 256 = 44.
    if (written - queueRead.load(std::memory_order_acquire) >= kQueuedEvents || message.getRawDataSize() != 3)
        return;
    auto& slot = queue[written % kQueuedEvents];
    std::copy_n(message.getRawData(), 3, slot.bytes.begin());
    // The release store publishes the bytes: a block that sees the new count also sees the slot
    // filled.
    queueWritten.store(written + 1, std::memory_order_release);
}

void PianoKeysAudioSource::getNextAudioBlock(const juce::AudioSourceChannelInfo& region)
{
    region.clearActiveBufferRegion();
    // Taken up before the events are handled, so a key in this block already starts on the new
    // audition.
    singerVoice->TakeOffer();
    events.clear();
    const std::size_t written = queueWritten.load(std::memory_order_acquire);
    std::size_t read = queueRead.load(std::memory_order_relaxed);
    for (; read != written; ++read)
        events.addEvent(queue[read % kQueuedEvents].bytes.data(), 3, region.startSample);
    // Hands the slots back for writing only after their bytes were copied out. The events all sit
    // at the block's first sample, in the order they were played.
    queueRead.store(read, std::memory_order_release);
    synthesiser.renderNextBlock(*region.buffer, events, region.startSample, region.numSamples);
}

void PianoKeysAudioSource::allNotesOff()
{
    // Channel 0 in the call below means every channel, and false cuts the notes without a tail.
    discardKeyEvents();
    synthesiser.allNotesOff(0, false);
}

void PianoKeysAudioSource::discardKeyEvents()
{
    // Moves the reader's counter, which getNextAudioBlock also writes, so it must stay on the
    // pulling thread.
    queueRead.store(queueWritten.load(std::memory_order_acquire), std::memory_order_release);
}

void PianoKeysAudioSource::useSineWaveVoice()
{
    singerVoice->Offer(nullptr);
    if (onVoiceOffered)
        onVoiceOffered();
}

void PianoKeysAudioSource::clearVoicesAndSounds()
{
    useSineWaveVoice();
}

void PianoKeysAudioSource::useSingerVoice(const AuditionSinger::Setup& setup, AuditionSinger::EngineFactory factory)
{
    singerVoice->Offer(std::make_unique<AuditionSinger>(setup, std::move(factory)));
    if (onVoiceOffered)
        onVoiceOffered();
}

void PianoKeysAudioSource::resetToSineWaveVoice()
{
    useSineWaveVoice();
}

void PianoKeysAudioSource::collectRetired()
{
    singerVoice->CollectRetired();
}

bool PianoKeysAudioSource::hasVoicesToCollect() const
{
    return singerVoice->HasVoicesToCollect();
}

bool SineWaveVoice::canPlaySound(juce::SynthesiserSound* sound)
{
    return dynamic_cast<SineWaveSound*>(sound) != nullptr;
}

void SineWaveVoice::startNote(int key, float velocity, juce::SynthesiserSound*, int)
{
    angle = 0.0;
    tailLevel = 0.0;
    tailFactor = 0.99;
    // Radians per sample, from equal temperament with key 69 at 440 Hz: at 44100 Hz that key steps
    // about 0.0627, and key 81 twice as much.
    step = juce::MathConstants<double>::twoPi * 440.0 * std::pow(2.0, (key - 69) / 12.0) / getSampleRate();
    // The exact comparison works because the velocity arrives in steps of 1/127: a played 0.999
    // rounds to 127 and comes back as 1.0, so it sustains too.
    if (velocity != 1.0f)
    {
        tailLevel = 1.0;
        tailFactor = 0.9999;
    }
}

void SineWaveVoice::stopNote(float, bool allowTailOff)
{
    if (allowTailOff)
    {
        // A note already fading keeps its level and its slower factor. The voice stays active
        // here, and rendering clears the note once the tail has run out.
        if (tailLevel == 0.0)
            tailLevel = 1.0;
        return;
    }
    clearCurrentNote();
    step = 0.0;
}

void SineWaveVoice::renderNextBlock(juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    for (int i = startSample; i < startSample + numSamples && step != 0.0; ++i)
    {
        double value = std::sin(angle) * level;
        if (tailLevel > 0.0)
            value *= tailLevel;
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.addSample(channel, i, static_cast<float>(value));
        angle += step;
        if (tailLevel > 0.0)
        {
            tailLevel *= tailFactor;
            // From 1.0, a factor of 0.99 gets here after 528 samples, and 0.9999 after roughly
            // 53000, over a second at 44100 Hz.
            if (tailLevel <= 0.005)
            {
                clearCurrentNote();
                step = 0.0;
            }
        }
    }
}

bool sendAuditionNoteOn(juce::MidiKeyboardState& keyboardState, int soundType, int key, float sineVelocity, bool minor,
                        int fifths)
{
    // Only the two channels the synthesiser answers; JUCE asserts on others and wraps 0 and 17.
    if (soundType == 1)
        keyboardState.noteOn(1, key, sineVelocity);
    else if (soundType == 2)
        keyboardState.noteOn(2, key, EncodeKeyParameter(minor, fifths));
    else
        return false;
    return true;
}

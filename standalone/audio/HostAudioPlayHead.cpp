/*
 * Guards the transport of the standalone program: every method takes the one lock, so position,
 * loop range, rate and flags are read and changed as a whole. Once the audio thread has rendered a
 * block from what getPosition reports, AdvanceBlock moves the position on for the next one. Times
 * in seconds are converted at the current rate on the way in and out, so a rate change has to
 * rescale the stored sample counts.
 */
#include "standalone/audio/HostAudioPlayHead.h"

juce::Optional<juce::AudioPlayHead::PositionInfo> HostAudioPlayHead::getPosition() const
{
    const juce::ScopedLock sl(lock);
    PositionInfo info;
    info.setTimeInSamples(position.value);
    info.setTimeInSeconds(ToSeconds(position).value);
    // The processors use only the sample position and the playing flag.
    info.setBpm(120.0);
    info.setIsPlaying(playing);
    info.setIsLooping(looping);
    return info;
}

void HostAudioPlayHead::transportPlay(bool shouldStartPlaying)
{
    const juce::ScopedLock sl(lock);
    playing = shouldStartPlaying;
}

double HostAudioPlayHead::getSampleRate() const
{
    const juce::ScopedLock sl(lock);
    return sampleRate;
}

void HostAudioPlayHead::setSampleRate(double rate)
{
    // Written as a negated comparison so that NaN is refused along with 0 and negative rates.
    if (!(rate > 0.0))
        return;
    const juce::ScopedLock sl(lock);
    // The ratio needs the old rate, so it is taken before sampleRate is overwritten. From 48000 to
    // 44100, position 1000 becomes 918.75 and is cut to 918, the same moment to within one sample.
    const double ratio = rate / sampleRate;
    sampleRate = rate;
    const auto scaled = [ratio](Samples s)
    { return *ClampToSamples(std::trunc(static_cast<double>(s.value) * ratio)); };
    loopStart = scaled(loopStart);
    loopEnd = scaled(loopEnd);
    if (loopEnd < loopStart)
        loopStart = loopEnd;
    position = scaled(position);
}

Samples HostAudioPlayHead::GetPosition() const
{
    const juce::ScopedLock sl(lock);
    return position;
}

void HostAudioPlayHead::SetPosition(Samples newPosition)
{
    const juce::ScopedLock sl(lock);
    // Adding zero changes no value in range; it only brings the position within the +-2^62 limit
    // that later sums rely on.
    position = AddSamples(newPosition, {});
}

Seconds HostAudioPlayHead::GetPositionSeconds() const
{
    const juce::ScopedLock sl(lock);
    return ToSeconds(position);
}

void HostAudioPlayHead::Advance(Samples samples)
{
    const juce::ScopedLock sl(lock);
    position = AddSamples(position, samples);
}

Samples HostAudioPlayHead::GetLoopStart() const
{
    const juce::ScopedLock sl(lock);
    return loopStart;
}

Samples HostAudioPlayHead::GetLoopEnd() const
{
    const juce::ScopedLock sl(lock);
    return loopEnd;
}

LoopRange HostAudioPlayHead::GetLoopRange() const
{
    const juce::ScopedLock sl(lock);
    const auto start = ToSeconds(loopStart);
    return {start, std::max(ToSeconds(loopEnd), start)};
}

void HostAudioPlayHead::SetLoopRange(LoopRange range)
{
    const juce::ScopedLock sl(lock);
    const auto start = SecondsToSamples(range.start, sampleRate);
    const auto end = SecondsToSamples(range.end, sampleRate);
    // Both bounds are converted before either is stored, so one bad bound cannot leave half a new
    // range behind.
    if (!start || !end)
        return;
    loopStart = *start;
    if (loopEnd < loopStart)
        loopEnd = loopStart;
    loopEnd = *end;
    // For a range from 10 s to 4 s at 48000, loopStart is 480000 and loopEnd 192000 here, so the
    // start drops to 192000 and the range is empty, which AdvanceBlock never wraps.
    if (loopEnd < loopStart)
        loopStart = loopEnd;
}

void HostAudioPlayHead::JumpToLoopStart()
{
    const juce::ScopedLock sl(lock);
    position = loopStart;
}

bool HostAudioPlayHead::IsAtOrPastLoopEnd() const
{
    const juce::ScopedLock sl(lock);
    // Compares positions only; the looping flag and an empty range play no part, so a fresh play
    // head with everything at 0 gives true.
    return position >= loopEnd;
}

bool HostAudioPlayHead::isPlaying() const
{
    const juce::ScopedLock sl(lock);
    return playing;
}

bool HostAudioPlayHead::isLooping() const
{
    const juce::ScopedLock sl(lock);
    return looping;
}

void HostAudioPlayHead::setLooping(bool shouldLoop)
{
    const juce::ScopedLock sl(lock);
    looping = shouldLoop;
}

// Blocks are not split at the loop end. With a loop from 0 to 1000 and blocks of 512, the position
// runs 0, 512, 1024 and only then returns to 0, so the block at 1024 is still rendered. Test and
// move share one hold of the lock, so no seek or range change can fall between them.
std::optional<Seconds> HostAudioPlayHead::AdvanceBlock(Samples blockLength)
{
    const juce::ScopedLock sl(lock);
    if (!playing)
        return std::nullopt;
    // An empty range never wraps: it would repeat one block for ever.
    if (looping && loopEnd > loopStart && position >= loopEnd)
        position = loopStart;
    else
        position = AddSamples(position, blockLength);
    return ToSeconds(position);
}

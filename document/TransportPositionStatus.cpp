#include "document/TransportPositionStatus.h"

#include <cmath>
#include <limits>

TransportPositionStatus::TransportPositionStatus()
{
    record_.position.setTimeSignature(juce::AudioPlayHead::TimeSignature{4, 4});
    record_.position.setBpm(120.0);
    record_.position.setTimeInSeconds(0.0);
    record_.position.setTimeInSamples(0);
    record_.position.setPpqPosition(0.0);
}

bool TransportPositionStatus::Update(const juce::AudioPlayHead::PositionInfo& position)
{
    const juce::ScopedLock lock(lock_);
    record_.position = position;
    const std::int64_t state = position.getIsPlaying() ? kPlaying : kStopped;
    if (record_.playingState == kNotTracked || record_.playingState == state)
        return false;
    record_.playingState = state;
    return true;
}

void TransportPositionStatus::SetSampleRate(double sampleRate)
{
    const juce::ScopedLock lock(lock_);
    record_.sampleRate = sampleRate;
    if (const auto seconds = record_.position.getTimeInSeconds())
    {
        const double samples = *seconds * sampleRate;
        // A sample count out of the 64-bit range (or NaN) cannot be stored: keep the old one.
        if (std::isfinite(samples) && std::abs(samples) < 9.2e18)
            record_.position.setTimeInSamples(static_cast<std::int64_t>(samples));
    }
}

void TransportPositionStatus::Advance(std::int64_t samples)
{
    const juce::ScopedLock lock(lock_);
    if (const auto time = record_.position.getTimeInSamples())
    {
        const std::int64_t advanced = *time + samples;
        record_.position.setTimeInSamples(advanced);
        if (record_.sampleRate > 0.0)
            record_.position.setTimeInSeconds(static_cast<double>(advanced) / record_.sampleRate);
    }
}

void TransportPositionStatus::SetPlayingState(std::int64_t state)
{
    const juce::ScopedLock lock(lock_);
    record_.playingState = state;
}

TransportPositionStatus::Snapshot TransportPositionStatus::GetSnapshot() const
{
    const juce::ScopedLock lock(lock_);
    return record_;
}

/*
 * Keeps one record of the transport under a single lock, which every method but the constructor
 * holds for its whole body. Update replaces the position with the host's, while SetSampleRate and
 * Advance adjust the stored one in place: the first derives samples from seconds, the second
 * seconds from samples. GetSnapshot copies the record out, so a reader never sees half of a
 * change.
 */
#include "document/TransportPositionStatus.h"

#include "document/RealtimeProbe.h"

#include <cmath>
#include <limits>

namespace
{

// The record's lock, noting a wait when another thread holds it (it holds it for one copy).
class ProbedLock
{
public:
    explicit ProbedLock(const juce::CriticalSection& lock) : lock_(lock)
    {
        // Either branch leaves the lock entered exactly once, which the destructor's single exit
        // relies on.
        if (!lock_.tryEnter())
        {
            realtime_probe::Note(realtime_probe::Event::LockWait);
            lock_.enter();
        }
    }
    ~ProbedLock() { lock_.exit(); }
    ProbedLock(const ProbedLock&) = delete;
    ProbedLock& operator=(const ProbedLock&) = delete;

private:
    const juce::CriticalSection& lock_;
};

} // namespace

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
    const ProbedLock lock(lock_);
    record_.position = position;
    const std::int64_t state = position.getIsPlaying() ? kPlaying : kStopped;
    // The position is stored even when the state is not tracked. From stopped, the first playing
    // position returns true and the following ones false.
    if (record_.playingState == kNotTracked || record_.playingState == state)
        return false;
    record_.playingState = state;
    return true;
}

void TransportPositionStatus::SetSampleRate(double sampleRate)
{
    const ProbedLock lock(lock_);
    record_.sampleRate = sampleRate;
    if (const auto seconds = record_.position.getTimeInSeconds())
    {
        // For example, 2.5 s at 44100 Hz gives 110250 samples; a fraction of a sample is cut off.
        const double samples = *seconds * sampleRate;
        // A sample count out of the 64-bit range (or NaN) cannot be stored: keep the old one.
        if (std::isfinite(samples) && std::abs(samples) < 9.2e18)
            record_.position.setTimeInSamples(static_cast<std::int64_t>(samples));
    }
}

void TransportPositionStatus::Advance(std::int64_t samples)
{
    const ProbedLock lock(lock_);
    if (const auto time = record_.position.getTimeInSamples())
    {
        const std::int64_t advanced = *time + samples;
        record_.position.setTimeInSamples(advanced);
        // Without a positive rate the seconds keep their old value. At 48000 Hz, advancing from 0
        // by 480 samples gives 0.01 s.
        if (record_.sampleRate > 0.0)
            record_.position.setTimeInSeconds(static_cast<double>(advanced) / record_.sampleRate);
    }
}

void TransportPositionStatus::SetPlayingState(std::int64_t state)
{
    const ProbedLock lock(lock_);
    record_.playingState = state;
}

TransportPositionStatus::Snapshot TransportPositionStatus::GetSnapshot() const
{
    const ProbedLock lock(lock_);
    return record_;
}

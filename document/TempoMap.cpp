/*
 * Converts between clocks and seconds with three parallel lists that hold the tempo, start clock
 * and start second of each event. Rebuild fills them in one pass, adding up the time of each span,
 * and a conversion finds the entry in force by binary search and goes on from its start at its
 * tempo. Events must arrive in ascending clock order, because nothing here sorts them and the
 * search relies on it. With empty lists the conversions run at 120 BPM from 0.
 */
#include "document/TempoMap.h"

#include "document/SongTreeIds.h"

namespace
{
constexpr double kSecondsPerClockAtOneBpm = 0.0625; // 60 / 960
constexpr double kDefaultTempo = 120.0;
} // namespace

// Copies plain numbers out of the tree, so the result can be passed to Rebuild on another thread
// without touching the tree there.
std::vector<TempoMap::Event> TempoMap::ReadEvents(const juce::ValueTree& tempoEvents)
{
    std::vector<Event> events;
    events.reserve(static_cast<size_t>(tempoEvents.getNumChildren()));
    for (const auto& event : tempoEvents)
        events.push_back({static_cast<int>(event.getProperty(SongTreeIds::Clock)),
                          static_cast<double>(event.getProperty(SongTreeIds::Tempo))});
    return events;
}

void TempoMap::Rebuild(const juce::ValueTree& tempoEvents)
{
    Rebuild(ReadEvents(tempoEvents));
}

void TempoMap::Rebuild(const std::vector<Event>& events)
{
    // Held until all three lists are filled, so no other thread sees them with different lengths.
    const juce::ScopedLock lock(lock_);
    tempos_.clear();
    clocks_.clear();
    seconds_.clear();
    if (events.empty())
        return;
    tempos_.reserve(events.size());
    clocks_.reserve(events.size());
    seconds_.reserve(events.size());
    // Time before the first event counts at the default tempo.
    double seconds = events.front().clock * kSecondsPerClockAtOneBpm / kDefaultTempo;
    for (size_t i = 0; i < events.size(); ++i)
    {
        if (i > 0)
        {
            const double previousTempo = events[i - 1].tempo;
            // A tempo of 0 adds no time, so the next event starts at the same second; dividing by
            // it would give infinity or NaN.
            if (previousTempo != 0.0)
                seconds += (static_cast<double>(events[i].clock) - events[i - 1].clock) * kSecondsPerClockAtOneBpm /
                           previousTempo;
        }
        // Events (0, 120) and (960, 60) store the start seconds 0 and 960 * 0.0625 / 120 = 0.5.
        tempos_.push_back(events[i].tempo);
        clocks_.push_back(events[i].clock);
        seconds_.push_back(seconds);
    }
}

void TempoMap::Clear()
{
    const juce::ScopedLock lock(lock_);
    tempos_.clear();
    clocks_.clear();
    seconds_.clear();
}

bool TempoMap::IsEmpty() const
{
    const juce::ScopedLock lock(lock_);
    return tempos_.empty();
}

int TempoMap::GetNumEntries() const
{
    const juce::ScopedLock lock(lock_);
    return static_cast<int>(tempos_.size());
}

// Takes no lock, like ClockAt and SecondsAt: the caller must hold it. A negative index gives the
// last entry too, not the first.
double TempoMap::TempoAt(int index) const
{
    if (tempos_.empty())
        return kDefaultTempo;
    return tempos_[index >= 0 && index < static_cast<int>(tempos_.size()) ? static_cast<size_t>(index)
                                                                          : tempos_.size() - 1];
}

double TempoMap::ClockAt(int index) const
{
    if (clocks_.empty())
        return 0.0;
    return clocks_[index >= 0 && index < static_cast<int>(clocks_.size()) ? static_cast<size_t>(index)
                                                                          : clocks_.size() - 1];
}

double TempoMap::SecondsAt(int index) const
{
    if (seconds_.empty())
        return 0.0;
    return seconds_[index >= 0 && index < static_cast<int>(seconds_.size()) ? static_cast<size_t>(index)
                                                                            : seconds_.size() - 1];
}

double TempoMap::GetTempo(int index) const
{
    const juce::ScopedLock lock(lock_);
    return TempoAt(index);
}

Clock TempoMap::GetClock(int index) const
{
    const juce::ScopedLock lock(lock_);
    return Clock{static_cast<int>(ClockAt(index))};
}

Seconds TempoMap::GetSeconds(int index) const
{
    const juce::ScopedLock lock(lock_);
    return Seconds{SecondsAt(index)};
}

template <typename Key>
int TempoMap::Search(const std::vector<Key>& keys, Key x) const
{
    int lo = 0;
    int hi = static_cast<int>(keys.size());
    // Entries from hi on are above x, and lo is not above x unless it is still 0. For keys 0, 960,
    // 1920 and x = 1000, lo moves to 1, hi to 2, and the answer is 1.
    while (lo + 1 < hi)
    {
        const int mid = lo + (hi - lo) / 2;
        const Key key = keys[static_cast<size_t>(mid)];
        if (x < key)
            hi = mid;
        else if (x == key)
            return mid;
        else
            lo = mid;
    }
    return lo;
}

Seconds TempoMap::ClockToSeconds(Clock clock) const
{
    if (clock.value <= 0)
        return Seconds{0.0};
    const juce::ScopedLock lock(lock_);
    // Before the first entry the time runs at the default tempo, as the first entry's start assumes
    // (extrapolating the first entry's tempo backwards would make seconds run backwards).
    if (!clocks_.empty() && clock.value < clocks_.front())
        return Seconds{clock.value * kSecondsPerClockAtOneBpm / kDefaultTempo};
    // On an empty map the search gives 0 and the lookups give 120 BPM, clock 0 and 0 s, so clock
    // 960 becomes 0.5 s.
    const int k = Search(clocks_, clock.value);
    const double tempo = TempoAt(k);
    const double span = tempo != 0.0 ? (clock.value - ClockAt(k)) * kSecondsPerClockAtOneBpm / tempo : 0.0;
    return Seconds{SecondsAt(k) + span};
}

Clock TempoMap::SecondsToClock(Seconds seconds) const
{
    if (!(seconds.value > 0.0)) // also NaN
        return Clock{0};
    const juce::ScopedLock lock(lock_);
    // The factor 16 is 1 / 0.0625: at 120 BPM a second holds 120 * 16 = 1920 clocks.
    if (!seconds_.empty() && seconds.value < seconds_.front())
        return Clock{ClampToClockRange(std::round(seconds.value * kDefaultTempo * 16.0))};
    const int k = Search(seconds_, seconds.value);
    // With entries (0, 120) and (960, 60), 1.5 s lies 1 s past the second entry's start at 0.5 s:
    // 1 * 60 * 16 = 960 clocks, added to 960 gives 1920.
    double clocks = std::round((seconds.value - SecondsAt(k)) * TempoAt(k) * 16.0);
    if (std::isnan(clocks)) // an infinite time at a tempo of 0
        clocks = 0.0;
    return Clock{ClampToClockRange(ClockAt(k) + clocks)};
}

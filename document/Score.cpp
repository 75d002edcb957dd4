/*
 * Moves a whole song between a "Song" tree and the typed tracks of a Score. Loading sorts each
 * container by clock and offers its events one at a time to AddEvent of the matching track. Saving
 * works on copies and merges key, dynamics and note events into one clock-ordered "Score"
 * container. Both go through the track pointers chosen at construction, so a load into a shared
 * track shows in the other documents that share it.
 */
#include "document/Score.h"

#include "document/SongTreeIds.h"

#include <algorithm>

namespace ids = SongTreeIds;

namespace
{
struct ClockOrder
{
    int compareElements(const juce::ValueTree& a, const juce::ValueTree& b) const
    {
        const int ca = EventTrack::ClockOf(a);
        const int cb = EventTrack::ClockOf(b);
        return ca < cb ? -1 : (ca > cb ? 1 : 0);
    }
};

// A ValueTree is a handle, so the caller's node itself is reordered, without undo. The last sort
// argument keeps events of equal clock in their present order.
void SortByClock(juce::ValueTree container)
{
    if (container.getNumChildren() > 1)
    {
        ClockOrder order;
        container.sort(order, nullptr, true);
    }
}

void Load(EventTrack& track, const juce::ValueTree& container, juce::UndoManager* undo)
{
    track.Clear(undo);
    for (const auto& event : container)
        track.AddEvent(event, undo);
}
} // namespace

// The pointers are declared before the own tracks and so are set before those are constructed.
// Taking their addresses is fine at that point; calling one would not be.
Score::Score(TempoTrack* sharedTempo, TimeSignatureTrack* sharedTimeSignature, KeyTrack* sharedKey)
    : tempoTrack_(sharedTempo != nullptr ? sharedTempo : &ownTempoTrack_),
      timeSignatureTrack_(sharedTimeSignature != nullptr ? sharedTimeSignature : &ownTimeSignatureTrack_),
      keyTrack_(sharedKey != nullptr ? sharedKey : &ownKeyTrack_)
{
}

Score::~Score() = default;

// Looks just at the last child of each track, so it relies on events standing in clock order. A
// last note at 1920 lasting 480 gives 2400, unless a mark stands later.
int Score::GetEndClock() const
{
    std::int64_t end = -1;
    for (const EventTrack* track :
         {static_cast<const EventTrack*>(tempoTrack_), static_cast<const EventTrack*>(timeSignatureTrack_),
          static_cast<const EventTrack*>(keyTrack_), static_cast<const EventTrack*>(&dynamicsTrack_)})
    {
        const int count = track->GetNumEvents();
        if (count > 0)
            end = std::max<std::int64_t>(end, EventTrack::ClockOf(track->GetTree().getChild(count - 1)));
    }
    const int notes = noteTrack_.GetNumEvents();
    if (notes > 0)
    {
        const juce::ValueTree last = noteTrack_.GetTree().getChild(notes - 1);
        end = std::max<std::int64_t>(end, static_cast<std::int64_t>(EventTrack::ClockOf(last)) +
                                              static_cast<int>(last.getProperty(ids::Duration)));
    }
    return ClampToClockRange(end);
}

void Score::SetSongTree(const juce::ValueTree& song, juce::UndoManager* undo, bool skipTempo, bool skipBeatAndKey)
{
    if (!song.isValid() || !song.hasType(ids::Song))
        return;
    if (!skipTempo)
    {
        const juce::ValueTree tempo = song.getChildWithName(ids::Tempo);
        if (tempo.isValid())
        {
            SortByClock(tempo);
            Load(*tempoTrack_, tempo, undo);
        }
    }
    if (!skipBeatAndKey)
    {
        const juce::ValueTree beat = song.getChildWithName(ids::Beat);
        if (beat.isValid())
        {
            SortByClock(beat);
            Load(*timeSignatureTrack_, beat, undo);
        }
    }
    const juce::ValueTree score = song.getChildWithName(ids::Score);
    if (score.isValid())
    {
        SortByClock(score);
        // Key events sit in the "Score" container but follow the skipBeatAndKey flag, which
        // therefore guards both the clearing here and the adding below.
        if (!skipBeatAndKey)
            keyTrack_->Clear(undo);
        dynamicsTrack_.Clear(undo);
        noteTrack_.Clear(undo);
        for (const auto& event : score)
        {
            if (event.hasType(ids::Key))
            {
                if (!skipBeatAndKey)
                    keyTrack_->AddEvent(event, undo);
            }
            else if (event.hasType(ids::Dynamics))
            {
                dynamicsTrack_.AddEvent(event, undo);
            }
            else if (event.hasType(ids::Note))
            {
                noteTrack_.AddEvent(event, undo);
            }
        }
    }
    sendChangeMessage();
}

juce::ValueTree Score::CreateSongTree() const
{
    juce::ValueTree song(ids::Song);
    // Copies are appended because a node can have just one parent; the tracks keep theirs.
    song.appendChild(tempoTrack_->GetTree().createCopy(), nullptr);
    song.appendChild(timeSignatureTrack_->GetTree().createCopy(), nullptr);
    juce::ValueTree score(ids::Score);
    for (const EventTrack* track :
         {static_cast<const EventTrack*>(keyTrack_), static_cast<const EventTrack*>(&dynamicsTrack_),
          static_cast<const EventTrack*>(&noteTrack_)})
        for (const auto& event : track->GetTree())
            score.appendChild(event.createCopy(), nullptr);
    for (auto note : score)
        if (note.hasType(ids::Note) && !note.hasProperty(ids::PastAnalyzedPhoneme))
            note.setProperty(ids::PastAnalyzedPhoneme, note.getProperty(ids::DefaultPhoneme), nullptr);
    // The sort is stable: at one clock a key stays before dynamics and dynamics before notes, as
    // appended above.
    SortByClock(score);
    song.appendChild(score, nullptr);
    return song;
}

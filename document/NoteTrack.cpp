/*
 * Keeps the notes in time order and makes room for a new or changed note by shortening, shifting
 * or removing those it overlaps. AddEvent and ChangeEvents check their input and leave the
 * placement to PlaceNote, which edits the tree through the caller's undo manager. Because the
 * order holds, the last child tells whether a note can simply go at the end. The phoneme setters
 * touch no times, so they bypass the placement, and they record no undo.
 */
#include "document/NoteTrack.h"

#include "document/SongTreeIds.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace ids = SongTreeIds;

namespace
{
std::int64_t EndOf(const juce::ValueTree& note)
{
    // Summed in 64 bits, so that a note reaching past the int range can be detected by
    // IsValidEvent instead of wrapping.
    return static_cast<std::int64_t>(static_cast<int>(note.getProperty(ids::Clock))) +
           static_cast<int>(note.getProperty(ids::Duration));
}

// Gives `target` exactly the properties of `source`, in the source's order. Undo puts back a
// removed property at the end of the list, so unless the target's names are a prefix of the
// source's, every property is removed (last first) and the source's are added in order: undoing
// that restores the target's order exactly.
void ReplaceProperties(juce::ValueTree& target, const juce::ValueTree& source, juce::UndoManager* undo)
{
    // Names a, b against a, b, c are a prefix, so c is merely appended. Names a, c are not, and
    // everything is rebuilt. A target with more properties than the source also takes that path,
    // which is how surplus ones disappear.
    bool prefix = target.getNumProperties() <= source.getNumProperties();
    for (int i = 0; prefix && i < target.getNumProperties(); ++i)
        prefix = target.getPropertyName(i) == source.getPropertyName(i);
    if (!prefix)
        for (int i = target.getNumProperties() - 1; i >= 0; --i)
            target.removeProperty(target.getPropertyName(i), undo);
    for (int i = 0; i < source.getNumProperties(); ++i)
    {
        const juce::Identifier name = source.getPropertyName(i);
        target.setProperty(name, source.getProperty(name), undo);
    }
}
} // namespace

NoteTrack::NoteTrack() : EventTrack(ids::Score) {}

bool NoteTrack::IsValidEvent(const juce::ValueTree& event) const
{
    // The five integers below and the lyric make six properties, so an event with five or fewer
    // cannot be complete.
    if (!event.hasType(ids::Note) || event.getNumProperties() <= 5)
        return false;
    for (const auto* name : {&ids::Clock, &ids::Duration, &ids::PitchStep, &ids::PitchOctave, &ids::Syllabic})
        if (!HasIntProperty(event, *name))
            return false;
    const juce::var* lyric = event.getPropertyPointer(ids::Lyric);
    if (lyric == nullptr || !lyric->isString())
        return false;
    // The overlap rules add Clock and Duration: the end must be a clock too.
    return static_cast<int>(event.getProperty(ids::Duration)) > 0 &&
           EndOf(event) <= std::numeric_limits<std::int32_t>::max();
}

void NoteTrack::Clear(juce::UndoManager* undo)
{
    tree_.removeAllChildren(undo);
}

bool NoteTrack::ChangeEvent(int, const juce::ValueTree&, juce::UndoManager*)
{
    // Single changes are refused here; notes are changed through ChangeEvents.
    return false;
}

bool NoteTrack::AddEvent(const juce::ValueTree& event, juce::UndoManager* undo)
{
    modified_ = true;
    if (!IsValidEvent(event))
        return false;
    // The empty tree as `replace` makes this an insertion.
    PlaceNote(tree_, event, {}, {}, undo);
    return true;
}

bool NoteTrack::RemoveEvent(int index, juce::UndoManager* undo)
{
    return RemoveAt(index, undo);
}

bool NoteTrack::ChangeEvents(const std::vector<int>& indices, const std::vector<juce::ValueTree>& newEvents,
                             juce::UndoManager* undo)
{
    modified_ = true;
    const auto positions = PositionsByDescendingIndex(indices, newEvents.size());
    if (positions.empty())
        return false;
    std::vector<juce::ValueTree> oldNotes;
    oldNotes.reserve(positions.size());
    // Checks the whole batch before the first edit, so one bad index or event refuses it with the
    // track untouched. The old notes are held as trees because placing one note can shift the
    // indices of others.
    for (size_t position : positions)
    {
        const int index = indices[position];
        if (!IsValidEvent(newEvents[position]) || index < 0 || index >= tree_.getNumChildren())
            return false;
        oldNotes.push_back(tree_.getChild(index));
    }
    for (size_t j = 0; j < positions.size(); ++j)
    {
        // The old notes still waiting for their turn, the current one included, are shielded from
        // the overlap rules. Moving 480-960 and 960-1440 back by 240 puts the later one at
        // 720-1200 first; the earlier one must stay whole until its own change. If a waiting note
        // were removed as covered, its replacement would be lost at the parent check in PlaceNote.
        const std::vector<juce::ValueTree> pending(oldNotes.begin() + static_cast<std::ptrdiff_t>(j), oldNotes.end());
        PlaceNote(tree_, newEvents[positions[j]], oldNotes[j], pending, undo);
    }
    return true;
}

void NoteTrack::SetPhoneme(int index, const juce::String& phonemes)
{
    if (index >= 0 && index < tree_.getNumChildren())
        tree_.getChild(index).setProperty(ids::Phoneme, phonemes, nullptr);
}

void NoteTrack::SetDefaultPhoneme(int index, const juce::String& phonemes)
{
    if (index >= 0 && index < tree_.getNumChildren())
        tree_.getChild(index).setProperty(ids::DefaultPhoneme, phonemes, nullptr);
}

void NoteTrack::PlaceNote(juce::ValueTree& trackTree, const juce::ValueTree& newNote, const juce::ValueTree& replace,
                          const std::vector<juce::ValueTree>& pending, juce::UndoManager* undo)
{
    const bool replacing = replace.isValid();
    if (replacing && replace.getParent() != trackTree)
        return;
    // A second handle to the same node, not a copy: edits through it change the note in the track.
    juce::ValueTree r = replace;
    const std::int64_t start = static_cast<int>(newNote.getProperty(ids::Clock));
    const std::int64_t end = EndOf(newNote);

    if (trackTree.getNumChildren() > 0)
    {
        const juce::ValueTree last = trackTree.getChild(trackTree.getNumChildren() - 1);
        // The last note ends at or before the new start, so nothing overlaps and the note goes to
        // the end. Touching notes do not count as overlapping.
        if (EndOf(last) <= start)
        {
            if (!replacing)
            {
                // A copy is added because a tree node can have only one parent, and the caller's
                // tree stays independent of the track.
                trackTree.addChild(newNote.createCopy(), -1, undo);
            }
            else
            {
                ReplaceProperties(r, newNote, undo);
                if (r != last)
                    trackTree.moveChild(trackTree.indexOf(r), trackTree.getNumChildren() - 1, undo);
            }
            return;
        }
    }
    else
    {
        // A replacement cannot get here, since its old note would be a child of this track.
        trackTree.addChild(newNote.createCopy(), -1, undo);
        return;
    }

    bool placed = false;
    // The first child ending after the new start fixes the position; the last child does so at the
    // latest, so the note is placed in every run of this loop. The pass then goes on to clear
    // later overlaps.
    for (int o = 0; o < trackTree.getNumChildren(); ++o)
    {
        juce::ValueTree t = trackTree.getChild(o);
        const std::int64_t u = static_cast<int>(t.getProperty(ids::Clock));
        const std::int64_t a = EndOf(t);
        if (a <= start)
            continue; // t ends before the new note starts
        if (end < u && placed)
            break;
        int k = o;
        if (t == r || std::find(pending.begin(), pending.end(), t) != pending.end())
        {
            k = o;
        }
        else if (u < start)
        {
            // An earlier note is cut at the new start, and whatever lay beyond the new note goes
            // too: 0-960 with a new 480-720 becomes 0-480.
            t.setProperty(ids::Duration, static_cast<int>(start - u), undo);
            k = o + 1;
        }
        else if (a > end)
        {
            // A note that starts inside the new one and outlasts it loses its front: 600-1000
            // against 480-720 becomes clock 720, duration 280. One starting exactly at the new end
            // is left alone.
            if (u < end)
            {
                t.setProperty(ids::Clock, static_cast<int>(end), undo);
                t.setProperty(ids::Duration, static_cast<int>(a - end), undo);
            }
            k = o;
        }
        else
        {
            // The note is covered completely. Its successor slides into this index, so the counter
            // steps back to visit it.
            trackTree.removeChild(o, undo);
            k = o;
            --o;
        }
        if (!placed)
        {
            if (!replacing)
            {
                trackTree.addChild(newNote.createCopy(), k, undo);
                // Resumes after the inserted copy; otherwise the next round would meet it as a
                // covered note and remove it.
                o = k;
            }
            else
            {
                ReplaceProperties(r, newNote, undo);
                if (t != r)
                {
                    const int n = trackTree.indexOf(r);
                    // The target index counts after the note has been taken out. If it stood
                    // before k, the later ones slide down by one: from 1 with k = 4 it goes to 3.
                    trackTree.moveChild(n, n < k ? k - 1 : k, undo);
                }
                // Continues from the moved note's new index, so the notes behind it are still
                // checked for overlap.
                o = trackTree.indexOf(r);
            }
            placed = true;
        }
    }
}

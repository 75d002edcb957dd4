#pragma once
// What the collective selection strip does to a stretch of the song: copy, paste and delete the notes
// and every curve under a clock range, and the song's end. Implemented by the track's engine wrapper,
// which reports its own failures; ranges are clocks [start, end).
//
// Threads: message thread only.

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

class ISongRange
{
public:
    virtual ~ISongRange() = default;
    // Appends the notes, marks, timing and curves of the range to `tree` (a "ClipboardValue" tree).
    virtual bool CopyRange(juce::ValueTree& tree, juce::Range<int> range) = 0;
    // Pastes a tree made by CopyRange at `clock` as one undo step; `option` is handed on unchanged.
    virtual bool PasteRange(const juce::ValueTree& tree, int clock, bool option) = 0;
    // Deletes what the ranges cover as one undo step.
    virtual bool DeleteRanges(const std::vector<juce::Range<int>>& ranges, bool option) = 0;
    // The song's end in clocks once its timing is known, else 0.
    virtual int GetSongEndClock() = 0;
};

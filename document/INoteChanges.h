#pragma once
// What a page that edits several notes at once needs of a song track: the change itself (one
// "Change Note" step, false when the note track refused it), the key signatures a solfege lyric
// follows, and the voice's lyric language (0 Japanese, 1 English, 2 Mandarin, 3 Korean; any other
// value none of these).
//
// Message thread only.

#include "document/KeyTrack.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

class INoteChanges
{
public:
    virtual ~INoteChanges() = default;
    virtual bool ChangeNotes(const std::vector<int>& indices, const std::vector<juce::ValueTree>& notes) = 0;
    virtual const KeyTrack& GetKeyTrack() const = 0;
    virtual int GetLyricLanguage() const = 0;
};

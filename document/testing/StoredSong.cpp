/*
 * Builds a Song tree from a score, a tempo list and a beat list whose children are out of clock
 * order. The order of the appends is part of the data, so it must be kept.
 */
#include "document/testing/StoredSong.h"

#include "document/EventTrees.h"
#include "document/SongTreeIds.h"

namespace ids = SongTreeIds;

juce::ValueTree StoredSong()
{
    juce::ValueTree tempo(ids::Tempo);
    tempo.appendChild(CreateTempoTree(3840, 90.5), nullptr);
    tempo.appendChild(CreateTempoTree(0, 120.0), nullptr);
    // The 0.0 gives way to an int property, so the stored value has the type int, not double.
    juce::ValueTree integerTempo = CreateTempoTree(7680, 0.0);
    integerTempo.setProperty(ids::Tempo, 140, nullptr);
    tempo.appendChild(integerTempo, nullptr);

    juce::ValueTree beat(ids::Beat);
    beat.appendChild(CreateTimeSignatureTree(5760, 5, 0), nullptr);
    beat.appendChild(CreateTimeSignatureTree(0, 3, 4), nullptr);

    juce::ValueTree score(ids::Score);
    score.appendChild(CreateKeyTree(7680, 1, -3), nullptr);
    score.appendChild(CreateKeyTree(0, 0, 1), nullptr);
    score.appendChild(CreateDynamicsTree(0, 7), nullptr);
    score.appendChild(CreateDynamicsTree(3840, 3), nullptr);
    score.appendChild(CreateDynamicsTree(3840, 9), nullptr);
    for (int i = 199; i >= 0; --i)
    {
        // Note 10 runs from 6240 to 6720, past the start of note 11 at 6480; note 150 runs from
        // 39840 to 40560, where note 152 ends.
        const int duration = i == 10 ? 480 : i == 150 ? 720 : i == 50 ? 0 : 240;
        juce::ValueTree note =
            CreateNoteTree(3840 + 240 * i, duration, "la", 60 + i % 12, 0, 0, false, false, false, false);
        if (i == 90)
            note.setProperty(ids::Clock, juce::String(3840 + 240 * i), nullptr);
        score.appendChild(note, nullptr);
    }

    juce::ValueTree song(ids::Song);
    song.appendChild(score, nullptr);
    song.appendChild(tempo, nullptr);
    song.appendChild(beat, nullptr);
    return song;
}

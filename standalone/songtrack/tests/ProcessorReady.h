#pragma once
// What the song-track tests wait for and sing. Message thread.

#include "document/EventTrees.h"
#include "standalone/songtrack/SingerProcessor.h"

// The processor has applied its state and its Singer holds a checked voice with its information.
inline bool processorReady(SingerProcessor& processor)
{
    const Singer* s = processor.GetSinger();
    return s != nullptr && !processor.IsStateDirty() && s->IsReady() && !s->IsVoiceHashCheckRunning() &&
           s->HasVoiceInformation();
}

// Appends `count` quarter notes "ら" on C4 from the second measure on and sends the score.
inline bool singQuarterNotes(Singer& singer, int count)
{
    for (int k = 0; k < count; ++k)
        singer.GetScore().GetNoteTrack().AddEvent(
            CreateNoteTree(3840 + 960 * k, 960, "ら", 60, 0, 0, false, false, false, false), nullptr);
    return singer.SetScoreToHVSinger();
}

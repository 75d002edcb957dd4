#pragma once
// An engine score writer that records every call as one line of text, for comparing the call
// sequence of a transfer with one worked out by hand:
//   "Key 0 -1", "Beat 3 4", "Tempo 120", "Dynamics 5", "Gradual 0", "Rest 480",
//   "Note 960 ka 57 accent staccato tie 1 slur 0 syllabic 0 breath language 0"
// ("accent", "staccato" and "breath" only when set). It accepts everything except the note calls
// numbered in `refuseNotes` (0 = the first AddNote), which it records and answers with 5.

#include "engine/voicebase/IHVScore.h"

#include <set>
#include <string>
#include <vector>

class RecordingScore : public hvsinger2::IHVScore
{
public:
    int64_t AddKeyMark(uint64_t mode, int32_t fifths) override;
    int64_t AddBeatMark(uint64_t beats, uint64_t beatType) override;
    int64_t AddTempoMark(double tempo) override;
    int64_t AddSuddenDynamicsMark(uint64_t dynamics) override;
    int64_t AddGradualDynamicsMark(uint64_t span) override;
    int64_t AddNote(uint64_t duration, const std::string& lyric, uint64_t pitch, bool accent, bool staccato,
                    uint64_t tie, uint64_t slur, uint64_t syllabic, bool breath, uint64_t language) override;
    int64_t AddRest(uint64_t duration) override;

    std::vector<std::string> calls;
    std::set<int> refuseNotes;

private:
    int notes_ = 0;
};

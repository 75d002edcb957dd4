#pragma once
// Collects a score replayed through the engine score interface into positioned lists: every mark,
// note and rest with the clock at which it arrived (the sum of the durations before it).

#include "engine/voicebase/IHVScore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hvsynthesisdata
{

class HVImportScore : public hvsinger2::IHVScore
{
public:
    struct KeyMark
    {
        uint64_t position;
        uint64_t mode;
        int32_t fifths;
    };
    struct BeatMark
    {
        uint64_t position;
        uint64_t beats;
        uint64_t beatType;
    };
    struct TempoMark
    {
        uint64_t position;
        double tempo;
    };
    struct DynamicsMark
    {
        uint64_t position;
        uint64_t kind;
    };
    struct Note
    {
        uint64_t position = 0;
        uint64_t duration = 0;
        std::string lyric;
        uint64_t pitch = 0;
        bool accent = false;
        bool staccato = false;
        uint64_t tie = 0;
        uint64_t slur = 0;
        uint64_t syllabic = 0;
        bool breath = false;
        bool rest = false;
    };

    // Every call is stored as received and returns 0.
    int64_t AddKeyMark(uint64_t mode, int32_t fifths) override;
    int64_t AddBeatMark(uint64_t beats, uint64_t beatType) override;
    int64_t AddTempoMark(double tempo) override;
    int64_t AddSuddenDynamicsMark(uint64_t kind) override;
    int64_t AddGradualDynamicsMark(uint64_t kind) override;
    // The last argument is not kept.
    int64_t AddNote(uint64_t duration, const std::string& lyric, uint64_t pitch, bool accent, bool staccato,
                    uint64_t tie, uint64_t slur, uint64_t syllabic, bool breath, uint64_t phraseKind) override;
    int64_t AddRest(uint64_t duration) override;

    uint64_t position = 0;
    std::vector<KeyMark> keyMarks;
    std::vector<BeatMark> beatMarks;
    std::vector<TempoMark> tempoMarks;
    std::vector<DynamicsMark> suddenDynamics;
    std::vector<DynamicsMark> gradualDynamics;
    // Notes and rests in arrival order.
    std::vector<Note> notes;
};

} // namespace hvsynthesisdata

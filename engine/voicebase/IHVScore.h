#pragma once
// A score built event by event in musical order: marks apply at the position reached by the notes
// and rests before them. Durations are clocks (960 per quarter note); every call returns a result
// code (0 accepted, 5 refused).

#include <cstdint>
#include <string>

namespace hvsinger2
{

class IHVScore
{
public:
    static constexpr uint64_t kModeMajor = 0;
    static constexpr uint64_t kModeMinor = 1;

    // Sudden dynamics 0 "pppp" ... 4 "mp", 5 neutral, 6 "mf" ... 10 "ffff".
    static constexpr uint64_t kDynamicsNeutral = 5;

    static constexpr uint64_t kCrescendoStart = 0;
    static constexpr uint64_t kCrescendoStop = 1;
    static constexpr uint64_t kDiminuendoStart = 2;
    static constexpr uint64_t kDiminuendoStop = 3;

    // Tie and slur codes.
    static constexpr uint64_t kSpanNone = 0;
    static constexpr uint64_t kSpanStart = 1;
    static constexpr uint64_t kSpanStop = 2;

    static constexpr uint64_t kSyllabicSingle = 0;
    static constexpr uint64_t kSyllabicBegin = 1;
    static constexpr uint64_t kSyllabicMiddle = 2;
    static constexpr uint64_t kSyllabicEnd = 3;

    virtual ~IHVScore() = default;
    // `fifths`: sharps, negative for flats.
    virtual int64_t AddKeyMark(uint64_t mode, int32_t fifths) = 0;
    virtual int64_t AddBeatMark(uint64_t beats, uint64_t beatType) = 0;
    virtual int64_t AddTempoMark(double tempo) = 0;
    virtual int64_t AddSuddenDynamicsMark(uint64_t dynamics) = 0;
    virtual int64_t AddGradualDynamicsMark(uint64_t span) = 0;
    // `pitch`: note number, step pitch % 12 (0 = C), octave pitch / 12. `language`: 0 unrecognised,
    // 1 Japanese, 2 English, 3 Mandarin, 4 Taiwanese Mandarin, 5 Korean, 6 French.
    virtual int64_t AddNote(uint64_t duration, const std::string& lyric, uint64_t pitch, bool accent, bool staccato,
                            uint64_t tie, uint64_t slur, uint64_t syllabic, bool breath, uint64_t language) = 0;
    virtual int64_t AddRest(uint64_t duration) = 0;
};

} // namespace hvsinger2

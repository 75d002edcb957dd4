#pragma once
// The song document and the engine's score describe the same music in two ways: events at absolute
// clocks against a sequence of marks, notes and rests whose durations advance a position. This
// header holds the two engine-side writers that build a document from such a sequence (score
// imports), and the helpers of Score::CopyToHVScore (declared in Score.h with
// Score::WriteAnalysedPhonemes and Score::HasNotesInFirstMeasure).
//
// Message thread only.

#include "document/Score.h"

#include "engine/voicebase/IHVScore.h"

#include <cstdint>
#include <vector>

// Builds document events from what an engine-side writer (HVScore::CopyTo, for example) sends.
// Construction clears, through the undo manager, the tempo track unless skipTempo, the
// time-signature and key tracks unless skipBeatAndKey, and always the dynamics and note tracks.
// Refusals give 5: a time signature outside 1-99 / 1-32, a tempo outside 20-400, a zero duration,
// a duration that does not fit a clock or that takes the position past the clock range, and values
// that do not fit the document's integers. Tied pieces join the note they continue.
class Score::ScoreForHVScore : public hvsinger2::IHVScore
{
public:
    ScoreForHVScore(Score& score, juce::UndoManager* undo, bool skipTempo, bool skipBeatAndKey);

    std::int64_t AddKeyMark(std::uint64_t mode, std::int32_t fifths) override;
    std::int64_t AddBeatMark(std::uint64_t beats, std::uint64_t beatType) override;
    std::int64_t AddTempoMark(double tempo) override;
    std::int64_t AddSuddenDynamicsMark(std::uint64_t dynamics) override;
    // Accepted and ignored.
    std::int64_t AddGradualDynamicsMark(std::uint64_t span) override;
    std::int64_t AddNote(std::uint64_t duration, const std::string& lyric, std::uint64_t pitch, bool accent,
                         bool staccato, std::uint64_t tie, std::uint64_t slur, std::uint64_t syllabic, bool breath,
                         std::uint64_t language) override;
    std::int64_t AddRest(std::uint64_t duration) override;

private:
    Score& score_;
    juce::UndoManager* undo_;
    bool skipTempo_;
    bool skipBeatAndKey_;
    std::int32_t position_ = 0;
    bool inTie_ = false;
};

// Keeps only the tempo, time-signature and key marks of such a stream (the marks of an imported
// project for the shared mark tracks). Construction clears those three tracks through the undo
// manager; marks are refused as by ScoreForHVScore; notes and rests only advance the position.
class Score::ScoreForMusicalSymbol : public hvsinger2::IHVScore
{
public:
    ScoreForMusicalSymbol(Score& score, juce::UndoManager* undo);

    std::int64_t AddKeyMark(std::uint64_t mode, std::int32_t fifths) override;
    std::int64_t AddBeatMark(std::uint64_t beats, std::uint64_t beatType) override;
    std::int64_t AddTempoMark(double tempo) override;
    std::int64_t AddSuddenDynamicsMark(std::uint64_t dynamics) override;
    std::int64_t AddGradualDynamicsMark(std::uint64_t span) override;
    std::int64_t AddNote(std::uint64_t duration, const std::string& lyric, std::uint64_t pitch, bool accent,
                         bool staccato, std::uint64_t tie, std::uint64_t slur, std::uint64_t syllabic, bool breath,
                         std::uint64_t language) override;
    std::int64_t AddRest(std::uint64_t duration) override;

private:
    Score& score_;
    juce::UndoManager* undo_;
    std::int32_t position_ = 0;
};

// Writes the tempo, time-signature, key and dynamics marks that stand exactly at `next`, in this
// order. On success the clock leaves `markClocks` (ascending) and `next` becomes the smallest one
// left (unchanged when none is); false at the first refused mark, the clock staying in the list.
bool AddMarkToHVScore(const Score& score, hvsinger2::IHVScore& engineScore, int& next, std::vector<int>& markClocks);
// Appends the integer "Clock" of every event of the track, in track order.
void CollectEventClocks(const EventTrack& track, std::vector<int>& clocks);

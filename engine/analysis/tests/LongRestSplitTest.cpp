// A long rest split at a bar line changes which rest labels exist, never where the notes around it
// stand in their measures.

#include "engine/analysis/ScoreLabelMaker.h"
#include "engine/analysis/tests/LabelTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace hvsinger2
{
namespace
{

using namespace singing_label;

using test::LabelRun;
using test::Note;
using test::Rest;
using test::Tied;

// The measure fields of every sounding note (e12-e17): 100 ms from and to the bar lines, 96ths from and
// to them and the percentages. The indices (e10, e11) count the rest pieces and so differ.
std::vector<std::vector<int>> NotePositions(const LabelRun& run)
{
    std::vector<std::vector<int>> positions;
    for (size_t i = 0; i < run.maker->GetLabelerCount(); ++i)
    {
        if (run.maker->GetLabeler(i).IsRest())
            continue;
        positions.emplace_back();
        for (int64_t offset = 2; offset < 8; ++offset)
            positions.back().push_back(std::stoi(run.Field(run.FirstLabelOf(i), kPositionInMeasure.Plus(offset))));
    }
    return positions;
}

// 96ths agree exactly; times and percentages come from sums of seconds taken in another order, so
// their truncation may differ by one.
void ExpectSamePositions(const std::vector<std::vector<int>>& split, const std::vector<std::vector<int>>& whole)
{
    ASSERT_EQ(split.size(), whole.size());
    for (size_t note = 0; note < split.size(); ++note)
    {
        SCOPED_TRACE("sounding note " + std::to_string(note));
        for (size_t field = 0; field < split[note].size(); ++field)
        {
            const bool ticks = field == 2 || field == 3;
            EXPECT_LE(std::abs(split[note][field] - whole[note][field]), ticks ? 0 : 1) << "e" << 12 + field;
        }
    }
}

TEST(LongRestSplit, TheNoteAfterASplitRestStandsWhereItWouldWithoutTheSplit)
{
    // 4/4 at 120: a whole note, a rest of two and a quarter measures, then D4 beginning a quarter
    // into its measure and running over the next bar line; once more with the tempo dropping to 50
    // before D4.
    for (const bool tempoDrop : {false, true})
    {
        SCOPED_TRACE(tempoDrop ? "tempo drop" : "one tempo");
        for (const bool splitting : {true, false})
        {
            SCOPED_TRACE(splitting ? "splitting" : "not splitting");
            TemporalScore score;
            score.AddTempoMark(120);
            score.AddNote(Note(60, 3840));
            score.AddNote(Rest(8640));
            if (tempoDrop)
                score.AddTempoMark(50);
            score.AddNote(Note(50, 3360));
            score.AddNote(Note(52, 960));
            LabelRun run;
            run.Make(score, {}, Configuration(), splitting);
            size_t d4 = 0;
            while (run.maker->GetLabeler(d4).IsRest() || run.maker->GetLabeler(d4).GetTicks() != 3360)
                ++d4;
            const uint64_t label = run.FirstLabelOf(d4);
            EXPECT_EQ(run.Field(label, kPositionInMeasure.Plus(2)), "5");  // 0.5 s from the bar line
            EXPECT_EQ(run.Field(label, kPositionInMeasure.Plus(4)), "24"); // a quarter note
        }
    }
}

// Random scores of notes, ties, rests long and short, tempo and time-signature changes.
void MakeRandomScore(std::mt19937& random, TemporalScore& score)
{
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    static const int kBeatTypes[] = {2, 4, 8, 16};
    score.AddTempoMark(pick(40, 200));
    const int events = pick(1, 24);
    for (int i = 0; i < events; ++i)
    {
        const int kind = pick(0, 9);
        if (kind == 0)
            score.AddTempoMark(pick(30, 240) + pick(0, 999) / 1000.0);
        else if (kind == 1)
            score.AddBeatMark(ScoreBeat(pick(1, 7), kBeatTypes[pick(0, 3)]));
        else if (kind <= 4)
            score.AddNote(Rest(static_cast<uint64_t>(pick(1, 64) * 240)));
        else if (kind == 5)
        {
            const int pitch = pick(48, 72);
            score.AddNote(Tied(Note(pitch, static_cast<uint64_t>(pick(1, 16) * 240)), true, false));
            score.AddNote(Tied(Note(pitch, static_cast<uint64_t>(pick(1, 16) * 240)), false, true));
        }
        else
            score.AddNote(Note(pick(48, 72), static_cast<uint64_t>(pick(1, 24) * 120)));
    }
}

TEST(LongRestSplit, RandomScoresPlaceEveryNoteAlikeWithAndWithoutSplitting)
{
    std::mt19937 random(20261219);
    for (int n = 0; n < 3000; ++n)
    {
        TemporalScore score;
        MakeRandomScore(random, score);
        LabelRun split;
        LabelRun whole;
        ASSERT_NO_THROW(split.Make(score, {}, Configuration(), true)) << "score " << n;
        ASSERT_NO_THROW(whole.Make(score, {}, Configuration(), false)) << "score " << n;
        SCOPED_TRACE("score " + std::to_string(n));
        ExpectSamePositions(NotePositions(split), NotePositions(whole));
        if (HasFailure())
            return;
    }
}

} // namespace
} // namespace hvsinger2

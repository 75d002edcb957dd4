#include "LabelTestSupport.h"

#include "engine/analysis/ScoreLabelMaker.h"
#include "engine/score/ScoreLabelData.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace hvsinger2
{
namespace
{

using test::LabelRun;
using test::Note;
using test::Rest;
using test::Tied;

// Rests, ties, several syllables and phonemes per note, a wedge and a tempo change: every kind of
// neighbour a label can have.
void AddVariedSong(TemporalScore& score, int repeats)
{
    score.AddTempoMark(110);
    for (int i = 0; i < repeats; ++i)
    {
        score.AddNote(Note(60 + i % 5, 960, "[k,a|i]"));
        score.StartCrescendo();
        score.AddNote(Tied(Note(64, 480, "[o]"), true, false));
        score.AddNote(Tied(Note(64, 480, ""), false, true));
        score.StopCrescendo();
        score.AddNote(Rest(960 * (1 + i % 6)));
        score.AddTempoMark(90 + i % 3 * 20);
        score.AddNote(Note(67, 1440, "[s,u,N]"));
    }
}

// Composing one label into a record sets exactly the fields the written label shows, and leaves every
// other field of the record as it was.
TEST(LabelComposition, ComposedLabelsAreTheWrittenOnes)
{
    TemporalScore score;
    AddVariedSong(score, 4);
    LabelRun run;
    run.Make(score);
    uint64_t label = 0;
    for (size_t n = 0; n < run.maker->GetLabelerCount(); ++n)
    {
        const ScoreNoteLabeler& labeler = run.maker->GetLabeler(n);
        for (size_t s = 0; s < labeler.GetSyllableCount(); ++s)
        {
            for (size_t p = 0; p < labeler.GetSyllable(s).GetPhonemeCount(); ++p, ++label)
            {
                ScoreLabelData record;
                for (uint64_t i = 0; i < kSingingLabelFieldCount; ++i)
                    record.SetField(i, "zz");
                run.maker->ComposeLabel(record, n, s, p, 1);
                AnalyzedContext composed;
                LabelTime time;
                record.Write(composed, time);
                const AnalyzedContext& written = run.labels.GetContext(label);
                ASSERT_EQ(written.GetSize(), kSingingLabelFieldCount);
                for (uint64_t i = 0; i < kSingingLabelFieldCount; ++i)
                {
                    if (composed.Get(i) == "zz")
                        EXPECT_EQ(written.Get(i), "xx") << "label " << label << " field " << i;
                    else
                        EXPECT_EQ(composed.Get(i), written.Get(i)) << "label " << label << " field " << i;
                }
            }
        }
    }
    EXPECT_EQ(label, run.labels.GetSize());
}

// A kept result is refilled entry by entry: a shorter song written into it must read exactly like the
// same song written into a new result, with nothing of the longer one left to read.
TEST(LabelComposition, AKeptResultReadsLikeANewOne)
{
    TemporalScore longer;
    AddVariedSong(longer, 6);
    TemporalScore shorter;
    AddVariedSong(shorter, 2);
    shorter.AddNote(Note(72, 960, "[a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a]"));

    LabelRun kept;
    kept.Make(longer);
    const uint64_t longerSize = kept.labels.GetSize();
    kept.Make(shorter, ScoreLabelMaker::LabelOutputOptions(false, 1, 1));
    LabelRun fresh;
    fresh.Make(shorter, ScoreLabelMaker::LabelOutputOptions(false, 1, 1));

    ASSERT_LT(fresh.labels.GetSize(), longerSize);
    ASSERT_EQ(kept.labels.GetSize(), fresh.labels.GetSize());
    for (uint64_t i = 0; i < fresh.labels.GetSize(); ++i)
    {
        EXPECT_TRUE(kept.labels.GetContext(i) == fresh.labels.GetContext(i)) << i;
        EXPECT_EQ(kept.labels.GetLanguage(i), fresh.labels.GetLanguage(i)) << i;
        EXPECT_EQ(kept.labels.GetBeginTime(i), fresh.labels.GetBeginTime(i)) << i;
        EXPECT_EQ(kept.labels.GetEndTime(i), fresh.labels.GetEndTime(i)) << i;
    }
    EXPECT_THROW(kept.labels.GetContext(fresh.labels.GetSize()), std::out_of_range);
    EXPECT_THROW(kept.labels.GetEndTime(longerSize - 1), std::out_of_range);
}

// A note is described when it is first needed, which for a following note is the first label of the
// note before it: a note that cannot be described stops the analysis there, as it always has.
TEST(LabelComposition, ANoteThatCannotBeWrittenStopsAtTheFirstLabelShowingIt)
{
    TemporalScore score;
    score.AddNote(Note(60, 960, "[a]"));
    score.AddNote(Note(62, 960, "[k,a]"));
    score.AddTempoMark(0);
    score.AddNote(Note(64, 960, "[i]"));
    LabelRun run;
    EXPECT_THROW(run.Make(score), std::range_error);
    // The leading rest and the first note; the second note shows the third as its next note.
    EXPECT_EQ(run.labels.GetSize(), 2u);
}

// A record written again and again keeps only what its fields refer to.
TEST(LabelComposition, AReusedRecordWritesLikeANewOne)
{
    ScoreLabelData reused;
    const std::string longText(300, 'L');
    for (int round = 0; round < 3; ++round)
    {
        reused.Reset();
        for (int i = 0; i < 2000; ++i)
            reused.SetNumber(singing_label::kNoteLength10ms, static_cast<uint64_t>(i));
        reused.Set(singing_label::kSyllableText.In('a'), longText);
        reused.SetField(ScoreLabelData::FieldIndex(singing_label::kSyllableText.In('c')),
                        reused.GetField(ScoreLabelData::FieldIndex(singing_label::kSyllableText.In('a'))));
        reused.SetField(ScoreLabelData::FieldIndex(singing_label::kPhoneme), reused.GetField(0));
        reused.SetFlag(singing_label::kAccent, round % 2 == 0);
    }
    ScoreLabelData fresh;
    fresh.SetNumber(singing_label::kNoteLength10ms, 1999);
    fresh.Set(singing_label::kSyllableText.In('a'), longText);
    fresh.Set(singing_label::kSyllableText.In('c'), longText);
    fresh.Set(singing_label::kPhoneme, "xx");
    fresh.SetFlag(singing_label::kAccent, true);

    AnalyzedContext reusedFields;
    AnalyzedContext freshFields;
    LabelTime time;
    reused.Write(reusedFields, time);
    fresh.Write(freshFields, time);
    EXPECT_TRUE(reusedFields == freshFields);
    EXPECT_TRUE(reused.IsFieldSet(ScoreLabelData::FieldIndex(singing_label::kPhoneme)));
    EXPECT_FALSE(reused.IsFieldSet(ScoreLabelData::FieldIndex(singing_label::kPhoneme.Plus(1))));
}

} // namespace
} // namespace hvsinger2

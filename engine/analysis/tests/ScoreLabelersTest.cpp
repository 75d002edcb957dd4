#include "engine/analysis/ScoreLabelAdapters.h"
#include "engine/analysis/ScoreNoteLabeler.h"
#include "engine/analysis/ScoreSyllableLabeler.h"
#include "engine/analysis/tests/LabelTestSupport.h"
#include "engine/testing/ExceptionMessage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace hvsinger2
{
namespace
{

using namespace singing_label;

using test::LabelRun;
using test::Note;
using test::Rest;
using test::Tied;
using ::testing::ElementsAre;

// The fields of the first label of the single sung note of a score.
std::unique_ptr<LabelRun> SingleNote(const std::function<void(TemporalScore&)>& build,
                                     const ScoreLabelMaker::LabelOutputOptions& options = {})
{
    TemporalScore score;
    build(score);
    auto run = std::make_unique<LabelRun>();
    run->Make(score, options);
    return run;
}

TEST(ScoreNoteLabelerTest, TempoIsTheTickWeightedHarmonicMeanRoundedAndClamped)
{
    auto tied = SingleNote(
        [](TemporalScore& score)
        {
            score.AddTempoMark(120);
            score.AddNote(Tied(Note(60, 960), true, false));
            score.AddTempoMark(60);
            score.AddNote(Tied(Note(60, 960), false, true));
        });
    EXPECT_EQ(tied->Field(1, kNoteTempo), "80");

    const struct
    {
        double tempo;
        std::string field;
    } cases[] = {{120.5, "121"}, {120.49, "120"}, {250, "199"}};
    for (const auto& c : cases)
    {
        auto run = SingleNote(
            [&](TemporalScore& score)
            {
                score.AddTempoMark(c.tempo);
                score.AddNote(Note(60, 960));
            });
        EXPECT_EQ(run->Field(1, kNoteTempo), c.field) << c.tempo;
        // The rests around it describe the note as their neighbour.
        EXPECT_EQ(run->Field(0, kNoteTempo.In('f')), c.field);
        EXPECT_EQ(run->Field(2, kNoteTempo.In('d')), c.field);
    }

    try
    {
        SingleNote(
            [](TemporalScore& score)
            {
                score.AddTempoMark(0);
                score.AddNote(Note(60, 960));
            });
        FAIL() << "a tempo of 0 was written";
    }
    catch (const std::range_error& error)
    {
        EXPECT_STREQ(error.what(), "_NoteLabel::SetTempo()");
    }
}

// Positions that went negative are range errors named after the writer that met them.
TEST(ScoreLabelAdaptersTest, NegativePositionsAreRangeErrors)
{
    const ScoreLabelPosition zero;
    ScoreLabelPosition noCount;
    noCount.SetCount(-1);
    const ScoreLabelPosition negativeTime = ScoreLabelPosition(0, 120) - ScoreLabelPosition(960, 120);
    const ScoreLabelPosition negativePoint = ScoreLabelPosition(960, 30) - ScoreLabelPosition(1920, 120);
    ScoreLabelData data;
    label_adapters::NoteLabel note(data);
    const struct
    {
        std::function<void()> write;
        const char* message;
    } cases[] = {
        {[&] { note.SetPositionInMeasure(noCount, zero); }, "SetPositionInMeasure() count is out of range"},
        {[&] { note.SetPositionInPhrase(negativeTime, negativeTime); }, "SetPositionInPhrase() time is out of range"},
        {[&] { note.SetPositionInCrescendo(negativePoint, negativePoint); },
         "SetPositionInCrescendo() point is out of range"},
        {[&] { note.SetLengthToNextAccent(noCount); }, "SetLengthToNextAccent() count is out of range"},
        {[&] { note.SetLengthFromPrevStaccato(negativePoint); }, "SetLengthFromPrevStaccato() point is out of range"},
        {[&] { note.SetLength(negativePoint); }, "SetLength() point is out of range"},
        {[&] { note.SetTempo(0.0); }, "_NoteLabel::SetTempo()"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(test::MessageOf<std::range_error>(c.write), c.message);
}

TEST(ScoreNoteLabelerTest, LengthsAreTruncatedAndClamped)
{
    const struct
    {
        uint64_t ticks;
        std::string hundredths;
        std::string ninetySixths;
    } cases[] = {{960, "60", "24"}, {15840, "499", "199"}, {20, "1", "0"}};
    for (const auto& c : cases)
    {
        auto run = SingleNote([&](TemporalScore& score) { score.AddNote(Note(60, c.ticks)); });
        EXPECT_EQ(run->Field(1, kNoteLength10ms), c.hundredths) << c.ticks;
        EXPECT_EQ(run->Field(1, kNoteLength96ths), c.ninetySixths) << c.ticks;
    }
}

TEST(ScoreNoteLabelerTest, PitchIsNamedAndPlacedInTheKey)
{
    const struct
    {
        int fifths;
        ScoreMode mode;
        int note;
        std::string name;
        std::string relative;
        std::string key;
    } cases[] = {
        {3, ScoreMode::kMajor, 57, "A4", "0", "3"},  {3, ScoreMode::kMinor, 57, "A4", "3", "3"},
        {3, ScoreMode::kDorian, 57, "A4", "0", "3"}, {-1, ScoreMode::kMajor, 53, "F4", "0", "11"},
        {0, ScoreMode::kMajor, 61, "Db5", "1", "0"},
    };
    for (const auto& c : cases)
    {
        auto run = SingleNote(
            [&](TemporalScore& score)
            {
                score.AddKeyMark(ScoreKey(c.mode, c.fifths));
                score.AddNote(Note(c.note, 960));
            });
        EXPECT_EQ(run->Field(1, kNotePitch), c.name);
        EXPECT_EQ(run->Field(1, kNoteRelativePitch), c.relative) << c.fifths << " " << c.mode.GetName();
        EXPECT_EQ(run->Field(1, kNoteKey), c.key);
        EXPECT_EQ(run->Field(0, kNotePitch), "xx");
        EXPECT_EQ(run->Field(0, kNoteKey), c.key);
    }
}

TEST(ScoreNoteLabelerTest, NeighboursAreTheNearestSungNotesSyllablesAndPhonemes)
{
    TemporalScore score;
    score.AddNote(Note(67, 960, "[a|i]"));
    score.AddNote(Rest(960));
    score.AddNote(Note(60, 960, "[k,o]"));
    score.AddNote(Note(65, 960, "[u]"));
    LabelRun run;
    run.Make(score);
    ASSERT_THAT(run.Column(kPhoneme), ElementsAre("pau", "a", "i", "pau", "k", "o", "u", "pau"));

    EXPECT_THAT(run.Column(kPhoneme.Plus(-2)), ElementsAre("xx", "xx", "pau", "a", "i", "pau", "k", "o"));
    EXPECT_THAT(run.Column(kPhoneme.Plus(2)), ElementsAre("i", "pau", "k", "o", "u", "pau", "xx", "xx"));
    EXPECT_THAT(run.Column(kPhonemeFlags.Plus(-2)), ElementsAre("xx", "xx", "00", "00", "00", "00", "00", "00"));
    // Syllables and notes next door skip the rests; the rest itself sits between them.
    EXPECT_THAT(run.Column(kSyllablePhonemeCount.In('a')), ElementsAre("xx", "xx", "1", "1", "1", "1", "2", "1"));
    EXPECT_THAT(run.Column(kSyllablePhonemeCount.In('c')), ElementsAre("1", "1", "2", "2", "1", "1", "xx", "xx"));
    EXPECT_THAT(run.Column(kNotePitch.In('d')), ElementsAre("xx", "xx", "xx", "G5", "G5", "G5", "C5", "F5"));
    EXPECT_THAT(run.Column(kNotePitch.In('f')), ElementsAre("G5", "C5", "C5", "C5", "F5", "F5", "xx", "xx"));
    EXPECT_THAT(run.Column(LabelField{'d', 9}), ElementsAre("xx", "xx", "xx", "xx", "xx", "xx", "xx", "xx"));
    // A fifth higher before, a fourth lower: p7 and m5.
    EXPECT_THAT(run.Column(kPitchStepFromPrev), ElementsAre("xx", "xx", "xx", "xx", "p7", "p7", "m5", "xx"));
    EXPECT_THAT(run.Column(kPitchStepToNext), ElementsAre("xx", "m7", "m7", "xx", "p5", "p5", "xx", "xx"));
    EXPECT_THAT(run.Column(kAccent), ElementsAre("xx", "0", "0", "xx", "0", "0", "0", "xx"));
}

TEST(ScoreNoteLabelerTest, SyllablePositionsAndCountsAreClamped)
{
    TemporalScore score;
    score.AddNote(Note(60, 960, "[a|i]"));
    score.AddNote(Note(60, 960, "[a|i|u|e]"));
    score.AddNote(Note(60, 960, "[a,a,a,a,a,a,a,a,a,a,a,a]"));
    LabelRun run;
    run.Make(score);
    EXPECT_THAT(run.Column(kSyllableFromNoteStart), ::testing::IsSupersetOf({"1", "2"}));
    EXPECT_EQ(run.Field(1, kSyllableFromNoteStart), "1");
    EXPECT_EQ(run.Field(1, kSyllableFromNoteEnd), "2");
    EXPECT_EQ(run.Field(2, kSyllableFromNoteStart), "2");
    EXPECT_EQ(run.Field(2, kSyllableFromNoteEnd), "1");
    EXPECT_EQ(run.Field(1, kNoteSyllableCount), "2");
    EXPECT_EQ(run.Field(3, kNoteSyllableCount), "3");
    const uint64_t last = run.FirstLabelOf(3);
    EXPECT_EQ(run.Field(last, kSyllablePhonemeCount), "9");
    EXPECT_EQ(run.Field(last, kPhonemeFromSyllableStart), "1");
    EXPECT_EQ(run.Field(last, kPhonemeFromSyllableEnd), "9");
    EXPECT_EQ(run.Field(last + 11, kPhonemeFromSyllableStart), "9");
    EXPECT_EQ(run.Field(last + 11, kPhonemeFromSyllableEnd), "1");
    EXPECT_EQ(run.Field(last, kSyllablePhonemeCount.In('a')), "1");
}

TEST(ScoreNoteLabelerTest, PositionInTheMeasure)
{
    TemporalScore score;
    score.AddTempoMark(120);
    for (int i = 0; i < 4; ++i)
        score.AddNote(Note(60, 960));
    LabelRun run;
    run.Make(score);
    std::vector<std::string> family;
    for (int offset = 0; offset < 8; ++offset)
        family.push_back(run.Field(2, kPositionInMeasure.Plus(offset)));
    EXPECT_THAT(family, ElementsAre("2", "3", "5", "15", "24", "72", "25", "75"));
    // Rests have no phrase; the sung notes are one phrase of four.
    EXPECT_EQ(run.Field(0, kPositionInPhrase), "xx");
    EXPECT_EQ(run.Field(2, kPositionInPhrase), "2");
    EXPECT_EQ(run.Field(2, kPositionInPhrase.Plus(1)), "3");
    EXPECT_EQ(run.Field(2, kPositionInPhrase.Plus(3)), "15");
}

TEST(ScoreNoteLabelerTest, DistancesToAccentsAndStaccatosStopAtRests)
{
    ScoreNote accented = Note(60, 960);
    accented.accent = true;
    ScoreNote staccato = Note(60, 960);
    staccato.staccato = true;
    TemporalScore score;
    score.AddTempoMark(120);
    score.AddNote(accented);
    score.AddNote(staccato);
    score.AddNote(Note(60, 960));
    score.AddNote(accented);
    score.AddNote(Rest(960));
    score.AddNote(Note(60, 960));
    LabelRun run;
    run.Make(score);
    EXPECT_THAT(run.Column(kNotesToNextAccent), ElementsAre("xx", "3", "2", "1", "xx", "xx", "xx", "xx"));
    EXPECT_THAT(run.Column(kNotesFromPrevAccent), ElementsAre("xx", "xx", "1", "2", "3", "xx", "xx", "xx"));
    EXPECT_THAT(run.Column(kNotesToNextAccent.Plus(2)), ElementsAre("xx", "15", "10", "5", "xx", "xx", "xx", "xx"));
    EXPECT_THAT(run.Column(kNotesFromPrevAccent.Plus(2)), ElementsAre("xx", "xx", "5", "10", "15", "xx", "xx", "xx"));
    EXPECT_THAT(run.Column(kNotesToNextAccent.Plus(4)), ElementsAre("xx", "72", "48", "24", "xx", "xx", "xx", "xx"));
    EXPECT_THAT(run.Column(kNotesToNextStaccato), ElementsAre("xx", "1", "xx", "xx", "xx", "xx", "xx", "xx"));
    EXPECT_THAT(run.Column(kNotesFromPrevStaccato), ElementsAre("xx", "xx", "xx", "1", "2", "xx", "xx", "xx"));
    EXPECT_THAT(run.Column(kAccent), ElementsAre("xx", "1", "0", "0", "1", "xx", "0", "xx"));
    EXPECT_THAT(run.Column(kStaccato), ElementsAre("xx", "0", "1", "0", "0", "xx", "0", "xx"));
}

TEST(ScoreNoteLabelerTest, SlursPhrasesAndSongCounts)
{
    ScoreNote first = Note(60, 960);
    first.slurStart = true;
    TemporalScore score;
    score.AddDynamicsMark(ScoreDynamics::kMf);
    score.AddNote(first);
    ScoreNote breath = Note(62, 960);
    breath.breath = true;
    score.AddNote(breath);
    ScoreNote last = Note(64, 960);
    last.slurStop = true;
    score.AddNote(last);
    score.AddNote(Rest(960));
    score.AddNote(Note(65, 960, "[a|i]"));
    LabelRun run;
    run.Make(score);
    ASSERT_THAT(run.Column(kPhoneme), ElementsAre("pau", "a", "a", "br", "a", "pau", "a", "i", "pau"));

    EXPECT_THAT(run.Column(kSlurAtStart), ElementsAre("0", "0", "1", "1", "1", "0", "0", "0", "0"));
    EXPECT_THAT(run.Column(kSlurAtEnd), ElementsAre("0", "1", "1", "1", "0", "0", "0", "0", "0"));
    EXPECT_THAT(run.Column(kDynamics), ElementsAre("mf", "mf", "mf", "mf", "mf", "mf", "mf", "mf", "mf"));
    // A breath and a rest each end a phrase: [C D] [E] [F].
    EXPECT_THAT(run.Column(kPhraseSyllableCount.In('g')), ElementsAre("xx", "xx", "xx", "xx", "2", "1", "1", "1", "2"));
    EXPECT_THAT(run.Column(kPhraseSyllableCount), ElementsAre("xx", "2", "2", "2", "1", "xx", "2", "2", "xx"));
    EXPECT_THAT(run.Column(kPhraseNoteCount), ElementsAre("xx", "2", "2", "2", "1", "xx", "1", "1", "xx"));
    EXPECT_THAT(run.Column(kPhraseSyllableCount.In('i')), ElementsAre("2", "1", "1", "1", "2", "2", "xx", "xx", "xx"));
    // 8 syllables and 7 notes over 3 measures, 3 phrases.
    EXPECT_EQ(run.Field(0, kSongSyllablesPerMeasure), "2");
    EXPECT_EQ(run.Field(0, kSongNotesPerMeasure), "2");
    EXPECT_EQ(run.Field(0, kSongPhraseCount), "3");
}

TEST(ScoreNoteLabelerTest, NoteDataErrorsAndCombinedSyllabic)
{
    ScoreNoteLabeler empty{ScoreBeat(), ScoreDynamics(), ScoreKey()};
    const std::vector<std::pair<std::string, std::function<void()>>> calls = {
        {"ScoreNoteLabeler::IsRest() data_list_ is NULL", [&] { empty.IsRest(); }},
        {"ScoreNoteLabeler::GetLyric() data_list_ is empty", [&] { empty.GetLyric(); }},
        {"ScoreNoteLabeler::GetSyllabic() data_list_ is empty", [&] { empty.GetSyllabic(); }},
        {"ScoreNoteLabeler::GetPitch() data_list_ is NULL", [&] { empty.GetPitch(); }},
    };
    for (const auto& [message, call] : calls)
    {
        try
        {
            call();
            ADD_FAILURE() << message;
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(error.what(), message);
        }
    }

    const auto combine = [](std::vector<ScoreSyllabic> parts)
    {
        ScoreNoteLabeler labeler{ScoreBeat(), ScoreDynamics(), ScoreKey()};
        for (const ScoreSyllabic& part : parts)
        {
            ScoreNote note = Note(60, 960, "ka");
            note.syllabic = part;
            labeler.AddNoteData(note, 100);
        }
        return labeler.GetSyllabic().GetName();
    };
    EXPECT_EQ(combine({ScoreSyllabic::kBegin, ScoreSyllabic::kEnd}), "single");
    EXPECT_EQ(combine({ScoreSyllabic::kMiddle, ScoreSyllabic::kEnd}), "end");
    EXPECT_EQ(combine({ScoreSyllabic::kEnd, ScoreSyllabic::kBegin}), "middle");
    EXPECT_EQ(combine({ScoreSyllabic::kSingle, ScoreSyllabic::kMiddle}), "middle");
    EXPECT_EQ(combine({ScoreSyllabic::kBegin, ScoreSyllabic::kSingle}), "begin");
}

TEST(ScoreSyllableLabelerTest, ConsonantsCountToTheVowelsOfTheirSyllable)
{
    ScoreSyllableLabeler syllable(0, "");
    for (const auto& [kind, name] :
         std::vector<std::pair<std::string, std::string>>{{"c", "k"}, {"v", "a"}, {"c", "N"}, {"c", "t"}})
        syllable.AddPhoneme(ScorePhonemeInfo(kind, name, 0));
    syllable.NumberPhonemes();
    std::vector<std::string> fromPrev, toNext, kinds;
    for (size_t i = 0; i < syllable.GetPhonemeCount(); ++i)
    {
        ScoreLabelData record;
        label_adapters::CurrentPhonemeLabel label(record);
        syllable.GetPhoneme(i).SetLabel(label, 0);
        fromPrev.push_back(record.Get(singing_label::kPhonemesSincePrevVowel));
        toNext.push_back(record.Get(singing_label::kPhonemesUntilNextVowel));
        kinds.push_back(record.Get(singing_label::kPhonemeKind));
    }
    EXPECT_THAT(fromPrev, ElementsAre("xx", "xx", "1", "2"));
    EXPECT_THAT(toNext, ElementsAre("1", "xx", "xx", "xx"));
    EXPECT_THAT(kinds, ElementsAre("c", "v", "c", "c"));
}

TEST(ScorePhonemeLabelerTest, FlagModeDecidesBitSixteen)
{
    const struct
    {
        std::string lyric;
        int32_t mode;
        std::string flags;
    } cases[] = {
        {"[a]#^%", 0, "13"}, {"[a]#^%", 1, "03"}, {"[a]#^%", 2, "13"}, {"[a]%", 2, "11"}, {"[a]", 1, "00"},
    };
    for (const auto& c : cases)
    {
        auto run = SingleNote([&](TemporalScore& score) { score.AddNote(Note(60, 960, c.lyric)); },
                              ScoreLabelMaker::LabelOutputOptions(false, c.mode, 2));
        EXPECT_EQ(run->Field(1, kPhonemeFlags), c.flags) << c.lyric << " " << c.mode;
        EXPECT_EQ(run->Field(0, kPhonemeFlags.Plus(1)), c.flags);
    }
    try
    {
        SingleNote([](TemporalScore& score) { score.AddNote(Note(60, 960)); },
                   ScoreLabelMaker::LabelOutputOptions(false, 3, 2));
        FAIL() << "flag mode 3 was accepted";
    }
    catch (const std::invalid_argument& error)
    {
        EXPECT_STREQ(error.what(), "ScorePhonemeLabeler::SetLabel() Overwrite enable flag is invalid");
    }
}

TEST(ScoreLabelMakerTest, TimeModesAndMonophoneOutput)
{
    const auto times = [](int32_t mode)
    {
        auto run = SingleNote([](TemporalScore& score) { score.AddNote(Note(60, 960, "[k,a|N]")); },
                              ScoreLabelMaker::LabelOutputOptions(false, 1, mode));
        std::vector<std::pair<double, double>> out;
        for (uint64_t i = 0; i < run->labels.GetSize(); ++i)
            out.emplace_back(run->labels.GetBeginTime(i), run->labels.GetEndTime(i));
        return out;
    };
    using Times = std::vector<std::pair<double, double>>;
    EXPECT_EQ(times(0), (Times{{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}));
    EXPECT_EQ(times(1), (Times{{0, 2.4}, {2.4, 3.0}, {2.4, 3.0}, {2.4, 3.0}, {3.0, 4.8}}));
    EXPECT_EQ(times(2), (Times{{0, 2.4}, {2.4, -1}, {-1, -1}, {-1, 3.0}, {3.0, 4.8}}));

    auto mono = SingleNote([](TemporalScore& score) { score.AddNote(Note(60, 960, "[k,a]")); },
                           ScoreLabelMaker::LabelOutputOptions(true, 1, 2));
    ASSERT_EQ(mono->labels.GetSize(), 4u);
    EXPECT_EQ(mono->labels.GetContext(1).GetSize(), 1u);
    EXPECT_EQ(mono->labels.GetContext(1).Get(0), "k");
    EXPECT_EQ(mono->labels.GetContext(3).Get(0), "pau");
}

} // namespace
} // namespace hvsinger2

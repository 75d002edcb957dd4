#include "engine/score/ScoreElements.h"

#include <gtest/gtest.h>

#include <sstream>

namespace hvsinger2
{
namespace
{

template <typename T>
std::string Text(const T& value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

template <typename F>
void ExpectMessage(F&& f, const std::string& message)
{
    try
    {
        f();
        ADD_FAILURE() << "no exception, expected " << message;
    }
    catch (const std::exception& e)
    {
        EXPECT_EQ(e.what(), message);
    }
}

TEST(ScoreLanguage, NumbersAndTexts)
{
    const std::pair<const char*, uint32_t> spellings[] = {
        {"ja", 1}, {"ja_jp", 1}, {"en-us", 2}, {"zh_CN", 3}, {"zh-tw", 4}, {"ko_kr", 5}, {"fr", 6},
        {"zh", 0}, {"JA-JP", 0}, {"Ja-JP", 0}, {"", 0},      {"de", 0},    {"en ", 0},
    };
    for (const auto& [text, language] : spellings)
        EXPECT_EQ(LanguageCodeFromString(text), language) << text;

    EXPECT_EQ(LanguageCodeToString(3), "zh_CN");
    EXPECT_EQ(GetLanguageTag(6), "fr-FR");
    EXPECT_EQ(GetLanguageCode(3), "CHI");
    EXPECT_EQ(GetLanguageCode(4), "CHI");
    for (uint32_t outside : {0u, 7u, 0xFFFFFFFFu})
    {
        EXPECT_EQ(GetLanguageTag(outside), "");
        EXPECT_EQ(GetLanguageCode(outside), "");
        EXPECT_EQ(LanguageCodeToString(outside), "");
    }
}

TEST(ScoreDynamics, NamesInAnyCase)
{
    EXPECT_EQ(ScoreDynamics().GetIndex(), 5u);
    EXPECT_EQ(Text(ScoreDynamics()), "n");
    const std::pair<const char*, uint64_t> names[] = {
        {"OTHER-DYNAMICS", 5}, {"f4", 10}, {"ffff", 10}, {"F2", 8}, {"fF", 8}, {"pppp", 0}, {"P1", 3}, {"mp", 4},
    };
    for (const auto& [name, index] : names)
        EXPECT_EQ(ScoreDynamics(name).GetIndex(), index) << name;
    EXPECT_EQ(Text(ScoreDynamics("OTHER-DYNAMICS")), "n");
    EXPECT_EQ(ScoreDynamics("p4").GetMusicXmlName(), "pppp");
    EXPECT_EQ(ScoreDynamics::kMf, ScoreDynamics(6));
    EXPECT_EQ(ScoreDynamics::kF4.GetName(), "f4");

    for (const char* bad : {"sfz", "fp", ""})
        ExpectMessage([&] { ScoreDynamics{bad}; }, "ScoreDynamics::Set() invalid argument");
    ScoreDynamics kept("mf");
    EXPECT_THROW(kept.Set("sfz"), std::runtime_error);
    EXPECT_EQ(kept.GetIndex(), 6u);
    EXPECT_THROW(ScoreDynamics(11), std::out_of_range);
}

TEST(ScoreBeat, MeasureLengthsZerosAndOverflows)
{
    const struct
    {
        uint64_t beats, type, length;
    } cases[] = {{4, 4, 3840},
                 {3, 8, 1440},
                 {6, 8, 2880},
                 {5, 4, 4800},
                 {7, 16, 1680},
                 {1, 3, 1280},
                 {ScoreBeat::kMaxBeats, 1, ScoreBeat::kMaxBeats * kTicksPerWholeNote},
                 {1, ScoreBeat::kMaxBeatType, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ScoreBeat(c.beats, c.type).GetMeasureLength(), c.length) << c.beats << "/" << c.type;

    EXPECT_EQ(Text(ScoreBeat(6, 8)), "6/8");
    ScoreBeat beat(3, 4);
    ExpectMessage([&] { beat.SetBeats(0); }, "ScoreBeat::SetBeats() invalid value");
    ExpectMessage([&] { beat.SetBeatType(0); }, "ScoreBeat::SetBeatType() invalid value");
    EXPECT_THROW(ScoreBeat(4, 0), std::range_error);
    EXPECT_THROW(ScoreBeat(0, 4), std::range_error);
    EXPECT_THROW(beat.SetBeats(ScoreBeat::kMaxBeats + 1), std::range_error);
    // Beats whose measure would not fit, refused before they reach any measure arithmetic.
    ExpectMessage([&] { beat.SetBeats(ScoreBeat::kMaxBeats + 1); }, "ScoreBeat::SetBeats() invalid value");
    ExpectMessage([&] { beat.SetBeats(UINT64_MAX / kTicksPerWholeNote + 1); }, "ScoreBeat::SetBeats() invalid value");
    ExpectMessage([&] { beat.SetBeatType(ScoreBeat::kMaxBeatType + 1); }, "ScoreBeat::SetBeatType() invalid value");
    EXPECT_EQ(Text(beat), "3/4");
}

TEST(ScoreModeAndKey, LookupAndFifths)
{
    EXPECT_EQ(ScoreMode("DORIAN").GetIndex(), 2u);
    EXPECT_EQ(Text(ScoreMode()), "major");
    EXPECT_EQ(ScoreMode::kNone.GetName(), "none");
    ExpectMessage([] { ScoreMode{""}; }, "ScoreMode::Set() invalid argument");

    const std::pair<int32_t, uint64_t> fifths[] = {{0, 0}, {-1, 11}, {-3, 9}, {-12, 0}, {-13, 11}, {14, 2}, {7, 7}};
    for (const auto& [f, index] : fifths)
    {
        ScoreKey key(ScoreMode::kMinor, f);
        EXPECT_EQ(key.GetFifthsIndex(), index) << f;
        EXPECT_EQ(key.GetFifths(), f);
    }
    ScoreKey key;
    EXPECT_EQ(key.GetMode(), ScoreMode::kMajor);
    key.SetFifths(-1);
    EXPECT_EQ(key.GetFifthsIndex(), 11u);
}

TEST(ScorePitch, SetAndTranspose)
{
    const struct
    {
        const char* name;
        int32_t octave, alter, step, resultOctave;
    } cases[] = {
        {"c", 4, -1, 11, 3}, {"B", 4, 1, 0, 5}, {"a", 4, 0, 9, 4}, {"C", 4, -13, 11, 2}, {"G", 2, 17, 0, 4},
    };
    for (const auto& c : cases)
    {
        ScorePitch pitch;
        pitch.Set(c.name, c.octave, c.alter);
        EXPECT_EQ(pitch.GetStep(), c.step) << c.name << c.alter;
        EXPECT_EQ(pitch.GetOctave(), c.resultOctave) << c.name << c.alter;
    }

    ScorePitch kept;
    kept.Set("E", 5, 0);
    for (const char* bad : {"Db", "H", "", "CC"})
        ExpectMessage([&] { kept.Set(bad, 4, 0); }, "ScorePitch::Set() invalid argument");
    EXPECT_EQ(Text(kept), "E5");

    EXPECT_EQ(Text(ScorePitch()), "C4");
    EXPECT_EQ(Text(ScorePitch::Transpose(69 % 12, 69 / 12, 0)), "A5");
    EXPECT_EQ(Text(ScorePitch::Transpose(0, 4, -1)), "B3");
    EXPECT_EQ(Text(ScorePitch::Transpose(0, 4, 12)), "C5");
    EXPECT_EQ(Text(ScorePitch::Transpose(3, 0, -15)), "C-1");
    EXPECT_EQ(Text(ScorePitch::Transpose(10, 3, 0)), "Bb3");
}

TEST(ScorePitch, ArithmeticBorrowsAndCarries)
{
    ScorePitch pitch;
    pitch += 13;
    EXPECT_EQ(Text(pitch), "Db5");
    pitch -= 26;
    EXPECT_EQ(Text(pitch), "B2");
    ++pitch;
    EXPECT_EQ(Text(pitch), "C3");
    EXPECT_TRUE(pitch != ScorePitch());
    EXPECT_TRUE(ScorePitch() == ScorePitch::Transpose(0, 4, 0));

    ScorePitch low = ScorePitch::Transpose(2, 0, 0);
    ExpectMessage([&] { low -= 3; }, "ScorePitch octave is out of range : octave < 0");
    EXPECT_EQ(Text(low), "D0");
    low -= 2;
    EXPECT_EQ(Text(low), "C0");
}

TEST(ScoreSlur, StartsAndStops)
{
    using V = std::vector<int32_t>;
    ScoreSlur slur;
    slur.AddStop(1);
    EXPECT_EQ(slur.GetStops(), V{1});
    EXPECT_TRUE(slur.GetStarts().empty());

    slur.Clear();
    slur.AddStart(1);
    slur.AddStop(1);
    EXPECT_TRUE(slur.IsEmpty());

    slur.AddStart(2);
    slur.AddStart(2);
    EXPECT_EQ(slur.GetStarts(), V{2});

    // A remembered stop is removed when its start arrives and is then stopped again.
    ScoreSlur other;
    other.AddStop(3);
    other.AddStart(3);
    other.AddStop(3);
    EXPECT_TRUE(other.IsEmpty());

    ScoreSlur source;
    source.AddStart(5);
    source.AddStop(4);
    ScoreSlur target;
    target.AddStart(4);
    source.ApplyTo(target);
    EXPECT_EQ(target.GetStarts(), V{5});
    EXPECT_TRUE(target.GetStops().empty());
}

TEST(ScoreSyllabic, Lookup)
{
    EXPECT_EQ(ScoreSyllabic("MIDDLE").GetIndex(), 3u);
    EXPECT_EQ(Text(ScoreSyllabic::kEnd), "end");
    EXPECT_TRUE(ScoreSyllabic("begin") == ScoreSyllabic::kBegin);
    EXPECT_TRUE(ScoreSyllabic() != ScoreSyllabic::kBegin);
    ExpectMessage([] { ScoreSyllabic{"start"}; }, "ScoreSyllabic::Set() invalid argument");
}

TEST(ScoreNote, DefaultsAndDeepCopy)
{
    ScoreNote note;
    EXPECT_TRUE(note.rest);
    EXPECT_EQ(note.duration, 0u);
    EXPECT_EQ(Text(note.pitch), "C4");
    EXPECT_EQ(note.syllabic, ScoreSyllabic::kSingle);
    EXPECT_TRUE(note.lyric.empty());
    EXPECT_EQ(note.language, 0u);

    note.slur.AddStart(1);
    ScoreNote copy = note;
    note.slur.AddStart(2);
    note.lyric = "la";
    EXPECT_EQ(copy.slur.GetStarts().size(), 1u);
    EXPECT_TRUE(copy.lyric.empty());
}

TEST(ScorePhonemeInfo, FlagsAreTheLowByte)
{
    ScorePhonemeInfo info("v", "a", 0x1A5);
    EXPECT_EQ(info.GetKind(), "v");
    EXPECT_EQ(info.GetPhoneme(), "a");
    EXPECT_EQ(info.GetFlags(), 0xA5);
    EXPECT_EQ(ScorePhonemeInfo("c", "k", -1).GetFlags(), 0xFF);
}

} // namespace
} // namespace hvsinger2

/*
 * Tests HVScore, which takes musical events as plain numeric codes and stores them as engine
 * events. Two recorders look at it from either side: StoredEvents receives the engine events
 * through GetSingerScore().Write, and RecordingScore receives the numeric calls that CopyTo makes
 * on a target. Copies, a MusicXML round trip and the label maker's count then show what survives
 * each path. ScoreAdapter, which passes engine events on to an IHVScore, is tested alone at the
 * end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/analysis/ScoreLabelMaker.h"
#include "engine/lyric/ScoreConverter.h"
#include "engine/testing/TempFolder.h"
#include "engine/voicebase/HVScore.h"
#include "engine/voicebase/ResultCode.h"
#include "engine/voicebase/ScoreAdapter.h"

namespace hvsinger2
{
namespace
{

// The engine events an HVScore stores, as it replays them.
class StoredEvents : public IScoreWritable
{
public:
    void SetEncoding(const std::string&) override { events.push_back("encoding"); }
    void AddTempoMark(double tempo) override { events.push_back("tempo " + std::to_string(tempo)); }
    void AddBeatMark(const ScoreBeat& beat) override
    {
        events.push_back("beat " + std::to_string(beat.GetBeats()) + "/" + std::to_string(beat.GetBeatType()));
    }
    void AddDynamicsMark(const ScoreDynamics& dynamics) override
    {
        events.push_back("dynamics " + std::to_string(dynamics.GetIndex()));
    }
    void AddKeyMark(const ScoreKey& key) override
    {
        events.push_back("key " + key.GetMode().GetName() + " " + std::to_string(key.GetFifths()));
    }
    void StartCrescendo() override { events.push_back("crescendo start"); }
    void StartDiminuendo() override { events.push_back("diminuendo start"); }
    void StopCrescendo() override { events.push_back("crescendo stop"); }
    void StopDiminuendo() override { events.push_back("diminuendo stop"); }
    // The event list keeps just the kind, for checks of order; the fields are checked on the copy
    // in `notes`.
    void AddNote(const ScoreNote& note) override
    {
        events.push_back(note.rest ? "rest" : "note");
        notes.push_back(note);
    }

    std::vector<std::string> events;
    std::vector<ScoreNote> notes;
};

// Each call replays the whole score into a new recorder, so the result is a snapshot that later
// changes to `score` do not touch.
StoredEvents Stored(HVScore& score)
{
    StoredEvents stored;
    score.GetSingerScore().Write(stored);
    return stored;
}

// An IHVScore that writes down every call and can refuse notes.
class RecordingScore : public IHVScore
{
public:
    int64_t AddKeyMark(uint64_t mode, int32_t fifths) override
    {
        return Record("key " + std::to_string(mode) + " " + std::to_string(fifths));
    }
    int64_t AddBeatMark(uint64_t beats, uint64_t type) override
    {
        return Record("beat " + std::to_string(beats) + " " + std::to_string(type));
    }
    int64_t AddTempoMark(double tempo) override { return Record("tempo " + std::to_string(tempo)); }
    int64_t AddSuddenDynamicsMark(uint64_t code) override { return Record("dynamics " + std::to_string(code)); }
    int64_t AddGradualDynamicsMark(uint64_t code) override { return Record("gradual " + std::to_string(code)); }
    int64_t AddNote(uint64_t duration, const std::string& lyric, uint64_t pitch, bool accent, bool staccato,
                    uint64_t tie, uint64_t slur, uint64_t syllabic, bool breath, uint64_t language) override
    {
        // Refusing before Record keeps the refused call out of `calls`, so the list shows what the
        // target accepted.
        if (refuseNotes)
            return kResultInvalidArgument;
        // The letters stand for accent, staccato, tie, slur, syllabic, breath and language: "t1"
        // is tie code 1. Comparing this one string compares every argument of the call.
        return Record("note " + std::to_string(duration) + " " + lyric + " " + std::to_string(pitch) + " a" +
                      std::to_string(accent) + " s" + std::to_string(staccato) + " t" + std::to_string(tie) + " l" +
                      std::to_string(slur) + " y" + std::to_string(syllabic) + " b" + std::to_string(breath) + " g" +
                      std::to_string(language));
    }
    int64_t AddRest(uint64_t duration) override
    {
        if (refuseNotes)
            return kResultInvalidArgument;
        return Record("rest " + std::to_string(duration));
    }

    bool refuseNotes = false;
    std::vector<std::string> calls;

private:
    // Success is returned so that CopyTo goes on to the next event.
    int64_t Record(const std::string& call)
    {
        calls.push_back(call);
        return kResultSuccess;
    }
};

int64_t Note(HVScore& score, uint64_t pitch, uint64_t tie = 0, uint64_t slur = 0, uint64_t syllabic = 0,
             uint64_t language = 1)
{
    return score.AddNote(480, "la", pitch, false, false, tie, slur, syllabic, false, language);
}

TEST(HVScore, NoteFieldsAndRefusedCodes)
{
    HVScore score;
    EXPECT_EQ(score.AddRest(240), 0);
    // Pitch 60 is stored as octave 5, step 0 (60 = 5 * 12 + 0). Tie and slur code 2 mean stop, and
    // syllabic code 3 means end.
    EXPECT_EQ(score.AddNote(960, "ka[k,a]", 60, true, false, 2, 2, 3, true, 2), 0);
    // Pitch 71 is 5 * 12 + 11, so octave 5, step 11. Language 9 is not refused but stored as 0,
    // unlike the codes below.
    EXPECT_EQ(Note(score, 71, 1, 1, 1, 9), 0);

    struct Refused
    {
        uint64_t duration;
        uint64_t pitch;
        uint64_t tie;
        uint64_t slur;
        uint64_t syllabic;
    };
    // Each row breaks one argument: no duration, then tie 3, slur 3 and syllabic 4, each one past
    // its last code, then a pitch far out of range.
    const Refused refused[] = {
        {0, 60, 0, 0, 0}, {480, 60, 3, 0, 0}, {480, 60, 0, 3, 0}, {480, 60, 0, 0, 4}, {480, ~0ull, 0, 0, 0},
    };
    for (const Refused& r : refused)
        EXPECT_EQ(score.AddNote(r.duration, "x", r.pitch, false, false, r.tie, r.slur, r.syllabic, false, 1), 5);
    EXPECT_EQ(score.AddRest(0), 5);

    const StoredEvents stored = Stored(score);
    // One rest and two notes: the six refused calls have stored nothing.
    ASSERT_EQ(stored.notes.size(), 3u);
    EXPECT_TRUE(stored.notes[0].rest);
    EXPECT_EQ(stored.notes[0].duration, 240u);
    EXPECT_EQ(stored.notes[0].lyric, "");

    const ScoreNote& first = stored.notes[1];
    EXPECT_FALSE(first.rest);
    EXPECT_EQ(first.duration, 960u);
    EXPECT_EQ(first.lyric, "ka[k,a]");
    EXPECT_EQ(first.pitch.GetStep(), 0);
    EXPECT_EQ(first.pitch.GetOctave(), 5);
    EXPECT_TRUE(first.accent && !first.staccato && first.breath);
    EXPECT_TRUE(!first.tieStart && first.tieStop);
    EXPECT_TRUE(!first.slurStart && first.slurStop);
    EXPECT_EQ(first.syllabic, ScoreSyllabic::kEnd);
    EXPECT_EQ(first.language, 2u);

    const ScoreNote& second = stored.notes[2];
    EXPECT_EQ(second.pitch.GetStep(), 11);
    EXPECT_EQ(second.pitch.GetOctave(), 5);
    EXPECT_EQ(second.syllabic, ScoreSyllabic::kBegin);
    EXPECT_EQ(second.language, 0u);
    EXPECT_TRUE(second.tieStart && second.slurStart);
}

TEST(HVScore, MarksAndRefusedMarkCodes)
{
    HVScore score;
    EXPECT_EQ(score.AddKeyMark(1, -3), 0);
    // The modes are 0 and 1, so 2 is the first one refused.
    EXPECT_EQ(score.AddKeyMark(2, 0), 5);
    EXPECT_EQ(score.AddBeatMark(3, 8), 0);
    EXPECT_EQ(score.AddBeatMark(0, 4), 5);
    EXPECT_EQ(score.AddBeatMark(4, 0), 5);
    EXPECT_EQ(score.AddTempoMark(96.5), 0);
    // NaN compares false with every number, so a plain `tempo <= 0` test would let it through; it
    // has to be refused as well.
    for (double tempo : {0.0, -120.0, std::nan("")})
        EXPECT_EQ(score.AddTempoMark(tempo), 5) << tempo;
    EXPECT_EQ(score.AddSuddenDynamicsMark(5), 0);
    // 10 is the highest code for sudden dynamics.
    EXPECT_EQ(score.AddSuddenDynamicsMark(10), 0);
    EXPECT_EQ(score.AddSuddenDynamicsMark(11), 5);
    // In order the codes mean crescendo start, crescendo stop, diminuendo start and diminuendo
    // stop.
    for (uint64_t code = 0; code < 4; ++code)
        EXPECT_EQ(score.AddGradualDynamicsMark(code), 0);
    EXPECT_EQ(score.AddGradualDynamicsMark(4), 5);

    // None of the refused marks appears here. std::to_string writes a double with six decimals,
    // hence "96.500000".
    EXPECT_EQ(Stored(score).events,
              (std::vector<std::string>{"key minor -3", "beat 3/8", "tempo 96.500000", "dynamics 5", "dynamics 10",
                                        "crescendo start", "crescendo stop", "diminuendo start", "diminuendo stop"}));
    score.Clear();
    EXPECT_TRUE(Stored(score).events.empty());
}

TEST(HVScore, CopyToReplaysEveryEventInOrder)
{
    HVScore score;
    score.AddTempoMark(120);
    score.AddBeatMark(4, 4);
    score.AddKeyMark(0, 2);
    score.AddSuddenDynamicsMark(7);
    score.AddGradualDynamicsMark(2);
    // Nonzero values in most fields make a lost or swapped argument visible in the recorded
    // string.
    score.AddNote(960, "a", 64, true, true, 0, 1, 1, true, 5);
    score.AddRest(480);
    score.AddGradualDynamicsMark(3);
    score.AddNote(480, "b", 62, false, false, 0, 2, 3, false, 0);

    RecordingScore target;
    ASSERT_EQ(score.CopyTo(target), 0);
    // The codes come out as they went in, though the score holds them as engine events in between:
    // syllabic 1 is "y1" and language 5 is "g5".
    const std::vector<std::string> expected = {"tempo 120.000000", "beat 4 4",  "key 0 2",
                                               "dynamics 7",       "gradual 2", "note 960 a 64 a1 s1 t0 l1 y1 b1 g5",
                                               "rest 480",         "gradual 3", "note 480 b 62 a0 s0 t0 l2 y3 b0 g0"};
    EXPECT_EQ(target.calls, expected);

    // Into another HVScore and back out gives the same calls.
    HVScore copy;
    ASSERT_EQ(score.CopyTo(copy), 0);
    RecordingScore again;
    ASSERT_EQ(copy.CopyTo(again), 0);
    EXPECT_EQ(again.calls, expected);
}

TEST(HVScore, CopyToStopsAtTheFirstRefusedEvent)
{
    HVScore score;
    score.AddTempoMark(100);
    score.AddKeyMark(1, 0);
    Note(score, 60);
    score.AddTempoMark(90);
    Note(score, 62);
    RecordingScore target;
    target.refuseNotes = true;
    // CopyTo returns the target's own code, 5, and does not undo what it has sent: the tempo and
    // key stay in the target, while the tempo of 90 after the refused note is not sent.
    EXPECT_EQ(score.CopyTo(target), 5);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"tempo 100.000000", "key 1 0"}));
}

// Tied notes form one labeler in the label maker: a copy must keep the chain.
uint64_t LabelerCount(HVScore& score)
{
    ScoreConverter converter;
    ScoreLabelMaker maker(converter, false);
    score.GetSingerScore().Write(maker);
    return maker.GetLabelerCount();
}

TEST(HVScore, CopyKeepsTiesOfANoteTiedOnBothSides)
{
    HVScore score;
    ScoreNote note;
    note.rest = false;
    note.duration = 960;
    note.lyric = "a";
    note.pitch = ScorePitch::Transpose(0, 5, 0);
    // AddNote of HVScore takes one tie code, so a note with both tieStart and tieStop cannot be
    // made with it. The three notes are therefore written directly into the engine score.
    for (const auto& [start, stop] : {std::pair{true, false}, {true, true}, {false, true}})
    {
        note.tieStart = start;
        note.tieStop = stop;
        score.GetSingerScore().AddNote(note);
    }
    // A leading rest, then the chain as one labeler.
    ASSERT_EQ(LabelerCount(score), 2u);

    // Sent as "none", the middle note would end the chain for a target that is not an engine score.
    RecordingScore target;
    ASSERT_EQ(score.CopyTo(target), 0);
    // The middle note, tied on both sides, is sent as code 1: the start is kept and the stop
    // dropped. The last note is sent as 2.
    EXPECT_EQ(target.calls,
              (std::vector<std::string>{"note 960 a 60 a0 s0 t1 l0 y0 b0 g0", "note 960 a 60 a0 s0 t1 l0 y0 b0 g0",
                                        "note 960 a 60 a0 s0 t2 l0 y0 b0 g0"}));
    HVScore copy;
    ASSERT_EQ(score.CopyTo(copy), 0);
    // The copy received its middle note as a mere tie start, yet the chain still forms one labeler
    // after the leading rest.
    EXPECT_EQ(LabelerCount(copy), 2u);
    RecordingScore again;
    ASSERT_EQ(copy.CopyTo(again), 0);
    EXPECT_EQ(again.calls, target.calls);
}

TEST(HVScore, MusicXmlRoundTripAndMissingFile)
{
    HVScore score;
    score.AddTempoMark(132);
    score.AddBeatMark(3, 4);
    // This note starts a tie and a slur, and the next one ends both, so the file has to carry the
    // pairs.
    score.AddNote(960, "la", 67, false, false, 1, 1, 0, false, 1);
    score.AddNote(960, "la", 67, false, false, 2, 2, 0, false, 1);
    score.AddNote(960, "li", 69, false, false, 0, 0, 0, false, 1);
    test::TempFolder folder("hvscore");
    const std::string path = folder.File("score.musicxml");
    ASSERT_EQ(score.WriteMusicXml(path), 0);

    HVScore read;
    ASSERT_EQ(read.ReadMusicXml(path), 0);
    RecordingScore original;
    RecordingScore back;
    ASSERT_EQ(score.CopyTo(original), 0);
    ASSERT_EQ(read.CopyTo(back), 0);
    auto notes = [](const RecordingScore& s)
    {
        std::vector<std::string> notes;
        // Other calls are left out, so the test does not ask for the marks to come back in the
        // same form.
        for (const std::string& call : s.calls)
            if (call.starts_with("note"))
                notes.push_back(call);
        return notes;
    };
    // The strings hold tie, slur and language as well as pitch and duration, so all of these must
    // survive the file.
    EXPECT_EQ(notes(back), notes(original));

    // A file that cannot be read and a path that cannot be written both give 2.
    EXPECT_EQ(read.ReadMusicXml(folder.File("no-such-score.xml")), 2);
    EXPECT_EQ(read.WriteMusicXml("/no/such/folder/score.musicxml"), 2);
}

TEST(ScoreAdapter, ConvertsDurationsFromTheSourceDivisions)
{
    RecordingScore target;
    // The source counts 480 divisions to a quarter and the target 960, so 240 becomes 480. A new
    // ScoreNote is a rest, as the recorded calls show.
    ScoreAdapter adapter(&target, 480);
    ScoreNote rest;
    rest.duration = 240;
    adapter.AddNote(rest);
    // Multiplying this duration by 960 before dividing would overflow 64 bits. The expected value
    // converts the whole quarters and the remainder separately, the latter times 960 / 480 = 2,
    // and the sum still fits.
    rest.duration = std::numeric_limits<uint64_t>::max() / 2;
    adapter.AddNote(rest);
    EXPECT_EQ(target.calls.at(0), "rest 480");
    EXPECT_EQ(target.calls.at(1), "rest " + std::to_string(std::numeric_limits<uint64_t>::max() / 2 / 480 * 960 +
                                                           std::numeric_limits<uint64_t>::max() / 2 % 480 * 2));
    // Durations are divided by this number, so zero is refused on construction.
    EXPECT_THROW(ScoreAdapter(&target, 0), std::invalid_argument);
}

} // namespace
} // namespace hvsinger2

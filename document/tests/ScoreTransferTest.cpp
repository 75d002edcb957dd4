/*
 * Checks the two directions between a Score and an engine score that is fed by calls.
 * CopyToHVScore walks the document in clock order and sends marks, rests and notes, which
 * RecordingScore keeps as text to be compared with lists worked out by hand. The adapters
 * ScoreForHVScore and ScoreForMusicalSymbol take the same kind of calls and build tracks from
 * them, each keeping a running position that notes and rests move on. In both directions 0 means
 * accepted and 5 refused. WriteAnalysedPhonemes brings the phonemes back to the notes.
 */
#include "document/ScoreTransfer.h"

#include "document/EventTrees.h"
#include "document/SongTreeIds.h"
#include "document/testing/RecordingScore.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace
{
namespace ids = SongTreeIds;

// Written as bytes so that the test does not depend on the encoding of the source. The transfer
// turns it into a plain "$" or keeps it, depending on the flags.
const std::string kWideDollar = "\xef\xbc\x84";

// Only what the tests vary is listed; the rest of a note takes the plain values that AddNotes
// passes.
struct NoteSpec
{
    int clock;
    int duration;
    std::string lyric;
    int pitch;
    // Runs after the lyric is set and just before the note is added, so it can add or replace any
    // property.
    std::function<void(juce::ValueTree&)> extra = nullptr;
};

// An ASSERT here leaves only this helper and the calling test goes on, which is why
// ThirtyNotesGiveTheCallSequenceWorkedOutByHand counts the notes before it uses them.
void AddNotes(Score& score, const std::vector<NoteSpec>& notes)
{
    for (const NoteSpec& spec : notes)
    {
        juce::ValueTree note =
            CreateNoteTree(spec.clock, spec.duration, "", spec.pitch, 0, 0, false, false, false, false);
        // The lyric is set directly and not through the builder, so a leading dash stays as typed
        // while Syllabic stays 0. The syllabic numbers expected from the transfer therefore come
        // from the dashes.
        note.setProperty(ids::Lyric, juce::String::fromUTF8(spec.lyric.c_str()), nullptr);
        if (spec.extra)
            spec.extra(note);
        ASSERT_TRUE(score.GetNoteTrack().AddEvent(note, nullptr)) << spec.clock;
    }
}

std::function<void(juce::ValueTree&)> Set(std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    // The array behind an initializer_list dies with the call, while the returned function runs
    // later, so the pairs are copied into a vector that it owns.
    std::vector<std::pair<const char*, juce::var>> list(properties);
    return [list](juce::ValueTree& note)
    {
        for (const auto& [name, value] : list)
            note.setProperty(name, value, nullptr);
    };
}

// Has to match the text RecordingScore makes of a note call character by character. The flags
// bring their own leading space, as in " accent", and an empty lyric leaves two spaces in a row.
std::string Note(int duration, const std::string& lyric, int pitch, const std::string& flags, int tie, int slur,
                 int syllabic, bool breath = false)
{
    return "Note " + std::to_string(duration) + " " + lyric + " " + std::to_string(pitch) + flags + " tie " +
           std::to_string(tie) + " slur " + std::to_string(slur) + " syllabic " + std::to_string(syllabic) +
           (breath ? " breath" : "") + " language 0";
}

// Covers the forms an entry can take: an array whose first text is used, an empty array, and a
// value that is no array. The last two must add nothing to a lyric.
juce::ValueTree BreathySymbol()
{
    juce::ValueTree symbols("SpecialSymbol");
    juce::Array<juce::var> texts;
    texts.add("$");
    texts.add("unused");
    symbols.setProperty("SpecialSymbolBreathy", texts, nullptr);
    symbols.setProperty("SpecialSymbolWhisper", juce::Array<juce::var>(), nullptr);
    symbols.setProperty("SpecialSymbolFalsetto", "not an array", nullptr);
    return symbols;
}

// Thirty quarter notes from measure 1 (clock 3840) in 4/4 with a key change, tempo 90 at a note's
// start and tempo 150 inside note 20, slurs, accents, breaths, words over several notes, explicit
// phonemes and a singing expression.
void BuildThirtyNotes(Score& score)
{
    // 7680 is the start of note 4 (3840 + 4 * 960), so no note is split there. 23520 lies 480 into
    // note 20, which starts at 23040 and must be sent in two pieces. The key change at 11520 falls
    // on the start of note 8.
    ASSERT_TRUE(score.GetTempoTrack().AddEvent(CreateTempoTree(7680, 90.0), nullptr));
    ASSERT_TRUE(score.GetTempoTrack().AddEvent(CreateTempoTree(23520, 150.0), nullptr));
    ASSERT_TRUE(score.GetKeyTrack().AddEvent(CreateKeyTree(11520, 0, -1), nullptr));
    const char* const lyrics[] = {"sa", "-ku",    "-ra", "no",      "ha", "na", "ga", "sa", "ku", "ko",
                                  "ro", "a[k,a]", "i",   "la[l,a]", "",   "-",  "e",  "o",  "ka", "ki",
                                  "ku", "-ke",    "ko",  "do",      "re", "mi", "fa", "so", "la", "ti"};
    std::vector<NoteSpec> notes;
    // Note 24 is half as long as the others, which leaves a gap of 480 before note 25 and so a
    // rest in the middle of the song.
    for (int i = 0; i < 30; ++i)
        notes.push_back({3840 + 960 * i, i == 24 ? 480 : 960, lyrics[i], 60 + i % 3});
    notes[5].extra = Set({{"Accent", true}});
    notes[6].extra = Set({{"Staccato", false}}); // the type counts, not the value
    notes[7].extra = Set({{"Breath", true}});
    notes[8].extra = Set({{"SlurStart", true}});
    notes[10].extra = Set({{"SlurStop", true}});
    notes[12].extra = Set({{"PastAnalyzedPhoneme", "i"}});
    // The breathy text goes before the bracket, giving "la$[l,a]", while the whisper entry is
    // empty and adds nothing.
    notes[13].extra = Set({{"SpecialSymbolBreathy", true}, {"SpecialSymbolWhisper", true}});
    notes[14].lyric = "u" + kWideDollar;
    // Start and stop on one note cancel out: it is expected with slur 0.
    notes[17].extra = Set({{"SlurStart", true}, {"SlurStop", true}});
    notes[18].extra = Set({{"Accent", true}, {"Breath", true}, {"SpecialSymbolFalsetto", true}});
    notes[20].extra = Set({{"SlurStart", true}});
    AddNotes(score, notes);
}
} // namespace

TEST(CopyToHVScore, ThirtyNotesGiveTheCallSequenceWorkedOutByHand)
{
    Score score;
    BuildThirtyNotes(score);
    ASSERT_EQ(score.GetNoteTrack().GetNumEvents(), 30);
    RecordingScore engine;
    ASSERT_TRUE(score.CopyToHVScore(engine, BreathySymbol(), true, false));
    // The first measure is sent as a rest after the marks of clock 0. A mark goes out before the
    // note that starts on its clock. In the split note 20 the first piece carries lyric and slur,
    // and the second has an empty lyric and slur 0, but both have syllabic 1 because "-ke"
    // follows.
    const std::vector<std::string> expected{
        "Tempo 120",
        "Beat 4 4",
        "Key 0 0",
        "Dynamics 5",
        "Rest 3840",
        Note(960, "sa", 60, "", 0, 0, 1),
        Note(960, "ku", 61, "", 0, 0, 2),
        Note(960, "ra", 62, "", 0, 0, 3),
        Note(960, "no", 60, "", 0, 0, 0),
        "Tempo 90",
        Note(960, "ha", 61, "", 0, 0, 0),
        Note(960, "na", 62, " accent", 0, 0, 0),
        Note(960, "ga", 60, " staccato", 0, 0, 0),
        Note(960, "sa", 61, "", 0, 0, 0, true),
        "Key 0 -1",
        Note(960, "ku", 62, "", 0, 1, 0),
        Note(960, "ko", 60, "", 0, 0, 0),
        Note(960, "ro", 61, "", 0, 2, 0),
        Note(960, "a[k,a]", 62, "", 0, 0, 0),
        Note(960, "i[i]", 60, "", 0, 0, 0),
        Note(960, "la$[l,a]", 61, "", 0, 0, 0),
        Note(960, "u$", 62, "", 0, 0, 1), // the next lyric is a lone dash
        Note(960, "", 60, "", 0, 0, 3),
        Note(960, "e", 61, "", 0, 0, 0),
        Note(960, "o", 62, "", 0, 0, 0),
        Note(960, "ka", 60, " accent", 0, 0, 0, true),
        Note(960, "ki", 61, "", 0, 0, 0),
        Note(480, "ku", 62, "", 1, 1, 1),
        "Tempo 150",
        Note(480, "", 62, "", 2, 0, 1),
        Note(960, "ke", 60, "", 0, 0, 3),
        Note(960, "ko", 61, "", 0, 0, 0),
        Note(960, "do", 62, "", 0, 0, 0),
        Note(480, "re", 60, "", 0, 0, 0),
        "Rest 480",
        Note(960, "mi", 61, "", 0, 0, 0),
        Note(960, "fa", 62, "", 0, 0, 0),
        Note(960, "so", 60, "", 0, 0, 0),
        Note(960, "la", 61, "", 0, 0, 0),
        Note(960, "ti", 62, "", 0, 0, 0),
        "Rest 1920", // the song ends at 32640, half-way through measure 8
        "Rest 3840", // and one more measure of silence
    };
    EXPECT_EQ(engine.calls, expected);

    // Lyric-only: no bracketed phonemes, symbols still sung, full-width ones kept.
    RecordingScore lyricOnly;
    ASSERT_TRUE(score.CopyToHVScore(lyricOnly, BreathySymbol(), false, true));
    // The flags change only the text of the lyrics, so the calls keep their places. Four marks, a
    // rest, a tempo and a key stand before note 11, which puts it at index 18.
    ASSERT_EQ(lyricOnly.calls.size(), expected.size());
    EXPECT_EQ(lyricOnly.calls[18], Note(960, "a", 62, "", 0, 0, 0));
    EXPECT_EQ(lyricOnly.calls[19], Note(960, "i", 60, "", 0, 0, 0));
    EXPECT_EQ(lyricOnly.calls[20], Note(960, "la$", 61, "", 0, 0, 0));
    EXPECT_EQ(lyricOnly.calls[21], Note(960, "u" + kWideDollar, 62, "", 0, 0, 1));
}

TEST(CopyToHVScore, ARefusedNoteOrMarkFails)
{
    Score score;
    BuildThirtyNotes(score);
    // The numbers count note calls from 0, split pieces included: 20 and 21 are the two halves of
    // the note that the tempo mark at 23520 cuts.
    for (const int refused : {0, 3, 20, 21}) // a note, a first tied piece and a last tied piece
    {
        RecordingScore engine;
        engine.refuseNotes = {refused};
        EXPECT_FALSE(score.CopyToHVScore(engine, juce::ValueTree(), false, false)) << refused;
        // A prefix test: the refused note itself is recorded and must be the last call. For 21 the
        // call before it is "Tempo 150", so stopping too early would show as well.
        EXPECT_EQ(engine.calls.back().rfind("Note", 0), 0u) << refused; // nothing after the refusal
    }

    // A refused mark stops the transfer too.
    struct RefusingTempo : RecordingScore
    {
        int64_t AddTempoMark(double tempo) override { return tempo == 90.0 ? 5 : RecordingScore::AddTempoMark(tempo); }
    } engine;
    EXPECT_FALSE(score.CopyToHVScore(engine, juce::ValueTree(), false, false));
    EXPECT_EQ(engine.calls.back(), Note(960, "no", 60, "", 0, 0, 0));
}

TEST(CopyToHVScore, EdgeCases)
{
    // Each row can be checked by adding up clocks. A song ending at 9000 lies in the measure from
    // 7680 to 11520, so it is filled with 11520 - 9000 = 2520 and followed by one more measure of
    // 3840. A note in the first measure is left out, but its time stays in the opening rest, as in
    // "Rest 4800".
    const struct
    {
        const char* what;
        std::vector<NoteSpec> notes;
        // Clock and tempo of marks added to the default 120 at clock 0. Marks at 4320 and 5280 cut
        // a note from 3840 to 5760 into 480, 960 and 480, with tie 1, 0 and 2.
        std::vector<std::pair<int, double>> tempos;
        // The whole sequence, zero-length rests included: "Rest 0" is a real call, sent when a
        // mark sits at the very end of the song or there are no notes.
        std::vector<std::string> calls;
    } cases[] = {
        {"a note in the first measure is not sent",
         {{960, 960, "x", 60}, {4800, 960, "ka", 60}},
         {},
         {"Tempo 120", "Beat 4 4", "Key 0 0", "Dynamics 5", "Rest 4800", Note(960, "ka", 60, "", 0, 0, 0), "Rest 1920",
          "Rest 3840"}},
        {"a tempo change inside a note splits it",
         {{3840, 1920, "la", 60, Set({{"SlurStop", true}})}},
         {{4800, 90.0}},
         {"Tempo 120", "Beat 4 4", "Key 0 0", "Dynamics 5", "Rest 3840", Note(960, "la", 60, "", 1, 2, 0), "Tempo 90",
          Note(960, "", 60, "", 2, 0, 0), "Rest 1920", "Rest 3840"}},
        {"two marks inside one note give a middle piece",
         {{3840, 1920, "la", 60}},
         {{4320, 90.0}, {5280, 60.0}},
         {"Tempo 120", "Beat 4 4", "Key 0 0", "Dynamics 5", "Rest 3840", Note(480, "la", 60, "", 1, 0, 0), "Tempo 90",
          Note(960, "", 60, "", 0, 0, 0), "Tempo 60", Note(480, "", 60, "", 2, 0, 0), "Rest 1920", "Rest 3840"}},
        {"ka -ra -te, and a lone dash",
         {{3840, 480, "ka", 60}, {4320, 480, "-ra", 60}, {4800, 480, "-te", 60}, {5280, 480, "-", 60}},
         {},
         {"Tempo 120", "Beat 4 4", "Key 0 0", "Dynamics 5", "Rest 3840", Note(480, "ka", 60, "", 0, 0, 1),
          Note(480, "ra", 60, "", 0, 0, 2), Note(480, "te", 60, "", 0, 0, 2), Note(480, "", 60, "", 0, 0, 3),
          "Rest 1920", "Rest 3840"}},
        {"marks after the last note",
         {{3840, 960, "a", 60}},
         {{9000, 90.0}},
         {"Tempo 120", "Beat 4 4", "Key 0 0", "Dynamics 5", "Rest 3840", Note(960, "a", 60, "", 0, 0, 0), "Rest 4200",
          "Tempo 90", "Rest 0", "Rest 2520", "Rest 3840"}},
        {"a song ending at 9000",
         {{3840, 5160, "a", 60}},
         {},
         {"Tempo 120", "Beat 4 4", "Key 0 0", "Dynamics 5", "Rest 3840", Note(5160, "a", 60, "", 0, 0, 0), "Rest 2520",
          "Rest 3840"}},
        {"no notes", {}, {}, {"Tempo 120", "Beat 4 4", "Key 0 0", "Dynamics 5", "Rest 0", "Rest 3840"}},
    };
    for (const auto& c : cases)
    {
        Score score;
        for (const auto& [clock, bpm] : c.tempos)
            ASSERT_TRUE(score.GetTempoTrack().AddEvent(CreateTempoTree(clock, bpm), nullptr));
        AddNotes(score, c.notes);
        RecordingScore engine;
        EXPECT_TRUE(score.CopyToHVScore(engine, juce::ValueTree(), false, false)) << c.what;
        EXPECT_EQ(engine.calls, c.calls) << c.what;
    }

    // Without any mark the engine score receives nothing.
    Score empty;
    empty.GetTempoTrack().RemoveEvent(0, nullptr);
    empty.GetTimeSignatureTrack().RemoveEvent(0, nullptr);
    empty.GetKeyTrack().RemoveEvent(0, nullptr);
    empty.GetDynamicsTrack().RemoveEvent(0, nullptr);
    // The note lies in the second measure and would normally be sent, so the empty call list is
    // due to the missing marks. The transfer still reports success.
    AddNotes(empty, {{3840, 960, "a", 60}});
    RecordingScore nothing;
    EXPECT_TRUE(empty.CopyToHVScore(nothing, juce::ValueTree(), false, false));
    EXPECT_TRUE(nothing.calls.empty());
}

TEST(WriteAnalysedPhonemes, CollectsEachNotesPhonemes)
{
    Score score;
    AddNotes(score, {{960, 480, "x", 60}, {3840, 480, "ka", 60}, {4320, 480, "sa", 60}, {4800, 480, "ta", 60}});
    // "sil", "br" and "pau" belong to no note and must not turn up in the results.
    const std::vector<std::string> names{"sil", "k", "a", "br", "pau", "s", "a"};
    // One flag for each name. The nonzero ones, 2 and 3, stand on the last phoneme of a note: "k",
    // "a" closes the first list and "s", "a" the second, so the third note finds nothing left.
    const std::vector<std::uint64_t> flags{0, 0, 2, 0, 0, 0, 3};
    score.WriteAnalysedPhonemes(names, flags, ids::Phoneme);
    const NoteTrack& notes = score.GetNoteTrack();
    EXPECT_FALSE(notes.GetEvent(0).hasProperty(ids::Phoneme)); // first measure
    EXPECT_EQ(notes.GetEvent(1)[ids::Phoneme].toString(), "k,a");
    EXPECT_EQ(notes.GetEvent(2)[ids::Phoneme].toString(), "s,a");
    EXPECT_EQ(notes.GetEvent(3)[ids::Phoneme].toString(), ""); // the names ran out
    // An empty result is still written, which sets this note apart from the one in the first
    // measure, which is skipped and gets no property.
    EXPECT_TRUE(notes.GetEvent(3).hasProperty(ids::Phoneme));
    EXPECT_FALSE(notes.GetEvent(1).hasProperty(ids::DefaultPhoneme));

    // The last argument picks the property to write, so the earlier Phoneme value has to survive
    // this call.
    score.WriteAnalysedPhonemes({"s", "a"}, {0, 2}, ids::DefaultPhoneme);
    EXPECT_EQ(notes.GetEvent(1)[ids::DefaultPhoneme].toString(), "s,a");
    EXPECT_EQ(notes.GetEvent(1)[ids::Phoneme].toString(), "k,a");

    score.WriteAnalysedPhonemes({"t", "o"}, {0}, ids::Phoneme);  // lengths differ
    score.WriteAnalysedPhonemes({"t", "o"}, {0, 2}, ids::Lyric); // not a phoneme property
    EXPECT_EQ(notes.GetEvent(1)[ids::Phoneme].toString(), "k,a");
    EXPECT_EQ(notes.GetEvent(1)[ids::Lyric].toString(), "ka");

    EXPECT_TRUE(score.HasNotesInFirstMeasure());
    // Index 0 is the note at 960, the only one before 3840.
    score.GetNoteTrack().RemoveEvent(0, nullptr);
    EXPECT_FALSE(score.HasNotesInFirstMeasure());
}

TEST(ScoreForHVScore, BuildsTheDocument)
{
    Score score;
    AddNotes(score, {{3840, 480, "old", 60}});
    juce::UndoManager undo;
    Score::ScoreForHVScore adapter(score, &undo, false, false);
    // Constructing the adapter already clears the notes, before any call is made.
    EXPECT_EQ(score.GetNoteTrack().GetNumEvents(), 0);
    // Refused values leave no mark and do not move the position, so the accepted marks that follow
    // still land on clock 0.
    EXPECT_EQ(adapter.AddTempoMark(19.9), 5);
    EXPECT_EQ(adapter.AddTempoMark(400.5), 5);
    EXPECT_EQ(adapter.AddBeatMark(4, 64), 5);
    EXPECT_EQ(adapter.AddBeatMark(100, 4), 5);
    EXPECT_EQ(adapter.AddBeatMark(0, 4), 5);
    EXPECT_EQ(adapter.AddTempoMark(150.0), 0);
    EXPECT_EQ(adapter.AddBeatMark(3, 4), 0);
    // Fifths are folded by twelves: 9 becomes 9 - 12 = -3, and -8 below becomes -8 + 12 = 4.
    EXPECT_EQ(adapter.AddKeyMark(0, 9), 0);
    EXPECT_EQ(adapter.AddGradualDynamicsMark(0), 0);
    // One full measure of the 3/4 just set, 3 * 960, so the next marks and the first note stand at
    // 2880.
    EXPECT_EQ(adapter.AddRest(2880), 0);
    EXPECT_EQ(adapter.AddKeyMark(1, -8), 0);
    EXPECT_EQ(adapter.AddSuddenDynamicsMark(7), 0);
    // Tie 1 opens a note, 0 continues it and 2 closes it, so these three calls make a single
    // event. The pitch is that of the first piece, and the 99 of the middle one is not used.
    EXPECT_EQ(adapter.AddNote(480, "a", 57, false, false, 1, 1, 0, false, 0), 0);
    EXPECT_EQ(adapter.AddNote(480, "b", 99, true, false, 0, 0, 0, false, 0), 0);
    EXPECT_EQ(adapter.AddNote(480, "c", 57, false, true, 2, 2, 0, true, 3), 0);
    // A note of length 0 is refused and the position stays at 4320, where the next note is
    // expected.
    EXPECT_EQ(adapter.AddNote(0, "d", 57, false, false, 0, 0, 0, false, 0), 5);
    EXPECT_EQ(adapter.AddNote(960, "d", 59, false, false, 0, 0, 3, false, 0), 0);

    // The mark sent at clock 0 takes the place of the default one, so there is still one event.
    EXPECT_EQ(score.GetTempoTrack().GetNumEvents(), 1);
    EXPECT_EQ(static_cast<double>(score.GetTempoTrack().GetEvent(0)[ids::Tempo]), 150.0);
    EXPECT_EQ(static_cast<int>(score.GetTimeSignatureTrack().GetEvent(0)[ids::Beats]), 3);
    ASSERT_EQ(score.GetKeyTrack().GetNumEvents(), 2);
    EXPECT_EQ(static_cast<int>(score.GetKeyTrack().GetEvent(0)[ids::Fifths]), -3);
    EXPECT_EQ(static_cast<int>(score.GetKeyTrack().GetEvent(1)[ids::Clock]), 2880);
    EXPECT_EQ(static_cast<int>(score.GetKeyTrack().GetEvent(1)[ids::Fifths]), 4);
    EXPECT_EQ(static_cast<int>(score.GetKeyTrack().GetEvent(1)[ids::Mode]), 1);
    EXPECT_EQ(static_cast<int>(score.GetDynamicsTrack().GetEvent(1)[ids::Value]), 7);

    ASSERT_EQ(score.GetNoteTrack().GetNumEvents(), 2);
    const juce::ValueTree tied = score.GetNoteTrack().GetEvent(0);
    EXPECT_EQ(static_cast<int>(tied[ids::Clock]), 2880);
    // Three pieces of 480, with the lyrics joined to "abc".
    EXPECT_EQ(static_cast<int>(tied[ids::Duration]), 1440);
    EXPECT_EQ(tied[ids::Lyric].toString(), "abc");
    // Pitch 57 is 4 * 12 + 9, so the step is 9.
    EXPECT_EQ(static_cast<int>(tied[ids::PitchStep]), 9);
    // The slur start comes from the first piece, the stop and the breath from the last, and accent
    // and staccato from the middle and last: the pieces' marks add up on one note.
    EXPECT_TRUE(tied.hasProperty(ids::SlurStart));
    EXPECT_TRUE(tied.hasProperty(ids::SlurStop));
    EXPECT_TRUE(tied.hasProperty(ids::Accent));
    EXPECT_TRUE(tied.hasProperty(ids::Staccato));
    EXPECT_TRUE(tied.hasProperty(ids::Breath));
    const juce::ValueTree last = score.GetNoteTrack().GetEvent(1);
    EXPECT_EQ(static_cast<int>(last[ids::Clock]), 4320);
    // Syllabic 3 comes back as a leading dash in the lyric.
    EXPECT_EQ(last[ids::Lyric].toString(), "-d");

    // Everything went through the undo manager except the in-place growth of the tied note.
    undo.undo();
    EXPECT_EQ(score.GetNoteTrack().GetNumEvents(), 1);
    EXPECT_EQ(score.GetNoteTrack().GetEvent(0)[ids::Lyric].toString(), "old");

    // The skip flags keep those tracks as they are.
    Score kept;
    ASSERT_TRUE(kept.GetTempoTrack().AddEvent(CreateTempoTree(960, 90.0), nullptr));
    ASSERT_TRUE(kept.GetKeyTrack().AddEvent(CreateKeyTree(960, 0, 2), nullptr));
    Score::ScoreForHVScore skipping(kept, nullptr, true, true);
    // On a skipped track the value is not even checked: 19.0 and 4/64 would be refused otherwise,
    // but here the answer is 0 and nothing is stored.
    EXPECT_EQ(skipping.AddTempoMark(19.0), 0);
    EXPECT_EQ(skipping.AddKeyMark(7, 0), 0);
    EXPECT_EQ(skipping.AddBeatMark(4, 64), 0);
    EXPECT_EQ(kept.GetTempoTrack().GetNumEvents(), 2);
    EXPECT_EQ(kept.GetKeyTrack().GetNumEvents(), 2);
    EXPECT_EQ(skipping.AddNote(480, "a", 60, false, false, 2, 0, 0, false, 0), 5); // nothing to continue
}

TEST(ScoreForHVScore, RefusesPositionsPastTheClockRange)
{
    Score score;
    Score::ScoreForHVScore adapter(score, nullptr, false, false);
    EXPECT_EQ(adapter.AddKeyMark(0, INT_MIN), 0);                                 // folded in 64 bits
    EXPECT_EQ(static_cast<int>(score.GetKeyTrack().GetEvent(0)[ids::Fifths]), 4); // (2^31 - 8) mod 12 is 0
    EXPECT_EQ(adapter.AddKeyMark(0, INT_MAX), 0);
    EXPECT_EQ(adapter.AddRest(std::uint64_t{1} << 32), 5); // does not fit a clock
    EXPECT_EQ(adapter.AddNote(std::uint64_t{1} << 40, "a", 60, false, false, 0, 0, 0, false, 0), 5);
    // Leaves 2147483647 - 2147483000 = 647 clocks before the end of the int range. Tie 1 keeps the
    // note open for the next piece.
    EXPECT_EQ(adapter.AddNote(2147483000, "a", 60, false, false, 1, 0, 0, false, 0), 0);
    EXPECT_EQ(adapter.AddNote(1000, "b", 60, false, false, 2, 0, 0, false, 0), 5); // past the range
    // Fills the range exactly, which is allowed; after this even one clock more is refused.
    EXPECT_EQ(adapter.AddRest(647), 0);
    EXPECT_EQ(adapter.AddRest(1), 5);
    EXPECT_EQ(adapter.AddNote(1, "c", 60, false, false, 0, 0, 0, false, 0), 5);
    EXPECT_EQ(adapter.AddNote(480, "a", std::uint64_t{1} << 40, false, false, 0, 0, 0, false, 0), 5);
    ASSERT_EQ(score.GetNoteTrack().GetNumEvents(), 1);
    // The refused last piece of 1000 must not have lengthened the open note.
    EXPECT_EQ(static_cast<int>(score.GetNoteTrack().GetEvent(0)[ids::Duration]), 2147483000);

    Score symbols;
    Score::ScoreForMusicalSymbol marks(symbols, nullptr);
    // This adapter stores no rests or notes, but it counts their time and so meets the same limit.
    EXPECT_EQ(marks.AddRest(INT_MAX), 0);
    EXPECT_EQ(marks.AddNote(1, "a", 60, false, false, 0, 0, 0, false, 0), 5);
}

TEST(ScoreForMusicalSymbol, KeepsOnlyTempoBeatAndKey)
{
    Score score;
    AddNotes(score, {{3840, 480, "kept", 60}});
    ASSERT_TRUE(score.GetDynamicsTrack().AddEvent(CreateDynamicsTree(960, 8), nullptr));
    ASSERT_TRUE(score.GetTempoTrack().AddEvent(CreateTempoTree(960, 90.0), nullptr));
    Score::ScoreForMusicalSymbol adapter(score, nullptr);
    // The tempo mark at 960 is gone and the default one is back, while notes and dynamics are left
    // alone.
    EXPECT_EQ(score.GetTempoTrack().GetNumEvents(), 1);
    EXPECT_EQ(adapter.AddNote(0, "a", 60, false, false, 0, 0, 0, false, 0), 5);
    // Only the length matters here: it moves the position to 960, where the tempo and key marks
    // that follow are placed.
    EXPECT_EQ(adapter.AddNote(960, "a", 60, false, false, 0, 0, 0, false, 0), 0);
    EXPECT_EQ(adapter.AddTempoMark(100.0), 0);
    EXPECT_EQ(adapter.AddTempoMark(19.9), 5);
    EXPECT_EQ(adapter.AddKeyMark(0, 9), 0);
    EXPECT_EQ(adapter.AddBeatMark(4, 64), 5);
    // Dynamics are accepted with any of these values and dropped, so that a sender does not stop
    // on them.
    EXPECT_EQ(adapter.AddSuddenDynamicsMark(99), 0);
    EXPECT_EQ(adapter.AddGradualDynamicsMark(9), 0);
    EXPECT_EQ(adapter.AddRest(960), 0);
    EXPECT_EQ(adapter.AddBeatMark(3, 4), 0);

    EXPECT_EQ(static_cast<int>(score.GetTempoTrack().GetEvent(1)[ids::Clock]), 960);
    EXPECT_EQ(static_cast<double>(score.GetTempoTrack().GetEvent(1)[ids::Tempo]), 100.0);
    EXPECT_EQ(static_cast<int>(score.GetKeyTrack().GetEvent(1)[ids::Fifths]), -3);
    // The default 4/4 and the 3/4 sent after the rest, at 960 + 960 = 1920; the refused 4/64 left
    // nothing.
    EXPECT_EQ(score.GetTimeSignatureTrack().GetNumEvents(), 2);
    // Notes and dynamics are the document's own.
    EXPECT_EQ(score.GetNoteTrack().GetNumEvents(), 1);
    EXPECT_EQ(score.GetDynamicsTrack().GetNumEvents(), 2);
}

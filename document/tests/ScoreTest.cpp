/*
 * Checks how a Score holds its event tracks, writes them out as a "Song" tree and takes such a
 * tree back. The Create...Tree builders shape single events but let odd values through; loading is
 * where such events are refused. SetSongTree replaces the tracks whose container the song has,
 * unless a skip flag is set, and CreateSongTree merges keys, dynamics and notes into one container
 * by Clock. The tests read the outcome back through the track getters, GetEndClock and a second
 * CreateSongTree. There are 960 clocks to a quarter note, so a 4/4 measure is 3840.
 */
#include "document/Score.h"
#include "document/EventTrees.h"
#include "document/SongTreeIds.h"
#include "document/testing/StoredSong.h"
#include "document/testing/TestMessageThread.h"
#include "document/testing/TreeBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
namespace ids = SongTreeIds;

// The names come in the order the tree stores them, so comparing the vectors also catches a
// property written in the wrong place, which hasProperty would not.
std::vector<std::string> PropertyNames(const juce::ValueTree& tree)
{
    std::vector<std::string> names;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        names.push_back(tree.getPropertyName(i).toString().toStdString());
    return names;
}

TEST(Score, NewDocumentWritesTheDefaultSong)
{
    const Score score;
    // Line ends are evened out first because JUCE writes "\r\n" by default. The text fixes the
    // order of containers and properties as well as the spelling "120.0".
    EXPECT_EQ(score.CreateSongTree().toXmlString().replace("\r\n", "\n").toStdString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "\n"
              "<Song>\n"
              "  <Tempo>\n"
              "    <Sound Clock=\"0\" Tempo=\"120.0\"/>\n"
              "  </Tempo>\n"
              "  <Beat>\n"
              "    <Time Clock=\"0\" Beats=\"4\" BeatType=\"4\"/>\n"
              "  </Beat>\n"
              "  <Score>\n"
              "    <Key Clock=\"0\" Fifths=\"0\" Mode=\"0\"/>\n"
              "    <Dynamics Clock=\"0\" Value=\"5\"/>\n"
              "  </Score>\n"
              "</Song>\n");
    // The default marks sit at clock 0, which is a position like any other; a document without
    // events answers -1 instead.
    EXPECT_EQ(score.GetEndClock(), 0);
    // A juce::var holding the int 120 compares equal to one holding 120.0, so the type has to be
    // asked for itself.
    const juce::var tempo = score.CreateSongTree().getChild(0).getChild(0).getProperty(ids::Tempo);
    EXPECT_TRUE(tempo.isDouble());
    // The default events are in place from the start but must not count as an edit.
    for (const EventTrack* track : std::initializer_list<const EventTrack*>{
             &score.GetTempoTrack(), &score.GetTimeSignatureTrack(), &score.GetKeyTrack(), &score.GetDynamicsTrack(),
             &score.GetNoteTrack()})
        EXPECT_FALSE(track->IsModified());
}

TEST(Score, UsesSharedTracksAndLeavesThemAlive)
{
    // Declared outside the inner block because the Score only gets pointers to them: the tracks
    // have to outlive it.
    TempoTrack tempo;
    TimeSignatureTrack timeSignature;
    KeyTrack key;
    ASSERT_TRUE(tempo.AddEvent(CreateTempoTree(1920, 90.0), nullptr));
    ASSERT_TRUE(timeSignature.AddEvent(CreateTimeSignatureTree(3840, 3, 4), nullptr));
    ASSERT_TRUE(key.AddEvent(CreateKeyTree(7680, 1, -2), nullptr));
    {
        Score score(&tempo, &timeSignature, &key);
        EXPECT_EQ(&score.GetTempoTrack(), &tempo);
        EXPECT_EQ(&score.GetTimeSignatureTrack(), &timeSignature);
        EXPECT_EQ(&score.GetKeyTrack(), &key);
        const juce::ValueTree song = score.CreateSongTree();
        // Two children each: the track's default event at clock 0 and the one added above.
        EXPECT_EQ(song.getChildWithName(ids::Tempo).getNumChildren(), 2);
        EXPECT_EQ(song.getChildWithName(ids::Beat).getNumChildren(), 2);
        // The key mark at 7680 is the latest of 1920, 3840 and 7680, so marks in a track that was
        // passed in count towards the end.
        EXPECT_EQ(score.GetEndClock(), 7680);

        // Given no tracks, a Score makes its own, and what was added to the shared ones does not
        // show up in it.
        Score own;
        EXPECT_NE(&own.GetTempoTrack(), &tempo);
        EXPECT_EQ(own.GetTempoTrack().GetNumEvents(), 1);
    }
    // The tracks outlive the documents and keep their events.
    EXPECT_EQ(tempo.GetNumEvents(), 2);
    EXPECT_TRUE(timeSignature.AddEvent(CreateTimeSignatureTree(7680, 6, 8), nullptr));
    EXPECT_EQ(key.GetLastEvent().getProperty(ids::Fifths), juce::var(-2));
    // The first 1920 clocks are two quarters at tempo 120, which is 1.0 second. The other 960 are
    // one quarter at 90, 60 / 90 of a second, so the sum is about 1.667.
    EXPECT_NEAR(tempo.ClockToSeconds(Clock{2880}).value, 1.0 + 960 * 0.0625 / 90.0, 1e-12);
}

TEST(Score, EndClockIsTheLatestMarkOrNoteEnd)
{
    Score score;
    // The note ends at 960 + 480 = 1440, after the tempo mark at 1200, so it is its end and not
    // its start that must be compared with the marks.
    ASSERT_TRUE(
        score.GetNoteTrack().AddEvent(CreateNoteTree(960, 480, "a", 60, 0, 0, false, false, false, false), nullptr));
    ASSERT_TRUE(score.GetTempoTrack().AddEvent(CreateTempoTree(1200, 100.0), nullptr));
    EXPECT_EQ(score.GetEndClock(), 1440);
    ASSERT_TRUE(score.GetDynamicsTrack().AddEvent(CreateDynamicsTree(5000, 3), nullptr));
    EXPECT_EQ(score.GetEndClock(), 5000);

    Score empty;
    // With the default event gone from each mark track and no notes added, nothing is left to give
    // a position.
    for (EventTrack* track : std::initializer_list<EventTrack*>{&empty.GetTempoTrack(), &empty.GetTimeSignatureTrack(),
                                                                &empty.GetKeyTrack(), &empty.GetDynamicsTrack()})
        ASSERT_TRUE(track->RemoveEvent(0, nullptr));
    EXPECT_EQ(empty.GetEndClock(), -1);
}

TEST(EventTrees, BuildersStoreExactTypesInTheirOrder)
{
    // The negative clock and duration are raised to 0, pitch 60 splits into octave 5 and step 0
    // (60 = 5 * 12 + 0), and syllabic 3 puts a dash before the lyric. The one false flag leaves no
    // property behind, so a reader can go by presence alone.
    const juce::ValueTree note = CreateNoteTree(-10, -5, "\xe3\x81\x82", 60, kSlurStart, 3, true, false, true, true);
    EXPECT_EQ(PropertyNames(note), (std::vector<std::string>{"Clock", "Duration", "PitchStep", "PitchOctave", "Lyric",
                                                             "Syllabic", "Accent", "Breath", "SlurStart", "DoReMi"}));
    EXPECT_EQ(note.getProperty(ids::Clock), juce::var(0));
    EXPECT_EQ(note.getProperty(ids::Duration), juce::var(0));
    EXPECT_EQ(note.getProperty(ids::PitchStep), juce::var(0));
    EXPECT_EQ(note.getProperty(ids::PitchOctave), juce::var(5));
    EXPECT_EQ(note.getProperty(ids::Lyric).toString(), juce::String::fromUTF8("-\xe3\x81\x82"));
    EXPECT_TRUE(note.getProperty(ids::Clock).isInt());
    EXPECT_TRUE(note.getProperty(ids::Accent).isBool());

    // One row for each syllabic value from 0 to 3, paired with a slur value and what both should
    // leave in the tree.
    struct Case
    {
        int syllabic;
        int slur;
        const char* lyric;
        bool slurStart;
        bool slurStop;
    };
    // Syllabic 2 and 3 continue a word and get the dash, 0 and 1 do not. The slur value 7 is
    // neither a start nor a stop and must store nothing.
    for (const Case& c : {Case{0, kNoSlur, "la", false, false}, Case{1, kSlurStop, "la", false, true},
                          Case{2, 7, "-la", false, false}, Case{3, kSlurStart, "-la", true, false}})
    {
        const juce::ValueTree built = CreateNoteTree(0, 240, "la", 61, c.slur, c.syllabic, false, false, false, false);
        EXPECT_EQ(built.getProperty(ids::Lyric).toString(), c.lyric) << c.syllabic;
        EXPECT_EQ(built.hasProperty(ids::SlurStart), c.slurStart) << c.slur;
        EXPECT_EQ(built.hasProperty(ids::SlurStop), c.slurStop) << c.slur;
        // The six are Clock, Duration, PitchStep, PitchOctave, Lyric and Syllabic; a slur adds one
        // more.
        EXPECT_EQ(built.getNumProperties(), 6 + (c.slurStart || c.slurStop ? 1 : 0));
    }

    EXPECT_EQ(PropertyNames(CreateKeyTree(-1, 1, -3)), (std::vector<std::string>{"Clock", "Fifths", "Mode"}));
    EXPECT_EQ(CreateKeyTree(-1, 1, -3).getProperty(ids::Fifths), juce::var(-3));
    // A 0/0 time signature can be built, and dynamics 99 below is stored as given: the builders do
    // no range check on these, so whoever adds the tree to a track must expect such values.
    EXPECT_EQ(PropertyNames(CreateTimeSignatureTree(0, 0, 0)),
              (std::vector<std::string>{"Clock", "Beats", "BeatType"}));
    EXPECT_TRUE(CreateTempoTree(0, 120).getProperty(ids::Tempo).isDouble());
    EXPECT_EQ(CreateDynamicsTree(-5, 99).getProperty(ids::Value), juce::var(99));
}

TEST(SongTreeLoad, RefusesWrongTypesAndResolvesOverlaps)
{
    Score score;
    score.SetSongTree(StoredSong(), nullptr, false, false);

    const TempoTrack& tempo = score.GetTempoTrack();
    // A refused event leaves no gap: the accepted ones stand at consecutive indices.
    ASSERT_EQ(tempo.GetNumEvents(), 2);
    EXPECT_EQ(tempo.GetEvent(0).getProperty(ids::Tempo), juce::var(120.0));
    EXPECT_EQ(tempo.GetEvent(1).getProperty(ids::Clock), juce::var(3840));
    EXPECT_EQ(tempo.GetEvent(1).getProperty(ids::Tempo), juce::var(90.5));

    const TimeSignatureTrack& beat = score.GetTimeSignatureTrack();
    ASSERT_EQ(beat.GetNumEvents(), 1);
    EXPECT_EQ(beat.GetEvent(0).getProperty(ids::Beats), juce::var(3));

    const KeyTrack& key = score.GetKeyTrack();
    ASSERT_EQ(key.GetNumEvents(), 2);
    EXPECT_EQ(key.GetEvent(0).getProperty(ids::Fifths), juce::var(1));
    EXPECT_EQ(key.GetEvent(1).getProperty(ids::Mode), juce::var(1));

    const DynamicsTrack& dynamics = score.GetDynamicsTrack();
    ASSERT_EQ(dynamics.GetNumEvents(), 2);
    EXPECT_EQ(dynamics.GetEvent(0).getProperty(ids::Value), juce::var(7));
    EXPECT_EQ(dynamics.GetEvent(1).getProperty(ids::Value), juce::var(9)); // the later of one clock

    // Notes 50 and 90 are dropped; the notes placed later cut 10 and 150 back to the grid.
    const NoteTrack& notes = score.GetNoteTrack();
    ASSERT_EQ(notes.GetNumEvents(), 198);
    int index = 0;
    for (int i = 0; i < 200; ++i)
    {
        // Only i moves on for a dropped note, while index counts the notes kept, so the clock
        // expected below still leaves a hole where the dropped note was.
        if (i == 50 || i == 90)
            continue;
        const juce::ValueTree note = notes.GetEvent(index++);
        EXPECT_EQ(note.getProperty(ids::Clock), juce::var(3840 + 240 * i)) << i;
        EXPECT_EQ(note.getProperty(ids::Duration), juce::var(240)) << i;
    }
    // The last note, i = 199, starts at 51600 and is 240 long, so the song ends at 51840.
    EXPECT_EQ(score.GetEndClock(), 3840 + 240 * 200);
}

TEST(SongTreeLoad, RefusesMarksAndNotesThatWouldBreakTheTimeArithmetic)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    // The event is put into a container of the given type, alone in its song, so that a failure
    // can be traced to one row by its name.
    struct Case
    {
        const char* name;
        juce::Identifier container;
        juce::ValueTree event;
    };
    // These values would upset later divisions and sums. With 3840 clocks to a whole note, a
    // 1/4096 measure lasts 0.94 of a clock and rounds down to nothing, while 3000000 whole notes
    // come to 11520000000 clocks, far more than an int holds. The note would end 100 clocks past
    // the largest int.
    const std::vector<Case> cases{
        {"BeatType 0", ids::Beat, CreateTimeSignatureTree(3840, 3, 0)},
        {"Beats 0", ids::Beat, CreateTimeSignatureTree(3840, 0, 4)},
        {"Beats in the millions", ids::Beat, CreateTimeSignatureTree(3840, 3000000, 1)},
        {"a measure below one clock", ids::Beat, CreateTimeSignatureTree(3840, 1, 4096)},
        {"tempo NaN", ids::Tempo, CreateTempoTree(3840, std::nan(""))},
        {"tempo negative", ids::Tempo, CreateTempoTree(3840, -120.0)},
        {"tempo infinite", ids::Tempo, CreateTempoTree(3840, std::numeric_limits<double>::infinity())},
        {"a note ending past the clock range", ids::Score,
         CreateNoteTree(kMax - 100, 200, "a", 60, 0, 0, false, false, false, false)},
    };
    for (const Case& c : cases)
    {
        juce::ValueTree song(ids::Song);
        juce::ValueTree container(c.container);
        // A ValueTree node can have only one parent, so a copy goes into the song and the case's
        // own tree stays free.
        container.appendChild(c.event.createCopy(), nullptr);
        song.appendChild(container, nullptr);
        Score score;
        score.SetSongTree(song, nullptr, false, false);
        // A count of 1 is the default event alone, whether the container held the refused event or
        // was missing.
        EXPECT_EQ(score.GetTempoTrack().GetNumEvents(), 1) << c.name;
        EXPECT_EQ(score.GetTimeSignatureTrack().GetNumEvents(), 1) << c.name;
        EXPECT_EQ(score.GetNoteTrack().GetNumEvents(), 0) << c.name;

        // The document stays usable at the edges of the clock range.
        const TimeSignatureTrack& beat = score.GetTimeSignatureTrack();
        const TempoTrack& tempo = score.GetTempoTrack();
        // kMax measures of 3840 clocks do not fit an int, so the result has to stop at kMax
        // instead of wrapping round. The seconds below are held at the same limit.
        EXPECT_EQ(beat.MeasureToClock(MeasureNumber{kMax}).value, kMax) << c.name;
        // Only the default 4/4 is left, so the measure is a plain division by 3840, with its
        // fraction kept.
        EXPECT_DOUBLE_EQ(beat.ClockToMeasure(Clock{kMax}).value, kMax / 3840.0) << c.name;
        EXPECT_TRUE(std::isfinite(tempo.ClockToSeconds(Clock{kMax}).value)) << c.name;
        EXPECT_EQ(tempo.SecondsToClock(Seconds{1e300}).value, kMax) << c.name;
        // Ending exactly on kMax is still allowed: kMax - 100 + 100.
        EXPECT_TRUE(score.GetNoteTrack().AddEvent(
            CreateNoteTree(kMax - 100, 100, "a", 60, 0, 0, false, false, false, false), nullptr));
        // This note runs from kMax - 150 to kMax - 50 and so overlaps the one just added. It is
        // accepted, and the latest end stays at kMax.
        EXPECT_TRUE(score.GetNoteTrack().AddEvent(
            CreateNoteTree(kMax - 150, 100, "a", 60, 0, 0, false, false, false, false), nullptr));
        EXPECT_EQ(score.GetEndClock(), kMax) << c.name;
    }
}

TEST(SongTreeLoad, WrittenAndLoadedAgainGivesTheSameBytes)
{
    Score first;
    first.SetSongTree(StoredSong(), nullptr, false, false);
    // Both phoneme properties are set on one note so that the comparison covers them too.
    first.GetNoteTrack().SetDefaultPhoneme(3, "l,a");
    first.GetNoteTrack().SetPhoneme(3, "l,a");
    const juce::ValueTree written = first.CreateSongTree();

    Score second;
    second.SetSongTree(written, nullptr, false, false);
    const juce::ValueTree rewritten = second.CreateSongTree();
    // The first load already dropped and cut events, so the tree written from it must pass through
    // a second load without any further change.
    EXPECT_EQ(TreeBytes(rewritten), TreeBytes(written));
    // The written "Score" holds the marks and notes merged by Clock.
    const juce::ValueTree merged = written.getChildWithName(ids::Score);
    // Two keys, two dynamics and the 198 notes that survived loading.
    EXPECT_EQ(merged.getNumChildren(), 2 + 2 + 198);
    // Equal clocks are allowed next to each other, since marks and a note may share a position.
    for (int i = 1; i < merged.getNumChildren(); ++i)
        EXPECT_LE(static_cast<int>(merged.getChild(i - 1).getProperty(ids::Clock)),
                  static_cast<int>(merged.getChild(i).getProperty(ids::Clock)));
    EXPECT_EQ(written.getChild(0).getType(), ids::Tempo);
    EXPECT_EQ(written.getChild(1).getType(), ids::Beat);
    EXPECT_EQ(written.getChild(2).getType(), ids::Score);
}

TEST(SongTreeLoad, SkipFlagsAndMissingContainersKeepTracks)
{
    // The numbers are the events expected in each track after loading, the default event included.
    struct Case
    {
        const char* name;
        bool skipTempo;
        bool skipBeatAndKey;
        bool withScore;
        int tempos, timeSignatures, keys, dynamics, notes;
    };
    // The document holds 2 tempos, 2 time signatures, 2 keys, 2 dynamics and 1 note. The song's
    // containers are empty but for 2 notes: each track it replaces keeps its default event alone.
    for (const Case& c :
         {Case{"all", false, false, true, 1, 1, 1, 1, 2}, Case{"skip tempo", true, false, true, 2, 1, 1, 1, 2},
          Case{"skip beat and key", false, true, true, 1, 2, 2, 1, 2},
          Case{"no Score", false, false, false, 1, 1, 2, 2, 1}})
    {
        Score score;
        score.GetTempoTrack().AddEvent(CreateTempoTree(960, 60.0), nullptr);
        score.GetTimeSignatureTrack().AddEvent(CreateTimeSignatureTree(3840, 3, 4), nullptr);
        score.GetKeyTrack().AddEvent(CreateKeyTree(960, 1, 2), nullptr);
        score.GetDynamicsTrack().AddEvent(CreateDynamicsTree(960, 2), nullptr);
        score.GetNoteTrack().AddEvent(CreateNoteTree(0, 240, "a", 60, 0, 0, false, false, false, false), nullptr);

        juce::ValueTree song(ids::Song);
        // An empty container is not the same as a missing one: it still clears the track down to
        // its default event.
        song.appendChild(juce::ValueTree(ids::Tempo), nullptr);
        song.appendChild(juce::ValueTree(ids::Beat), nullptr);
        if (c.withScore)
        {
            juce::ValueTree events(ids::Score);
            events.appendChild(CreateNoteTree(0, 240, "b", 60, 0, 0, false, false, false, false), nullptr);
            events.appendChild(CreateNoteTree(240, 240, "c", 60, 0, 0, false, false, false, false), nullptr);
            // A child of an unknown type must be passed over without disturbing the count of
            // notes.
            events.appendChild(juce::ValueTree("Other"), nullptr);
            song.appendChild(events, nullptr);
        }
        // Without "Score" the keys, dynamics and notes stay, but tempo and beat are still
        // replaced. The second flag protects beat and key only, so dynamics and notes are replaced
        // under it.
        score.SetSongTree(song, nullptr, c.skipTempo, c.skipBeatAndKey);
        EXPECT_EQ(score.GetTempoTrack().GetNumEvents(), c.tempos) << c.name;
        EXPECT_EQ(score.GetTimeSignatureTrack().GetNumEvents(), c.timeSignatures) << c.name;
        EXPECT_EQ(score.GetKeyTrack().GetNumEvents(), c.keys) << c.name;
        EXPECT_EQ(score.GetDynamicsTrack().GetNumEvents(), c.dynamics) << c.name;
        EXPECT_EQ(score.GetNoteTrack().GetNumEvents(), c.notes) << c.name;
    }
}

TEST(SongTreeLoad, OnlyASongTreeChangesAndAnnouncesTheDocument)
{
    // Change messages from a juce::ChangeBroadcaster arrive later on the message thread, so the
    // test needs one that it can pump.
    TestMessageThread messageThread;
    struct Counter : juce::ChangeListener
    {
        int changes = 0;
        void changeListenerCallback(juce::ChangeBroadcaster*) override { ++changes; }
    } counter;
    Score score;
    score.addChangeListener(&counter);

    // The root has the wrong type although its content would be valid, which shows that the root
    // alone decides.
    juce::ValueTree notSong(ids::Score);
    juce::ValueTree tempo(ids::Tempo);
    tempo.appendChild(CreateTempoTree(0, 60.0), nullptr);
    notSong.appendChild(tempo, nullptr);
    score.SetSongTree(notSong, nullptr, false, false);
    score.SetSongTree({}, nullptr, false, false);
    // The queue gets time to deliver before the zero is checked; without it a message still on its
    // way would go unnoticed.
    messageThread.PumpFor(50);
    EXPECT_EQ(counter.changes, 0);
    EXPECT_EQ(score.GetTempoTrack().GetEvent(0).getProperty(ids::Tempo), juce::var(120.0));

    juce::ValueTree song(ids::Song);
    // The tempo container already belongs to notSong, so the new song takes a copy.
    song.appendChild(tempo.createCopy(), nullptr);
    score.SetSongTree(song, nullptr, false, false);
    EXPECT_TRUE(messageThread.PumpUntil([&] { return counter.changes == 1; }));
    EXPECT_EQ(score.GetTempoTrack().GetEvent(0).getProperty(ids::Tempo), juce::var(60.0));
    score.removeChangeListener(&counter);
}

TEST(SongTreeWrite, NotesCarryTheirAnalysedPhonemesWithoutChangingTheDocument)
{
    Score score;
    NoteTrack& notes = score.GetNoteTrack();
    notes.AddEvent(CreateNoteTree(0, 240, "a", 60, 0, 0, false, false, false, false), nullptr);
    notes.AddEvent(CreateNoteTree(240, 240, "i", 60, 0, 0, false, false, false, false), nullptr);
    // This note arrives with a PastAnalyzedPhoneme of its own and later gets a different default
    // phoneme, to see which of the two is written.
    juce::ValueTree kept = CreateNoteTree(480, 240, "u", 60, 0, 0, false, false, false, false);
    kept.setProperty(ids::PastAnalyzedPhoneme, "o", nullptr);
    notes.AddEvent(kept, nullptr);
    notes.SetDefaultPhoneme(0, "a");
    notes.SetDefaultPhoneme(2, "u");

    const juce::ValueTree written = score.CreateSongTree().getChildWithName(ids::Score);
    // The key and dynamics marks of clock 0 may stand before the notes, so the first note is
    // searched for and the others are counted from it.
    const juce::ValueTree first = written.getChildWithName(ids::Note);
    EXPECT_EQ(first.getProperty(ids::PastAnalyzedPhoneme), juce::var("a"));
    const juce::ValueTree second = written.getChild(written.indexOf(first) + 1);
    // getProperty gives a void value for a missing property too, so presence is checked first: a
    // note without a default phoneme gets the property with a void value.
    ASSERT_TRUE(second.hasProperty(ids::PastAnalyzedPhoneme));
    EXPECT_TRUE(second.getProperty(ids::PastAnalyzedPhoneme).isVoid());
    EXPECT_EQ(second.getProperty(ids::PastAnalyzedPhoneme).toString(), "");
    // The stored "o" wins over the default phoneme "u".
    EXPECT_EQ(written.getChild(written.indexOf(first) + 2).getProperty(ids::PastAnalyzedPhoneme), juce::var("o"));

    // The property is added to the written tree only; the notes in the document stay as they were.
    EXPECT_FALSE(notes.GetEvent(0).hasProperty(ids::PastAnalyzedPhoneme));
    EXPECT_FALSE(notes.GetEvent(1).hasProperty(ids::PastAnalyzedPhoneme));
}

} // namespace

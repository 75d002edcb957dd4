#include "engine/score/MusicXmlReader.h"
#include "engine/foundation/ConverterFromStringToInputStream.h"
#include "engine/score/ScoreRepair.h"
#include "engine/score/tests/MusicXmlTestSupport.h"
#include "engine/testing/TempFolder.h"
#include "engine/testing/ZipArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace hvsinger2
{
namespace
{

using test::RecordingSink;

// A score-partwise document with one part holding the given measures.
std::string Document(const std::vector<std::string>& measures)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 2.0 Partwise//EN\" "
                       "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
                       "<score-partwise version=\"2.0\"><part-list><score-part id=\"P1\"><part-name>A</part-name>"
                       "</score-part></part-list><part id=\"P1\">";
    for (size_t i = 0; i < measures.size(); ++i)
        text += "<measure number=\"" + std::to_string(i + 1) + "\">" + measures[i] + "</measure>\n";
    return text + "</part></score-partwise>";
}

std::string Attributes(int divisions, int beats = 4, int beatType = 4)
{
    return "<attributes><divisions>" + std::to_string(divisions) + "</divisions><time><beats>" + std::to_string(beats) +
           "</beats><beat-type>" + std::to_string(beatType) + "</beat-type></time></attributes>";
}

std::string NoteXml(const std::string& step, int octave, int duration, const std::string& extra = "")
{
    return "<note><pitch><step>" + step + "</step><octave>" + std::to_string(octave) + "</octave></pitch><duration>" +
           std::to_string(duration) + "</duration>" + extra + "</note>";
}

std::string RestXml(int duration)
{
    return "<note><rest/><duration>" + std::to_string(duration) + "</duration></note>";
}

RecordingSink ReadAll(const std::string& text)
{
    MusicXmlReader reader;
    ConverterFromStringToInputStream input(text);
    EXPECT_TRUE(reader.Read(input));
    RecordingSink sink;
    reader.Write(sink);
    return sink;
}

std::vector<uint64_t> Durations(const RecordingSink& sink)
{
    std::vector<uint64_t> durations;
    for (const auto& note : sink.Notes())
        durations.push_back(note.duration);
    return durations;
}

TEST(MusicXmlReader, FitsNotesToTheMeasure)
{
    const struct
    {
        const char* name;
        std::vector<std::string> measures;
        std::vector<uint64_t> expected;
    } cases[] = {
        {"the third note is cut at the bar line",
         {Attributes(1) + NoteXml("C", 4, 2) + NoteXml("D", 4, 1) + NoteXml("E", 4, 2)},
         {1920, 960, 960}},
        {"a short measure after the first is filled by its last note",
         {Attributes(1) + NoteXml("C", 4, 4), NoteXml("D", 4, 1)},
         {3840, 3840}},
        {"an empty measure is one rest", {Attributes(1, 3, 4), ""}, {2880, 2880}},
        {"a note at the bar line of an over-full measure is dropped",
         {Attributes(2) + NoteXml("C", 4, 8) + NoteXml("D", 4, 2)},
         {3840}},
        {"the scale follows the divisions",
         {Attributes(480, 6, 8) + NoteXml("C", 4, 720) + RestXml(720)},
         {1440, 1440}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Durations(ReadAll(Document(c.measures))), c.expected);
    }
}

TEST(MusicXmlReader, MultipleRestFillsTheFollowingEmptyMeasures)
{
    const auto sink =
        ReadAll(Document({Attributes(1, 2, 4) + "<attributes><measure-style><multiple-rest>2</multiple-rest>"
                                                "</measure-style></attributes>",
                          "", NoteXml("C", 4, 2)}));
    EXPECT_EQ(Durations(sink), (std::vector<uint64_t>{1920, 1920, 1920}));
    EXPECT_TRUE(sink.Notes()[1].rest);
}

TEST(MusicXmlReader, ReadsPitchesRestsAndLyrics)
{
    const auto sink = ReadAll(Document({Attributes(1) +
                                        "<NOTE><PITCH><STEP>B</STEP><ALTER>1</ALTER><OCTAVE>3</OCTAVE></PITCH>"
                                        "<DURATION>1</DURATION><LYRIC><SYLLABIC>begin</SYLLABIC>"
                                        "<TEXT xml:lang=\"ja-JP\">Ka&amp;KA</TEXT></LYRIC></NOTE>"
                                        "<note><duration>1</duration></note>" +
                                        NoteXml("E", 5, 1,
                                                "<lyric><syllabic>end</syllabic>"
                                                "<text xml:lang=\"de\">x</text><text>y</text></lyric>") +
                                        NoteXml("G", 4, 1, "<alter>-1</alter>")}));
    const auto notes = sink.Notes();
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_FALSE(notes[0].rest);
    EXPECT_EQ(notes[0].pitch, ScorePitch::Transpose(0, 4, 0)); // B#3 is C4
    EXPECT_EQ(notes[0].lyric, "Ka&KA");
    EXPECT_EQ(notes[0].language, kLanguageJapanese);
    EXPECT_EQ(notes[0].syllabic, ScoreSyllabic::kBegin);
    EXPECT_TRUE(notes[1].rest) << "a note without pitch is a rest";
    EXPECT_EQ(notes[1].syllabic, ScoreSyllabic::kMiddle) << "the word is still open";
    EXPECT_EQ(notes[2].lyric, "y");
    EXPECT_EQ(notes[2].language, kLanguageNone);
    EXPECT_EQ(notes[2].syllabic, ScoreSyllabic::kEnd);
    EXPECT_EQ(notes[3].syllabic, ScoreSyllabic::kSingle);
    EXPECT_EQ(notes[3].pitch, ScorePitch::Transpose(7, 4, 0)) << "an alter outside <pitch> is not read";
}

TEST(MusicXmlReader, ReadsTiesSlursAndArticulations)
{
    const auto sink = ReadAll(Document({Attributes(1) +
                                        NoteXml("C", 4, 1,
                                                "<tie type=\"start\"/><notations><slur type=\"start\" number=\"2\"/>"
                                                "<articulations><accent/><staccato/></articulations></notations>") +
                                        NoteXml("C", 4, 1,
                                                "<notations><tied type=\"stop\"/><slur type=\"continue\"/>"
                                                "<technical><up-bow/></technical></notations>") +
                                        NoteXml("D", 4, 2,
                                                "<notations><slur type=\"stop\" number=\"2\"/><articulations>"
                                                "<breath-mark/></articulations></notations>")}));
    const auto notes = sink.Notes();
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_TRUE(notes[0].tieStart);
    EXPECT_TRUE(notes[0].slurStart);
    EXPECT_EQ(notes[0].slur.GetStarts(), std::vector<int32_t>{2});
    EXPECT_TRUE(notes[0].accent && notes[0].staccato);
    EXPECT_TRUE(notes[1].tieStop);
    EXPECT_TRUE(notes[1].breath);
    EXPECT_TRUE(notes[2].slurStop);
    EXPECT_EQ(notes[2].slur.GetStops(), std::vector<int32_t>{2});
    EXPECT_TRUE(notes[2].breath);
}

TEST(MusicXmlReader, SendsMarksInDocumentOrder)
{
    const auto sink = ReadAll(Document(
        {"<attributes><divisions>1</divisions><key><fifths>-2</fifths><mode>Minor</mode></key>"
         "<time><beats>2</beats><beat-type>4</beat-type></time></attributes>"
         "<direction><direction-type><metronome><beat-unit>half</beat-unit><per-minute>60</per-minute></metronome>"
         "</direction-type><sound tempo=\"120\"/></direction>" +
             NoteXml("C", 4, 1) +
             "<direction><direction-type><dynamics><mf/></dynamics><wedge type=\"crescendo\"/></direction-type>"
             "</direction><sound tempo=\"90.5\"/>" +
             NoteXml("C", 4, 1),
         "<direction><direction-type><wedge type=\"stop\"/></direction-type></direction>"
         "<attributes><key><fifths>3</fifths></key></attributes>" +
             NoteXml("C", 4, 2)}));
    const std::vector<std::string> expected = {
        "encoding utf-8", "key minor -2", "beat 2/4", "tempo 120", "note 960",    "dynamics mf",
        "cresc",          "tempo 90.5",   "note 960", "/cresc",    "key minor 3", "note 1920",
    };
    EXPECT_EQ(sink.Summary(), expected);
}

TEST(MusicXmlReader, NewWedgesSuspendRunningOnes)
{
    auto wedge = [](const std::string& type, int number)
    {
        return "<direction><direction-type><wedge type=\"" + type + "\" number=\"" + std::to_string(number) +
               "\"/></direction-type></direction>";
    };
    const auto sink =
        ReadAll(Document({Attributes(1) + wedge("crescendo", 1) + NoteXml("C", 4, 1) + wedge("crescendo", 2) +
                          NoteXml("C", 4, 1) + wedge("stop", 2) + NoteXml("C", 4, 1) + wedge("diminuendo", 3) +
                          wedge("stop", 1) + wedge("stop", 3) + wedge("continue", 1) + NoteXml("C", 4, 1)}));
    const std::vector<std::string> expected = {
        "encoding utf-8", "beat 4/4", "cresc",    "note 960", "/cresc", "cresc", "note 960",
        "/cresc",         "cresc",    "note 960", "/cresc",   "dim",    "/dim",  "note 960",
    };
    EXPECT_EQ(sink.Summary(), expected);
}

std::string Part(const std::string& id, const std::string& measures)
{
    return "<part id=\"" + id + "\"><measure number=\"1\">" + measures + "</measure></part>";
}

std::string Score(const std::string& parts)
{
    return "<score-partwise><part-list/>" + parts + "</score-partwise>";
}

std::string Lyric(const std::string& text)
{
    return "<lyric><text>" + text + "</text></lyric>";
}

std::vector<std::string> PitchesAndLyrics(const std::string& text)
{
    std::vector<std::string> result;
    for (const ScoreNote& note : ReadAll(text).Notes())
        result.push_back(note.rest ? "rest"
                                   : note.pitch.GetStepName() + std::to_string(note.pitch.GetOctave()) +
                                         (note.lyric.empty() ? "" : " " + note.lyric));
    return result;
}

TEST(MusicXmlReader, ReadsTheSungPartOnly)
{
    const std::string quarter = Attributes(1, 1, 4);
    // Without lyrics anywhere the first part is the line; an accompaniment is never read after it.
    EXPECT_EQ(PitchesAndLyrics(Score(Part("P1", quarter + NoteXml("C", 4, 1)) + Part("P2", NoteXml("D", 4, 1)))),
              std::vector<std::string>{"C4"});
    // A piano part before the voice: the part with lyrics is read.
    EXPECT_EQ(PitchesAndLyrics(Score(Part("P1", quarter + NoteXml("C", 3, 1)) +
                                     Part("P2", quarter + NoteXml("E", 4, 1, Lyric("la"))))),
              std::vector<std::string>{"E4 la"});
    // A blank lyric does not make a part sing.
    EXPECT_EQ(PitchesAndLyrics(Score(Part("P1", quarter + NoteXml("C", 3, 1)) +
                                     Part("P2", quarter + NoteXml("E", 4, 1, Lyric(" "))))),
              std::vector<std::string>{"C3"});
}

TEST(MusicXmlReader, ReadsTheFirstVoiceAndOneNotePerChord)
{
    const auto voiced = [](const std::string& step, int duration, const std::string& voice, const std::string& extra,
                           const std::string& before = "")
    {
        return "<note>" + before + "<pitch><step>" + step + "</step><octave>4</octave></pitch><duration>" +
               std::to_string(duration) + "</duration><voice>" + voice + "</voice>" + extra + "</note>";
    };
    // Two voices in one measure: the second, after a backup, keeps neither its notes nor its time.
    const std::string twoVoices = Attributes(1, 2, 4) + voiced("C", 1, "1", Lyric("a")) + voiced("D", 1, "1", "") +
                                  "<backup><duration>2</duration></backup>" + voiced("G", 2, "2", "");
    const auto notes = ReadAll(Document({twoVoices})).Notes();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].pitch.GetStepName(), "C");
    EXPECT_EQ(notes[1].pitch.GetStepName(), "D");
    EXPECT_EQ(notes[1].duration, 960u) << "the second voice does not move the time";

    // A three-note chord is one note; a grace note before it is dropped.
    const std::string chord = Attributes(1, 1, 4) + voiced("B", 0, "1", "", "<grace/>") +
                              voiced("C", 1, "1", Lyric("do")) + voiced("E", 1, "1", "", "<chord/>") +
                              voiced("G", 1, "1", "", "<chord/>");
    EXPECT_EQ(PitchesAndLyrics(Document({chord})), std::vector<std::string>{"C4 do"});

    // A piano staff under the voice in the same part: only the first note's staff is read.
    const std::string staves = Attributes(1, 1, 4) + voiced("A", 1, "1", Lyric("la") + "<staff>1</staff>") +
                               "<backup><duration>1</duration></backup>" + voiced("C", 1, "5", "<staff>2</staff>");
    EXPECT_EQ(PitchesAndLyrics(Document({staves})), std::vector<std::string>{"A4 la"});
}

TEST(MusicXmlReader, UnmeteredMeasuresKeepTheirContents)
{
    std::string chant = "<attributes><divisions>1</divisions></attributes>";
    for (int i = 0; i < 27; ++i)
        chant += NoteXml("D", 4, 1);
    const RecordingSink sink = ReadAll(Document({chant, NoteXml("E", 4, 1) + NoteXml("F", 4, 1, "<dot/>")}));
    EXPECT_EQ(sink.Notes().size(), 29u);
    const auto summary = sink.Summary();
    EXPECT_EQ(summary[1], "beat 27/4") << "a time signature that holds the measure is sent for it";
    EXPECT_NE(std::find(summary.begin(), summary.end(), "beat 2/4"), summary.end());

    // Lengths that are not whole quarters take the finest beat type that divides them.
    EXPECT_EQ(
        ReadAll(Document({"<attributes><divisions>2</divisions></attributes>" + NoteXml("C", 4, 3)})).Summary()[1],
        "beat 3/8");

    // Once the file gives a time signature, measures are fitted to it again.
    const auto metered = ReadAll(Document({chant, Attributes(1) + NoteXml("C", 4, 1)}));
    EXPECT_EQ(metered.Notes().back().duration, 3840u);
}

TEST(MusicXmlReader, AccentsWithoutADynamicsLevelAreSkipped)
{
    const auto dynamics = [](const std::string& marks)
    { return "<direction><direction-type><dynamics>" + marks + "</dynamics></direction-type></direction>"; };
    const RecordingSink sink =
        ReadAll(Document({Attributes(1, 2, 4) + dynamics("<sfz/>") + NoteXml("C", 4, 1) + dynamics("<fp/><mf/>") +
                              NoteXml("D", 4, 1, "<notations/>"),
                          dynamics("<sfp/><sffz/><rfz/><pf/><fz/><rf/><sf/>") + NoteXml("E", 4, 1)}));
    EXPECT_EQ(sink.Notes().size(), 3u);
    const auto summary = sink.Summary();
    EXPECT_EQ(std::count_if(summary.begin(), summary.end(), [](const std::string& e) { return e.starts_with("dyn"); }),
              1);
    EXPECT_NE(std::find(summary.begin(), summary.end(), "dynamics mf"), summary.end());
}

TEST(MusicXmlReader, FreshOrFailedReaderSendsOnlyTheEncoding)
{
    MusicXmlReader reader;
    RecordingSink fresh;
    reader.Write(fresh);
    EXPECT_EQ(fresh.Summary(), std::vector<std::string>{"encoding"});

    ConverterFromStringToInputStream broken("<score-partwise><part>");
    EXPECT_FALSE(reader.Read(broken));
    RecordingSink failed;
    reader.Write(failed);
    EXPECT_EQ(failed.Summary(), std::vector<std::string>{"encoding"});
}

TEST(MusicXmlReader, RefusedContentRaisesAndKeepsTheFinishedMeasures)
{
    const std::string good = Attributes(1) + NoteXml("C", 4, 4);
    const struct
    {
        std::string measure;
        const char* message;
    } cases[] = {
        {NoteXml("C", 4, 1, "<tie type=\"continue\"/>"), "<tie> tag has unexpected attribute(type)"},
        {NoteXml("C", 4, 1, "<slur type=\"begin\"/>"), "<slur> tag has unexpected attribute(type)"},
        {NoteXml("H", 4, 1), "ScorePitch::Set() invalid argument"},
        {NoteXml("C", 4, 1, "<lyric><syllabic>first</syllabic></lyric>"), "ScoreSyllabic::Set() invalid argument"},
        {"<attributes><key><mode>blues</mode></key></attributes>", "ScoreMode::Set() invalid argument"},
        {"<attributes><time><beats>0</beats></time></attributes>", "ScoreBeat::SetBeats() invalid value"},
        {"<attributes><time><beat-type>x</beat-type></time></attributes>", "ScoreBeat::SetBeatType() invalid value"},
        {"<attributes><divisions>0</divisions></attributes>", "MusicXmlReader::Write() Divisions must not be 0."},
        {NoteXml("C", 4, 1).replace(NoteXml("C", 4, 1).find("<duration>1"), 11, "<duration>99999999999999999"),
         "MusicXmlReader::Write() Duration is too long."},
        {"<direction><direction-type><wedge type=\"crescendo\" number=\"0\"/></direction-type></direction>",
         "MusicXmlReader::Write() Wedge number is out of range."},
        {"<direction><direction-type><wedge type=\"stop\" number=\"4000000000\"/></direction-type></direction>",
         "MusicXmlReader::Write() Wedge number is out of range."},
        {"<attributes><time><beats>1</beats><beat-type>4096</beat-type></time></attributes>",
         "MusicXmlReader::Write() Measure length of the time signature is 0."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        MusicXmlReader reader;
        ConverterFromStringToInputStream input(Document({good, NoteXml("C", 4, 1) + c.measure}));
        ASSERT_TRUE(reader.Read(input));
        RecordingSink sink;
        try
        {
            reader.Write(sink);
            ADD_FAILURE() << "expected " << c.message;
        }
        catch (const std::exception& error)
        {
            EXPECT_STREQ(error.what(), c.message);
        }
        EXPECT_EQ(Durations(sink), std::vector<uint64_t>{3840}) << "only the first measure went out";
    }

    MusicXmlReader reader;
    ConverterFromStringToInputStream input("<score-timewise/>");
    ASSERT_TRUE(reader.Read(input));
    RecordingSink sink;
    try
    {
        reader.Write(sink);
        ADD_FAILURE() << "a timewise score is refused";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "First tag of XML file is not equal to <score_partwise>");
    }
    EXPECT_EQ(sink.Summary(), std::vector<std::string>{"encoding"});
}

std::vector<std::string> PartMeasures(const std::string& id, const std::vector<std::string>& measures,
                                      const std::string& attributes = "")
{
    std::string text = "<part id=\"" + id + "\"" + attributes + ">";
    for (size_t i = 0; i < measures.size(); ++i)
        text += "<measure number=\"" + std::to_string(i + 1) + "\">" + measures[i] + "</measure>";
    return {text + "</part>"};
}

std::string Metronome(int perMinute)
{
    return "<direction><direction-type><metronome><beat-unit>quarter</beat-unit><per-minute>" +
           std::to_string(perMinute) + "</per-minute></metronome></direction-type></direction>";
}

TEST(MusicXmlReader, APickupKeepsItsWrittenLength)
{
    // One beat before the first bar line (marked or not), then the song's own time signature.
    for (const char* implicit : {"", " implicit=\"yes\""})
    {
        SCOPED_TRACE(implicit);
        const std::string text =
            Score("<part id=\"P1\"><measure number=\"0\"" + std::string(implicit) + ">" + Attributes(1) +
                  NoteXml("C", 4, 1, Lyric("a")) + "</measure><measure number=\"1\">" + NoteXml("D", 4, 4, Lyric("i")) +
                  "</measure></part>");
        const std::vector<std::string> expected = {"encoding", "beat 1/4", "note 960", "beat 4/4", "note 3840"};
        EXPECT_EQ(ReadAll(text).Summary(), expected);
    }
    // A pickup whose sung part rests while the piano plays its beat is that beat long.
    const std::string voiceAndPiano =
        Score(PartMeasures("P1", {Attributes(2) + RestXml(1), NoteXml("E", 4, 8, Lyric("u"))})[0] +
              PartMeasures("P2", {Attributes(2) + NoteXml("C", 3, 1) + "<backup><duration>1</duration></backup>" +
                                      NoteXml("E", 3, 1),
                                  NoteXml("C", 3, 8)})[0]);
    const std::vector<std::string> expected = {"encoding", "beat 1/8", "rest 480", "beat 4/4", "note 3840"};
    EXPECT_EQ(ReadAll(voiceAndPiano).Summary(), expected);
}

TEST(MusicXmlReader, TempoMarksComeFromEveryPartInTimeOrder)
{
    // The voice has no tempo; the piano has 60 at the start (twice: a metronome and its sound) and
    // 120 from the second measure, written after a backup into its second beat.
    const std::string piano =
        PartMeasures("P2", {Attributes(1, 2, 4) + Metronome(60) + "<sound tempo=\"60\"/>" + NoteXml("C", 3, 2),
                            NoteXml("C", 3, 1) + "<backup><duration>1</duration></backup>" + NoteXml("G", 2, 1) +
                                "<backup><duration>1</duration></backup><forward><duration>1</duration></forward>"
                                "<direction><sound tempo=\"120\"/></direction>" +
                                NoteXml("E", 3, 1),
                            NoteXml("C", 3, 2)})[0];
    const std::string voice = PartMeasures("P1", {Attributes(1, 2, 4) + NoteXml("C", 4, 2, Lyric("a")),
                                                  NoteXml("D", 4, 1, Lyric("i")) + NoteXml("E", 4, 1, Lyric("u")),
                                                  NoteXml("F", 4, 2, Lyric("e"))})[0];
    const std::vector<std::string> expected = {"encoding", "beat 2/4",  "tempo 60", "note 1920",
                                               "note 960", "tempo 120", "note 960", "note 1920"};
    EXPECT_EQ(ReadAll(Score(voice + piano)).Summary(), expected);
    EXPECT_EQ(ReadAll(Score(piano + voice)).Summary(), expected);
    // Where two parts mark one time differently, the sung part's mark stands.
    const std::string voiceAt90 =
        PartMeasures("P1", {Attributes(1, 2, 4) + "<sound tempo=\"90\"/>" + NoteXml("C", 4, 2, Lyric("a"))})[0];
    EXPECT_EQ(ReadAll(Score(piano + voiceAt90)).Summary(),
              (std::vector<std::string>{"encoding", "beat 2/4", "tempo 90", "note 1920"}));
}

TEST(MusicXmlReader, UnusableTempoMarksAreIgnoredOrBroughtIntoRange)
{
    const struct
    {
        const char* tempo;
        std::vector<std::string> expected;
    } cases[] = {
        {"-5", {}},
        {"0", {}},
        {"nan", {}},
        {"inf", {}},
        {"1e9", {"tempo 400"}},
        {"5", {"tempo 20"}},
        {"72.5", {"tempo 72.5"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tempo);
        const std::string direction = std::string("<sound tempo=\"") + c.tempo + "\"/>";
        std::vector<std::string> expected = {"encoding utf-8", "beat 4/4"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        expected.push_back("note 3840");
        EXPECT_EQ(ReadAll(Document({Attributes(1) + direction + NoteXml("C", 4, 4)})).Summary(), expected);
        // The same values in another part.
        const std::string other =
            PartMeasures("P2", {Attributes(1) + "<direction>" + direction + "</direction>" + NoteXml("C", 3, 4)})[0];
        const std::string sung = PartMeasures("P1", {Attributes(1) + NoteXml("C", 4, 4, Lyric("a"))})[0];
        expected.front() = "encoding";
        EXPECT_EQ(ReadAll(Score(other + sung)).Summary(), expected);
    }
}

TEST(MusicXmlReader, ALyricsLanguageComesFromTheTextThenItsPartThenTheFile)
{
    const auto sung = [](const std::string& lyric, const std::string& partAttributes = "",
                         const std::string& rootAttributes = "", const std::string& defaults = "",
                         const std::string& scorePart = "")
    {
        return "<score-partwise" + rootAttributes + ">" + defaults + "<part-list><score-part id=\"P1\"" + scorePart +
               "/></part-list>" +
               PartMeasures("P1", {Attributes(1, 1, 4) + NoteXml("C", 4, 1, lyric)}, partAttributes)[0] +
               "</score-partwise>";
    };
    const std::string plain = "<lyric number=\"1\"><text>la</text></lyric>";
    const struct
    {
        const char* name;
        std::string document;
        uint32_t language;
    } cases[] = {
        {"the text", sung("<lyric><text xml:lang=\"ko\">la</text></lyric>", " xml:lang=\"fr\""), kLanguageKorean},
        {"the lyric", sung("<lyric xml:lang=\"en\"><text>la</text></lyric>", " xml:lang=\"fr\""), kLanguageEnglish},
        {"the part", sung(plain, " xml:lang=\"fr-FR\"", " xml:lang=\"ja\""), kLanguageFrench},
        {"the part list", sung(plain, "", " xml:lang=\"ja\"", "", " xml:lang=\"zh-TW\""), kLanguageTaiwanese},
        {"the file's verse language",
         sung(plain, "", " xml:lang=\"ja\"",
              "<defaults><lyric-language xml:lang=\"fr\"/><lyric-language number=\"1\" xml:lang=\"zh-CN\"/>"
              "</defaults>"),
         kLanguageMandarin},
        {"the file's lyric language",
         sung(plain, "", " xml:lang=\"ja\"", "<defaults><lyric-language xml:lang=\"fr\"/></defaults>"),
         kLanguageFrench},
        {"the file", sung(plain, "", " xml:lang=\"ja-JP\""), kLanguageJapanese},
        {"a region the table does not list", sung("<lyric><text xml:lang=\"en-GB\">la</text></lyric>"),
         kLanguageEnglish},
        {"nowhere", sung(plain), kLanguageNone},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto notes = ReadAll(c.document).Notes();
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_FALSE(notes[0].rest);
        EXPECT_EQ(notes[0].lyric, "la");
        EXPECT_EQ(notes[0].language, c.language);
    }
}

TEST(MusicXmlReader, LyricsInALanguageNoConverterReadsAreRestsCountedPerLanguage)
{
    const std::string text =
        Document({Attributes(1) + NoteXml("C", 4, 1, "<lyric><text xml:lang=\"de\">ich</text></lyric>") +
                  NoteXml("D", 4, 1, "<lyric><text xml:lang=\"ja\">か</text></lyric>") +
                  NoteXml("E", 4, 1, "<lyric><text xml:lang=\"de\">bin</text></lyric>") +
                  NoteXml("F", 4, 1, "<lyric><text xml:lang=\"it\">io</text></lyric>")});
    MusicXmlReader reader;
    ConverterFromStringToInputStream input(text);
    ASSERT_TRUE(reader.Read(input));
    RecordingSink sink;
    reader.Write(sink);
    const auto notes = sink.Notes();
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_TRUE(notes[0].rest);
    EXPECT_TRUE(notes[0].lyric.empty());
    EXPECT_FALSE(notes[1].rest);
    EXPECT_EQ(notes[1].language, kLanguageJapanese);
    EXPECT_TRUE(notes[2].rest);
    EXPECT_TRUE(notes[3].rest);
    ASSERT_EQ(reader.GetUnsungLyrics().size(), 2u);
    EXPECT_EQ(reader.GetUnsungLyrics()[0].language, "de");
    EXPECT_EQ(reader.GetUnsungLyrics()[0].notes, 2u);
    EXPECT_EQ(reader.GetUnsungLyrics()[1].language, "it");
    EXPECT_EQ(reader.GetUnsungLyrics()[1].notes, 1u);
    // Counted afresh by each Write.
    reader.Write(sink);
    EXPECT_EQ(reader.GetUnsungLyrics()[0].notes, 2u);
}

TEST(MusicXmlReader, OneVerseIsRead)
{
    const std::string numbered =
        Document({Attributes(1, 2, 4) +
                  NoteXml("C", 4, 1,
                          "<lyric number=\"2\"><syllabic>begin</syllabic><text>Zwei</text></lyric>"
                          "<lyric number=\"1\"><text>eins</text></lyric>") +
                  NoteXml("D", 4, 1, "<lyric number=\"2\"><syllabic>end</syllabic><text>te</text></lyric>")});
    const std::string unnumbered = Document(
        {Attributes(1, 2, 4) + NoteXml("C", 4, 1, "<lyric><text>one</text></lyric><lyric><text>two</text></lyric>") +
         NoteXml("D", 4, 1, "<lyric><text>a</text></lyric>")});
    const struct
    {
        const char* name;
        const std::string& document;
        uint64_t verse;
        std::vector<std::string> lyrics;
        std::vector<ScoreSyllabic> syllabics;
    } cases[] = {
        {"numbered, verse 1", numbered, 1, {"eins", ""}, {ScoreSyllabic::kSingle, ScoreSyllabic::kSingle}},
        {"numbered, verse 2", numbered, 2, {"Zwei", "te"}, {ScoreSyllabic::kBegin, ScoreSyllabic::kEnd}},
        {"numbered, a verse it lacks", numbered, 3, {"", ""}, {ScoreSyllabic::kSingle, ScoreSyllabic::kSingle}},
        {"unnumbered, verse 1", unnumbered, 1, {"one", "a"}, {ScoreSyllabic::kSingle, ScoreSyllabic::kSingle}},
        {"unnumbered, verse 2", unnumbered, 2, {"two", ""}, {ScoreSyllabic::kSingle, ScoreSyllabic::kSingle}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MusicXmlReader reader;
        ConverterFromStringToInputStream input(c.document);
        ASSERT_TRUE(reader.Read(input));
        reader.SetVerse(c.verse);
        RecordingSink sink;
        reader.Write(sink);
        const auto notes = sink.Notes();
        ASSERT_EQ(notes.size(), 2u);
        for (size_t i = 0; i < notes.size(); ++i)
        {
            EXPECT_EQ(notes[i].lyric, c.lyrics[i]) << i;
            EXPECT_EQ(notes[i].syllabic, c.syllabics[i]) << i;
        }
    }
}

TEST(MusicXmlReader, CompressedScoresAreReadFromTheirRootFile)
{
    const std::string score = Document({Attributes(1) + NoteXml("C", 4, 4, Lyric("la"))});
    const auto read = [](const std::string& bytes, std::string& error)
    {
        MusicXmlReader reader;
        ConverterFromStringToInputStream input(bytes);
        const bool ok = reader.Read(input);
        error = reader.GetError();
        RecordingSink sink;
        if (ok)
            reader.Write(sink);
        return sink.Summary();
    };
    std::string error;
    const std::string archive = test::MakeZip({{"mimetype", "application/vnd.recordare.musicxml"},
                                               {"META-INF/container.xml", test::MxlContainer("Song/Score.xml")},
                                               {"Song/Score.xml", score}});
    EXPECT_EQ(read(archive, error), read(score, error));
    EXPECT_EQ(error, "");

    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(64, '\x7f');
    const struct
    {
        const char* name;
        std::string bytes;
        const char* reason;
    } refusals[] = {
        {"a damaged archive", archive.substr(0, archive.size() / 2), "is a damaged zip archive"},
        {"a damaged entry",
         [&]
         {
             // A byte of the score's deflated data changed: inflating it or its checksum fails.
             std::string bytes = archive;
             const size_t name = bytes.find("Song/Score.xml");
             const size_t header = name - 30;
             const auto little16 = [&](size_t at) {
                 return static_cast<size_t>(static_cast<uint8_t>(bytes[at])) | static_cast<uint8_t>(bytes[at + 1]) << 8;
             };
             bytes[header + 30 + little16(header + 26) + little16(header + 28) + 4] ^= 0x55;
             return bytes;
         }(),
         "cannot be read"},
        {"no container", test::MakeZip({{"Score.xml", score}}), "has no META-INF/container.xml"},
        {"a container naming a missing file",
         test::MakeZip({{"META-INF/container.xml", test::MxlContainer("Other.xml")}, {"Score.xml", score}}),
         "has no file Other.xml"},
        {"a root file that is a picture",
         test::MakeZip({{"META-INF/container.xml", test::MxlContainer("cover.png")}, {"cover.png", png}}),
         "root file cover.png is not MusicXML"},
        {"a root file that is other XML",
         test::MakeZip({{"META-INF/container.xml", test::MxlContainer("a.svg")}, {"a.svg", "<svg/>"}}),
         "root file a.svg is not MusicXML: its root element is <svg>"},
    };
    for (const auto& refusal : refusals)
    {
        SCOPED_TRACE(refusal.name);
        EXPECT_TRUE(read(refusal.bytes, error).empty());
        EXPECT_NE(error.find(refusal.reason), std::string::npos) << error;
    }

    // A caller's smaller limit on the inflated root file: the score fits exactly, a byte less does not.
    for (const uint64_t limit : {uint64_t{score.size()}, uint64_t{score.size() - 1}})
    {
        MusicXmlReader reader;
        reader.SetMaxArchiveEntryBytes(limit);
        ConverterFromStringToInputStream input(archive);
        const bool fits = limit == score.size();
        EXPECT_EQ(reader.Read(input), fits) << limit;
        EXPECT_EQ(reader.GetError().find("larger than " + std::to_string(limit) + " bytes") != std::string::npos, !fits)
            << reader.GetError();
    }
}

class SingerScoreFiles : public ::testing::Test
{
protected:
    std::string Write(const std::string& name, const std::string& bytes) { return temp_.Write(name, bytes); }

    test::TempFolder temp_{"musicxml"};
    const std::filesystem::path folder_{temp_.Path()};
};

TEST_F(SingerScoreFiles, ReadAppendsToTheScoreThroughTheRepair)
{
    SingerScore score;
    score.AddNote(test::Note(48, 960, ""));
    const std::string path =
        Write("tie.xml", Document({Attributes(1) + NoteXml("C", 4, 4, "<tie type=\"start\"/>"), RestXml(4)}));
    EXPECT_EQ(score.ReadMusicXml(path).GetCode(), 0);
    RecordingSink sink;
    score.Write(sink);
    const auto notes = sink.Notes();
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_FALSE(notes[1].tieStart) << "the tie into a rest is removed";
}

TEST_F(SingerScoreFiles, MissingOrBrokenFilesGiveStreamError)
{
    SingerScore score;
    EXPECT_EQ(score.ReadMusicXml((folder_ / "missing.xml").string()).GetCode(), 2);
    EXPECT_EQ(score.ReadMusicXml(Write("broken.xml", "<score-partwise><part>")).GetCode(), 2);
    EXPECT_EQ(score.ReadMusicXml(Write("empty.xml", "")).GetCode(), 2);
    EXPECT_EQ(score.GetReadError(), "MusicXmlReader::Read() The file is empty.");
    EXPECT_EQ(score.ReadMusicXml(Write("text.txt", "just some words\n")).GetCode(), 2);
    EXPECT_NE(score.GetReadError().find("The file is not XML"), std::string::npos) << score.GetReadError();
    RecordingSink sink;
    score.Write(sink);
    EXPECT_TRUE(sink.events.empty());
}

} // namespace
} // namespace hvsinger2

// The default voice sings through voxtrel-render: the example song comes out as long as its score
// at the score's pitches, and the five Japanese vowels keep the formants of the espeak-ng
// renderings they were analysed from. With the engine's default timing every note's vowel starts on
// the note and its consonants before it.

#include "engine/score/ScoreLabelData.h"
#include "engine/testing/RunProgram.h"
#include "engine/testing/SungAudio.h"
#include "engine/testing/TempFolder.h"
#include "engine/voice/HVNeuralVoice.h"
#include "engine/voice/HVSinger.h"
#include "engine/voicebase/HVAnalyzedScore.h"
#include "engine/voicebase/HVAnalyzer.h"
#include "engine/voicebase/HVScore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace hvsinger2
{
namespace
{

using test::Formants;
using test::MeasureFormants;
using test::Median;
using test::ReadWav;
using test::Wav;

// A one-part score of quarter notes at tempo 60 (one division per quarter), one lyric each.
std::string Score(const std::vector<std::pair<std::string, std::string>>& notes, const std::string& language)
{
    std::string song = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><score-partwise version=\"3.1\">"
                       "<part-list><score-part id=\"P1\"><part-name>Voice</part-name></score-part></part-list>"
                       "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>1</divisions>"
                       "<time><beats>" +
                       std::to_string(notes.size() + 1) +
                       "</beats><beat-type>4</beat-type></time></attributes>"
                       "<direction><sound tempo=\"60\"/></direction><note><rest/><duration>1</duration></note>";
    for (const auto& [pitch, lyric] : notes)
        song += "<note><pitch><step>" + pitch.substr(0, 1) + "</step><octave>" + pitch.substr(1) +
                "</octave></pitch><duration>1</duration><type>quarter</type><lyric><text xml:lang=\"" + language +
                "\">" + lyric + "</text></lyric></note>";
    return song + "</measure></part></score-partwise>";
}

// The median pitch (MIDI) and the RMS level of each second from `first`, second by second.
std::vector<std::pair<double, double>> NotesAsSung(const std::string& wav, const Wav& samples, size_t first,
                                                   size_t count)
{
    const std::vector<std::pair<double, double>> track = test::TrackPitch(wav);
    std::vector<std::pair<double, double>> notes;
    for (size_t n = first; n < first + count; ++n)
    {
        std::vector<double> found;
        for (const auto& [time, midi] : track)
            if (midi > 0.0 && time >= n + 0.2 && time <= n + 0.8)
                found.push_back(midi);
        double energy = 0.0;
        const size_t begin = static_cast<size_t>((n + 0.2) * samples.rate);
        const size_t end = std::min(samples.samples.size(), static_cast<size_t>((n + 0.8) * samples.rate));
        for (size_t i = begin; i < end; ++i)
            energy += samples.samples[i] * samples.samples[i];
        notes.emplace_back(Median(found), end > begin ? std::sqrt(energy / static_cast<double>(end - begin)) : 0.0);
    }
    return notes;
}

class SingingTest : public ::testing::Test
{
protected:
    // Sung in the languages its lyrics name unless `languages` is given, with this build's voice by
    // the Release copy of voxtrel-render (a sanitised Debug engine takes many times longer).
    Wav Render(const std::string& song, const std::string& languages = "")
    {
        const std::string out = folder_.File("out.wav");
        std::vector<std::string> arguments = {VOXTREL_RELEASE_RENDER_TOOL, song, out, "--voice", VOXTREL_DEFAULT_VOICE};
        if (!languages.empty())
            arguments.insert(arguments.end(), {"--languages", languages});
        const test::ProgramResult result = test::RunProgram(arguments);
        EXPECT_EQ(result.status, 0) << result.errors;
        return ReadWav(out);
    }

    // The song's labels, its lyrics read as Japanese.
    static void Analyze(const std::string& song, HVAnalyzedScore& analyzed)
    {
        HVScore score;
        HVAnalyzer analyzer;
        ASSERT_EQ(score.ReadMusicXml(song), 0);
        ASSERT_EQ(analyzer.Load("j", VOXTREL_DICTIONARY_FOLDER, ""), 0);
        ASSERT_EQ(analyzer.Analyze(score, analyzed), 0);
    }

    test::TempFolder folder_{"singing"};
};

TEST_F(SingingTest, TheExampleSongLastsAsLongAsItsScoreAtTheScoresPitches)
{
    const Wav wav = Render(VOXTREL_EXAMPLE_SONG);
    ASSERT_EQ(wav.rate, 48000u);
    ASSERT_EQ(wav.bits, 16u);
    ASSERT_EQ(wav.channels, 1u);
    // 30 s of score (it starts with a measure of rest and ends on a note), then the last note's
    // release; the engine's closing measure is cut.
    const double seconds = static_cast<double>(wav.samples.size()) / wav.rate;
    EXPECT_GE(seconds, 30.0);
    EXPECT_LE(seconds, 30.5);

    // Tempo 120 with one division per quarter note.
    const std::vector<test::WrittenNote> notes = test::ReadWrittenNotes(test::ReadFile(VOXTREL_EXAMPLE_SONG), 0.5);
    ASSERT_GE(notes.size(), 25u);

    const std::vector<std::pair<double, double>> track = test::TrackPitch(folder_.File("out.wav"));
    ASSERT_FALSE(track.empty());

    std::vector<double> errors;
    for (const test::WrittenNote& note : notes)
    {
        const double length = note.end - note.begin;
        if (note.midi == 0 || length <= 0.25)
            continue;
        std::vector<double> found;
        for (const auto& [time, midi] : track)
            if (midi > 0.0 && time >= note.begin + 0.2 * length && time <= note.end - 0.2 * length)
                found.push_back(midi);
        const double cents = std::abs(Median(found) - note.midi) * 100.0;
        EXPECT_LE(cents, 50.0) << "note " << note.midi << " at " << note.begin << " s";
        errors.push_back(std::isnan(cents) ? 1e9 : cents);
    }
    EXPECT_LT(Median(errors), 20.0);
}

TEST_F(SingingTest, TheFiveVowelsKeepTheFormantsOfTheirRenderings)
{
    // One second per vowel on A2 after a second of rest (tempo 60, one division per quarter).
    const char* const vowels[] = {"あ", "い", "う", "え", "お"};
    const char* const names[] = {"a", "i", "u", "e", "o"};
    std::string song = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><score-partwise version=\"3.1\">"
                       "<part-list><score-part id=\"P1\"><part-name>Voice</part-name></score-part></part-list>"
                       "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>1</divisions>"
                       "<time><beats>6</beats><beat-type>4</beat-type></time></attributes>"
                       "<direction><sound tempo=\"60\"/></direction><note><rest/><duration>1</duration></note>";
    for (const char* vowel : vowels)
        song += std::string("<note><pitch><step>A</step><octave>2</octave></pitch><duration>1</duration>"
                            "<type>quarter</type><lyric><text xml:lang=\"ja\">") +
                vowel + "</text></lyric></note>";
    song += "</measure></part></score-partwise>";
    // "ja" as the engine spells it.
    const Wav wav = Render(folder_.Write("vowels.musicxml", song), "ja");
    ASSERT_FALSE(wav.samples.empty());

    for (size_t v = 0; v < 5; ++v)
    {
        SCOPED_TRACE(names[v]);
        const double begin = 1.0 + static_cast<double>(v);
        const Formants sung = MeasureFormants(wav.samples, wav.rate, begin + 0.3, begin + 0.7);
        // The steady middle of the rendering, where the voice's spectrum was taken.
        const Formants spoken =
            test::SteadyMiddleFormants(ReadWav(std::string(VOXTREL_VOICE_RENDERINGS) + "/ja_JP_" + names[v] + ".wav"));
        EXPECT_NEAR(sung.f1, spoken.f1, 0.15 * spoken.f1);
        EXPECT_NEAR(sung.f2, spoken.f2, 0.15 * spoken.f2);
    }
}

// Each lyric is sung in the language its file gives it, with no --languages: the data it needs is
// loaded for it.
TEST_F(SingingTest, EveryLanguageIsSungOnEveryNote)
{
    struct Phrase
    {
        const char* language;
        std::vector<std::pair<std::string, std::string>> notes;
    };
    const Phrase phrases[] = {
        {"ja", {{"C4", "さ"}, {"E4", "く"}, {"G4", "ら"}}},
        {"en-US", {{"C4", "sing"}, {"E4", "a"}, {"G4", "song"}}},
        {"ko-KR", {{"C4", "노"}, {"E4", "래"}, {"G4", "해"}}},
        {"fr-FR", {{"C4", "bon"}, {"E4", "vin"}, {"G4", "blanc"}}},
        {"zh-CN", {{"C4", "你"}, {"E4", "好"}, {"G4", "中"}}},
        {"zh-TW", {{"C4", "你"}, {"E4", "好"}, {"G4", "中"}}},
    };
    const int midi[] = {60, 64, 67};
    for (const Phrase& phrase : phrases)
    {
        SCOPED_TRACE(phrase.language);
        const std::string language = phrase.language;
        const Wav wav = Render(folder_.Write("phrase.musicxml", Score(phrase.notes, language)));
        ASSERT_FALSE(wav.samples.empty());
        // After the beat of rest, one note a second, each voiced at its pitch within 20 cents.
        const auto sung = NotesAsSung(folder_.File("out.wav"), wav, 1, 3);
        for (size_t n = 0; n < sung.size(); ++n)
        {
            EXPECT_NEAR(sung[n].first, midi[n], 0.2) << "note " << n;
            EXPECT_GT(sung[n].second, 300.0) << "note " << n;
        }
    }
}

TEST_F(SingingTest, EveryVowelStartsOnItsNoteAndItsConsonantsBeforeIt)
{
    // Consonant-vowel notes, and vowel-only notes after a vowel (い after よ, お after に), where
    // no consonant hides a late start.
    const std::string song = folder_.Write(
        "timing.musicxml", Score({{"C4", "か"}, {"D4", "よ"}, {"E4", "い"}, {"F4", "に"}, {"G4", "お"}}, "ja-JP"));
    HVAnalyzedScore analyzed;
    ASSERT_NO_FATAL_FAILURE(Analyze(song, analyzed));
    HVNeuralVoice voice;
    ASSERT_EQ(voice.Load(VOXTREL_DEFAULT_VOICE, {}), 0);
    HVSinger singer;
    ASSERT_EQ(singer.Initialize(voice, false), 0);
    ASSERT_EQ(singer.SetScore(analyzed), 0);
    // Kind 1: the decided end of every state of every phoneme, in seconds.
    std::vector<double> ends;
    ASSERT_EQ(singer.GetParameter(1, ends, HVSinger::kWholeRange, HVSinger::kWholeRange, false), 0);

    const auto& labels = analyzed.GetAnalyzedScore().GetLabels();
    std::vector<std::string> phonemes;
    std::vector<uint64_t> flags;
    analyzed.GetLabels(phonemes, false);
    analyzed.GetLabelFlags(flags);
    ASSERT_EQ(flags.size(), labels.GetSize());
    ASSERT_GT(labels.GetSize(), 0u);
    ASSERT_EQ(ends.size() % labels.GetSize(), 0u);
    const size_t states = ends.size() / labels.GetSize();
    ASSERT_GT(states, 0u);
    const auto start = [&](size_t phoneme) { return phoneme == 0 ? 0.0 : ends[phoneme * states - 1]; };
    const uint64_t kind = ScoreLabelData::FieldIndex(singing_label::kPhonemeKind);

    size_t vowels = 0;
    for (size_t first = 0; first < labels.GetSize(); ++first)
    {
        if ((flags[first] & 1) == 0 || labels.GetContext(first)[kind] == "p")
            continue;
        const double note = labels.GetBeginTime(first);
        size_t core = first;
        while (core + 1 < labels.GetSize() && labels.GetContext(core)[kind] != "v" && (flags[core] & 2) == 0)
            ++core;
        SCOPED_TRACE("note at " + std::to_string(note) + " s, vowel " + phonemes[core]);
        ASSERT_EQ(labels.GetContext(core)[kind], "v");
        EXPECT_NEAR(start(core), note, 0.010);
        for (size_t consonant = first; consonant < core; ++consonant)
            EXPECT_LT(start(consonant), note) << phonemes[consonant];
        ++vowels;
    }
    EXPECT_EQ(vowels, 5u);
}

} // namespace
} // namespace hvsinger2

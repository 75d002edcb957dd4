#include "engine/synthesis/ScoreChange.h"
#include "engine/stages/GeneratedParameters.h"
#include "engine/synthesis/DnnSynthesizer.h"
#include "engine/synthesis/GenerationSkipper.h"
#include "engine/testing/OnnxTestModels.h"
#include "engine/testing/SingingLabels.h"
#include "engine/testing/SyntheticVoice.h"
#include "engine/voicemodel/ModelName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace hvsinger2
{
namespace
{

using test::SyntheticVoice;

// A label of the rule's tables: its content (equal ids, equal context), pitch and timing.
struct Label
{
    int content;
    bool pitched;
    uint64_t begin;
    std::vector<uint64_t> states;
};

struct Song
{
    std::vector<TimedLabel> timing;
    std::vector<int> contents;
};

Song SongOf(const std::vector<Label>& labels)
{
    Song song;
    for (const Label& label : labels)
    {
        song.timing.push_back({label.pitched, label.begin, label.states});
        song.contents.push_back(label.content);
    }
    return song;
}

ScoreChange Compare(const Song& before, const Song& after)
{
    return CompareScores(before.timing, after.timing,
                         [&](uint64_t oldIndex, uint64_t newIndex)
                         { return before.contents[oldIndex] == after.contents[newIndex]; });
}

// Rest 0-10, phrase 10-40 (three notes), rest 40-50, phrase 50-70 (two notes), rest 70-80.
std::vector<Label> TwoPhrases()
{
    return {
        {0, false, 0, {10}},  {1, true, 10, {10}},   {2, true, 20, {10}}, {3, true, 30, {10}},
        {4, false, 40, {10}}, {5, true, 50, {5, 5}}, {6, true, 60, {10}}, {7, false, 70, {10}},
    };
}

TEST(ScoreChange, EditsKeepThePhrasesAndRestsTheyDoNotReach)
{
    struct Case
    {
        const char* edit;
        std::vector<Label> after;
        std::vector<bool> keptPhrases;
        std::vector<FrameRange> changed;
    };
    std::vector<Label> middle = TwoPhrases();
    middle[2].content = 20;
    std::vector<Label> first = TwoPhrases();
    first[5].content = 50;
    std::vector<Label> last = TwoPhrases();
    last[3].content = 30;
    std::vector<Label> states = TwoPhrases();
    states[5].states = {4, 6};
    std::vector<Label> later = TwoPhrases();
    later[4].states = {15};
    later[5].begin = 55;
    later[6].begin = 65;
    later[7].begin = 75;
    std::vector<Label> shorter = TwoPhrases();
    shorter.resize(5);
    // One note more in the first phrase, the rest shortened: every later label has a new index.
    std::vector<Label> inserted = TwoPhrases();
    inserted[3].states = {5};
    inserted.insert(inserted.begin() + 4, Label{8, true, 35, {5}});
    std::vector<Label> noRest = TwoPhrases();
    noRest[4] = {9, true, 40, {10}};
    const std::vector<Case> cases = {
        {"none", TwoPhrases(), {true, true}, {}},
        {"a note inside the first phrase", middle, {false, true}, {{20, 30}}},
        {"the first note of the second phrase: the rest before it runs to it", first, {true, false}, {{40, 60}}},
        {"the last note of the first phrase: the rest after it runs from it", last, {false, true}, {{30, 50}}},
        {"a note's states, same length", states, {true, false}, {{50, 60}}},
        {"the second phrase later, its rest longer", later, {true, false}, {{40, 85}}},
        {"the second phrase dropped", shorter, {true}, {{40, 80}}},
        {"a note inserted: the later labels move in the list, not in time", inserted, {false, true}, {{30, 50}}},
        {"the rest between them sung: one phrase", noRest, {false}, {{40, 50}}},
    };
    const Song before = SongOf(TwoPhrases());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.edit);
        const ScoreChange change = Compare(before, SongOf(c.after));
        EXPECT_EQ(change.keptPhrases, c.keptPhrases);
        EXPECT_EQ(change.changedFrames, c.changed);
    }
}

TEST(ScoreChange, AModelReachesEveryWindowThatReadsAChangedFrame)
{
    struct Case
    {
        std::vector<FrameRange> changed;
        uint64_t hop;
        uint64_t overlap;
        std::vector<FrameRange> reach;
    };
    const std::vector<Case> cases = {
        // Blocks of 100 read 10 frames more on either side.
        {{{250, 260}}, 100, 20, {{190, 310}}},
        {{{0, 1}}, 100, 20, {{0, 110}}},
        {{{95, 96}}, 100, 20, {{0, 210}}},
        {{{250, 260}, {330, 340}}, 100, 20, {{190, 410}}},
        {{{5, 6}}, 10, 0, {{0, 10}}},
        // Windows longer than two blocks: a frame is still blended from its own block and the two
        // beside it only.
        {{{1100, 1200}}, 56, 200, {{896, 1400}}},
        {{{40, UINT64_MAX}}, 100, 20, {{0, UINT64_MAX}}},
        {{}, 100, 20, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModelReach(c.changed, c.hop, c.overlap), c.reach);
}

// Phrases of four notes ("k" and a vowel, 0.3 s a note) after `opening` seconds of rest, 0.6 s of
// rest after each. `raised` sings that note a semitone higher; `longerRest` starts the third phrase
// that much later; `phrases` drops the later ones; `inserted` adds a seventh note to the first phrase.
struct SongEdit
{
    int raised = -1;
    double longerRest = 0.0;
    int phrases = 3;
    bool inserted = false;
    double opening = 0.5;
};

AnalyzedLabel Phrases(const SongEdit& edit = {})
{
    static const char* const kTones[] = {"C4", "D4", "E4", "F4", "G4"};
    static const char* const kRaised[] = {"Db4", "Eb4", "F4", "Gb4", "Ab4"};
    static const char* const kVowels[] = {"a", "i", "u", "e", "o"};
    std::vector<test::SungLabel> labels{{"sil", nullptr, 0, 0.0, edit.opening}};
    double time = edit.opening;
    int note = 0;
    for (int phrase = 0; phrase < edit.phrases; ++phrase)
    {
        const int notes = phrase == 0 && edit.inserted ? 5 : 4;
        for (int n = 0; n < notes; ++n, ++note)
        {
            const char* tone = note == edit.raised ? kRaised[n] : kTones[n];
            labels.push_back({"k", tone, 0, time, time + 0.05});
            labels.push_back({kVowels[note % 5], tone, 0, time + 0.05, time + 0.3});
            time += 0.3;
        }
        const double rest = 0.6 + (phrase == 1 ? edit.longerRest : 0.0);
        labels.push_back({phrase + 1 == edit.phrases ? "sil" : "pau", nullptr, 0, time, time + rest});
        time += rest;
    }
    return test::SingingLabels(labels);
}

// A synthetic voice and a synthesizer over it.
struct Singer
{
    explicit Singer(const std::vector<std::pair<std::string, std::string>>& settings = {})
        : voice(test::OnnxTestModelFolder()),
          synthesizer(voice.GetVoice(), nullptr, voice.GetNeuralVocoder(), voice.GetAnalyzer())
    {
        EXPECT_TRUE(synthesizer.BuildGraph(voice.MakeConfiguration(settings)).IsSuccess());
    }

    // Every sample from the start, read 20 frames at a time; `frames` stops earlier.
    std::vector<double> Sing(uint64_t frames = UINT64_MAX)
    {
        constexpr uint64_t kPeriod = SyntheticVoice::kFramePeriod;
        synthesizer.Seek(0, 0);
        std::vector<double> samples;
        GeneratedParameters<double> rows(20, kPeriod);
        for (uint64_t f = 0, got = 1; f < frames && got > 0; f += got)
        {
            got = synthesizer.Read(20, rows);
            for (uint64_t i = 0; i < got; ++i)
                samples.insert(samples.end(), rows.GetVector(i), rows.GetVector(i) + kPeriod);
        }
        return samples;
    }

    // `frames` frames from `frame` on, after a jump there.
    std::vector<double> SingAt(uint64_t frame, uint64_t frames)
    {
        constexpr uint64_t kPeriod = SyntheticVoice::kFramePeriod;
        synthesizer.Seek(static_cast<int32_t>(frame), 0);
        GeneratedParameters<double> rows(frames, kPeriod);
        const uint64_t got = synthesizer.Read(frames, rows);
        std::vector<double> samples;
        for (uint64_t i = 0; i < got; ++i)
            samples.insert(samples.end(), rows.GetVector(i), rows.GetVector(i) + kPeriod);
        return samples;
    }

    // Frames the vocoder side's stateful stages were read since the last call.
    uint64_t VocoderWork()
    {
        uint64_t frames = 0;
        for (const GenerationSkipper<double>* skipper : synthesizer.GetCheckpointedSkippers())
            frames += skipper->GetUpperFramesRead();
        const uint64_t work = frames - counted;
        counted = frames;
        return work;
    }

    std::vector<double> SingFresh(const AnalyzedLabel& labels,
                                  const std::vector<std::pair<std::string, std::string>>& settings = {})
    {
        Singer fresh(settings);
        EXPECT_TRUE(fresh.synthesizer.Open(labels));
        return fresh.Sing();
    }

    // The pitch with vibrato and the spectrum of every frame: what CNN1 and CNN2 make, without the
    // vocoder.
    std::vector<double> Features()
    {
        std::vector<double> features;
        for (int32_t type : {8, 9})
        {
            std::vector<double> values;
            EXPECT_TRUE(synthesizer.GetFrameParameter(type, values, 0.0, -1.0, true));
            features.insert(features.end(), values.begin(), values.end());
        }
        return features;
    }

    uint64_t Runs(uint32_t kind) const { return voice.GetRunCount(kind); }

    SyntheticVoice voice;
    DnnSynthesizer synthesizer;
    uint64_t counted = 0;
};

TEST(ScoreChange, ANewScoreRunsTheNetworksOnlyOverWhatItChanged)
{
    Singer singer;
    ASSERT_TRUE(singer.synthesizer.Open(Phrases({.phrases = 8})));
    const std::vector<double> song = singer.Features();
    const uint64_t wholeSong = singer.Runs(kDnnModelCnn1);
    ASSERT_GT(wholeSong, 40u);

    // The same score again: no network runs (the windows that find the end of the song, whose
    // rows go, have the same input as before).
    singer.voice.ResetRunCounts();
    ASSERT_TRUE(singer.synthesizer.Open(Phrases({.phrases = 8})));
    EXPECT_EQ(singer.Features(), song);
    EXPECT_EQ(singer.Runs(kDnnModelDurnn), 0u);
    EXPECT_EQ(singer.Runs(kDnnModelFfnn), 0u);
    EXPECT_EQ(singer.Runs(kDnnModelCnn1), 0u);
    EXPECT_EQ(singer.Runs(kDnnModelCnn2), 0u);

    // Every cache dropped: the windowed models answer from their kept runs, all but at most two
    // windows each.
    singer.voice.ResetRunCounts();
    singer.synthesizer.ReleaseCache();
    EXPECT_EQ(singer.Features(), song);
    EXPECT_LE(singer.Runs(kDnnModelCnn1), 2u);
    EXPECT_LE(singer.Runs(kDnnModelCnn2), 2u);

    // One note of the second phrase a semitone higher: its two labels, and the windows around it.
    singer.voice.ResetRunCounts();
    const AnalyzedLabel raised = Phrases({.raised = 6, .phrases = 8});
    ASSERT_TRUE(singer.synthesizer.Open(raised));
    const std::vector<double> edited = singer.Features();
    EXPECT_EQ(singer.Runs(kDnnModelDurnn), 2u);
    EXPECT_EQ(singer.Runs(kDnnModelFfnn), 2 * SyntheticVoice::kStates);
    // A note is 60 frames; windows of 256 frames move by 56. CNN1 runs only the windows that read
    // the note (their neighbours, which the cross-fade needs, keep their runs), CNN2 at most also
    // those that read what CNN1 made again.
    const uint64_t windows = (60 + 200) / 56 + 2;
    EXPECT_LE(singer.Runs(kDnnModelCnn1), windows);
    EXPECT_LE(singer.Runs(kDnnModelCnn2), windows + 2 * 4);
    EXPECT_GT(singer.Runs(kDnnModelCnn1), 0u);
    Singer fresh;
    ASSERT_TRUE(fresh.synthesizer.Open(raised));
    EXPECT_EQ(edited, fresh.Features());
}

// Whatever the edit, and with the workers filling caches while it is made, the new score sings
// exactly what a synthesizer that never saw the old one sings.
TEST(ScoreChange, AnEditedScoreSingsWhatAFreshSynthesizerSings)
{
    struct Case
    {
        const char* edit;
        SongEdit change;
    };
    const std::vector<Case> cases = {
        {"a note raised inside a phrase", {.raised = 8}},     {"the first note of a phrase raised", {.raised = 6}},
        {"the last note of a phrase raised", {.raised = 11}}, {"a longer rest", {.longerRest = 0.5}},
        {"the last phrase dropped", {.phrases = 2}},          {"a note inserted", {.inserted = true}},
    };
    Singer singer({{"SYNTHESIZER_NUM_THREADS", "2"},
                   {"SYNTHESIZER_PARAMETER_PREFETCHING_TIME", "1.0"},
                   {"SYNTHESIZER_EXCITATION_PREFETCHING_TIME", "1.0"},
                   {"SYNTHESIZER_VOCODER_PREFETCHING_TIME", "1.0"}});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.edit);
        ASSERT_TRUE(singer.synthesizer.Open(Phrases()));
        // Part of the old score is sung; the workers go on filling the rest when the edit comes.
        singer.Sing(300);
        const AnalyzedLabel edited = Phrases(c.change);
        ASSERT_TRUE(singer.synthesizer.Open(edited));
        EXPECT_EQ(singer.Sing(), singer.SingFresh(edited));
    }
}

std::vector<double> SamplesOf(const std::vector<double>& song, uint64_t frame, uint64_t frames)
{
    const uint64_t begin = frame * SyntheticVoice::kFramePeriod;
    const uint64_t end = std::min<uint64_t>(song.size(), begin + frames * SyntheticVoice::kFramePeriod);
    return {song.begin() + static_cast<int64_t>(begin), song.begin() + static_cast<int64_t>(end)};
}

// The vocoder and the excitation keep their state every second while they sing in sequence: a jump
// deep into a run (here the song is one run from its first note, its rests are sung) sings from
// the last kept state before it, the samples a read in sequence gives; an edit drops the states at
// and after what it changed.
TEST(VocoderCheckpoints, AJumpIntoARunSingsWhatAReadInSequenceSings)
{
    using Settings = std::vector<std::pair<std::string, std::string>>;
    const Settings skipping{{"SYNTHESIZER_GENERATION_SKIPPING_PATTERNS", "*-sil+*"},
                            {"SYNTHESIZER_EQUALIZATION", "on"}};
    Settings prefetching = skipping;
    prefetching.insert(prefetching.end(), {{"SYNTHESIZER_NUM_THREADS", "2"},
                                           {"SYNTHESIZER_PARAMETER_PREFETCHING_TIME", "1.0"},
                                           {"SYNTHESIZER_EXCITATION_PREFETCHING_TIME", "1.0"},
                                           {"SYNTHESIZER_VOCODER_PREFETCHING_TIME", "1.0"}});
    // A second of frames between checkpoints, and the 40 frames sung after each jump.
    constexpr uint64_t kInterval = 200;
    constexpr uint64_t kSung = 40;
    for (const Settings& settings : {skipping, prefetching})
    {
        const bool workers = settings.size() > skipping.size();
        SCOPED_TRACE(workers ? "with prefetchers on workers" : "on the reader's thread");
        Singer singer(settings);
        ASSERT_TRUE(singer.synthesizer.Open(Phrases({.phrases = 8})));
        const std::vector<double> song = singer.Sing();
        ASSERT_GT(song.size(), 2900 * SyntheticVoice::kFramePeriod);
        // The counts are looked at with the workers stopped.
        singer.synthesizer.CancelTask();
        ASSERT_EQ(singer.synthesizer.GetCheckpointedSkippers().size(), workers ? 2u : 1u);
        for (const GenerationSkipper<double>* skipper : singer.synthesizer.GetCheckpointedSkippers())
            EXPECT_GE(skipper->GetCheckpointCount(), 12u);
        if (!workers)
            singer.VocoderWork();
        for (uint64_t frame : {2500, 1234, 2830})
        {
            EXPECT_EQ(singer.SingAt(frame, kSung), SamplesOf(song, frame, kSung)) << frame;
            // Without workers nothing is read ahead: at most a checkpoint interval on the way.
            if (!workers)
            {
                EXPECT_LE(singer.VocoderWork(), kInterval + kSung) << frame;
            }
        }

        // The third note of the last phrase raised, frames 2740 to 2800: the state kept at 2800 would
        // sing on from the old note. Those well before it stay.
        const AnalyzedLabel raised = Phrases({.raised = 30, .phrases = 8});
        ASSERT_TRUE(singer.synthesizer.Open(raised));
        const std::vector<double> fresh = singer.SingFresh(raised, settings);
        if (!workers)
            singer.VocoderWork();
        for (uint64_t frame : {2830, 2300, 1234})
        {
            EXPECT_EQ(singer.SingAt(frame, kSung), SamplesOf(fresh, frame, kSung)) << frame;
            if (workers)
                continue;
            const uint64_t work = singer.VocoderWork();
            if (frame < 2740 - 2 * kInterval - 256)
            {
                EXPECT_LE(work, kInterval + kSung) << frame;
            }
            // The networks here read frame by frame, so their output changes no earlier than their
            // input (from the note before the raised one, 2680): the jump goes on from the state
            // kept at 2400, not from one before the windows that read the change.
            if (frame == 2830)
            {
                EXPECT_LE(work, 2830 - 2400 + kSung);
            }
        }
        // A changed global value releases every frame: no kept state survives it.
        ASSERT_TRUE(singer.synthesizer.SetGlobalParameter(7, 1.5));
        for (const GenerationSkipper<double>* skipper : singer.synthesizer.GetCheckpointedSkippers())
            EXPECT_EQ(skipper->GetCheckpointCount(), 0u);
    }
}

// An edit reaches back before its first changed frame through the stages that read ahead of
// theirs: a fade-out before the end reads where the song ends, the pull towards the note 19 frames,
// the vibrato's fade-out 51. A state kept within that reach goes; the last one before it stays, and
// a jump past the edit goes on from there. States are kept every 200 frames.
TEST(VocoderCheckpoints, AnEditKeepsTheStatesItsReachBackLeavesAlone)
{
    using Settings = std::vector<std::pair<std::string, std::string>>;
    const Settings skipping{{"SYNTHESIZER_GENERATION_SKIPPING_PATTERNS", "*-sil+*"}};
    Settings fading = skipping;
    fading.insert(fading.end(), {{"SYNTHESIZER_FADE_OUT_FRAMES", "300"}, {"SYNTHESIZER_EQUALIZATION", "on"}});
    constexpr uint64_t kSung = 40;
    struct Case
    {
        const char* edit;
        const Settings& settings;
        SongEdit before;
        SongEdit after;
        // Where the jump goes, and the state it may go on from.
        uint64_t frame;
        uint64_t keptState;
    };
    const Case cases[] = {
        // The second phrase's last note (640 to 700) now ends the song at 820: the fade over its
        // last 300 frames reaches the equalizer's history at the state kept at 600.
        {"the last phrase dropped under a fade-out", fading, {}, {.phrases = 2}, 600, 200},
        // After 0.45 s of rest the third phrase's notes start at 810, 870, 930 and 990: the last
        // one raised changes the input from the note before it on, so the state at 800 stays.
        {"a note raised 130 frames after a kept state",
         skipping,
         {.opening = 0.45},
         {.raised = 11, .opening = 0.45},
         960,
         800},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.edit);
        Singer singer(c.settings);
        ASSERT_TRUE(singer.synthesizer.Open(Phrases(c.before)));
        singer.Sing();
        const AnalyzedLabel edited = Phrases(c.after);
        ASSERT_TRUE(singer.synthesizer.Open(edited));
        const std::vector<double> fresh = singer.SingFresh(edited, c.settings);
        singer.VocoderWork();
        EXPECT_EQ(singer.SingAt(c.frame, kSung), SamplesOf(fresh, c.frame, kSung));
        EXPECT_LE(singer.VocoderWork(), c.frame - c.keptState + kSung);
    }
}

} // namespace
} // namespace hvsinger2

// The engine wrapper over the real engine and the default voice as the build installs it: a C major
// scale of eight notes is analysed, sung block by block and rendered, and follows its edits.

#include "document/EventTrees.h"
#include "document/HVSingerWrapper.h"
#include "document/SongTreeIds.h"
#include "document/testing/MonoWav.h"
#include "document/testing/TestMessageThread.h"
#include "document/testing/WrapperTestSupport.h"

#include "engine/testing/DataFolders.h"
#include "engine/testing/SungAudio.h"
#include "engine/voicebase/HVAnalyzedScore.h"
#include "engine/voicebase/HVAnalyzer.h"
#include "engine/voicebase/HVScore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

namespace ids = SongTreeIds;

namespace
{

// Each test builds its own DefaultVoiceTrack, which loads a voice into a fresh wrapper. Notes go
// into the wrapper's note tree, and SetScoreToHVSinger must push them to the engine before samples
// are pulled or a render is started. Sound is judged from outside: the samples end up in a WAV
// file, a pitch tracker reads that file, and the median over the middle of a note is compared with
// its note number. Voice loads and renders finish while the track's message thread is pumped, so
// tests wait on a flag or a count there. The last test adds a second thread that pulls samples
// during the pushes.
constexpr int kNotes[] = {48, 50, 52, 53, 55, 57, 59, 60};
// At this rate a block of 480 samples lasts 10 ms and a scale note of half a second takes 24000
// samples.
constexpr double kRate = 48000.0;

// The median pitch (MIDI) aubiopitch hears over [begin, end) seconds.
double MedianPitch(const std::vector<std::pair<double, double>>& track, double begin, double end)
{
    std::vector<double> values;
    // Frames with a pitch of zero or less carry no pitch and would drag the median down. The
    // half-open window keeps a frame on a shared boundary from counting twice.
    for (const auto& [t, pitch] : track)
        if (t >= begin && t < end && pitch > 0.0)
            values.push_back(pitch);
    return hvsinger2::test::Median(values);
}

// A loaded wrapper with all it depends on. Members are destroyed in reverse order, so the wrapper
// goes before the listener, the log, the folders and the message thread declared above it.
struct DefaultVoiceTrack
{
    explicit DefaultVoiceTrack(const juce::String& language = "ja_JP")
    {
        wrapper = std::make_unique<HVSingerWrapper>(log.pointer, juce::Identifier("SignerConfig"), nullptr, nullptr,
                                                    nullptr, nullptr);
        wrapper->AddVoiceListener(&events);
        // Reads wait for their samples in this mode, so a pull gives the sung audio however slow
        // the machine is. The threaded test turns it back on.
        wrapper->SetRealtime(false);
        juce::ValueTree record = DefaultVoiceRecord();
        record.setProperty("Language", language, nullptr);
        // The load ends on the message thread, so it has to be pumped here. The finished event
        // alone does not prove success, hence the IsReady check. The result is kept in ok because
        // a constructor cannot use ASSERT; tests assert it first.
        ok = wrapper->SetVoice(record) && thread.PumpUntil([this] { return events.finished; }, 120000) &&
             wrapper->IsReady();
    }
    ~DefaultVoiceTrack() { wrapper->RemoveVoiceListener(&events); }

    // The eight notes of the scale, 960 clocks each from the second measure on, at 120 bpm.
    void AddScale(const std::string& lyric)
    {
        // A 4/4 measure is 4 * 960 = 3840 clocks, which is 2 s at 120 bpm. The eight notes then
        // fill 2 s to 6 s, matching NoteStart.
        int clock = 3840;
        for (int number : kNotes)
        {
            // A failed ASSERT returns from AddScale only, not from the test that called it.
            ASSERT_TRUE(wrapper->GetScore().GetNoteTrack().AddEvent(
                CreateNoteTree(clock, 960, lyric, number, 0, 0, false, false, false, false), nullptr));
            clock += 960;
        }
    }
    // Seconds of note k's start.
    static double NoteStart(int k) { return 2.0 + 0.5 * k; }

    std::vector<double> PullAll()
    {
        std::vector<double> all, block;
        const auto length = static_cast<std::int64_t>(wrapper->GetLengthInSamples());
        // Every read asks for 480 samples, also the last one, and whatever comes back is appended.
        // The total therefore equals the song length only if the wrapper cuts the final block at
        // the end.
        for (std::int64_t at = 0; at < length; at += 480)
        {
            EXPECT_TRUE(wrapper->GetSamples(at, 480, kRate, false, block));
            all.insert(all.end(), block.begin(), block.end());
        }
        return all;
    }

    TestMessageThread thread;
    DefaultVoiceFolders folders;
    BreadcrumbLog log;
    VoiceEvents events;
    std::unique_ptr<HVSingerWrapper> wrapper;
    bool ok = false;
};

TEST(HVSingerWrapperEngine, TheDefaultVoiceSingsTheScaleBlockByBlock)
{
    DefaultVoiceTrack track;
    ASSERT_TRUE(track.ok) << track.wrapper->GetLastError();
    // One load must announce the voice exactly once.
    EXPECT_EQ(std::count(track.events.calls.begin(), track.events.calls.end(), "changed"), 1);
    EXPECT_EQ(track.wrapper->GetStatesPerPhoneme(), 3);
    track.AddScale("ら");
    ASSERT_TRUE(track.wrapper->SetScoreToHVSinger());
    // The push also writes the analysed phonemes back into the note tree, which is where they are
    // read from here.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(track.wrapper->GetScore().GetNoteTrack().GetEvent(k).getProperty(ids::Phoneme).toString(), "r,a");

    const std::vector<double> sung = track.PullAll();
    EXPECT_EQ(sung.size(), track.wrapper->GetLengthInSamples());
    const juce::File wav = track.folders.root.getChildFile("scale.wav");
    document_testing::WriteMonoWav16(wav.getFullPathName().toStdString(), document_testing::ToPcm16(sung), 48000);
    const auto pitch = hvsinger2::test::TrackPitch(wav.getFullPathName().toStdString());
    // The voice is expected an octave above the written number, so note 0 (48) is heard as 60. Its
    // window is 2.125 s to 2.375 s, the middle half of the note, which leaves out the transitions
    // to its neighbours.
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR(
            MedianPitch(pitch, DefaultVoiceTrack::NoteStart(k) + 0.125, DefaultVoiceTrack::NoteStart(k) + 0.375),
            kNotes[k] + 12, 0.5)
            << "note " << k;

    // A window pulled twice is the same.
    std::vector<double> first, second;
    // Sample 144000 is 3 s, so the window is exactly the third note. The second read jumps back to
    // the same place, and what was sung in between must not change a sample.
    ASSERT_TRUE(track.wrapper->GetSamples(144000, 24000, kRate, false, first));
    ASSERT_TRUE(track.wrapper->GetSamples(144000, 24000, kRate, false, second));
    EXPECT_EQ(first.size(), 24000u);
    EXPECT_EQ(first, second);
}

TEST(HVSingerWrapperEngine, PushedTimingAndPitchAreSung)
{
    DefaultVoiceTrack track;
    ASSERT_TRUE(track.ok) << track.wrapper->GetLastError();
    track.AddScale("ら");
    ASSERT_TRUE(track.wrapper->SetScoreToHVSinger());
    const int states = track.wrapper->GetStatesPerPhoneme();
    // Holds one value per state, so phoneme p owns the entries from p * states up to (p + 1) *
    // states. With 3 states, phoneme 5 has entries 15 to 17.
    std::vector<double> timing;
    track.wrapper->GetElapsedTimeParameter(timing, true);
    std::vector<std::string> phonemes;
    track.wrapper->GetPhonemeList(phonemes);
    int first = 0, count = 0;
    ASSERT_TRUE(track.wrapper->GetNotePhonemeRange(2, phonemes, first, count));
    // A copy is moved so that the original times remain for the comparison below.
    std::vector<double> moved = timing;
    // All states of the third note shift together by the same amount. Two phonemes of three states
    // make six entries.
    for (int e = first * states; e < (first + count) * states; ++e)
        moved[static_cast<size_t>(e)] += 0.040;
    ASSERT_TRUE(track.wrapper->SetElapsedTimeParameterToHVSinger(moved));
    std::vector<double> engineTiming;
    track.wrapper->GetEngineParameter(1, engineTiming, true, -1e10, -1e10, true);
    // Equal sizes are required before the loop indexes both lists with the same positions.
    ASSERT_EQ(engineTiming.size(), timing.size());
    for (int e = first * states; e < (first + count) * states; ++e)
        EXPECT_NEAR(engineTiming[static_cast<size_t>(e)], timing[static_cast<size_t>(e)] + 0.040, 0.005) << e;

    // The fourth note a semitone up: the generated pitch plus ln 2 / 12 over its ticks.
    const TempoTrack& tempo = track.wrapper->GetScore().GetTempoTrack();
    const int end = track.wrapper->GetEndPosition();
    std::vector<double> generated;
    // The generated curve has to be read before the edit, since the raised values are computed
    // from it.
    track.wrapper->GetFrameParameter(8, generated, true, 0, end, true);
    // This is a reference to the wrapper's own array: writing to it changes the edit in place, but
    // the engine gets it only with SetFrameParametersToHVSinger.
    std::vector<double>& edited = *track.wrapper->GetEditedFrameArray(8);
    edited.assign(static_cast<size_t>(end), -2e10);
    // The curve has one value per 10 clocks, so the fourth note covers ticks 672 up to 768. The
    // other ticks keep the -2e10 fill.
    const int from = (3840 + 3 * 960) / 10, to = (3840 + 4 * 960) / 10;
    // The pitch is a natural logarithm, so adding ln 2 / 12, about 0.0578, multiplies the
    // frequency by 2^(1/12). The size check keeps the read inside a generated curve shorter than
    // the note's end.
    for (int t = from; t < to && t < static_cast<int>(generated.size()); ++t)
        edited[static_cast<size_t>(t)] = generated[static_cast<size_t>(t)] + std::log(2.0) / 12.0;
    ASSERT_TRUE(track.wrapper->SetFrameParametersToHVSinger());
    const std::vector<double> sung = track.PullAll();
    const juce::File wav = track.folders.root.getChildFile("raised.wav");
    document_testing::WriteMonoWav16(wav.getFullPathName().toStdString(), document_testing::ToPcm16(sung), 48000);
    const auto pitch = hvsinger2::test::TrackPitch(wav.getFullPathName().toStdString());
    // Clock 6720 is 7 beats of half a second, so 3.5 s.
    const double start = tempo.ClockToSeconds(Clock{3840 + 3 * 960}).value;
    // The note is 53, an octave up 65 and a semitone more 66. A tolerance of 0.3 makes an unraised
    // note fail. The window opens 0.125 s into the note, well past the 0.040 shift of the note
    // before.
    EXPECT_NEAR(MedianPitch(pitch, start + 0.125, start + 0.375), kNotes[3] + 13, 0.3);
}

TEST(HVSingerWrapperEngine, RendersAndAnEditStopsTheRender)
{
    DefaultVoiceTrack track;
    ASSERT_TRUE(track.ok) << track.wrapper->GetLastError();
    track.AddScale("ら");
    ASSERT_TRUE(track.wrapper->SetScoreToHVSinger());
    // One entry per finished render, so the size tells which of the three runs has ended and the
    // last entry how it went.
    std::vector<bool> ends;
    track.wrapper->onRenderEnd = [&](bool complete) { ends.push_back(complete); };
    const juce::File file = track.folders.freeze.getChildFile("render.wav");
    ASSERT_TRUE(track.wrapper->RenderToFile(file));
    ASSERT_TRUE(track.thread.PumpUntil([&] { return !ends.empty(); }, 30000));
    EXPECT_TRUE(ends.back());
    const hvsinger2::test::Wav wav = hvsinger2::test::ReadWav(file.getFullPathName().toStdString());
    EXPECT_EQ(wav.bits, 16);
    EXPECT_NEAR(static_cast<double>(wav.samples.size()), static_cast<double>(track.wrapper->GetLengthInSamples()), 1.0);
    const auto pitch = hvsinger2::test::TrackPitch(file.getFullPathName().toStdString());
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR(
            MedianPitch(pitch, DefaultVoiceTrack::NoteStart(k) + 0.125, DefaultVoiceTrack::NoteStart(k) + 0.375),
            kNotes[k] + 12, 0.5)
            << "note " << k;

    // An export interrupted by an edit leaves its target alone, and nothing waits for itself.
    const juce::File target = track.folders.root.getChildFile("export.wav");
    // Known contents show afterwards whether the stopped export touched its target.
    target.replaceWithText("old bytes");
    ASSERT_TRUE(track.wrapper->ExportToFile(target));
    // The edit follows the start of the export with no pumping in between, so it meets a render
    // still under way.
    track.wrapper->SetGlobalParameter(1, 0.5);
    ASSERT_TRUE(track.thread.PumpUntil([&] { return ends.size() == 2; }, 30000));
    EXPECT_FALSE(ends.back());
    EXPECT_EQ(target.loadFileAsString(), "old bytes");
    // The same target again, now undisturbed: a stopped export must not block the next one, and a
    // complete one replaces the old file.
    ASSERT_TRUE(track.wrapper->ExportToFile(target));
    ASSERT_TRUE(track.thread.PumpUntil([&] { return ends.size() == 3; }, 30000));
    EXPECT_TRUE(ends.back());
    EXPECT_EQ(hvsinger2::test::ReadWav(target.getFullPathName().toStdString()).bits, 16);
}

TEST(HVSingerWrapperEngine, FrenchLyricsGetTheFrenchConversion)
{
    DefaultVoiceTrack track("fr_FR");
    ASSERT_TRUE(track.ok) << track.wrapper->GetLastError();
    EXPECT_EQ(track.wrapper->GetAnalyzerLanguage(), 4);
    ASSERT_TRUE(track.wrapper->GetScore().GetNoteTrack().AddEvent(
        CreateNoteTree(3840, 960, "la", 57, 0, 0, false, false, false, false), nullptr));
    ASSERT_TRUE(track.wrapper->SetScoreToHVSinger());
    const juce::String sung = track.wrapper->GetScore().GetNoteTrack().GetEvent(0).getProperty(ids::Phoneme);

    // Analyses the same note directly, without the wrapper, as the reference. Silence and pause
    // labels are dropped because the note tree holds only the note's own phonemes, and the rest is
    // joined with commas as the property is.
    const auto phonemesWith = [](const std::string& mode)
    {
        hvsinger2::HVScore score;
        score.AddTempoMark(120.0);
        score.AddBeatMark(4, 4);
        score.AddNote(960, "la", 57, false, false, 0, 0, 0, false, 0);
        hvsinger2::HVAnalyzer analyzer;
        EXPECT_EQ(analyzer.Load(mode, hvsinger2::test::InstalledDictionaryFolder(), ""), 0);
        hvsinger2::HVAnalyzedScore analysed;
        EXPECT_EQ(analyzer.Analyze(score, analysed), 0);
        std::vector<std::string> labels;
        analysed.GetLabels(labels, false);
        juce::StringArray kept;
        for (const std::string& label : labels)
            if (label != "sil" && label != "pau")
                kept.add(label);
        return kept.joinIntoString(",");
    };
    EXPECT_EQ(sung, phonemesWith("f"));
    // Shows that the lyric tells the two conversions apart; without this the equality above would
    // prove little.
    EXPECT_NE(sung, phonemesWith("e"));
}

TEST(HVSingerWrapperEngine, AnIncomingVoiceDrivesTheExcitation)
{
    DefaultVoiceTrack track;
    ASSERT_TRUE(track.ok) << track.wrapper->GetLastError();
    track.AddScale("ら");
    ASSERT_TRUE(track.wrapper->SetScoreToHVSinger());
    // The first load left the flag true. It must be cleared before the mode change, or the wait
    // would return at once.
    track.events.finished = false;
    track.wrapper->SetExcitationMode(true);
    ASSERT_TRUE(track.thread.PumpUntil([&] { return track.events.finished; }, 120000));
    ASSERT_TRUE(track.wrapper->IsReady()) << track.wrapper->GetLastError();
    // A second of a 150 Hz pulse train from the first note on.
    std::vector<double> input(480), out;
    double energy = 0.0;
    bool finite = true;
    const std::int64_t first = 96000;
    for (std::int64_t at = first; at < first + 48000; at += 480)
    {
        // 48000 / 320 gives 150 pulses a second. Counting from the song position keeps the spacing
        // across blocks, as 480 is not a multiple of 320: the block at 96000 has pulses at 0 and
        // 320, the next one at 160.
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = (at + static_cast<std::int64_t>(i)) % 320 == 0 ? 16000.0 : 0.0;
        ASSERT_TRUE(track.wrapper->GetSamplesWithExcitation(at, 480, kRate, false, input, out));
        for (double s : out)
        {
            finite = finite && std::isfinite(s);
            energy += s * s;
        }
    }
    EXPECT_TRUE(finite);
    // The root mean square over the 48000 samples must clear a small floor, so silence fails.
    EXPECT_GT(std::sqrt(energy / 48000.0), 10.0);
}

// Under ThreadSanitizer: an audio thread pulls every 10 ms while the message thread pushes 50 times,
// changes the voice and the rate twice; nothing races and no block waits longer than one push.
TEST(HVSingerWrapperEngine, TheAudioThreadPullsDuringPushesAndAVoiceChange)
{
    DefaultVoiceTrack track;
    ASSERT_TRUE(track.ok) << track.wrapper->GetLastError();
    track.AddScale("ら");
    ASSERT_TRUE(track.wrapper->SetScoreToHVSinger());
    track.wrapper->SetRealtime(true);
    std::atomic<bool> running{true};
    std::atomic<long long> longestBlock{0};
    std::atomic<int> blocks{0};
    std::thread audio(
        [&]
        {
            std::vector<double> out;
            out.reserve(4800);
            std::int64_t at = 0;
            while (running)
            {
                const auto begin = std::chrono::steady_clock::now();
                // The result is not checked, as a read may fall into a voice or rate change; this
                // thread measures only how long the call takes.
                track.wrapper->GetSamples(at, 480, kRate, false, out);
                const auto took =
                    std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin)
                        .count();
                // Load and store are separate steps, which is enough because only this thread
                // writes the value.
                longestBlock = std::max<long long>(longestBlock.load(), took);
                at += 480;
                ++blocks;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    long long longestPush = 0;
    const auto timed = [&](const std::function<void()>& push)
    {
        const auto begin = std::chrono::steady_clock::now();
        push();
        longestPush = std::max<long long>(
            longestPush,
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin).count());
    };
    for (int i = 0; i < 50; ++i)
    {
        // The rate goes to 44100 at step 10 and back at step 30, while the audio thread keeps
        // asking for kRate.
        if (i == 10 || i == 30)
            timed([&] { track.wrapper->SetSampleRate(i == 10 ? 44100 : 48000); });
        if (i == 20)
        {
            track.events.finished = false;
            // Only the call itself is timed; the loading that follows is pumped outside the
            // measurement.
            timed([&] { track.wrapper->SetVoice(DefaultVoiceRecord()); });
            ASSERT_TRUE(track.thread.PumpUntil([&] { return track.events.finished; }, 120000));
        }
        timed(
            [&] {
                // Even steps push the whole score, odd ones a parameter value that differs each
                // time, from 0.01 to 0.49. The casts give both branches the same type.
                i % 2 == 0 ? (void)track.wrapper->SetScoreToHVSinger()
                           : (void)track.wrapper->SetGlobalParameter(1, 0.01 * i);
            });
        track.thread.PumpFor(1);
    }
    running = false;
    audio.join();
    EXPECT_GT(blocks.load(), 10);
    // Times are in microseconds. The floor of 10000, the play time of one block, applies when
    // every push was quicker than that.
    EXPECT_LE(longestBlock.load(), std::max<long long>(longestPush, 10000));
    EXPECT_TRUE(track.wrapper->IsReady());
}

} // namespace

// The engine wrapper over the recording engine: the order of its engine calls, its breadcrumbs and
// failure texts, the digest check that comes before any load, and the audio thread's rules.

#include "document/HVSingerWrapper.h"
#include "document/EventTrees.h"
#include "document/LyricRules.h"
#include "document/SongTreeIds.h"
#include "document/testing/RecordingSingerEngine.h"
#include "document/testing/TestMessageThread.h"
#include "document/testing/WrapperTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>

namespace ids = SongTreeIds;

namespace
{

using Strings = std::vector<std::string>;

// One wrapper over a fresh recording engine, with its folders, log and voice listener.
struct WrapperFixture
{
    // The number of states per phoneme goes into the engine's record before the wrapper exists, so
    // a later load sees it. Most tests keep 5, and the timing tests also use 3.
    explicit WrapperFixture(int states = 5)
    {
        // The record is fetched before the fake is moved into the wrapper, because afterwards the
        // fixture has no way to reach the engine. The record is shared, so it can still be read
        // after the wrapper has been destroyed.
        auto fake = std::make_unique<RecordingSingerEngine>();
        engine = fake->GetRecord();
        engine->states = states;
        wrapper = std::make_unique<HVSingerWrapper>(log.pointer, juce::Identifier("SignerConfig"), nullptr, nullptr,
                                                    nullptr, nullptr, std::move(fake));
        wrapper->AddVoiceListener(&events);
        // Tests run with realtime off. The test of realtime blocks turns it on itself, after its
        // score has been sent.
        wrapper->SetRealtime(false);
    }
    // The wrapper may already be gone here, since some tests reset it to watch its destruction.
    // The listener is removed only if there is still a wrapper to remove it from.
    ~WrapperFixture()
    {
        if (wrapper)
            wrapper->RemoveVoiceListener(&events);
    }

    // Installs the voice file and returns a record that passes every check as it stands. Tests
    // that need a refusal or a failure overwrite single properties of that record.
    juce::ValueTree Voice(const juce::String& language = "ja_JP")
    {
        return InstallVoice(folders.voices, "Test.voice", "1.0", "voice bytes", language);
    }
    // SetVoice, then the message thread until the check has reported.
    bool SetVoiceAndWait(const juce::ValueTree& record)
    {
        // The flag is still set from an earlier voice. Without this reset a second call would
        // return before the new check had reported.
        events.finished = false;
        if (!wrapper->SetVoice(record))
            return false;
        return thread.PumpUntil([this] { return events.finished; }, 10000);
    }
    // Notes of 960 clocks from the second measure on.
    void AddNotes(const Strings& lyrics)
    {
        // Note number i starts at 3840 + 960 * i, so two lyrics give notes at 3840 and 4800 that
        // touch without a gap.
        int clock = 3840;
        for (const std::string& lyric : lyrics)
        {
            const juce::ValueTree note = CreateNoteTree(clock, 960, lyric, 48, 0, 0, false, false, false, false);
            // A failed ASSERT in this helper returns from the helper only, and the calling test
            // goes on with fewer notes.
            ASSERT_TRUE(wrapper->GetScore().GetNoteTrack().AddEvent(note, nullptr));
            clock += 960;
        }
    }
    Strings CallsFrom(const std::string& first)
    {
        Strings calls = engine->Calls();
        auto it = std::find(calls.begin(), calls.end(), first);
        return Strings(it, calls.end());
    }

    // Members are destroyed in reverse order, so the wrapper must stay last. It then goes first,
    // while the message thread, folders, log and listener it was given still exist.
    TestMessageThread thread;
    ScopedTrackFolders folders;
    BreadcrumbLog log;
    VoiceEvents events;
    std::shared_ptr<RecordingSingerEngine::Record> engine;
    std::unique_ptr<HVSingerWrapper> wrapper;
};

// A record can be refused for a malformed name or version, for a file that is not there, or for
// needing a newer editor. Each kind has its own text in the log.
TEST(HVSingerWrapperVoice, RefusedRecordsOpenNothing)
{
    struct Case
    {
        const char* file;
        const char* version;
        const char* library;
        const char* activeAfter;
        const char* problem;
    };
    // An empty file name or version is refused, but an empty library is not: the Other.voice row
    // has none and still gets as far as the file check. The \x01 escape ends at the dot, so that
    // name holds one control character. Version 1.13 counts as newer than the editor although it
    // has fewer parts than 1.12.2.2.
    const Case cases[] = {
        {"", "1.0", "", "", "voice_information is invalid"},
        {"Test.voice", "", "", "", "voice_information is invalid"},
        {".voice", "1.0", "", "", "voice_information is invalid"},
        {"../Test.voice", "1.0", "", "", "voice_information is invalid"},
        {"/etc/passwd", "1.0", "", "", "voice_information is invalid"},
        {"Test.voice", "..", "", "", "voice_information is invalid"},
        {"Test.voice", "1.0", "../../lib.so", "", "voice_information is invalid"},
        {"Test.voice", "1.0", "lib\x01.so", "", "voice_information is invalid"},
        {"Other.voice", "1.0", "", "", "voice file is not exist"},
        {"Test.voice", "1.0", "missing.so", "", "voice file is not exist"},
        {"Test.voice", "1.0", "", "1.13", "Editor version is old."},
        {"Test.voice", "1.0", "", "1.12.2.2", "Editor version is old."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + " " + c.version + " " + c.library + " " + c.activeAfter);
        // Each case gets its own wrapper, so the log and the engine calls can be compared as whole
        // lists.
        WrapperFixture f;
        // Starting from a good record means that only the overwritten properties can cause the
        // refusal.
        juce::ValueTree record = f.Voice();
        record.setProperty("VoiceFileName", c.file, nullptr);
        record.setProperty("VoiceVersion", c.version, nullptr);
        record.setProperty("VoiceLibFileName", c.library, nullptr);
        record.setProperty("ActiveAfterThisVersion", c.activeAfter, nullptr);
        EXPECT_FALSE(f.wrapper->SetVoice(record));
        EXPECT_EQ(f.log.Lines(), (Strings{"Normal : SetVoice", std::string("Problem : ") + c.problem}));
        // Even a refused record leaves one Finalize in the call list, but no LoadVoice follows it.
        EXPECT_EQ(f.engine->Calls(), (Strings{"Finalize"}));
        EXPECT_FALSE(f.wrapper->IsVoiceHashCheckRunning());
        EXPECT_FALSE(f.wrapper->IsReady());
        // A refusal shows in the return value and the log only. The last error stays empty here
        // and is filled by failures while loading.
        EXPECT_EQ(f.wrapper->GetLastError(), "");
    }
}

TEST(HVSingerWrapperVoice, LoadsInOrderOnlyAfterTheDigestMatched)
{
    WrapperFixture f;
    juce::ValueTree record = f.Voice();
    record.setProperty("ActiveAfterThisVersion", "1.12.2.1", nullptr);
    // True says that the record was accepted and the check has started. The load itself happens
    // later, while the message thread is pumped.
    ASSERT_TRUE(f.wrapper->SetVoice(record));
    // Nothing of the voice is read by the engine before the check has reported.
    EXPECT_EQ(f.engine->Calls(), (Strings{"Finalize"}));
    EXPECT_TRUE(f.wrapper->IsVoiceHashCheckRunning());
    EXPECT_FALSE(f.wrapper->IsReady());
    ASSERT_TRUE(f.thread.PumpUntil([&] { return f.events.finished; }, 10000));

    // The file lies under its own name without the extension, then the version: Test.voice at 1.0
    // is Test/1.0/Test.voice. The names in the record thus become parts of a path, which is why
    // ones that step out of the folder are refused.
    const std::string path = f.folders.voices.getChildFile("Test/1.0/Test.voice").getFullPathName().toStdString();
    // The whole list is compared, so an added, missing or swapped call fails here. Analyze and
    // SetScore belong to a warm-up score, as the test has added no notes. Nothing is set on the
    // ratios or global parameters because neither the record nor the wrapper holds any stored
    // ones.
    EXPECT_EQ(f.engine->Calls(),
              (Strings{"Finalize", "LoadVoice " + path, "Initialize 0", "SetSamplingFrequency 48000", "LoadAnalyzer je",
                       "Analyze", "SetScore", "GetParameter 101", "GetParameter 1", "GetGlobalInterpolationRatio",
                       "GetGlobalParameter 0", "GetGlobalParameter 1", "GetGlobalParameter 2", "GetGlobalParameter 3",
                       "GetGlobalParameter 4"}));
    EXPECT_EQ(f.log.Lines(), (Strings{"Normal : SetVoice", "Normal : Voice:Test.voice, Lib:, Ver:1.0"}));
    // The change is announced before the end of the check, so a listener that waits for the end
    // already knows the new voice.
    EXPECT_EQ(f.events.calls, (Strings{"started", "changed", "finished ok"}));
    EXPECT_TRUE(f.wrapper->IsReady());
    EXPECT_FALSE(f.wrapper->IsVoiceHashCheckRunning());
    EXPECT_EQ(f.wrapper->GetStatesPerPhoneme(), 5);
    EXPECT_EQ(f.wrapper->GetAnalyzerLanguage(), 0);
}

TEST(HVSingerWrapperVoice, AMissingOrDifferentDigestLoadsNothing)
{
    // An absent digest is treated like a wrong one: it does not switch the check off.
    for (const char* hash : {"", "0123456789abcdef0123456789abcdef"})
    {
        SCOPED_TRACE(hash);
        WrapperFixture f;
        juce::ValueTree record = f.Voice();
        record.setProperty("VoiceHash", hash, nullptr);
        // The record itself is well formed, so SetVoice accepts it and the failure arrives only
        // with the event.
        ASSERT_TRUE(f.SetVoiceAndWait(record));
        // The second Finalize comes with the failed check, and no LoadVoice stands between the
        // two.
        EXPECT_EQ(f.engine->Calls(), (Strings{"Finalize", "Finalize"}));
        EXPECT_EQ(f.events.calls, (Strings{"started", "finished failed"}));
        EXPECT_FALSE(f.wrapper->IsReady());
        // The voice information is dropped as well. This differs from a failed analyser, which
        // leaves it valid.
        EXPECT_FALSE(f.wrapper->GetVoiceInformation().isValid());
        std::vector<double> out;
        // Having no voice is not an error for playback: the call succeeds and delivers no samples.
        EXPECT_TRUE(f.wrapper->GetSamples(0, 480, 48000.0, false, out));
        EXPECT_TRUE(out.empty());
    }
}

TEST(HVSingerWrapperVoice, LoadFailuresGiveTheirBreadcrumbsAndLastError)
{
    struct Case
    {
        const char* failing;
        std::int64_t code;
        Strings problems;
        const char* lastError;
        bool ready;
    };
    // Failures of LoadVoice, Initialize and LoadAnalyzer leave the track not ready. A refused
    // sampling rate sets the last error but the voice stays usable, and failures around the ratios
    // or the warm-up synthesis reach the log only. The texts are compared byte for byte, so a
    // change of wording in the wrapper has to be made here too.
    const Case cases[] = {
        {"LoadVoice",
         2,
         {"Failed to load voice.", "Filename = Test.voice, result = 2"},
         "Failed to load voice.",
         false},
        {"Initialize", 1, {"Failed to initialize", "result = 1"}, "Failed to initialize", false},
        {"SetSamplingFrequency", 5, {"Failed to set SampleRate"}, "Failed to set SampleRate", true},
        {"LoadAnalyzer",
         5,
         {"Failed to initialize analyzer.", "Faild to initialize analyzer."},
         "Faild to initialize analyzer.",
         false},
        {"SetGlobalInterpolationRatio", 1, {"Failed to set global interpolation ratio"}, "", true},
        {"GetGlobalInterpolationRatio", 1, {"Failed to get global interpolation ratio"}, "", true},
        {"GetParameter 101", 1, {"Failed to drive DNN block.", "Dummy Synthesize Error"}, "", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.failing);
        WrapperFixture f;
        // A key may be a call's name alone or its name with the argument. "LoadAnalyzer" fails for
        // whatever analyser is asked for, while "GetParameter 101" leaves the later GetParameter 1
        // working.
        f.engine->failures[c.failing] = c.code;
        juce::ValueTree record = f.Voice();
        // Ratios are sent only if the record brings an emotion list. Without one this call would
        // not be made and its failure could not show.
        if (std::string(c.failing) == "SetGlobalInterpolationRatio")
        {
            juce::ValueTree list("EmotionList");
            list.appendChild(juce::ValueTree("Emotion", {{"Ratio", 1.0}}), nullptr);
            record.appendChild(list, nullptr);
        }
        ASSERT_TRUE(f.SetVoiceAndWait(record));
        EXPECT_EQ(f.log.Problems(), c.problems);
        EXPECT_EQ(f.wrapper->GetLastError(), c.lastError);
        EXPECT_EQ(f.wrapper->IsReady(), c.ready);
        // The final event follows readiness, not the log: a voice with a logged problem can still
        // finish as ok.
        EXPECT_EQ(f.events.calls.back(), c.ready ? "finished ok" : "finished failed");
    }
}

TEST(HVSingerWrapperVoice, AFailedAnalyserLeavesTheTrackNotReady)
{
    WrapperFixture f;
    ASSERT_TRUE(f.SetVoiceAndWait(f.Voice("ja_JP")));
    ASSERT_TRUE(f.wrapper->IsReady());
    // Only the Korean analyser fails, so the first voice loads normally and its analyser could be
    // left in place.
    f.engine->failures["LoadAnalyzer k"] = 5;
    ASSERT_TRUE(f.SetVoiceAndWait(f.Voice("ko_KR")));
    // The Japanese analyser must not sing the Korean voice.
    EXPECT_FALSE(f.wrapper->IsReady());
    // The voice stays known although it cannot sing, so readiness must be asked for separately and
    // cannot be read from the voice information.
    EXPECT_TRUE(f.wrapper->GetVoiceInformation().isValid());
    f.AddNotes({"ら"});
    EXPECT_FALSE(f.wrapper->SetScoreToHVSinger());
}

TEST(HVSingerWrapperVoice, LanguagesChooseTheirAnalyser)
{
    // Each language maps to the analyser's name and the number the wrapper reports for it. Both
    // Chinese locales share one analyser, and de_DE gets the same one as en_US.
    const std::pair<const char*, std::pair<const char*, int>> cases[] = {
        {"ja_JP", {"je", 0}}, {"zh_CN", {"tc", 2}}, {"zh_TW", {"tc", 2}}, {"ko_KR", {"k", 3}},
        {"fr_FR", {"f", 4}},  {"en_US", {"e", 1}},  {"de_DE", {"e", 1}},
    };
    for (const auto& [language, expected] : cases)
    {
        SCOPED_TRACE(language);
        WrapperFixture f;
        ASSERT_TRUE(f.SetVoiceAndWait(f.Voice(language)));
        const Strings calls = f.engine->Calls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), std::string("LoadAnalyzer ") + expected.first), calls.end());
        EXPECT_EQ(f.wrapper->GetAnalyzerLanguage(), expected.second);
    }
}

TEST(HVSingerWrapperVoice, EmotionListsAreNormalisedAndNamed)
{
    struct Case
    {
        std::vector<double> ratios;
        bool labelled;
        const char* sent;
        std::vector<double> stored;
    };
    // Ratios are divided by their sum, so 2 and 2 become 2 / 4 = 0.5 each. A sum of zero cannot be
    // divided by, and the first emotion then gets the full weight. Ratios that already add up to
    // one pass unchanged.
    const Case cases[] = {
        {{0.0, 0.0}, false, "SetGlobalInterpolationRatio 1.00,0.00", {1.0, 0.0}},
        {{2.0, 2.0}, true, "SetGlobalInterpolationRatio 0.50,0.50", {0.5, 0.5}},
        {{0.25, 0.75}, false, "SetGlobalInterpolationRatio 0.25,0.75", {0.25, 0.75}},
    };
    for (const Case& c : cases)
    {
        WrapperFixture f;
        juce::ValueTree record = f.Voice();
        juce::ValueTree list("EmotionList");
        for (size_t k = 0; k < c.ratios.size(); ++k)
        {
            juce::ValueTree emotion("Emotion", {{"Ratio", c.ratios[k]}});
            if (c.labelled)
                emotion.setProperty("Label", "Own" + juce::String(static_cast<int>(k)), nullptr);
            list.appendChild(emotion, nullptr);
        }
        record.appendChild(list, nullptr);
        ASSERT_TRUE(f.SetVoiceAndWait(record));
        const Strings calls = f.engine->Calls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), c.sent), calls.end()) << c.sent;
        // The list is taken from the listener, which shows that others receive the normalised
        // ratios and not those of the record.
        const juce::ValueTree stored = f.events.lastEmotions;
        ASSERT_EQ(stored.getNumChildren(), 2);
        for (int k = 0; k < 2; ++k)
        {
            EXPECT_DOUBLE_EQ(static_cast<double>(stored.getChild(k).getProperty("Ratio")),
                             c.stored[static_cast<size_t>(k)]);
            // Labels of the record are kept. Missing ones are numbered from one, so child 0
            // becomes Style1, while the test's own labels count from zero.
            EXPECT_EQ(stored.getChild(k).getProperty("Label").toString(),
                      (c.labelled ? "Own" : "Style") + juce::String(c.labelled ? k : k + 1));
        }
    }
    // Without a list, one is built from the engine's ratios.
    WrapperFixture f;
    // With three ratios in the engine and no list in the record, the list gets three children in
    // the engine's order, labelled Style1 to Style3.
    f.engine->ratios = {0.5, 0.3, 0.2};
    ASSERT_TRUE(f.SetVoiceAndWait(f.Voice()));
    const juce::ValueTree built = f.wrapper->GetVoiceInformation().getChildWithName("EmotionList");
    ASSERT_EQ(built.getNumChildren(), 3);
    EXPECT_EQ(built.getChild(2).getProperty("Label").toString(), "Style3");
    EXPECT_DOUBLE_EQ(static_cast<double>(built.getChild(1).getProperty("Ratio")), 0.3);
}

TEST(HVSingerWrapperVoice, StoredGlobalParametersAreSentOnlyWhenTheyDiffer)
{
    WrapperFixture f;
    // The tree is a handle to the wrapper's own data. Values written here are what the load finds,
    // and values the load adds can be read back through the same handle.
    juce::ValueTree globals = f.wrapper->GetGlobalParameters();
    globals.setProperty("GlobalTune", 0.0, nullptr);   // equal to the engine's: not sent
    globals.setProperty("GlobalVibAmp", 0.5, nullptr); // sent
    globals.setProperty("GlobalAlpha", 0.2, nullptr);  // refused
    // The engine knows global parameters by number: 0 is GlobalTune, 1 is GlobalVibAmp and 3 is
    // GlobalAlpha.
    f.engine->failures["SetGlobalParameter 3"] = 5;
    ASSERT_TRUE(f.SetVoiceAndWait(f.Voice()));
    const Strings calls = f.engine->Calls();
    const auto sent = [&](const std::string& call) { return std::count(calls.begin(), calls.end(), call); };
    EXPECT_EQ(sent("SetGlobalParameter 0"), 0);
    EXPECT_EQ(sent("SetGlobalParameter 1"), 1);
    // The refused value is tried once and not repeated.
    EXPECT_EQ(sent("SetGlobalParameter 3"), 1);
    // The refusal is the only problem logged, so it does not lead to further failures in the same
    // load.
    EXPECT_EQ(f.log.Problems(), (Strings{"Failed to set GlobalAlpha"}));
    // Missing ones receive the engine's value.
    EXPECT_TRUE(globals.hasProperty("GlobalHusky"));
    EXPECT_DOUBLE_EQ(static_cast<double>(globals.getProperty("GlobalVibAmp")), 0.5);
}

TEST(HVSingerWrapperPush, ScoreWritesPhonemesAndFailuresLeaveTheNotes)
{
    struct Case
    {
        const char* failing;
        const char* problem;
    };
    // An empty call name means that nothing fails, and a null problem means that the push must
    // succeed.
    for (const Case& c : {Case{"", nullptr}, Case{"Analyze", "Failed to analyze score."},
                          Case{"SetScore", "Failed to set analyzed score."}})
    {
        SCOPED_TRACE(c.failing);
        WrapperFixture f;
        ASSERT_TRUE(f.SetVoiceAndWait(f.Voice()));
        f.AddNotes({"ら", "ka[k,a]"});
        // The failure is set after the voice has loaded, because the warm-up score goes through
        // Analyze and SetScore too and would trip over it first.
        if (*c.failing)
            f.engine->failures[c.failing] = 5;
        // Clear drops the recorded calls of the load but keeps the failure just set, on which the
        // failing cases depend.
        f.engine->Clear();
        const bool ok = f.wrapper->SetScoreToHVSinger();
        EXPECT_EQ(ok, c.problem == nullptr);
        const NoteTrack& notes = f.wrapper->GetScore().GetNoteTrack();
        if (ok)
        {
            EXPECT_EQ(notes.GetEvent(0).getProperty(ids::Phoneme).toString(), "r,a");
            // The phonemes in the lyric's brackets win: Phoneme gets "k,a", while DefaultPhoneme
            // keeps "ka" apart from it.
            EXPECT_EQ(notes.GetEvent(1).getProperty(ids::Phoneme).toString(), "k,a");
            EXPECT_EQ(notes.GetEvent(1).getProperty(ids::DefaultPhoneme).toString(), "ka");
            Strings phonemes;
            f.wrapper->GetPhonemeList(phonemes);
            // Silence is added before and after the notes. One note of two phonemes therefore
            // gives four entries, and these two notes give six.
            EXPECT_EQ(phonemes, (Strings{"sil", "r", "a", "k", "a", "sil"}));
            // The length is updated here, on the message thread.
            EXPECT_EQ(f.engine->Calls().back(), "GetParameter 1");
            // Each of the six phonemes lasts 0.1 s, which is 4800 samples at 48000 Hz, so the
            // length is 28800.
            EXPECT_EQ(f.wrapper->GetLengthInSamples(), 6u * 4800u);
        }
        else
        {
            EXPECT_EQ(f.log.Problems().back(), c.problem);
            // Phonemes may be written to the notes only after the engine has taken the score. A
            // failure in SetScore comes after a successful analysis and must still leave the notes
            // untouched.
            EXPECT_FALSE(notes.GetEvent(0).hasProperty(ids::Phoneme));
        }
    }
}

TEST(HVSingerWrapperPush, TimingFailuresGiveTheirBreadcrumbs)
{
    struct Case
    {
        const char* failing;
        Strings problems;
        bool timingLoaded = true;
    };
    // In the first two cases the generated timing has not been read beforehand, so the push has to
    // fetch it and runs into the failure as well. The later cases have it already and show only
    // the step that fails. For the frame parameters a line naming the parameter comes before a
    // general one.
    const Case cases[] = {
        {"UnsetParameter 1",
         {"Failed to unset parameter.", "Failed to get parameter.", "Failed to get duration parameter."},
         false},
        {"GetParameter 1",
         {"Failed to get parameter.", "Failed to get parameter.", "Failed to get duration parameter."},
         false},
        {"UnsetParameter 7", {"Failed to unset C0 parameter.", "Failed to unset parameters."}},
        {"UnsetParameter 12", {"Failed to unset Husky parameter.", "Failed to unset parameters."}},
        {"SetParameter 1", {"Failed to set duration parameter."}},
        {"SetParameter 8", {"Failed to set LogF0 parameter.", "Failed to set parameters."}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.failing);
        WrapperFixture f;
        ASSERT_TRUE(f.SetVoiceAndWait(f.Voice()));
        f.AddNotes({"ら"});
        ASSERT_TRUE(f.wrapper->SetScoreToHVSinger());
        // One note gives four phonemes with silence on both sides, and with five states each that
        // makes 20 times. The assertion below checks that the read gives the same count.
        std::vector<double> timing(20, 0.5);
        if (c.timingLoaded)
            f.wrapper->GetElapsedTimeParameter(timing, true);
        ASSERT_EQ(timing.size(), 4u * 5u);
        // Edited frames for parameter 8, which the log calls LogF0, give the push something to
        // send. The last case needs that call in order to fail it.
        f.wrapper->GetEditedFrameArray(8)->assign(10, 0.1);
        // Set only now, since the load, the score and the read above use some of the same calls.
        f.engine->failures[c.failing] = 5;
        EXPECT_FALSE(f.wrapper->SetElapsedTimeParameterToHVSinger(timing));
        EXPECT_EQ(f.log.Problems(), c.problems);
    }
}

TEST(HVSingerWrapperPush, ReadAndControlFailuresGiveTheirBreadcrumbs)
{
    {
        // Without a voice a push writes its name only.
        WrapperFixture f;
        f.AddNotes({"ら"});
        EXPECT_FALSE(f.wrapper->SetScoreToHVSinger());
        EXPECT_EQ(f.log.Lines(), (Strings{"Normal : SetScoreToHVSinger"}));
    }
    struct Case
    {
        const char* failing;
        // The operation takes the wrapper as an argument because the table is built before the
        // fixture of any case exists.
        std::function<void(HVSingerWrapper&)> operation;
        Strings problems;
    };
    // The first row needs no failing engine call: the wrapper itself rejects 11 as a frame
    // parameter. In the last row the vector starts with a value, to show that a failed read
    // empties it and leaves no old times behind.
    const Case cases[] = {
        {"",
         [](HVSingerWrapper& w)
         {
             std::vector<double> out;
             w.GetFrameParameter(11, out, false, 0, 10, false);
         },
         {"Invalid parameter type."}},
        {"Stop", [](HVSingerWrapper& w) { w.Stop(); }, {"Failed to stop."}},
        {"GetGlobalInterpolationRatio",
         [](HVSingerWrapper& w)
         {
             std::vector<double> out;
             w.GetGlobalInterpolationRatio(out);
         },
         {"Failed to get global interpolation ratio"}},
        {"RenderToFile",
         [](HVSingerWrapper& w) { EXPECT_FALSE(w.RenderToFile(TemporaryFolder().getChildFile("x.wav"))); },
         {"Failed to play."}},
        {"GetParameter 1",
         [](HVSingerWrapper& w)
         {
             std::vector<double> out{1.0};
             w.GetElapsedTimeParameter(out, true);
             EXPECT_TRUE(out.empty());
         },
         {"Failed to get parameter.", "Failed to get parameter."}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.failing);
        WrapperFixture f;
        ASSERT_TRUE(f.SetVoiceAndWait(f.Voice()));
        f.AddNotes({"ら"});
        ASSERT_TRUE(f.wrapper->SetScoreToHVSinger());
        // Set after the score has been sent, since that push reads GetParameter 1 itself and would
        // log the problem too early.
        if (*c.failing)
            f.engine->failures[c.failing] = 1;
        c.operation(*f.wrapper);
        EXPECT_EQ(f.log.Problems(), c.problems);
    }
}

TEST(HVSingerWrapperPush, SolfegeLyricsFollowTheKeyInOneUndoableStep)
{
    WrapperFixture f;
    ASSERT_TRUE(f.SetVoiceAndWait(f.Voice()));
    NoteTrack& notes = f.wrapper->GetScore().GetNoteTrack();
    // Unlike the notes of AddNotes, this one has its last flag set, and the refresh replaces its
    // lyric with the one for key 50.
    juce::ValueTree note = CreateNoteTree(3840, 960, "x", 50, 0, 0, false, false, false, true);
    // A leftover of analysing the old lyric. It no longer fits once the lyric changes, so the
    // refresh must remove it.
    note.setProperty(ids::PastAnalyzedPhoneme, "x", nullptr);
    // The note is added without the undo manager, so the single undo below can take back the
    // refresh but not the note.
    ASSERT_TRUE(notes.AddEvent(note, nullptr));
    juce::UndoManager& undo = *f.wrapper->GetUndoManager();
    // Opens a fresh step, so that the new lyric and the removed property are grouped and one undo
    // restores both.
    undo.beginNewTransaction();
    f.wrapper->RefreshSolfegeLyrics();
    const juce::ValueTree refreshed = notes.GetEvent(0);
    EXPECT_EQ(refreshed.getProperty(ids::Lyric).toString().toStdString(), GetSolfegeLyric(50, true, 0));
    EXPECT_FALSE(refreshed.hasProperty(ids::PastAnalyzedPhoneme));
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(notes.GetEvent(0).getProperty(ids::Lyric).toString(), "x");
    EXPECT_EQ(notes.GetEvent(0).getProperty(ids::PastAnalyzedPhoneme).toString(), "x");
}

TEST(HVSingerWrapperPush, TimingIsSnappedAndSpaced)
{
    WrapperFixture f(3);
    ASSERT_TRUE(f.SetVoiceAndWait(f.Voice()));
    f.AddNotes({"ら"});
    ASSERT_TRUE(f.wrapper->SetScoreToHVSinger());
    std::vector<double> generated;
    // True asks for the timing the engine generated. The read with false further down returns what
    // the wrapper sent after correcting it.
    f.wrapper->GetElapsedTimeParameter(generated, true);
    // Four phonemes with three states each.
    ASSERT_EQ(generated.size(), 12u);
    std::vector<double> times = generated;
    times[0] = 0.001;                // below 5 ms: 5 ms
    times[3] = generated[3] + 0.004; // within 5 ms: snaps back
    times[7] = generated[6] + 0.001; // too close to its predecessor: pushed to it + 5 ms
    ASSERT_TRUE(f.wrapper->SetElapsedTimeParameterToHVSinger(times));
    std::vector<double> sent;
    f.wrapper->GetElapsedTimeParameter(sent, false);
    EXPECT_DOUBLE_EQ(sent[0], 0.005);
    EXPECT_DOUBLE_EQ(sent[3], generated[3]);
    EXPECT_DOUBLE_EQ(sent[7], generated[6] + 0.005);
}

TEST(HVSingerWrapperPush, LengthIsClearedAndSetByTheListedOperations)
{
    WrapperFixture f;
    ASSERT_TRUE(f.SetVoiceAndWait(f.Voice()));
    // After SetVoice the warm-up score is in the engine, but no length is taken from it.
    EXPECT_EQ(f.wrapper->GetLengthInSamples(), 0u);
    f.AddNotes({"ら"});
    ASSERT_TRUE(f.wrapper->SetScoreToHVSinger());
    const std::uint64_t length = f.wrapper->GetLengthInSamples();
    ASSERT_GT(length, 0u);
    std::vector<double> timing;
    f.wrapper->GetElapsedTimeParameter(timing, true);
    // Half a second is far beyond the 5 ms within which a time snaps back, so this counts as a
    // real edit.
    timing.back() += 0.5;
    // The order matters for the comparison after the loop: the edited timing is sent first and
    // then reset, and the score is sent last, so the length must be back at its first value.
    const std::pair<const char*, std::function<void()>> operations[] = {
        {"SetElapsedTimeParameterToHVSinger", [&] { f.wrapper->SetElapsedTimeParameterToHVSinger(timing); }},
        {"ResetTimingParameter", [&] { f.wrapper->ResetTimingParameter(); }},
        {"SetGlobalParameter", [&] { f.wrapper->SetGlobalParameter(1, 0.2); }},
        {"SetVocoderLogF0Shift", [&] { f.wrapper->SetVocoderLogF0Shift(0.1); }},
        {"SetScoreToHVSinger", [&] { f.wrapper->SetScoreToHVSinger(); }},
    };
    for (const auto& [name, operation] : operations)
    {
        SCOPED_TRACE(name);
        f.engine->Clear();
        operation();
        // Each ends with the length read on the message thread.
        EXPECT_EQ(f.engine->Calls().back(), "GetParameter 1");
        EXPECT_GT(f.wrapper->GetLengthInSamples(), 0u);
    }
    EXPECT_EQ(f.wrapper->GetLengthInSamples(), length);
    // The audio thread then calls nothing but Synthesize.
    f.engine->Clear();
    std::vector<double> out;
    // The length comes from what the message thread stored earlier. Asking the engine for it here
    // would show up as a second call.
    ASSERT_TRUE(f.wrapper->GetSamples(0, 480, 48000.0, false, out));
    EXPECT_EQ(f.engine->Calls(), (Strings{"Synthesize"}));
    EXPECT_EQ(out.size(), 480u);
    // The length is cleared as soon as the voice is set, before the check has reported, so no
    // samples are counted against the old score.
    f.wrapper->SetVoice(f.Voice());
    EXPECT_EQ(f.wrapper->GetLengthInSamples(), 0u);
    // Only lets the check come to its end before the fixture goes. Its result does not matter
    // here.
    f.thread.PumpUntil([&] { return !f.wrapper->IsVoiceHashCheckRunning(); }, 10000);
}

TEST(HVSingerWrapperPlayback, RealtimeBlocksNeverWaitAndRunsAreReportedOnce)
{
    WrapperFixture f;
    ASSERT_TRUE(f.SetVoiceAndWait(f.Voice()));
    f.AddNotes({"ら", "ら"});
    ASSERT_TRUE(f.wrapper->SetScoreToHVSinger());
    f.wrapper->SetRealtime(true);
    ASSERT_TRUE(f.log.Problems().empty());
    const size_t lines = f.log.Lines().size();
    // Wrong in both size and content, so a block passes only if it resizes the buffer and
    // overwrites all of it.
    std::vector<double> out(7, 3.0);

    // An engine that is not ready counts as success: the block is 480 zeros and the cursor moves
    // on, so playback keeps its time. Three such blocks end at 1440.
    f.engine->ready = false;
    for (int b = 0; b < 3; ++b)
    {
        ASSERT_TRUE(f.wrapper->GetSamples(b * 480, 480, 48000.0, false, out));
        EXPECT_EQ(out, std::vector<double>(480, 0.0));
    }
    EXPECT_EQ(f.wrapper->GetUnreadyBlockCount(), 3u);
    EXPECT_EQ(f.wrapper->GetPlayCursor(), 3 * 480);
    f.engine->ready = true;
    ASSERT_TRUE(f.wrapper->GetSamples(3 * 480, 480, 48000.0, false, out));
    EXPECT_EQ(out, std::vector<double>(480, RecordingSingerEngine::kSample));

    // A failing engine is treated differently from a late one: the call returns false and the
    // buffer is emptied, not filled with silence.
    f.engine->failures["Synthesize"] = 1;
    for (int b = 4; b < 6; ++b)
    {
        EXPECT_FALSE(f.wrapper->GetSamples(b * 480, 480, 48000.0, false, out));
        EXPECT_TRUE(out.empty());
    }
    f.engine->failures.erase("Synthesize");
    // One good block ends the first run of failures, so the failure after it starts a second run.
    ASSERT_TRUE(f.wrapper->GetSamples(4 * 480, 480, 48000.0, false, out));
    f.engine->failures["Synthesize"] = 1;
    EXPECT_FALSE(f.wrapper->GetSamples(5 * 480, 480, 48000.0, false, out));
    // Nothing is written from the audio thread; the message thread writes one line per run.
    EXPECT_EQ(f.log.Lines().size(), lines);
    f.thread.PumpFor(50);
    // Three failed blocks in two runs give two lines, and three late blocks in one run give one.
    // The failures are written first, although the late blocks came earlier.
    EXPECT_EQ(f.log.Problems(),
              (Strings{"Failed to play.", "Failed to play.", "Synthesis was late; silence was played."}));
}

TEST(HVSingerWrapperPlayback, CursorWindowsAndTheEnd)
{
    WrapperFixture f;
    ASSERT_TRUE(f.SetVoiceAndWait(f.Voice()));
    f.AddNotes({"ら"});
    ASSERT_TRUE(f.wrapper->SetScoreToHVSinger());
    // Made signed to match the start position, which can be negative. One note gives 4 * 4800 =
    // 19200 samples.
    const auto length = static_cast<std::int64_t>(f.wrapper->GetLengthInSamples());
    std::vector<double> out;
    // A negative start is an error, unlike a start past the end, which succeeds with no samples.
    EXPECT_FALSE(f.wrapper->GetSamples(-1, 480, 48000.0, false, out));
    ASSERT_TRUE(f.wrapper->GetSamples(0, 480, 48000.0, false, out));
    // One sample off continues from the cursor; more is a jump.
    ASSERT_TRUE(f.wrapper->GetSamples(481, 480, 48000.0, false, out));
    // The cursor stood at 480 and the block was asked for at 481. It continues from 480 and ends
    // at 960, not 961.
    EXPECT_EQ(f.wrapper->GetPlayCursor(), 960);
    ASSERT_TRUE(f.wrapper->GetSamples(2000, 480, 48000.0, false, out));
    // The start at 2000 is too far from 960 to continue, so the cursor is taken from the request:
    // 2000 + 480.
    EXPECT_EQ(f.wrapper->GetPlayCursor(), 2480);
    // The last block is short; at and past the end nothing comes and the buffer is emptied.
    ASSERT_TRUE(f.wrapper->GetSamples(length - 100, 480, 48000.0, false, out));
    EXPECT_EQ(out.size(), 100u);
    // Old samples are put in first, since an already empty buffer would not show that the call
    // clears it.
    out.assign(5, 1.0);
    ASSERT_TRUE(f.wrapper->GetSamples(length, 480, 48000.0, false, out));
    EXPECT_TRUE(out.empty());
    // The cursor is 64 bits: half a day at 48 kHz does not wrap.
    const std::int64_t late = std::int64_t{48000} * 3600 * 13;
    f.wrapper->SetPlayCursor(late);
    ASSERT_TRUE(f.wrapper->GetSamples(late, 480, 48000.0, false, out));
    // Past the end no samples are delivered, so the cursor stays where it was.
    EXPECT_EQ(f.wrapper->GetPlayCursor(), late);
}

TEST(HVSingerWrapperPlayback, NoteRangesFollowTheStates)
{
    // Times are stored per state, so finding a phoneme's time needs the voice's own state count.
    // With a fixed count one of the two runs would read the wrong entries.
    for (int states : {3, 5})
    {
        SCOPED_TRACE(states);
        WrapperFixture f(states);
        ASSERT_TRUE(f.SetVoiceAndWait(f.Voice()));
        EXPECT_EQ(f.wrapper->GetStatesPerPhoneme(), states);
        f.AddNotes({"ら", "ka[k,a]", "ら"});
        ASSERT_TRUE(f.wrapper->SetScoreToHVSinger());
        Strings phonemes;
        f.wrapper->GetPhonemeList(phonemes);
        std::vector<double> timing;
        f.wrapper->GetElapsedTimeParameter(timing, true);
        ASSERT_EQ(timing.size(), phonemes.size() * static_cast<size_t>(states));
        const TempoTrack& tempo = f.wrapper->GetScore().GetTempoTrack();
        for (int note = 0; note < 3; ++note)
        {
            int first = -1, count = -1;
            ASSERT_TRUE(f.wrapper->GetNotePhonemeRange(note, phonemes, first, count));
            // Entry 0 is the leading silence and each note has two phonemes, so notes 0, 1 and 2
            // start at 1, 3 and 5.
            EXPECT_EQ(first, 1 + 2 * note);
            EXPECT_EQ(count, 2);
            // Phoneme p lasts 0.1 s in the fake.
            const auto [start, end] = f.wrapper->GetNoteClockRange(note, timing);
            // The range comes from the engine's timing, not from the note's place in the score.
            // Note 1 covers phonemes 3 and 4, from 0.3 s to 0.5 s.
            EXPECT_EQ(start, tempo.SecondsToClock(Seconds{0.1 * first}).value);
            EXPECT_EQ(end, tempo.SecondsToClock(Seconds{0.1 * (first + count)}).value);
        }
        int first = 0, count = 0;
        // There are three notes, so index 3 is the first one out of range.
        EXPECT_FALSE(f.wrapper->GetNotePhonemeRange(3, phonemes, first, count));
        // Two times are too few for any phoneme of the note, and -1 for both ends marks that there
        // is no range.
        EXPECT_EQ(f.wrapper->GetNoteClockRange(0, std::vector<double>(2, 1.0)), std::make_pair(-1, -1));
    }
}

TEST(HVSingerWrapperRender, AnEditStopsTheRenderAndTheExportKeepsItsTarget)
{
    WrapperFixture f;
    ASSERT_TRUE(f.SetVoiceAndWait(f.Voice()));
    // Eight notes make 18 phonemes to render. The edit further down must arrive while the render
    // is still running, otherwise it would end as complete.
    f.AddNotes({"ら", "ら", "ら", "ら", "ら", "ら", "ら", "ら"});
    ASSERT_TRUE(f.wrapper->SetScoreToHVSinger());
    // One entry is added per finished render, true if it ran to its end. The callbacks refer to
    // these locals, which die before the fixture, so each render must have ended before the test
    // returns.
    std::vector<bool> ends;
    f.wrapper->onRenderEnd = [&](bool complete) { ends.push_back(complete); };
    // Counts up on suspend and down on resume, so zero at the end means that the two were balanced
    // even though the render was cut short.
    std::atomic<int> suspended{0};
    f.wrapper->onSuspend = [&] { ++suspended; };
    f.wrapper->onResume = [&] { --suspended; };

    const juce::File target = f.folders.root.getChildFile("export.wav");
    target.replaceWithText("old bytes");
    // True means only that the export has started. Its outcome comes through onRenderEnd.
    ASSERT_TRUE(f.wrapper->ExportToFile(target));
    EXPECT_TRUE(f.wrapper->IsExporting());
    std::vector<double> out(3, 1.0);
    // While exporting, playback gets success and an emptied buffer, so the audio thread does not
    // touch the engine the render is using.
    EXPECT_TRUE(f.wrapper->GetSamples(0, 480, 48000.0, false, out));
    EXPECT_TRUE(out.empty());
    // An edit stops the render: the old target stays byte for byte.
    f.wrapper->SetGlobalParameter(1, 0.3);
    ASSERT_TRUE(f.thread.PumpUntil([&] { return !ends.empty(); }, 30000));
    EXPECT_EQ(ends, (std::vector<bool>{false}));
    EXPECT_EQ(target.loadFileAsString(), "old bytes");
    EXPECT_FALSE(f.wrapper->IsExporting());
    EXPECT_EQ(suspended.load(), 0);

    // A stopped export must not block the next one, and this time the target is replaced.
    ASSERT_TRUE(f.wrapper->ExportToFile(target));
    ASSERT_TRUE(f.thread.PumpUntil([&] { return ends.size() == 2; }, 30000));
    EXPECT_EQ(ends.back(), true);
    EXPECT_TRUE(target.loadFileAsString().startsWith("rendered "));
}

TEST(HVSingerWrapperRender, TheLastWrapperDeletesOnlyWhatThisProcessRendered)
{
    juce::File freeze;
    juce::File rendered, kept, foreign, song;
    {
        WrapperFixture f;
        freeze = f.folders.freeze;
        ASSERT_TRUE(f.SetVoiceAndWait(f.Voice()));
        f.AddNotes({"ら"});
        ASSERT_TRUE(f.wrapper->SetScoreToHVSinger());
        // Four files cover the rule: one rendered here, one rendered here under the [SAVED]
        // prefix, and two that the wrapper did not render. Only the first may be deleted.
        rendered = freeze.getChildFile("track.wav");
        kept = freeze.getChildFile("[SAVED]kept.wav");
        foreign = freeze.getChildFile("other.wav");
        song = freeze.getChildFile("song.wav");
        foreign.replaceWithText("another process");
        song.replaceWithText("the user's");
        int done = 0;
        f.wrapper->onRenderEnd = [&](bool) { ++done; };
        ASSERT_TRUE(f.wrapper->RenderToFile(rendered));
        // The second render starts only after the first has reported its end, so neither can stop
        // the other.
        ASSERT_TRUE(f.thread.PumpUntil([&] { return done == 1; }, 30000));
        ASSERT_TRUE(f.wrapper->RenderToFile(kept));
        ASSERT_TRUE(f.thread.PumpUntil([&] { return done == 2; }, 30000));
        // The file must be there now, otherwise its absence after the reset would prove nothing.
        ASSERT_TRUE(rendered.existsAsFile());
        // Destroys the only wrapper while the fixture and its folders still exist, so the files
        // can be checked afterwards.
        f.wrapper.reset();
        EXPECT_FALSE(rendered.existsAsFile());
        EXPECT_TRUE(kept.existsAsFile());
        EXPECT_TRUE(foreign.existsAsFile());
        EXPECT_TRUE(song.existsAsFile());
    }
}

TEST(HVSingerWrapperPlayback, TheExcitationLimiterCatchesBothSigns)
{
    for (double excursion : {300.0, -300.0})
    {
        HVSingerWrapper::ExcitationLimiter limiter;
        const double rate = 48000.0;
        // The first sample is already held at 30, which takes a gain of 0.1 for an input of 300.
        // There is no attack time in which a peak could slip through.
        EXPECT_DOUBLE_EQ(limiter.Process(excursion, rate), excursion > 0 ? 30.0 : -30.0);
        // 5 ms later the gain is whole again, and meanwhile nothing passes 30.
        for (int i = 0; i < 240; ++i)
            EXPECT_LE(std::abs(limiter.Process(excursion / 12.0, rate)), 30.0 + 1e-9);
        // The 240 samples above are 5 ms at 48000 Hz. Their input of 25 stays under 30 even at
        // full gain, so they let the gain recover without triggering the limiter again.
        EXPECT_DOUBLE_EQ(limiter.gain, 1.0);
        EXPECT_DOUBLE_EQ(limiter.Process(10.0, rate), 10.0);
    }
}

TEST(HVSingerWrapperVoice, TheExcitationModeSetsTheVoiceAgainAndResendsTheScore)
{
    struct Modes : HVSingerWrapper::ExcitationListener
    {
        void excitationModeChanged(bool on) override { seen.push_back(on); }
        std::vector<bool> seen;
    } modes;
    WrapperFixture f;
    f.wrapper->AddExcitationListener(&modes);
    ASSERT_TRUE(f.SetVoiceAndWait(f.Voice()));
    f.AddNotes({"ら"});
    ASSERT_TRUE(f.wrapper->SetScoreToHVSinger());
    // Drops the calls of the first load and push, so the counts below belong to the change of mode
    // alone.
    f.engine->Clear();
    // Changing the mode starts a new digest check, and the flag is still set from the first one.
    f.events.finished = false;
    f.wrapper->SetExcitationMode(true);
    ASSERT_TRUE(f.thread.PumpUntil([&] { return f.events.finished; }, 10000));
    const Strings calls = f.engine->Calls();
    const auto has = [&](const std::string& call)
    { return std::find(calls.begin(), calls.end(), call) != calls.end(); };
    // The mode reaches the engine as the argument of Initialize, which is 0 in a normal load. That
    // is why a change needs the voice to be set again.
    EXPECT_TRUE(has("Initialize 1"));
    // The score goes to the engine again once the voice has loaded.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "SetScore"), 2);
    EXPECT_EQ(modes.seen, (std::vector<bool>{true}));
    // Setting the mode it already has writes only a note to the log and does not load the voice
    // again.
    f.wrapper->SetExcitationMode(true);
    EXPECT_EQ(f.log.Lines().back(), "Normal : excitation is not changed.");
    f.wrapper->RemoveExcitationListener(&modes);
}

TEST(HVSingerWrapperVoice, DestroyingDuringTheDigestOfALargeFileReturnsAtOnce)
{
    auto f = std::make_unique<WrapperFixture>();
    juce::ValueTree record = f->Voice();
    const juce::File voice = f->folders.voices.getChildFile("Test/1.0/Test.voice");
    {
        // A JUCE output stream opens an existing file at its end, so it has to go back to the
        // start and truncate. The inner block closes the stream, so all bytes are written before
        // the voice is set.
        juce::FileOutputStream out(voice);
        out.setPosition(0);
        out.truncate();
        // One MiB written 200 times makes the digest long enough to be still running when the
        // wrapper is destroyed.
        const std::vector<char> chunk(1 << 20, 'v');
        for (int i = 0; i < 200; ++i)
            out.write(chunk.data(), chunk.size());
    }
    ASSERT_TRUE(f->wrapper->SetVoice(record));
    // Gives the check time to start, so the test covers stopping it in the middle and not only
    // before it begins.
    juce::Thread::sleep(20);
    const auto begin = std::chrono::steady_clock::now();
    f->wrapper.reset();
    const auto took = std::chrono::steady_clock::now() - begin;
    // The limit holds only if destruction cuts the digest short instead of waiting for the whole
    // file to be read.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 100);
    // The record outlives the wrapper and shows that the abandoned check did not go on to load the
    // voice.
    EXPECT_EQ(f->engine->Calls(), (Strings{"Finalize", "Finalize"}));
}

} // namespace

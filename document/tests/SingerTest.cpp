// A song track's state tree, voice and project loads, freeze, and the Singer's imports and exports,
// over the recording engine.

#include "document/Singer.h"
#include "document/EventTrees.h"
#include "document/FreezeDigestCache.h"
#include "document/LyricRules.h"
#include "document/ParameterTrees.h"
#include "document/SongTreeIds.h"
#include "document/testing/RecordingScore.h"
#include "document/testing/RecordingSingerEngine.h"
#include "document/testing/TestMessageThread.h"
#include "document/testing/TreeBytes.h"
#include "document/testing/WrapperTestSupport.h"

#include "data/HVSingerData.h"

#include "engine/testing/DataFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <optional>
#include <thread>

namespace ids = SongTreeIds;

namespace
{

using Strings = std::vector<std::string>;

// The path is built from the source folder, so the tests find the song whatever the working
// directory is.
juce::File SakuraFile()
{
    return juce::File(hvsinger2::test::SourceFolder()).getChildFile("resources/songs/sakura.musicxml");
}

// Builds a Singer over the recording engine with its own folders, log, undo manager and listeners.
// Members are destroyed in reverse order of declaration, so the folders, log, events and undo
// manager all outlive the singer that was given pointers to them. The message thread is the
// exception: it is static and must exist before a fixture loads a voice.
struct SingerFixture
{
    // Pass shared to let several fixtures work in one set of folders, so that a file one singer
    // leaves behind can be found by the next. The edit callback runs between installing and
    // loading the voice. It gets the record by reference, so its changes are part of what is
    // loaded and of what the test later reads from record.
    explicit SingerFixture(bool withVoice = true, const std::function<void(juce::ValueTree&)>& edit = {},
                           ScopedTrackFolders* shared = nullptr)
    {
        if (!shared)
            ownFolders.emplace();
        folders = shared ? shared : &*ownFolders;
        // The engine's record has to be fetched before the fake is moved into the Singer, because
        // afterwards the fixture holds no pointer to the fake. The shared_ptr keeps the record
        // readable for the tests.
        auto fake = std::make_unique<RecordingSingerEngine>();
        engine = fake->GetRecord();
        engine->writeWav = true;
        singer = std::make_unique<Singer>(log.pointer, &undo, nullptr, nullptr, nullptr, std::move(fake));
        singer->SetRealtime(false);
        singer->AddVoiceListener(&events);
        singer->onEditBegin = [this] { hooks.push_back("begin"); };
        singer->onEditEnd = [this] { hooks.push_back("end"); };
        // The voice is installed even when withVoice is false, so a test can start without a voice
        // and load record later.
        record = InstallVoice(folders->voices, "Test.voice", "1.0", "voice bytes");
        if (edit)
            edit(record);
        // A constructor can't use the ASSERT macros, which return from the function, so the
        // outcome is kept in ok for the test to assert. Without a voice ok stays false.
        if (withVoice)
            ok = LoadVoice(record);
    }
    // The undo history is emptied first, while the singer its actions were recorded for still
    // exists. The null check is needed because a test may already have reset the singer itself.
    ~SingerFixture()
    {
        undo.clearUndoHistory();
        if (singer)
            singer->RemoveVoiceListener(&events);
        singer.reset();
    }
    // Loading ends in a callback on the message thread, so this pumps until the listener has heard
    // it. The flag is cleared first, or a previous load's callback would end the wait at once. The
    // result is true only if the load was accepted, finished within the time limit and left the
    // singer ready.
    bool LoadVoice(const juce::ValueTree& information)
    {
        events.finished = false;
        return singer->LoadVoice(information) && thread->PumpUntil([this] { return events.finished; }, 10000) &&
               singer->IsReady();
    }
    // Puts 960-clock notes straight into the track with no undo manager, so they leave no undo
    // step. The first starts at clock 3840, one 4/4 measure in, which leaves an opening rest. With
    // the default step, two lyrics land at 3840 and 5760 with a gap of 960 between them. A failing
    // assertion here only leaves this helper, not the calling test.
    void AddNotes(const Strings& lyrics, int step = 1920)
    {
        int clock = 3840;
        for (const std::string& lyric : lyrics)
        {
            ASSERT_TRUE(singer->GetScore().GetNoteTrack().AddEvent(
                CreateNoteTree(clock, 960, lyric, 48, 0, 0, false, false, false, false), nullptr));
            clock += step;
        }
        // Without a ready voice the notes stay in the document only, which is what the tests of a
        // track without a voice need.
        if (singer->IsReady())
        {
            ASSERT_TRUE(singer->SetScoreToHVSinger());
            ASSERT_TRUE(singer->SetFrameParametersToHVSinger());
        }
    }
    std::string SongBytes() { return TreeBytes(singer->GetScore().CreateSongTree()); }
    // JUCE lists the step that would be undone next first. The loop turns that round, so the
    // oldest step comes first and History().back() is the latest edit.
    Strings History()
    {
        const juce::StringArray names = undo.getUndoDescriptions();
        Strings out;
        for (int i = names.size(); --i >= 0;)
            out.push_back(names[i].toStdString());
        return out;
    }
    // Counts recorded calls that begin with the prefix, since rfind at position 0 matches only at
    // the start. The arguments in a recorded call needn't be known, but a short prefix also counts
    // longer method names that begin with it.
    int Calls(const std::string& prefix)
    {
        const Strings calls = engine->Calls();
        return static_cast<int>(
            std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }

    // Shared by all fixtures, including two that live at once in one test. It is set up and torn
    // down by the suite, so it is null outside it.
    static inline std::unique_ptr<TestMessageThread> thread;
    std::optional<ScopedTrackFolders> ownFolders;
    ScopedTrackFolders* folders = nullptr;
    BreadcrumbLog log;
    VoiceEvents events;
    // The second argument makes JUCE keep at least 200 transactions whatever their size, so the
    // history checks don't lose steps to trimming.
    juce::UndoManager undo{1000000, 200};
    std::shared_ptr<RecordingSingerEngine::Record> engine;
    std::unique_ptr<Singer> singer;
    juce::ValueTree record;
    Strings hooks;
    bool ok = false;
};

class SingerTest : public ::testing::Test
{
protected:
    // The message thread is made once for the suite and not per test, and it is released only
    // after the last test's fixtures are gone.
    static void SetUpTestSuite() { SingerFixture::thread = std::make_unique<TestMessageThread>(); }
    static void TearDownTestSuite() { SingerFixture::thread.reset(); }
};

// Lists child types in tree order with repeats, so comparing the result checks order, completeness
// and duplicates at once.
Strings ChildTypes(const juce::ValueTree& tree)
{
    Strings out;
    for (int i = 0; i < tree.getNumChildren(); ++i)
        out.push_back(tree.getChild(i).getType().toString().toStdString());
    return out;
}

// ---- State tree ----

TEST_F(SingerTest, StateTreeHoldsFiveChildrenWithoutDigestsEachOnce)
{
    SingerFixture f(true,
                    [](juce::ValueTree& record)
                    {
                        // The digest and library properties are planted in the record first. Their
                        // absence from the written tree then shows that they were taken out, not
                        // that they were never there.
                        record.setProperty("VoiceLibFileName", "", nullptr);
                        juce::ValueTree vocoders("NeuralVocoderList");
                        juce::ValueTree vocoder("NeuralVocoder");
                        for (const char* name : {"NVName", "NVHash", "NVLibFileName", "NVLibHash"})
                            vocoder.setProperty(name, "x", nullptr);
                        vocoders.appendChild(vocoder, nullptr);
                        record.appendChild(vocoders, nullptr);
                    });
    ASSERT_TRUE(f.ok);
    f.AddNotes({"ら", "ら"});
    // The root already holds a Song child, and the tree is written twice. A writer that appended
    // without replacing would show up as repeated types, and one that ignored the existing child's
    // position would give another order.
    juce::ValueTree root("Root");
    root.appendChild(juce::ValueTree("Song"), nullptr);
    for (int pass = 0; pass < 2; ++pass)
        f.singer->WriteStateTree(root, true);
    EXPECT_EQ(ChildTypes(root), (Strings{"VoiceInformation", "GlobalParameters", "Song", "Parameter", "SignerConfig"}));
    const juce::ValueTree voice = root.getChildWithName("VoiceInformation");
    for (const char* name : {"VoiceHash", "VoiceLibFileName", "VoiceLibHash"})
        EXPECT_FALSE(voice.hasProperty(name)) << name;
    const juce::ValueTree vocoder = voice.getChildWithName("NeuralVocoderList").getChild(0);
    EXPECT_TRUE(vocoder.hasProperty("NVName"));
    for (const char* name : {"NVHash", "NVLibFileName", "NVLibHash"})
        EXPECT_FALSE(vocoder.hasProperty(name)) << name;
    // The wrapper's own record keeps its digest.
    EXPECT_TRUE(f.singer->GetVoiceInformation().hasProperty("VoiceHash"));
    const juce::ValueTree parameter = root.getChildWithName("Parameter");
    // With no parameter edited, the element has no children and just the one property for the
    // tuning pitch.
    EXPECT_EQ(parameter.getNumChildren(), 0);
    EXPECT_EQ(parameter.getNumProperties(), 1);
    EXPECT_TRUE(parameter.hasProperty("VocoderLogF0"));
    EXPECT_FALSE(root.getChildWithName("SignerConfig").hasProperty("SnapShot"));
    EXPECT_EQ(root.getChildWithName("GlobalParameters").getNumProperties(), 5);

    // Without a voice the VoiceInformation child is left out altogether, while the other four are
    // still written.
    SingerFixture bare(false);
    juce::ValueTree empty("Root");
    bare.singer->WriteStateTree(empty, true);
    EXPECT_EQ(ChildTypes(empty), (Strings{"GlobalParameters", "Song", "Parameter", "SignerConfig"}));
}

TEST_F(SingerTest, ParametersReadWithoutAVoiceWaitForTheFirstVoice)
{
    SingerFixture f(false);
    f.AddNotes({"ら", "ら"});
    // The values go in under ticks[0] and are read back as parameter 7. The first entry is
    // deliberately unedited, to show that a gap before the edited values survives the trip through
    // the tree.
    EditedParameters stored;
    stored.vocoderLogF0 = 0.25;
    stored.ticks[0] = {kUneditedValue, 3.0, 4.0};
    const juce::ValueTree parameters = CreateParameterStateTree(f.singer->GetScore().GetTempoTrack(), stored);
    EXPECT_TRUE(f.singer->SetParametersFromTree(parameters));
    // There is no frame array to fill before a voice is loaded, so the stored values must be held
    // back until then. The checks after LoadVoice show them arriving.
    EXPECT_TRUE(f.singer->GetEditedFrameArray(7)->empty());

    ASSERT_TRUE(f.LoadVoice(f.record)) << f.singer->GetLastError();
    EXPECT_TRUE(f.History().empty()) << "the first voice is no undo step";
    const std::vector<double>& array = *f.singer->GetEditedFrameArray(7);
    ASSERT_GE(array.size(), 3u);
    EXPECT_EQ(array[0], kUneditedValue);
    EXPECT_EQ(array[1], 3.0);
    EXPECT_EQ(array[2], 4.0);
    EXPECT_EQ(f.singer->GetTuningPitch(), 0.25);
    // Applied once: a second voice does not apply them again.
    f.singer->GetEditedFrameArray(7)->assign(array.size(), kUneditedValue);
    // The curve has just been overwritten with unedited entries. If the held-back tree were still
    // pending, loading the second voice would bring 3.0 back at index 1.
    ASSERT_TRUE(f.singer->SetFrameParametersToHVSinger());
    const juce::ValueTree other = InstallVoice(f.folders->voices, "Other.voice", "1.0", "other bytes");
    ASSERT_TRUE(f.LoadVoice(other));
    EXPECT_EQ((*f.singer->GetEditedFrameArray(7))[1], kUneditedValue);
}

TEST_F(SingerTest, LoadVoiceRefusesOtherTreesWithoutACallback)
{
    SingerFixture f(false);
    // Works on a copy, because ValueTree is a shared handle and removing a property directly would
    // damage the fixture's record for the next case.
    const auto without = [&](const char* name)
    {
        juce::ValueTree copy = f.record.createCopy();
        copy.removeProperty(name, nullptr);
        return copy;
    };
    for (const juce::ValueTree& tree : {juce::ValueTree("Voice"), without("CharacterName"), without("VoiceFileName")})
        EXPECT_FALSE(f.singer->LoadVoice(tree));
    // A tree of the wrong type or without a required name is turned down before an edit is opened,
    // so neither hook runs. A load that fails later, as in AFailedFirstVoiceSaysWhy, does run
    // both.
    EXPECT_TRUE(f.hooks.empty());
    EXPECT_TRUE(f.log.Problems().empty());
}

TEST_F(SingerTest, ASecondVoiceIsOneUndoStepThatKeepsTheTuningPitch)
{
    SingerFixture f;
    ASSERT_TRUE(f.ok);
    f.AddNotes({"ら", "ら"});
    ASSERT_TRUE(f.singer->ChangeTuningPitch(0.5));
    const juce::ValueTree other = InstallVoice(f.folders->voices, "Other.voice", "1.0", "other bytes");
    // The calls of the first load are dropped, so the counts below can only come from loading the
    // second voice.
    f.engine->Clear();
    ASSERT_TRUE(f.LoadVoice(other)) << f.singer->GetLastError();
    EXPECT_EQ(f.History().back(), "Load Voice");
    EXPECT_EQ(f.singer->GetVoiceInformation()["VoiceFileName"].toString(), "Other.voice");
    EXPECT_EQ(f.singer->GetTuningPitch(), 0.5);
    // A newly loaded voice has to be given the pitch shift and the score again. The checks ask for
    // at least one call each and leave room for repeats.
    EXPECT_GE(f.Calls("SetVocoderLogF0Shift"), 1);
    EXPECT_GE(f.Calls("SetScore"), 1);

    ASSERT_TRUE(f.undo.undo());
    // Undo swaps the voice back through another load, so the test pumps until the singer is ready
    // before it reads the result.
    ASSERT_TRUE(f.thread->PumpUntil([&] { return f.singer->IsReady(); }, 10000));
    EXPECT_EQ(f.singer->GetVoiceInformation()["VoiceFileName"].toString(), "Test.voice");
    EXPECT_EQ(f.singer->GetTuningPitch(), 0.5);
}

TEST_F(SingerTest, AFailedFirstVoiceSaysWhy)
{
    SingerFixture f(false);
    juce::ValueTree broken = f.record.createCopy();
    // The installed voice has version 1.0, so the record no longer agrees with it. The copy keeps
    // the fixture's own record intact.
    broken.setProperty("VoiceVersion", "9.9", nullptr);
    EXPECT_FALSE(f.singer->LoadVoice(broken));
    EXPECT_EQ(f.singer->GetLastError(), "Failed to set voice.");
    // Begin and end must stay paired even when the load fails, or a host would be left inside an
    // open edit.
    EXPECT_EQ(f.hooks, (Strings{"begin", "end"}));
}

TEST_F(SingerTest, LoadProjectIsOneUndoStepAndUndoBringsBackTheOtherSong)
{
    SingerFixture f;
    ASSERT_TRUE(f.ok);
    f.engine->secondsPerPhoneme = 1.0;
    f.AddNotes({"ら", "ら", "ら"});
    ASSERT_TRUE(f.singer->ChangeGlobalParameter(3, 0.4));
    // Twenty values written from index 400 fill 400 to 419. That is why, after the project is
    // loaded, index 405 must read 2.0 and index 399, just before the curve, must still be
    // unedited.
    std::vector<double> curve(20, 2.0);
    ASSERT_TRUE(f.singer->ChangeFrameParameter(7, curve, 400));
    juce::ValueTree state("Root");
    f.singer->WriteStateTree(state, true);
    const std::string savedSong = TreeBytes(state.getChildWithName("Song"));

    // Another song with other parameters.
    f.singer->GetScore().GetNoteTrack().Clear(nullptr);
    f.AddNotes({"do"});
    ASSERT_TRUE(f.singer->ChangeGlobalParameter(3, -0.3));
    // Emptied so that the load's single step is all the history holds, and so that one undo leads
    // back to exactly the state captured in the next two lines.
    f.undo.clearUndoHistory();
    const std::string otherSong = f.SongBytes();
    const std::vector<double> otherCurve = *f.singer->GetEditedFrameArray(7);
    f.hooks.clear();

    ASSERT_TRUE(f.singer->LoadProject(state, f.singer->GetVoiceInformation(), false, false, true))
        << f.log.Problems().front();
    EXPECT_EQ(f.History(), (Strings{"Load Project"}));
    EXPECT_EQ(f.hooks, (Strings{"begin", "end"}));
    EXPECT_EQ(f.singer->GetScore().GetNoteTrack().GetNumEvents(), 3);
    // Global parameter 3 is GlobalAlpha. Both views are checked, since the stored tree and the
    // value read by index must agree after a load.
    EXPECT_EQ(static_cast<double>(f.singer->GetGlobalParameters()["GlobalAlpha"]), 0.4);
    EXPECT_EQ(f.singer->GetGlobalParameter(3), 0.4);
    ASSERT_GT(f.singer->GetEditedFrameArray(7)->size(), 405u);
    EXPECT_EQ((*f.singer->GetEditedFrameArray(7))[405], 2.0);
    EXPECT_EQ((*f.singer->GetEditedFrameArray(7))[399], kUneditedValue);

    // One undo has to restore the notes, the global value and the curve together. If a part had
    // been changed outside the transaction, it would still hold the loaded project's value here.
    ASSERT_TRUE(f.undo.undo());
    EXPECT_EQ(f.SongBytes(), otherSong);
    EXPECT_EQ(f.singer->GetGlobalParameter(3), -0.3);
    EXPECT_EQ(*f.singer->GetEditedFrameArray(7), otherCurve);
    ASSERT_TRUE(f.undo.redo());
    EXPECT_EQ(f.singer->GetScore().GetNoteTrack().GetNumEvents(), 3);
    (void)savedSong;
}

TEST_F(SingerTest, StoredTimingFollowsTheKeptTempoOrTheNotes)
{
    struct Case
    {
        bool skipTempo, skipBeatAndKey;
        // Stored times belong to positions in the song. Going from the stored tempo of 120 to a
        // kept tempo of 60 doubles the seconds, hence 2.0. Skipping just the beat and key marks
        // still loads the stored tempo, so the times stay as they were.
        double factor; // the loaded value over the stored one
    };
    for (const Case& c : {Case{false, false, 1.0}, Case{true, false, 2.0}, Case{false, true, 1.0}})
    {
        SingerFixture f;
        ASSERT_TRUE(f.ok);
        f.AddNotes({"ら", "ら"});
        std::vector<double> sent;
        f.singer->GetElapsedTimeParameter(sent, false);
        // Each phoneme has five entries and the closing silence takes the last five. Two notes of
        // two phonemes between two silences give 30 entries, so size() - 6 is 24, the end of the
        // block 20 to 24 that belongs to the second vowel.
        const size_t last = sent.size() - 6; // the last state of the second note's vowel
        // The small offset makes the edited time differ from the generated one, so the check on
        // the loaded value can't pass with a time that was merely generated again.
        const double stored = sent[last] + 0.02;
        ASSERT_TRUE(f.singer->ChangeElapsedTimeParameter({stored}, static_cast<int>(last)));
        juce::ValueTree state("Root");
        f.singer->WriteStateTree(state, false);

        SingerFixture g;
        ASSERT_TRUE(g.ok);
        // The kept tempo is half the stored one.
        ASSERT_TRUE(g.singer->GetScore().GetTempoTrack().AddEvent(CreateTempoTree(0, 60.0), nullptr));
        ASSERT_TRUE(g.singer->LoadProject(state, g.singer->GetVoiceInformation(), c.skipTempo, c.skipBeatAndKey, true));
        std::vector<double> loaded;
        g.singer->GetElapsedTimeParameter(loaded, false);
        ASSERT_EQ(loaded.size(), sent.size());
        EXPECT_NEAR(loaded[last], stored * c.factor, 1e-3) << c.skipTempo << c.skipBeatAndKey;
        EXPECT_EQ(loaded[last - 1], sent[last - 1]) << "unedited entries stay generated";
    }
}

TEST_F(SingerTest, SpecialSymbolTextsBecomeNoteFlags)
{
    struct Case
    {
        const char* name;
        std::vector<juce::String> texts;
        const char* lyric;
        const char* expected;
        bool flagged;
    };
    // An empty text occurs in every string, so it needs its own case to show that it neither flags
    // nor changes a note. In "bad" both letters of "ab" occur but never as that sequence, so the
    // lyric stays. In "abc" the text "a" matches first and leaves "bc"; "b" is then no longer
    // looked for.
    const std::vector<Case> cases = {
        {"one character at the end", {"h"}, "rah", "ra", true},
        {"an empty text never matches", {""}, "ra", "ra", false},
        {"only the whole text goes", {"ab"}, "bad", "bad", false},
        {"the whole text goes where it occurs", {"ab"}, "xaby", "xy", true},
        {"the second text is not examined after the first matched", {"a", "b"}, "abc", "bc", true},
    };
    for (const Case& c : cases)
    {
        // The symbol texts are part of the voice record, so each case needs a fixture of its own
        // with a freshly loaded voice.
        SingerFixture f(true,
                        [&](juce::ValueTree& record)
                        {
                            juce::ValueTree symbols("SpecialSymbol");
                            juce::Array<juce::var> texts;
                            for (const juce::String& text : c.texts)
                                texts.add(text);
                            symbols.setProperty("SpecialSymbolBreathy", texts, nullptr);
                            record.appendChild(symbols, nullptr);
                        });
        ASSERT_TRUE(f.ok);
        f.AddNotes({c.lyric});
        f.singer->ConvertSpecialSymbolsInLyrics(nullptr);
        const juce::ValueTree note = f.singer->GetScore().GetNoteTrack().GetEvent(0);
        EXPECT_EQ(note["Lyric"].toString(), c.expected) << c.name;
        // A note without a match must not get the property at all, so its presence is tested and
        // not its value.
        EXPECT_EQ(note.hasProperty("SpecialSymbolBreathy"), c.flagged) << c.name;
    }
}

// ---- Freeze ----

bool Frozen(SingerFixture& f)
{
    // The render state is 1 while rendering, 2 once frozen and 0 when there is no freeze. Waiting
    // for it to leave 1 also ends the wait when a render is dropped, and the second check then
    // tells the two endings apart.
    return f.thread->PumpUntil([&] { return f.singer->GetRenderState() != 1; }, 20000) &&
           f.singer->GetRenderState() == 2;
}

// Rebuilds a track from its stored tree in a fixed order: global values and song, then the voice,
// then the parameters, and the freeze last, when everything it was rendered from is in place. It
// gives up if the voice doesn't load. RestoreFreeze may change the state it is given, since it
// removes the SnapShot of a freeze it can't find.
bool RestoreTrack(SingerFixture& f, juce::ValueTree& state)
{
    f.singer->SetGlobalParametersFromTree(state.getChildWithName("GlobalParameters"));
    f.singer->SetSongFromTree(state);
    // Copied so that the digest added below doesn't end up in the stored state, which the caller
    // uses again.
    juce::ValueTree voice = state.getChildWithName("VoiceInformation").createCopy();
    // The stored record carries no digest; the reader takes it from the installed voice's record.
    voice.setProperty("VoiceHash", f.record["VoiceHash"], nullptr);
    if (!f.LoadVoice(voice))
        return false;
    f.singer->SetParametersFromTree(state.getChildWithName("Parameter"));
    return f.singer->RestoreFreeze(state);
}

TEST_F(SingerTest, AFrozenTrackPlaysItsFileAndIsFoundAgainByItsDigest)
{
    // Declared outside the fixtures, so the folders outlive all three and the file left by the
    // first can be found by the second.
    ScopedTrackFolders folders;
    juce::ValueTree state("Root");
    juce::File frozenFile;
    {
        SingerFixture f(true, {}, &folders);
        ASSERT_TRUE(f.ok);
        f.AddNotes({"ら", "ら"});
        ASSERT_TRUE(f.singer->StartFreeze());
        EXPECT_EQ(f.singer->GetRenderState(), 1);
        // Asking again during the render succeeds without starting another one, which the single
        // RenderToFile call below confirms.
        ASSERT_TRUE(f.singer->StartFreeze());
        ASSERT_TRUE(Frozen(f));
        EXPECT_EQ(f.Calls("RenderToFile"), 1);
        EXPECT_EQ(f.singer->GetFreezeSampleRate(), 48000.0);
        std::vector<double> block;
        // 480 samples at 48000 per second are 10 ms. The first one must be the constant the
        // recording engine writes, which shows that the block comes from the rendered file.
        ASSERT_TRUE(f.singer->GetSamples(0, 480, 48000.0, false, block));
        ASSERT_EQ(block.size(), 480u);
        EXPECT_EQ(block.front(), RecordingSingerEngine::kSample);
        EXPECT_FALSE(f.singer->IsChangedSinceFreeze());
        // The state is written while the song still matches its render. The note is moved only
        // afterwards, so the stored state goes on describing the frozen version.
        f.singer->WriteStateTree(state, true);
        EXPECT_EQ(state.getChildWithName("SignerConfig")["SnapShot"].toString(), f.singer->GetFreezeHash());
        frozenFile = f.singer->GetFreezeFile();
        juce::ValueTree moved = f.singer->GetScore().GetNoteTrack().GetEvent(1).createCopy();
        // The second note started at 5760 and now starts at 6720. Its lyric and length are the
        // same, so a change of position alone must count as a change since the freeze.
        moved.setProperty("Clock", 3840 + 1920 + 960, nullptr);
        ASSERT_TRUE(f.singer->ChangeNotes({1}, {moved}));
        EXPECT_TRUE(f.singer->IsChangedSinceFreeze());
    }
    // The destroyed track kept its file under "[SAVED]".
    const juce::File saved = frozenFile.getSiblingFile("[SAVED]" + frozenFile.getFileName());
    ASSERT_TRUE(saved.existsAsFile());
    {
        SingerFixture g(false, {}, &folders);
        ASSERT_TRUE(RestoreTrack(g, state));
        EXPECT_EQ(g.singer->GetRenderState(), 2);
        // Restoring must reuse the existing file. A render call here would mean that the track had
        // been frozen anew and not recognised.
        EXPECT_EQ(g.Calls("RenderToFile"), 0);
        EXPECT_FALSE(g.singer->IsChangedSinceFreeze());
        // A file found by its digest is not this track's to delete.
        g.singer->ReleaseFreeze();
        EXPECT_EQ(g.singer->GetRenderState(), 0);
        EXPECT_TRUE(saved.existsAsFile());
    }
    ASSERT_TRUE(saved.deleteFile());
    SingerFixture h(false, {}, &folders);
    // With the file gone nothing matches the digest. RestoreTrack would also return false for a
    // voice that didn't load, so the removed SnapShot is the check that shows RestoreFreeze was
    // reached and cleared the stale entry.
    EXPECT_FALSE(RestoreTrack(h, state));
    EXPECT_EQ(h.singer->GetRenderState(), 0);
    EXPECT_FALSE(state.getChildWithName("SignerConfig").hasProperty("SnapShot"));
}

TEST_F(SingerTest, ReleaseDeletesTheFileThisTrackRendered)
{
    SingerFixture f;
    ASSERT_TRUE(f.ok);
    f.AddNotes({"ら"});
    ASSERT_TRUE(f.singer->StartFreeze());
    ASSERT_TRUE(Frozen(f));
    const juce::File file = f.singer->GetFreezeFile();
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_EQ(file.getParentDirectory(), f.folders->freeze);
    // This track rendered the file itself, so releasing deletes it and clears the hash, unlike a
    // file that was found by its digest.
    f.singer->ReleaseFreeze();
    EXPECT_FALSE(file.existsAsFile());
    EXPECT_TRUE(f.singer->GetFreezeHash().isEmpty());
    // A render cut short by a score change is dropped. Long enough that the change always comes
    // before the render ends, however loaded the machine.
    f.engine->secondsPerPhoneme = 2.0;
    ASSERT_TRUE(f.singer->StartFreeze());
    f.singer->SetScoreToHVSinger();
    // Waits on the state directly and not through Frozen(), because the expected ending here is 0
    // and not 2.
    ASSERT_TRUE(f.thread->PumpUntil([&] { return f.singer->GetRenderState() != 1; }, 20000));
    EXPECT_EQ(f.singer->GetRenderState(), 0);
}

TEST_F(SingerTest, AFreezeReleasedWhileRenderingDoesNotEndTheNextOne)
{
    SingerFixture f;
    ASSERT_TRUE(f.ok);
    // Long phonemes keep the first render busy, so it is released while it is still running and
    // its late ending falls into the second freeze.
    f.engine->secondsPerPhoneme = 1.0;
    f.AddNotes({"ら", "ら"});
    ASSERT_TRUE(f.singer->StartFreeze());
    f.singer->ReleaseFreeze();
    ASSERT_TRUE(f.singer->StartFreeze());
    // An export asked for during the freeze's render waits for another time.
    EXPECT_TRUE(f.singer->ExportToFile(f.folders->root.getChildFile("export.wav")));
    // The request was answered with true although no export was started, so callers can't take the
    // return value as proof of one.
    EXPECT_FALSE(f.singer->IsExporting());
    ASSERT_TRUE(Frozen(f));
    // The released render still counts as a call. The first one's completion must neither mark the
    // second as finished nor drop it.
    EXPECT_EQ(f.Calls("RenderToFile"), 2);
}

TEST_F(SingerTest, OnlyARenderNamedAsRendersAreInTheFreezeFolderItselfIsOpened)
{
    SingerFixture f;
    ASSERT_TRUE(f.ok);
    f.AddNotes({"ら", "ら"});
    ASSERT_TRUE(f.singer->StartFreeze());
    ASSERT_TRUE(Frozen(f));
    juce::ValueTree state("Root");
    f.singer->WriteStateTree(state, true);
    const juce::File render = f.singer->GetFreezeFile();
    const juce::File sub = f.folders->freeze.getChildFile("sub");
    ASSERT_TRUE(sub.createDirectory());
    // The same bytes under other names, or one folder down, are never opened.
    for (const juce::File& copy :
         {f.folders->freeze.getChildFile("song.wav"),
          f.folders->freeze.getChildFile(render.getFileName().toUpperCase()), sub.getChildFile(render.getFileName())})
        ASSERT_TRUE(render.copyFileTo(copy));
    // Releasing deletes the original, because this track rendered it. Just the three copies are
    // left, so a restore that succeeded now would have opened one of them.
    f.singer->ReleaseFreeze();
    ASSERT_FALSE(render.exists());
    // Each attempt gets its own copy, because a failed restore removes the SnapShot from the tree
    // and a second try would then have nothing to look for.
    juce::ValueTree restored = state.createCopy();
    EXPECT_FALSE(f.singer->RestoreFreeze(restored));
    EXPECT_EQ(f.singer->GetRenderState(), 0);
    // Under its own kind of name it is found again.
    ASSERT_TRUE(sub.getChildFile(render.getFileName()).moveFileTo(render));
    restored = state.createCopy();
    EXPECT_TRUE(f.singer->RestoreFreeze(restored));
    EXPECT_EQ(f.singer->GetRenderState(), 2);
}

TEST_F(SingerTest, FreezeFilesAreHashedOncePerProcess)
{
    SingerFixture f;
    ASSERT_TRUE(f.ok);
    // Named as renders are: only such files are candidates.
    const auto name = [](int i) { return juce::String::toHexString(i).paddedLeft('0', 32) + ".wav"; };
    // The index becomes 32 hex digits: name(49) is thirty zeros followed by 31.wav. All fifty
    // files have different contents.
    for (int i = 0; i < 50; ++i)
        f.folders->freeze.getChildFile(name(i)).replaceWithText("bytes " + juce::String(i));
    juce::ValueTree state("Root");
    f.singer->WriteStateTree(state, false);
    // No file has this digest, so the search can't stop early and has to go through all fifty
    // candidates.
    state.getChildWithName("SignerConfig").setProperty("SnapShot", "0123456789abcdef0123456789abcdef", nullptr);
    // The counter belongs to the process and not to this test, so only differences from this
    // starting value mean anything.
    const std::uint64_t before = FreezeDigestCache::HashedCount();
    juce::ValueTree first = state.createCopy();
    EXPECT_FALSE(f.singer->RestoreFreeze(first));
    EXPECT_EQ(FreezeDigestCache::HashedCount() - before, 50u);
    juce::ValueTree second = state.createCopy();
    // The second search comes in through LoadProject, which shows that both ways of restoring use
    // the same cached digests.
    f.singer->LoadProject(second, f.singer->GetVoiceInformation(), false, false, true);
    EXPECT_EQ(FreezeDigestCache::HashedCount() - before, 50u);
    // A changed file is hashed again.
    f.folders->freeze.getChildFile(name(7)).replaceWithText("other bytes, longer");
    juce::ValueTree third = state.createCopy();
    f.singer->RestoreFreeze(third);
    EXPECT_EQ(FreezeDigestCache::HashedCount() - before, 51u);
}

TEST_F(SingerTest, AnAudioThreadPullsWhileAFreezeCompletesAndIsReleased)
{
    SingerFixture f;
    ASSERT_TRUE(f.ok);
    f.AddNotes({"ら", "ら"});
    std::atomic<bool> stop{false};
    std::atomic<int> pulls{0};
    // Stands in for the host's audio callback and reads blocks while the main thread completes and
    // releases freezes. What the blocks hold isn't checked, since that depends on where each pull
    // falls. The test is that the two threads can work on one singer at the same time.
    std::thread audio(
        [&]
        {
            std::vector<double> block;
            while (!stop)
            {
                f.singer->GetSamples(0, 480, 48000.0, false, block);
                ++pulls;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    for (int round = 0; round < 3; ++round)
    {
        ASSERT_TRUE(f.singer->StartFreeze());
        ASSERT_TRUE(Frozen(f));
        // The short pump leaves time for pulls from the finished file, so the release happens
        // while the audio thread is reading and not before it has started.
        f.thread->PumpFor(5);
        f.singer->ReleaseFreeze();
    }
    // The flag has to be set before the join, since the thread's loop has no other way to end.
    stop = true;
    audio.join();
    EXPECT_GT(pulls.load(), 0);
}

// ---- MIDI ----

juce::MidiMessage Meta(double tick, std::initializer_list<juce::uint8> bytes)
{
    // The bytes go in as they are, so a test can also build malformed events. Adding the message
    // to a sequence with a time of 0 keeps the tick given here, because JUCE adds the two times
    // together.
    const std::vector<juce::uint8> data(bytes);
    return juce::MidiMessage(data.data(), static_cast<int>(data.size()), tick);
}

struct NoteSeen
{
    int clock, duration, number;
    bool operator==(const NoteSeen&) const = default;
};

// Reads the notes back in track order with the document's own numbers, which lie 12 below the MIDI
// ones: MIDI 60 appears as 48.
std::vector<NoteSeen> NotesOf(Singer& singer)
{
    std::vector<NoteSeen> out;
    const NoteTrack& track = singer.GetScore().GetNoteTrack();
    for (int i = 0; i < track.GetNumEvents(); ++i)
    {
        const juce::ValueTree note = track.GetEvent(i);
        out.push_back({note["Clock"], note["Duration"], GetNoteNumber(note)});
    }
    return out;
}

// GoogleTest finds this overload through the type's namespace and prints readable notes when a
// comparison fails, where it would otherwise dump raw bytes.
void PrintTo(const NoteSeen& n, std::ostream* os)
{
    *os << "{" << n.clock << ", " << n.duration << ", " << n.number << "}";
}

TEST_F(SingerTest, AMidiTrackImportsOnTheGrid)
{
    SingerFixture f;
    ASSERT_TRUE(f.ok);
    f.AddNotes({"ら"});
    juce::MidiMessageSequence notes, tempo, signatures;
    const auto on = [&](double tick, int number, int velocity = 100)
    { notes.addEvent(juce::MidiMessage::noteOn(1, number, static_cast<juce::uint8>(velocity)), tick); };
    const auto off = [&](double tick, int number) { notes.addEvent(juce::MidiMessage::noteOff(1, number), tick); };
    on(1440, 60), off(1920, 60);
    on(1920, 62), on(2400, 62, 0);                            // a note-on of velocity 0 ends the note
    on(2400, 64), on(2640, 65), off(2880, 64), off(3120, 65); // overlapping: only the later one
    on(3361, 67), off(3840, 67);                              // tick 3361 is clock 6722, 6720 on the raster
    on(3840, 15), off(4320, 15);                              // below the range
    on(4320, 116), off(4800, 116);                            // above it
    on(4800, 16), off(5280, 16);
    on(5280, 115), off(5760, 115);
    on(5760, 69), off(6240, 69);
    on(6250, 71), off(6260, 71); // snaps to nothing 20 clocks after 69: merges into it
    on(6290, 72), off(6295, 72); // 60 clocks after 71: lasts one grid
    // Links each note-on to its note-off. This has to follow the last addEvent, since the links
    // are what give a note its end.
    notes.updateMatchedPairs();
    // 600000 microseconds per quarter note make 60000000 / 600000 = 100 beats per minute, the
    // tempo checked below.
    tempo.addEvent(juce::MidiMessage::tempoMetaEvent(600000), 0);
    signatures.addEvent(juce::MidiMessage::timeSignatureMetaEvent(3, 4), 0);

    ASSERT_TRUE(f.singer->LoadFromMIDI(&notes, tempo, signatures, 480, 40, false, false, true, {}, true))
        << f.singer->GetLastError();
    EXPECT_EQ(f.History().back(), "Load MIDI");
    // At 480 ticks per quarter one tick is two clocks, so tick 1440 becomes 2880. Note 69 runs
    // from 11520 to 12480. Note 71, at clocks 12500 to 12520, rounds to 12520 at both ends on the
    // 40-clock raster and stretches 69 to a length of 1000. Note 72, at 12580 to 12590, rounds to
    // 12600 twice and gets the one-raster minimum of 40.
    const std::vector<NoteSeen> expected = {{2880, 960, 48}, {3840, 960, 50},   {5280, 960, 53},   {6720, 960, 55},
                                            {9600, 960, 4},  {10560, 960, 103}, {11520, 1000, 57}, {12600, 40, 60}};
    EXPECT_EQ(NotesOf(*f.singer), expected);
    const juce::ValueTree first = f.singer->GetScore().GetNoteTrack().GetEvent(0);
    EXPECT_EQ(first["Lyric"].toString().toStdString(), GetSolfegeLyric(48, true, f.singer->GetAnalyzerLanguage()));
    EXPECT_TRUE(static_cast<bool>(first["DoReMi"]));
    double bpm = 0.0;
    f.singer->GetScore().GetTempoTrack().GetTempo(0, bpm);
    EXPECT_EQ(bpm, 100.0);
    // The imported tempo at clock 0 takes the place of the default one and doesn't stand beside
    // it.
    EXPECT_EQ(f.singer->GetScore().GetTempoTrack().GetNumEvents(), 1);
    int beats = 0, beatType = 0;
    f.singer->GetScore().GetTimeSignatureTrack().GetTimeSignature(0, beats, beatType);
    EXPECT_EQ(beats, 3);
    EXPECT_EQ(beatType, 4);

    // Written at 960 ticks per quarter and read again: the same song.
    juce::MidiMessageSequence written;
    ASSERT_TRUE(f.singer->SaveToMIDI(written));
    written.updateMatchedPairs();
    SingerFixture g;
    ASSERT_TRUE(g.ok);
    // At 960 ticks per quarter a tick equals a clock, so nothing moves on the raster. One sequence
    // serves as notes, tempo and signatures, and each reader must pick out its own events. This
    // time solfege is off and the given lyric is used.
    ASSERT_TRUE(g.singer->LoadFromMIDI(&written, written, written, 960, 40, false, false, false, "la", true));
    EXPECT_EQ(NotesOf(*g.singer), expected);
    EXPECT_EQ(g.singer->GetScore().GetNoteTrack().GetEvent(0)["Lyric"].toString(), "la");
    g.singer->GetScore().GetTempoTrack().GetTempo(0, bpm);
    EXPECT_EQ(bpm, 100.0);
    g.singer->GetScore().GetTimeSignatureTrack().GetTimeSignature(0, beats, beatType);
    EXPECT_EQ(beats, 3);
    EXPECT_EQ(beatType, 4);

    // Undo brings back the note that was there.
    ASSERT_TRUE(f.undo.undo());
    EXPECT_EQ(NotesOf(*f.singer), (std::vector<NoteSeen>{{3840, 960, 48}}));
}

TEST_F(SingerTest, DamagedMidiEventsAreSkippedAndTheRestImports)
{
    SingerFixture f;
    ASSERT_TRUE(f.ok);
    juce::MidiMessageSequence notes, tempo, signatures;
    notes.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 1920);
    notes.addEvent(juce::MidiMessage::noteOff(1, 60), 2400);
    // At two clocks per tick this would be clock 6000000000, more than a 32-bit int can hold. The
    // note must be dropped, not wrapped round to some other position.
    notes.addEvent(juce::MidiMessage::noteOn(1, 62, static_cast<juce::uint8>(100)), 3.0e9); // past the clocks
    notes.addEvent(juce::MidiMessage::noteOff(1, 62), 3.0e9 + 480);
    tempo.addEvent(Meta(0, {0xFF, 0x51, 0x01, 0x07}), 0);               // one data byte
    // 0xFFFFFF is 16777215 microseconds per quarter, the slowest tempo three bytes can express.
    // This event is well formed but out of range, so it is clamped to 20 and kept at clock 1920,
    // unlike the truncated one, which is skipped.
    tempo.addEvent(Meta(960, {0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF}), 0); // about 3.6 bpm
    signatures.addEvent(Meta(0, {0xFF, 0x58, 0x04, 0, 2, 24, 8}), 0);   // no beats
    signatures.addEvent(Meta(0, {0xFF, 0x58, 0x04, 3, 31, 24, 8}), 0);  // 2 to the 31st
    ASSERT_TRUE(f.singer->LoadFromMIDI(&notes, tempo, signatures, 480, 40, false, false, false, {}, true));
    EXPECT_EQ(NotesOf(*f.singer), (std::vector<NoteSeen>{{3840, 960, 48}}));
    double bpm = 0.0;
    f.singer->GetScore().GetTempoTrack().GetTempo(0, bpm);
    // The only tempo event at clock 0 was the truncated one, so the default of 120 remains.
    EXPECT_EQ(bpm, 120.0);
    f.singer->GetScore().GetTempoTrack().GetTempo(1920, bpm);
    EXPECT_EQ(bpm, 20.0);
    int beats = 0, beatType = 0;
    f.singer->GetScore().GetTimeSignatureTrack().GetTimeSignature(0, beats, beatType);
    EXPECT_EQ(beats, 4);
    const Strings problems = f.log.Problems();
    EXPECT_NE(std::find(problems.begin(), problems.end(),
                        "The tempo at clock 1920 lies outside 20-400 beats per minute and was clamped."),
              problems.end());
    EXPECT_EQ(std::count_if(problems.begin(), problems.end(),
                            [](const std::string& p)
                            { return p.find("time signature at clock 0") != std::string::npos; }),
              2);
}

TEST_F(SingerTest, MidiLoadsAreRefusedWithTheirTexts)
{
    juce::MidiMessageSequence empty, notes;
    // One note-on is enough for the track to count as data, so the refusals further down are due
    // to the missing voice and not to an empty track.
    notes.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 1920);
    {
        SingerFixture f;
        EXPECT_FALSE(f.singer->LoadFromMIDI(nullptr, empty, empty, 480, 40, false, false, false, {}, true));
        EXPECT_FALSE(f.singer->LoadFromMIDI(&empty, empty, empty, 480, 40, false, false, false, {}, true));
        EXPECT_EQ(f.log.Problems(), (Strings{"midi_track is no data.", "midi_track is no data."}));
        // A track without data is only logged. A missing voice, in contrast, sets the last error,
        // and its exact text is checked because the MIDI and MusicXML messages differ by a full
        // stop.
        EXPECT_TRUE(f.singer->GetLastError().isEmpty());
    }
    SingerFixture bare(false);
    EXPECT_FALSE(bare.singer->LoadFromMIDI(&notes, empty, empty, 480, 40, false, false, false, {}, true));
    EXPECT_EQ(bare.singer->GetLastError(), "Analyzer or voice is not valid");
    EXPECT_FALSE(bare.singer->LoadFromMusicXML(SakuraFile(), false, false, false, {}, true));
    EXPECT_EQ(bare.singer->GetLastError(), "Analyzer or voice is not valid.");
    EXPECT_TRUE(bare.hooks.empty());
}

TEST_F(SingerTest, MidiWithBothSkipsKeepsTheMarksButResetsDynamics)
{
    SingerFixture f;
    ASSERT_TRUE(f.ok);
    Score& score = f.singer->GetScore();
    // Each of these marks sits at 3840, next to the default mark at the start. A count of 2
    // therefore means the track was kept and a count of 1 that it was reset.
    ASSERT_TRUE(score.GetTempoTrack().AddEvent(CreateTempoTree(3840, 90.0), nullptr));
    ASSERT_TRUE(score.GetKeyTrack().AddEvent(CreateKeyTree(3840, 0, 2), nullptr));
    ASSERT_TRUE(score.GetDynamicsTrack().AddEvent(CreateDynamicsTree(3840, 7), nullptr));
    juce::MidiMessageSequence notes, tempo, signatures;
    notes.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 1920);
    notes.addEvent(juce::MidiMessage::noteOff(1, 60), 2400);
    tempo.addEvent(juce::MidiMessage::tempoMetaEvent(500000), 0);
    f.hooks.clear();
    int shared = 0;
    f.singer->onSharedEditBegin = [&](HVSingerWrapper&) { ++shared; };
    ASSERT_TRUE(f.singer->LoadFromMIDI(&notes, tempo, signatures, 480, 40, true, true, false, {}, true));
    // The shared edit is announced once for the load, although the tempo and key marks are kept.
    EXPECT_EQ(shared, 1);
    EXPECT_EQ(score.GetTempoTrack().GetNumEvents(), 2);
    EXPECT_EQ(score.GetKeyTrack().GetNumEvents(), 2);
    EXPECT_EQ(score.GetDynamicsTrack().GetNumEvents(), 1);
    // The same load without the skips is the counterpart: now the marks at 3840 must go and a
    // single one remain in each track.
    ASSERT_TRUE(f.singer->LoadFromMIDI(&notes, tempo, signatures, 480, 40, false, false, false, {}, true));
    EXPECT_EQ(score.GetKeyTrack().GetNumEvents(), 1);
    EXPECT_EQ(score.GetTempoTrack().GetNumEvents(), 1);
}

TEST_F(SingerTest, MidiExportClampsWhatThreeBytesAndSevenBitsCannotHold)
{
    SingerFixture f;
    ASSERT_TRUE(f.ok);
    Score& score = f.singer->GetScore();
    // Two beats per minute would need 30000000 microseconds per quarter, more than the 16777215
    // that fit into three bytes. The mark is added directly to the track, which takes a tempo that
    // a MIDI import would have clamped.
    ASSERT_TRUE(score.GetTempoTrack().AddEvent(CreateTempoTree(3840, 2.0), nullptr));
    ASSERT_TRUE(
        score.GetNoteTrack().AddEvent(CreateNoteTree(3840, 960, "ら", 116, 0, 0, false, false, false, false), nullptr));
    juce::MidiMessageSequence written;
    ASSERT_TRUE(f.singer->SaveToMIDI(written));
    std::vector<int> micros, numbers;
    for (const auto* holder : written)
    {
        const juce::MidiMessage& m = holder->message;
        // A tempo event stores its microseconds in three bytes, highest first. The first value
        // found below, 500000, is the default tempo of 120 at clock 0.
        if (m.isTempoMetaEvent())
            micros.push_back((m.getMetaEventData()[0] << 16) | (m.getMetaEventData()[1] << 8) |
                             m.getMetaEventData()[2]);
        if (m.isNoteOn())
            numbers.push_back(m.getNoteNumber());
    }
    EXPECT_EQ(micros, (std::vector<int>{500000, 16777215}));
    // Document number 116 would be MIDI 128 after adding 12, one above the highest note seven bits
    // can hold.
    EXPECT_EQ(numbers, (std::vector<int>{127}));
}

// ---- MusicXML ----

juce::MemoryBlock Zip(const std::vector<std::pair<juce::String, juce::MemoryBlock>>& entries)
{
    juce::ZipFile::Builder builder;
    // The builder takes ownership of each stream, and the stream keeps its own copy of the bytes,
    // so neither depends on the caller once the entry is added.
    for (const auto& [name, bytes] : entries)
        builder.addEntry(new juce::MemoryInputStream(bytes, true), 9, name, juce::Time::getCurrentTime());
    juce::MemoryOutputStream out;
    builder.writeToStream(out, nullptr);
    return out.getMemoryBlock();
}

// Gives the UTF-8 bytes without the terminating null, which would otherwise end up inside the
// archive entry.
juce::MemoryBlock Bytes(const juce::String& text)
{
    return juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// The smallest container document that names a score. The path must equal the entry's name in the
// archive, folder included.
juce::MemoryBlock Container(const juce::String& path)
{
    return Bytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<container><rootfiles><rootfile full-path=\"" + path +
                 "\" media-type=\"application/vnd.recordare.musicxml+xml\"/></rootfiles></container>\n");
}

struct Imported
{
    int notes = 0;
    Strings lyrics;
    // No key signature has 99 fifths, so a key that was never read can't be mistaken for an
    // imported one.
    int fifths = 99;
};

Imported ImportedOf(Singer& singer)
{
    Imported out;
    const NoteTrack& track = singer.GetScore().GetNoteTrack();
    out.notes = track.GetNumEvents();
    for (int i = 0; i < out.notes; ++i)
        out.lyrics.push_back(track.GetEvent(i)["Lyric"].toString().toStdString());
    int clock = 0, mode = 0;
    const KeyTrack& keys = singer.GetScore().GetKeyTrack();
    // The last key mark is read, so a default mark standing before the imported one wouldn't hide
    // it.
    keys.GetKey(keys.GetNumEvents() - 1, clock, mode, out.fifths);
    return out;
}

TEST_F(SingerTest, CompressedMusicXmlImportsAsThePlainFileDoes)
{
    SingerFixture f;
    ASSERT_TRUE(f.ok);
    ASSERT_TRUE(f.singer->LoadFromMusicXML(SakuraFile(), false, false, false, {}, true)) << f.singer->GetLastError();
    EXPECT_EQ(f.History(), (Strings{"Load MusicXML"}));
    const Imported plain = ImportedOf(*f.singer);
    EXPECT_EQ(plain.notes, 45);
    EXPECT_EQ(plain.fifths, -1);

    juce::MemoryBlock score;
    SakuraFile().loadFileAsData(score);
    // The score lies once at the top of the archive and once in a folder. The reader must
    // therefore follow the path in the container and not look for a fixed name.
    const std::vector<std::pair<juce::String, juce::String>> layouts = {{"", "sakura.musicxml"},
                                                                        {"scores/", "scores/sakura.musicxml"}};
    for (const auto& [folder, path] : layouts)
    {
        SingerFixture g;
        ASSERT_TRUE(g.ok);
        // The extension says nothing about the format, so the archive has to be recognised by its
        // content.
        const juce::File mxl = g.folders->root.getChildFile("sakura.bin");
        ASSERT_TRUE(mxl.replaceWithData(
            Zip({{"META-INF/container.xml", Container(path)}, {folder + "sakura.musicxml", score}}).getData(),
            Zip({{"META-INF/container.xml", Container(path)}, {folder + "sakura.musicxml", score}}).getSize()));
        ASSERT_TRUE(g.singer->LoadFromMusicXML(mxl, false, false, false, {}, true)) << g.singer->GetLastError();
        EXPECT_EQ(g.History(), (Strings{"Load MusicXML"}));
        const Imported compressed = ImportedOf(*g.singer);
        EXPECT_EQ(compressed.notes, plain.notes) << path;
        EXPECT_EQ(compressed.lyrics, plain.lyrics) << path;
        EXPECT_EQ(compressed.fifths, plain.fifths) << path;
    }

    // SaveScoreToFile writes a file that imports back to the same notes.
    const juce::File written = f.folders->root.getChildFile("written.musicxml");
    // SaveScoreToFile reports success with 1, not with 0 as the score calls in BuildUnit do.
    ASSERT_EQ(f.singer->SaveScoreToFile(written), 1);
    SingerFixture h;
    ASSERT_TRUE(h.ok);
    ASSERT_TRUE(h.singer->LoadFromMusicXML(written, false, false, false, {}, true)) << h.singer->GetLastError();
    EXPECT_EQ(NotesOf(*h.singer), NotesOf(*f.singer));
    EXPECT_EQ(ImportedOf(*h.singer).lyrics, plain.lyrics);
}

TEST_F(SingerTest, BrokenMusicXmlFilesLeaveTheDocumentAndHistoryAlone)
{
    juce::MemoryBlock score;
    SakuraFile().loadFileAsData(score);
    const juce::MemoryBlock cut(score.getData(), score.getSize() / 2);
    // The score followed by blanks, one byte past the 64 MiB a compressed score may inflate to.
    juce::MemoryBlock huge(score);
    // The block is enlarged, filled with blanks and only then given the score at its start, since
    // filling later would wipe the score out. Blanks after the root element are legal XML, so the
    // size is all that can be wrong with this entry.
    huge.ensureSize((size_t{64} << 20) + 1, false);
    huge.fillWith(' ');
    huge.copyFrom(score.getData(), 0, score.getSize());
    const juce::String compressed = "The compressed MusicXML file could not be read: ";
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        bool archive;
        // The empty default only asks that some explanation follows the common prefix. The
        // oversized score also has to name its limit.
        const char* reason = "";
    };
    const std::vector<Case> cases = {
        {"an empty file", juce::MemoryBlock(), false},
        {"no container", Zip({{"sakura.musicxml", score}}), true},
        {"a missing entry", Zip({{"META-INF/container.xml", Container("other.musicxml")}, {"sakura.musicxml", score}}),
         true},
        {"a score cut short", Zip({{"META-INF/container.xml", Container("sakura.musicxml")}, {"sakura.musicxml", cut}}),
         true},
        {"a score over 64 MiB",
         Zip({{"META-INF/container.xml", Container("sakura.musicxml")}, {"sakura.musicxml", huge}}), true,
         "larger than 64 MiB"},
    };
    SingerFixture f;
    ASSERT_TRUE(f.ok);
    // A song is loaded first, so there are contents and an undo step that a broken file could
    // damage.
    ASSERT_TRUE(f.singer->LoadFromMusicXML(SakuraFile(), false, false, false, {}, true));
    const std::string song = f.SongBytes();
    const Strings history = f.History();
    for (const Case& c : cases)
    {
        const juce::File file = f.folders->root.getChildFile("broken.mxl");
        ASSERT_TRUE(file.replaceWithData(c.bytes.getData(), c.bytes.getSize()));
        // The log keeps growing from case to case, so the count is taken anew each time to show
        // that every broken file adds exactly one problem.
        const size_t problems = f.log.Problems().size();
        EXPECT_FALSE(f.singer->LoadFromMusicXML(file, false, false, false, {}, true)) << c.name;
        const juce::String error = f.singer->GetLastError();
        // Archives and plain files fail with different texts. An archive error is the common
        // prefix plus a reason, so its length is compared too, or a bare prefix would pass.
        if (c.archive)
            EXPECT_TRUE(error.startsWith(compressed) && error.length() > compressed.length() &&
                        error.contains(c.reason))
                << c.name << ": " << error;
        else
            EXPECT_EQ(error, "Failed to load score from MusicXML file: " + file.getFullPathName()) << c.name;
        EXPECT_EQ(f.log.Problems().size(), problems + 1) << c.name;
        EXPECT_EQ(f.SongBytes(), song) << c.name;
        EXPECT_EQ(f.History(), history) << c.name;
    }
}

TEST_F(SingerTest, MusicXmlLyricsFollowTheirNeighbours)
{
    const juce::String xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="3.1"><part-list><score-part id="P1"><part-name>V</part-name></score-part></part-list>
<part id="P1"><measure number="1"><attributes><divisions>1</divisions><key><fifths>0</fifths></key>
<time><beats>4</beats><beat-type>4</beat-type></time></attributes>
<note><rest/><duration>4</duration></note></measure>
<measure number="2">
<note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration><lyric><text>ra</text></lyric></note>
<note><pitch><step>D</step><octave>4</octave></pitch><duration>1</duration></note>
<note><rest/><duration>1</duration></note>
<note><pitch><step>E</step><octave>4</octave></pitch><duration>1</duration></note>
</measure></part></score-partwise>
)";
    // The D follows the sung C directly and has no lyric, so it stays empty in both rounds. The E
    // has none either but comes after a rest, so it starts afresh: with a solfege syllable when no
    // lyric is given, or with "la" when one is.
    for (const juce::String& lyric : {juce::String(), juce::String("la")})
    {
        SingerFixture f;
        ASSERT_TRUE(f.ok);
        const juce::File file = f.folders->root.getChildFile("three.musicxml");
        ASSERT_TRUE(file.replaceWithText(xml));
        ASSERT_TRUE(f.singer->LoadFromMusicXML(file, false, false, false, lyric, true)) << f.singer->GetLastError();
        const NoteTrack& notes = f.singer->GetScore().GetNoteTrack();
        ASSERT_EQ(notes.GetNumEvents(), 3);
        EXPECT_EQ(notes.GetEvent(1)["Lyric"].toString(), "");
        const juce::String expected =
            lyric.isEmpty() ? juce::String(GetSolfegeLyric(40, true, f.singer->GetAnalyzerLanguage())) : lyric;
        EXPECT_EQ(notes.GetEvent(2)["Lyric"].toString(), expected);
        // The flag marks a lyric that was derived from the pitch. One supplied by the caller must
        // not carry it.
        EXPECT_EQ(notes.GetEvent(2).hasProperty("DoReMi"), lyric.isEmpty());
    }
}

TEST_F(SingerTest, NotesInTheFirstMeasureAreLoadedAsTheyAre)
{
    const juce::String xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="3.1"><part-list><score-part id="P1"><part-name>V</part-name></score-part></part-list>
<part id="P1"><measure number="1"><attributes><divisions>1</divisions></attributes>
<note><pitch><step>C</step><octave>4</octave></pitch><duration>4</duration><lyric><text>ra</text></lyric></note>
</measure><measure number="2">
<note><pitch><step>D</step><octave>4</octave></pitch><duration>4</duration><lyric><text>ra</text></lyric></note>
</measure></part></score-partwise>
)";
    SingerFixture f;
    ASSERT_TRUE(f.ok);
    const juce::File file = f.folders->root.getChildFile("first.musicxml");
    ASSERT_TRUE(file.replaceWithText(xml));
    ASSERT_TRUE(f.singer->LoadFromMusicXML(file, false, false, false, {}, true));
    // With one division per quarter, a duration of 4 is 3840 clocks. The C therefore starts at 0
    // and isn't moved behind an empty measure, and the D follows at 3840.
    EXPECT_EQ(NotesOf(*f.singer), (std::vector<NoteSeen>{{0, 3840, 48}, {3840, 3840, 50}}));
    // Searched in all log lines and not among the problems, because the message is logged at the
    // normal level and the load succeeds.
    const Strings lines = f.log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Normal : The first measure holds notes; they are loaded as they are and not sung."),
              lines.end());
}

// ---- Song units ----

void BuildUnit(hvsynthesisdata::HVSingerData& data, double tempo)
{
    // Fills the engine's own score type directly, without the document's checks, so a unit can
    // hold a tempo the document refuses. It has a one-measure rest and then four quarter notes, 60
    // to 63. A failed assertion leaves only this helper.
    hvsinger2::HVScore score;
    ASSERT_EQ(score.AddTempoMark(tempo), 0);
    ASSERT_EQ(score.AddBeatMark(4, 4), 0);
    ASSERT_EQ(score.AddRest(3840), 0);
    for (int k = 0; k < 4; ++k)
        ASSERT_EQ(score.AddNote(960, "ら", 60 + k, false, false, 0, 0, 0, false, 0), 0);
    ASSERT_EQ(data.SetScore(score), 0);
}

TEST_F(SingerTest, ASongUnitImportsWithDefaultsAndExportsBack)
{
    SingerFixture f;
    ASSERT_TRUE(f.ok);
    f.engine->secondsPerPhoneme = 1.0;
    hvsynthesisdata::HVSingerData unit;
    BuildUnit(unit, 120.0);
    // Ten phonemes of one second (silences around four notes of "r,a"), five entries each.
    std::vector<double> timing(50, kUneditedValue);
    // Entry 12 lies in the block 10 to 14 of the third phoneme, the vowel of the first note. It is
    // the only edited time, so its neighbours must come back unedited.
    timing[12] = 2.5;
    ASSERT_EQ(unit.SetParameter(1, timing), 0);
    std::vector<double> pitch(1200, kUneditedValue);
    // 1200 frames of 5 ms cover 6 s, and the curve is edited from 5 s on. That puts the edge
    // inside the song, where both of its sides can be checked.
    std::fill(pitch.begin() + 1000, pitch.end(), 5.5);
    ASSERT_EQ(unit.SetParameter(8, pitch), 0);
    unit.SetGlobalPitchTune(0.1);
    unit.SetGlobalAlpha(0.2);
    unit.SetGlobalHusky(0.3);
    ASSERT_TRUE(f.singer->LoadFromZQX(unit, false, false, true)) << f.singer->GetLastError();
    EXPECT_EQ(f.History(), (Strings{"Load ZQX File"}));
    const juce::ValueTree globals = f.singer->GetGlobalParameters();
    // The unit sets no vibrato values, so both must come out as 1.0, while the values that were
    // set arrive unchanged.
    EXPECT_EQ(static_cast<double>(globals["GlobalVibAmp"]), 1.0);
    EXPECT_EQ(static_cast<double>(globals["GlobalVibFrq"]), 1.0);
    EXPECT_EQ(static_cast<double>(globals["GlobalTune"]), 0.1);
    EXPECT_EQ(static_cast<double>(globals["GlobalHusky"]), 0.3);
    // Frame 1000 is 5 s, clock 9600 at 120 bpm: tick 960.
    const std::vector<double>& ticks = *f.singer->GetEditedFrameArray(8);
    // A tick is ten clocks here, so clock 9600 is tick 960. The entries on either side are checked
    // and the edge itself is left open, since rounding decides where it falls.
    ASSERT_GT(ticks.size(), 1000u);
    EXPECT_EQ(ticks[959], kUneditedValue);
    EXPECT_EQ(ticks[961], 5.5);
    std::vector<double> sent;
    f.singer->GetElapsedTimeParameter(sent, false);
    ASSERT_EQ(sent.size(), timing.size());
    EXPECT_EQ(sent[12], 2.5);

    hvsynthesisdata::HVSingerData out;
    ASSERT_TRUE(f.singer->SetSingerData(out));
    // The scores are compared by replaying both into recorders, which turns them into lists of
    // calls that can be filtered and compared as text.
    RecordingScore before, after;
    unit.GetScore().CopyTo(before);
    out.GetScore().CopyTo(after);
    // The document adds its default key and dynamics marks and a closing rest.
    const auto sung = [](const Strings& calls)
    {
        Strings out;
        for (const std::string& call : calls)
            if (call.rfind("Note", 0) == 0 || call.rfind("Tempo", 0) == 0 || call.rfind("Beat", 0) == 0)
                out.push_back(call);
        return out;
    };
    EXPECT_EQ(sung(after.calls), sung(before.calls));
    // One tempo, one beat and four notes. Without this count two empty lists would also be equal,
    // and the comparison above would prove nothing.
    EXPECT_EQ(sung(before.calls).size(), 6u);
    std::vector<double> curve, outTiming;
    out.GetParameter(8, curve);
    ASSERT_GT(curve.size(), 1100u);
    // The curve went from frames to ticks and back, and a tick at 120 beats per minute lasts about
    // 5.2 ms against 5 ms for a frame. The edge may therefore shift a little, so the checks keep
    // ten frames away from 1000.
    EXPECT_EQ(curve[990], kUneditedValue);
    EXPECT_EQ(curve[1010], 5.5);
    out.GetParameter(1, outTiming);
    ASSERT_EQ(outTiming.size(), timing.size());
    EXPECT_EQ(outTiming[12], 2.5);
    EXPECT_EQ(outTiming[11], kUneditedValue);
    EXPECT_EQ(out.GetGlobalAlpha(), 0.2);
    EXPECT_EQ(out.GetGlobalVibratoAmplitude(), 1.0);
    EXPECT_EQ(out.GetGlobalPitchTune(), 0.1);
}

TEST_F(SingerTest, ASongUnitTheDocumentRefusesChangesNothing)
{
    SingerFixture f;
    ASSERT_TRUE(f.ok);
    // A loaded song gives the refused import something it could have changed, both in the document
    // and in the history.
    ASSERT_TRUE(f.singer->LoadFromMusicXML(SakuraFile(), false, false, false, {}, true));
    const std::string song = f.SongBytes();
    hvsynthesisdata::HVSingerData unit;
    BuildUnit(unit, 1000.0); // no document tempo goes that fast
    EXPECT_FALSE(f.singer->LoadFromZQX(unit, false, false, true));
    EXPECT_EQ(f.singer->GetLastError(), "Failed to load musical score and parameters from ZQX file.");
    EXPECT_EQ(f.SongBytes(), song);
    EXPECT_EQ(f.History(), (Strings{"Load MusicXML"}));
}

// ---- Other tracks' notes ----

struct MapListener : AllTrackNotesMap::Listener
{
    void trackNotesChanged(juce::Uuid id) override { heard.push_back(id); }
    std::vector<juce::Uuid> heard;
};

TEST_F(SingerTest, SingersShareTheirNotesThroughOneMap)
{
    // A weak pointer lets the test look at the map without keeping it alive, which the last check
    // depends on. Each lock() below holds it only for the length of one statement.
    std::weak_ptr<AllTrackNotesMap> map;
    {
        SingerFixture a, b;
        ASSERT_TRUE(a.ok && b.ok);
        map = AllTrackNotesMap::getSharedInstance();
        MapListener listener;
        map.lock()->addListener(&listener);
        ASSERT_TRUE(a.singer->AddNote(CreateNoteTree(3840, 960, "ら", 48, 0, 0, false, false, false, false)));
        // The notification arrives by way of the message thread, so the test pumps until this
        // singer's id has been heard. Other ids may come first, which is why the list is searched.
        ASSERT_TRUE(a.thread->PumpUntil(
            [&] { return std::count(listener.heard.begin(), listener.heard.end(), a.singer->GetInstanceId()) > 0; },
            5000));
        const auto entries = map.lock()->GetAll();
        const juce::ValueTree published = entries.at(a.singer->GetInstanceId());
        EXPECT_EQ(published.getType().toString(), "OtherNotes");
        EXPECT_EQ(ChildTypes(published), (Strings{"Score", "Tempo"}));
        EXPECT_EQ(published.getChild(0).getNumChildren(), 1);
        // The id is copied now, because the singer it comes from is destroyed two lines further
        // on.
        const juce::Uuid id = a.singer->GetInstanceId();
        // As in the fixture's destructor, the history goes first, so that no recorded action
        // outlasts its singer.
        a.undo.clearUndoHistory();
        a.singer.reset();
        // Checked without pumping: by the time the destructor returns, the entry must be gone and
        // the listener told.
        EXPECT_EQ(map.lock()->GetAll().count(id), 0u);
        EXPECT_EQ(listener.heard.back(), id);
        // The listener is a local object and the second singer still uses the map, so it has to be
        // taken off before it goes out of scope.
        map.lock()->removeListener(&listener);
    }
    // Both fixtures are gone by now. With no singer left to hold the map it must have been freed,
    // so nothing is carried over into a later test.
    EXPECT_TRUE(map.expired());
}

} // namespace

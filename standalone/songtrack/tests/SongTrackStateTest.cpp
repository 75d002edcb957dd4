// A song track's "StateInformation" tree with the default voice as the build installs it: saved to the
// same bytes, applied once and at once (no audio device here), voices that are not installed, refused
// imports, one order of children, label files, and a Singer handed from one processor to the next.

#include "document/BinaryTreeReader.h"
#include "document/EventTrees.h"
#include "document/testing/TestMessageThread.h"
#include "document/testing/TreeBytes.h"
#include "document/testing/WrapperTestSupport.h"
#include "services/catalogue/VoiceCatalog.h"
#include "standalone/songtrack/SingerProcessor.h"

#include "standalone/testing/gui/SingerTrackStage.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{

// Tracks made here are given pointers to the members below, so each test declares the fixture
// before its tracks: locals are destroyed in reverse order, and the tracks go first. Members are
// built in the order they are declared, which puts the message thread and the folders in place
// before the catalog reads InstalledVoicesFolder().
struct DefaultVoiceSongTracks
{
    // Tracks from one fixture are all handed the same catalog, log, undo manager and tempo, time
    // signature and key tracks. Log lines of several tracks therefore end up in one list, which
    // matters where a test counts them.
    std::unique_ptr<SingerProcessor> Create(const juce::ValueTree& state = {})
    {
        return std::make_unique<SingerProcessor>(&catalog, nullptr, &log.pointer, nullptr, nullptr, &undo, &tempo,
                                                 &timeSignature, &key, state, nullptr, nullptr);
    }
    static bool Ready(SingerProcessor& p) { return processorReady(p); }
    bool WaitReady(SingerProcessor& p, int milliseconds = 60000)
    {
        // Pumps messages while it waits, because a track's state load is posted to the message
        // loop and would not run if the thread merely slept.
        return messages.PumpUntil([&p] { return Ready(p); }, milliseconds);
    }
    // A ready track singing `lyrics`, one quarter note each from the second measure.
    std::unique_ptr<SingerProcessor> Song(const std::vector<std::string>& lyrics)
    {
        auto p = Create();
        // EXPECT rather than ASSERT: a gtest ASSERT returns without a value, so it does not
        // compile in a function that returns one.
        EXPECT_TRUE(WaitReady(*p));
        // A quarter note is 960 clocks, so 3840 is four quarters in. Three lyrics start at 3840,
        // 4800 and 5760, each ending where the next begins.
        int clock = 3840;
        for (const std::string& lyric : lyrics)
        {
            p->GetSinger()->GetScore().GetNoteTrack().AddEvent(
                CreateNoteTree(clock, 960, lyric, 60, 0, 0, false, false, false, false), nullptr);
            clock += 960;
        }
        // Called once, after the last note, so that it covers the whole score.
        EXPECT_TRUE(p->GetSinger()->SetScoreToHVSinger());
        return p;
    }
    static std::string Save(SingerProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation(block);
        // The size is passed along because binary state may contain zero bytes, where a plain C
        // string would stop. Comparing two saves then compares every byte.
        return std::string(static_cast<const char*>(block.getData()), block.getSize());
    }
    static juce::ValueTree Read(const std::string& bytes) { return readBinaryTree(bytes.data(), bytes.size()); }
    static std::string SongBytes(SingerProcessor& p)
    {
        // Written to a scratch tree from which only "Song" is taken, so a comparison of two
        // results ignores the voice and the other children.
        juce::ValueTree written("StateInformation");
        p.GetSinger()->WriteStateTree(written, false);
        return TreeBytes(written.getChildWithName("Song"));
    }

    TestMessageThread messages;
    DefaultVoiceFolders folders;
    BreadcrumbLog log;
    VoiceCatalog catalog{InstalledVoicesFolder()};
    juce::UndoManager undo;
    TempoTrack tempo;
    TimeSignatureTrack timeSignature;
    KeyTrack key;
};

// Counts lines that match exactly; a line that merely contains the text does not count.
int Count(const std::vector<std::string>& lines, const std::string& line)
{
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

} // namespace

TEST(SongTrackState, SavesTheSameBytesAndAppendsThemBehindTheCallersBytes)
{
    DefaultVoiceSongTracks f;
    auto track = f.Song({"さ", "く", "ら"});
    const std::string first = DefaultVoiceSongTracks::Save(*track);
    // Saving must not change what the next save writes.
    EXPECT_EQ(DefaultVoiceSongTracks::Save(*track), first);
    const juce::ValueTree tree = DefaultVoiceSongTracks::Read(first);
    ASSERT_TRUE(tree.isValid());
    EXPECT_EQ(tree.getProperty("VersionOfAppFileSaved").toString(), "1.12.2.1");
    ASSERT_TRUE(tree.getChildWithName("Song").isValid());
    // The song inside the full state has to match what the Singer writes when asked directly.
    EXPECT_EQ(TreeBytes(tree.getChildWithName("Song")), DefaultVoiceSongTracks::SongBytes(*track));

    // The block starts with 3 bytes of its own. After the save they must still lead, with the
    // state from offset 3 on, so the size is the plain save plus 3.
    juce::MemoryBlock block("abc", 3);
    track->getStateInformation(block);
    ASSERT_EQ(block.getSize(), first.size() + 3);
    EXPECT_EQ(std::string(static_cast<const char*>(block.getData()), 3), "abc");
    EXPECT_EQ(std::string(static_cast<const char*>(block.getData()) + 3, first.size()), first);
}

TEST(SongTrackState, ACreatedTrackGetsItsScoreAndVoiceAtOnceWithoutADeviceAndOnlyOnce)
{
    DefaultVoiceSongTracks f;
    // The source track is a temporary: it is saved, then destroyed at the end of this statement.
    // Its own state load has already run by then and is one of the two counted at the end of the
    // test.
    const std::string saved = DefaultVoiceSongTracks::Save(*f.Song({"さ", "く", "ら", "さ"}));
    auto track = f.Create(DefaultVoiceSongTracks::Read(saved));
    // Still dirty, since no message has been pumped since the track was created.
    EXPECT_TRUE(track->IsStateDirty());
    const auto start = std::chrono::steady_clock::now();
    // Readiness alone would not prove that the state arrived, so the wait also asks for the four
    // saved notes. The limit of 2000 ms is far below WaitReady's default of 60000, so a load that
    // stalls for lack of a device fails here.
    ASSERT_TRUE(f.messages.PumpUntil(
        [&track] {
            return DefaultVoiceSongTracks::Ready(*track) &&
                   track->GetSinger()->GetScore().GetNoteTrack().GetNumEvents() == 4;
        },
        2000))
        << "after " << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() << " s";
    EXPECT_EQ(track->GetSinger()->GetVoiceInformation().getProperty("VoiceFileName").toString(),
              DefaultVoiceRecord().getProperty("VoiceFileName").toString());

    // Applied once: a second call only says so.
    track->GetSinger()->GetScore().GetNoteTrack().RemoveEvent(0, nullptr);
    // One of the four notes was just removed. If this call applied the state again there would be
    // 4 notes; 3 shows that it left the score alone.
    track->LoadStateInformation();
    EXPECT_EQ(track->GetSinger()->GetScore().GetNoteTrack().GetNumEvents(), 3);
    const auto lines = f.log.Lines();
    EXPECT_EQ(Count(lines, "Normal : LoadStateInformation is_state_information_dirty_ = true"), 2) // two tracks
        << ::testing::PrintToString(lines);
    // The one line with "false" comes from the explicit second call above.
    EXPECT_EQ(Count(lines, "Normal : LoadStateInformation is_state_information_dirty_ = false"), 1);
}

TEST(SongTrackState, AStateWithoutSongKeepsTheScoreAndAVoiceNotInstalledGivesTheDefault)
{
    DefaultVoiceSongTracks f;
    juce::ValueTree state("StateInformation");
    // Copies of a ValueTree share their data, so the edits below need createCopy() to stay out of
    // the record they start from.
    juce::ValueTree voice = DefaultVoiceRecord().createCopy();
    voice.setProperty("CharacterName", "Nobody", nullptr);
    voice.setProperty("VoiceFileName", "Nobody.voice", nullptr);
    state.appendChild(voice, nullptr);
    auto track = f.Create(state);
    // Notes that stand before the state is applied stay: the state has no "Song".
    track->GetSinger()->GetScore().GetNoteTrack().AddEvent(
        CreateNoteTree(3840, 960, "ら", 60, 0, 0, false, false, false, false), nullptr);
    ASSERT_TRUE(f.WaitReady(*track));
    EXPECT_EQ(track->GetSinger()->GetScore().GetNoteTrack().GetNumEvents(), 1);
    EXPECT_EQ(track->GetSinger()->GetVoiceInformation().getProperty("VoiceFileName").toString(),
              DefaultVoiceRecord().getProperty("VoiceFileName").toString());

    bool replaced = false;
    auto source = f.Song({"さ"});
    // This state names an installed voice, so the first import succeeds with `replaced` false.
    juce::ValueTree imported = DefaultVoiceSongTracks::Read(DefaultVoiceSongTracks::Save(*source));
    EXPECT_TRUE(track->ImportState(imported, false, true, replaced));
    EXPECT_FALSE(replaced);
    // getChildWithName() returns a handle on the same node, so this edit reaches `imported`
    // itself. Only the file name changes, and that is enough for the voice to count as not
    // installed.
    imported.getChildWithName("VoiceInformation").setProperty("VoiceFileName", "Nobody.voice", nullptr);
    // A missing voice is no failure: the import still returns true, and `replaced` tells the
    // caller that another voice was taken.
    EXPECT_TRUE(track->ImportState(imported, false, true, replaced));
    EXPECT_TRUE(replaced);
    ASSERT_TRUE(f.WaitReady(*track));
    EXPECT_EQ(track->GetSinger()->GetVoiceInformation().getProperty("VoiceFileName").toString(),
              DefaultVoiceRecord().getProperty("VoiceFileName").toString());
}

TEST(SongTrackState, ARefusedImportReturnsFalseAndKeepsTheSongByteForByte)
{
    DefaultVoiceSongTracks f;
    const juce::ValueTree other =
        DefaultVoiceSongTracks::Read(DefaultVoiceSongTracks::Save(*f.Song({"ら", "ら", "ら"})));
    // Without a catalogue no voice can be chosen, so the project load is refused.
    SingerProcessor track(nullptr, nullptr, &f.log.pointer, nullptr, nullptr, &f.undo, &f.tempo, &f.timeSignature,
                          &f.key, {}, nullptr, nullptr);
    Singer& singer = *track.GetSinger();
    // Lets the posted load run before the voice and the note are set, so that it cannot run in
    // between during the next wait.
    f.messages.PumpUntil([&track] { return !track.IsStateDirty(); }, 5000);
    // The voice is set on the Singer directly because the track has no catalogue to choose one
    // from.
    singer.SetVoice(DefaultVoiceRecord());
    // Waits for the hash check as well as for readiness, so no voice work is still running when
    // the song is recorded for comparison.
    ASSERT_TRUE(f.messages.PumpUntil([&singer] { return singer.IsReady() && !singer.IsVoiceHashCheckRunning(); }));
    singer.GetScore().GetNoteTrack().AddEvent(CreateNoteTree(3840, 960, "さ", 60, 0, 0, false, false, false, false),
                                              nullptr);
    ASSERT_TRUE(singer.SetScoreToHVSinger());
    const std::string song = DefaultVoiceSongTracks::SongBytes(track);
    // Collects each command id the track sends; a refused import must send none.
    struct Listener : ProcessorCommandIDListener
    {
        void processorCommandIDReceived(int id) override { ids.push_back(id); }
        std::vector<int> ids;
    } commands;
    track.addProcessorCommandIDListener(&commands);
    bool replaced = false;
    EXPECT_FALSE(track.ImportState(other, false, true, replaced));
    // An invalid tree is refused in the same way as a valid one whose voice cannot be chosen.
    EXPECT_FALSE(track.ImportState(juce::ValueTree(), false, true, replaced));
    EXPECT_EQ(DefaultVoiceSongTracks::SongBytes(track), song);
    EXPECT_EQ(commands.ids, std::vector<int>{});
    // `commands` is declared after `track` and so destroyed before it. Without this call the track
    // would hold a dangling listener for a moment.
    track.removeProcessorCommandIDListener(&commands);
}

TEST(SongTrackState, ViewChildrenAreSavedInOneOrderWhateverOrderTheyCameIn)
{
    DefaultVoiceSongTracks f;
    juce::ValueTree tree = DefaultVoiceSongTracks::Read(DefaultVoiceSongTracks::Save(*f.Song({"さ", "く"})));
    // The editor's own order.
    for (const char* type :
         {"ControlPanelStatus", "PanelControllerStatus", "SongEditor", "MainPanelStatus", "AdjustToolBarStatus"})
    {
        juce::ValueTree view(type);
        view.setProperty("Mark", type, nullptr);
        // Inserting at index 0 reverses the list: the tree begins with AdjustToolBarStatus,
        // MainPanelStatus, SongEditor and ends its view children with ControlPanelStatus. That
        // differs from the order expected below, so a save that kept the incoming order would
        // fail.
        tree.addChild(view, 0, nullptr);
    }
    bool replaced = false;
    auto first = f.Create();
    ASSERT_TRUE(f.WaitReady(*first));
    ASSERT_TRUE(first->ImportState(tree, false, true, replaced));
    const std::string saved = DefaultVoiceSongTracks::Save(*first);
    auto second = f.Create();
    ASSERT_TRUE(f.WaitReady(*second));
    ASSERT_TRUE(second->ImportState(DefaultVoiceSongTracks::Read(saved), false, true, replaced));
    // Saving, importing and saving again must change nothing, in another track as well.
    EXPECT_EQ(DefaultVoiceSongTracks::Save(*second), saved);
    const juce::ValueTree read = DefaultVoiceSongTracks::Read(saved);
    std::vector<std::string> order;
    for (const auto& child : read)
        order.push_back(child.getType().toString().toStdString());
    const std::vector<std::string> expected{
        "SongEditor",      "PanelControllerStatus", "ControlPanelStatus", "AdjustToolBarStatus",
        "MainPanelStatus", "VoiceInformation",      "GlobalParameters",   "Song",
        "Parameter",       "SignerConfig"};
    EXPECT_EQ(order, expected);
}

TEST(SongTrackState, ALabelFileListsTheAnalysedPhonemesWithTheirEndTimes)
{
    DefaultVoiceSongTracks f;
    auto track = f.Song({"さ", "く", "ら", "さ"});
    Singer& singer = *track->GetSinger();
    // The index arithmetic below rests on this. With three end times per phoneme, phoneme i ends
    // at timing[3 * i + 2] and starts where its predecessor ended, at timing[3 * i - 1].
    ASSERT_EQ(singer.GetStatesPerPhoneme(), 3);
    std::vector<double> timing;
    singer.GetElapsedTimeParameter(timing, false);
    std::vector<std::string> phonemes;
    singer.GetPhonemeList(phonemes);
    ASSERT_GE(phonemes.size(), 8u);
    ASSERT_GE(timing.size(), 3 * phonemes.size());

    // The expected lines: "sil" and "br" are "pau" after the first entry, and pau runs merge.
    std::vector<std::string> expected;
    std::string runStart;
    for (size_t i = 0; i < phonemes.size(); ++i)
    {
        std::string phoneme = phonemes[i];
        if (i > 0 && (phoneme == "sil" || phoneme == "br"))
            phoneme = "pau";
        // Seconds become units of 100 ns, with the fraction cut off: 0.25 s gives 2500000.
        const auto end = static_cast<std::uint64_t>(timing[3 * i + 2] * 1.0e7);
        const auto start = i == 0 ? std::uint64_t{0} : static_cast<std::uint64_t>(timing[3 * i - 1] * 1.0e7);
        const bool last = i + 1 == phonemes.size();
        // The last phoneme does not join a run; it gets a line of its own even when it is a pause.
        if (phoneme == "pau" && !last)
        {
            // An empty `runStart` means that no run is open. A start at time zero is the text "0",
            // so it is not mistaken for that.
            if (runStart.empty())
                runStart = std::to_string(start);
            // The last phoneme is left out of the look-ahead. With 8 phonemes ending in "pau",
            // "br", "sil", entry 5 sees "br" and keeps the run open, entry 6 fails 8 < 8 and
            // writes one line for both, and entry 7 gets its own "pau" line.
            const bool nextIsPau = i + 2 < phonemes.size() &&
                                   (phonemes[i + 1] == "pau" || phonemes[i + 1] == "sil" || phonemes[i + 1] == "br");
            if (!nextIsPau)
            {
                expected.push_back(runStart + " " + std::to_string(end) + " pau");
                runStart.clear();
            }
            continue;
        }
        expected.push_back(std::to_string(start) + " " + std::to_string(end) + " " + phoneme);
    }

    const juce::File out = f.folders.root.getChildFile("out");
    ASSERT_TRUE(out.createDirectory());
    // The audio file need not exist: its path only gives the folder and base name for the ".lab"
    // file.
    ASSERT_TRUE(track->ExportLabFile(out.getChildFile("1_Song.wav")));
    const juce::File lab = out.getChildFile("1_Song.lab");
    ASSERT_TRUE(lab.existsAsFile());
    juce::MemoryBlock bytes;
    ASSERT_TRUE(lab.loadFileAsData(bytes));
    const std::string text(static_cast<const char*>(bytes.getData()), bytes.getSize());
    EXPECT_EQ(text.find('\r'), std::string::npos);
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();)
    {
        const size_t end = text.find('\n', at);
        // Must be an ASSERT. With no line feed left, `end + 1` would wrap to 0 and the loop would
        // start over without end.
        ASSERT_NE(end, std::string::npos) << "every line ends with a line feed";
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    EXPECT_EQ(lines, expected);

    // Without a Singer there is nothing to write.
    auto singerOut = track->DetachSinger();
    EXPECT_FALSE(track->ExportLabFile(out.getChildFile("2_Song.wav")));
    EXPECT_FALSE(out.getChildFile("2_Song.lab").exists());
}

TEST(SongTrackState, ADetachedSingerIsAdoptedWithItsScoreAndVoice)
{
    DefaultVoiceSongTracks f;
    auto track = f.Song({"さ", "く", "ら"});
    const std::string song = DefaultVoiceSongTracks::SongBytes(*track);
    const juce::String voice = track->GetSinger()->GetVoiceInformation().getProperty("VoiceFileName").toString();
    // The loads and saves reach the Singer while there is one, and refuse without it.
    const juce::File saved = juce::File::createTempFile(".xml");
    juce::MidiMessageSequence sequence;
    EXPECT_EQ(track->SaveScoreToFile(saved), 1);
    EXPECT_TRUE(saved.existsAsFile());
    EXPECT_TRUE(track->SaveToMIDI(sequence));
    EXPECT_GT(sequence.getNumEvents(), 0);

    // Remembers how long the log is now, so the check at the end covers only lines written from
    // the hand-over on.
    const size_t logged = f.log.Lines().size();
    std::unique_ptr<Singer> singer = track->DetachSinger();
    ASSERT_NE(singer, nullptr);
    EXPECT_EQ(track->GetSinger(), nullptr);
    // Detaching gives up ownership, so a second call has nothing to return.
    EXPECT_EQ(track->DetachSinger(), nullptr);
    EXPECT_EQ(track->SaveScoreToFile(saved), 0);
    EXPECT_FALSE(track->SaveToMIDI(sequence));
    EXPECT_FALSE(track->LoadFromMusicXML(saved, false, false, false, "ら", true));
    saved.deleteFile();
    // Kept because the move below empties `singer`. Comparing this pointer later proves that the
    // same object was adopted, not a copy.
    Singer* const handed = singer.get();

    // The processor without a Singer is silent.
    juce::AudioBuffer<float> buffer(2, 256);
    // One non-zero sample makes the check meaningful: a processBlock() that left the buffer
    // untouched would show a magnitude of 0.5.
    buffer.setSample(0, 0, 0.5f);
    juce::MidiBuffer midi;
    track->setRateAndBufferSizeDetails(48000.0, 256);
    track->processBlock(buffer, midi);
    EXPECT_EQ(buffer.getMagnitude(0, 256), 0.0f);

    SingerProcessor adopting(&f.catalog, nullptr, &f.log.pointer, nullptr, nullptr, std::move(singer),
                             juce::ValueTree(), nullptr, nullptr);
    // Checked before any message is pumped: a processor that adopts a Singer has no state waiting
    // to be applied.
    EXPECT_FALSE(adopting.IsStateDirty());
    EXPECT_EQ(adopting.GetSinger(), handed);
    ASSERT_TRUE(f.WaitReady(adopting));
    EXPECT_EQ(DefaultVoiceSongTracks::SongBytes(adopting), song);
    EXPECT_EQ(adopting.GetSinger()->GetVoiceInformation().getProperty("VoiceFileName").toString(), voice);
    const auto lines = f.log.Lines();
    // rfind() with position 0 can match only at the start of the line, so this asks whether a line
    // begins with "Problem".
    for (size_t i = logged; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind("Problem", 0), std::string::npos) << lines[i];
}

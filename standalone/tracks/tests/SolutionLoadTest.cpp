// A solution's tracks read back into a fresh controller with the default voice: the same bytes when
// written again, the notice for a voice that is not installed, children that make no track, and
// stored values that are not finite.

#include "document/EventTrees.h"
#include "document/testing/TestMessageThread.h"
#include "document/testing/WrapperTestSupport.h"
#include "services/catalogue/VoiceCatalog.h"
#include "standalone/testing/ControllerTracks.h"
#include "standalone/testing/RecordingControllerOwner.h"
#include "standalone/testing/TestWav.h"
#include "standalone/tracks/AudioController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// The binary form of a tree, used both to compare two solutions and to store an edited song state
// back into its track.
juce::MemoryBlock Bytes(const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream(out);
    return out.getMemoryBlock();
}

// The installed voices, a catalogue over them and a scratch folder with three short WAV files.
struct SolutionWorld
{
    SolutionWorld()
    {
        // Creates the parent folder along with "Songs". The files differ in pitch, so no two takes
        // have the same content.
        songs.createDirectory();
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(WriteTestWav(Wav(i), 48000.0, 1, 4800,
                                     [i](int, int frame) { return 0.05f * std::sin(0.01f * (i + 1) * frame); }));
    }
    // Removes the uniquely named parent, not just "Songs", so no empty folder is left in the
    // temporary directory.
    ~SolutionWorld() { songs.getParentDirectory().deleteRecursively(); }
    juce::File Wav(int i) const { return songs.getChildFile("take" + juce::String(i) + ".wav"); }
    // A subfolder of the one holding the WAV files, which puts them one level above the project:
    // take0.wav is stored as "../take0.wav".
    juce::String ProjectFolder() const { return songs.getChildFile("Project").getFullPathName(); }

    // Members are destroyed in reverse order, so the message thread outlives the catalogue, the
    // log and the owner declared after it.
    TestMessageThread messages;
    DefaultVoiceFolders folders;
    VoiceCatalog catalog{InstalledVoicesFolder()};
    BreadcrumbLog log;
    RecordingControllerOwner owner;
    const juce::File songs =
        TemporaryFolder().getChildFile("voxtrel-load-" + juce::Uuid().toString()).getChildFile("Songs");
};

// One AudioController on a device manager of its own, over the shared world. Two of them in a test
// act as the program before saving and after loading. Both report to world.owner, so its notices
// are those of the pair together.
struct Controller
{
    explicit Controller(SolutionWorld& w) : world(w) {}

    // Until every song track has its voice and no check runs.
    bool Settle()
    {
        // False when the tracks have not settled within the limit, which is why callers assert it.
        return world.messages.PumpUntil([this] { return SongTracksSettled(controller); }, 60000);
    }
    juce::ValueTree Write()
    {
        juce::ValueTree root("HVSolution");
        // Write and Load must be given the same folder, since stored audio paths are relative to
        // it.
        controller.WriteSolutionTree(root, world.ProjectFolder());
        return root;
    }
    // marksTrack is the position among the stored children of "Tracks", not among the tracks that
    // come out of the load; the default -1 names none of them. The fatal check leaves Load but not
    // the calling test.
    void Load(const juce::ValueTree& root, int marksTrack = -1)
    {
        controller.LoadSolutionTracks(root, marksTrack, world.ProjectFolder());
        ASSERT_TRUE(Settle());
    }
    // The index must be that of a song track that has its singer; nothing here checks for null.
    Singer& SingerOf(int index) { return *controller.GetSingerProcessor(index)->GetSinger(); }

    // The controller below keeps pointers into the world, so a test must declare its SolutionWorld
    // before any Controller.
    SolutionWorld& world;
    // Declared before the controller that is built on it, and so destroyed after it.
    juce::AudioDeviceManager devices;
    AudioController controller{devices, nullptr, &world.log.pointer, &world.catalog, nullptr, &world.owner};
};

// Three song tracks (notes, a drawn pitch curve; the first renamed, the second muted, the third at
// -6.5 dB and pan 0.35), two audio tracks with three events and one, a loop of 1.25-3.5 s and the play
// position at sample 96001.
void BuildProject(Controller& c)
{
    AudioController& a = c.controller;
    // Index -1 appends: the songs become tracks 0 to 2 and the audio tracks added later 3 and 4.
    for (int t = 0; t < 3; ++t)
        ASSERT_TRUE(a.AddTrack(TrackRecord::SongTrack, -1, {}));
    // The singers are used right after this, so the voices have to be in place first.
    ASSERT_TRUE(c.Settle());
    for (int t = 0; t < 3; ++t)
    {
        Singer& singer = c.SingerOf(t);
        // Values differ per track so that swapped tracks would change the bytes. For t = 1 the
        // notes start at ticks 960, 2880 and 4800, each 960 long with an equal gap after it, at
        // pitches 62, 63 and 64.
        for (int n = 0; n < 3; ++n)
            ASSERT_TRUE(singer.AddNote(CreateNoteTree(960 * (2 * n + t), 960, n == 1 ? "く" : "さ", 60 + 2 * t + n, 0,
                                                      0, false, false, false, false)));
        // Forty equal values per track, again distinct: 5.6 from position 100 on the first, 5.8
        // from 140 on the third.
        ASSERT_TRUE(singer.ChangeFrameParameter(8, std::vector<double>(40, 5.6 + 0.1 * t), 100 + 20 * t));
    }
    a.SetTrackName(0, "Lead");
    a.SetMute(1, true);
    a.SetVolumeToUndoManager(2, 0.0, -6.5);
    a.SetPanToUndoManager(2, 0.0, 0.35);
    // A path given here makes the track's first event; the two AddEvent calls bring it to three.
    // Track 4 is added with no path, so its single event comes from AddEvent.
    ASSERT_TRUE(a.AddTrack(TrackRecord::AudioTrack, -1, c.world.Wav(0).getFullPathName()));
    ASSERT_TRUE(a.AddEvent(3, c.world.Wav(1).getFullPathName(), 1.5));
    ASSERT_TRUE(a.AddEvent(3, c.world.Wav(2).getFullPathName(), 2.25));
    ASSERT_TRUE(a.AddTrack(TrackRecord::AudioTrack, -1, {}));
    ASSERT_TRUE(a.AddEvent(4, c.world.Wav(2).getFullPathName(), 0.125));
    a.SetLoopRange({Seconds{1.25}, Seconds{3.5}});
    a.TransportLoop(true, true);
    // At 48000 samples per second this is one sample past 2 s, so a position stored any more
    // coarsely than a sample would not come back the same.
    a.GetPlayHead().SetPosition(Samples{96001});
    // Settles again after the edits, so that Write does not run while a song track is still being
    // checked.
    ASSERT_TRUE(c.Settle());
}

// The first line where the two trees differ as XML, the stored song states decoded.
std::string FirstDifference(const juce::ValueTree& a, const juce::ValueTree& b)
{
    // Puts each stored song state into the tree as a child, so that a difference shows as one
    // readable line and not as a change somewhere in a long encoded value.
    const auto lines = [](juce::ValueTree tree)
    {
        // The parameter is another handle to the caller's tree; the deep copy keeps the edits
        // below out of it.
        tree = tree.createCopy();
        for (auto track : tree.getChildWithName("Tracks"))
            if (const juce::var data = track["PluginData"]; data.isBinaryData())
            {
                // The local var still holds the binary data after the property is gone, so it can
                // be decoded on the next line.
                track.removeProperty("PluginData", nullptr);
                track.appendChild(AudioController::DecodeTrackState(*data.getBinaryData()), nullptr);
            }
        return juce::StringArray::fromLines(tree.toXmlString());
    };
    const juce::StringArray first = lines(a);
    const juce::StringArray second = lines(b);
    // Runs to the longer list. A StringArray gives an empty string past its end, so a tree cut
    // short differs at its first missing non-empty line.
    for (int i = 0; i < std::max(first.size(), second.size()); ++i)
        if (first[i] != second[i])
            return ("line " + juce::String(i) + ":\n" + first[i] + "\n" + second[i]).toStdString();
    // Possible even when the bytes differ, because XML turns each value into text: an integer 1
    // and a string "1" read alike.
    return "the same XML";
}

// The stored song state of "Tracks" child `child`, changed by `edit`.
void EditStoredState(juce::ValueTree& root, int child, const std::function<void(juce::ValueTree&)>& edit)
{
    // A handle to the node inside root, so the setProperty below changes the caller's tree. The
    // child must be a song track, since its PluginData is dereferenced as binary data unchecked.
    juce::ValueTree track = root.getChildWithName("Tracks").getChild(child);
    juce::ValueTree state = AudioController::DecodeTrackState(*track["PluginData"].getBinaryData());
    // On failure this returns with root unchanged; the test itself goes on.
    ASSERT_TRUE(state.isValid());
    edit(state);
    track.setProperty("PluginData", Bytes(state), nullptr);
}

} // namespace

TEST(SolutionLoad, AProjectReadBackWritesTheSameBytesAndShowsNoNotice)
{
    SolutionWorld world;
    Controller first(world);
    BuildProject(first);
    const juce::ValueTree stored = first.Write();
    ASSERT_EQ(stored.getChildWithName("Tracks").getNumChildren(), 5);
    EXPECT_EQ(stored.getChildWithName("Tracks").getChild(3).getChild(0)["Path"].toString(), "../take0.wav");

    Controller second(world);
    second.Load(stored);
    const juce::ValueTree again = second.Write();
    // Compared as a bool so that a failure prints the first differing line and not two blocks of
    // bytes.
    EXPECT_TRUE(Bytes(again) == Bytes(stored)) << FirstDifference(stored, again);
    // Covers both controllers, as they share the owner: neither building nor loading the project
    // gave a notice.
    EXPECT_TRUE(world.owner.notices.empty());

    // What the bytes say, seen from the controller.
    AudioController& a = second.controller;
    ASSERT_EQ(a.GetNumTracks(), 5);
    EXPECT_EQ(a.GetTrackRecords()[0].name, "Lead");
    EXPECT_EQ(a.GetTrackRecords()[1].state, TrackRecord::Muted);
    EXPECT_EQ(a.GetTrackRecords()[2].volume, -6.5);
    EXPECT_EQ(a.GetTrackRecords()[2].pan, 0.35);
    EXPECT_EQ(a.GetNumEvents(3), 3);
    // The position is read back as a sample count and must match exactly, with no rounding through
    // seconds.
    EXPECT_EQ(a.GetPlayHead().GetPosition().value, 96001);
    EXPECT_TRUE(a.GetPlayHead().isLooping());
    EXPECT_EQ(second.SingerOf(2).GetScore().GetNoteTrack().GetNumEvents(), 3);
}

TEST(SolutionLoad, ATrackWhoseVoiceIsNotInstalledIsNamedInTheNotice)
{
    SolutionWorld world;
    Controller first(world);
    BuildProject(first);
    juce::ValueTree stored = first.Write();
    // Changes the voice name of the second song alone, leaving the other two tracks with an
    // installed voice, so the notice has to name just "Singer2".
    EditStoredState(stored, 1,
                    [](juce::ValueTree& state)
                    { state.getChildWithName("VoiceInformation").setProperty("CharacterName", "Nobody", nullptr); });

    Controller second(world);
    second.Load(stored);
    // Fatal, because the next line takes the first notice.
    ASSERT_EQ(world.owner.notices.size(), 1u);
    const ControllerOwner::Notice& notice = world.owner.notices[0];
    EXPECT_EQ(notice.title, "Voxtrel");
    EXPECT_EQ(notice.icon, ControllerOwner::Notice::Icon::Info);
    EXPECT_EQ(notice.button, "OK");
    EXPECT_EQ(notice.message, "The following tracks are assigned different voice libraries because the voice "
                              "libraries do not exist in the current environment.\n\n\"Singer2\"\n");
    // The track still sings, with the voice it was given.
    EXPECT_TRUE(second.SingerOf(1).GetVoiceInformation().isValid());
}

TEST(SolutionLoad, AChildThatMakesNoTrackMovesNothingOntoAnother)
{
    SolutionWorld world;
    Controller first(world);
    ASSERT_TRUE(first.controller.AddTrack(TrackRecord::SongTrack, -1, {}));
    ASSERT_TRUE(first.controller.AddTrack(TrackRecord::SongTrack, -1, {}));
    ASSERT_TRUE(first.Settle());
    // One note on the first song and two on the second, so the note counts at the end tell which
    // song landed on which track.
    ASSERT_TRUE(first.SingerOf(0).AddNote(CreateNoteTree(0, 960, "さ", 60, 0, 0, false, false, false, false)));
    ASSERT_TRUE(first.SingerOf(1).AddNote(CreateNoteTree(0, 480, "く", 64, 0, 0, false, false, false, false)));
    ASSERT_TRUE(first.SingerOf(1).AddNote(CreateNoteTree(960, 480, "ら", 65, 0, 0, false, false, false, false)));
    first.controller.SetVolumeToUndoManager(1, 0.0, -3.0);
    juce::ValueTree stored = first.Write();
    // Each stored song with a tempo of its own: the shared track shows whose marks were taken.
    for (int child : {0, 1})
        EditStoredState(stored, child,
                        [child](juce::ValueTree& state)
                        {
                            // The tempo is changed through a Score and not in the raw tree: the
                            // stored song is read in, its event at tick 0 replaced, and the whole
                            // song written out again in place of the old one.
                            Score score;
                            score.SetSongTree(state.getChildWithName("Song"), nullptr, false, false);
                            score.GetTempoTrack().ChangeEvent(0, CreateTempoTree(0, child == 0 ? 80.0 : 150.0),
                                                              nullptr);
                            state.removeChild(state.getChildWithName("Song"), nullptr);
                            state.appendChild(score.CreateSongTree(), nullptr);
                        });
    // A child of a type that the load makes no track from. Its state, volume and pan are values
    // that neither real track has, so any that slip onto a neighbour are seen.
    juce::ValueTree ghost("Track");
    ghost.setProperty("Type", 7, nullptr);
    ghost.setProperty("Name", "Ghost", nullptr);
    ghost.setProperty("State", 2, nullptr);
    ghost.setProperty("Volume", -40.0, nullptr);
    ghost.setProperty("Pan", -1.0, nullptr);
    // Goes in after the edits above, which address children 0 and 1. The order is now Singer1,
    // Ghost, Singer2, so stored child 2 becomes track 1.
    stored.getChildWithName("Tracks").addChild(ghost, 1, nullptr);

    Controller second(world);
    // Marks are asked of child 2, the second song, which is track 1 once loaded. Counting tracks
    // instead of stored children would miss it, and the tempo below would not be 150.
    second.Load(stored, 2);
    AudioController& a = second.controller;
    ASSERT_EQ(a.GetNumTracks(), 2);
    EXPECT_EQ(a.GetTrackRecords()[0].name, "Singer1");
    EXPECT_EQ(a.GetTrackRecords()[1].name, "Singer2");
    for (const auto& record : a.GetTrackRecords())
    {
        EXPECT_EQ(record.state, TrackRecord::Normal) << record.name;
        EXPECT_NE(record.pan, -1.0) << record.name;
    }
    EXPECT_EQ(a.GetTrackRecords()[0].volume, 0.0);
    // The -3 dB of stored child 2 on track 1: settings follow the child they were stored with and
    // do not shift by the skipped one.
    EXPECT_EQ(a.GetTrackRecords()[1].volume, -3.0);
    // Starts at 0 so that a lookup that writes nothing fails the comparison too.
    double tempo = 0.0;
    a.GetTempoTrack().GetTempo(0, tempo);
    EXPECT_DOUBLE_EQ(tempo, 150.0);
    // Both songs are back, each on its own track.
    EXPECT_EQ(second.SingerOf(0).GetScore().GetNoteTrack().GetNumEvents(), 1);
    EXPECT_EQ(second.SingerOf(1).GetScore().GetNoteTrack().GetNumEvents(), 2);
}

TEST(SolutionLoad, StoredValuesThatAreNotFiniteLeaveTheMixFinite)
{
    SolutionWorld world;
    Controller first(world);
    ASSERT_TRUE(first.controller.AddTrack(TrackRecord::SongTrack, -1, {}));
    ASSERT_TRUE(first.controller.AddTrack(TrackRecord::AudioTrack, -1, world.Wav(0).getFullPathName()));
    ASSERT_TRUE(first.Settle());
    ASSERT_TRUE(first.SingerOf(0).AddNote(CreateNoteTree(0, 1920, "さ", 60, 0, 0, false, false, false, false)));
    juce::ValueTree stored = first.Write();
    constexpr double inf = std::numeric_limits<double>::infinity();
    juce::ValueTree play = stored.getChildWithName("PlayControl");
    play.setProperty("LoopStart", std::nan(""), nullptr);
    // A finite number, but as a time at 48000 samples per second it lies far beyond what a 64-bit
    // sample count can hold, about 9.2e18.
    play.setProperty("LoopEnd", 1e300, nullptr);
    play.setProperty("PlayPosition", -inf, nullptr);
    for (auto track : stored.getChildWithName("Tracks"))
    {
        // Both the song and the audio track get the bad values, so both ways of mixing are
        // covered.
        track.setProperty("Volume", std::nan(""), nullptr);
        track.setProperty("Pan", inf, nullptr);
    }

    Controller second(world);
    second.Load(stored);
    AudioController& a = second.controller;
    ASSERT_EQ(a.GetNumTracks(), 2);
    for (const auto& record : a.GetTrackRecords())
    {
        // A NaN equals nothing, so this also proves that the stored one was replaced, here by 0.
        EXPECT_EQ(record.volume, 0.0);
        EXPECT_EQ(record.pan, 0.0);
    }
    // No device is opened in this test; it prepares the controller and pulls the blocks itself. In
    // non-real-time mode reads wait for the tracks' reader threads, so the result does not depend
    // on timing.
    a.PrepareToPlay(512, 48000.0);
    a.GetGraph().setNonRealtime(true);
    a.TransportPlay(true, false);
    // The buffer is not cleared, here or between blocks, so the check relies on each call filling
    // both channels.
    juce::AudioBuffer<float> block(2, 512);
    int finite = 0;
    // 100 blocks of 512 are 51200 frames, a little over a second at 48000 Hz.
    for (int b = 0; b < 100; ++b)
    {
        a.GetNextAudioBlock(juce::AudioSourceChannelInfo(&block, 0, 512));
        bool all = true;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                all = all && std::isfinite(block.getSample(ch, i));
        // Counts whole blocks, so a failure reports how many were finite and not a line for each
        // bad sample.
        finite += all ? 1 : 0;
    }
    a.TransportPlay(false, false);
    EXPECT_EQ(finite, 100);
}

// The controller's part of a solution tree: what a project writes, the event paths against the
// solution's folder, the two forms of a stored song-track state and the scan of the song tracks.

#include "document/EventTrees.h"
#include "document/testing/TestMessageThread.h"
#include "document/testing/WrapperTestSupport.h"
#include "standalone/tracks/AudioController.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// Checks what the controller writes into a solution tree and what its static functions read back
// from stored tracks. The writing tests use a fixture that owns a controller and hands out a
// freshly written root for each call. The decoding and scan tests need no controller: they build
// trees by hand and turn them into bytes with TreeBytes, which gives the plain form of a stored
// state. Expected values are spelled out in full, so a change of property type, order or path form
// shows up as a failure.
juce::MemoryBlock TreeBytes(const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream(out);
    return out.getMemoryBlock();
}

struct SolutionController
{
    // The controller refers to the device manager, so it is declared last: members are destroyed
    // in reverse order, and the controller goes first.
    TestMessageThread messages;
    ScopedTrackFolders folders;
    juce::AudioDeviceManager devices;
    AudioController controller{devices, nullptr, nullptr, nullptr, nullptr, nullptr};

    // Appends at the end, since the index passed is the current track count. A failed ASSERT
    // returns from this helper only; the calling test goes on.
    void Add(int type)
    {
        TrackRecord record;
        record.type = type;
        record.name = controller.MakeDefaultTrackName(type);
        ASSERT_TRUE(controller.AddTrackToGraph(controller.GetNumTracks(), record));
    }
    // Each call fills a new root, so writes with different folders do not mix. With an empty
    // folder the event paths stay absolute.
    juce::ValueTree Write(const juce::String& folder = {})
    {
        juce::ValueTree root("HVSolution");
        controller.WriteSolutionTree(root, folder);
        return root;
    }
};

} // namespace

TEST(SolutionTree, ANewProjectWritesItsTransportAndBothTracksWithTheirTypes)
{
    SolutionController f;
    f.controller.NewProject();
    juce::ValueTree root = f.Write();

    juce::ValueTree song = root.getChildWithName("Tracks").getChild(0);
    const juce::var data = song.getProperty("PluginData");
    ASSERT_TRUE(data.isBinaryData());
    EXPECT_TRUE(AudioController::DecodeTrackState(*data.getBinaryData()).hasType("StateInformation"));
    // A ValueTree is a handle on shared data, so removing the property here also takes it out of
    // `root`. The binary state was checked on its own above and would otherwise stand in the XML
    // compared below.
    song.removeProperty("PluginData", nullptr);
    // As XML text a double shows as "0.0", an int as "0" and a bool as "0": the types are checked too.
    EXPECT_EQ(root.toXmlString(juce::XmlElement::TextFormat().singleLine().withoutHeader()),
              "<HVSolution><PlayControl Loop=\"0\" LoopStart=\"0.0\" LoopEnd=\"0.0\" PlayPosition=\"0.0\"/>"
              "<Tracks><Track Type=\"0\" Name=\"Singer1\" State=\"0\" Volume=\"0.0\" Pan=\"0.0\"/>"
              "<Track Type=\"2\" Name=\"Audio1\" State=\"0\" Volume=\"0.0\" Pan=\"0.0\"/></Tracks></HVSolution>");
    // The XML text cannot tell a bool false from an int 0, so the type is asked for directly.
    EXPECT_TRUE(root.getChildWithName("PlayControl").getProperty("Loop").isBool());

    // Another root type is left alone.
    juce::ValueTree other("StateInformation");
    f.controller.WriteSolutionTree(other, {});
    EXPECT_EQ(other.getNumChildren(), 0);
}

TEST(SolutionTree, EventPathsAreStoredRelativeWithSlashesAndResolvedBack)
{
    SolutionController f;
    f.Add(TrackRecord::AudioTrack);
    // The unique name keeps the paths clear of existing folders. The test never creates the files,
    // so adding an event must not depend on their being there. `take` lies one level above
    // `project`, which is what makes "../" necessary.
    const juce::File songs = TemporaryFolder().getChildFile("voxtrel-solution-" + juce::Uuid().toString() + "/Songs");
    const juce::File take = songs.getChildFile("take.wav");
    const juce::File project = songs.getChildFile("Project");
    auto* audio = f.controller.GetAudioTrackProcessor(0);
    ASSERT_TRUE(audio->AddEvent(take.getFullPathName(), Seconds{1.234}));
    ASSERT_TRUE(audio->AddEvent(project.getChildFile("in/b.wav").getFullPathName(), Seconds{0.0}));

    // Writes the whole tree again for the given folder and flattens the first track's events to
    // "path @ offset", so that one comparison covers paths, offsets and order.
    const auto events = [&f](const juce::String& folder)
    {
        juce::StringArray paths;
        const juce::ValueTree track = f.Write(folder).getChildWithName("Tracks").getChild(0);
        for (const auto& event : track)
            paths.add(event["Path"].toString() + " @ " + event["Offset"].toString());
        return paths;
    };
    // The events keep the order in which they were added, although the second starts earlier (0.0
    // against 1.234).
    EXPECT_EQ(events(project.getFullPathName()), juce::StringArray("../take.wav @ 1.234", "in/b.wav @ 0.0"));
    EXPECT_EQ(events({}), juce::StringArray(take.getFullPathName() + " @ 1.234",
                                            project.getChildFile("in/b.wav").getFullPathName() + " @ 0.0"));

    // Each row resolves one stored path against the folder. Without a "/" in it, "\" counts as a
    // separator, so "in\b.wav" becomes "in/b.wav" below the folder; an absolute path comes back
    // unchanged whatever the folder is.
    const struct
    {
        const char* stored;
        juce::String folder;
        juce::String expected;
    } cases[] = {
        {"../take.wav", project.getFullPathName(), take.getFullPathName()},
        {"..\\take.wav", project.getFullPathName(), take.getFullPathName()},
        {"in\\b.wav", project.getFullPathName(), project.getChildFile("in/b.wav").getFullPathName()},
        // A "/" says the "\" is part of a name.
        {"in/a\\b.wav", project.getFullPathName(), project.getFullPathName() + "/in/a\\b.wav"},
        {"/elsewhere/x.wav", project.getFullPathName(), "/elsewhere/x.wav"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AudioController::ResolveSolutionPath(c.stored, c.folder), c.expected) << c.stored;
}

TEST(SolutionTree, AStoredStateDecodesFromEitherForm)
{
    juce::ValueTree state("StateInformation");
    // The property and the child give the comparison at the end something to lose: a decoder
    // returning a bare root of the right type would fail.
    state.setProperty("VersionOfAppFileSaved", "1.12.2.1", nullptr);
    state.appendChild(juce::ValueTree("Song"), nullptr);
    const juce::MemoryBlock tree = TreeBytes(state);

    // The four magic bytes and 44 filler bytes put the tree at offset 48. The filler holds no
    // meaningful fields, so decoding must not rely on any.
    juce::MemoryBlock preset("VST3", 4);
    for (int i = 0; i < 44; ++i)
        preset.append("\x01", 1);
    preset.append(tree.getData(), tree.getSize());
    // A copy, so that the block ending with the tree remains a case of its own. Bytes behind the
    // tree must not change what is decoded.
    juce::MemoryBlock withChunks = preset;
    withChunks.append("List\x02\x00\x00\x00Comp", 12);

    // The failing rows stop at different points: right after the magic, after the 48 header bytes,
    // three bytes before the end of the tree, and before any byte at all. Each must give an
    // invalid tree, not a partial one.
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        bool decodes;
    } cases[] = {
        {"plain tree", tree, true},
        {"preset block", preset, true},
        {"preset block with its chunk list", withChunks, true},
        {"the magic alone", juce::MemoryBlock("VST3", 4), false},
        {"a header without a tree", juce::MemoryBlock(preset.getData(), 48), false},
        {"a cut tree", juce::MemoryBlock(tree.getData(), tree.getSize() - 3), false},
        {"nothing", juce::MemoryBlock(), false},
    };
    for (const auto& c : cases)
    {
        const juce::ValueTree decoded = AudioController::DecodeTrackState(c.bytes);
        EXPECT_EQ(decoded.isValid(), c.decodes) << c.name;
        if (c.decodes)
        {
            EXPECT_TRUE(decoded.isEquivalentTo(state)) << c.name;
        }
    }
}

TEST(SolutionTree, TheScanListsStoredSongTracksByPositionWithTheirOwnScores)
{
    TestMessageThread messages;
    juce::ValueTree song("Song");
    {
        Score score;
        score.GetTempoTrack().AddEvent(CreateTempoTree(3840, 90.0), nullptr);
        score.GetNoteTrack().AddEvent(CreateNoteTree(0, 960, "ら", 60, 0, 0, false, false, false, false), nullptr);
        // Assigned to the handle outside the block, so the song tree is still there after the
        // score has been destroyed.
        song = score.CreateSongTree();
    }
    juce::ValueTree state("StateInformation");
    state.appendChild(song, nullptr);
    // All rows but one with data share these good bytes, so a row left out of the result is left
    // out for its type or its name, not for its state.
    const juce::MemoryBlock bytes = TreeBytes(state);

    juce::ValueTree root("HVSolution");
    juce::ValueTree tracks("Tracks");
    // Type and name are passed as vars so that a row can store the wrong kind of value. A void
    // `data` leaves the property out altogether instead of storing an empty one.
    const auto add =
        [&tracks](const char* type, const juce::var& trackType, const juce::var& name, const juce::var& data)
    {
        juce::ValueTree track(type);
        track.setProperty("Type", trackType, nullptr);
        track.setProperty("Name", name, nullptr);
        if (!data.isVoid())
            track.setProperty("PluginData", data, nullptr);
        tracks.appendChild(track, nullptr);
    };
    add("Track", 0, "Lead", bytes);                                   // 0: listed
    add("Track", 2, "Audio1", {});                                    // 1: audio
    add("Other", 0, "Stray", bytes);                                  // 2: not a "Track", still counted
    add("Track", 0.0, "Double", bytes);                               // 3: "Type" not an int
    add("Track", 0, 5, bytes);                                        // 4: "Name" not a string
    add("Track", 0, "NoData", {});                                    // 5: no "PluginData"
    add("Track", 0, "Garbled", juce::MemoryBlock("\x01\x7f\x7f", 3)); // 6: listed, empty score
    root.appendChild(tracks, nullptr);

    const auto found = AudioController::ScanSolutionSongTracks(root);
    // The indices are child positions under "Tracks". If the "Other" child at 2 were not counted,
    // "Garbled" would come out as 5 instead of 6.
    EXPECT_EQ(found.indices, juce::Array<int>({0, 6}));
    EXPECT_EQ(found.names, juce::StringArray("Lead", "Garbled"));
    ASSERT_EQ(found.scores.size(), 2u);
    EXPECT_EQ(found.scores[0]->GetNoteTrack().GetNumEvents(), 1);
    // Starts at 0.0, so a lookup that writes nothing cannot pass for the stored 90.
    double tempo = 0.0;
    found.scores[0]->GetTempoTrack().GetTempo(3840, tempo);
    EXPECT_DOUBLE_EQ(tempo, 90.0);
    EXPECT_EQ(found.scores[1]->GetNoteTrack().GetNumEvents(), 0);
    // Each score has tracks of its own.
    EXPECT_NE(&found.scores[0]->GetTempoTrack(), &found.scores[1]->GetTempoTrack());

    // The scan wants the solution's root; a tree of another type gives empty lists.
    EXPECT_TRUE(AudioController::ScanSolutionSongTracks(juce::ValueTree("Tracks")).indices.isEmpty());
}

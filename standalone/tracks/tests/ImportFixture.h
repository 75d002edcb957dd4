#pragma once
// What the import and export tests share: a controller without a device whose song tracks sing with
// the default voice as the build installs it, an owner that keeps the notices it gives, its breadcrumbs, and
// saved song-track states to import.

#include "document/BinaryTreeReader.h"
#include "document/EventTrees.h"
#include "document/testing/TestMessageThread.h"
#include "document/testing/TreeBytes.h"
#include "document/testing/WrapperTestSupport.h"
#include "services/catalogue/VoiceCatalog.h"
#include "standalone/testing/RecordingControllerOwner.h"
#include "standalone/tracks/AudioController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct ImportFixture
{
    // Without a catalogue no voice can be chosen for a stored state, so every state import is refused.
    explicit ImportFixture(bool withCatalog = true)
        : controller(std::make_unique<AudioController>(devices, nullptr, &log.pointer, withCatalog ? &catalog : nullptr,
                                                       nullptr, &owner))
    {
    }
    ~ImportFixture() { controller.reset(); }

    int Tracks() const { return static_cast<int>(controller->GetTrackRecords().size()); }
    SingerProcessor& Song(int index) { return *controller->GetSingerProcessor(index); }
    int Notes(int index)
    {
        NoteTrack* notes = controller->GetSingerProcessor(index)->GetNoteTrack();
        return notes != nullptr ? notes->GetNumEvents() : -1;
    }
    static bool Ready(SingerProcessor& p)
    {
        const Singer* s = p.GetSinger();
        return s != nullptr && !p.IsStateDirty() && s->IsReady() && !s->IsVoiceHashCheckRunning() &&
               s->HasVoiceInformation();
    }
    bool WaitReady(int index)
    {
        return messages.PumpUntil([this, index] { return Ready(Song(index)); }, 60000);
    }
    bool WaitNotes(int index, int count)
    {
        return messages.PumpUntil([this, index, count] { return Notes(index) == count; }, 60000);
    }

    // A song track appended straight into the graph (no undo step), ready, with one quarter note per
    // pitch from the second measure.
    SingerProcessor& AddSong(const std::vector<int>& pitches)
    {
        TrackRecord record;
        record.name = "source";
        std::unique_ptr<Singer> none;
        const int index = Tracks();
        EXPECT_TRUE(controller->AddTrackToGraph(index, record, none, {}));
        controller->ConnectTrack(index, false);
        EXPECT_TRUE(WaitReady(index));
        SingerProcessor& track = Song(index);
        int clock = 3840;
        for (const int pitch : pitches)
        {
            track.GetSinger()->GetScore().GetNoteTrack().AddEvent(
                CreateNoteTree(clock, 960, "ら", pitch, 0, 0, false, false, false, false), nullptr);
            clock += 960;
        }
        EXPECT_TRUE(track.GetSinger()->SetScoreToHVSinger());
        return track;
    }
    static juce::MemoryBlock Save(SingerProcessor& track)
    {
        juce::MemoryBlock block;
        track.getStateInformation(block);
        return block;
    }
    static juce::MemoryBlock Bytes(const juce::ValueTree& tree)
    {
        const std::string bytes = TreeBytes(tree);
        return juce::MemoryBlock(bytes.data(), bytes.size());
    }
    static juce::ValueTree Read(const juce::MemoryBlock& bytes)
    {
        return readBinaryTree(bytes.getData(), bytes.getSize());
    }
    // The shared tempo, time-signature and key tracks as bytes.
    std::string Marks() const
    {
        return TreeBytes(controller->GetTempoTrack().GetTree()) +
               TreeBytes(controller->GetTimeSignatureTrack().GetTree()) +
               TreeBytes(controller->GetKeyTrack().GetTree());
    }

    TestMessageThread messages;
    DefaultVoiceFolders folders;
    BreadcrumbLog log;
    VoiceCatalog catalog{InstalledVoicesFolder()};
    RecordingControllerOwner owner;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AudioController> controller;
};

// An undo step that changes nothing, to give the history steps of its own.
struct MarkerAction : juce::UndoableAction
{
    bool perform() override { return true; }
    bool undo() override { return true; }
};

// What the undo history shows: the steps on either side, by name, and whether more exist.
inline std::string History(juce::UndoManager& undo)
{
    return (undo.canUndo() ? undo.getUndoDescription().toStdString() : std::string("-")) + " | " +
           (undo.canRedo() ? undo.getRedoDescription().toStdString() : std::string("-"));
}

// Two named steps, the second one undone, so that the history holds an undo and a redo step.
inline void MakeHistory(juce::UndoManager& undo)
{
    undo.beginNewTransaction("First");
    undo.perform(new MarkerAction());
    undo.beginNewTransaction("Second");
    undo.perform(new MarkerAction());
    undo.undo();
}

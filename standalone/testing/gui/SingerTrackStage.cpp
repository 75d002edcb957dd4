/*
 * Builds a song track's processor on the stage's own members, waits until its voice is usable,
 * gives it notes and leaves the undo history empty. The processor holds pointers to those members,
 * so it is the first to go at the end.
 */
#include "standalone/testing/gui/SingerTrackStage.h"

#include "standalone/songtrackview/SingerEditor.h"

#include "editor/testing/Pump.h"
#include "editor/widgets/CommandTable.h"

#include <gtest/gtest.h>

bool processorReady(SingerProcessor& processor)
{
    const Singer* s = processor.GetSinger();
    return s != nullptr && !processor.IsStateDirty() && s->IsReady() && !s->IsVoiceHashCheckRunning() &&
           s->HasVoiceInformation();
}

bool singQuarterNotes(Singer& singer, int count)
{
    // Notes follow without a gap: they start at 3840, 4800, 5760 and so on, each 960 long.
    for (int k = 0; k < count; ++k)
        singer.GetScore().GetNoteTrack().AddEvent(
            CreateNoteTree(3840 + 960 * k, 960, "ら", 60, 0, 0, false, false, false, false), nullptr);
    return singer.SetScoreToHVSinger();
}

SingerTrackStage::SingerTrackStage(bool dark, int notes) : theme(dark)
{
    InstallSingerEditorHooks();
    registerSongEditorCommands(commands);
    processor = std::make_unique<SingerProcessor>(&catalog, nullptr, &log.pointer, &commands, &playControl, &undo,
                                                  &tempo, &timeSignature, &key, juce::ValueTree(), nullptr, nullptr);
    auto& p = *processor;
    // The voice gets ready while messages are pumped, and the score may only be sent after that.
    EXPECT_TRUE(editor_testing::pumpUntil([&p] { return processorReady(p); }, "the default voice",
                                          juce::RelativeTime::seconds(60)));
    EXPECT_TRUE(singQuarterNotes(singer(), notes));
    undo.clearUndoHistory();
}

SingerTrackStage::~SingerTrackStage()
{
    processor.reset();
    // Remaining actions go while the tempo, time-signature and key tracks still exist; these are
    // destroyed before `undo`.
    undo.clearUndoHistory();
}

#pragma once
// A song track's processor singing with the default voice, as the song-track window tests set it up,
// and what they wait for and sing. Message thread.

#include "document/EventTrees.h"
#include "document/KeyTrack.h"
#include "document/TempoTrack.h"
#include "document/TimeSignatureTrack.h"
#include "document/testing/WrapperTestSupport.h"
#include "editor/testing/ScopedTheme.h"
#include "services/catalogue/VoiceCatalog.h"
#include "standalone/songtrack/SingerProcessor.h"
#include "standalone/testing/RecordingPlayControl.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The processor has applied its state and its Singer holds a checked voice with its information.
bool processorReady(SingerProcessor& processor);

// Appends `count` quarter notes "ら" on C4 from the second measure on and sends the score.
bool singQuarterNotes(Singer& singer, int count);

// One song track with the default voice (the editor's commands registered, English texts, the `dark`
// or light theme), singing `notes` quarter notes from the second measure on, its undo history empty.
struct SingerTrackStage
{
    SingerTrackStage(bool dark, int notes);
    ~SingerTrackStage();
    Singer& singer() { return *processor->GetSinger(); }

    editor_testing::ScopedTheme theme;
    DefaultVoiceFolders folders;
    BreadcrumbLog log;
    VoiceCatalog catalog{InstalledVoicesFolder()};
    juce::UndoManager undo;
    TempoTrack tempo;
    TimeSignatureTrack timeSignature;
    KeyTrack key;
    juce::ApplicationCommandManager commands;
    RecordingPlayControl playControl;
    std::unique_ptr<SingerProcessor> processor;
};

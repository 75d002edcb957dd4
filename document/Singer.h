#pragma once
// The engine wrapper of one song track as the hosts create it: it also imports a whole score from a
// MIDI track, a MusicXML file (plain or compressed) or a related-product song unit, each as one
// undoable load, exports the track as MIDI, MusicXML or song-unit data, and publishes its notes
// ("OtherNotes") in the process-wide AllTrackNotesMap whenever its song changes.
//
// Message thread only.

#include "document/AllTrackNotesMap.h"
#include "document/HVSingerWrapper.h"
#include "document/MidiScoreBuilder.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace hvsynthesisdata
{
class HVSingerData;
}
namespace hvsinger2
{
class HVScore;
}
class BufferForParameterSaveAction;

class Singer : public HVSingerWrapper, public juce::ChangeListener
{
public:
    Singer(SentryWrapper* const& sink, juce::UndoManager* undoManager, TempoTrack* tempo,
           TimeSignatureTrack* timeSignature, KeyTrack* key,
           std::unique_ptr<SingerEngine> engine = CreateSingerEngine());
    ~Singer() override;

    // `notes` is the chosen track (may be null), `tempo` and `timeSignatures` every such event of the
    // file, all stamped in ticks; `timeFormat` the file's ticks per quarter note (frames when <= 0).
    bool LoadFromMIDI(const juce::MidiMessageSequence* notes, const juce::MidiMessageSequence& tempo,
                      const juce::MidiMessageSequence& timeSignatures, short timeFormat, double grid, bool skipTempo,
                      bool skipBeatAndKey, bool keyRelativeSolfege, const juce::String& defaultLyric,
                      bool nameTransaction);
    bool LoadFromMusicXML(const juce::File& path, bool skipTempo, bool skipBeatAndKey, bool keyRelativeSolfege,
                          const juce::String& defaultLyric, bool nameTransaction);
    bool LoadFromZQX(hvsynthesisdata::HVSingerData& data, bool skipTempo, bool skipBeatAndKey, bool nameTransaction);
    // Appends the track stamped in clocks (the caller writes 960 ticks per quarter note).
    bool SaveToMIDI(juce::MidiMessageSequence& sequence);
    // 1 on success, 0 on failure.
    int SaveScoreToFile(const juce::File& path);
    bool SetSingerData(hvsynthesisdata::HVSingerData& data);

    MidiScoreBuilder& GetBuilder() { return builder_; }
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void PublishNotes();

private:
    bool CheckReady(const juce::String& text);
    void FillDefaultLyrics(bool keyRelativeSolfege, const juce::String& defaultLyric);
    void NoteFirstMeasure();
    // The start of a score import: a new undo transaction when `transactionName` is not empty, the
    // before-action (owned by the undo manager from here on; a refusal leaves a breadcrumb of `failure`),
    // and the shared-edit hook when the import changes the tracks all song tracks share.
    void BeginScoreLoad(const juce::String& transactionName, juce::UndoableAction* before, const juce::String& failure,
                        bool shared);
    // Copies `from` into the song inside the open transaction; false when the engine score refused.
    bool CopyIntoScore(hvsinger2::HVScore& from, bool skipTempo, bool skipBeatAndKey);
    // The end of a score import inside its undo transaction: a failed copy is reported and undone, so
    // nothing half-loaded stays in the document or the history; otherwise the first measure is noted
    // and the parameters saved after the change. Releases `buffer`, then ends the edit.
    bool FinishScoreLoad(bool copied, const juce::String& failure,
                         juce::ReferenceCountedObjectPtr<BufferForParameterSaveAction>& buffer);

    MidiScoreBuilder builder_;
    std::shared_ptr<AllTrackNotesMap> allTrackNotes_;
};

#pragma once
// What the controller's imports and exports share (AudioController's Import*/Export* members live in
// TrackImport.cpp and MobileProject.cpp): the track name taken from a file path, the unit-type table
// of the related product's projects, the two notices an import may give, and the steps that add a
// track through the undoable actions inside the import's own transaction.
//
// Message thread only.

#include "standalone/audio/TrackRecord.h"
#include "standalone/tracks/ControllerOwner.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <memory>
#include <optional>

class AudioController;
class SentryWrapper;

// The characters between the last "/" and the last "."; everything after the "/" when the dot does
// not stand at least two characters after it.
juce::String TrackNameFromPath(const juce::String& path);

// The track type a project unit becomes: 3 an audio track, 0 and 2 none, anything else a song track.
std::optional<std::int32_t> TrackTypeForUnit(std::int64_t unitType);

// The version a track file states it was saved by, when that is newer than this program's.
inline constexpr const char* kNewestReadableVersion = "1.12.2.1";
// The warning for such a file.
ControllerOwner::Notice NewerVersionWarning(const juce::String& version);
// The notice that stored voices were replaced; `list` (may be empty) follows after a blank line.
ControllerOwner::Notice VoiceReplacedNotice(const juce::String& list);

// Where an import's transaction ends in the undo history, so that a score loaded later can join it
// while it is still the latest step.
struct ImportTail
{
    ImportTail(juce::UndoManager& undo, const juce::String& name);
    // Whether the current transaction is still the import's: no step has begun after it.
    bool IsCurrent() const;
    // Takes the current transaction's end as the import's.
    void Update();

    juce::UndoManager& undo;
    juce::String name;
    // The transaction's last action when the import ended; null when it performed none.
    const juce::UndoableAction* last = nullptr;
};

// One import's transaction on the controller's undo manager. Begun on construction; RollBack undoes
// what it performed and drops it from the history, giving back the redo steps that were there before.
class ImportTransaction
{
public:
    // `sentry` (may be null) receives the failure texts as "Problem" breadcrumbs.
    ImportTransaction(AudioController& controller, SentryWrapper* sentry, const juce::String& name);

    // The track record of a new track (state normal, not selected).
    static TrackRecord MakeRecord(const juce::String& name, std::int32_t type, double volume = 0.0, double pan = 0.0);
    // An AddTrackAction appending `record`; the new track's index, or -1 (and `failure` logged) when
    // the action refused.
    int AddTrack(const TrackRecord& record, const juce::String& failure);
    // A PostActionOfAddTrack for `index`; false (and `failure` logged) when refused.
    bool PostAction(int index, const juce::String& failure);
    // An AddAudioEventAction; false (and "Failed to add event." logged) when refused.
    bool AddEvent(int index, const juce::String& path, double offset);
    // The transaction's end as it stands now.
    std::shared_ptr<ImportTail> Tail() const;
    // Whether some action of the transaction performed.
    bool HasPerformed() const;
    void RollBack();
    // A "Problem" breadcrumb.
    void Problem(const juce::String& text) const;

private:
    AudioController& controller_;
    SentryWrapper* sentry_;
    juce::String name_;
};

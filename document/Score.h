#pragma once
// The song document of one song track: tempo, time-signature, key, dynamics and note tracks, and
// the "Song" tree in which a whole song is loaded, written and exchanged:
//   "Song" { "Tempo" { "Sound"... }, "Beat" { "Time"... }, "Score" { "Key", "Dynamics", "Note"... } }
// The tempo, time-signature and key tracks may be shared ones (the standalone program shares them
// between all song tracks); their owner must keep them alive longer than every Score that uses them.
//
// Message thread only. Clock conversions of the tempo track may run on any thread (TempoTrack.h).

#include "document/DynamicsTrack.h"
#include "document/KeyTrack.h"
#include "document/NoteTrack.h"
#include "document/TempoTrack.h"
#include "document/TimeSignatureTrack.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hvsinger2
{
class IHVScore;
}

class Score : public juce::ChangeBroadcaster
{
public:
    // A null track makes the document use its own track of that kind. The document starts
    // unmodified, with the default marks and no notes.
    explicit Score(TempoTrack* sharedTempo = nullptr, TimeSignatureTrack* sharedTimeSignature = nullptr,
                   KeyTrack* sharedKey = nullptr);
    ~Score() override;
    Score(const Score&) = delete;
    Score& operator=(const Score&) = delete;

    // The tracks in use. Edits go through their operations.
    TempoTrack& GetTempoTrack() { return *tempoTrack_; }
    const TempoTrack& GetTempoTrack() const { return *tempoTrack_; }
    // The document's own tempo track, the one in use only when none is shared: a track that records
    // from MIDI times its input by it.
    TempoTrack& GetOwnTempoTrack() { return ownTempoTrack_; }
    const TempoTrack& GetOwnTempoTrack() const { return ownTempoTrack_; }
    TimeSignatureTrack& GetTimeSignatureTrack() { return *timeSignatureTrack_; }
    const TimeSignatureTrack& GetTimeSignatureTrack() const { return *timeSignatureTrack_; }
    KeyTrack& GetKeyTrack() { return *keyTrack_; }
    const KeyTrack& GetKeyTrack() const { return *keyTrack_; }
    DynamicsTrack& GetDynamicsTrack() { return dynamicsTrack_; }
    const DynamicsTrack& GetDynamicsTrack() const { return dynamicsTrack_; }
    NoteTrack& GetNoteTrack() { return noteTrack_; }
    const NoteTrack& GetNoteTrack() const { return noteTrack_; }

    // The last clock the song uses: the latest mark, or the end of the last note; -1 when every
    // track is empty.
    int GetEndClock() const;

    // Replaces the content with that of a "Song" tree, through the undo manager; anything else is
    // ignored. Each container present replaces its tracks (sorted by Clock first, in the caller's
    // tree); events the tracks refuse are dropped. `skipTempo` keeps the tempo track,
    // `skipBeatAndKey` the time-signature and key tracks. Sends the change message afterwards.
    void SetSongTree(const juce::ValueTree& song, juce::UndoManager* undo, bool skipTempo, bool skipBeatAndKey);
    // A new, independent "Song" tree of the content. Notes without PastAnalyzedPhoneme get their
    // DefaultPhoneme there (an empty value when they have none); the document is not changed.
    juce::ValueTree CreateSongTree() const;

    // The transfer to and from the engine's score (ScoreTransfer.h).
    class ScoreForHVScore;
    class ScoreForMusicalSymbol;
    // Writes the song into an engine score, from measure 1 on (notes in the first measure are never
    // sent). `symbols` is the voice's singing-expression symbol tree; `substituteSymbols` sends the
    // full-width symbols as ASCII; `lyricTextOnly` leaves out the bracketed phonemes. False when the
    // engine refuses a mark, a note or a closing rest (the engine score is then partial).
    bool CopyToHVScore(hvsinger2::IHVScore& score, const juce::ValueTree& symbols, bool substituteSymbols,
                       bool lyricTextOnly) const;
    // Whether CopyToHVScore sends the same score with and without `lyricTextOnly` (no note from
    // measure 1 on has bracketed or remembered phonemes), so that one analysis serves both.
    bool SendsSameLyricTextOnly(const juce::ValueTree& symbols, bool substituteSymbols) const;
    // Writes the analysed phoneme labels (with one flag word each) back into the notes from measure 1
    // on, as "Phoneme" or "DefaultPhoneme" (`target`), without undo. Nothing happens when the lists
    // differ in length or the target is neither.
    void WriteAnalysedPhonemes(const std::vector<std::string>& names, const std::vector<std::uint64_t>& flags,
                               const juce::Identifier& target);
    // Whether some note starts inside the first measure.
    bool HasNotesInFirstMeasure() const;

private:
    TempoTrack* tempoTrack_;
    TempoTrack ownTempoTrack_;
    TimeSignatureTrack* timeSignatureTrack_;
    TimeSignatureTrack ownTimeSignatureTrack_;
    KeyTrack* keyTrack_;
    KeyTrack ownKeyTrack_;
    DynamicsTrack dynamicsTrack_;
    NoteTrack noteTrack_;
};

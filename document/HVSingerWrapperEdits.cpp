// The edit operations of a song track's wrapper: notes, marks, measures, timing, curves and the
// track-wide settings, each one named step on the undo manager (message thread only).

#include "document/HVSingerWrapper.h"
#include "document/LyricRules.h"
#include "document/ParameterSaveActions.h"
#include "document/ParameterTrees.h"
#include "document/SongTreeIds.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace ids = SongTreeIds;

namespace
{

// Supplies the kind word in the undo names and failure texts of the mark edits. The words differ
// from the tree types, so a Sound tree reads "Tempo". Another type gives an empty string, which
// leaves just "Add " or "Change " in the label.
juce::String KindName(const juce::Identifier& type)
{
    if (type == ids::Sound)
        return "Tempo";
    if (type == ids::Time)
        return "Time Signature";
    if (type == ids::Key)
        return "Key Signature";
    if (type == ids::Dynamics)
        return "Dynamic";
    return {};
}

// Orders indices for removal one at a time: taking out a high index leaves the lower ones valid.
// Repeats are dropped, since a second removal at the same index would hit the event that has slid
// into its place. {2, 5, 2} becomes {5, 2}.
std::vector<int> HighestFirst(std::vector<int> indices)
{
    std::sort(indices.begin(), indices.end(), std::greater<>());
    // std::unique drops only neighbouring repeats, so this has to follow the sort.
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

// Doubles as the list of curve types that ChangeFrameParameter accepts: a null result, as for type
// 11, makes it refuse the edit.
const char* FrameTypeName(int type)
{
    switch (type)
    {
    case 6:
        return "Alpha Details";
    case 7:
        return "Volume";
    case 8:
        return "Pitch";
    case 9:
        return "Vibrato Amplitude";
    case 10:
        return "Vibrato Frequency";
    case 12:
        return "Huskiness";
    default:
        return nullptr;
    }
}

// A negative start captures and writes nothing.
std::uint64_t StartOf(int position)
{
    return position < 0 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(position);
}

} // namespace

// ---- The bracket ----

void HVSingerWrapper::NotifyEditFailure(const juce::String& text)
{
    Breadcrumb(SentryWrapper::Problem, text);
    editFailureListeners_.call([&text](EditFailureListener& l) { l.editFailed(text); });
}

// Brackets a score change as one undo step. The before action, the change, the after action and
// whatever the `after` callback performs go into the same transaction, and both save actions share
// one buffer. Callers log their own name first; `change` must pass undoManager_ to what it alters,
// because a false return is answered by undoing the transaction.
bool HVSingerWrapper::RunEdit(const EditForm& form, const std::function<bool()>& change,
                              const std::function<void()>& after)
{
    if (onEditBegin)
        onEditBegin();
    // The cached length belongs to the score before the edit, so it is dropped before anything
    // changes. GetSynthesizedEndClock then has to work it out again.
    InvalidateLength();
    undoManager_->beginNewTransaction(form.undoName);
    BufferForParameterSaveAction::Ptr buffer = new BufferForParameterSaveAction(*this, form.timingMode, form.frameMode);
    // perform takes ownership of the action, whether or not it succeeds. A failure here is logged
    // and the change still goes ahead.
    if (!undoManager_->perform(new ParameterSaveActionBeforeScoreChange(*this, buffer)))
        Breadcrumb(SentryWrapper::Problem, form.failure);
    if (form.shared && onSharedEditBegin)
        onSharedEditBegin(*this);
    const bool changed = change();
    // Called before the result is looked at, so that a begin hook gets its matching end when the
    // change fails as well.
    if (form.shared && onSharedEditEnd)
        onSharedEditEnd(*this);
    if (!changed)
    {
        // Nothing half-done stays in the document or in the history.
        Breadcrumb(SentryWrapper::Problem, form.failure);
        // Takes back what this transaction has performed so far, for example the first two
        // removals when the third one fails. An earlier transaction is not touched.
        undoManager_->undoCurrentTransactionOnly();
        buffer = nullptr;
        if (onEditEnd)
            onEditEnd();
        return false;
    }
    // The score change stands even if this action fails: the listeners are told, `after` still
    // runs and the result is still true.
    if (!undoManager_->perform(new ParameterSaveActionAfterScoreChange(*this, buffer)))
        NotifyEditFailure(form.failure);
    // Runs once the after action has been performed, so curves and timing written here are laid
    // over its result. They still join the open transaction and are undone together with the score
    // change.
    if (after)
        after();
    buffer = nullptr;
    if (onEditEnd)
        onEditEnd();
    return true;
}

// The bracket for a track-wide value, where a single action is the whole change. It takes over
// `action`, which the undo manager owns from perform on. The form's modes and its shared flag are
// not read: the buffer gets 0 and 0, and the shared hooks are not called.
bool HVSingerWrapper::RunGlobalEdit(const EditForm& form, juce::UndoableAction* action)
{
    Breadcrumb(SentryWrapper::Normal, form.name);
    if (onEditBegin)
        onEditBegin();
    InvalidateLength();
    undoManager_->beginNewTransaction(form.undoName);
    BufferForParameterSaveAction::Ptr buffer = new BufferForParameterSaveAction(*this, 0, 0);
    if (!undoManager_->perform(new ParameterSaveActionBeforeScoreChange(*this, buffer)))
        Breadcrumb(SentryWrapper::Problem, form.failure);
    // No rollback follows a failure, unlike in RunEdit: the undo manager does not record an action
    // whose perform returns false. The closing save action runs either way, and the caller gets
    // this result.
    const bool ok = undoManager_->perform(action);
    if (!ok)
        Breadcrumb(SentryWrapper::Problem, form.failure);
    if (!undoManager_->perform(new ParameterSaveActionAfterScoreChange(*this, buffer)))
        Breadcrumb(SentryWrapper::Problem, form.failure);
    buffer = nullptr;
    if (onEditEnd)
        onEditEnd();
    return ok;
}

// ---- Notes ----

bool HVSingerWrapper::AddNote(const juce::ValueTree& note)
{
    Breadcrumb(SentryWrapper::Normal, "AddNote");
    // Checked before RunEdit, so a tree of the wrong type neither calls the hooks nor opens a
    // transaction.
    if (!note.isValid() || !note.hasType(ids::Note))
    {
        Breadcrumb(SentryWrapper::Problem, "Invalid input");
        return false;
    }
    return RunEdit({"AddNote", "Add Note", "Failed to add note", 0, 0, false},
                   [&] { return score_.GetNoteTrack().AddEvent(note, undoManager_); });
}

// Replaces the notes at `indices` with the entries of `notes` at the same positions, in a single
// ChangeEvents call.
bool HVSingerWrapper::ChangeNotes(const std::vector<int>& indices, const std::vector<juce::ValueTree>& notes)
{
    Breadcrumb(SentryWrapper::Normal, "ChangeNotes");
    NoteTrack& track = score_.GetNoteTrack();
    bool same = true;
    // Stops at the first pair that differs. When the compared pairs are equivalent the call
    // succeeds without a transaction, so a drag that ends where it began leaves no step in the
    // history.
    for (size_t i = 0; i < std::min(indices.size(), notes.size()) && same; ++i)
        same = track.GetEvent(indices[i]).isEquivalentTo(notes[i]);
    if (indices.empty() || same)
        return true;
    return RunEdit({"ChangeNotes", "Change Note", "Failed to change notes", 0, 0, false},
                   [&] { return track.ChangeEvents(indices, notes, undoManager_); });
}

bool HVSingerWrapper::DeleteNote(int index)
{
    Breadcrumb(SentryWrapper::Normal, "DeleteNote");
    return RunEdit({"DeleteNote", "Delete Note", "Failed to delete note", 0, 0, false},
                   [&] { return score_.GetNoteTrack().RemoveEvent(index, undoManager_); });
}

bool HVSingerWrapper::DeleteNotes(const std::vector<int>& indices)
{
    Breadcrumb(SentryWrapper::Normal, "DeleteNotes");
    // From the highest down, so that no removal shifts a later one.
    const std::vector<int> order = HighestFirst(indices);
    return RunEdit({"DeleteNotes", "Delete Note", "Failed to delete notes", 0, 0, false},
                   [&]
                   {
                       // One refused removal ends the loop with false, and RunEdit then restores
                       // the notes already taken out. The notes go together or stay together.
                       for (int index : order)
                           if (!score_.GetNoteTrack().RemoveEvent(index, undoManager_))
                               return false;
                       return true;
                   });
}

bool HVSingerWrapper::PasteNotes(const std::vector<juce::ValueTree>& notes)
{
    Breadcrumb(SentryWrapper::Normal, "PasteNotes");
    return RunEdit({"PasteNotes", "Paste Note", "Failed to paste notes", 0, 0, false},
                   [&]
                   {
                       // Notes are added in the order given. If one is refused, those added before
                       // it are undone by RunEdit, so a paste does not end halfway.
                       for (const juce::ValueTree& note : notes)
                           if (!score_.GetNoteTrack().AddEvent(note, undoManager_))
                               return false;
                       return true;
                   });
}

// Swaps several notes for the one the caller has prepared; nothing is computed from the old notes
// here. With no index there would be nothing to replace, so the call fails before a transaction
// opens.
bool HVSingerWrapper::JoinNotes(const std::vector<int>& indices, const juce::ValueTree& joined)
{
    Breadcrumb(SentryWrapper::Normal, "JoinNotes");
    if (indices.empty())
        return false;
    const std::vector<int> order = HighestFirst(indices);
    return RunEdit({"JoinNotes", "Join Note", "Failed to join note", 0, 0, false},
                   [&]
                   {
                       for (int index : order)
                           if (!score_.GetNoteTrack().RemoveEvent(index, undoManager_))
                               return false;
                       // Added after the removals, because the indices in `order` were taken from
                       // the track as it was before and an added note could shift them.
                       return score_.GetNoteTrack().AddEvent(joined, undoManager_);
                   });
}

bool HVSingerWrapper::SplitNote(int index, const std::vector<juce::ValueTree>& parts)
{
    Breadcrumb(SentryWrapper::Normal, "SplitNote");
    if (parts.empty())
        return false;
    return RunEdit({"SplitNote", "Split Note", "Failed to split note", 0, 0, false},
                   [&]
                   {
                       // The original goes first, while `index` still names it. Adding a part
                       // could move it to another position.
                       if (!score_.GetNoteTrack().RemoveEvent(index, undoManager_))
                           return false;
                       for (const juce::ValueTree& part : parts)
                           if (!score_.GetNoteTrack().AddEvent(part, undoManager_))
                               return false;
                       return true;
                   });
}

// Rounds both ends of each listed note to the grid, rather than its start and length. With grid
// 480, a note from 700 to 1000 becomes 480 to 960, so its duration grows from 300 to 480. A note
// whose two ends meet on one grid line is removed.
bool HVSingerWrapper::QuantizeNotes(const std::vector<int>& indices, int grid)
{
    Breadcrumb(SentryWrapper::Normal, "QuantizeNotes");
    // A grid of 0 would divide by zero below. A step of 1 leaves whole clocks as they are.
    const double step = grid == 0 ? 1.0 : static_cast<double>(grid);
    std::vector<int> order = indices;
    // Ascending order is what makes `offset` work: a removal shifts the indices still to come, and
    // those already stored in `changed` lie below it and stay valid.
    std::sort(order.begin(), order.end());
    return RunEdit({"QuantizeNotes", "Quantize Notes", "Failed to quantize notes", 0, 0, false},
                   [&]
                   {
                       NoteTrack& track = score_.GetNoteTrack();
                       std::vector<int> changed;
                       std::vector<juce::ValueTree> copies;
                       int offset = 0;
                       for (int entry : order)
                       {
                           // Corrects the caller's index for the notes removed so far. After one
                           // removal, the entry 7 is found at 6.
                           const int index = entry + offset;
                           juce::ValueTree note = track.GetEvent(index);
                           if (!note.isValid())
                               return false;
                           const double clock = EventTrack::ClockOf(note);
                           // The sum is formed in double, so a late clock plus a long duration
                           // cannot overflow int.
                           const double end = clock + static_cast<int>(note.getProperty(ids::Duration));
                           const double start = std::round(clock / step) * step;
                           const double stop = std::round(end / step) * step;
                           // Must come before the casts below, since converting a double outside
                           // the range of int is undefined. Rounding upwards can push an end near
                           // the limit beyond it.
                           if (start < std::numeric_limits<int>::min() || stop > std::numeric_limits<int>::max())
                               return false;
                           // With grid 480, a note from 100 to 200 has both ends rounded to 0 and
                           // would be left without length.
                           if (static_cast<int>(start) == static_cast<int>(stop))
                           {
                               if (!track.RemoveEvent(index, undoManager_))
                                   return false;
                               --offset;
                               continue;
                           }
                           note.setProperty(ids::Clock, static_cast<int>(start), nullptr);
                           note.setProperty(ids::Duration, static_cast<int>(stop) - static_cast<int>(start), nullptr);
                           changed.push_back(index);
                           copies.push_back(note);
                       }
                       // The moved notes are handed over together after the loop, so the indices
                       // used inside it are shifted by removals alone. An empty list is a success:
                       // the notes were all removed, or none was given.
                       return changed.empty() || track.ChangeEvents(changed, copies, undoManager_);
                   });
}

// ---- Marks and measures ----

bool HVSingerWrapper::AddMark(const juce::ValueTree& mark, bool solfege)
{
    Breadcrumb(SentryWrapper::Normal, "AddMark");
    const juce::Identifier kind = mark.getType();
    EventTrack* track = GetTrackByType(kind);
    // Tempo, time and key signature edits are marked as shared, so RunEdit calls the shared hooks
    // around them. A dynamics edit goes without those calls.
    return RunEdit({"AddMark", "Add " + KindName(kind), "Failed to add " + KindName(kind), 0, 0, kind != ids::Dynamics},
                   [&]
                   {
                       // An unknown kind has no track and fails here, inside the change, so it
                       // takes RunEdit's failure path.
                       if (!track || !track->AddEvent(mark, undoManager_))
                           return false;
                       // Solfege lyrics follow the key, so they are refreshed after the new key is
                       // in the track. Doing it inside the change puts it ahead of the closing
                       // save action.
                       if (solfege && kind == ids::Key)
                           RefreshSolfegeLyrics();
                       return true;
                   });
}

// Accepts marks of mixed kinds and looks up the track for each one. The edit counts as shared
// whatever the kinds are, unlike in AddMark.
bool HVSingerWrapper::AddMarks(const std::vector<juce::ValueTree>& marks, bool solfege)
{
    Breadcrumb(SentryWrapper::Normal, "AddMarks");
    return RunEdit({"AddMarks", "Add Mark", "Failed to add marks", 0, 0, true},
                   [&]
                   {
                       for (const juce::ValueTree& mark : marks)
                       {
                           EventTrack* track = GetTrackByType(mark.getType());
                           // A mark without a track is passed over, whereas a refusal by its track
                           // fails the edit and undoes the marks added before it.
                           if (track && !track->AddEvent(mark, undoManager_))
                               return false;
                       }
                       // The first mark alone decides: a list that begins with a tempo and holds a
                       // key further on does not refresh the lyrics.
                       if (solfege && !marks.empty() && marks.front().hasType(ids::Key))
                           RefreshSolfegeLyrics();
                       return true;
                   });
}

bool HVSingerWrapper::ChangeMark(int index, const juce::ValueTree& mark, bool solfege)
{
    Breadcrumb(SentryWrapper::Normal, "ChangeMark");
    const juce::Identifier kind = mark.getType();
    EventTrack* track = GetTrackByType(kind);
    if (!track)
    {
        Breadcrumb(SentryWrapper::Problem, "Invalid input");
        return false;
    }
    // An equivalent mark is a success without a transaction, so confirming a dialog unchanged adds
    // no undo step.
    if (track->GetEvent(index).isEquivalentTo(mark))
        return true;
    return RunEdit(
        {"ChangeMark", "Change " + KindName(kind), "Failed to change " + KindName(kind), 0, 0, kind != ids::Dynamics},
        [&]
        {
            if (!track->ChangeEvent(index, mark, undoManager_))
                return false;
            if (solfege && kind == ids::Key)
                RefreshSolfegeLyrics();
            return true;
        });
}

bool HVSingerWrapper::ChangeMarks(const std::vector<int>& indices, const std::vector<juce::ValueTree>& marks,
                                  bool solfege)
{
    Breadcrumb(SentryWrapper::Normal, "ChangeMarks");
    // Equal, nonzero sizes pair each index with a mark, and they make marks.front() below valid.
    if (indices.empty() || indices.size() != marks.size())
        return false;
    const juce::Identifier kind = marks.front().getType();
    // The indices refer to one track, picked from the first mark. A mark of another kind would
    // land in the wrong track, so a mixed list is refused before anything changes.
    for (const juce::ValueTree& mark : marks)
    {
        if (!mark.hasType(kind))
        {
            Breadcrumb(SentryWrapper::Problem, "More than one type of TAG is included.");
            return false;
        }
    }
    EventTrack* track = GetTrackByType(kind);
    if (!track)
    {
        Breadcrumb(SentryWrapper::Problem, "Invalid input");
        return false;
    }
    return RunEdit({"ChangeMarks", "Change Mark", "Failed to change marks", 0, 0, kind != ids::Dynamics},
                   [&]
                   {
                       if (!track->ChangeEvents(indices, marks, undoManager_))
                           return false;
                       if (solfege && kind == ids::Key)
                           RefreshSolfegeLyrics();
                       return true;
                   });
}

bool HVSingerWrapper::DeleteMark(int index, const juce::Identifier& kind, bool solfege)
{
    return DeleteMarks({index}, kind, solfege);
}

bool HVSingerWrapper::DeleteMarks(const std::vector<int>& indices, const juce::Identifier& kind, bool solfege)
{
    // DeleteMark comes through here with a single index, so the log name is chosen by the count.
    Breadcrumb(SentryWrapper::Normal, indices.size() == 1 ? "DeleteMark" : "DeleteMarks");
    EventTrack* track = GetTrackByType(kind);
    const std::vector<int> order = HighestFirst(indices);
    return RunEdit(
        {"DeleteMarks", "Delete " + KindName(kind), "Failed to delete " + KindName(kind), 0, 0, kind != ids::Dynamics},
        [&]
        {
            if (!track)
                return false;
            for (int index : order)
                if (!track->RemoveEvent(index, undoManager_))
                    return false;
            if (solfege && kind == ids::Key)
                RefreshSolfegeLyrics();
            return true;
        });
}

// Returns the end of the synthesized song as a clock, using the cached length or computing it
// first. If it cannot be computed the result is 0. The length is held in seconds, so the tempo
// track is needed to convert it.
int HVSingerWrapper::GetSynthesizedEndClock()
{
    if (!lengthValid_ && !UpdateSynthesizedLength())
        return 0;
    return score_.GetTempoTrack().SecondsToClock(Seconds{synthesizedLength_.load()}).value;
}

// Opens a gap of `count` measures at the start of the measure that holds `clock`, using the time
// signature in force there. Events from that point on move later, and the edited curves are moved
// by the same distance in the second callback.
bool HVSingerWrapper::InsertMeasures(int clock, int count)
{
    Breadcrumb(SentryWrapper::Normal, "InsertMeasures");
    const juce::String failure = "Failed to insert measure.";
    if (clock < 0 || count <= 0)
    {
        Breadcrumb(SentryWrapper::Problem, failure);
        return false;
    }
    TimeSignatureTrack& signatures = score_.GetTimeSignatureTrack();
    // The measure position is fractional; flooring it takes a clock in the middle of a measure
    // back to that measure's first clock.
    const int start =
        signatures
            .MeasureToClock(MeasureNumber{static_cast<int>(std::floor(signatures.ClockToMeasure(Clock{clock}).value))})
            .value;
    if (start >= GetSynthesizedEndClock())
        return true;
    int beats = 4, beatType = 4;
    signatures.GetTimeSignature(clock, beats, beatType);
    // A measure of 4/4 is 3840 clocks and one of 3/4 is 3 * 3840 / 4 = 2880, so two measures of
    // 3/4 shift by 5760. The product with `count` is formed in 64 bits, and a beat type of 0
    // cannot divide.
    const std::int64_t shift = std::int64_t{beats * 3840 / std::max(beatType, 1)} * count;
    // No clock may leave the 32-bit range.
    std::array<EventTrack*, 5> tracks{&score_.GetNoteTrack(), &score_.GetTempoTrack(), &signatures,
                                      &score_.GetKeyTrack(), &score_.GetDynamicsTrack()};
    std::int64_t last = 0;
    for (EventTrack* track : tracks)
        for (int i = 0; i < track->GetNumEvents(); ++i)
        {
            const juce::ValueTree event = track->GetTree().getChild(i);
            std::int64_t end = EventTrack::ClockOf(event);
            // A note reaches past its clock by its duration, so the limit is tested against its
            // end.
            if (event.hasType(ids::Note))
                end += static_cast<int>(event.getProperty(ids::Duration));
            last = std::max(last, end);
        }
    if (shift <= 0 || last + shift > std::numeric_limits<std::int32_t>::max())
    {
        Breadcrumb(SentryWrapper::Problem, failure);
        return false;
    }
    // Copied before the edit starts, so that the insertion below works on frame positions from
    // before the shift.
    std::array<std::vector<double>, 6> arrays = editedFrames_;
    return RunEdit(
        {"InsertMeasures", count > 1 ? "Insert Measures" : "Insert Measure", failure, 0, 1, true},
        [&]
        {
            for (EventTrack* track : tracks)
            {
                juce::ValueTree tree = track->GetTree();
                const bool marks = track != &score_.GetNoteTrack();
                for (int i = 0; i < tree.getNumChildren(); ++i)
                {
                    juce::ValueTree event = tree.getChild(i);
                    const int at = EventTrack::ClockOf(event);
                    // A mark at clock 0 stays, because the song needs its opening tempo, key and
                    // signature there even when measures go in at the front. Notes at 0 do move. A
                    // note that begins before `start` and sounds across it keeps its clock and
                    // length.
                    if (at >= start && !(marks && at == 0))
                        event.setProperty(ids::Clock, static_cast<int>(at + shift), undoManager_);
                }
            }
            return true;
        },
        [&]
        {
            // Curves hold one frame per 10 clocks. Inserting 3840 clocks at clock 7680 puts 384
            // unedited frames at frame 768.
            const size_t position = static_cast<size_t>(start / 10);
            for (std::vector<double>& array : arrays)
                if (array.size() >= position)
                    array.insert(array.begin() + static_cast<std::ptrdiff_t>(position), static_cast<size_t>(shift / 10),
                                 kUneditedValue);
            for (size_t row = 0; row < arrays.size(); ++row)
                if (!undoManager_->perform(
                        new FrameParameterChange(*this, kFrameParameterTable[row].type, std::move(arrays[row]), 0)))
                    Breadcrumb(SentryWrapper::Problem, failure);
        });
}

// ---- Timing, curves and track-wide settings ----

bool HVSingerWrapper::ChangeElapsedTimeParameter(const std::vector<double>& values, int first)
{
    Breadcrumb(SentryWrapper::Normal, "ChangeElapsedTimeParameter");
    if (onEditBegin)
        onEditBegin();
    InvalidateLength();
    undoManager_->beginNewTransaction("Change Timing");
    const bool ok = undoManager_->perform(new DurationParameterChange(*this, values, StartOf(first), true));
    if (onEditEnd)
        onEditEnd();
    return ok;
}

// Writes part of one curve as its own undo step. The type is checked before the hooks run, and
// unlike the timing edit this leaves the cached length as it is.
bool HVSingerWrapper::ChangeFrameParameter(int type, const std::vector<double>& values, int position)
{
    Breadcrumb(SentryWrapper::Normal, "ChangeFrameParameter");
    const char* name = FrameTypeName(type);
    if (!name)
        return false;
    if (onEditBegin)
        onEditBegin();
    undoManager_->beginNewTransaction(juce::String("Change ") + name);
    const bool ok = undoManager_->perform(new FrameParameterChange(*this, type, values, StartOf(position)));
    if (onEditEnd)
        onEditEnd();
    return ok;
}

bool HVSingerWrapper::ChangeVibrato(int type1, const std::vector<double>& values1, int position1, int type2,
                                    const std::vector<double>& values2, int position2)
{
    Breadcrumb(SentryWrapper::Normal, "ChangeVibrato");
    if (onEditBegin)
        onEditBegin();
    // Both curves go into one transaction, so a single undo takes back the pair. The second is
    // written even if the first fails, and false then reports that at least one did.
    undoManager_->beginNewTransaction("Change Vibrato");
    bool ok = true;
    if (!undoManager_->perform(new FrameParameterChange(*this, type1, values1, StartOf(position1))))
    {
        Breadcrumb(SentryWrapper::Problem, "Failed to change vibrato.");
        ok = false;
    }
    if (!undoManager_->perform(new FrameParameterChange(*this, type2, values2, StartOf(position2))))
    {
        Breadcrumb(SentryWrapper::Problem, "Failed to change vibrato.");
        ok = false;
    }
    if (onEditEnd)
        onEditEnd();
    return ok;
}

bool HVSingerWrapper::SetGlobalInterpolationRatio(const std::vector<double>& ratios)
{
    return RunGlobalEdit({"SetGlobalInterpolationRatio", "Change Emotion Parameters",
                          "Failed to change global interpolaion ratio", 0, 0, false},
                         new GlobalInterpolationRatioChange(*this, ratios));
}

bool HVSingerWrapper::ChangeGlobalParameter(int index, double value)
{
    static const char* const names[] = {"Global Tune", "Global Vibrato Amplitude", "Global Vibrato Frequency",
                                        "Global Alpha Details", "Global Huskiness"};
    // `names` has five entries, so the check must come before the lookup.
    if (index < 0 || index > 4)
        return false;
    const juce::String name = names[index];
    return RunGlobalEdit({"ChangeGlobalParameter", "Change " + name, "Failed to change " + name, 0, 0, false},
                         new GlobalParameterChange(*this, index, value));
}

bool HVSingerWrapper::ChangeTuningPitch(double value)
{
    // The arguments are evaluated before the edit begins, so the action receives the pitch in
    // force beforehand next to the new one.
    return RunGlobalEdit({"ChangeTuningPitch", "Change Tuning Pitch", "Failed to change tuning pitch", 0, 0, false},
                         new VocoderLogF0ShiftChange(*this, GetTuningPitch(), value));
}

// Moves the first vowel of each note that touches the range onto the note's clock, so leading
// consonants sound ahead of it. Timing is a flat list of end times in seconds, with `states_`
// entries per phoneme; a phoneme therefore starts at the entry just before its own first one.
void HVSingerWrapper::CorrectVowelTiming(int start, int end)
{
    Breadcrumb(SentryWrapper::Normal, "CorrectVowelTiming");
    if (start == end)
        return;
    const std::vector<std::string> vowels = GetVowelList(analyzerLanguage_);
    const std::vector<std::string> markers = GetPhonemeMarkers(analyzerLanguage_);
    if (vowels.empty())
        return;
    std::vector<double> timing;
    GetElapsedTimeParameter(timing, false);
    const int s = states_;
    const NoteTrack& notes = score_.GetNoteTrack();
    const TempoTrack& tempo = score_.GetTempoTrack();
    for (int index = 0; index < notes.GetNumEvents() && s > 0; ++index)
    {
        const juce::ValueTree note = notes.GetEvent(index);
        const int clock = EventTrack::ClockOf(note);
        if (clock > end)
            break;
        // The note ends at or before the range. Notes are in clock order, so the test above can
        // stop the loop, but an early note merely gets skipped.
        if (std::int64_t{clock} + static_cast<int>(note.getProperty(ids::Duration)) <= start)
            continue;
        int g = 0, n = 0;
        // With g at 0 the note holds the first phoneme of the list, which has no entry before it
        // to move. The size test keeps the indices below inside `timing`.
        if (!GetNotePhonemeRange(index, analysedPhonemes_, g, n) || n <= 0 || g == 0 ||
            timing.size() < static_cast<size_t>(s) * static_cast<size_t>(g + n))
            continue;
        juce::StringArray phonemes;
        phonemes.addTokens(note.getProperty(ids::Phoneme).toString(), ",", "");
        for (int j = 0; j < n && j < phonemes.size(); ++j)
        {
            std::string bare = phonemes[j].toStdString();
            // Strips the markers wherever they occur, so that a marked vowel still matches the
            // plain list. An empty marker has to be excluded, as find would report it at 0
            // forever.
            for (const std::string& marker : markers)
                for (size_t at = bare.find(marker); !marker.empty() && at != std::string::npos; at = bare.find(marker))
                    bare.erase(at, marker.size());
            if (std::find(vowels.begin(), vowels.end(), bare) == vowels.end())
                continue;
            // With 5 states, g = 2 and j = 1, the vowel starts at entry 5 * 3 - 1 = 14.
            const int i = s * (g + j) - 1;
            const double d = tempo.ClockToSeconds(Clock{clock}).value - timing[static_cast<size_t>(i)];
            // Carries the inner boundaries of the phoneme before and of the vowel along with the
            // vowel's start, entries 10 to 18 in that example. The spacing between them is kept.
            for (int k = std::max(0, i - (s - 1)); k <= i + (s - 1) && k < static_cast<int>(timing.size()); ++k)
                timing[static_cast<size_t>(k)] += d;
            // Works back from the moved block and pushes earlier boundaries until neighbours are 5
            // ms apart. It can stop at the first gap that is wide enough, because what lies before
            // it has not been moved.
            for (int k = i - (s - 1); k >= 1; --k)
            {
                auto& before = timing[static_cast<size_t>(k - 1)];
                if (!(timing[static_cast<size_t>(k)] - before < 0.0050000001))
                    break;
                before = timing[static_cast<size_t>(k)] - 0.005;
            }
            // The same towards later entries, starting just after the moved block: entry 19 in the
            // example.
            for (int k = i + s; k < static_cast<int>(timing.size()); ++k)
            {
                auto& after = timing[static_cast<size_t>(k)];
                if (!(after - timing[static_cast<size_t>(k - 1)] < 0.0050000001))
                    break;
                after = timing[static_cast<size_t>(k - 1)] + 0.005;
            }
            // One vowel per note is aligned; later ones keep the timing they have.
            break;
        }
    }
    ChangeElapsedTimeParameter(timing, 0);
}

// Hands out a deep copy, so a caller that edits the list does not alter voiceInformation_. A voice
// without the list gives an invalid tree.
juce::ValueTree HVSingerWrapper::GetEmotionList() const
{
    const juce::ValueTree list = voiceInformation_.getChildWithName("EmotionList");
    return list.isValid() ? list.createCopy() : juce::ValueTree();
}

void HVSingerWrapper::NotifyEmotionListChanged()
{
    const juce::ValueTree list = GetEmotionList();
    voiceListeners_.call([&list](VoiceListener& l) { l.emotionListChanged(list); });
}

// Sends the ratios straight to the engine, without an undo step. The cached length is dropped
// before the call, and the length update afterwards is told whether the engine returned 0, its
// success code.
std::int64_t HVSingerWrapper::SetEngineInterpolationRatio(const std::vector<double>& ratios)
{
    InvalidateLength();
    const std::int64_t code = engine_->SetGlobalInterpolationRatio(ratios);
    UpdateLengthAfterPush(code == 0);
    return code;
}

// Has the engine compute the span from `start` to `start + length` and discards the values;
// success is what the caller learns. The lock is held for the whole call, so another user of the
// engine under lock_ waits for it.
bool HVSingerWrapper::DriveDnnBlock(double start, double length)
{
    std::vector<double> out;
    const juce::ScopedLock guard(lock_);
    if (engine_->GetParameter(101, out, start, start + length, true) != 0)
    {
        Breadcrumb(SentryWrapper::Problem, "Failed to drive DNN block.");
        return false;
    }
    return true;
}

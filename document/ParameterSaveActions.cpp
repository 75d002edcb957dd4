/*
 * Keeps the engine's timing, curves, global values and voice in step with undo and redo of the
 * song. Snapshots are taken when an action or its buffer is built, and a Before and an After
 * action share one buffer around the edit. juce::UndoManager undoes a transaction in reverse, so
 * the After action's perform runs last going forward and the Before action's undo runs last going
 * back; both therefore see a finished song. The song goes to the engine first, then timing, then
 * curves, because timing entries are counted per phoneme of that song. A refusal fails a first
 * perform, while later ones in the brackets and single actions are reported through
 * NotifyEditFailure and the step stands.
 */
#include "document/ParameterSaveActions.h"

#include "document/HVSingerWrapper.h"
#include "document/ParameterTrees.h"
#include "document/SongTreeIds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ids = SongTreeIds;

namespace
{

// An entry counts as edited, and a carried value as distinct from the generated one, from here on.
constexpr double kEditedThreshold = static_cast<double>(0.005f);
constexpr const char* kEngineRefusedOnUndo = "Failed to send the restored song to the engine.";

// Converting a double outside the int range is undefined behaviour, so rounded clocks pass through
// here before they become a Clock.
int ClampClock(double clock)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, also ends
    // here instead of reaching the cast.
    if (!(clock > std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (clock > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(clock);
}

// Uses the tempo track as it is at the moment of the call, so the same seconds can give another
// clock after a tempo edit.
double SecondsToClocks(const HVSingerWrapper& wrapper, double seconds)
{
    return static_cast<double>(wrapper.GetScore().GetTempoTrack().SecondsToClock(Seconds{seconds}).value);
}

// `saved` with every entry that stood at its generated value (`savedGenerated`) when it was saved
// replaced by what the score generates now: a song re-timed in between (another tempo in force than
// the one its engine last timed) keeps its untouched entries untouched instead of pinning them as
// edits. Edited entries come back as saved.
std::vector<double> FollowGenerated(HVSingerWrapper& wrapper, const std::vector<double>& saved,
                                    const std::vector<double>& savedGenerated)
{
    // A size mismatch, such as the empty generated list of a snapshot taken without a ready
    // engine, means untouched entries cannot be told apart; the saved timing then goes out as it
    // is.
    if (savedGenerated.size() != saved.size())
        return saved;
    std::vector<double> now;
    wrapper.GetElapsedTimeParameter(now, true);
    if (now.size() != saved.size())
        return saved;
    std::vector<double> out = saved;
    // Exact equality is intended: FirstPerform stores the generated double itself for an unedited
    // entry. With saved {1.0, 2.2}, savedGenerated {1.0, 2.0} and now {1.5, 3.0}, the result is
    // {1.5, 2.2}.
    for (size_t i = 0; i < out.size(); ++i)
        if (saved[i] == savedGenerated[i])
            out[i] = now[i];
    return out;
}

// Splits at commas with no quote characters, so a quote mark stays part of a phoneme. Empty text
// gives an empty list, which BuildTimingSpans takes as a note to pass over.
std::vector<std::string> SplitPhonemes(const juce::String& text)
{
    std::vector<std::string> out;
    if (text.isEmpty())
        return out;
    juce::StringArray parts;
    parts.addTokens(text, ",", "");
    for (const juce::String& part : parts)
        out.push_back(part.toStdString());
    return out;
}

} // namespace

// ---- Timing spans ----

bool BuildTimingSpans(const std::vector<std::string>& phonemes, const Score& score, int states,
                      std::vector<TimingSpan>& out)
{
    // Walks the engine's phoneme list and the notes side by side with one cursor that never moves
    // back. With 5 states, phonemes {x, k, a, x} and one note "k,a", the result is a gap over
    // entries 0 to 5 and a note span over 5 to 15, end exclusive. Phonemes after the last note get
    // no span.
    out.clear();
    if (phonemes.empty())
        return true;
    // Notes that start before measure 1 are passed over and get no span of their own.
    const int limit = score.GetTimeSignatureTrack().MeasureToClock(MeasureNumber{1}).value;
    const NoteTrack& notes = score.GetNoteTrack();
    size_t cursor = 0;
    for (int index = 0; index < notes.GetNumEvents(); ++index)
    {
        const juce::ValueTree note = notes.GetEvent(index);
        if (!note.isValid() || EventTrack::ClockOf(note) < limit)
            continue;
        const std::vector<std::string> own = SplitPhonemes(note.getProperty(ids::Phoneme).toString());
        if (own.empty())
            continue;
        // mark is the first phoneme not yet given to a span; the distance from mark to cursor
        // becomes the length of the next span.
        size_t mark = cursor;
        for (size_t k = 0; k < own.size(); ++k)
        {
            // For the first phoneme of a note the skipped entries become a gap below. For a later
            // one they stay inside the note's span, since its length is taken from cursor minus
            // mark.
            while (cursor < phonemes.size() && phonemes[cursor] != own[k])
                ++cursor;
            // The list and the notes do not fit together. Spans found so far remain in `out`, so a
            // caller must not use them after false.
            if (cursor >= phonemes.size())
                return false;
            if (k == 0 && cursor > mark)
            {
                TimingSpan gap;
                // A gap runs from the end of the previous span, or from clock 0, up to this note;
                // the length is held at 0 if the note starts earlier than that.
                gap.startClock = out.empty() ? 0 : out.back().startClock + out.back().durationClocks;
                gap.durationClocks = std::max(0, EventTrack::ClockOf(note) - gap.startClock);
                gap.phonemes.assign(phonemes.begin() + static_cast<std::ptrdiff_t>(mark),
                                    phonemes.begin() + static_cast<std::ptrdiff_t>(cursor));
                gap.firstEntry = states * static_cast<int>(mark);
                gap.endEntry = std::max(gap.firstEntry, gap.firstEntry + states * static_cast<int>(cursor - mark));
                gap.isGap = true;
                out.push_back(gap);
                // The note's own span must begin after the gap, otherwise the gap's entries would
                // be counted twice.
                mark = cursor;
            }
            ++cursor;
        }
        TimingSpan span;
        span.startClock = EventTrack::ClockOf(note);
        span.durationClocks = static_cast<int>(note.getProperty(ids::Duration));
        span.phonemes = own;
        span.firstEntry = states * static_cast<int>(mark);
        span.endEntry = std::max(span.firstEntry, span.firstEntry + states * static_cast<int>(cursor - mark));
        span.noteIndex = index;
        out.push_back(span);
    }
    return true;
}

// Writes into newOffsets the clock distance from the new generated timing at which each entry of a
// matched span should stand. Entries it does not write keep the caller's value, which is 0 in
// FirstPerform and means unedited.
void TimingSpan::CarryOffsets(const TimingSpan& oldSpan, const TimingSpan& newSpan,
                              const std::vector<double>& oldSentClocks, const std::vector<double>& newClocks,
                              const std::vector<double>& oldOffsets, std::vector<double>& newOffsets)
{
    if (oldSpan.firstEntry == oldSpan.endEntry || newSpan.firstEntry == newSpan.endEntry || oldSpan.firstEntry < 0 ||
        newSpan.firstEntry < 0)
        return;
    // Both entry ranges come from phoneme counts, while the vectors come from timing lists that
    // may be shorter, so the bounds are checked before any indexing.
    if (oldOffsets.size() < static_cast<size_t>(oldSpan.endEntry) ||
        newOffsets.size() < static_cast<size_t>(newSpan.endEntry) || oldSentClocks.size() < oldOffsets.size() ||
        newClocks.size() < newOffsets.size())
        return;
    const int count = newSpan.endEntry - newSpan.firstEntry;
    if (count == oldSpan.endEntry - oldSpan.firstEntry)
    {
        const bool sameStart = oldSpan.startClock == newSpan.startClock;
        for (int k = 0; k < count; ++k)
        {
            const size_t i = static_cast<size_t>(newSpan.firstEntry + k);
            const size_t j = static_cast<size_t>(oldSpan.firstEntry + k);
            // A span that kept its start keeps the absolute clock: sent at 1000 and now generated
            // at 960 gives 40, landing on 1000 again. A moved span keeps its relative shift: an
            // old offset of 40 on an entry now generated at 1440 gives 1480.
            if (std::abs(oldOffsets[j]) >= kEditedThreshold)
                newOffsets[i] = sameStart ? oldSentClocks[j] - newClocks[i] : oldOffsets[j];
        }
        return;
    }
    // Entries hold end times, so the start of a span is the entry before it; for the first entry
    // of the song that index is -1 and reads as clock 0.
    const auto at = [](const std::vector<double>& v, int i) { return i < 0 ? 0.0 : v[static_cast<size_t>(i)]; };
    const double oldLength = at(oldSentClocks, oldSpan.endEntry - 1) - at(oldSentClocks, oldSpan.firstEntry - 1);
    const double newLength = at(newClocks, newSpan.endEntry - 1) - at(newClocks, newSpan.firstEntry - 1);
    // newLength is the divisor below; a span without length gets no offsets.
    if (newLength == 0.0)
        return;
    const double ratio = oldLength / newLength;
    for (int i = newSpan.firstEntry; i < newSpan.endEntry; ++i)
        newOffsets[static_cast<size_t>(i)] = (at(newClocks, i) - at(newClocks, i - 1)) * (ratio - 1.0);
}

// ---- Snapshots ----

FrameParameterSave::FrameParameterSave(HVSingerWrapper& wrapper, int type, int mode)
    : wrapper_(wrapper), type_(type), mode_(mode)
{
    // A type without an array leaves saved_ empty, and Put then fails for that type.
    if (const std::vector<double>* array = wrapper_.GetEditedFrameArray(type_))
        saved_ = *array;
}

// Changes the wrapper's array and sends nothing to the engine; RestoreFrames does the sending once
// the arrays are in place.
bool FrameParameterSave::Put(bool restore)
{
    std::vector<double>* array = wrapper_.GetEditedFrameArray(type_);
    if (!array)
        return false;
    if (restore)
        *array = saved_;
    else
        array->clear();
    return true;
}

bool FrameParameterSave::perform()
{
    // Mode 0 puts the snapshot back after the edit, so the curves survive it. Any other mode
    // empties the array going forward, and undo brings the snapshot back.
    return Put(mode_ == 0);
}

bool FrameParameterSave::undo()
{
    return Put(true);
}

// Null entries are skipped, and when all are null nothing is sent, as in a DurationParameterChange
// built without frame saves. The first failing save ends the loop, leaving later arrays as they
// were and the engine without a push.
bool RestoreFrames(HVSingerWrapper& wrapper, std::array<std::unique_ptr<FrameParameterSave>, 6>& saves, bool forward)
{
    bool any = false;
    for (auto& save : saves)
    {
        if (!save)
            continue;
        any = true;
        if (!(forward ? save->perform() : save->undo()))
            return false;
    }
    // Each push of the curves cancels the engine's running work: one push for all six.
    return !any || !wrapper.IsReady() || wrapper.SetFrameParametersToHVSinger();
}

// Follows where the notes of the note track go between the snapshot and the first perform.
class DurationParameterSave::NoteChangeTracker : private juce::ValueTree::Listener
{
public:
    // Holds its own ValueTree because JUCE ties listeners to the particular ValueTree object they
    // were added to, not to the shared data behind it.
    NoteChangeTracker(juce::ValueTree tree, int count) : tree_(std::move(tree))
    {
        for (int i = 0; i < count; ++i)
            origins.push_back(i);
        tree_.addListener(this);
    }
    ~NoteChangeTracker() override { tree_.removeListener(this); }
    // The tree holds a pointer to this listener, so a copy would not be registered itself and
    // would share no later changes.
    NoteChangeTracker(const NoteChangeTracker&) = delete;
    NoteChangeTracker& operator=(const NoteChangeTracker&) = delete;

    // For the note now at each index, its index when the snapshot was taken, or -1 for a note
    // added since. From {0, 1, 2}, removing index 1 gives {0, 2}, and adding a note at the front
    // gives {-1, 0, 2}.
    std::vector<int> origins;

private:
    void valueTreeChildAdded(juce::ValueTree& parent, juce::ValueTree& child) override
    {
        const int p = parent.indexOf(child);
        // Callbacks also arrive for changes deeper in the tree, so the parent is compared first.
        // The child is already in place here, which is why an index equal to the old count is
        // valid.
        if (parent == tree_ && p >= 0 && static_cast<size_t>(p) <= origins.size())
            origins.insert(origins.begin() + p, -1);
    }
    void valueTreeChildRemoved(juce::ValueTree& parent, juce::ValueTree&, int p) override
    {
        if (parent == tree_ && p >= 0 && static_cast<size_t>(p) < origins.size())
            origins.erase(origins.begin() + p);
    }
    void valueTreeChildOrderChanged(juce::ValueTree& parent, int a, int b) override
    {
        if (parent != tree_ || a < 0 || b < 0 || static_cast<size_t>(a) >= origins.size())
            return;
        // The entry is taken out before it is inserted at its new index, as the tree does with the
        // note: {0, 1, 2} with a move from 0 to 2 becomes {1, 2, 0}.
        const int moved = origins[static_cast<size_t>(a)];
        origins.erase(origins.begin() + a);
        origins.insert(origins.begin() + std::min<std::ptrdiff_t>(b, static_cast<std::ptrdiff_t>(origins.size())),
                       moved);
    }

    juce::ValueTree tree_;
};

// Must be built before the edit: it records the timing in seconds and in clocks, the offsets from
// the generated timing, the spans, and a tracker for the notes.
DurationParameterSave::DurationParameterSave(HVSingerWrapper& wrapper, int mode) : wrapper_(wrapper), mode_(mode)
{
    std::vector<double> generated;
    if (wrapper_.IsReady())
    {
        wrapper_.GetElapsedTimeParameter(generated, true);
        wrapper_.GetElapsedTimeParameter(oldSent_, false);
        oldGenerated_ = generated;
    }
    else
    {
        // Without a ready engine the sent timing stands in for the generated one, so all offsets
        // are 0. oldGenerated_ stays empty, which makes a later undo send oldSent_ unaltered.
        oldSent_ = wrapper_.GetSentTiming();
        generated = oldSent_;
    }
    // Converted now because the edit may change the tempo, after which these seconds would map to
    // other clocks.
    for (double t : oldSent_)
        oldSentClocks_.push_back(SecondsToClocks(wrapper_, t));
    // No offsets can be formed. No tracker is made either, so a perform finds newSent_ empty and
    // leaves the timing alone, while undo still works from oldSent_.
    if (generated.size() != oldSent_.size())
        return;
    // In clocks: an entry sent at 500 and generated at 480 is stored as 20.
    for (size_t i = 0; i < generated.size(); ++i)
        oldOffsets_.push_back(oldSentClocks_[i] - SecondsToClocks(wrapper_, generated[i]));
    std::vector<std::string> phonemes;
    wrapper_.GetPhonemeList(phonemes);
    if (!BuildTimingSpans(phonemes, wrapper_.GetScore(), wrapper_.GetStatesPerPhoneme(), oldSpans_))
        oldSpans_.clear();
    const NoteTrack& notes = wrapper_.GetScore().GetNoteTrack();
    tracker_ = std::make_unique<NoteChangeTracker>(notes.GetTree(), notes.GetNumEvents());
}

// Defined here, where NoteChangeTracker is a complete type, because destroying the tracker needs
// its definition.
DurationParameterSave::~DurationParameterSave() = default;

// Gives for each new span the index of the old span whose edits it inherits, or -1 for none.
std::vector<int> DurationParameterSave::MatchSpans(const std::vector<TimingSpan>& oldSpans,
                                                   const std::vector<TimingSpan>& newSpans,
                                                   const std::vector<int>& origins)
{
    std::vector<int> matches(newSpans.size(), -1);
    for (size_t n = 0; n < newSpans.size(); ++n)
    {
        const TimingSpan& span = newSpans[n];
        if (span.isGap)
        {
            for (size_t o = 0; o < oldSpans.size(); ++o)
            {
                // Spans are in ascending start order because the notes are, so no equal start can
                // follow.
                if (oldSpans[o].startClock > span.startClock)
                    break;
                if (oldSpans[o].isGap && oldSpans[o].startClock == span.startClock &&
                    oldSpans[o].durationClocks == span.durationClocks)
                {
                    matches[n] = static_cast<int>(o);
                    break;
                }
            }
            continue;
        }
        const int origin = span.noteIndex >= 0 && static_cast<size_t>(span.noteIndex) < origins.size()
                               ? origins[static_cast<size_t>(span.noteIndex)]
                               : -1;
        if (origin < 0)
            continue;
        for (size_t o = 0; o < oldSpans.size(); ++o)
        {
            if (oldSpans[o].noteIndex != origin)
                continue;
            // The start is left out of the comparison, so a note that was only moved keeps its
            // timing edits; a changed length or phoneme list drops them.
            if (oldSpans[o].durationClocks == span.durationClocks && oldSpans[o].phonemes == span.phonemes)
                matches[n] = static_cast<int>(o);
            // At most one old span carries a given note index, so the search ends here whether or
            // not it matched.
            break;
        }
    }
    return matches;
}

// Needs the engine to hold the edited song already, since the phonemes and the generated timing
// are read back from it. Builds newSent_, which later redos send again instead of working it out
// anew.
bool DurationParameterSave::FirstPerform(std::vector<int> origins)
{
    if (oldSpans_.empty() || origins.empty())
        return true;
    // The tracked list is indexed by current note positions, so it must have exactly one entry per
    // note.
    if (wrapper_.GetScore().GetNoteTrack().GetTree().getNumChildren() != static_cast<int>(origins.size()))
        return false;
    std::vector<std::string> phonemes;
    wrapper_.GetPhonemeList(phonemes);
    std::vector<TimingSpan> newSpans;
    if (!BuildTimingSpans(phonemes, wrapper_.GetScore(), wrapper_.GetStatesPerPhoneme(), newSpans))
        return false;
    const std::vector<int> matches = MatchSpans(oldSpans_, newSpans, origins);
    std::vector<double> generated;
    wrapper_.GetElapsedTimeParameter(generated, true);
    if (generated.empty())
        return true;
    // A zero offset means the generated time, so new or unmatched spans start out unedited.
    std::vector<double> newClocks, newOffsets(generated.size(), 0.0);
    for (double t : generated)
        newClocks.push_back(SecondsToClocks(wrapper_, t));
    for (size_t i = 0; i < newSpans.size(); ++i)
        if (matches[i] >= 0)
            TimingSpan::CarryOffsets(oldSpans_[static_cast<size_t>(matches[i])], newSpans[i], oldSentClocks_, newClocks,
                                     oldOffsets_, newOffsets);
    const TempoTrack& tempo = wrapper_.GetScore().GetTempoTrack();
    newSent_.resize(generated.size());
    for (size_t i = 0; i < generated.size(); ++i)
    {
        const double t = tempo.ClockToSeconds(Clock{ClampClock(std::round(newClocks[i] + newOffsets[i]))}).value;
        // Going through whole clocks shifts a time slightly. If 1.000 comes back as 1.003, the
        // generated 1.000 is kept, and FollowGenerated can later recognise the entry as untouched;
        // 1.200 would be kept as an edit.
        newSent_[i] = std::abs(t - generated[i]) >= kEditedThreshold ? t : generated[i];
    }
    newGenerated_ = generated;
    return newSent_.empty() || wrapper_.SetElapsedTimeParameterToHVSinger(newSent_);
}

bool DurationParameterSave::perform()
{
    // Mode 1, used by the load brackets, changes no timing going forward; the snapshot serves undo
    // alone.
    if (mode_ == 1)
    {
        tracker_.reset();
        return true;
    }
    // A tracker still present marks the first perform. It is dropped here so that the note changes
    // of later undos and redos are not recorded.
    if (tracker_)
    {
        std::vector<int> origins = std::move(tracker_->origins);
        tracker_.reset();
        // newSent_ stays empty in this case, so later redos leave the timing untouched as well.
        if (!wrapper_.IsReady())
            return true;
        return FirstPerform(std::move(origins));
    }
    if (newSent_.empty())
        return true;
    if (!wrapper_.IsReady())
    {
        wrapper_.StoreSentTiming(newSent_);
        return true;
    }
    // The tempo may differ from that of the first perform, so untouched entries follow the
    // engine's present timing.
    return wrapper_.SetElapsedTimeParameterToHVSinger(FollowGenerated(wrapper_, newSent_, newGenerated_));
}

bool DurationParameterSave::undo()
{
    // A tracker remains here if no perform ever took it; it has no use once the old timing goes
    // back.
    tracker_.reset();
    if (!wrapper_.IsReady())
    {
        wrapper_.StoreSentTiming(oldSent_);
        return true;
    }
    return wrapper_.SetElapsedTimeParameterToHVSinger(FollowGenerated(wrapper_, oldSent_, oldGenerated_));
}

BufferForParameterSaveAction::BufferForParameterSaveAction(HVSingerWrapper& wrapper, int timingMode, int frameMode)
    : timing(wrapper, timingMode)
{
    // Rows follow kFrameParameterTable, so each save is tied to the curve type of its row.
    for (size_t row = 0; row < frames.size(); ++row)
        frames[row] = std::make_unique<FrameParameterSave>(wrapper, kFrameParameterTable[row].type, frameMode);
}

// ---- The bracket ----

ParameterSaveActionBeforeScoreChange::ParameterSaveActionBeforeScoreChange(HVSingerWrapper& wrapper,
                                                                           BufferForParameterSaveAction::Ptr buffer)
    : wrapper_(wrapper), buffer_(std::move(buffer))
{
}

// Runs after the score edits themselves have been undone. Returns true even on a refusal, because
// JUCE clears the whole undo history when an undo step reports failure.
bool ParameterSaveActionBeforeScoreChange::undo()
{
    wrapper_.InvalidateSynthesizedLength();
    bool ok = !wrapper_.IsReady() || wrapper_.SetScoreToHVSinger();
    ok = ok && buffer_->timing.undo();
    ok = ok && RestoreFrames(wrapper_, buffer_->frames, false);
    if (!ok)
        wrapper_.NotifyEditFailure(kEngineRefusedOnUndo);
    wrapper_.GetScore().sendChangeMessage();
    return true;
}

ParameterSaveActionAfterScoreChange::ParameterSaveActionAfterScoreChange(HVSingerWrapper& wrapper,
                                                                         BufferForParameterSaveAction::Ptr buffer)
    : wrapper_(wrapper), buffer_(std::move(buffer))
{
}

bool ParameterSaveActionAfterScoreChange::perform()
{
    const bool first = !performed_;
    performed_ = true;
    wrapper_.InvalidateSynthesizedLength();
    bool ok = !wrapper_.IsReady() || wrapper_.SetScoreToHVSinger();
    ok = ok && buffer_->timing.perform();
    ok = ok && RestoreFrames(wrapper_, buffer_->frames, true);
    // A false first perform keeps the action out of the undo history and lets the edit fail. It
    // returns before the change message, so listeners are not told of a refused edit.
    if (!ok && first)
        return false;
    if (!ok)
        wrapper_.NotifyEditFailure(kEngineRefusedOnUndo);
    wrapper_.GetScore().sendChangeMessage();
    return true;
}

// ---- Single actions ----

bool SingleParameterAction::perform()
{
    const bool first = !performed_;
    // Set before Apply, so a second call counts as a redo even if the first one failed.
    performed_ = true;
    if (Apply(true))
        return true;
    if (first)
        return false;
    wrapper_.NotifyEditFailure(kEngineRefusedOnUndo);
    return true;
}

bool SingleParameterAction::undo()
{
    if (!Apply(false))
        wrapper_.NotifyEditFailure(kEngineRefusedOnUndo);
    return true;
}

FrameParameterChange::FrameParameterChange(HVSingerWrapper& wrapper, std::int64_t type, std::vector<double> values,
                                           std::uint64_t start)
    : SingleParameterAction(wrapper), type_(type), start_(start)
{
    const std::vector<double>* array =
        type_ >= 0 && type_ <= 12 ? wrapper_.GetEditedFrameArray(static_cast<int>(type_)) : nullptr;
    if (array && start_ < array->size())
    {
        // start_ is below the array size here, so the subtraction cannot wrap. With 10 entries,
        // start 8 and 4 values, n is 2 and two old values are kept; Apply cuts new_ to the same
        // range.
        const size_t n = std::min(values.size(), array->size() - static_cast<size_t>(start_));
        old_.assign(array->begin() + static_cast<std::ptrdiff_t>(start_),
                    array->begin() + static_cast<std::ptrdiff_t>(start_ + n));
        new_ = std::move(values);
    }
}

// The type is checked as a 64-bit value before it is narrowed to int, so a large value cannot wrap
// into a valid type.
bool FrameParameterChange::Apply(bool forward)
{
    std::vector<double>* array =
        type_ >= 0 && type_ <= 12 ? wrapper_.GetEditedFrameArray(static_cast<int>(type_)) : nullptr;
    if (!array)
        return false;
    // An emptied array has no positions to write to, so it is first sized to the end of the song
    // with every entry unedited; a negative end counts as 0.
    if (array->empty())
        array->assign(static_cast<size_t>(std::max(wrapper_.GetEndPosition(), 0)), kUneditedValue);
    const std::vector<double>& values = forward ? new_ : old_;
    for (size_t k = 0; k < values.size() && start_ + k < array->size(); ++k)
        (*array)[static_cast<size_t>(start_ + k)] = values[k];
    return wrapper_.SetFrameParametersToHVSinger();
}

DurationParameterChange::DurationParameterChange(HVSingerWrapper& wrapper, std::vector<double> values,
                                                 std::uint64_t start, bool frameSaves)
    : SingleParameterAction(wrapper), start_(start)
{
    // Mode 0 saves hold the curves as they are now and put the same curves back after the timing,
    // in both directions.
    if (frameSaves)
        for (size_t row = 0; row < saves_.size(); ++row)
            saves_[row] = std::make_unique<FrameParameterSave>(wrapper, kFrameParameterTable[row].type, 0);
    std::vector<double> current;
    wrapper_.GetElapsedTimeParameter(current, false);
    if (start_ < current.size())
    {
        const size_t n = std::min(values.size(), current.size() - static_cast<size_t>(start_));
        old_.assign(current.begin() + static_cast<std::ptrdiff_t>(start_),
                    current.begin() + static_cast<std::ptrdiff_t>(start_ + n));
        new_ = std::move(values);
    }
}

bool DurationParameterChange::Apply(bool forward)
{
    // The engine takes the whole list, so the current one is read and only the range from start_
    // is overwritten. Entries outside it keep whatever value they have at that moment.
    std::vector<double> list;
    wrapper_.GetElapsedTimeParameter(list, false);
    const std::vector<double>& values = forward ? new_ : old_;
    for (size_t k = 0; k < values.size() && start_ + k < list.size(); ++k)
        list[static_cast<size_t>(start_ + k)] = values[k];
    if (!wrapper_.SetElapsedTimeParameterToHVSinger(list))
        return false;
    return RestoreFrames(wrapper_, saves_, forward);
}

GlobalParameterChange::GlobalParameterChange(HVSingerWrapper& wrapper, int index, double value)
    : SingleParameterAction(wrapper), index_(index), old_(value), new_(value)
{
    if (wrapper_.IsReady())
        old_ = wrapper_.GetGlobalParameter(index_);
}

bool GlobalParameterChange::Apply(bool forward)
{
    static const char* const names[] = {"GlobalTune", "GlobalVibAmp", "GlobalVibFrq", "GlobalAlpha", "GlobalHusky"};
    // An index outside the name table is accepted without effect, so it neither fails the
    // transaction nor reads past the table.
    if (index_ < 0 || index_ > 4)
        return true;
    const double value = forward ? new_ : old_;
    // Without a ready voice the value stands in the tree, which the voice applies when it loads.
    if (!wrapper_.IsReady())
    {
        wrapper_.StoreGlobalParameter(index_, value);
        return true;
    }
    if (wrapper_.SetGlobalParameter(index_, value) != 0)
        return false;
    // Written after the engine accepted the value, and without an undo manager because this action
    // is itself the undo step.
    wrapper_.GetGlobalParameters().setProperty(names[index_], value, nullptr);
    return true;
}

GlobalInterpolationRatioChange::GlobalInterpolationRatioChange(HVSingerWrapper& wrapper, std::vector<double> ratios)
    : SingleParameterAction(wrapper), new_(std::move(ratios))
{
    wrapper_.GetGlobalInterpolationRatio(old_);
}

bool GlobalInterpolationRatioChange::Apply(bool forward)
{
    const std::vector<double>& ratios = forward ? new_ : old_;
    if (ratios.empty())
        return true;
    juce::ValueTree list = wrapper_.GetVoiceInformation().getChildWithName("EmotionList");
    // The ratios belong to the voice's emotion entries by position. If the counts differ, say 3
    // ratios for 2 entries, nothing is changed and the step still succeeds.
    if (list.getNumChildren() != static_cast<int>(ratios.size()))
        return true;
    // The stored ratios follow only what the engine accepted, so that the saved state matches the sound.
    if (wrapper_.SetEngineInterpolationRatio(ratios) != 0)
        return false;
    for (int i = 0; i < list.getNumChildren(); ++i)
        list.getChild(i).setProperty("Ratio", ratios[static_cast<size_t>(i)], nullptr);
    wrapper_.NotifyEmotionListChanged();
    return true;
}

VocoderLogF0ShiftChange::VocoderLogF0ShiftChange(HVSingerWrapper& wrapper, double oldShift, double newShift)
    : SingleParameterAction(wrapper), old_(oldShift), new_(newShift)
{
}

bool VocoderLogF0ShiftChange::Apply(bool forward)
{
    // Without a ready voice the shift is handed over for the next voice load, so the step can
    // still succeed.
    if (!wrapper_.IsReady())
    {
        wrapper_.KeepTuningPitchForVoiceLoad(forward ? new_ : old_);
        return true;
    }
    return wrapper_.SetVocoderLogF0Shift(forward ? new_ : old_) == 0;
}

// ---- Voice switch ----

VoiceChange::VoiceChange(HVSingerWrapper& wrapper, const juce::ValueTree& voiceInformation)
    : wrapper_(wrapper),
      old_(wrapper.GetVoiceInformation().isValid() ? wrapper.GetVoiceInformation().createCopy() : juce::ValueTree()),
      new_(voiceInformation.isValid() ? voiceInformation.createCopy() : juce::ValueTree())
{
}

// Tries AdoptSameVoice first; when it accepts, no voice is set and the tuning needs no carrying
// over.
bool VoiceChange::Switch(const juce::ValueTree& voiceInformation)
{
    if (wrapper_.AdoptSameVoice(voiceInformation))
        return true;
    // The tuning is read before SetVoice and handed back afterwards, so that the user's value
    // outlives the switch. On a refused voice nothing is handed back.
    const double shift = wrapper_.GetTuningPitch();
    if (!wrapper_.SetVoice(voiceInformation.createCopy()))
        return false;
    wrapper_.KeepTuningPitchForVoiceLoad(shift);
    return true;
}

bool VoiceChange::perform()
{
    return Switch(new_);
}

bool VoiceChange::undo()
{
    // There was no voice before the change, so undo sets an empty one and does not look at the
    // result.
    if (!old_.isValid())
    {
        wrapper_.SetVoice(juce::ValueTree());
        return true;
    }
    return Switch(old_);
}

// ---- The load brackets ----

namespace
{

// The curve saves use mode 1: a load empties the curves going forward and undo returns them. The
// position in `globals` is the parameter index given to GlobalParameterChange.
template <typename Buffer>
void MakeLoadSaves(HVSingerWrapper& wrapper, Buffer& buffer, const std::array<double, 5>& globals)
{
    for (size_t row = 0; row < buffer.frames.size(); ++row)
        buffer.frames[row] = std::make_unique<FrameParameterSave>(wrapper, kFrameParameterTable[row].type, 1);
    for (size_t i = 0; i < buffer.globals.size(); ++i)
        buffer.globals[i] = std::make_unique<GlobalParameterChange>(wrapper, static_cast<int>(i), globals[i]);
}

template <typename Buffer>
bool SaveSteps(HVSingerWrapper& wrapper, Buffer& buffer, bool forward)
{
    // Curves follow only after the timing was accepted, the same order as in the score brackets.
    const bool ok = forward ? buffer.timing.perform() : buffer.timing.undo();
    return ok && RestoreFrames(wrapper, buffer.frames, forward);
}

template <typename Buffer>
bool GlobalSteps(Buffer& buffer, bool forward)
{
    bool ok = true;
    // A failure stops the remaining values. This can happen only on a first perform, since
    // SingleParameterAction returns true for every undo and redo and reports refusals itself.
    for (auto& global : buffer.globals)
        ok = ok && (forward ? global->perform() : global->undo());
    return ok;
}

// One side of a load bracket: the song back into the engine, then the tuning shift, the song unit's
// ratios (a project load has none), the global values and the timing and curve snapshots. A refusal
// fails the step when `refuseFailure` (the first perform, so the load itself fails); otherwise it is
// reported and the step stands, as an undo or redo cannot be refused halfway.
template <typename Buffer>
bool LoadStep(HVSingerWrapper& wrapper, Buffer& buffer, bool forward, bool refuseFailure)
{
    wrapper.InvalidateSynthesizedLength();
    bool ok = !wrapper.IsReady() || wrapper.SetScoreToHVSinger();
    ok = ok && (forward ? buffer.vocoder.perform() : buffer.vocoder.undo());
    // The member test is resolved at compile time for each buffer type, so the call is left out
    // for a buffer that has no `ratios`.
    if constexpr (requires { buffer.ratios; })
        ok = ok && (forward ? buffer.ratios.perform() : buffer.ratios.undo());
    ok = ok && GlobalSteps(buffer, forward);
    ok = ok && SaveSteps(wrapper, buffer, forward);
    if (!ok && refuseFailure)
        return false;
    if (!ok)
        wrapper.NotifyEditFailure(kEngineRefusedOnUndo);
    wrapper.GetScore().sendChangeMessage();
    return true;
}

} // namespace

// The current tuning is read here as the value to undo to, so the buffer must be built before the
// load changes it.
BufferForProjectLoadAction::BufferForProjectLoadAction(HVSingerWrapper& wrapper, const std::array<double, 5>& values,
                                                       double shift)
    : timing(wrapper, 1), vocoder(wrapper, wrapper.GetTuningPitch(), shift)
{
    MakeLoadSaves(wrapper, *this, values);
}

// As with the project buffer, the old tuning and the old ratios are captured here, so this too
// must come before the load.
BufferForZQXLoadAction::BufferForZQXLoadAction(HVSingerWrapper& wrapper, const std::array<double, 5>& values,
                                               std::vector<double> ratioValues, double shift)
    : timing(wrapper, 1), ratios(wrapper, std::move(ratioValues)), vocoder(wrapper, wrapper.GetTuningPitch(), shift)
{
    MakeLoadSaves(wrapper, *this, values);
}

ParameterChangeActionBeforeProjectLoad::ParameterChangeActionBeforeProjectLoad(HVSingerWrapper& wrapper,
                                                                               BufferForProjectLoadAction::Ptr buffer)
    : wrapper_(wrapper), buffer_(std::move(buffer))
{
}

bool ParameterChangeActionBeforeProjectLoad::undo()
{
    // Nothing to put back into an engine without a voice.
    return !wrapper_.GetVoiceInformation().isValid() || LoadStep(wrapper_, *buffer_, false, false);
}

ParameterChangeActionAfterProjectLoad::ParameterChangeActionAfterProjectLoad(HVSingerWrapper& wrapper,
                                                                             BufferForProjectLoadAction::Ptr buffer)
    : wrapper_(wrapper), buffer_(std::move(buffer))
{
}

bool ParameterChangeActionAfterProjectLoad::perform()
{
    // Remembered before the flag is set: the first perform may refuse the load, a redo may only
    // report.
    const bool first = !performed_;
    performed_ = true;
    return LoadStep(wrapper_, *buffer_, true, first);
}

ParameterChangeActionBeforeZQXLoad::ParameterChangeActionBeforeZQXLoad(HVSingerWrapper& wrapper,
                                                                       BufferForZQXLoadAction::Ptr buffer)
    : wrapper_(wrapper), buffer_(std::move(buffer))
{
}

// Neither refuses nor returns false, so a failed push to the engine does not cost the user the
// undo history.
bool ParameterChangeActionBeforeZQXLoad::undo()
{
    return LoadStep(wrapper_, *buffer_, false, false);
}

ParameterChangeActionAfterZQXLoad::ParameterChangeActionAfterZQXLoad(HVSingerWrapper& wrapper,
                                                                     BufferForZQXLoadAction::Ptr buffer)
    : wrapper_(wrapper), buffer_(std::move(buffer))
{
}

bool ParameterChangeActionAfterZQXLoad::perform()
{
    const bool first = !performed_;
    performed_ = true;
    return LoadStep(wrapper_, *buffer_, true, first);
}

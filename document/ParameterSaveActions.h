#pragma once
// The undoable actions that keep what a song track holds beside its document (the sent timing, the
// six edited curves, global parameters, the tuning pitch and the emotion mix) in step with the
// document. A score edit is bracketed by ParameterSaveActionBeforeScoreChange and
// ParameterSaveActionAfterScoreChange over one BufferForParameterSaveAction, whose snapshot is taken
// when it is built, before the edit; after the edit the bracket re-sends the score and carries the
// user's timing edits over to the changed notes.
//
// While the wrapper has no ready voice the pair actions only put the wrapper's own timing and curve
// lists back (there is nothing to send; setting a voice sends everything). An engine refusal during
// an undo or a redo is reported but never fails the action: the undo manager would otherwise throw
// the whole history away. Every action counts 10 units and none coalesces.
//
// Threads: message thread only, inside the undo manager's perform, undo and redo; no locks.

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

class HVSingerWrapper;
class Score;

// The timing entries of one note (or of the phonemes the analysis put in front of a note).
struct TimingSpan
{
    int startClock = 0;
    int durationClocks = 0;
    std::vector<std::string> phonemes;
    int firstEntry = 0;
    int endEntry = 0;
    bool isGap = false;
    int noteIndex = -1;

    // Writes the offsets (clocks) of one matched pair into `newOffsets`.
    static void CarryOffsets(const TimingSpan& oldSpan, const TimingSpan& newSpan,
                             const std::vector<double>& oldSentClocks, const std::vector<double>& newClocks,
                             const std::vector<double>& oldOffsets, std::vector<double>& newOffsets);
};

// `states` timing entries per phoneme. False when a note's phonemes are not in the list in order.
bool BuildTimingSpans(const std::vector<std::string>& phonemes, const Score& score, int states,
                      std::vector<TimingSpan>& out);

class FrameParameterSave
{
public:
    // mode 0 restores the saved curve after the edit, mode 1 empties it. perform and undo only put
    // the wrapper's curve in place: RestoreFrames sends the six of a snapshot in one push.
    FrameParameterSave(HVSingerWrapper& wrapper, int type, int mode);
    bool perform();
    bool undo();

private:
    bool Put(bool restore);
    HVSingerWrapper& wrapper_;
    int type_;
    int mode_;
    std::vector<double> saved_;
};

// Puts each present snapshot's curve in place (perform when `forward`, else undo), then sends the
// curves once when the wrapper is ready; true without any snapshot.
bool RestoreFrames(HVSingerWrapper& wrapper, std::array<std::unique_ptr<FrameParameterSave>, 6>& saves, bool forward);

class DurationParameterSave
{
public:
    // mode 0 carries the timing edits over, mode 1 leaves the generated timing. Undo and redo put the
    // edited entries back as saved; the entries left unedited take the timing the song generates then.
    DurationParameterSave(HVSingerWrapper& wrapper, int mode);
    ~DurationParameterSave();
    bool perform();
    bool undo();

    // For each new span, the index of the old span it continues, or -1.
    static std::vector<int> MatchSpans(const std::vector<TimingSpan>& oldSpans, const std::vector<TimingSpan>& newSpans,
                                       const std::vector<int>& origins);

private:
    class NoteChangeTracker;
    bool FirstPerform(std::vector<int> origins);

    HVSingerWrapper& wrapper_;
    int mode_;
    std::vector<double> oldSent_, oldSentClocks_, oldOffsets_, newSent_;
    // The generated timing beside oldSent_ and newSent_ (empty when not known): what was left unedited.
    std::vector<double> oldGenerated_, newGenerated_;
    std::vector<TimingSpan> oldSpans_;
    std::unique_ptr<NoteChangeTracker> tracker_;
};

class BufferForParameterSaveAction : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<BufferForParameterSaveAction>;
    BufferForParameterSaveAction(HVSingerWrapper& wrapper, int timingMode, int frameMode);

    DurationParameterSave timing;
    std::array<std::unique_ptr<FrameParameterSave>, 6> frames;
};

class ParameterSaveActionBeforeScoreChange : public juce::UndoableAction
{
public:
    ParameterSaveActionBeforeScoreChange(HVSingerWrapper& wrapper, BufferForParameterSaveAction::Ptr buffer);
    bool perform() override { return true; }
    bool undo() override;
    int getSizeInUnits() override { return 10; }

private:
    HVSingerWrapper& wrapper_;
    BufferForParameterSaveAction::Ptr buffer_;
};

class ParameterSaveActionAfterScoreChange : public juce::UndoableAction
{
public:
    ParameterSaveActionAfterScoreChange(HVSingerWrapper& wrapper, BufferForParameterSaveAction::Ptr buffer);
    // False only on the first perform (a new edit) when the engine could not follow.
    bool perform() override;
    bool undo() override { return true; }
    int getSizeInUnits() override { return 10; }

private:
    HVSingerWrapper& wrapper_;
    BufferForParameterSaveAction::Ptr buffer_;
    bool performed_ = false;
};

// The base of the single actions: the first perform reports failure, later ones only report it.
class SingleParameterAction : public juce::UndoableAction
{
public:
    explicit SingleParameterAction(HVSingerWrapper& wrapper) : wrapper_(wrapper) {}
    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 10; }

protected:
    virtual bool Apply(bool forward) = 0;
    HVSingerWrapper& wrapper_;

private:
    bool performed_ = false;
};

class FrameParameterChange : public SingleParameterAction
{
public:
    FrameParameterChange(HVSingerWrapper& wrapper, std::int64_t type, std::vector<double> values, std::uint64_t start);

private:
    bool Apply(bool forward) override;
    std::int64_t type_;
    std::uint64_t start_;
    std::vector<double> old_, new_;
};

class DurationParameterChange : public SingleParameterAction
{
public:
    DurationParameterChange(HVSingerWrapper& wrapper, std::vector<double> values, std::uint64_t start, bool frameSaves);

private:
    bool Apply(bool forward) override;
    std::uint64_t start_;
    std::vector<double> old_, new_;
    std::array<std::unique_ptr<FrameParameterSave>, 6> saves_;
};

class GlobalParameterChange : public SingleParameterAction
{
public:
    GlobalParameterChange(HVSingerWrapper& wrapper, int index, double value);

private:
    bool Apply(bool forward) override;
    int index_;
    double old_, new_;
};

class GlobalInterpolationRatioChange : public SingleParameterAction
{
public:
    GlobalInterpolationRatioChange(HVSingerWrapper& wrapper, std::vector<double> ratios);

private:
    bool Apply(bool forward) override;
    std::vector<double> old_, new_;
};

class VocoderLogF0ShiftChange : public SingleParameterAction
{
public:
    VocoderLogF0ShiftChange(HVSingerWrapper& wrapper, double oldShift, double newShift);

private:
    bool Apply(bool forward) override;
    double old_, new_;
};

// A voice switch. The new voice loads once its digest check has passed (on the message thread,
// after the perform returns); the tuning pitch in force before the switch is kept and sent with it.
class VoiceChange : public juce::UndoableAction
{
public:
    VoiceChange(HVSingerWrapper& wrapper, const juce::ValueTree& voiceInformation);
    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 10; }

private:
    bool Switch(const juce::ValueTree& voiceInformation);
    HVSingerWrapper& wrapper_;
    juce::ValueTree old_, new_;
};

// The snapshot of a whole project load: timing and curves (both left generated and unedited after
// the load, mode 1), the five loaded global values, and the tuning pitch to put back on undo.
class BufferForProjectLoadAction : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<BufferForProjectLoadAction>;
    BufferForProjectLoadAction(HVSingerWrapper& wrapper, const std::array<double, 5>& globals, double shift);

    DurationParameterSave timing;
    std::array<std::unique_ptr<FrameParameterSave>, 6> frames;
    std::array<std::unique_ptr<GlobalParameterChange>, 5> globals;
    VocoderLogF0ShiftChange vocoder;
};

// The same for an imported song unit, with its emotion mix and its own tuning pitch.
class BufferForZQXLoadAction : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<BufferForZQXLoadAction>;
    BufferForZQXLoadAction(HVSingerWrapper& wrapper, const std::array<double, 5>& globals, std::vector<double> ratios,
                           double shift);

    DurationParameterSave timing;
    std::array<std::unique_ptr<FrameParameterSave>, 6> frames;
    std::array<std::unique_ptr<GlobalParameterChange>, 5> globals;
    GlobalInterpolationRatioChange ratios;
    VocoderLogF0ShiftChange vocoder;
};

class ParameterChangeActionBeforeProjectLoad : public juce::UndoableAction
{
public:
    ParameterChangeActionBeforeProjectLoad(HVSingerWrapper& wrapper, BufferForProjectLoadAction::Ptr buffer);
    bool perform() override { return true; }
    bool undo() override;
    int getSizeInUnits() override { return 10; }

private:
    HVSingerWrapper& wrapper_;
    BufferForProjectLoadAction::Ptr buffer_;
};

class ParameterChangeActionAfterProjectLoad : public juce::UndoableAction
{
public:
    ParameterChangeActionAfterProjectLoad(HVSingerWrapper& wrapper, BufferForProjectLoadAction::Ptr buffer);
    // False only on the first perform when the engine could not follow.
    bool perform() override;
    bool undo() override { return true; }
    int getSizeInUnits() override { return 10; }

private:
    HVSingerWrapper& wrapper_;
    BufferForProjectLoadAction::Ptr buffer_;
    bool performed_ = false;
};

class ParameterChangeActionBeforeZQXLoad : public juce::UndoableAction
{
public:
    ParameterChangeActionBeforeZQXLoad(HVSingerWrapper& wrapper, BufferForZQXLoadAction::Ptr buffer);
    bool perform() override { return true; }
    bool undo() override;
    int getSizeInUnits() override { return 10; }

private:
    HVSingerWrapper& wrapper_;
    BufferForZQXLoadAction::Ptr buffer_;
};

class ParameterChangeActionAfterZQXLoad : public juce::UndoableAction
{
public:
    ParameterChangeActionAfterZQXLoad(HVSingerWrapper& wrapper, BufferForZQXLoadAction::Ptr buffer);
    bool perform() override;
    bool undo() override { return true; }
    int getSizeInUnits() override { return 10; }

private:
    HVSingerWrapper& wrapper_;
    BufferForZQXLoadAction::Ptr buffer_;
    bool performed_ = false;
};

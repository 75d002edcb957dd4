#pragma once
// The recording fake of a song track's panel interfaces (IFrameParameter, IDurationParameter,
// IMusicalMark, IGlobalParameter, INoteChanges and ISongRange), for tests whose rule depends on how often, or with
// what, a panel asks the wrapper. Every call is logged as one line ("GetFrameParameter 8 engine 100 -1
// fetch", "ChangeFrameParameter 7 30 at 96", "CopyRange 1920 4800", ...) and answered from the lists
// the test sets. Frame-parameter changes are also written into the edited lists, so that a panel reads
// back what it changed. Message thread.

#include "document/INoteChanges.h"
#include "document/ISongRange.h"
#include "document/ParameterInterfaces.h"

#include <map>
#include <string>
#include <vector>

namespace editor_testing
{

class RecordingPanelParameters : public IFrameParameter,
                                 public IDurationParameter,
                                 public IMusicalMark,
                                 public IGlobalParameter,
                                 public INoteChanges,
                                 public ISongRange
{
public:
    RecordingPanelParameters() = default;
    ~RecordingPanelParameters() override;

    // ---- What the fake answers ----
    // Per type, from cell 0: the engine's values and the edited ones (missing cells of the edited list
    // read as -2e10 up to endPosition).
    std::map<int, std::vector<double>> engineValues, editedValues;
    int endPosition = 0;
    // Cells of a 2.5-second chunk (a count of -1): 480 at 120 BPM.
    int chunkCells = 480;
    // While false, engine reads answer nothing; answerFetch likewise for the reads with the fetch flag
    // (the panels' loading timers).
    bool answerEngine = true;
    bool answerFetch = true;
    bool changeResult = true;

    std::vector<double> elapsedTimes, generatedElapsedTimes;
    std::vector<std::string> phonemes;
    int statesPerPhoneme = 3;

    bool markResult = true;

    double globalParameters[5] = {0.0, 1.0, 1.0, 0.0, 0.0};
    std::vector<double> interpolationRatios{1.0};
    double tuningPitch = 0.0;
    bool ready = true;

    // ChangeNotes answers this; the key signatures and lyric language the fake reports.
    bool notesResult = true;
    KeyTrack keyTrack;
    int lyricLanguage = 0;
    std::vector<std::vector<juce::ValueTree>> changedNotes;

    // CopyRange appends copies of these to the tree.
    std::vector<juce::ValueTree> copiedChildren;
    bool rangeResult = true;
    int songEndClock = 0;

    // ---- What was asked ----
    mutable std::vector<std::string> calls;
    // The calls that start with `prefix` ("GetFrameParameter 8 engine").
    int count(const std::string& prefix) const;
    std::vector<std::string> callsStartingWith(const std::string& prefix) const;
    // Every value vector ChangeFrameParameter received, with its type and start cell.
    struct FrameChange
    {
        int type;
        std::vector<double> values;
        int position;
    };
    std::vector<FrameChange> frameChanges;
    std::vector<juce::ValueTree> pastedTrees;

    // IFrameParameter.
    void GetFrameParameter(int type, std::vector<double>& out, bool generated, int position, int count,
                           bool computeMissing) override;
    double GetFrameParameterValue(int type, bool generated, int position) override;
    bool ChangeFrameParameter(int type, const std::vector<double>& values, int position) override;
    bool ChangeVibrato(int type1, const std::vector<double>& values1, int position1, int type2,
                       const std::vector<double>& values2, int position2) override;
    int GetEndPosition() override;

    // IDurationParameter.
    void GetElapsedTimeParameter(std::vector<double>& out, bool generated) override;
    void GetPhonemeList(std::vector<std::string>& out) const override;
    bool ChangeElapsedTimeParameter(const std::vector<double>& values, int first) override;
    int GetStatesPerPhoneme() const override;

    // IMusicalMark.
    bool AddMark(const juce::ValueTree& mark, bool solfege) override;
    bool AddMarks(const std::vector<juce::ValueTree>& marks, bool solfege) override;
    bool ChangeMark(int index, const juce::ValueTree& mark, bool solfege) override;
    bool ChangeMarks(const std::vector<int>& indices, const std::vector<juce::ValueTree>& marks, bool solfege) override;
    bool DeleteMark(int index, const juce::Identifier& kind, bool solfege) override;
    bool DeleteMarks(const std::vector<int>& indices, const juce::Identifier& kind, bool solfege) override;

    // IGlobalParameter.
    void AddGlobalParameterListener(juce::ValueTree::Listener* listener) override;
    void RemoveGlobalParameterListener(juce::ValueTree::Listener* listener) override;
    bool SetGlobalInterpolationRatio(const std::vector<double>& ratios) override;
    void GetGlobalInterpolationRatio(std::vector<double>& out) override;
    bool ChangeGlobalParameter(int index, double value) override;
    double GetGlobalParameter(int index) override;
    bool IsReady() const override;
    bool ChangeTuningPitch(double value) override;
    double GetTuningPitch() const override;

    // INoteChanges ("ChangeNotes 2": the number of notes; copies of them in changedNotes).
    bool ChangeNotes(const std::vector<int>& indices, const std::vector<juce::ValueTree>& notes) override;
    const KeyTrack& GetKeyTrack() const override { return keyTrack; }
    int GetLyricLanguage() const override { return lyricLanguage; }

    // ISongRange.
    bool CopyRange(juce::ValueTree& tree, juce::Range<int> range) override;
    bool PasteRange(const juce::ValueTree& tree, int clock, bool option) override;
    bool DeleteRanges(const std::vector<juce::Range<int>>& ranges, bool option) override;
    int GetSongEndClock() override;

private:
    void log(std::string line) const;
};

} // namespace editor_testing

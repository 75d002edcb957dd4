/*
 * Logs calls as text lines and answers them from fields the test sets beforehand. Accepted changes
 * to frame values, elapsed times, global parameters, ratios and tuning are stored, so later reads
 * return them. Mark, note and range calls are logged, some with copies of their trees, but alter
 * no answer. Tests find calls by the start of their line, so rewording a line changes what count()
 * and callsStartingWith() match.
 */
#include "editor/testing/RecordingPanelParameters.h"

#include <algorithm>

namespace editor_testing
{

namespace
{

// -2e10 marks a cell of the edited list that holds no edit; -1e10 answers a single-value read that
// has no cell to report.
constexpr double kUnedited = -2e10;
constexpr double kNone = -1e10;

// Gives the short form for the log: 0.5 is written "0.5", where std::to_string would write
// "0.500000".
std::string number(double value)
{
    return juce::String(value).toStdString();
}

} // namespace

RecordingPanelParameters::~RecordingPanelParameters()
{
    // Called while the lists are still alive; members and base classes are destroyed only after
    // this body.
    InvalidateFrameParameterReferences();
}

void RecordingPanelParameters::log(std::string line) const
{
    // The list is mutable, so the const getters can log too.
    calls.push_back(std::move(line));
}

int RecordingPanelParameters::count(const std::string& prefix) const
{
    return static_cast<int>(callsStartingWith(prefix).size());
}

std::vector<std::string> RecordingPanelParameters::callsStartingWith(const std::string& prefix) const
{
    std::vector<std::string> out;
    // rfind from position 0 tests only the start of the line. The prefix is plain text, so
    // "ChangeMark" also matches "ChangeMarks" and "GetFrameParameter 1" also matches type 10; a
    // trailing space keeps them apart. An empty prefix matches every line.
    for (const std::string& call : calls)
        if (call.rfind(prefix, 0) == 0)
            out.push_back(call);
    return out;
}

void RecordingPanelParameters::GetFrameParameter(int type, std::vector<double>& out, bool generated, int position,
                                                 int count, bool computeMissing)
{
    log("GetFrameParameter " + std::to_string(type) + (generated ? " engine " : " edited ") + std::to_string(position) +
        " " + std::to_string(count) + (computeMissing ? " fetch" : ""));
    // Cleared before any check, so a refused read leaves an empty list and not the caller's old
    // values.
    out.clear();
    // -1 is the only negative count accepted, and stands for one chunk.
    if (position < 0 || count == 0 || count < -1)
        return;
    if (generated)
    {
        // A plain engine read needs answerEngine alone; one with the fetch flag needs both
        // switches on.
        if (!answerEngine || (computeMissing && !answerFetch))
            return;
        const std::vector<double>& values = engineValues[type];
        const int n = count == -1 ? chunkCells : count;
        // Cut off at the end of the list: a 480-cell chunk read from cell 100 of 300 values
        // returns 200 of them.
        for (int k = 0; k < n && position + k < static_cast<int>(values.size()); ++k)
            out.push_back(values[static_cast<size_t>(position + k)]);
        return;
    }
    std::vector<double>& values = editedValues[type];
    // The padding stays in editedValues, so a test that looks at the list after a read may find it
    // longer. With 3 values and an endPosition of 10, a read from 0 gives those 3 and then seven
    // times -2e10. A list already longer than endPosition is not shortened.
    if (static_cast<int>(values.size()) < endPosition)
        values.resize(static_cast<size_t>(endPosition), kUnedited);
    const int n = count == -1 ? chunkCells : count;
    for (int k = 0; k < n && position + k < static_cast<int>(values.size()); ++k)
        out.push_back(values[static_cast<size_t>(position + k)]);
}

double RecordingPanelParameters::GetFrameParameterValue(int type, bool generated, int position)
{
    log("GetFrameParameterValue " + std::to_string(type) + (generated ? " engine " : " edited ") +
        std::to_string(position));
    if (position < 0)
        return kNone;
    if (generated && !answerEngine)
        return kNone;
    const std::vector<double>& values = generated ? engineValues[type] : editedValues[type];
    if (position < static_cast<int>(values.size()))
        return values[static_cast<size_t>(position)];
    // With 3 edited values and an endPosition of 10, cell 5 gives -2e10 and cell 10 gives -1e10.
    // An engine read past its list gives -1e10. Unlike the range read, this leaves the edited list
    // at its length.
    return generated || position >= endPosition ? kNone : kUnedited;
}

bool RecordingPanelParameters::ChangeFrameParameter(int type, const std::vector<double>& values, int position)
{
    log("ChangeFrameParameter " + std::to_string(type) + " " + std::to_string(values.size()) + " at " +
        std::to_string(position));
    // Recorded before the checks, so a refused change shows up here as well.
    frameChanges.push_back({type, values, position});
    if (!changeResult || position < 0)
        return false;
    std::vector<double>& edited = editedValues[type];
    const size_t end = static_cast<size_t>(position) + values.size();
    // A write past the end fills the gap: 3 values at cell 5 of an empty list make 8 cells, the
    // first five -2e10. endPosition does not move with it.
    if (edited.size() < end)
        edited.resize(end, kUnedited);
    std::copy(values.begin(), values.end(), edited.begin() + position);
    return true;
}

bool RecordingPanelParameters::ChangeVibrato(int type1, const std::vector<double>& values1, int position1, int type2,
                                             const std::vector<double>& values2, int position2)
{
    log("ChangeVibrato " + std::to_string(type1) + " " + std::to_string(values1.size()) + " at " +
        std::to_string(position1) + " " + std::to_string(type2) + " " + std::to_string(values2.size()) + " at " +
        std::to_string(position2));
    // Kept as two entries, type1 first; the edited lists stay as they are.
    frameChanges.push_back({type1, values1, position1});
    frameChanges.push_back({type2, values2, position2});
    return changeResult;
}

int RecordingPanelParameters::GetEndPosition()
{
    log("GetEndPosition");
    return endPosition;
}

void RecordingPanelParameters::GetElapsedTimeParameter(std::vector<double>& out, bool generated)
{
    log(std::string("GetElapsedTimeParameter ") + (generated ? "engine" : "edited"));
    // The two lists are independent, and ChangeElapsedTimeParameter writes only to the edited one.
    out = generated ? generatedElapsedTimes : elapsedTimes;
}

void RecordingPanelParameters::GetPhonemeList(std::vector<std::string>& out) const
{
    log("GetPhonemeList");
    out = phonemes;
}

bool RecordingPanelParameters::ChangeElapsedTimeParameter(const std::vector<double>& values, int first)
{
    log("ChangeElapsedTimeParameter " + std::to_string(values.size()) + " at " + std::to_string(first));
    if (changeResult && first >= 0)
    {
        // The gap is filled with 0.0 here, not with the unedited marker: 2 values at 4 in an empty
        // list make 6 entries, the first four 0.0. The check on first above keeps a negative start
        // from turning into a huge unsigned size.
        if (elapsedTimes.size() < first + values.size())
            elapsedTimes.resize(first + values.size(), 0.0);
        std::copy(values.begin(), values.end(), elapsedTimes.begin() + first);
    }
    return changeResult;
}

int RecordingPanelParameters::GetStatesPerPhoneme() const
{
    log("GetStatesPerPhoneme");
    return statesPerPhoneme;
}

bool RecordingPanelParameters::AddMark(const juce::ValueTree& mark, bool solfege)
{
    // Only the tree's type goes into the line, not its properties.
    log("AddMark " + mark.getType().toString().toStdString() + (solfege ? " solfege" : ""));
    return markResult;
}

bool RecordingPanelParameters::AddMarks(const std::vector<juce::ValueTree>& marks, bool solfege)
{
    log("AddMarks " + std::to_string(marks.size()) + (solfege ? " solfege" : ""));
    return markResult;
}

bool RecordingPanelParameters::ChangeMark(int index, const juce::ValueTree& mark, bool solfege)
{
    log("ChangeMark " + std::to_string(index) + " " + mark.getType().toString().toStdString() +
        (solfege ? " solfege" : ""));
    return markResult;
}

bool RecordingPanelParameters::ChangeMarks(const std::vector<int>& indices, const std::vector<juce::ValueTree>& marks,
                                           bool solfege)
{
    // Both sizes are logged, so a test can see whether the indices and marks were equal in number.
    log("ChangeMarks " + std::to_string(indices.size()) + " " + std::to_string(marks.size()) +
        (solfege ? " solfege" : ""));
    return markResult;
}

bool RecordingPanelParameters::DeleteMark(int index, const juce::Identifier& kind, bool solfege)
{
    log("DeleteMark " + std::to_string(index) + " " + kind.toString().toStdString() + (solfege ? " solfege" : ""));
    return markResult;
}

bool RecordingPanelParameters::DeleteMarks(const std::vector<int>& indices, const juce::Identifier& kind, bool solfege)
{
    log("DeleteMarks " + std::to_string(indices.size()) + " " + kind.toString().toStdString() +
        (solfege ? " solfege" : ""));
    return markResult;
}

bool RecordingPanelParameters::ChangeNotes(const std::vector<int>& indices, const std::vector<juce::ValueTree>& notes)
{
    log("ChangeNotes " + std::to_string(indices.size()));
    // Deep copies, so what the caller does to its trees later can't alter the record. They are
    // kept whatever notesResult is, while the indices appear only as a count.
    std::vector<juce::ValueTree> copies;
    for (const auto& note : notes)
        copies.push_back(note.createCopy());
    changedNotes.push_back(std::move(copies));
    return notesResult;
}

void RecordingPanelParameters::AddGlobalParameterListener(juce::ValueTree::Listener*)
{
    // The listener is not stored, so changing a global parameter here notifies nobody; a test can
    // check only that registration was asked for.
    log("AddGlobalParameterListener");
}

void RecordingPanelParameters::RemoveGlobalParameterListener(juce::ValueTree::Listener*)
{
    log("RemoveGlobalParameterListener");
}

bool RecordingPanelParameters::SetGlobalInterpolationRatio(const std::vector<double>& ratios)
{
    log("SetGlobalInterpolationRatio " + std::to_string(ratios.size()));
    if (changeResult)
        interpolationRatios = ratios;
    return changeResult;
}

void RecordingPanelParameters::GetGlobalInterpolationRatio(std::vector<double>& out)
{
    log("GetGlobalInterpolationRatio");
    out = interpolationRatios;
}

bool RecordingPanelParameters::ChangeGlobalParameter(int index, double value)
{
    log("ChangeGlobalParameter " + std::to_string(index) + " " + number(value));
    // Indices 0 to 4 are valid. Others are refused even while changeResult is true, but the call
    // has been logged by then.
    if (index < 0 || index >= 5)
        return false;
    if (changeResult)
        globalParameters[index] = value;
    return changeResult;
}

double RecordingPanelParameters::GetGlobalParameter(int index)
{
    log("GetGlobalParameter " + std::to_string(index));
    // An index out of range reads as 0.0.
    return index >= 0 && index < 5 ? globalParameters[index] : 0.0;
}

bool RecordingPanelParameters::IsReady() const
{
    log("IsReady");
    return ready;
}

bool RecordingPanelParameters::ChangeTuningPitch(double value)
{
    log("ChangeTuningPitch " + number(value));
    if (changeResult)
        tuningPitch = value;
    return changeResult;
}

double RecordingPanelParameters::GetTuningPitch() const
{
    log("GetTuningPitch");
    return tuningPitch;
}

bool RecordingPanelParameters::CopyRange(juce::ValueTree& tree, juce::Range<int> range)
{
    log("CopyRange " + std::to_string(range.getStart()) + " " + std::to_string(range.getEnd()));
    // A ValueTree can have only one parent, so each call adds fresh copies and the same children
    // can serve several calls. They are added even when rangeResult is false.
    for (const juce::ValueTree& child : copiedChildren)
        tree.appendChild(child.createCopy(), nullptr);
    return rangeResult;
}

bool RecordingPanelParameters::PasteRange(const juce::ValueTree& tree, int clock, bool option)
{
    log("PasteRange " + std::to_string(tree.getNumChildren()) + " at " + std::to_string(clock) +
        (option ? " option" : ""));
    // Copied so that the record keeps the content as it was at the time of the call, accepted or
    // not.
    pastedTrees.push_back(tree.createCopy());
    return rangeResult;
}

bool RecordingPanelParameters::DeleteRanges(const std::vector<juce::Range<int>>& ranges, bool option)
{
    // One line for the whole call, however many ranges it has: 0 to 480 and 960 to 1440 give
    // "DeleteRanges 0 480 960 1440", and an empty list gives the bare name.
    std::string line = "DeleteRanges";
    for (const juce::Range<int>& range : ranges)
        line += " " + std::to_string(range.getStart()) + " " + std::to_string(range.getEnd());
    log(line + (option ? " option" : ""));
    return rangeResult;
}

int RecordingPanelParameters::GetSongEndClock()
{
    log("GetSongEndClock");
    // Stays at what the test set; pasting and deleting don't move it.
    return songEndClock;
}

} // namespace editor_testing

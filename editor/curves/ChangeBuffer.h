#pragma once
// One mouse stroke over a curve: the cells it changed, kept as one contiguous run from startCell, and the
// edited values of the whole song when it opened. Destroying it commits the run as one undo step through
// IFrameParameter::ChangeFrameParameter; a join stroke (drawn with Alt) first keeps only the cells
// between its crossings with the existing curve. The commit goes through a weak reference, so a buffer
// that outlives the wrapper drops its stroke instead of calling into freed memory.
//
// Message thread only.

#include "editor/curves/AcousticFeaturePanel.h"

#include "document/ParameterInterfaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

class AcousticFeaturePanel::ChangeBuffer
{
public:
    // `snapshot` is the wrapper's edited values of every song cell, `point` the unsnapped press point
    // (clock time, value), `pressTime` the press in milliseconds.
    ChangeBuffer(IFrameParameter* frameParameter, std::int64_t type, const std::vector<double>& snapshot,
                 const std::int64_t& pressTime, const juce::Point<double>& point, bool joinAtEnds);
    // Commits (see above).
    virtual ~ChangeBuffer();
    ChangeBuffer(const ChangeBuffer&) = delete;
    ChangeBuffer& operator=(const ChangeBuffer&) = delete;

    // Merges one segment from `startCell` into the run; ignored unless it lies inside the song.
    void addSegment(int startCell, std::vector<double> values, const juce::Point<double>& point);
    bool containsCell(int cell) const;
    // The stroke's value of the cell, else the snapshot's; 0 outside the song.
    double valueAt(int cell) const;
    // Keeps only the run's cells between its crossings with the existing curve, in the stroke's
    // direction; the rest goes back to the snapshot.
    void joinWithExisting();

    std::int64_t getType() const { return type; }
    int getStartCell() const { return startCell; }
    const std::vector<double>& getValues() const { return values; }
    bool getHasContent() const { return hasContent; }
    bool isJoinAtEnds() const { return joinAtEnds; }
    std::int64_t getPressTime() const { return pressTime; }
    juce::Point<double> getLastPoint() const { return lastPoint; }
    const std::vector<double>& getSnapshot() const { return snapshot; }
    bool isLeftToRight() const { return leftToRight; }

protected:
    std::int64_t type;
    int startCell = -1;
    std::vector<double> values;
    bool hasContent = false;
    bool joinAtEnds;
    juce::WeakReference<IFrameParameter> frameParameter;
    std::int64_t pressTime;
    juce::Point<double> lastPoint;
    std::vector<double> snapshot;
    bool leftToRight = true;
};

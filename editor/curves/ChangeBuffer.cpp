/*
 * Collects the cells of a stroke in one gapless run and hands them to the frame parameter when the
 * buffer is destroyed. addSegment places each new piece over the run, and valueAt lets a reader
 * see the stroke on top of the snapshot. For a join stroke the destructor calls joinWithExisting
 * first, which puts cells outside the crossings back, and then skips the commit if nothing
 * differs. The snapshot is a copy taken at construction, so later edits do not alter what is
 * compared or restored.
 */
#include "editor/curves/ChangeBuffer.h"

#include "editor/curves/CurveMarkers.h"

#include <algorithm>

AcousticFeaturePanel::ChangeBuffer::ChangeBuffer(IFrameParameter* frameParameter, std::int64_t type,
                                                 const std::vector<double>& snapshot, const std::int64_t& pressTime,
                                                 const juce::Point<double>& point, bool joinAtEnds)
    : type(type), joinAtEnds(joinAtEnds), frameParameter(frameParameter), pressTime(pressTime), lastPoint(point),
      snapshot(snapshot)
{
}

AcousticFeaturePanel::ChangeBuffer::~ChangeBuffer()
{
    if (!hasContent || startCell < 0 || values.empty() || frameParameter == nullptr)
        return;
    if (joinAtEnds)
    {
        joinWithExisting();
        // A join that kept nothing gives back exactly the previous edits: no step for that.
        bool same = startCell + values.size() <= snapshot.size();
        for (size_t i = 0; same && i < values.size(); ++i)
            same = values[i] == snapshot[static_cast<size_t>(startCell) + i];
        if (same)
            return;
    }
    frameParameter->ChangeFrameParameter(static_cast<int>(type), values, startCell);
}

void AcousticFeaturePanel::ChangeBuffer::addSegment(int s, std::vector<double> v, const juce::Point<double>& point)
{
    // The sum is made in 64 bits, so a large start cell cannot overflow and slip past the check.
    if (s < 0 ||
        static_cast<std::int64_t>(s) + static_cast<std::int64_t>(v.size()) > static_cast<std::int64_t>(snapshot.size()))
        return;
    if (!hasContent)
    {
        // Direction is fixed once, by comparing the first accepted point with the press point, so
        // this must come before lastPoint is overwritten. A vertical start counts as left to
        // right, and turning back later changes nothing.
        leftToRight = point.x >= lastPoint.x;
        lastPoint = point;
        startCell = s;
        values = std::move(v);
        hasContent = true;
        return;
    }
    lastPoint = point;
    const int oldEnd = startCell + static_cast<int>(values.size());
    const int newEnd = s + static_cast<int>(v.size());
    if (s < startCell)
    {
        // The run now starts at s: v first, the gap up to the old run unedited, then the old run's cells
        // that v does not reach.
        std::vector<double> merged(static_cast<size_t>(std::max(oldEnd, newEnd) - s), CurveMarkers::unedited);
        // The old run is copied before v so that v wins where they overlap. With an old run of
        // cells 10 to 12 and v at 7 and 8, merged has six cells: 7 and 8 from v, 9 unedited, 10 to
        // 12 old.
        std::copy(values.begin(), values.end(), merged.begin() + (startCell - s));
        std::copy(v.begin(), v.end(), merged.begin());
        values = std::move(merged);
        startCell = s;
        return;
    }
    // Grows the run only when v reaches past it: cells 10 to 12 plus v at 15 and 16 give seven
    // cells, with 13 and 14 unedited. When v ends inside the run, the cells behind it stay.
    if (newEnd > oldEnd)
        values.resize(static_cast<size_t>(newEnd - startCell), CurveMarkers::unedited);
    std::copy(v.begin(), v.end(), values.begin() + (s - startCell));
}

bool AcousticFeaturePanel::ChangeBuffer::containsCell(int cell) const
{
    return hasContent && startCell >= 0 && cell >= startCell && cell < startCell + static_cast<int>(values.size());
}

double AcousticFeaturePanel::ChangeBuffer::valueAt(int cell) const
{
    if (cell < 0 || cell >= static_cast<int>(snapshot.size()))
        return 0.0;
    if (containsCell(cell))
        return values[static_cast<size_t>(cell - startCell)];
    return snapshot[static_cast<size_t>(cell)];
}

void AcousticFeaturePanel::ChangeBuffer::joinWithExisting()
{
    if (frameParameter == nullptr || values.empty() || startCell < 0)
        return;
    const int n = static_cast<int>(values.size());
    std::vector<double> engine;
    // Fetches the values for the run's cells that carry no edit. If the count does not match the
    // run, the stroke is left as drawn.
    frameParameter->GetFrameParameter(static_cast<int>(type), engine, true, startCell, n, false);
    if (static_cast<int>(engine.size()) != n || startCell + n > static_cast<int>(snapshot.size()))
        return;
    const auto edited = [this](int i) { return snapshot[static_cast<size_t>(startCell + i)]; };
    const auto existing = [&](int i) { return CurveMarkers::isReal(edited(i)) ? edited(i) : engine[size_t(i)]; };
    // Differs from existing on purpose: a cell without an edit goes back to the unedited marker,
    // not to the engine's value, which would otherwise be committed as an edit.
    const auto revert = [&](int i) { return CurveMarkers::isReal(edited(i)) ? edited(i) : CurveMarkers::unedited; };
    const auto crosses = [&](int i, int j)
    {
        // Both curves are taken as straight lines between two neighbouring cells. An existing 5, 5
        // and a stroke 4, 6 cross halfway.
        const juce::Line<double> curve(0.0, existing(i), 1.0, existing(j));
        const juce::Line<double> stroke(0.0, values[size_t(i)], 1.0, values[size_t(j)]);
        return curve.intersects(stroke);
    };
    // Cells are put back until the first crossing, kept until the second, and so on. Over a flat
    // curve of 5, a stroke of 3, 4, 6, 6, 4 keeps only its two sixes.
    bool reverting = true;
    if (leftToRight)
    {
        for (int i = 0; i + 1 < n; ++i)
        {
            // Tested before the cell is put back, because crosses reads the stroke's own value
            // from the same vector.
            const bool crossing = crosses(i, i + 1);
            if (reverting)
                values[size_t(i)] = revert(i);
            if (crossing)
                reverting = !reverting;
        }
        // The last cell starts no pair, so it is settled after the loop. A run of one cell has no
        // crossing and is put back whole.
        if (reverting)
            values[size_t(n - 1)] = revert(n - 1);
    }
    else
    {
        // The mirrored walk matters when the crossings are odd in number: the part kept to the end
        // is then the left one, where the stroke finished.
        for (int i = n - 1; i >= 1; --i)
        {
            const bool crossing = crosses(i, i - 1);
            if (reverting)
                values[size_t(i)] = revert(i);
            if (crossing)
                reverting = !reverting;
        }
        if (reverting)
            values[0] = revert(0);
    }
}

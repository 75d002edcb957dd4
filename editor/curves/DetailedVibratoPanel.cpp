/*
 * Draws and edits two vibrato curves, amplitude in the upper half and frequency in the lower, over
 * one time axis. Painting looks for engine values still missing from the cache and runs a timer
 * that fetches them in chunks, while the user's edits are read afresh from the frame parameter. A
 * press that draws, erases or grabs a curve opens a stroke and drags add cells to it. Destroying
 * the stroke writes both curves in one ChangeVibrato call, so wherever stroke is reset or
 * replaced, pending edits are committed. Other presses set the selection that delete and copy work
 * on.
 */
#include "editor/curves/DetailedVibratoPanel.h"

#include "editor/curves/VibratoValues.h"

#include "document/Clipboard.h"
#include "editor/settings/Config.h"

#include <algorithm>
#include <cmath>

using namespace VibratoValues;

namespace
{

// A two-wave line with a double-ended bar at its right: the depth.
const char* const amplitudeSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 27.9 21">)"
    R"(<path fill="#000000" d="M0 9.6c2.3-5.4 4.6-5.4 6.9 0s4.6 5.4 6.9 0 4.6-5.4 6.9 0l0 1.8c-2.3 5.4-4.6 5.4-6.9 0s-4.6-5.4-6.9 0-4.6 5.4-6.9 0z"/>)"
    R"(<path fill="#000000" d="M23.7 0l3.2 3.6h-2.2v13.8h2.2l-3.2 3.6-3.2-3.6h2.2v-13.8h-2.2z"/></svg>)";
// A two-wave line under a double-ended horizontal bar: the rate.
const char* const frequencySvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 22.1 23.1">)"
    R"(<path fill="#000000" d="M0 4.2l3.6-3.2v2.2h14.9v-2.2l3.6 3.2-3.6 3.2v-2.2h-14.9v2.2z"/>)"
    R"(<path fill="#000000" d="M0 15.6c1.8-5.4 3.7-5.4 5.5 0s3.7 5.4 5.5 0 3.7-5.4 5.5 0 3.7 5.4 5.6 0l0 1.8c-1.9 5.4-3.8 5.4-5.6 0s-3.7-5.4-5.5 0-3.7 5.4-5.5 0-3.7-5.4-5.5 0z"/></svg>)";

// Returns null when the text does not parse as XML; paintOverChildren then centres the label on
// the whole badge instead of drawing an icon.
std::unique_ptr<juce::Drawable> parseIcon(const char* svg)
{
    const auto xml = juce::XmlDocument::parse(juce::String(svg));
    return xml != nullptr ? juce::Drawable::createFromSVG(*xml) : nullptr;
}

// The strings are static because callers get a reference, which must outlive the call.
const juce::String& unitOf(int rowIndex)
{
    static const juce::String cent("Cent"), hz("Hz");
    return rowIndex == 0 ? cent : hz;
}

// Pieces of consecutive drawable points; a piece of one point gets a 2-pixel dash.
struct Pieces
{
    // No run is ever empty, since add() pushes a point straight after opening one. path() and the
    // fill in paintRow rely on this when they call front() and back().
    std::vector<std::vector<juce::Point<float>>> runs;
    // False at the start and after a gap, which makes the next point open a new run instead of
    // joining the last one across the hole.
    bool open = false;
    void add(float x, float y)
    {
        if (!open)
            runs.emplace_back();
        runs.back().push_back({x, y});
        open = true;
    }
    void gap() { open = false; }
    juce::Path path() const
    {
        juce::Path p;
        for (const auto& run : runs)
        {
            p.startNewSubPath(run.front());
            for (size_t k = 1; k < run.size(); ++k)
                p.lineTo(run[k]);
            // A subpath with only a start point has no length to stroke, so a lone cell between
            // two gaps would be invisible without this dash.
            if (run.size() == 1)
                p.lineTo(run.front().translated(2.0f, 0.0f));
        }
        return p;
    }
};

} // namespace

// ---- The stroke ----

DetailedVibratoPanel::ChangeBuffer::ChangeBuffer(IFrameParameter* frameParameter_, IGlobalParameter* globalParameter_,
                                                 std::int64_t type_, const std::vector<double>& snapshot_,
                                                 const std::int64_t& pressTime_, const juce::Point<double>& point,
                                                 bool joinAtEnds_)
    : AcousticFeaturePanel::ChangeBuffer(frameParameter_, type_, snapshot_, pressTime_, point, joinAtEnds_),
      globalParameter(globalParameter_)
{
}

// This is where a stroke reaches the document. It runs before the base destructor, so the base
// part sees the values as they are left here. A stroke that got no cells, or whose frame parameter
// is gone, writes nothing.
DetailedVibratoPanel::ChangeBuffer::~ChangeBuffer()
{
    IFrameParameter* target = frameParameter.get();
    if (target != nullptr && hasContent && startCell >= 0 && !values.empty())
    {
        // Joining comes before the clamp, so whatever it puts into the values is held to the range
        // as well.
        if (joinAtEnds)
            joinWithExisting();
        const auto range = rangeOf(static_cast<int>(type));
        // Markers must skip the clamp: -2e10 for an unedited cell would otherwise be raised to the
        // range's minimum and turn into a real edit.
        for (double& v : values)
            if (isReal(v))
                v = std::clamp(v, range.min, range.max);
        // Both curves are written together, so the one that was not drawn needs values for the
        // same n cells. They are built from its own edits and engine values, with a default at
        // hand.
        const int otherType = type == kAmplitudeType ? kFrequencyType : kAmplitudeType;
        const int n = static_cast<int>(values.size());
        std::vector<double> otherEngine, otherEdited;
        // The flag after the output vector picks the source: true reads the engine's values, false
        // the user's edits.
        target->GetFrameParameter(otherType, otherEngine, true, startCell, n, false);
        target->GetFrameParameter(otherType, otherEdited, false, startCell, n, false);
        const auto other = fillPartner(values, otherEdited, otherEngine, defaultValue(otherType, globalParameter));
        // Nothing left to write: no empty step.
        if (!values.empty())
            target->ChangeVibrato(static_cast<int>(type), values, startCell, otherType, other, startCell);
    }
    // The base buffer commits nothing for a vibrato stroke.
    values.clear();
}

// ---- The view ----

DetailedVibratoPanel::DetailedVibratoPanel(IFrameParameter* frameParameter_, IGlobalParameter* globalParameter_,
                                           Score* score_, bool editable_, ControlPanelStatus* controlPanelStatus_,
                                           MainPanelStatus* mainPanelStatus_)
    : BasePanel(score_, editable_, 0.0, controlPanelStatus_, mainPanelStatus_), frameParameter(frameParameter_),
      globalParameter(globalParameter_)
{
    readout.setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    readout.setColour(juce::Label::textColourId, juce::Colour(0xffffffff));
    readout.setFont(juce::Font(13.0f));
    readout.setSize(100, 15);
    // The label sits close to the pointer during a drag, so it must let mouse events through to
    // the panel.
    readout.setInterceptsMouseClicks(false, false);
    // Added hidden: showReadout makes it visible during a drag and mouseUp hides it again.
    addChildComponent(readout);
    displayMode = Config::getInstance().getDisplayModeOfNumericalValues();
    amplitudeIcon = parseIcon(amplitudeSvg);
    frequencyIcon = parseIcon(frequencySvg);
    // Sizes both caches from the frame parameter's end position, so it needs the members set in
    // the initialiser list.
    resetValueBuffers();
}

// Stops the timer first so that no callback runs on a panel being torn down. Resetting the stroke
// commits a gesture that is still open, so the frame parameter is still written to here if it
// exists.
DetailedVibratoPanel::~DetailedVibratoPanel()
{
    stopTimer();
    amplitudeIcon.reset();
    frequencyIcon.reset();
    stroke.reset();
}

// The song's length in cells, not clocks. It is never negative, so the cast to size_t in
// resetValueBuffers cannot wrap to a huge size.
int DetailedVibratoPanel::endPosition()
{
    IFrameParameter* target = frameParameter.get();
    return target == nullptr ? 0 : std::max(0, target->GetEndPosition());
}

// Forgets every engine value and fits the caches to the current length. Nothing is fetched here:
// the next paint finds the visible cells missing and starts the timer again.
void DetailedVibratoPanel::resetValueBuffers()
{
    stopTimer();
    const auto cells = static_cast<size_t>(endPosition());
    for (auto& values : engineValues)
        values.assign(cells, kNotLoaded);
}

// ---- Geometry ----

DetailedVibratoPanel::Row DetailedVibratoPanel::row(int index) const
{
    // With a height of 100, half is 50: the amplitude row covers y 1 to 48 and the frequency row
    // 51 to 98, which leaves 49 and 50 for the divider. With an odd height the lower area is one
    // pixel taller than its value scale, because the scale uses half - 2 in both rows.
    const int w = getWidth(), h = getHeight(), half = h / 2;
    if (index == 0)
        return {kAmplitudeType, 0.0, 400.0, 1, half - 2, {0, 1, w, half - 2}, {3, 3, 70, 25}};
    return {kFrequencyType, 2.0, 10.0, half + 1, half - 2, {0, half + 1, w, h - half - 2}, {3, half + 3, 70, 25}};
}

// Both rows need a scale at least one pixel high, which takes a height of 6 (6 / 2 - 2 = 1).
// shiftRange divides by that scale, so the gesture handlers check this first.
bool DetailedVibratoPanel::hasMapping() const
{
    return hasTimeAxis() && getHeight() / 2 - 2 > 0;
}

// Gives -1 on the divider and the outer edges, which belong to neither row; the mouse handlers
// then ignore the event.
int DetailedVibratoPanel::rowAt(juce::Point<float> position) const
{
    const auto p = position.roundToInt();
    for (int i = 0; i < 2; ++i)
        if (row(i).area.contains(p))
            return i;
    return -1;
}

// The maximum lies at the row's top. With a height of 100, an amplitude of 100 gives 1 + (400 -
// 100) / 400 * 48 = 37.
double DetailedVibratoPanel::yOfValue(int rowIndex, double value) const
{
    const Row r = row(rowIndex);
    return r.y0 + (r.max - value) / (r.max - r.min) * r.a;
}

// The inverse of yOfValue: y 37 gives (1 + 48 - 37) * 400 / 48 = 100. The result is not clamped,
// so a y above the row gives more than the maximum and the caller must check the range. A row
// without height yields its minimum.
double DetailedVibratoPanel::valueAtY(int rowIndex, double y) const
{
    const Row r = row(rowIndex);
    return r.a > 0 ? (r.y0 + r.a - y) * (r.max - r.min) / r.a + r.min : r.min;
}

// The result mixes units: x is a clock and y a value of the row under the pointer. A position
// outside both rows is read on the amplitude scale.
juce::Point<double> DetailedVibratoPanel::positionToPoint(juce::Point<float> position, bool snap)
{
    const int rowIndex = std::max(0, rowAt(position));
    const double time = BasePanel::positionToPoint(position, snap).x;
    const double y = std::clamp(static_cast<double>(position.y), 0.0, static_cast<double>(getHeight()));
    return {time, valueAtY(rowIndex, y)};
}

// True also guarantees that the cell under the pointer lies inside the cache and is loaded.
// mouseMove indexes the cache unchecked on the strength of this, so both must compute the cell in
// the same way.
bool DetailedVibratoPanel::nearCurve(juce::Point<float> position, int rowIndex)
{
    IFrameParameter* target = frameParameter.get();
    if (target == nullptr || !hasMapping())
        return false;
    const double viewStart = mainPanelStatus->viewStart;
    const int t = static_cast<int>(viewStart + (mainPanelStatus->viewEnd - viewStart) / getWidth() * position.x + 0.5);
    const int cell = t / 10;
    const auto& cache = engineValues[static_cast<size_t>(rowIndex)];
    if (cell < 0 || cell >= static_cast<int>(cache.size()) || cache[static_cast<size_t>(cell)] == kNotLoaded)
        return false;
    const double edited = target->GetFrameParameterValue(row(rowIndex).type, false, cell);
    // Tests against the curve as the user sees it: a real edit wins, and an unedited or
    // switched-off cell falls back to the engine value, where paintRow draws it.
    double value = 0.0;
    if (isReal(edited))
        value = edited;
    else if (isReal(cache[static_cast<size_t>(cell)]))
        value = cache[static_cast<size_t>(cell)];
    else
        return false;
    return std::abs(position.y - yOfValue(rowIndex, value)) < 20.0;
}

// The range that a vertical shift moves: the collective one in Bulk Selection, otherwise this
// panel's own.
juce::Range<int> DetailedVibratoPanel::activeRange(bool ctrl) const
{
    if (isBulkSelection(ctrl))
        return {mainPanelStatus->GetCollectiveSelectedStart(), mainPanelStatus->GetCollectiveSelectedEnd()};
    return selectedRange;
}

bool DetailedVibratoPanel::inSelection(double time, bool) const
{
    // Half-open, so an empty range and the {-1, -1} that stands for no selection contain no time
    // at all.
    const auto inside = [time](int start, int end) { return start <= time && time < end; };
    return inside(selectedRange.getStart(), selectedRange.getEnd()) ||
           inside(mainPanelStatus->GetCollectiveSelectedStart(), mainPanelStatus->GetCollectiveSelectedEnd());
}

// Alt counts only while the gesture draws; with an erasing or selecting tool it changes nothing.
bool DetailedVibratoPanel::isJoinMode() const
{
    return altNow && isDrawRole(gestureCtrl(ctrlAtPress, ctrlNow));
}

// ---- Loading ----

bool DetailedVibratoPanel::visibleCells(int rowIndex, int& first, int& last) const
{
    // Yields the half-open cell range [first, last), cut at the cache's end, and returns false
    // when no cell is left. A view from clock 200 to 1000 gives cells 20 to 99.
    first = mainPanelStatus->viewStart / 10;
    last =
        std::min(static_cast<int>(engineValues[static_cast<size_t>(rowIndex)].size()), mainPanelStatus->viewEnd / 10);
    return first >= 0 && first < last;
}

bool DetailedVibratoPanel::anyNotLoaded(int rowIndex, int first, int last) const
{
    const auto& cache = engineValues[static_cast<size_t>(rowIndex)];
    // Cells past the cache's end must not count as missing, since no fetch could ever fill them
    // and the timer would never rest.
    last = std::min(last, static_cast<int>(cache.size()));
    for (int i = std::max(0, first); i < last; ++i)
        if (cache[static_cast<size_t>(i)] == kNotLoaded)
            return true;
    return false;
}

// Runs from each paint that has a mapping, so scrolling or a new selection starts loading by
// itself. Selected cells count even when out of view, because a shift needs their engine values as
// its base.
void DetailedVibratoPanel::updateTimer()
{
    bool missing = false;
    for (int i = 0; i < 2 && !missing; ++i)
    {
        int first = 0, last = 0;
        if (visibleCells(i, first, last))
            missing = anyNotLoaded(i, first, last);
        if (!missing && isEnabled() && !selectedRange.isEmpty() && selectedRange.getStart() >= 0)
            missing = anyNotLoaded(i, selectedRange.getStart() / 10, selectedRange.getEnd() / 10);
    }
    // Starting a running timer restarts its countdown, so frequent repaints could put the callback
    // off again and again without this check.
    if (missing && !isTimerRunning())
        startTimer(timerMilliseconds);
    else if (!missing)
        stopTimer();
}

// Fetches at most one chunk per row on each tick, which keeps the message thread responsive in a
// long song.
void DetailedVibratoPanel::timerCallback()
{
    IFrameParameter* target = frameParameter.get();
    if (!isVisible() || target == nullptr)
    {
        stopTimer();
        return;
    }
    const bool withSelection = isEnabled() && !selectedRange.isEmpty() && selectedRange.getStart() >= 0;
    bool loaded = false;
    for (int i = 0; i < 2; ++i)
    {
        auto& cache = engineValues[static_cast<size_t>(i)];
        int start = mainPanelStatus->viewStart / 10;
        int end = mainPanelStatus->viewEnd / 10;
        if (withSelection)
        {
            // Stretches the span to take in view and selection at once, so cells lying between the
            // two may be fetched as well.
            start = std::min(start, selectedRange.getStart() / 10);
            end = std::max(end, selectedRange.getEnd() / 10);
        }
        end = std::min(end, static_cast<int>(cache.size()));
        int c = std::max(0, start);
        while (c < end && cache[static_cast<size_t>(c)] != kNotLoaded)
            ++c;
        if (c >= end)
            continue;
        // Set before the reply is known: an empty chunk keeps the timer going, and the same cell
        // is asked for again on the next tick.
        loaded = true;
        std::vector<double> chunk;
        target->GetFrameParameter(row(i).type, chunk, true, c, -1, true);
        // The reply may have any length, so copying stops at the chunk's end or the span's end,
        // whichever comes first.
        for (size_t k = 0; k < chunk.size() && c + static_cast<int>(k) < end; ++k)
            cache[static_cast<size_t>(c) + k] = chunk[k];
    }
    if (!loaded)
        stopTimer();
    repaint();
}

// ---- Painting ----

void DetailedVibratoPanel::paint(juce::Graphics& g)
{
    if (!hasMapping())
        return;
    updateTimer();
    for (int i = 0; i < 2; ++i)
        paintRow(g, i);
    if (isEnabled())
        paintSelection(g, getHeight());
}

// Builds up to three lines. In normal mode, a is the engine curve, b the user's edits and c the
// engine value in cells switched off. When disabled or joining, a is one merged curve with edits
// over engine values, b holds just the cells touched by the stroke, and c stays empty.
void DetailedVibratoPanel::paintRow(juce::Graphics& g, int rowIndex)
{
    IFrameParameter* target = frameParameter.get();
    int first = 0, last = 0;
    if (target == nullptr || !visibleCells(rowIndex, first, last))
        return;
    const Row r = row(rowIndex);
    std::vector<double> edited;
    target->GetFrameParameter(r.type, edited, false, first, last - first, false);
    const auto& cache = engineValues[static_cast<size_t>(rowIndex)];
    const bool enabled = isEnabled();
    const bool join = isJoinMode();
    const bool normal = enabled && !join;
    const bool strokeHere = stroke != nullptr && rowOfType(stroke->getType()) == rowIndex;
    const double w = getWidth(), viewStart = mainPanelStatus->viewStart;
    const double perClock = w / (mainPanelStatus->viewEnd - viewStart);

    Pieces a, b, c;
    // Each of the three markers breaks the line, so passing kNotLoaded is the way to leave a cell
    // out.
    const auto put = [&](Pieces& pieces, float x, double v)
    {
        if (isReal(v))
            pieces.add(x, static_cast<float>(yOfValue(rowIndex, v)));
        else
            pieces.gap();
    };
    for (int i = first; i < last; ++i)
    {
        // A cell is drawn at its first clock. With a width of 800 and a view from 0 to 1600, cell
        // 20 starts at clock 200 and lands at x = 100.
        const auto x = static_cast<float>(perClock * (10.0 * i - viewStart));
        if (x >= w)
            break;
        const auto k = static_cast<size_t>(i - first);
        const double engine = cache[static_cast<size_t>(i)];
        // The reply may hold fewer cells than asked for; the rest count as unedited.
        const double fetched = k < edited.size() ? edited[k] : kUnedited;
        if (normal)
        {
            // An open stroke has not been written to the frame parameter yet, so the fetched edits
            // would lag behind the pointer.
            const double e = strokeHere ? stroke->valueAt(i) : fetched;
            put(a, x, engine);
            put(b, x, e);
            put(c, x, e == kOff ? engine : kNotLoaded);
        }
        else
        {
            // A switched-off cell keeps its marker here and so leaves a gap in the merged curve.
            put(a, x, fetched != kUnedited && fetched != kNotLoaded ? fetched : engine);
            put(b, x, enabled && strokeHere && stroke->containsCell(i) ? stroke->valueAt(i) : kNotLoaded);
        }
    }
    const juce::Colour colour = findColour(rowIndex == 0 ? 5 : 6);
    const juce::PathStrokeType thin(enabled ? 2.0f : 1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    g.setColour(colour);
    g.strokePath(a.path(), thin);
    if (enabled)
    {
        const auto bottom = static_cast<float>(r.y0 + r.a);
        juce::ColourGradient gradient(colour.withAlpha(static_cast<juce::uint8>(0x21)), 0.0f, static_cast<float>(r.y0),
                                      juce::Colours::transparentBlack, 0.0f, bottom, false);
        gradient.addColour(0.65, colour.withAlpha(static_cast<juce::uint8>(0x1a)));
        g.setGradientFill(gradient);
        for (const auto& run : a.runs)
        {
            juce::Path fill;
            fill.startNewSubPath(run.front().x, bottom);
            for (const auto& p : run)
                fill.lineTo(p);
            // A run of one point is widened by the same 2 pixels as its dash, otherwise the filled
            // shape would have no area.
            fill.lineTo(run.back().x + (run.size() == 1 ? 2.0f : 0.0f), bottom);
            fill.closeSubPath();
            g.fillPath(fill);
        }
    }
    g.setColour(juce::Colour(join ? joinStrokeColour : strokeColour));
    g.strokePath(b.path(), juce::PathStrokeType(2.0f));
    g.setColour(juce::Colour(0xffffffff));
    g.strokePath(c.path(), juce::PathStrokeType(2.5f));
}

void DetailedVibratoPanel::paintOverChildren(juce::Graphics& g)
{
    if (!isEnabled() || !hasMapping())
        return;
    const int w = getWidth(), h = getHeight(), half = h / 2;
    g.setColour(findColour(20).withAlpha(static_cast<juce::uint8>(0xcc)));
    // The lines fall on the pixels that the rows leave free. With a height of 100 the middle one
    // covers y 49 and 50, and half of each outer line is clipped away.
    for (int y : {-1, half - 1, h - 1})
        g.fillRect(0, y, w, 2);
    const juce::Drawable* icons[] = {amplitudeIcon.get(), frequencyIcon.get()};
    const char* labels[] = {"Amp.", "Frq."};
    for (int i = 0; i < 2; ++i)
    {
        const auto badge = row(i).badge;
        g.setColour(findColour(i == 0 ? 5 : 6));
        g.fillRect(badge);
        g.setColour(juce::Colours::black);
        g.setFont(juce::Font("Arial", 15.0f, juce::Font::bold));
        if (icons[i] != nullptr)
        {
            icons[i]->drawWithin(g, juce::Rectangle<float>(5.0f, static_cast<float>(badge.getY() + 2), 21.0f, 21.0f),
                                 juce::RectanglePlacement::centred, 1.0f);
            g.drawText(labels[i], juce::Rectangle<int>(28, badge.getY(), 45, 25), juce::Justification::centred);
        }
        else
            g.drawText(labels[i], badge, juce::Justification::centred);
    }
}

// ---- Gestures ----

void DetailedVibratoPanel::startStroke(juce::int64 pressTime, juce::Point<double> point, int type)
{
    // Must come before the snapshot: it commits the previous stroke, whose cells the new snapshot
    // then has to include.
    stroke.reset();
    IFrameParameter* target = frameParameter.get();
    if (target == nullptr)
        return;
    std::vector<double> snapshot;
    target->GetFrameParameter(type, snapshot, false, 0, target->GetEndPosition(), false);
    stroke = std::make_unique<ChangeBuffer>(target, globalParameter, type, snapshot, pressTime, point, isJoinMode());
}

// Chooses one of three gestures: draw or erase, grab a curve inside a selection to shift it, or
// select. An open stroke is ended first, even when the press is then refused.
void DetailedVibratoPanel::mouseDown(const juce::MouseEvent& e)
{
    stroke.reset();
    sendChangeMessage();
    ctrlAtPress = e.mods.isCtrlDown();
    if (!editable || !isEnabled() || !hasMapping() || e.mods.isRightButtonDown())
        return;
    const int rowIndex = rowAt(e.position);
    if (rowIndex < 0)
        return;
    const bool ctrl = ctrlAtPress;
    const int type = row(rowIndex).type;
    if (isDrawRole(ctrl) || isEraseRole(ctrl))
    {
        anchorPoint = positionToPoint(e.position, false);
        // Drawing and erasing drop the selection. The negative start makes delete, copy and shift
        // return early.
        selectedRange = {-1, -1};
        startStroke(e.mouseDownTime.toMilliseconds(), positionToPoint(e.mouseDownPosition, false), type);
    }
    else if (nearCurve(e.mouseDownPosition, rowIndex) && inSelection(positionToPoint(e.position, false).x, ctrl))
    {
        // The selection is kept here, since it is what the drag will move. The open stroke is what
        // tells mouseDrag that the curve was grabbed.
        anchorPoint = positionToPoint(e.position, false);
        startStroke(e.mouseDownTime.toMilliseconds(), positionToPoint(e.mouseDownPosition, false), type);
    }
    else
    {
        forwardMouseDown(e);
        anchorPoint = positionToPoint(e.position, shouldSnap(e));
        const auto tool = controlPanelStatus->editTool;
        const int at = static_cast<int>(anchorPoint.x);
        // An empty range at the pressed clock: delete and copy do nothing with it until it is
        // widened.
        if (((tool == 0 || tool == 5) && !ctrl) || (tool == 4 && ctrl))
            selectedRange = {at, at};
        else if (isBulkSelection(ctrl))
            selectedRange = {-1, -1};
    }
    repaint();
}

void DetailedVibratoPanel::mouseDrag(const juce::MouseEvent& e)
{
    if (!editable || !isEnabled() || !hasMapping() || !e.mouseWasDraggedSinceMouseDown())
        return;
    const int rowIndex = rowAt(e.position);
    if (rowIndex < 0)
        return;
    const bool ctrl = gestureCtrl(ctrlAtPress, ctrlNow);
    if (isDrawRole(ctrl) || isEraseRole(ctrl))
        drawSegment(e, rowIndex, ctrl);
    else if (stroke != nullptr)
        shiftRange(e, rowIndex, ctrl);
    else if (isBulkSelection(ctrl))
        forwardMouseDrag(e);
    else
        dragSelection(e);
    repaint();
}

// Resetting the stroke commits the whole gesture at once. The selection is stored in the shared
// status, from which enablementChanged restores it.
void DetailedVibratoPanel::mouseUp(const juce::MouseEvent&)
{
    readout.setVisible(false);
    stroke.reset();
    mainPanelStatus->secondRangeStart = selectedRange.getStart();
    mainPanelStatus->secondRangeEnd = selectedRange.getEnd();
    repaint();
}

void DetailedVibratoPanel::drawSegment(const juce::MouseEvent& e, int rowIndex, bool ctrl)
{
    IFrameParameter* target = frameParameter.get();
    const Row r = row(rowIndex);
    // A gesture stays with the curve it began on; while the pointer is over the other row, nothing
    // is added.
    if (stroke == nullptr || target == nullptr || stroke->getType() != r.type)
        return;
    const bool line = controlPanelStatus->editTool == 3 && !ctrl;
    // The line tool draws from the press point each time, while freehand drawing goes on from the
    // stroke's last point. Shift keeps the line level at the value first pressed.
    const juce::Point<double> start = line ? anchorPoint : stroke->getLastPoint();
    const double endValue = line && e.mods.isShiftDown() ? anchorPoint.y : valueAtY(rowIndex, e.position.y);
    const double viewStart = mainPanelStatus->viewStart;
    const int from = static_cast<int>(start.x) / 10;
    const int to =
        static_cast<int>(viewStart + (mainPanelStatus->viewEnd - viewStart) / getWidth() * e.position.x) / 10;
    // The maximum itself is excluded, and a segment with either end outside is dropped whole,
    // erasing included.
    const auto inRange = [&](double v) { return v >= r.min && v < r.max; };
    if (!inRange(start.y) || !inRange(endValue))
        return;
    auto cells = lineCells(from, start.y, to, endValue, target->GetEndPosition());
    if (!cells)
        return;
    const bool erase = isEraseRole(ctrl);
    // Erasing uses just the span of the computed line. Its values are replaced by a marker: off
    // with Shift, otherwise unedited, which brings the engine's value back.
    if (erase)
        std::fill(cells->values.begin(), cells->values.end(), e.mods.isShiftDown() ? kOff : kUnedited);
    stroke->addSegment(cells->first, cells->values, positionToPoint(e.position, false));
    if (!erase)
        showReadout(e, rowIndex, cells->values, cells->first);
}

// Moves the grabbed cells by the distance from the press point, not from the last event. The base
// values stay as they were because nothing is written until the stroke ends, so repeated drags do
// not add up.
void DetailedVibratoPanel::shiftRange(const juce::MouseEvent& e, int rowIndex, bool ctrl)
{
    IFrameParameter* target = frameParameter.get();
    const Row r = row(rowIndex);
    if (stroke == nullptr || target == nullptr || stroke->getType() != r.type)
        return;
    const juce::Range<int> range = activeRange(ctrl);
    if (range.getLength() <= 0 || range.getStart() < 0)
        return;
    const double dy = std::nearbyint(e.position.y - e.mouseDownPosition.y);
    if (dy == 0.0)
        return;
    // Pixels become value units, with up as positive. For a 48-pixel amplitude row, 12 pixels up
    // gives 12 / (48 / 400) = 100 Cent. Results beyond the range are clamped when the stroke is
    // committed.
    const double delta = -dy / (r.a / (r.max - r.min));
    const int s = range.getStart() / 10, f = range.getEnd() / 10;
    auto& cache = engineValues[static_cast<size_t>(rowIndex)];
    const int loadEnd = std::min(f, static_cast<int>(cache.size()));
    // Load the grabbed cells now, one chunk per round, until none is missing or a round brings nothing.
    for (;;)
    {
        int c = s;
        while (c < loadEnd && cache[static_cast<size_t>(c)] != kNotLoaded)
            ++c;
        if (c >= loadEnd)
            break;
        std::vector<double> chunk;
        target->GetFrameParameter(r.type, chunk, true, c, -1, false);
        if (chunk.empty())
            break;
        for (size_t k = 0; k < chunk.size() && c + static_cast<int>(k) < loadEnd; ++k)
            cache[static_cast<size_t>(c) + k] = chunk[k];
    }
    std::vector<double> edited;
    target->GetFrameParameter(r.type, edited, false, s, f - s, false);
    std::vector<double> values(edited.size());
    for (size_t i = 0; i < edited.size(); ++i)
    {
        // A real edit moves, and a switched-off cell stays off. An unedited cell becomes an edit
        // based on its engine value, or stays unedited if that value could not be loaded.
        const double u = edited[i];
        const auto at = static_cast<size_t>(s) + i;
        const double engine = at < cache.size() ? cache[at] : kNotLoaded;
        if (isReal(u))
            values[i] = u + delta;
        else if (u == kOff)
            values[i] = kOff;
        else if (isReal(engine))
            values[i] = engine + delta;
        else
            values[i] = kUnedited;
    }
    stroke->addSegment(s, values, positionToPoint(e.position, false));
    showReadout(e, rowIndex, values, s);
}

void DetailedVibratoPanel::showReadout(const juce::MouseEvent& e, int rowIndex, const std::vector<double>& values,
                                       int startCell)
{
    IFrameParameter* target = frameParameter.get();
    const double viewStart = mainPanelStatus->viewStart;
    const int idx =
        static_cast<int>(viewStart + (mainPanelStatus->viewEnd - viewStart) / getWidth() * e.position.x) / 10;
    const auto& cache = engineValues[static_cast<size_t>(rowIndex)];
    // The pointer may be outside the cells just changed, and values is indexed relative to
    // startCell, so both bounds must hold before the lookup.
    if (target == nullptr || idx < startCell || idx >= startCell + static_cast<int>(values.size()) || idx < 0 ||
        idx >= static_cast<int>(cache.size()))
        return;
    double current = cache[static_cast<size_t>(idx)];
    // Drawing does not wait for the cache, so the cell may still be missing; it is then read
    // singly and the cache is left as it is.
    if (current == kNotLoaded)
        current = target->GetFrameParameterValue(row(rowIndex).type, true, idx);
    readout.setText(format(current, values[static_cast<size_t>(idx - startCell)], unitOf(rowIndex), displayMode),
                    juce::dontSendNotification);
    readout.setVisible(true);
    readout.setTopLeftPosition(e.x, e.y + 20);
}

void DetailedVibratoPanel::mouseMove(const juce::MouseEvent& e)
{
    // Cleared first, so that each early return below leaves neither an old tooltip nor the resize
    // cursor behind.
    setTooltip({});
    hoverGrab = false;
    IFrameParameter* target = frameParameter.get();
    if (!editable || !isEnabled() || !hasMapping() || target == nullptr)
        return;
    const int rowIndex = rowAt(e.position);
    if (rowIndex < 0 || !nearCurve(e.position, rowIndex))
        return;
    const double viewStart = mainPanelStatus->viewStart;
    const int cell =
        static_cast<int>(viewStart + (mainPanelStatus->viewEnd - viewStart) / getWidth() * e.position.x + 0.5) / 10;
    const double engine = engineValues[static_cast<size_t>(rowIndex)][static_cast<size_t>(cell)];
    const double edited = target->GetFrameParameterValue(row(rowIndex).type, false, cell);
    setTooltip(format(engine, edited, unitOf(rowIndex), displayMode));
    // The same two conditions, near the curve and inside a selection, make mouseDown grab the
    // curve, so the cursor announces what a press would do.
    hoverGrab = inSelection(positionToPoint(e.position, false).x, ctrlNow);
}

void DetailedVibratoPanel::mouseEnter(const juce::MouseEvent& e)
{
    ctrlNow = e.mods.isCtrlDown();
}

void DetailedVibratoPanel::modifierKeysChanged(const juce::ModifierKeys& mods)
{
    if (mods.isAltDown() != altNow)
    {
        // Has to be updated before startStroke, which reads it through isJoinMode to set the new
        // stroke's mode.
        altNow = mods.isAltDown();
        if (stroke != nullptr)
        {
            // Point and type are copied out first, because startStroke destroys the stroke they
            // come from.
            const auto lastPoint = stroke->getLastPoint();
            const auto type = static_cast<int>(stroke->getType());
            // Commits the part drawn so far; the next one takes the new join mode.
            startStroke(juce::Time::currentTimeMillis(), lastPoint, type);
        }
        repaint();
    }
    ctrlNow = mods.isCtrlDown();
}

void DetailedVibratoPanel::lookAndFeelChanged()
{
    displayMode = Config::getInstance().getDisplayModeOfNumericalValues();
    repaint();
}

// Takes over the range last stored in the shared status, so a selection survives the panel being
// disabled and enabled again.
void DetailedVibratoPanel::enablementChanged()
{
    if (isEnabled())
        selectedRange = {mainPanelStatus->secondRangeStart, mainPanelStatus->secondRangeEnd};
    repaint();
}

juce::MouseCursor DetailedVibratoPanel::getMouseCursor()
{
    const bool ctrl = gestureCtrl(ctrlAtPress, ctrlNow);
    if (isEraseRole(ctrl))
        return eraserCursor;
    if (isSelectRole(ctrl))
        return hoverGrab ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor;
    if (isDrawRole(ctrl))
        return controlPanelStatus->editTool == 3 && !ctrl ? juce::MouseCursor::CrosshairCursor : pencilCursor;
    return juce::Component::getMouseCursor();
}

// ---- Clipboard ----

void DetailedVibratoPanel::selectAll()
{
    // endPosition counts cells and a selection counts clocks, hence the factor of 10: 300 cells
    // select clocks 0 to 3000.
    const int end = 10 * endPosition();
    selectedRange = end < 0 ? juce::Range<int>(end, end) : juce::Range<int>(0, end);
    repaint();
}

// Removes the user's edits from both curves, so the engine's values apply again. It works on the
// selection whichever row it was made in.
void DetailedVibratoPanel::deleteSelection()
{
    IFrameParameter* target = frameParameter.get();
    if (target == nullptr || selectedRange.getLength() < 1 || selectedRange.getStart() < 0)
        return;
    const int first = selectedRange.getStart() / 10, last = selectedRange.getEnd() / 10;
    // Both ends are rounded down to cells: clocks 103 to 109 give 10 and 10, so nothing is
    // deleted. A range reaching past the song's end is refused as a whole, not shortened.
    if (!(first < last) || last > target->GetEndPosition())
        return;
    const std::vector<double> markers(static_cast<size_t>(last - first), kUnedited);
    target->ChangeVibrato(kAmplitudeType, markers, first, kFrequencyType, markers, first);
}

// Copies the edits alone, not the engine's values. If either curve brings nothing, the clipboard
// keeps its old content.
void DetailedVibratoPanel::copySelection(Clipboard& clipboard)
{
    IFrameParameter* target = frameParameter.get();
    if (target == nullptr || selectedRange.getLength() < 1 || selectedRange.getStart() < 0)
        return;
    const int first = selectedRange.getStart() / 10, last = selectedRange.getEnd() / 10;
    std::vector<double> amplitude, frequency;
    target->GetFrameParameter(kAmplitudeType, amplitude, false, first, last - first, false);
    target->GetFrameParameter(kFrequencyType, frequency, false, first, last - first, false);
    if (amplitude.empty() || frequency.empty())
        return;
    // Kind 8 is also what pasteAt asks for, so the two must change together.
    clipboard.Set(8, juce::ValueTree("ClipboardValue"), {{4, amplitude}, {5, frequency}});
}

void DetailedVibratoPanel::pasteAt(Clipboard& clipboard, double seconds)
{
    IFrameParameter* target = frameParameter.get();
    if (!editable || target == nullptr || score == nullptr)
        return;
    // Gives no result when there is nothing to paste; otherwise both curves are written from the
    // same cell in a single call, without a stroke.
    const auto paste = takePaste(clipboard, 8, *score, seconds, target->GetEndPosition());
    if (!paste)
        return;
    target->ChangeVibrato(kAmplitudeType, paste->amplitude, paste->cell, kFrequencyType, paste->frequency, paste->cell);
}

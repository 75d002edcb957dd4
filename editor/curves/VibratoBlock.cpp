/*
 * Turns a mouse drag on a rectangle around a run of vibrato cells into one edit of that run. The
 * press fixes the zone and the starting bounds, each drag step derives new bounds and a frequency
 * factor from them, and the release commits according to the zone. Dragging the inside scales the
 * frequency, the top or bottom edge scales the amplitude, and the left or right edge stretches
 * both curves in time. Curve values are read through the wrapper only at the commit, so a running
 * drag changes nothing but the component itself.
 */
#include "editor/curves/VibratoBlock.h"

#include "editor/curves/VibratoValues.h"

#include "document/ControlPanelStatus.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using namespace VibratoValues;

VibratoBlock::VibratoBlock(IFrameParameter* wrapper_, ControlPanelStatus* controlPanelStatus_, int startCell_,
                           const std::vector<double>& values)
    : wrapper(wrapper_), controlPanelStatus(controlPanelStatus_), startCell(startCell_),
      lengthCells(static_cast<int>(values.size())), maxValue(DBL_MIN), minValue(DBL_MAX)
{
    // The first real value replaces the starting limits instead of being compared with them:
    // DBL_MIN is the smallest positive normal double, so a maximum taken against it would be wrong
    // for zero or negative values. With no real value, maxValue stays below minValue.
    bool any = false;
    for (double v : values)
    {
        if (!isReal(v))
            continue;
        maxValue = any ? std::max(maxValue, v) : v;
        minValue = any ? std::min(minValue, v) : v;
        any = true;
    }
}

VibratoBlock::~VibratoBlock() = default;

void VibratoBlock::setSelected(bool shouldBeSelected)
{
    if (selected == shouldBeSelected)
        return;
    selected = shouldBeSelected;
    repaint();
}

// Side edges are tested before top and bottom, so they win the corners. The strips can be wider
// than the border: at w = 200 the side strip is at least 20 pixels, so a point on the top border
// at x = 15 is leftEdge. At w = 12 the minimum is 4, which leaves room between the sides.
int VibratoBlock::zoneAt(juce::Point<int> p, int w, int h)
{
    const juce::Rectangle<int> whole(0, 0, w, h);
    if (!whole.contains(p) || whole.reduced(border).contains(p))
        return inside;
    const int minW = std::max(w / 10, std::min(10, w / 3));
    const int minH = std::max(h / 10, std::min(10, h / 3));
    if (p.x < std::max(border, minW))
        return leftEdge;
    if (p.x >= w - std::max(border, minW))
        return rightEdge;
    if (p.y < std::max(border, minH))
        return topEdge;
    if (p.y >= h - std::max(border, minH))
        return bottomEdge;
    return inside;
}

// Side edges move alone, while top and bottom move as a mirrored pair, so the height changes by
// twice the drag. With y = 40, h = 60 and dy = 10, the top edge gives y = 50, h = 40 and the
// bottom edge gives y = 30, h = 80. Sizes stop at zero when an edge is dragged too far.
juce::Rectangle<int> VibratoBlock::draggedBounds(juce::Rectangle<int> saved, int zone, int dx, int dy)
{
    const int x = saved.getX(), y = saved.getY(), w = saved.getWidth(), h = saved.getHeight();
    switch (zone)
    {
    case leftEdge:
    {
        const int left = std::min(x + dx, x + w);
        return {left, y, std::max(0, x + w - left), h};
    }
    case rightEdge:
        return {x, y, std::max(0, w + dx), h};
    case topEdge:
    {
        // The bottom edge moves by the same amount the other way.
        const int top = std::min(y + dy, y + h);
        return {x, top, w, std::max(0, std::max(0, y + h - top) - dy)};
    }
    case bottomEdge:
    {
        const int h1 = std::max(0, h + dy);
        const int top = std::min(y - dy, y + h1);
        return {x, top, w, std::max(0, y - top + h1)};
    }
    default:
        return saved;
    }
}

// Equal drags left and right give reciprocal factors: 50 pixels right is 2.0, 50 left is 0.5. The
// result stays above zero however far the drag goes.
float VibratoBlock::frequencyFactorFor(int a)
{
    if (a < 0)
        return 50.0f / static_cast<float>(50 - a);
    if (a > 0)
        return static_cast<float>(a + 50) / 50.0f;
    return 1.0f;
}

bool VibratoBlock::isEraseRole(const juce::MouseEvent& e) const
{
    return controlPanelStatus != nullptr && controlPanelStatus->IsEraserTool(e.mods.isCtrlDown());
}

void VibratoBlock::updateZone(const juce::MouseEvent& e)
{
    const int z = zoneAt(e.getPosition(), getWidth(), getHeight());
    if (z == zone)
        return;
    zone = z;
    if (isEraseRole(e))
    {
        // The view's eraser shows over its blocks too.
        if (auto* parent = getParentComponent())
            setMouseCursor(parent->getMouseCursor());
        return;
    }
    switch (zone)
    {
    case leftEdge:
        setMouseCursor(juce::MouseCursor::LeftEdgeResizeCursor);
        break;
    case topEdge:
        setMouseCursor(juce::MouseCursor::TopEdgeResizeCursor);
        break;
    case rightEdge:
        setMouseCursor(juce::MouseCursor::RightEdgeResizeCursor);
        break;
    case bottomEdge:
        setMouseCursor(juce::MouseCursor::BottomEdgeResizeCursor);
        break;
    default:
        setMouseCursor(juce::MouseCursor::DraggingHandCursor);
        break;
    }
}

void VibratoBlock::mouseMove(const juce::MouseEvent& e)
{
    updateZone(e);
}

void VibratoBlock::mouseEnter(const juce::MouseEvent& e)
{
    updateZone(e);
}

void VibratoBlock::mouseDown(const juce::MouseEvent& e)
{
    // A press released without a drag must reach commit() with exactly 1, which it takes as no
    // change.
    frequencyFactor = 1.0f;
    updateZone(e);
    savedBounds = getBounds();
    // An eraser press deletes the block (the view does that); it reshapes nothing as well.
    reshaping = editable && !isEraseRole(e) && !e.mods.isPopupMenu();
}

void VibratoBlock::mouseDrag(const juce::MouseEvent& e)
{
    if (!reshaping || !e.mouseWasDraggedSinceMouseDown())
        return;
    const int dx = e.getDistanceFromDragStartX();
    const int dy = e.getDistanceFromDragStartY();
    // Computed for every zone, but commit() and paint() use it only for the inside.
    frequencyFactor = frequencyFactorFor(dx);
    const auto bounds = draggedBounds(savedBounds, zone, dx, dy);
    if (auto* positioner = getPositioner())
        positioner->applyNewBounds(bounds);
    else
        setBounds(bounds);
    // An inside drag leaves the bounds as they were, so the changing wave needs its own repaint.
    repaint();
}

void VibratoBlock::mouseUp(const juce::MouseEvent&)
{
    // The commit has to come before the factor is reset, since it reads the factor, the zone and
    // the current bounds.
    if (reshaping)
        commit();
    reshaping = false;
    repaint();
    frequencyFactor = 1.0f;
}

void VibratoBlock::restoreBounds()
{
    setBounds(savedBounds);
}

void VibratoBlock::commit()
{
    switch (zone)
    {
    case inside:
        if (frequencyFactor != 1.0f)
            scaleCurve(kFrequencyType, 2.0, 10.0, frequencyFactor);
        else
            restoreBounds();
        return;
    case topEdge:
    case bottomEdge:
    {
        // Both heights are reduced by 8 before the ratio is taken: 48 dragged to 68 gives 60 / 40
        // = 1.5. Requiring at least 9 keeps the divisor and the factor positive; smaller blocks
        // snap back.
        const int b = savedBounds.getHeight(), c = getHeight();
        const double d = b >= 9 && c >= 9 ? static_cast<double>(c - 8) / static_cast<double>(b - 8) : 1.0;
        if (d != 1.0)
            scaleCurve(kAmplitudeType, 0.0, 400.0, d);
        else
            restoreBounds();
        return;
    }
    case leftEdge:
    case rightEdge:
    {
        const int b = savedBounds.getWidth(), c = getWidth();
        if (b >= 9 && c >= 9 && b != c)
            stretch(static_cast<double>(c - 8) / static_cast<double>(b - 8), zone == leftEdge);
        else
            restoreBounds();
        return;
    }
    default:
        restoreBounds();
    }
}

void VibratoBlock::scaleCurve(int type, double min, double max, double factor)
{
    IFrameParameter* target = wrapper.get();
    std::vector<double> engine, edited;
    if (target != nullptr)
    {
        target->GetFrameParameter(type, engine, true, startCell, lengthCells, false);
        target->GetFrameParameter(type, edited, false, startCell, lengthCells, false);
    }
    // The qualifier is needed because the member of the same name hides the namespace function. If
    // the wrapper is gone, both inputs are empty and the result must be empty too, as target is
    // not tested again before the write.
    const auto values = VibratoValues::scaleCurve(engine, edited, factor, min, max);
    if (values.empty())
    {
        restoreBounds();
        return;
    }
    target->ChangeFrameParameter(type, values, startCell);
}

// `t` is the new length over the old, and `fromLeft` says that the left edge was the one dragged.
void VibratoBlock::stretch(double t, bool fromLeft)
{
    IFrameParameter* target = wrapper.get();
    if (target == nullptr)
        return;
    std::vector<double> engineAmplitude, editedAmplitude, engineFrequency, editedFrequency;
    target->GetFrameParameter(kAmplitudeType, engineAmplitude, true, startCell, lengthCells, false);
    target->GetFrameParameter(kAmplitudeType, editedAmplitude, false, startCell, lengthCells, false);
    target->GetFrameParameter(kFrequencyType, engineFrequency, true, startCell, lengthCells, false);
    target->GetFrameParameter(kFrequencyType, editedFrequency, false, startCell, lengthCells, false);
    const auto result =
        stretchBlock(startCell, lengthCells, t, fromLeft, std::move(engineAmplitude), std::move(editedAmplitude),
                     std::move(engineFrequency), std::move(editedFrequency), target->GetEndPosition());
    if (!result)
        return;
    // Both curves go out in one call from the same start cell, so amplitude and frequency stay
    // aligned.
    target->ChangeVibrato(kAmplitudeType, result->amplitude, result->start, kFrequencyType, result->frequency,
                          result->start);
}

void VibratoBlock::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    if (selected)
        g.fillAll(findColour(26).withAlpha(static_cast<juce::uint8>(0x80)));
    g.setColour(findColour(selected ? 26 : 0));
    g.drawRect(getLocalBounds().toFloat(), 3.0f);
    // The wave previews the frequency during an inside press: one period spans 50 pixels at factor
    // 1 and 25 at factor 2.
    if (isMouseButtonDown() && getBounds() == savedBounds && zone == inside)
    {
        g.setColour(findColour(7));
        const double f = frequencyFactor;
        const auto yAt = [&](int x) {
            return static_cast<float>((std::sin(2.0 * juce::MathConstants<double>::pi * x * f / 50.0) + 1.0) * h / 2.0);
        };
        for (int x = 0; x < w; ++x)
            g.drawLine(static_cast<float>(x), yAt(x), static_cast<float>(x + 1), yAt(x + 1), 3.0f);
    }
}

/*
 * Maps mouse positions to clock times and back to pixels for the strips that share the time axis
 * in MainPanelStatus. A press leaves its mapped point in anchorPoint, dragSelection spans
 * selectedRange from there to the mouse, and paintSelection shades it. The role methods turn the
 * current edit tool and a Ctrl state into select, draw or erase. The view window, grid and tool
 * are read from the status objects at each call, so nothing here needs refreshing when they
 * change.
 */
#include "editor/curves/BasePanel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

int saturatedInt(double value)
{
    // Clamped before the cast, because converting a double outside the int range is undefined
    // behaviour.
    return static_cast<int>(std::clamp(value, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

} // namespace

BasePanel::BasePanel(Score* score, bool editable, double playPosition, ControlPanelStatus* controlPanelStatus,
                     MainPanelStatus* mainPanelStatus)
    : ClippedField(playPosition), score(score), controlPanelStatus(controlPanelStatus),
      mainPanelStatus(mainPanelStatus), editable(editable)
{
    setTooltip({});
}

BasePanel::~BasePanel() = default;

void BasePanel::setEditable(bool shouldBeEditable)
{
    editable = shouldBeEditable;
}

void BasePanel::clearSelection()
{
    selectedRange = {-1, -1};
    repaint();
}

bool BasePanel::shouldSnap(const juce::MouseEvent& e)
{
    return !e.mods.isAltDown();
}

int BasePanel::gridClocks() const
{
    return controlPanelStatus->GetQuantization().clocks;
}

juce::Point<double> BasePanel::positionToPoint(juce::Point<float> position, bool snap)
{
    const double viewStart = mainPanelStatus->viewStart;
    const int width = getWidth();
    if (width <= 0)
        return {viewStart, 0.0};
    const double x = std::clamp(static_cast<double>(position.x), 0.0, static_cast<double>(width));
    // With a window of 0 to 1920 clocks over 800 pixels, x = 110 gives 264; on a grid of 120 that
    // is 2.2 steps, rounded to 2, so the time becomes 240.
    double time = viewStart + (static_cast<double>(mainPanelStatus->viewEnd) - viewStart) / width * x;
    if (snap)
    {
        const double grid = gridClocks() == 0 ? 1.0 : static_cast<double>(gridClocks());
        time = saturatedInt(std::round(time / grid) * grid);
    }
    return {time, 0.0};
}

double BasePanel::getVerticalScale()
{
    return 0.0;
}

bool BasePanel::hasTimeAxis() const
{
    return getWidth() > 0 && mainPanelStatus->viewEnd != mainPanelStatus->viewStart;
}

void BasePanel::dragSelection(const juce::MouseEvent& e)
{
    const int t = saturatedInt(positionToPoint(e.position, shouldSnap(e)).x);
    const int a = saturatedInt(anchorPoint.x);
    // The ends are put in order first, because juce::Range raises an end below its start to the
    // start and would leave an empty range. An anchor at 960 with the mouse at 480 gives 480 to
    // 960.
    selectedRange = a > t ? juce::Range<int>(t, a) : juce::Range<int>(a, t);
}

void BasePanel::paintSelection(juce::Graphics& g, int height)
{
    const double viewStart = mainPanelStatus->viewStart;
    const double viewLength = static_cast<double>(mainPanelStatus->viewEnd) - viewStart;
    const auto width = static_cast<float>(getWidth());
    if (width <= 0.0f || viewLength <= 0.0)
        return;
    // Pixels per clock: 800 pixels over 1920 clocks put a range of 480 to 960 at x = 200 to 400.
    const double p = width / viewLength;
    const auto xs = static_cast<float>((selectedRange.getStart() - viewStart) * p);
    const auto xe = static_cast<float>((selectedRange.getEnd() - viewStart) * p);
    const float left = std::max(0.0f, xs), right = std::min(width, xe);
    const auto h = static_cast<float>(height);
    if (left < right)
    {
        g.setColour(juce::Colour(selectionColour).withAlpha(static_cast<juce::uint8>(0x80)));
        g.fillRect(left - 0.5f, 0.0f, right - left, h);
    }
    g.setColour(juce::Colour(0xff000000));
    // Edge lines are drawn apart from the fill, so a range of zero length still shows as a line.
    // An end scrolled out of view gets none, and neither does the (-1, -1) of no selection while
    // the view starts at 0 or later.
    if (xs > 0.0f && xs < width)
        g.fillRect(xs - 0.5f, 0.0f, 1.0f, h);
    if (xe > 0.0f && xe < width)
        g.fillRect(xe - 0.5f, 0.0f, 1.0f, h);
}

bool BasePanel::isSelectRole(bool ctrl) const
{
    // Ctrl rotates the roles: select becomes draw, draw becomes erase and erase becomes select.
    // For tools 0 to 5 exactly one of the three role methods is therefore true, and a change to
    // one list needs a matching change in the others.
    const auto tool = controlPanelStatus->editTool;
    return ctrl ? tool == 4 : (tool == 0 || tool == 1 || tool == 5);
}

bool BasePanel::isDrawRole(bool ctrl) const
{
    const auto tool = controlPanelStatus->editTool;
    return ctrl ? (tool == 0 || tool == 1 || tool == 5) : (tool == 2 || tool == 3);
}

bool BasePanel::isEraseRole(bool ctrl) const
{
    const auto tool = controlPanelStatus->editTool;
    return ctrl ? (tool == 2 || tool == 3) : tool == 4;
}

bool BasePanel::isBulkSelection(bool ctrl) const
{
    // Overlaps isSelectRole, which is also true for tool 1 without Ctrl, so callers that treat
    // bulk selection differently must ask for it separately.
    return !ctrl && controlPanelStatus->editTool == 1;
}

bool BasePanel::isButtonDownOnPanel() const
{
    for (const juce::MouseInputSource& source : juce::Desktop::getInstance().getMouseSources())
    {
        // Only the panel itself counts; a pointer over a child component is skipped.
        if (source.getComponentUnderMouse() != this)
            continue;
        const juce::ModifierKeys mods = source.getCurrentModifiers();
        if (mods.isLeftButtonDown() || mods.isRightButtonDown() || mods.isMiddleButtonDown())
            return true;
    }
    return false;
}

/*
 * Lays out three buttons in a strip and keeps the middle one on the table row whose panel type is
 * the main display panel. The arrows change nothing here themselves: they trigger application
 * commands, and the bar follows when the status calls displayPanelsChanged. A click on the middle
 * button opens a call-out built from the same table, with the restriction flag as it stands at
 * that moment. The status holds the bar as a listener from constructor to destructor.
 */
#include "editor/curves/SimplifiedAdjustToolBar.h"

#include "editor/curves/AdjustToolParts.h"

#include "editor/widgets/CommandTable.h"

namespace
{

constexpr int kBackgroundColourId = 18;

} // namespace

void SimplifiedAdjustToolBar::CurrentToolButton::setTool(const AdjustToolInfo& row)
{
    tool = row;
    AdjustToolParts::updateIcon(icon, row, false);
    repaint();
}

void SimplifiedAdjustToolBar::CurrentToolButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const float k = highlighted || down ? 0.2f : 0.0f;
    const int w = getWidth();
    const int h = getHeight();
    const bool disabled = !isEnabled();
    // The whole button is blended as one layer at half opacity, so overlapping parts do not show
    // through each other. The layer must be closed at the end, so nothing in between may return
    // early.
    if (disabled)
        g.beginTransparencyLayer(0.5f);

    const juce::Rectangle<float> face(0.5f, 0.5f, static_cast<float>(juce::jmax(0, w - 1)),
                                      static_cast<float>(juce::jmax(0, h - 1)));
    g.setColour(AdjustToolParts::lighten(findColour(kBackgroundColourId), k));
    g.fillRect(face);
    g.setColour(AdjustToolParts::lighten(findColour(tool.colourId), k));
    g.fillRect(face.withWidth(juce::jmin(4.0f, face.getWidth())));
    g.setColour(juce::Colours::white);
    g.setFont(juce::Font("Arial", 15.0f, juce::Font::plain));
    // At h = 24 the icon covers x = 6 to 24 and the name starts at 30.
    g.drawText(tool.shortName, juce::Rectangle<int>(h + 6, 0, w - h - 6, h), juce::Justification::centredLeft, true);
    const float side = static_cast<float>(juce::jmax(0, h - 6));
    AdjustToolParts::drawIcon(g, icon.get(), {6.0f, 4.0f, side, side});

    if (disabled)
        g.endTransparencyLayer();
}

SimplifiedAdjustToolBar::CustomArrowButton::CustomArrowButton(bool pointsRight) : juce::Button("ArrowButton")
{
    if (pointsRight)
    {
        arrow.startNewSubPath(0.1f, 1.0f);
        arrow.lineTo(0.9f, 0.5f);
        arrow.lineTo(0.1f, 0.0f);
        setConnectedEdges(juce::Button::ConnectedOnLeft);
    }
    else
    {
        arrow.startNewSubPath(0.9f, 1.0f);
        arrow.lineTo(0.1f, 0.5f);
        arrow.lineTo(0.9f, 0.0f);
        setConnectedEdges(juce::Button::ConnectedOnRight);
    }
}

void SimplifiedAdjustToolBar::CustomArrowButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    getLookAndFeel().drawButtonBackground(g, *this, findColour(kBackgroundColourId), highlighted, down);
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const juce::Rectangle<float> area(w / 4.0f, h / 4.0f, w / 2.0f, h / 2.0f);
    if (area.isEmpty())
        return;
    // The stored arrow lies in a unit square and is scaled on a copy, so each paint starts from
    // the same shape.
    juce::Path scaled(arrow);
    scaled.applyTransform(arrow.getTransformToScaleToFit(area, true));
    g.setColour(juce::Colours::white);
    g.strokePath(scaled, juce::PathStrokeType(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

SimplifiedAdjustToolBar::SimplifiedAdjustToolBar(ControlPanelStatus& s, juce::ApplicationCommandManager& manager)
    : status(s), commandManager(manager), table(&adjustToolTable())
{
    addAndMakeVisible(currentTool);
    addAndMakeVisible(next);
    addAndMakeVisible(previous);
    currentTool.onClick = [this] { openToolList(); };
    next.setCommandToTrigger(&commandManager, SongEditorCommandIds::showNextTab, true);
    previous.setCommandToTrigger(&commandManager, SongEditorCommandIds::showPreviousTab, true);
    status.addDisplayPanelListener(this);
    showMainPanelTool();
}

SimplifiedAdjustToolBar::~SimplifiedAdjustToolBar()
{
    status.removeDisplayPanelListener(this);
}

void SimplifiedAdjustToolBar::showMainPanelTool()
{
    // Without a matching row the button keeps the tool it showed before.
    for (const auto& row : *table)
        if (row.panelType == status.GetMainDisplayPanel())
            currentTool.setTool(row);
}

void SimplifiedAdjustToolBar::openToolList()
{
    auto content = std::make_unique<AdjustToolContent>(status, commandManager, *table, restriction);
    auto& box = juce::CallOutBox::launchAsynchronously(std::move(content), getBounds(), getParentComponent());
    // The click that dismisses the list does not also reach what lies under it.
    box.setDismissalMouseClicksAreAlwaysConsumed(true);
}

void SimplifiedAdjustToolBar::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // From left to right, w = 200 and h = 24 give widths of 24, 152 and 24, while w = 30 gives 24,
    // 0 and 6. No width goes negative.
    const int m = juce::jmin(w, h);
    previous.setBounds(0, 0, m, h);
    const int c = juce::jmin(h, w - m);
    next.setBounds(w - c, 0, c, h);
    currentTool.setBounds(m, 0, w - m - c, h);
}

void SimplifiedAdjustToolBar::displayPanelsChanged(ControlPanelStatus&)
{
    showMainPanelTool();
    currentTool.repaint();
}

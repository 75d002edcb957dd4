/*
 * Acts as a button and as its own listener: clicks on the row and on the eye inside it both arrive
 * in buttonClicked, which leaves the decision to the shared adjust tool helpers. No selected flag
 * is stored; isSelected compares with the status each time, and displayPanelsChanged refreshes the
 * pictures and the eye when the status reports a change. The listeners added in the constructor
 * are removed in the destructor.
 */
#include "editor/curves/SimplifiedAdjustToolButton.h"

#include "editor/curves/AdjustToolParts.h"

namespace
{
constexpr int kOtherToolColourId = 18;
}

SimplifiedAdjustToolButton::SimplifiedAdjustToolButton(ControlPanelStatus& s, juce::ApplicationCommandManager& manager,
                                                       const AdjustToolInfo& r)
    : juce::Button(r.shortName), status(s), commandManager(manager), row(r)
{
    // updatePictures hands this colour to the eye's images, so it must be set before that call.
    toolColour = findColour(row.colourId);
    AdjustToolParts::setUpEye(*this, eye, row, status);
    updatePictures();
    eye.addListener(this);
    addListener(this);
    status.addDisplayPanelListener(this);
}

SimplifiedAdjustToolButton::~SimplifiedAdjustToolButton()
{
    removeListener(this);
    eye.removeListener(this);
    status.removeDisplayPanelListener(this);
}

void SimplifiedAdjustToolButton::updatePictures()
{
    const bool selected = isSelected();
    AdjustToolParts::updateIcon(icon, row, selected);
    AdjustToolParts::updateEyeImages(eye, row, selected, toolColour);
    setTooltip(AdjustToolParts::tooltip(row, commandManager));
}

void SimplifiedAdjustToolButton::resized()
{
    AdjustToolParts::placeEye(*this, eye);
}

void SimplifiedAdjustToolButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const int w = getWidth();
    const int h = getHeight();
    const bool selected = isSelected();
    AdjustToolParts::paintToolButton(g, *this, highlighted, down, icon.get(), 6.0f,
                                     [&](float k)
                                     {
                                         // The shared painter passes k, the amount by which the
                                         // colours are lightened. The half pixel inset makes an 80
                                         // by 24 button fill 0.5 to 79.5 across, and jmax keeps
                                         // the size from going negative when the button has no
                                         // area.
                                         const juce::Rectangle<float> face(0.5f, 0.5f,
                                                                           static_cast<float>(juce::jmax(0, w - 1)),
                                                                           static_cast<float>(juce::jmax(0, h - 1)));
                                         const auto tool = AdjustToolParts::lighten(toolColour, k);
                                         // The tool colour fills a selected row completely;
                                         // otherwise it shrinks to a stripe at most 4 pixels wide.
                                         if (selected)
                                         {
                                             g.setColour(tool);
                                             g.fillRect(face);
                                         }
                                         else
                                         {
                                             g.setColour(AdjustToolParts::lighten(findColour(kOtherToolColourId), k));
                                             g.fillRect(face);
                                             g.setColour(tool);
                                             g.fillRect(face.withWidth(juce::jmin(4.0f, face.getWidth())));
                                         }
                                         // The name is left out on a narrow button: at h = 24 the
                                         // width must be above 52.
                                         if (2 * h + 4 < w)
                                         {
                                             AdjustToolParts::setNameStyle(g, selected);
                                             g.drawText(getName(), juce::Rectangle<int>(h + 6, 0, w - h - 6, h),
                                                        juce::Justification::centredLeft, true);
                                         }
                                     });
}

void SimplifiedAdjustToolButton::buttonClicked(juce::Button* button)
{
    AdjustToolParts::toolButtonClicked(button, *this, eye, row, status, commandManager);
}

void SimplifiedAdjustToolButton::displayPanelsChanged(ControlPanelStatus&)
{
    // The icon's colour follows the selection.
    updatePictures();
    repaint();
    AdjustToolParts::updateEye(eye, row, status);
}

#include "editor/properties/ObjectPropertyPanel.h"

namespace
{
constexpr int scrollBarThickness = 12;
}

ObjectPropertyPanel::ObjectPropertyPanel()
{
    viewport.setScrollBarsShown(true, false, false, false);
    viewport.setScrollBarPosition(true, true);
    viewport.setScrollBarThickness(scrollBarThickness);
    addAndMakeVisible(viewport);
}

void ObjectPropertyPanel::setContent(juce::Component* page)
{
    if (viewport.getViewedComponent() != nullptr)
        rememberedPosition = viewport.getViewPosition();
    viewport.setViewedComponent(page, true);
    if (page == nullptr)
        return;
    fitContentWidth();
    if (rememberedPosition.has_value())
    {
        viewport.setViewPosition(*rememberedPosition);
        rememberedPosition.reset();
    }
}

void ObjectPropertyPanel::fitContentWidth()
{
    auto* page = viewport.getViewedComponent();
    if (page == nullptr)
        return;
    const bool scrolls = page->getY() < 0 || viewport.getHeight() < page->getBottom();
    page->setBounds(page->getX(), page->getY(), scrolls ? getWidth() - scrollBarThickness : getWidth(),
                    page->getHeight());
}

void ObjectPropertyPanel::resized()
{
    const int top = hasTitle() ? 40 : 0;
    viewport.setBounds(0, top, getWidth(), getHeight() - top);
    fitContentWidth();
}

void ObjectPropertyPanel::paint(juce::Graphics& g)
{
    g.fillAll(findColour(15));
    if (hasTitle())
    {
        g.setColour(findColour(juce::Label::textColourId));
        g.setFont(18.0f);
        g.drawFittedText(TRANS("Property"), 5, 5, getWidth() - 10, 30, juce::Justification::centredLeft, 1);
        g.setColour(findColour(21));
        g.fillRect(5, 39, getWidth() - 10, 1);
    }
    g.setColour(findColour(21));
    g.drawRect(getLocalBounds(), 1);
}

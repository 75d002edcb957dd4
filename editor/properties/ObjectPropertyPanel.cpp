/*
 * Hosts one page at a time in a viewport and carries the scroll position over to the next page. A
 * new page or a resize refits the page's width to the panel.
 */
#include "editor/properties/ObjectPropertyPanel.h"

#include "editor/properties/SidePanelFrame.h"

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
    // Saved only while a page is shown, so a null page in between does not lose the position.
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
    // A negative y means the page is already scrolled down. A 300 pixel page in a 200 pixel
    // viewport also gives up the bar's width.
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
    paintSidePanelFrame(g, *this, TRANS("Property"), hasTitle());
}

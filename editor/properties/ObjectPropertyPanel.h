#pragma once
// The song track's property panel: one page at a time in a vertically scrolling viewport, under the
// title "Property" when the panel is taller than 130 pixels. Replacing the page keeps the view
// position for the next one, also across a period without a page.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class ObjectPropertyPanel : public juce::Component
{
public:
    ObjectPropertyPanel();

    // Shows `page` (null: none), taking ownership; the page shown before is deleted.
    void setContent(juce::Component* page);
    juce::Component* getContent() const { return viewport.getViewedComponent(); }
    juce::Viewport& getViewport() { return viewport; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    bool hasTitle() const { return getHeight() > 130; }
    void fitContentWidth();

    juce::Viewport viewport{"Content of property panel"};
    std::optional<juce::Point<int>> rememberedPosition;
};

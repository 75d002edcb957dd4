#include "editor/shell/NewsContent.h"

NewsContent::NewsContent(int minimum) : minimumHeight(minimum) {}

void NewsContent::addItem(std::unique_ptr<NewsItemComponent> item)
{
    addAndMakeVisible(*item);
    items.add(item.release());
}

void NewsContent::paint(juce::Graphics& g)
{
    g.fillAll(findColour(15));
    if (items.isEmpty())
    {
        g.setColour(findColour(juce::Label::textColourId));
        g.drawText(TRANS("No new arrivals."), getLocalBounds(), juce::Justification::centred, true);
    }
}

void NewsContent::resized()
{
    int y = 0;
    for (auto* item : items)
    {
        const auto height = item->getPreferredHeight(getWidth());
        item->setBounds(0, y, getWidth(), height);
        y += height;
    }
    setSize(getWidth(), juce::jmax(y, minimumHeight));
}

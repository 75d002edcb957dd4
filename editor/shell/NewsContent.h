#pragma once
// The column of news cards inside the news panel's viewport: cards stacked from the top at full width,
// each as high as it asks, the column at least its minimum height; "No new arrivals." when it holds
// none. Message thread.

#include "editor/shell/NewsItemComponent.h"

class NewsContent : public juce::Component
{
public:
    explicit NewsContent(int minimumHeight);

    // Takes the card and shows it below the others.
    void addItem(std::unique_ptr<NewsItemComponent> item);
    int getNumItems() const { return items.size(); }
    NewsItemComponent& getItem(int index) const { return *items[index]; }

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    juce::OwnedArray<NewsItemComponent> items;
    int minimumHeight;
};

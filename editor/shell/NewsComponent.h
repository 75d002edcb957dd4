#pragma once
// The "New Arrivals" panel that the news button opens in a call-out box: a 31-pixel header over a
// scrolling column of news cards. When it is destroyed it reports, once, the ids of the cards marked
// read, in card order. Message thread.

#include "editor/shell/NewsContent.h"
#include "services/news/NewsList.h"

#include <functional>

class NewsComponent : public juce::Component
{
public:
    NewsComponent(const NewsList& news, const juce::Array<int>& readIds, int contentWidth, int componentHeight,
                  int headerHeight, const juce::Font& itemFont, const juce::String& language);
    ~NewsComponent() override;

    // Receives the ids of the cards marked read when the panel goes; none set, nobody hears.
    std::function<void(const juce::Array<int>&)> onReadListReported;

    juce::Viewport& getViewport() { return viewport; }
    NewsContent* getContent() const { return dynamic_cast<NewsContent*>(viewport.getViewedComponent()); }

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    void fitContent();

    juce::Viewport viewport;
    int contentWidth;
    int headerHeight;
    juce::Font itemFont;

    JUCE_DECLARE_NON_COPYABLE(NewsComponent)
};
